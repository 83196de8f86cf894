// The time-out dialog. Its one timer carries the seconds still to run as
// its id, so a late timer counts the whole time that passed.

#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/UiConst.h"

namespace DlgTimeoutFile {

// Box style bits; handed to CtlMessageBoxCreate3 unchanged.
constexpr uint32_t BOX_STYLES = 0x2000;
constexpr float TICK_SECONDS = 1.0f;

// The box takes coded text, so the plain countdown text goes in as the literal parameter of
// UI_TEXT_LITERAL_LINE. The local array has to last only until that call has built the coded copy.
void Coded(TArray<char16_t>* coded, const char16_t* message, uint32_t remaining) {
    char16_t text[512];
    DlgTimeoutText(message, remaining, text, 512);
    TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text})});
}

// OnCreate builds the box and starts the first timer; from then on each Tick redraws the text and
// starts the next one, until none of the time is left. There are two ways out, a button through
// Child or the end of the time in Tick, and both tell the parent first and destroy the frame last.
class CDlgTimeout final : public CCtlController {
public:
    void OnCreate(void* createParam) override {
        const auto* params = static_cast<const TimeoutParams*>(createParam);
        ASSERTMSG(params, "msg.createParam");
        // Without parameters the frame stays empty: no box, no timer, and so no notification.
        if (!params)
            return;
        FrameSetMouseInput(m_frameId, 0);
        const char16_t* message = params->message ? params->message : u"";
        m_message.Clear();
        // Kept with its terminator, because each tick formats the message again, long after the
        // caller's parameters are gone.
        m_message.Append(message, StrLen(message) + 1);
        TArray<char16_t> coded;
        Coded(&coded, m_message.Data(), params->seconds);
        const uint32_t box = CtlMessageBoxCreate3(m_frameId, BOX_STYLES, DLG_TIMEOUT_CHILD_BOX, coded.Data(),
                                                  params->firstButton, params->secondButton);
        SetText(box, coded);
        FrameSetTimer(m_frameId, params->seconds, TICK_SECONDS);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER)
            Tick(*static_cast<const FrameTimerRecord*>(in));
        else if (msgId == FRAME_MSG_NOTIFY)
            Child(*static_cast<FrameNotifyRecord*>(in));
    }

private:
    void Tick(const FrameTimerRecord& timer) {
        const uint32_t left = timer.id;
        const long elapsed = std::lround(timer.elapsed);
        // Rounded and held between 0 and left, so the subtraction below cannot wrap. With 10 left,
        // an elapsed time of 3.2 passes 3 and leaves 7; an elapsed time of 12 passes 10 and leaves
        // 0.
        const uint32_t passed = elapsed < 0 ? 0u : static_cast<uint32_t>(elapsed) < left ? static_cast<uint32_t>(elapsed) : left;
        const uint32_t remaining = left - passed;
        TArray<char16_t> coded;
        Coded(&coded, m_message.Data(), remaining);
        SetText(FrameGetChild(m_frameId, DLG_TIMEOUT_CHILD_BOX), coded);
        if (remaining > 0) {
            FrameSetTimer(m_frameId, remaining, TICK_SECONDS);
            return;
        }
        // The parent may destroy this frame while it handles the notification, so the id is copied
        // first and no member is read afterwards.
        const uint32_t self = m_frameId;
        FrameNotify(self, DLG_TIMEOUT_NOTIFY_SECOND, 0, nullptr);
        FrameDestroyIfValid(self);
    }

    // The box's text is its page's.
    static void SetText(uint32_t box, TArray<char16_t>& coded) {
        if (const uint32_t page = box ? CtlDialogGetPageFrame(box) : 0)
            FrameSendMsg(page, CTL_MESSAGE_BOX_MSG_SET_TEXT, coded.Data(), nullptr);
    }

    void Child(FrameNotifyRecord& record) {
        // Other notifications stay unhandled. The two accepted ids equal the dialog's own, so the
        // id goes on to the parent unchanged.
        if (record.childCode != DLG_TIMEOUT_CHILD_BOX ||
            (record.notifyId != DLG_TIMEOUT_NOTIFY_FIRST && record.notifyId != DLG_TIMEOUT_NOTIFY_SECOND))
            return;
        record.handled = 1;
        const uint32_t self = m_frameId;
        FrameNotify(self, record.notifyId, record.value, record.data);
        FrameDestroyIfValid(self);
    }

    TArray<char16_t> m_message;
};

}  // namespace DlgTimeoutFile

void DlgTimeoutText(const char16_t* message, uint32_t remaining, char16_t* text, unsigned chars) {
    // The message "Keep?" with 9 left becomes "Keep?", an empty line and "9 s".
    StrPrintf(text, chars, u"%s\n\n%u s", message ? message : u"", remaining);
}

void DlgTimeoutProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgTimeoutFile::CDlgTimeout>::Proc(hdr, in, out);
}

uint32_t TimeoutDialogCreate(uint32_t parentId, uint32_t childCode, const char16_t* message,
                             const char16_t* firstButton, const char16_t* secondButton, uint32_t seconds) {
    // The parameters live on this stack frame, so OnCreate must take what it needs before
    // FrameCreate returns.
    TimeoutParams params{message, firstButton, secondButton, seconds};
    return FrameCreate(parentId, 0, childCode, DlgTimeoutProc, &params);
}
