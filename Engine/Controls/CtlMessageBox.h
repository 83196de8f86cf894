#pragma once
// The message box control: an optional icon, a text, an optional check box
// and one to three buttons, laid out in its frame. A button press becomes
// one notification to the parent followed by a close request (unless the
// box has CTL_MESSAGE_BOX_STYLE_NO_CLOSE or the parent destroyed it). The
// box keeps no object: its state is its children and its styles. Icons come
// from the process-wide artwork list.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class FrameImgList;

enum CtlMessageBoxStyle : uint32_t {
    CTL_MESSAGE_BOX_STYLE_BTN_OK = 0x200,
    CTL_MESSAGE_BOX_STYLE_BTN_CANCEL = 0x400,
    CTL_MESSAGE_BOX_STYLE_BTN_CHECK = 0x800,
    CTL_MESSAGE_BOX_STYLE_BTN_ALT = 0x1000,
    CTL_MESSAGE_BOX_STYLE_NO_CLOSE = 0x2000,
    CTL_MESSAGE_BOX_STYLE_ICON_2 = 0x4000,
    CTL_MESSAGE_BOX_STYLE_ICON_1 = 0x8000,
    CTL_MESSAGE_BOX_STYLE_ICON_0 = 0x10000,
    CTL_MESSAGE_BOX_STYLE_WIDE = 0x20000,
    CTL_MESSAGE_BOX_STYLE_EX = 0x40000,
};
constexpr uint32_t CTL_MESSAGE_BOX_STYLE_MASK_DIALOG_BTNS = 0x1600;

enum CtlMessageBoxChild : uint32_t {
    CTL_MESSAGE_BOX_CHILD_ICON = 0,
    CTL_MESSAGE_BOX_CHILD_TEXT = 1,
    CTL_MESSAGE_BOX_CHILD_OK = 2,
    CTL_MESSAGE_BOX_CHILD_CANCEL = 3,
    CTL_MESSAGE_BOX_CHILD_CHECK = 4,
    CTL_MESSAGE_BOX_CHILD_ALT = 5,
};

enum CtlMessageBoxMsg : uint32_t {
    CTL_MESSAGE_BOX_MSG_QUERY_PROCS = 77,   // out: CtlMessageBoxProcs
    CTL_MESSAGE_BOX_MSG_IS_CHECKED = 78,    // out: u32
    CTL_MESSAGE_BOX_MSG_SET_TEXT = 79,      // in: coded text
    CTL_MESSAGE_BOX_MSG_SET_OK_TEXT = 80,   // in: coded text
    CTL_MESSAGE_BOX_MSG_SET_CANCEL_TEXT = 81,
    CTL_MESSAGE_BOX_MSG_SET_CHECKED = 82,   // in: the flag itself
    CTL_MESSAGE_BOX_MSG_SET_CHECK_TEXT = 83,
    CTL_MESSAGE_BOX_MSG_SET_ALT_TEXT = 84,
    CTL_MESSAGE_BOX_MSG_SET_ICON = 85,      // in: CtlImgProp
    CTL_MESSAGE_BOX_MSG_SET_TEXT_FRAME = 86,  // in: CtlMessageBoxTextFrame
};

enum CtlMessageBoxNotify : uint32_t {
    CTL_MESSAGE_BOX_NOTIFY_OK = 3,
    CTL_MESSAGE_BOX_NOTIFY_LINK = 4,    // value: the text control's
    CTL_MESSAGE_BOX_NOTIFY_CANCEL = 5,
    CTL_MESSAGE_BOX_NOTIFY_CHECK = 6,   // value: 1 checked, 0 unchecked
    CTL_MESSAGE_BOX_NOTIFY_ALT = 7,
};

struct CtlMessageBoxProcs {
    FrameProc buttonProc, iconProc, textProc;
};
struct CtlMessageBoxTextFrame {
    FrameProc proc;
    void* createParam;
};

void CtlMessageBoxProc(const FrameMsgHeader* hdr, void* in, void* out);
// Takes a reference on the list (null clears it) and drops the old one. On
// a thread with an event context the list is released by the shutdown
// event (EVENT_QUIT).
void CtlMessageBoxSetImageList(FrameImgList* list);
FrameImgList* CtlMessageBoxGetImageList();
