// The economy restriction prompt: its header, its list and the rows, each
// polling its requirement.

#include "Vara/Ui/Widgets/EconRestrictDialog/ErDialog.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace ErDialogFile {

constexpr uint32_t STYLES = 0x30;
constexpr float ICON_SIZE = 32, ROW_SPACING = 16, TEXT_WIDTH = 420;
constexpr float HEADER_MARGIN = 10, LIST_SIDE = 32, LIST_END = 8;
constexpr uint32_t CODED_FIRST = 13;

using RemainingSource = uint64_t (*)();
// Null means the controlled player's account is asked. constinit has it set before any code runs,
// so it does not depend on the order of static initialisation.
constinit RemainingSource s_remaining = nullptr;

// Without a context or a player this is 0, which TimeMet takes as met.
uint64_t RemainingMs() {
    if (s_remaining)
        return s_remaining();
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? player->GetAccountMgr().GetRestrictionRemainingMs() : 0;
}

// One requirement: whether it is shown, its texts when met and not, its
// button (text and action; none without an action), whether it is met, the
// coded parameter of its text, and whether the compact variant shows it.
struct RestrictData {
    // A row switched off is left out of both variants, whatever compact says.
    bool enabled;
    uint32_t textMet, textUnmet;
    uint32_t buttonText;
    // Null means that the row gets no button, and buttonText is then not used.
    void (*buttonAction)();
    // Must not be null: SetData refuses such a row.
    bool (*restrictCallback)();
    // Null means that the text is set without a parameter.
    TextCoded (*parameter)();
    bool compact;
};

// The two-step flag and the account's count are not told to this client:
// their rows are off, and the two-step row has no page to open.
bool TwoStepMet() { return false; }
// Tests the milliseconds, while TimeLeft cuts to whole seconds: with 999 ms left the row is still
// unmet and its time is 0 seconds.
bool TimeMet() { return RemainingMs() == 0; }
// 90500 ms gives 90 seconds. The cap is applied in 64 bits before the cast, so a very long time
// stays at the largest 32-bit value instead of wrapping to a small one.
TextCoded TimeLeft() { return ConstTimeFormatDurationUnit(static_cast<uint32_t>(std::min<uint64_t>(RemainingMs() / 1000, UINT32_MAX)), false); }
bool AlwaysMet() { return true; }

// The order here is the order of the rows from the top down. Only the time row is switched on and
// it is in the compact variant too, so both variants show one row.
constexpr RestrictData ROWS[] = {
    {false, 619181, 616031, 631428, nullptr, TwoStepMet, nullptr, false},
    {true, ER_DIALOG_TEXT_TIME_MET, ER_DIALOG_TEXT_TIME_UNMET, 0, nullptr, TimeMet, TimeLeft, true},
    {false, 614906, 614906, 0, nullptr, AlwaysMet, nullptr, true},
};

// Returns 0 when the frame could not be made. The text takes no mouse input.
uint32_t MakeText(uint32_t owner, uint32_t code) {
    const uint32_t text = FrameCreate(owner, 0x10, code, CtlDialogTextProc, nullptr);
    if (text)
        FrameSetMouseInput(text, 0);
    return text;
}

// A row is made empty and bound to its requirement by SetData. From then on a timer has it ask the
// requirement again and again, and Update turns the answer into text, icon colour and button.
class CRow final : public CCtlController {
public:
    void OnCreate(void*) override {
        MakeText(m_frameId, ER_DIALOG_ROW_TEXT);
        if (auto* icon = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, STYLES, ER_DIALOG_ROW_ICON, nullptr)) {
            icon->SetFill();
            icon->SetArtworkDims(Coord2f{ICON_SIZE, ICON_SIZE});
            icon->SetArtworkContentRect(Rect2f{0, 0, ICON_SIZE, ICON_SIZE});
            FrameSetMouseInput(icon->m_frameId, 0);
        }
    }
    void SetData(const RestrictData& data) {
        // Where the assertion does not stop the program, the test after it leaves the row unbound,
        // and Update then does nothing.
        ASSERTMSG(data.restrictCallback, "restrictData.restrictCallback");
        if (!data.restrictCallback)
            return;
        // Only the address is kept, so the data must outlive the row; the entries of ROWS do.
        m_data = &data;
        if (data.buttonAction) {
            // A former button is removed first, because the new one takes the same child code.
            FrameDestroyIfValid(FrameGetChild(m_frameId, ER_DIALOG_ROW_BUTTON));
            TArray<char16_t> label;
            TextSetBufferStr(&label, data.buttonText);
            FrameCreate(m_frameId, STYLES, ER_DIALOG_ROW_BUTTON, CtlBtnNormalProc, label.Data());
        }
        // Must follow the making of the button, which Update expects to find when there is an
        // action.
        Update();
        FrameSetTimer(m_frameId, ER_DIALOG_ROW_TIMER, ER_DIALOG_ROW_SECONDS);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The text is measured at no more than 420, so a long one wraps instead of widening the
        // dialog without limit.
        const Coord2f text = Size(ER_DIALOG_ROW_TEXT, std::min(record->maxWidth, TEXT_WIDTH));
        const Coord2f button = Size(ER_DIALOG_ROW_BUTTON, record->maxWidth);
        // The gap counts only with a visible button. A text of 300 × 20 alone makes the row 32 +
        // 16 + 300 = 348 wide and 32 high; a button 80 wide adds 96.
        const float buttonWidth = button.x > 0 ? button.x + ROW_SPACING : 0;
        *record->nativeSize = Coord2f{ICON_SIZE + ROW_SPACING + text.x + buttonWidth,
                                      std::max({ICON_SIZE, text.y, button.y})};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const float h = record->height;
        if (const uint32_t icon = FrameGetChild(m_frameId, ER_DIALOG_ROW_ICON))
            FrameSetPosSize(icon, Coord2f{0, (h - ICON_SIZE) / 2}, Coord2f{ICON_SIZE, ICON_SIZE});
        // Laid out from the right: the button takes its width first and the text gets the rest. In
        // a row of 500 a button of 80 stands at 420, right drops to 404, and the text has 404 - 48
        // = 356.
        float right = record->width;
        // A hidden button takes up no room, just as in Size.
        if (const uint32_t button = FrameGetChild(m_frameId, ER_DIALOG_ROW_BUTTON); button && FrameIsShown(button)) {
            const Coord2f size = FrameMeasure(button, Coord2f{record->width, h});
            right -= size.x;
            FrameSetPosSize(button, Coord2f{right, (h - size.y) / 2}, size);
            right -= ROW_SPACING;
        }
        if (const uint32_t text = FrameGetChild(m_frameId, ER_DIALOG_ROW_TEXT)) {
            const float left = ICON_SIZE + ROW_SPACING;
            const Coord2f size = FrameMeasure(text, Coord2f{std::max(right - left, 0.0f), h});
            FrameSetPosSize(text, Coord2f{left, (h - size.y) / 2}, size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            Update();
            // Each tick arms the timer again, which keeps the polling going.
            FrameSetTimer(m_frameId, ER_DIALOG_ROW_TIMER, ER_DIALOG_ROW_SECONDS);
        } else if (msgId == FRAME_MSG_NOTIFY) {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            // m_data is tested too, since a row that SetData refused has none.
            if (record->childCode == ER_DIALOG_ROW_BUTTON && record->notifyId == CTL_BTN_NOTIFY_CLICKED && m_data &&
                m_data->buttonAction)
                m_data->buttonAction();
        }
    }

private:
    // A missing or hidden child counts as 0 × 0. The 1000 is just a generous height for measuring.
    Coord2f Size(uint32_t code, float width) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        return child && FrameIsShown(child) ? FrameMeasure(child, Coord2f{width, 1000}) : Coord2f{0, 0};
    }
    void Update() {
        if (!m_data)
            return;
        // Asked once per update, so that text, colour and button agree with each other.
        const bool met = m_data->restrictCallback();
        TArray<char16_t> coded;
        const uint32_t textId = met ? m_data->textMet : m_data->textUnmet;
        // The parameter is worked out anew each time, which is how the time left counts down in
        // the text.
        if (m_data->parameter)
            TextSetBufferStrWithParams(&coded, textId, {TextParam::Coded(CODED_FIRST, m_data->parameter())});
        else
            TextSetBufferStr(&coded, textId);
        if (const uint32_t text = FrameGetChild(m_frameId, ER_DIALOG_ROW_TEXT))
            CtlTextSetCodedText(text, coded.Data());
        if (auto* icon = static_cast<Ui::SimpleImage*>(FrameGetInstance(FrameGetChild(m_frameId, ER_DIALOG_ROW_ICON))))
            icon->SetColor(met ? ER_DIALOG_COLOR_MET : ER_DIALOG_COLOR_UNMET);
        // The button is offered only while the requirement is unmet.
        if (m_data->buttonAction) {
            const uint32_t button = FrameGetChild(m_frameId, ER_DIALOG_ROW_BUTTON);
            ASSERTMSG(button, "buttonFrame");
            if (button)
                FrameShow(button, !met);
        }
        // A new text or a button shown or hidden changes the row's size, so measuring and
        // arranging are both due again.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    const RestrictData* m_data = nullptr;
};

void RowProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CRow>::Proc(hdr, in, out); }

// Holds one row for each requirement of its variant, as children 0 to m_rows - 1 without gaps,
// stacked from the top.
class CList final : public CCtlController {
public:
    void OnCreate(void* param) override {
        // The parameter is only a flag: it is compared with null and not followed.
        const bool compact = param != nullptr;
        uint32_t code = 0;
        for (const RestrictData& row : ROWS) {
            if (!row.enabled || (compact && !row.compact))
                continue;
            // The code advances only for rows that are shown, so skipped ones leave no gap. It
            // advances even if the frame could not be made, which is why the loops below test each
            // child.
            if (const uint32_t frame = FrameCreate(m_frameId, STYLES, code++, RowProc, nullptr))
                static_cast<CRow*>(FrameGetInstance(frame))->SetData(row);
        }
        m_rows = code;
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // Starts with the margins above and below, 16 in all. One row 32 high makes 48; a second
        // like it would add 16 + 32 and make 96.
        float width = 0, height = 2 * LIST_END;
        for (uint32_t i = 0; i < m_rows; ++i)
            if (const uint32_t row = FrameGetChild(m_frameId, i)) {
                const Coord2f size = FrameMeasure(row, Coord2f{record->maxWidth - 2 * LIST_SIDE, record->maxHeight});
                width = std::max(width, size.x);
                height += size.y + (i + 1 < m_rows ? ROW_SPACING : 0);
            }
        *record->nativeSize = Coord2f{width + 2 * LIST_SIDE, height};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // y grows upwards, so the first row goes to the top and top moves down from there. In a
        // list 48 high, top starts at 40 and a row of 32 stands at y = 8.
        float top = record->height - LIST_END;
        const float width = record->width - 2 * LIST_SIDE;
        for (uint32_t i = 0; i < m_rows; ++i)
            if (const uint32_t row = FrameGetChild(m_frameId, i)) {
                const Coord2f size = FrameMeasure(row, Coord2f{width, top});
                // Rows get the full inner width rather than their own, which lines their buttons
                // up at the right.
                FrameSetPosSize(row, Coord2f{LIST_SIDE, top - size.y}, Coord2f{width, size.y});
                top -= size.y + ROW_SPACING;
            }
    }

private:
    uint32_t m_rows = 0;
};

void ListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CList>::Proc(hdr, in, out); }

// The content of a prompt. Creation makes only the header; the list comes with Open, which knows
// the variant.
class CPromptContent final : public CCtlController {
public:
    void OnCreate(void*) override {
        if (const uint32_t header = MakeText(m_frameId, ER_DIALOG_CHILD_HEADER)) {
            TArray<char16_t> coded;
            TextSetBufferStr(&coded, ER_DIALOG_TEXT_HEADER);
            CtlTextSetCodedText(header, coded.Data());
        }
    }
    // The prompt's button and title, and the rows of the variant.
    void Open(bool compact) {
        // m_opened keeps a second Open from adding another button to the prompt.
        if (CtlPrompt* prompt = Prompt(); prompt && !m_opened) {
            TArray<char16_t> ok, title;
            TextSetBufferStr(&ok, ER_DIALOG_TEXT_OK);
            TextSetBufferStr(&title, ER_DIALOG_TEXT_TITLE);
            prompt->AddButton(ok.Data(), 0, true);
            prompt->SetTitle(title.Data());
        }
        m_opened = true;
        // The list is built anew on each call, so a page already open can change its variant. The
        // old one must go first, as both use the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, ER_DIALOG_CHILD_LIST));
        // this serves only as a value other than null, which the list reads as compact.
        FrameCreate(m_frameId, STYLES, ER_DIALOG_CHILD_LIST, ListProc, compact ? this : nullptr);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The margins are taken off for measuring and added back below. A header of 300 × 20 over
        // a list of 412 × 48 gives 412 × 88.
        const Coord2f header = Size(ER_DIALOG_CHILD_HEADER, record->maxWidth - 2 * HEADER_MARGIN);
        const Coord2f list = Size(ER_DIALOG_CHILD_LIST, record->maxWidth);
        *record->nativeSize = Coord2f{std::max(header.x + 2 * HEADER_MARGIN, list.x),
                                      header.y + 2 * HEADER_MARGIN + list.y};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        float top = record->height;
        if (const uint32_t header = FrameGetChild(m_frameId, ER_DIALOG_CHILD_HEADER)) {
            const Coord2f size = FrameMeasure(header, Coord2f{record->width - 2 * HEADER_MARGIN, top});
            FrameSetPosSize(header, Coord2f{HEADER_MARGIN, top - HEADER_MARGIN - size.y}, size);
            // The header uses its height and both margins. In 88 with a header of 20 it stands at
            // y = 58, and top falls to 48 for the list.
            top -= size.y + 2 * HEADER_MARGIN;
        }
        if (const uint32_t list = FrameGetChild(m_frameId, ER_DIALOG_CHILD_LIST)) {
            const Coord2f size = FrameMeasure(list, Coord2f{record->width, std::max(top, 0.0f)});
            FrameSetPosSize(list, Coord2f{0, top - size.y}, Coord2f{record->width, size.y});
        }
    }

private:
    // Null unless the direct parent is a prompt; Open then leaves out the button and the title but
    // still builds the list.
    CtlPrompt* Prompt() const {
        const uint32_t parent = FrameGetParent(m_frameId);
        return parent && FrameHasClass(parent, CtlPromptProc)
                   ? static_cast<CtlPrompt*>(FrameGetInstance(parent))
                   : nullptr;
    }
    Coord2f Size(uint32_t code, float width) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // Held at 0 or more, because the caller takes margins off a width that may be smaller than
        // they are.
        return child ? FrameMeasure(child, Coord2f{std::max(width, 0.0f), 1000}) : Coord2f{0, 0};
    }
    bool m_opened = false;
};

}  // namespace ErDialogFile

void ErDialogPromptProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ErDialogFile::CPromptContent>::Proc(hdr, in, out);
}

// Only op 1 is known: it opens the page, compact when a is not 0, and returns 1. Another op, no
// frame or a frame of another class gives 0 and changes nothing; the class check also makes the
// cast below valid.
uint64_t ErDialogPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t) {
    if (op != 1 || !pageFrame || !FrameHasClass(pageFrame, ErDialogPromptProc))
        return 0;
    static_cast<ErDialogFile::CPromptContent*>(FrameGetInstance(pageFrame))->Open(a != 0);
    return 1;
}

// Null goes back to the controlled player's account. Rows already open take up the change at their
// next tick.
void ErDialogSetRestrictionSource(uint64_t (*remainingMs)()) { ErDialogFile::s_remaining = remainingMs; }

uint32_t ErDialogRowCount(bool compact) {
    uint32_t rows = 0;
    // The same test as in CList::OnCreate, so a change to one must be made in the other for the
    // count to stay true.
    for (const ErDialogFile::RestrictData& row : ErDialogFile::ROWS)
        rows += row.enabled && (!compact || row.compact) ? 1 : 0;
    return rows;
}
