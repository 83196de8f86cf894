// The chat tab options menu and its channel rows.

#include "Vara/Ui/Widgets/Chat/ChatMenuTabOptions.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace Ui {

namespace {

// Builds the popup that edits one chat tab and keeps the popup and the tab in step in both
// directions. SetTab follows creation, once: it fills the controls, builds the main rows and
// starts listening to the chat context. A row turns clicks on its check box and expand button into
// calls on its owner interface, which the menu answers by changing the tab's channels or
// rebuilding the sub-list. Layout runs from the top edge down in coordinates whose y grows upward,
// and frames that may be hidden count as zero size. The flag m_renaming keeps the name edit and
// the tab from echoing each other.
constexpr uint32_t TAB_OPTIONS_MOUSE_INPUT = 287;
constexpr uint32_t TAB_NAME_EDIT_STYLES = 0x2030;
constexpr uint32_t TAB_ALERT_STYLES = 2096;
constexpr uint32_t TAB_ROW_STYLES = 2096;
constexpr uint32_t TAB_ROW_CHECK_STYLES = 0x10830;
constexpr uint32_t TAB_LIST_STYLES = 1072;
// TAB_NAME_WIDTH is a floor for the left column when the menu is measured, not a fixed width: a
// wider alert box or main list widens the column, and the name edit is then arranged at that
// width.
constexpr float TAB_OPTIONS_INSET = 5, TAB_OPTIONS_GAP = 5, TAB_NAME_WIDTH = 150, TAB_SEPARATOR = 1;
constexpr uint32_t TAB_SEPARATOR_COLOR = 0xC0806848;
constexpr uint32_t TAB_ROW_TEXT_COLOR = 0xFFF0F0F0;
constexpr uint32_t TEXT_COMBAT_HEADING = 303022, TEXT_GUILD_HEADING = 464640, TEXT_INFO_HEADING = 632966;

struct TabRowLabel {
    uint32_t channel, text;
};
// Channels 18 to 22 are absent because ChatTabOptionsChannelLabel handles them before it searches
// here. Any other channel given a row needs an entry, or its label asserts and comes out empty.
constexpr TabRowLabel TAB_ROW_LABELS[] = {
    {0, 49187},   {1, 47042},   {2, 303025},  {3, 303027},  {4, 303023},  {5, 303024},  {6, 303021},
    {7, 303026},  {8, 303028},  {9, 303019},  {10, 303018}, {11, 303020}, {13, 47084},  {16, 49195},
    {17, 176246}, {23, 49444},  {24, 634280}, {25, 631224}, {26, 632895}, {27, 634808}, {28, 633978},
    {29, 631534}, {30, 633120}, {31, 689373}, {32, 635017}, {33, 274820}, {34, 175388}, {35, 289055},
    {36, 175386}, {37, 175387}, {39, 176374}, {41, 172681},
};

// Without a chat context the answer is false, so the guild channels are treated as separate.
bool TabGuildsAsOne() {
    const ChatClient::CContext* chat = ChatClientContext();
    return chat && chat->GuildsAsOne();
}

// A thin solid bar between the columns and above the lists.
class CChatSeparator final : public CtlInstanceBase {
public:
    ~CChatSeparator() { CtlArtForget(m_frameId); }
    // One unit both ways lets the same class serve as a vertical or a horizontal bar: whoever
    // arranges it stretches one side. In a stacked list it gets the list's width and keeps its
    // height of 1.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{TAB_SEPARATOR, TAB_SEPARATOR};
    }
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        if (msgId != FRAME_MSG_CONTENT)
            return;
        CtlArtBeginContent(m_frameId);
        // The bar is drawn at the frame's current size, not the measured one, so it fills whatever
        // length the parent gave it.
        const Coord2f size = FrameGetSize(m_frameId);
        ChatAddSolid(m_frameId, Rect2f{0, 0, size.x, size.y}, TAB_SEPARATOR_COLOR);
    }
};

void ChatSeparatorProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CChatSeparator>::Proc(hdr, in, out); }

bool IsShownFrame(uint32_t frame) { return frame && FrameIsShown(frame); }

// A hidden or missing frame measures as zero, so the layout code can add up sizes without a branch
// for each child.
Coord2f ShownNative(uint32_t frame, Coord2f room) { return IsShownFrame(frame) ? FrameMeasure(frame, room) : Coord2f{0, 0}; }

}  // namespace

// The result is made from the buffer's characters, so the caller keeps the buffer alive and
// unchanged while it uses the label. Guild channels 18 to 22 take their own labels while guilds
// are separate. With guilds as one they all share the text that channel 17 has in the table.
TextCoded ChatTabOptionsChannelLabel(uint32_t channel, TArray<char16_t>* buffer) {
    buffer->Clear();
    if (channel >= 18 && channel <= 22) {
        if (!TabGuildsAsOne())
            return ChatChannelLabel(channel, buffer);
        TextSetBufferStr(buffer, 176246);
        return TextCoded(buffer->Data());
    }
    for (const TabRowLabel& entry : TAB_ROW_LABELS)
        if (entry.channel == channel) {
            TextSetBufferStr(buffer, entry.text);
            return TextCoded(buffer->Data());
        }
    ASSERTMSG(false, "No valid case for switch variable 'channel'");
    return TextCoded{};
}

// Only six of the combat channels have a slot. The others in the Combat sub-list (4, 5, 9 and 10)
// fall to the default, so callers must be ready for CHAT_UI_COLOR_SLOT_NONE.
uint32_t ChatChannelUiColorSlot(uint32_t channel) {
    switch (channel) {
    case 2: return 0;
    case 3: return 3;
    case 6: return 4;
    case 7: return 7;
    case 8: return 10;
    case 11: return 11;
    default: return CHAT_UI_COLOR_SLOT_NONE;
    }
}

// Positions give an item's lower edge, so the height is subtracted before placing and the gap
// after. In a list 100 high, items of 20 and 30 land at y 80 and y 45 (80 - 5 - 30). Hidden items
// take neither height nor gap. Nothing is clamped: items that don't fit run below 0.
void ChatStackListItems(const TArray<uint32_t>& items, const FrameArrangeRecord& record) {
    float top = record.height;
    for (uint32_t item : items) {
        if (!FrameIsShown(item))
            continue;
        const Coord2f size = FrameMeasure(item, Coord2f{record.width, 0});
        top -= size.y;
        FrameSetPosSize(item, Coord2f{0, top}, Coord2f{record.width, size.y});
        top -= TAB_OPTIONS_GAP;
    }
}

// Must agree with ChatStackListItems on which items count and on the gap, or the list gets the
// wrong height. Three shown items of 20 give 60 + 2 * 5 = 70. The test for more than one also
// keeps the unsigned shown - 1 from wrapping when nothing is shown.
void ChatStackListMeasure(const TArray<uint32_t>& items, FrameMeasureRecord* record) {
    float width = 0, height = 0;
    unsigned shown = 0;
    for (uint32_t item : items) {
        if (!FrameIsShown(item))
            continue;
        const Coord2f size = FrameMeasure(item, Coord2f{record->maxWidth, 0});
        width = std::max(width, size.x);
        height += size.y;
        ++shown;
    }
    *record->nativeSize = Coord2f{width, height + (shown > 1 ? TAB_OPTIONS_GAP * (shown - 1) : 0)};
}

// ---- ChatTabOptionsRow ----

void ChatTabOptionsRow::OnCreate(void*) {
    FrameCreate(m_frameId, TAB_ROW_CHECK_STYLES, CHAT_TAB_ROW_CHILD_CHECK, CtlBtnNormalProc, nullptr);
    const uint32_t text = FrameCreate(m_frameId, 0x30, CHAT_TAB_ROW_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, 6);
    CtlTextSetColor(text, TAB_ROW_TEXT_COLOR);
    FrameShow(text, false);
    // The expand button starts hidden, and SetChannel shows it only for a channel that has
    // children.
    FrameShow(ChatMakeTextButton(m_frameId, CHAT_TAB_ROW_CHILD_EXPAND, u"+"), false);
}

void ChatTabOptionsRow::SetChannel(uint32_t channel, bool checked) {
    m_channel = channel;
    m_checked = checked;
    const uint32_t check = FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_CHECK);
    // Declared outside the if so that the label's characters outlive the call that hands them to
    // the check box.
    TArray<char16_t> label;
    if (channel != CHAT_TAB_OPTIONS_NO_CHANNEL)
        CtlBtnSetText(check, ChatTabOptionsChannelLabel(channel, &label));
    CtlBtnSetChecked(check, checked);
    FrameShow(check, channel != CHAT_TAB_OPTIONS_NO_CHANNEL);
    // Whether a channel is a group depends on the guild option, so the option is read anew at each
    // call. It isn't followed afterwards: a later change of the option leaves this row's button as
    // it is.
    const bool groups = channel != CHAT_TAB_OPTIONS_NO_CHANNEL && ChatChannelHasChildren(channel, TabGuildsAsOne());
    FrameShow(FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_EXPAND), groups);
    FrameInvalidateMeasure(m_frameId);
}

// The row's own state and button change before the owner is told. The owner may call back into
// rows from OnRowExpanded and relies on IsExpanded being current by then. Closing is reported as
// CHAT_TAB_OPTIONS_NO_CHANNEL instead of the row's channel.
void ChatTabOptionsRow::SetExpanded(bool expanded) {
    m_expanded = expanded;
    const uint32_t button = FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_EXPAND);
    CtlTextBtnSetRawText(button, expanded ? u"-" : u"+", 1);
    if (IChatTabOptionsRowOwner* owner = Owner())
        owner->OnRowExpanded(m_frameId, expanded ? m_channel : CHAT_TAB_OPTIONS_NO_CHANNEL);
}

void ChatTabOptionsRow::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f room{record->maxWidth, record->maxHeight};
    const Coord2f expand = ShownNative(FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_EXPAND), room);
    const Coord2f check = ShownNative(FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_CHECK), room);
    const Coord2f text = ShownNative(FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_TEXT), room);
    *record->nativeSize = Coord2f{expand.x + check.x + text.x, std::max({expand.y, check.y, text.y})};
}

void ChatTabOptionsRow::OnArrange(FrameArrangeRecord* record) {
    // The check box on the left, its extra text after it, the expand
    // button at the right edge.
    const Coord2f room{record->width, record->height};
    const uint32_t expand = FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_EXPAND);
    const uint32_t check = FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_CHECK);
    const uint32_t text = FrameGetChild(m_frameId, CHAT_TAB_ROW_CHILD_TEXT);
    const Coord2f e = ShownNative(expand, room);
    if (IsShownFrame(expand))
        FrameSetPosSize(expand, Coord2f{record->width - e.x, (record->height - e.y) / 2}, e);
    const Coord2f c = ShownNative(check, room);
    // The expand button keeps its full width and the check box gives way. In a row 100 wide with a
    // button of 20, a check box that wants 90 gets 80. The inner max keeps the width from going
    // negative when the row is narrower than the button.
    const float checkWidth = std::min(c.x, std::max(0.0f, record->width - e.x));
    if (IsShownFrame(check))
        FrameSetPosSize(check, Coord2f{0, (record->height - c.y) / 2}, Coord2f{checkWidth, c.y});
    const Coord2f t = ShownNative(text, room);
    if (IsShownFrame(text))
        FrameSetPosSize(text, Coord2f{checkWidth, (record->height - t.y) / 2}, t);
}

void ChatTabOptionsRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (notice->childCode == CHAT_TAB_ROW_CHILD_CHECK &&
        (notice->notifyId == CTL_BTN_NOTIFY_CHECKED || notice->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
        m_checked = notice->notifyId == CTL_BTN_NOTIFY_CHECKED;
        // A row holds no tab: it records the new state and leaves the change itself to the owner,
        // so without an owner the click affects only the row.
        if (IChatTabOptionsRowOwner* owner = Owner())
            owner->OnChannelToggled(m_channel, m_checked);
    } else if (notice->childCode == CHAT_TAB_ROW_CHILD_EXPAND && notice->notifyId == CTL_TEXT_BTN_NOTIFY_CLICKED) {
        SetExpanded(!m_expanded);
    }
}

// The class test comes before the cast, so 0 or a frame of another class gives null. OnRowExpanded
// counts on this when MainRow finds no row.
ChatTabOptionsRow* ChatTabOptionsRowGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, ChatTabOptionsRowProc)
               ? static_cast<ChatTabOptionsRow*>(FrameGetInstance(frameId))
               : nullptr;
}

void ChatTabOptionsRowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatTabOptionsRow>::Proc(hdr, in, out);
}

// ---- ChatMenuTabOptions ----

ChatMenuTabOptions::~ChatMenuTabOptions() {
    // The listener is removed only if SetTab added it, and the context is looked up again because
    // it may already be gone when the menu is deleted.
    if (m_listening)
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->RemoveListener(this);
}

void ChatMenuTabOptions::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, TAB_OPTIONS_MOUSE_INPUT);
    const uint32_t name = FrameCreate(m_frameId, TAB_NAME_EDIT_STYLES, CHAT_TAB_OPTIONS_CHILD_NAME, CtlEditBoxProc, nullptr);
    // The box's count holds the terminator: it takes 16 characters.
    CtlEditSendValue(name, CTL_EDIT_MSG_SET_MAX_CHARS, ChatClient::CHAT_TAB_NAME_LENGTH + 1);
    TArray<char16_t> alert;
    TextSetBufferStr(&alert, CHAT_TEXT_TAB_ALERT);
    FrameCreate(m_frameId, TAB_ALERT_STYLES, CHAT_TAB_OPTIONS_CHILD_ALERT, CtlBtnNormalProc, alert.Data());
    FrameShow(FrameCreate(m_frameId, 0x30, CHAT_TAB_OPTIONS_CHILD_VSEPARATOR, ChatSeparatorProc, nullptr), false);
    FrameCreate(m_frameId, 0x30, CHAT_TAB_OPTIONS_CHILD_HSEPARATOR, ChatSeparatorProc, nullptr);
    FrameShow(FrameCreate(m_frameId, 0x30, CHAT_TAB_OPTIONS_CHILD_SEPARATOR, ChatSeparatorProc, nullptr), false);
    for (uint32_t code : {CHAT_TAB_OPTIONS_CHILD_MAIN, CHAT_TAB_OPTIONS_CHILD_SUB}) {
        // Both lists share the same pair of handlers, so each is measured and stacked by the same
        // rules.
        const uint32_t list = FrameCreate(m_frameId, TAB_LIST_STYLES, code, CtlFrameListProc, nullptr);
        CtlFrameListSetArrangeHandler(list, &ChatStackListItems);
        CtlFrameListSetMeasureHandler(list, &ChatStackListMeasure);
    }
    // The sub-list and the vertical bar beside it stay hidden until a group is opened. ShowSubList
    // switches the two together.
    FrameShow(Child(CHAT_TAB_OPTIONS_CHILD_SUB), false);
}

void ChatMenuTabOptions::OnDestroy() { CtlArtForget(m_frameId); }

// Works once per menu: a second call asserts and then returns without touching the first tab. A
// null tab is ignored and leaves the menu free for a later call.
void ChatMenuTabOptions::SetTab(ChatClient::CTab* tab) {
    ASSERTMSG(!m_tab, "!m_tab");
    if (m_tab || !tab)
        return;
    // Set before the rows are added, because AddRow asks m_tab which channels are checked.
    m_tab = tab;
    const uint32_t name = Child(CHAT_TAB_OPTIONS_CHILD_NAME);
    // Filling the edit can raise a change notice. With the flag set, OnFrameMsg doesn't write the
    // name straight back to the tab.
    m_renaming = true;
    CtlEditSetText(name, tab->GetNameRaw().Str());
    m_renaming = false;
    // The edit box wraps an inner edit, which is the one to take the focus. The box itself is the
    // fallback when that child isn't there.
    FrameSetFocus(FrameGetChild(name, CTL_EDIT_BOX_CHILD_EDIT) ? FrameGetChild(name, CTL_EDIT_BOX_CHILD_EDIT) : name);
    CtlEditSetSelection(name, tab->GetNameRaw().Length(), 0);
    CtlBtnSetChecked(Child(CHAT_TAB_OPTIONS_CHILD_ALERT), tab->GetNotify());
    const uint32_t list = Child(CHAT_TAB_OPTIONS_CHILD_MAIN);
    // With guilds as one there is a single guild row. Otherwise the row is the filter group, whose
    // sub-list holds channels 17 to 22.
    AddRow(list, TabGuildsAsOne() ? CHAT_CHANNEL_GUILD : CHAT_CHANNEL_GUILD_FILTER);
    for (uint32_t channel : {34u, 35u, 36u, 37u, 39u, 41u})
        AddRow(list, channel);
    AddSeparator(list);
    for (uint32_t channel : {0u, 1u, 13u, 23u, 33u})
        AddRow(list, channel);
    if (ChatClient::CContext* chat = ChatClientContext()) {
        chat->AddListener(this);
        m_listening = true;
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// The channel number doubles as the item's code in the list, which is how MainRow and SubRow find
// a row again. It must stay below CHAT_TAB_OPTIONS_NO_CHANNEL (42), while headings and separators
// count up from 81, so the two ranges can't meet.
void ChatMenuTabOptions::AddRow(uint32_t list, uint32_t channel) {
    ASSERTMSG(ConstChatChannelIsFilter(channel), "ConstChatChannelIsFilter(channel)");
    ASSERTMSG(channel < CHAT_TAB_OPTIONS_NO_CHANNEL, "LIST_CODE_CHANNEL_START + channel < LIST_CODE_CHANNEL_TERM");
    // The cast selects the interface's own base pointer. The menu has several bases, and the row's
    // Owner() casts its target back to exactly this interface, so passing plain this would give it
    // a wrong address.
    CtlCreateParam param{static_cast<IChatTabOptionsRowOwner*>(this), 0};
    const uint32_t row =
        CtlFrameListAddItem(list, TAB_ROW_STYLES | FRAME_STYLE_INSTANCE_PRESET, channel, ChatTabOptionsRowProc, &param);
    if (ChatTabOptionsRow* controller = ChatTabOptionsRowGet(row))
        controller->SetChannel(channel, m_tab && m_tab->ShowsChannel(channel));
}

void ChatMenuTabOptions::AddHeading(uint32_t list, uint32_t text) {
    // m_nextCode isn't reset when the sub-list is cleared, so every heading and separator gets a
    // new code for the life of the menu.
    const uint32_t heading = CtlFrameListAddItem(list, 0x30, m_nextCode++, CtlTextProc, nullptr);
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, text);
    CtlTextSetFont(heading, 5);
    CtlTextSetCodedText(heading, coded.Data());
}

void ChatMenuTabOptions::AddSeparator(uint32_t list) {
    CtlFrameListAddItem(list, 0x30, m_nextCode++, ChatSeparatorProc, nullptr);
}

uint32_t ChatMenuTabOptions::MainRow(uint32_t channel) const {
    return CtlFrameListGetItemFrameId(Child(CHAT_TAB_OPTIONS_CHILD_MAIN), channel);
}

uint32_t ChatMenuTabOptions::SubRow(uint32_t channel) const {
    return CtlFrameListGetItemFrameId(Child(CHAT_TAB_OPTIONS_CHILD_SUB), channel);
}

void ChatMenuTabOptions::OnChannelToggled(uint32_t channel, bool checked) {
    // OnTabRemoved clears m_tab before the frame goes, so a toggle that arrives in between is
    // dropped.
    if (!m_tab)
        return;
    if (checked)
        m_tab->AddChannel(channel);
    else
        m_tab->RemoveChannel(channel);
}

// Runs nested when one group replaces another. With 1 open and 23 clicked, m_expanded is cleared
// first, then row 1 is closed, which calls back here with no channel and hides the sub-list. The
// outer call then sets 23 and fills it. Without the early clear, the nested call would see 1 still
// open. When the open row closes itself, its IsExpanded is already false, so it isn't closed
// twice.
void ChatMenuTabOptions::OnRowExpanded(uint32_t rowFrame, uint32_t channel) {
    // One group is open at a time: another open row closes first.
    if (m_expanded != CHAT_TAB_OPTIONS_NO_CHANNEL && m_expanded != channel) {
        const uint32_t previous = m_expanded;
        m_expanded = CHAT_TAB_OPTIONS_NO_CHANNEL;
        if (ChatTabOptionsRow* row = ChatTabOptionsRowGet(MainRow(previous)); row && row->IsExpanded())
            row->SetExpanded(false);
    }
    m_expanded = channel;
    // Only a row of the main list decides what the sub-list shows. Acting on a sub-list row here
    // would clear the very list that holds it.
    if (FrameGetParent(rowFrame) == Child(CHAT_TAB_OPTIONS_CHILD_MAIN))
        ShowSubList(channel);
}

void ChatMenuTabOptions::ShowSubList(uint32_t channel) {
    // Repeating the current group changes nothing, so its rows are kept instead of being destroyed
    // and built again.
    if (channel == m_subList)
        return;
    m_subList = channel;
    const uint32_t list = Child(CHAT_TAB_OPTIONS_CHILD_SUB);
    // The rows are made anew for each group, and AddRow reads their checks from the tab, so
    // toggles made earlier show correctly when a group is reopened.
    CtlFrameListClear(list);
    bool shown = true;
    switch (channel) {
    case CHAT_CHANNEL_COMBAT:
        AddHeading(list, TEXT_COMBAT_HEADING);
        AddSeparator(list);
        for (uint32_t c : {2u, 3u, 6u, 4u, 5u})
            AddRow(list, c);
        AddSeparator(list);
        for (uint32_t c : {7u, 8u, 11u, 9u, 10u})
            AddRow(list, c);
        break;
    case CHAT_CHANNEL_GUILD_FILTER:
        AddHeading(list, TEXT_GUILD_HEADING);
        for (uint32_t c = 17; c <= 22; ++c)
            AddRow(list, c);
        break;
    case CHAT_CHANNEL_INFO:
        AddHeading(list, TEXT_INFO_HEADING);
        for (uint32_t c = 24; c <= 32; ++c)
            AddRow(list, c);
        break;
    // Covers both a closed group and a channel without a sub-list: the list has been emptied and
    // is now hidden with its bar.
    default:
        shown = false;
        break;
    }
    FrameShow(list, shown);
    FrameShow(Child(CHAT_TAB_OPTIONS_CHILD_VSEPARATOR), shown);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    // A placed popup takes its new size, its top-left corner kept.
    if (const uint32_t parent = FrameGetParent(m_frameId))
        ContextMenuFitChild(parent, FrameGetChildCode(m_frameId));
}

// Follows renames made elsewhere. A rename that comes from this menu's own edit is skipped, since
// rewriting the text and selection would disturb the player's typing.
void ChatMenuTabOptions::OnTabNameChanged(ChatClient::CTab* tab) {
    if (tab != m_tab || m_renaming)
        return;
    const uint32_t name = Child(CHAT_TAB_OPTIONS_CHILD_NAME);
    m_renaming = true;
    CtlEditSetText(name, tab->GetNameRaw().Str());
    m_renaming = false;
    CtlEditSetSelection(name, tab->GetNameRaw().Length(), 0);
}

void ChatMenuTabOptions::OnTabRemoved(ChatClient::CTab* tab) {
    if (tab != m_tab)
        return;
    // The pointer is dropped first so that nothing that runs while the frame is destroyed can
    // reach the removed tab. The checks below avoid destroying a frame that is already going.
    m_tab = nullptr;
    if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId))
        FrameDestroy(m_frameId);
}

// The left column stacks name, alert, bar and main list, and an open sub-list stands beside it.
// With heights 24, 20 and 200, left is 24 + 5 + 20 + 5 + 1 + 5 + 200 = 260. A column of 150 then
// gives 160 by 270 with the insets. A sub-list of 120 by 300 makes it 150 + 11 + 120 + 10 = 291 by
// 310.
void ChatMenuTabOptions::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f room{std::max(0.0f, record->maxWidth - 2 * TAB_OPTIONS_INSET), std::max(0.0f, record->maxHeight - 2 * TAB_OPTIONS_INSET)};
    const Coord2f name = FrameMeasure(Child(CHAT_TAB_OPTIONS_CHILD_NAME), Coord2f{TAB_NAME_WIDTH, room.y});
    const Coord2f alert = ShownNative(Child(CHAT_TAB_OPTIONS_CHILD_ALERT), room);
    const Coord2f main = ShownNative(Child(CHAT_TAB_OPTIONS_CHILD_MAIN), room);
    const Coord2f sub = ShownNative(Child(CHAT_TAB_OPTIONS_CHILD_SUB), room);
    const float column = std::max({TAB_NAME_WIDTH, alert.x, main.x});
    const float left = name.y + TAB_OPTIONS_GAP + alert.y + TAB_OPTIONS_GAP + TAB_SEPARATOR + TAB_OPTIONS_GAP + main.y;
    float width = column, height = left;
    if (IsShownFrame(Child(CHAT_TAB_OPTIONS_CHILD_SUB))) {
        width += TAB_OPTIONS_GAP + TAB_SEPARATOR + TAB_OPTIONS_GAP + sub.x;
        height = std::max(height, sub.y);
    }
    *record->nativeSize = Coord2f{width + 2 * TAB_OPTIONS_INSET, height + 2 * TAB_OPTIONS_INSET};
}

void ChatMenuTabOptions::OnArrange(FrameArrangeRecord* record) {
    // The max calls keep the rectangle from turning inside out when the content is smaller than
    // the two insets.
    const Rect2f r{record->content.x0 + TAB_OPTIONS_INSET, record->content.y0 + TAB_OPTIONS_INSET,
                   std::max(record->content.x0 + TAB_OPTIONS_INSET, record->content.x1 - TAB_OPTIONS_INSET),
                   std::max(record->content.y0 + TAB_OPTIONS_INSET, record->content.y1 - TAB_OPTIONS_INSET)};
    const Coord2f room{r.x1 - r.x0, r.y1 - r.y0};
    const uint32_t sub = Child(CHAT_TAB_OPTIONS_CHILD_SUB);
    const Coord2f subSize = ShownNative(sub, room);
    // The sub-list keeps its measured width and the left column takes the rest. A room of 281 with
    // a sub-list of 120 leaves 281 - 11 - 120 = 150, the column OnMeasure asked for.
    const float column = IsShownFrame(sub) ? std::max(0.0f, room.x - (TAB_OPTIONS_GAP + TAB_SEPARATOR + TAB_OPTIONS_GAP + subSize.x)) : room.x;
    float top = r.y1;
    const uint32_t name = Child(CHAT_TAB_OPTIONS_CHILD_NAME);
    const Coord2f n = FrameMeasure(name, Coord2f{column, room.y});
    top -= n.y;
    FrameSetPosSize(name, Coord2f{r.x0, top}, Coord2f{column, n.y});
    const uint32_t alert = Child(CHAT_TAB_OPTIONS_CHILD_ALERT);
    const Coord2f a = ShownNative(alert, Coord2f{column, room.y});
    top -= TAB_OPTIONS_GAP + a.y;
    FrameSetPosSize(alert, Coord2f{r.x0, top}, Coord2f{std::min(a.x, column), a.y});
    top -= TAB_OPTIONS_GAP + TAB_SEPARATOR;
    FrameSetPosSize(Child(CHAT_TAB_OPTIONS_CHILD_HSEPARATOR), Coord2f{r.x0, top}, Coord2f{column, TAB_SEPARATOR});
    top -= TAB_OPTIONS_GAP;
    // The main list gets what is left between the bar and the bottom edge, so it is the part of
    // the column that shrinks when the menu is too short.
    FrameSetPosSize(Child(CHAT_TAB_OPTIONS_CHILD_MAIN), Coord2f{r.x0, r.y0}, Coord2f{column, std::max(0.0f, top - r.y0)});
    if (IsShownFrame(sub)) {
        const float x = r.x0 + column + TAB_OPTIONS_GAP;
        FrameSetPosSize(Child(CHAT_TAB_OPTIONS_CHILD_VSEPARATOR), Coord2f{x, r.y0}, Coord2f{TAB_SEPARATOR, room.y});
        // Aligned to the top edge like the left column. When it is taller than the room, the
        // height is cut and y becomes r.y0.
        FrameSetPosSize(sub, Coord2f{x + TAB_SEPARATOR + TAB_OPTIONS_GAP, r.y1 - std::min(subSize.y, room.y)},
                        Coord2f{subSize.x, std::min(subSize.y, room.y)});
    }
}

void ChatMenuTabOptions::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT) {
        ContextMenuDrawBackground(m_frameId, in);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* notice = static_cast<const FrameNotifyRecord*>(in);
    if (notice->childCode == CHAT_TAB_OPTIONS_CHILD_NAME) {
        if (notice->notifyId == CTL_EDIT_NOTIFY_CHANGED && m_tab && !m_renaming) {
            // The buffer keeps one character for its end: 15 reach the tab.
            char16_t name[CHAT_TAB_OPTIONS_NAME_CHARS] = {};
            CtlEditGetText(Child(CHAT_TAB_OPTIONS_CHILD_NAME), CHAT_TAB_OPTIONS_NAME_CHARS, name);
            // The tab reports its new name to its listeners, and this menu is one of them. The
            // flag makes OnTabNameChanged ignore that report.
            m_renaming = true;
            m_tab->SetName(name);
            m_renaming = false;
        } else if (notice->notifyId == CTL_EDIT_NOTIFY_ENTER || notice->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
            // Both keys only give up the focus. Each edit has already reached the tab, so Escape
            // doesn't bring the old name back.
            FrameKillFocus(m_frameId);
        }
    } else if (notice->childCode == CHAT_TAB_OPTIONS_CHILD_ALERT && m_tab &&
               (notice->notifyId == CTL_BTN_NOTIFY_CHECKED || notice->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
        m_tab->SetNotify(notice->notifyId == CTL_BTN_NOTIFY_CHECKED);
    }
}

ChatMenuTabOptions* ChatMenuTabOptionsGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, ChatMenuTabOptionsProc)
               ? static_cast<ChatMenuTabOptions*>(FrameGetInstance(frameId))
               : nullptr;
}

void ChatMenuTabOptionsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ChatMenuTabOptions>::Proc(hdr, in, out);
}

}  // namespace Ui
