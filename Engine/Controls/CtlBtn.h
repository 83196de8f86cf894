#pragma once
// The button: push button, check box, three-state check box and radio
// button in one control. It follows the left button, the Enter and Escape
// key codes its styles name and the mnemonic after the first '_' of its
// decoded label, tells its parent of clicks and state changes and keeps
// the radio buttons of a group exclusive. CtlBtnProc draws nothing; the
// classes above it draw on the state hooks, and CtlBtnPlainProc adds a
// flat look.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

enum CtlBtnStyle : uint32_t {
    CTL_BTN_STYLE_CANCEL = 0x200,
    CTL_BTN_STYLE_DEFAULT = 0x400,
    CTL_BTN_STYLE_CHECK = 0x800,
    CTL_BTN_STYLE_CHECK_TRI = 0x1000,
    CTL_BTN_STYLE_CLICK_ON_PRESS = 0x2000,
    CTL_BTN_STYLE_RADIO = 0x4000,
    CTL_BTN_STYLE_GROUP = 0x8000,
    CTL_BTN_STYLE_LABEL_NO_WRAP = 0x10000,
};

enum CtlBtnFlag : uint32_t {
    CTL_BTN_FLAG_CHECKED = 1,
    CTL_BTN_FLAG_CHECKED_OFF = 2,
    CTL_BTN_FLAG_PUSHED = 4,
};

enum CtlBtnMsg : uint32_t {
    CTL_BTN_MSG_CLICK = 77,
    CTL_BTN_MSG_SET_CHECKED = 78,
    CTL_BTN_MSG_SET_CHECKED_OFF = 79,
    CTL_BTN_MSG_GET_LABEL = 80,
    CTL_BTN_MSG_GET_DECODED_TEXT = 81,  // out: TArray<char16_t>, zero-terminated
    CTL_BTN_MSG_IS_CHECKED = 82,
    CTL_BTN_MSG_IS_CHECKED_OFF = 83,
    CTL_BTN_MSG_IS_PUSHED = 84,
    CTL_BTN_MSG_SET_LABEL = 85,
    CTL_BTN_MSG_SET_TEXT = 86,          // in: coded text (zero-terminated words)
    CTL_BTN_MSG_SET_DECODED_TEXT = 87,  // in: literal text
    CTL_BTN_MSG_QUERY_LABEL_CODE = 88,  // out: the label's child code (default 0)
    CTL_BTN_MSG_LABEL_CREATED = 89,
    CTL_BTN_MSG_STATE_CHANGED = 90,
    CTL_BTN_MSG_PUSHED_CHANGED = 91,
};

enum CtlBtnNotify : uint32_t {
    CTL_BTN_NOTIFY_CLICKED = 3,
    CTL_BTN_NOTIFY_CHECKED = 4,
    CTL_BTN_NOTIFY_CHECKED_OFF = 5,
    CTL_BTN_NOTIFY_UNCHECKED = 7,
};

struct CtlBtnLabelRecord {
    FrameProc proc;
    uint32_t styles;
    void* createParam;
};

// Create param: the coded label text or null.
void CtlBtnProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlBtnPlainProc(const FrameMsgHeader* hdr, void* in, void* out);

void CtlBtnSetChecked(uint32_t frameId, bool checked);
void CtlBtnSetCheckedOff(uint32_t frameId, bool checkedOff);
bool CtlBtnIsChecked(uint32_t frameId);
bool CtlBtnIsCheckedOff(uint32_t frameId);
bool CtlBtnIsPushed(uint32_t frameId);
uint32_t CtlBtnSetLabel(uint32_t frameId, FrameProc proc, uint32_t styles, void* createParam);
void CtlBtnSetText(uint32_t frameId, TextCoded coded);
void CtlBtnSetDecodedText(uint32_t frameId, const char16_t* text);
// Sends a control's message 86 with one value (the coded text).
void CtlSendSetText(uint32_t frameId, TextCoded coded);
// The key code of a label's mnemonic (the character after its first '_'),
// 0 for none.
uint32_t CtlBtnMnemonicKey(const char16_t* decoded);
