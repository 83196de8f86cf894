// The game's message box.

#include "Vara/Ui/Controls/CtlDialogMessageBox.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace {

constexpr uint32_t FRAME_STYLE_EX = 0x200;
constexpr uint32_t DIALOG_STYLES = 0x86;

// Shared by the three creators, which differ in the button bits and captions they pass. Returns
// the dialog's frame id, or 0 if no valid dialog came back.
uint32_t Create(uint32_t parentId, uint32_t styles, uint32_t childCode, uint32_t buttons, const char16_t* text,
                const char16_t* first, const char16_t* second) {
    // The subtraction leaves the bits from 0x200 up to just below CTL_MESSAGE_BOX_STYLE_EX, so
    // 0x200 passes and 0x100 trips the assert.
    ASSERTMSG(styles == (styles & ((CTL_MESSAGE_BOX_STYLE_EX - 1) - (FRAME_STYLE_EX - 1))),
              "messageBoxStyles == (messageBoxStyles & ((CTL_MESSAGE_BOX_STYLE_EX - 1) - (FRAME_STYLE_EX - 1)))");
    ASSERTMSG(!(styles & CTL_MESSAGE_BOX_STYLE_MASK_DIALOG_BTNS),
              "!(messageBoxStyles & CTL_MESSAGE_BOX_STYLE_MASK_DIALOG_BTNS)");
    // The box styles and button bits travel in their own argument, apart from DIALOG_STYLES, which
    // is the same for every box.
    const uint32_t dialog =
        CtlDialogCreate(parentId, DIALOG_STYLES, childCode, styles | buttons, CtlMessageBoxPageProc, nullptr);
    if (!FrameIsValid(dialog))
        return 0;
    // The texts can be sent only once the frame exists. The body text goes out even when null,
    // while a null caption sends nothing and leaves that button's caption alone.
    FrameSendMsg(dialog, CTL_MESSAGE_BOX_MSG_SET_TEXT, const_cast<char16_t*>(text), nullptr);
    if (first)
        FrameSendMsg(dialog, CTL_MESSAGE_BOX_MSG_SET_OK_TEXT, const_cast<char16_t*>(first), nullptr);
    if (second)
        FrameSendMsg(dialog, CTL_MESSAGE_BOX_MSG_SET_CANCEL_TEXT, const_cast<char16_t*>(second), nullptr);
    CtlTooltipApplyDialogStyle(dialog);
    return dialog;
}

}  // namespace

void CtlMessageBoxImageProc(const FrameMsgHeader* hdr, void* in, void* out) { CtlImgProc(hdr, in, out); }

void CtlMessageBoxPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Answered here and not passed on, so these procs stand as the reply; other messages go to the
    // engine box.
    if (hdr->msgId == CTL_MESSAGE_BOX_MSG_QUERY_PROCS) {
        ASSERTMSG(out, "out");
        *static_cast<CtlMessageBoxProcs*>(out) =
            CtlMessageBoxProcs{CtlBtnNormalProc, CtlMessageBoxImageProc, CtlDialogTextProc};
        return;
    }
    CtlMessageBoxProc(hdr, in, out);
}

uint32_t CtlMessageBoxCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, const char16_t* text,
                             const char16_t* firstCaption) {
    return Create(parentId, styles, childCode, CTL_MESSAGE_BOX_STYLE_BTN_OK, text, firstCaption, nullptr);
}

uint32_t CtlMessageBoxCreate3(uint32_t parentId, uint32_t styles, uint32_t childCode, const char16_t* text,
                              const char16_t* firstCaption, const char16_t* secondCaption) {
    return Create(parentId, styles, childCode, CTL_MESSAGE_BOX_STYLE_BTN_OK | CTL_MESSAGE_BOX_STYLE_BTN_CANCEL,
                  text, firstCaption, secondCaption);
}

// The null first caption means no OK text is sent, matching the missing OK bit.
uint32_t CtlMessageBoxCreateSecondButton(uint32_t parentId, uint32_t styles, uint32_t childCode,
                                         const char16_t* text, const char16_t* secondCaption) {
    return Create(parentId, styles, childCode, CTL_MESSAGE_BOX_STYLE_BTN_CANCEL, text, nullptr, secondCaption);
}
