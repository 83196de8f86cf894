/*
 * Runs the typed-name check that guards a character's deletion. Creation stores the character's
 * name, builds a text, an edit box and two buttons, and leaves Delete disabled until the box holds
 * that name. Each change in the box runs the comparison again, while Enter and Escape are passed
 * on to the buttons, so keyboard and mouse end in the same two notifications to the parent. The
 * prompt does not close itself or delete anything; it only reports the choice.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/UiConst.h"

namespace {

constexpr uint32_t DELETE_TEXT_PROMPT = 48207;
constexpr uint32_t DELETE_TEXT_DELETE = 48151;
constexpr uint32_t DELETE_TEXT_CANCEL = 49022;
constexpr uint32_t DELETE_CHILD_STYLES = 0x10;
constexpr float DELETE_WIDTH = 256;
constexpr float DELETE_EDIT_HEIGHT = 28;
constexpr float DELETE_BUTTON_HEIGHT = 32;
constexpr float DELETE_GAP = 8;

// The code serves twice: as the child id for FrameGetChild and as the childCode by which
// OnFrameMsg tells the buttons apart. The label buffer lives only until this returns.
uint32_t DeleteButton(uint32_t parent, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    const uint32_t button = FrameCreate(parent, DELETE_CHILD_STYLES, code, CtlBtnNormalProc, label.Data());
    FrameSetMouseInput(button, 0x11F);
    return button;
}

}  // namespace

void CharSelectDeletePromptProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectDeletePrompt>::Proc(hdr, in, out);
}

void CharSelectDeletePrompt::OnCreate(void* createParam) {
    const auto* name = static_cast<const char16_t*>(createParam);
    ASSERTMSG(name, "charName");
    // A null name becomes the empty name, for which ApplyEnableRule keeps Delete disabled.
    StrCopy(m_name, name ? name : u"", NET_CHARACTER_NAME_CHARS);
    TArray<char16_t> text;
    TextSetBufferStrWithParams(&text, DELETE_TEXT_PROMPT, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{m_name})});
    const uint32_t prompt = FrameCreate(m_frameId, DELETE_CHILD_STYLES, CHAR_SELECT_DELETE_TEXT, CtlTextProc, nullptr);
    CtlTextSetCodedText(prompt, text.Data());
    const uint32_t edit = FrameCreate(m_frameId, DELETE_CHILD_STYLES, CHAR_SELECT_DELETE_EDIT, CtlEditBoxProc, nullptr);
    CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, NET_CHARACTER_NAME_CHARS);
    DeleteButton(m_frameId, CHAR_SELECT_DELETE_BUTTON, DELETE_TEXT_DELETE);
    DeleteButton(m_frameId, CHAR_SELECT_DELETE_CANCEL, DELETE_TEXT_CANCEL);
    FocusEdit();
    // Runs last because it looks up both the edit box and the Delete button, which must exist by
    // then.
    ApplyEnableRule();
}

// Prefers the edit control inside the box and falls back to the box itself if there is none.
void CharSelectDeletePrompt::FocusEdit() {
    const uint32_t edit = FrameGetChild(m_frameId, CHAR_SELECT_DELETE_EDIT);
    if (edit)
        FrameSetFocus(CtlEditBoxGetEdit(edit) ? CtlEditBoxGetEdit(edit) : edit);
}

// Delete only for the name exactly as it is written.
void CharSelectDeletePrompt::ApplyEnableRule() {
    // Zeroed so that a missing edit box counts as nothing typed.
    char16_t typed[NET_CHARACTER_NAME_CHARS + 1] = {};
    if (const uint32_t edit = FrameGetChild(m_frameId, CHAR_SELECT_DELETE_EDIT))
        CtlEditGetText(edit, NET_CHARACTER_NAME_CHARS + 1, typed);
    // For the name "Anna", typing "Ann" or "anna" leaves the button disabled. The m_name[0] test
    // is needed because an empty box would otherwise match an empty name.
    FrameEnable(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_BUTTON), m_name[0] && !StrCmp(typed, m_name));
}

void CharSelectDeletePrompt::OnMeasure(FrameMeasureRecord* record) {
    // The text is measured at the fixed width with ample height, so a long name can wrap. A text
    // 40 high gives 40 + 8 + 28 + 8 + 32 = 116 in all.
    const Coord2f text = FrameMeasure(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_TEXT), Coord2f{DELETE_WIDTH, 1000});
    *record->nativeSize = Coord2f{DELETE_WIDTH, text.y + DELETE_GAP + DELETE_EDIT_HEIGHT + DELETE_GAP + DELETE_BUTTON_HEIGHT};
}

// y counts up from the bottom edge. With a height of 116 and a text 40 high, the text starts at
// 76, the edit box at 40 and the buttons at 0.
void CharSelectDeletePrompt::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    const Coord2f text = FrameMeasure(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_TEXT), Coord2f{w, h});
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_TEXT), Coord2f{0, h - text.y}, Coord2f{w, text.y});
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_EDIT), Coord2f{0, h - text.y - DELETE_GAP - DELETE_EDIT_HEIGHT},
                    Coord2f{w, DELETE_EDIT_HEIGHT});
    // At width 256 each button is 124 wide and Delete starts at 132, which leaves the gap of 8
    // between them.
    const float half = (w - DELETE_GAP) / 2;
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_CANCEL), Coord2f{0, 0}, Coord2f{half, DELETE_BUTTON_HEIGHT});
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_BUTTON), Coord2f{w - half, 0},
                    Coord2f{half, DELETE_BUTTON_HEIGHT});
}

void CharSelectDeletePrompt::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // Only the first update moves the focus; repeating it would pull the keyboard back to the box
    // on every update.
    if (msgId == FRAME_MSG_UPDATE && !m_focused) {
        m_focused = true;
        FocusEdit();
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    // Goes through the button instead of notifying the parent directly, so Enter meets the same
    // enabled check as a click.
    const auto press = [this](uint32_t code) {
        FrameSendMsg(FrameGetChild(m_frameId, code), FRAME_MSG_EX, nullptr, nullptr);
    };
    switch (record->childCode) {
    case CHAR_SELECT_DELETE_EDIT:
        if (record->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            ApplyEnableRule();
        else if (record->notifyId == CTL_EDIT_NOTIFY_ENTER)
            press(CHAR_SELECT_DELETE_BUTTON);
        else if (record->notifyId == CTL_EDIT_NOTIFY_ESCAPE)
            press(CHAR_SELECT_DELETE_CANCEL);
        else
            return;
        break;
    case CHAR_SELECT_DELETE_BUTTON:
        // Returning leaves the record unhandled, while the breaks below fall through to marking it
        // handled.
        if (record->notifyId != 3)
            return;
        // A press that reaches a disabled button does nothing.
        if (!FrameIsEnabled(FrameGetChild(m_frameId, CHAR_SELECT_DELETE_BUTTON)))
            break;
        // The data points into this object, so a receiver that needs the name after the prompt is
        // gone must copy it.
        FrameNotify(m_frameId, CHAR_SELECT_PROMPT_CONFIRMED, 0, m_name);
        break;
    case CHAR_SELECT_DELETE_CANCEL:
        if (record->notifyId != 3)
            return;
        FrameNotify(m_frameId, CHAR_SELECT_PROMPT_CANCELLED, 0, nullptr);
        break;
    default: return;
    }
    record->handled = 1;
}
