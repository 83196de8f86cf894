// The network wait's cancel box.

#include "Vara/Ui/Widgets/Dialog/DlgNetCancel.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/UiConst.h"

namespace DlgNetCancelFile {

// Holds back the cancel box of a network wait: the box is made hidden and disabled, a timer later
// enables and shows it, and its cancel is passed on to the holder's parent. No pointer or state is
// kept between these steps; the box is found again by its child code each time.
constexpr uint32_t BOX_STYLES = CTL_MESSAGE_BOX_STYLE_NO_CLOSE;

class CNetCancel final : public CCtlController {
public:
    void OnCreate(void*) override {
        FrameSetMouseInput(m_frameId, 0);
        const TArray<char16_t> text = UiLiteral(u"Waiting for the server...");
        const TArray<char16_t> button = UiLiteral(u"Cancel");
        const uint32_t box = CtlMessageBoxCreateSecondButton(m_frameId, BOX_STYLES, DLG_NET_CANCEL_CHILD_BOX,
                                                             text.Data(), button.Data());
        if (box) {
            // Disabled as well as hidden, so it takes no input before the timer message turns both
            // around.
            FrameShow(box, false);
            FrameEnable(box, false);
        }
        // A delay of 0 goes through the same timer message as the normal one. The timer is set
        // even if the box could not be made; the message then finds no child and does nothing.
        FrameSetTimer(m_frameId, DLG_NET_CANCEL_TIMER_ENABLE,
                      ParamGetFlag(DLG_NET_CANCEL_PARAM_FLAG_AT_ONCE) ? 0.0f : DLG_NET_CANCEL_DELAY_SECONDS);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            const auto* timer = static_cast<const FrameTimerRecord*>(in);
            ASSERTMSG(timer->id == DLG_NET_CANCEL_TIMER_ENABLE, "msg.code == TIMER_ENABLE_CANCEL");
            if (const uint32_t box = FrameGetChild(m_frameId, DLG_NET_CANCEL_CHILD_BOX)) {
                FrameEnable(box, true);
                FrameShow(box, true);
            }
        } else if (msgId == FRAME_MSG_NOTIFY) {
            auto* record = static_cast<FrameNotifyRecord*>(in);
            if (record->childCode != DLG_NET_CANCEL_CHILD_BOX || record->notifyId != DLG_NET_CANCEL_NOTIFY_CANCEL)
                return;
            // The box's notification ends here and a new one is sent from the holder, so the
            // parent deals with the holder's child code and need not know the box inside.
            record->handled = 1;
            FrameNotify(m_frameId, DLG_NET_CANCEL_NOTIFY_CANCEL, record->value, record->data);
        }
    }
};

}  // namespace DlgNetCancelFile

void DlgNetCancelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgNetCancelFile::CNetCancel>::Proc(hdr, in, out);
}

uint32_t DlgNetCancelCreate(uint32_t parentId, uint32_t childCode) {
    return FrameCreate(parentId, 0, childCode, DlgNetCancelProc, nullptr);
}
