/*
 * Asks for a character's new name, sends the rename and waits for the server's answer. OnCreate
 * builds the child frames and starts listening; a press of the rename button copies the typed name
 * into m_sent and sends it, and OnAccountReply matches the answer against it. A non-empty m_sent
 * means a request is waiting, and the button stays disabled until it is cleared. The parent hears
 * of success or cancelling through frame notifications; a refusal shows in the prompt, which then
 * allows another try.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"
#include "Vara/View/ViewContext.h"

namespace {

constexpr uint32_t RENAME_TEXT_PROMPT = 90580;
constexpr uint32_t RENAME_TEXT_RENAME = 48707;
constexpr uint32_t RENAME_TEXT_CANCEL = 49022;
constexpr uint32_t RENAME_STYLES = 0x10;
constexpr uint32_t RENAME_ERROR_COLOR = 0xFFFF6A5A;
constexpr float RENAME_GAP = 10;
constexpr float RENAME_BUTTON_WIDTH = 124, RENAME_BUTTON_HEIGHT = 32;
constexpr float RENAME_MIN_WIDTH = 256;

// Held by pointer and not copied, so the service must outlive its use here. Null sends the calls
// to the view context.
const CharSelectRenameService* s_renameService = nullptr;

// A service may supply only one of its two functions; the missing one falls back to the view
// context on its own.
void RenameSend(const char16_t* oldName, const char16_t* newName) {
    if (s_renameService && s_renameService->rename) {
        s_renameService->rename(oldName, newName);
        return;
    }
    if (View::CContext* view = ViewContextGet())
        view->RenameCharacter(oldName, newName);
}

// The route is chosen anew on each call. The service must therefore stay the same while a prompt
// is open, or the removal would go to a different place than the registration.
void RenameListen(View::IViewContextNotify* notify, bool add) {
    if (s_renameService && s_renameService->listen) {
        s_renameService->listen(notify, add);
        return;
    }
    if (View::CContext* view = ViewContextGet()) {
        if (add)
            view->RegisterNotify(notify);
        else
            view->UnregisterNotify(notify);
    }
}

uint32_t RenameButton(uint32_t parent, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    const uint32_t button = FrameCreate(parent, RENAME_STYLES, code, CtlBtnNormalProc, label.Data());
    FrameSetMouseInput(button, 0x11F);
    return button;
}

// A missing frame counts as size zero, so measuring and arranging need no checks of their own.
Coord2f RenameSize(uint32_t frame) { return frame ? FrameGetNativeSize(frame) : Coord2f{0, 0}; }

}  // namespace

void CharSelectRenamePromptSetService(const CharSelectRenameService* service) { s_renameService = service; }

void CharSelectRenamePromptProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectRenamePrompt>::Proc(hdr, in, out);
}

// The create parameter is the character's current name. It is copied because it is compared with
// the answer long after this call; null becomes an empty name.
void CharSelectRenamePrompt::OnCreate(void* createParam) {
    const auto* name = static_cast<const char16_t*>(createParam);
    ASSERTMSG(name, "charName");
    StrCopy(m_oldName, name ? name : u"", NET_CHARACTER_NAME_CHARS);
    TArray<char16_t> text;
    TextSetBufferStr(&text, RENAME_TEXT_PROMPT);
    const uint32_t prompt = FrameCreate(m_frameId, RENAME_STYLES, CHAR_SELECT_RENAME_TEXT, CtlTextProc, nullptr);
    CtlTextSetCodedText(prompt, text.Data());
    // The prompt passes itself as the name creator's host. The cast is needed because the
    // parameter is an untyped pointer, and the creator must get the address of that base.
    FrameCreate(m_frameId, RENAME_STYLES, CHAR_SELECT_RENAME_NAME, Ui::NameCreatorProc,
                static_cast<Ui::INameCreatorHost*>(this));
    RenameButton(m_frameId, CHAR_SELECT_RENAME_BUTTON, RENAME_TEXT_RENAME);
    RenameButton(m_frameId, CHAR_SELECT_RENAME_CANCEL, RENAME_TEXT_CANCEL);
    // The error line is made now and hidden, so a refusal only has to set its text and show it.
    const uint32_t error = FrameCreate(m_frameId, RENAME_STYLES, CHAR_SELECT_RENAME_ERROR, CtlTextProc, nullptr);
    CtlTextSetColor(error, RENAME_ERROR_COLOR);
    FrameShow(error, false);
    // Must come after the name creator and the button exist, since it reads the one and sets the
    // other.
    ApplyEnableRule();
    // Listening starts last, when every frame an answer could touch is in place.
    RenameListen(this, true);
    m_listening = true;
}

void CharSelectRenamePrompt::OnDestroy() {
    // Removes the registration only if OnCreate got as far as making it.
    if (m_listening)
        RenameListen(this, false);
    m_listening = false;
}

Ui::CNameCreatorEntry* CharSelectRenamePrompt::Entry() const {
    const uint32_t frame = FrameGetChild(m_frameId, CHAR_SELECT_RENAME_NAME);
    const auto* creator = frame ? static_cast<Ui::CNameCreator*>(FrameGetInstance(frame)) : nullptr;
    return creator ? creator->GetEntry() : nullptr;
}

bool CharSelectRenamePrompt::NameValid() const {
    const Ui::CNameCreatorEntry* entry = Entry();
    return entry && entry->IsValid();
}

// The result is a terminated string in every case, and empty when there is no entry or no text.
// The array reference makes the compiler hold callers to the full buffer size.
void CharSelectRenamePrompt::GetName(char16_t (&out)[NET_CHARACTER_NAME_CHARS]) const {
    out[0] = 0;
    if (const Ui::CNameCreatorEntry* entry = Entry()) {
        TArray<char16_t> text;
        entry->GetText(&text);
        StrCopy(out, text.Count() ? text.Data() : u"", NET_CHARACTER_NAME_CHARS);
    }
}

// A valid name, and no request waiting for its answer: typing while one is
// sent must not let a second go (the first answer would be ignored).
void CharSelectRenamePrompt::ApplyEnableRule() {
    FrameEnable(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_BUTTON), NameValid() && !m_sent[0]);
}

// Enter is handed to the button instead of calling RenameSend, so the one place that sends is the
// button's case in OnFrameMsg, behind its checks.
void CharSelectRenamePrompt::EnterPressed() {
    FrameSendMsg(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_BUTTON), FRAME_MSG_EX, nullptr, nullptr);
}

// The answer to the rename this prompt sent: accepted, the parent is told;
// refused, the server's error shows and the prompt stays.
void CharSelectRenamePrompt::OnAccountReply(const void* reply) {
    // Without a request waiting, an answer cannot be this prompt's and is dropped.
    if (!reply || !m_sent[0])
        return;
    NetRenameResult result;
    // Copied out because the reply is an untyped pointer with no promise of alignment. It must
    // point to at least a whole NetRenameResult.
    std::memcpy(&result, reply, sizeof result);
    // Both names must match the request. An answer to some other rename is ignored and this one
    // goes on waiting.
    if (StrCmp(result.oldName, m_oldName, NET_CHARACTER_NAME_CHARS) ||
        StrCmp(result.newName, m_sent, NET_CHARACTER_NAME_CHARS))
        return;
    // The name is saved before m_sent is cleared, since the parent is given m_newName. Clearing
    // comes before ApplyEnableRule below, which would otherwise keep the button disabled.
    StrCopy(m_newName, m_sent, NET_CHARACTER_NAME_CHARS);
    m_sent[0] = 0;
    if (!result.error.error) {
        FrameNotify(m_frameId, CHAR_SELECT_PROMPT_CONFIRMED, 0, m_newName);
        return;
    }
    TArray<char16_t> text;
    const uint32_t error = FrameGetChild(m_frameId, CHAR_SELECT_RENAME_ERROR);
    CtlTextSetCodedText(error, Ui::ErrorRecordText(result.error, &text));
    FrameShow(error, true);
    ApplyEnableRule();
    // The error line adds to the prompt's height.
    FrameInvalidateMeasure(m_frameId);
}

void CharSelectRenamePrompt::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f text = RenameSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_TEXT));
    const Coord2f name = RenameSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_NAME));
    const uint32_t errorFrame = FrameGetChild(m_frameId, CHAR_SELECT_RENAME_ERROR);
    const Coord2f error = FrameIsShown(errorFrame) ? RenameSize(errorFrame) : Coord2f{0, 0};
    // The two buttons and their gap need 2 * 124 + 10 = 258, a little more than the minimum of
    // 256, so 258 is the narrowest result.
    const float width = std::max({RENAME_MIN_WIDTH, text.x, name.x, 2 * RENAME_BUTTON_WIDTH + RENAME_GAP});
    // The gap belongs to the error and vanishes with it. Text 20 high and a name box 30 high give
    // 20 + 10 + 30 + 10 + 32 = 102; an error 16 high adds 26 and makes it 128.
    const float errorHeight = error.y > 0 ? error.y + RENAME_GAP : 0;
    *record->nativeSize =
        Coord2f{width, text.y + RENAME_GAP + name.y + RENAME_GAP + errorHeight + RENAME_BUTTON_HEIGHT};
}

// Stacks the parts from the top down, with y counted up from the bottom edge. At height 102, text
// of 20 lands at y 82 and a name box of 30 at y 42, which leaves 0 to 32 for the buttons. The
// order and gaps must match OnMeasure, or the parts overlap the buttons.
void CharSelectRenamePrompt::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width;
    float top = record->height;
    const auto place = [&](uint32_t code, float height) {
        FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{0, top - height}, Coord2f{w, height});
        top -= height + RENAME_GAP;
    };
    place(CHAR_SELECT_RENAME_TEXT, RenameSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_TEXT)).y);
    place(CHAR_SELECT_RENAME_NAME, RenameSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_NAME)).y);
    const uint32_t error = FrameGetChild(m_frameId, CHAR_SELECT_RENAME_ERROR);
    if (FrameIsShown(error))
        place(CHAR_SELECT_RENAME_ERROR, RenameSize(error).y);
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_CANCEL), Coord2f{0, 0},
                    Coord2f{RENAME_BUTTON_WIDTH, RENAME_BUTTON_HEIGHT});
    // Set against the right edge: at width 258 it starts at 134, 10 past the end of the cancel
    // button.
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_BUTTON), Coord2f{w - RENAME_BUTTON_WIDTH, 0},
                    Coord2f{RENAME_BUTTON_WIDTH, RENAME_BUTTON_HEIGHT});
}

void CharSelectRenamePrompt::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // A modal dialog clears the keyboard's focus as it opens: the box
    // takes it on the first frame.
    if (msgId == FRAME_MSG_UPDATE && !m_focused) {
        // Set before anything else so that the focus is taken once and later updates do not pull
        // it back.
        m_focused = true;
        if (Ui::CNameCreatorEntry* entry = Entry())
            entry->Focus();
        // The question's text has its size once it has been laid out.
        FrameInvalidateMeasure(m_frameId);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    if (record->notifyId != 3)
        return;
    switch (record->childCode) {
    case CHAR_SELECT_RENAME_BUTTON: {
        // A press that reaches the disabled button does nothing.
        if (!FrameIsEnabled(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_BUTTON)) || !NameValid())
            break;
        // Filling m_sent marks the request as waiting, so it must happen before the send; an
        // answer that came with m_sent empty would be dropped.
        GetName(m_sent);
        FrameShow(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_ERROR), false);
        // One request at a time: the button waits for the answer.
        FrameEnable(FrameGetChild(m_frameId, CHAR_SELECT_RENAME_BUTTON), false);
        RenameSend(m_oldName, m_sent);
        break;
    }
    case CHAR_SELECT_RENAME_CANCEL: FrameNotify(m_frameId, CHAR_SELECT_PROMPT_CANCELLED, 0, nullptr); break;
    // Other children's notices leave the handled mark alone. The two buttons reach the line below,
    // even for a press that was turned down.
    default: return;
    }
    record->handled = 1;
}
