// The chat options panel.

#include "Vara/Ui/Widgets/Chat/ChatOptionsPanel.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Core/Basics/Language.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

// Builds a column of labelled drop lists and check boxes from the chat context's values and writes
// each change straight back to it. OnCreate decides which rows exist and gives each child a fixed
// code. The later methods keep no record of that decision: they ask for each child by code and
// skip those that are absent. OnMeasure and OnArrange walk the codes in the same order, so a
// change to the row heights or gaps in one has to be made in the other.
constexpr uint32_t OPTIONS_PANEL_MOUSE_INPUT = 287;
constexpr uint32_t OPTIONS_CHECK_STYLES = 2096;
constexpr float OPTIONS_INSET = 5, OPTIONS_GAP = 5, OPTIONS_LABEL_WIDTH = 150;
constexpr uint32_t TEXT_SIZE_LABEL = 187010, TEXT_FILTER_LABEL = 47719;
// A text's position in this array is the value stored in the chat context, so reordering the texts
// changes what a choice means. The same holds for the filter texts.
constexpr uint32_t TEXT_SIZES[] = {185287, 185288, 185289};
constexpr uint32_t TEXT_FILTERS[] = {46825, 46347, 47427};
constexpr uint32_t TEXT_TIMESTAMPS = 185887, TEXT_TAGS = 185888, TEXT_EXTRA = 91834, TEXT_LANGUAGE = 44;

bool (*s_wvwNotHub)() = nullptr;

// The conditional binds looser than the &&, so a source that is set replaces both mission checks
// and not just the first.
bool MapIsWvwNotHub() {
    return s_wvwNotHub ? s_wvwNotHub() : MissionIsCurrentMapWvw() && !MissionIsCurrentMapWvwHub();
}

void OptionsLabel(uint32_t parent, uint32_t code, uint32_t text) {
    const uint32_t label = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, text);
    CtlTextSetDrawFlags(label, 16);
    CtlTextSetCodedText(label, coded.Data());
}

// Taking the texts as a reference to an array of exactly three ties the argument to the loop's
// bound; an array of another length does not compile.
void OptionsDropList(uint32_t parent, uint32_t code, const uint32_t (&texts)[3], uint32_t selected) {
    const uint32_t list = FrameCreate(parent, 0x30, code, CtlDropListStdProc, nullptr);
    for (int32_t value = 0; value < 3; ++value) {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, texts[value]);
        // The index goes in as the entry's value, which OnFrameMsg later reads back and hands to
        // the setter.
        CtlDropListAddText(list, value, TextCoded(coded.Data()));
    }
    CtlDropListSetSelection(list, static_cast<int32_t>(selected));
}

void OptionsCheck(uint32_t parent, uint32_t code, const char16_t* coded, bool checked) {
    const uint32_t box = FrameCreate(parent, OPTIONS_CHECK_STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(coded));
    CtlBtnSetChecked(box, checked);
}

}  // namespace

// Affects panels made afterwards; an open one has already decided on its language box in OnCreate.
void ChatOptionsPanelSetMapSource(bool (*wvwNotHub)()) { s_wvwNotHub = wvwNotHub; }

void ChatOptionsPanel::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, OPTIONS_PANEL_MOUSE_INPUT);
    const ChatClient::CContext* chat = ChatClientContext();
    OptionsLabel(m_frameId, CHAT_OPTIONS_CHILD_SIZE_LABEL, TEXT_SIZE_LABEL);
    // Without a chat context the middle of the three entries is selected.
    OptionsDropList(m_frameId, CHAT_OPTIONS_CHILD_SIZE, TEXT_SIZES, chat ? chat->GetTextSize() : 1);
    if (!ParamGetFlag(PARAM_FLAG_YOTD)) {
        OptionsLabel(m_frameId, CHAT_OPTIONS_CHILD_FILTER_LABEL, TEXT_FILTER_LABEL);
        OptionsDropList(m_frameId, CHAT_OPTIONS_CHILD_FILTER, TEXT_FILTERS, chat ? chat->GetFilterLevel() : 1);
    }
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, TEXT_TIMESTAMPS);
    OptionsCheck(m_frameId, CHAT_OPTIONS_CHILD_TIMESTAMPS, coded.Data(), chat && chat->GetOption2());
    TextSetBufferStr(&coded, TEXT_TAGS);
    OptionsCheck(m_frameId, CHAT_OPTIONS_CHILD_TAGS, coded.Data(), chat && chat->GetOption3());
    TextSetBufferStr(&coded, TEXT_EXTRA);
    OptionsCheck(m_frameId, CHAT_OPTIONS_CHILD_EXTRA, coded.Data(), chat && chat->GetOption4());
    // Asked once, here, so a panel that stays open neither gains nor loses the box when the map
    // changes.
    if (!MapIsWvwNotHub()) {
        // "Only <the text language>": the language's own description.
        TArray<char16_t> language;
        const int text = LanguageGet(LANGUAGE_USE_TEXT);
        // A text language outside the table's range falls back to English, so the description
        // lookup gets a usable index.
        TextSetBufferStr(&language, LanguageGetDescTextId(text >= 0 && text < LANGUAGES ? text : LANGUAGE_ENGLISH));
        TextSetBufferStrWithParams(&coded, TEXT_LANGUAGE,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(language.Data()))});
        OptionsCheck(m_frameId, CHAT_OPTIONS_CHILD_LANGUAGE, coded.Data(), chat && chat->GetLanguageFilter());
    }
}

void ChatOptionsPanel::OnDestroy() { CtlArtForget(m_frameId); }

void ChatOptionsPanel::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f room{std::max(0.0f, record->maxWidth - 2 * OPTIONS_INSET), std::max(0.0f, record->maxHeight - 2 * OPTIONS_INSET)};
    float width = 0, height = 0;
    unsigned rows = 0;
    // Each label's code is followed by that of its list, so a step of two visits the pairs 0 and
    // 1, then 2 and 3. A missing label stands for the whole row, as OnCreate makes both or
    // neither.
    for (uint32_t code = CHAT_OPTIONS_CHILD_SIZE_LABEL; code <= CHAT_OPTIONS_CHILD_FILTER_LABEL; code += 2) {
        const uint32_t label = FrameGetChild(m_frameId, code), list = FrameGetChild(m_frameId, code + 1);
        if (!label)
            continue;
        const Coord2f l = FrameMeasure(label, Coord2f{OPTIONS_LABEL_WIDTH, room.y});
        const Coord2f d = FrameMeasure(list, room);
        width = std::max(width, OPTIONS_LABEL_WIDTH + d.x);
        // Label and list share a row, so the taller one sets its height.
        height += std::max(l.y, d.y);
        ++rows;
    }
    for (uint32_t code = CHAT_OPTIONS_CHILD_TIMESTAMPS; code <= CHAT_OPTIONS_CHILD_LANGUAGE; ++code)
        if (const uint32_t box = FrameGetChild(m_frameId, code)) {
            const Coord2f b = FrameMeasure(box, room);
            width = std::max(width, b.x);
            height += b.y;
            ++rows;
        }
    // The check boxes but the last are followed by 5 units.
    height += OPTIONS_GAP * (FrameGetChild(m_frameId, CHAT_OPTIONS_CHILD_LANGUAGE) ? 3 : 2);
    (void)rows;
    *record->nativeSize = Coord2f{std::max(CHAT_OPTIONS_MIN_WIDTH, width + 2 * OPTIONS_INSET), height + 2 * OPTIONS_INSET};
}

void ChatOptionsPanel::OnArrange(FrameArrangeRecord* record) {
    const float x0 = record->content.x0 + OPTIONS_INSET;
    const float width = std::max(0.0f, record->content.x1 - OPTIONS_INSET - x0);
    // Here y grows upwards: the rows start at the upper edge, y1, and each lowers top by its own
    // height before it is placed.
    float top = record->content.y1 - OPTIONS_INSET;
    for (uint32_t code = CHAT_OPTIONS_CHILD_SIZE_LABEL; code <= CHAT_OPTIONS_CHILD_FILTER_LABEL; code += 2) {
        const uint32_t label = FrameGetChild(m_frameId, code), list = FrameGetChild(m_frameId, code + 1);
        if (!label)
            continue;
        const Coord2f l = FrameMeasure(label, Coord2f{OPTIONS_LABEL_WIDTH, 0});
        const Coord2f d = FrameMeasure(list, Coord2f{width, 0});
        const float h = std::max(l.y, d.y);
        top -= h;
        // Centres the shorter of the two in the row: a label 14 high beside a list 20 high sits 3
        // units above the row's lower edge.
        FrameSetPosSize(label, Coord2f{x0, top + (h - l.y) / 2}, Coord2f{OPTIONS_LABEL_WIDTH, l.y});
        // The list takes what the label column leaves: of a row 340 wide, 190 units. A row
        // narrower than the column gives a width of zero, not a negative one.
        FrameSetPosSize(list, Coord2f{x0 + OPTIONS_LABEL_WIDTH, top + (h - d.y) / 2},
                        Coord2f{std::max(0.0f, width - OPTIONS_LABEL_WIDTH), d.y});
    }
    for (uint32_t code = CHAT_OPTIONS_CHILD_TIMESTAMPS; code <= CHAT_OPTIONS_CHILD_LANGUAGE; ++code)
        if (const uint32_t box = FrameGetChild(m_frameId, code)) {
            const Coord2f b = FrameMeasure(box, Coord2f{width, 0});
            top -= b.y;
            FrameSetPosSize(box, Coord2f{x0, top}, Coord2f{std::min(width, b.x), b.y});
            // Without the language box this also adds a gap after the third box, but nothing is
            // placed below it, so the two gaps OnMeasure counts are enough.
            if (code < CHAT_OPTIONS_CHILD_LANGUAGE)
                top -= OPTIONS_GAP;
        }
}

// Draws the background, and otherwise acts on notices from the children, where the child's code
// picks the option and the notice's id tells what happened. Without a chat context there is
// nothing to write to, so notices are dropped.
void ChatOptionsPanel::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT) {
        ContextMenuDrawBackground(m_frameId, in);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    ChatClient::CContext* chat = ChatClientContext();
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (!chat)
        return;
    const bool list = notice->childCode == CHAT_OPTIONS_CHILD_SIZE || notice->childCode == CHAT_OPTIONS_CHILD_FILTER;
    if (list && notice->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) {
        const int32_t value = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, notice->childCode));
        // A negative value is no entry of ours, and the cast to unsigned below would turn it into
        // a huge setting.
        if (value < 0)
            return;
        if (notice->childCode == CHAT_OPTIONS_CHILD_SIZE)
            chat->SetTextSize(static_cast<uint32_t>(value));
        else if (notice->childCode == CHAT_OPTIONS_CHILD_FILTER)
            chat->SetFilterLevel(static_cast<uint32_t>(value));
        return;
    }
    if (notice->notifyId != CTL_BTN_NOTIFY_CHECKED && notice->notifyId != CTL_BTN_NOTIFY_UNCHECKED)
        return;
    const bool on = notice->notifyId == CTL_BTN_NOTIFY_CHECKED;
    // The pairs of child and option must match those OnCreate reads, or a box would show one
    // option and change another.
    switch (notice->childCode) {
    case CHAT_OPTIONS_CHILD_TIMESTAMPS: chat->SetOption2(on); break;
    case CHAT_OPTIONS_CHILD_TAGS: chat->SetOption3(on); break;
    case CHAT_OPTIONS_CHILD_EXTRA: chat->SetOption4(on); break;
    case CHAT_OPTIONS_CHILD_LANGUAGE: chat->SetLanguageFilter(on); break;
    // Reached by a drop list whose notice passed the checks above without being a selection.
    default: break;
    }
}

void ChatOptionsPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatOptionsPanel>::Proc(hdr, in, out);
}

}  // namespace Ui
