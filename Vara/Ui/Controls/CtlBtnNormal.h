#pragma once
// The game's normal button: push button, check box, three-state box or
// radio button over the engine button (CtlBtnProc, which keeps the state and
// the click logic), with the game's art, label colours, hover and press
// fades, press and click sounds, an optional status icon and a tooltip.

#include <cstdint>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"

class CtlStatusIcon;

enum CtlBtnNormalStyle : uint32_t {
    CTL_BTN_NORMAL_STYLE_ALT_ART = 0x400,        // push buttons: the alternate background
    CTL_BTN_NORMAL_STYLE_DIM_UNCHECKED = 0x20000,  // check boxes: an unchecked label is dimmed
};

enum CtlBtnNormalMsg : uint32_t {
    CTL_BTN_NORMAL_MSG_GET_STATUS_ICON = 92,    // out: frame id (push buttons only)
    CTL_BTN_NORMAL_MSG_SET_SOUND_ENABLED = 93,  // in: the value itself, 0 mutes
    CTL_BTN_NORMAL_MSG_SET_FONT = 94,           // in: the font index itself
    CTL_BTN_NORMAL_MSG_SET_TOOLTIP_TEXTS = 95,  // in: CtlBtnNormalToolTipTexts
    CTL_BTN_NORMAL_MSG_SET_TOOLTIP_PROC = 96,   // in: the frame proc itself
};

// Raised when the button opened its tooltip (value: the tooltip's frame id).
constexpr uint32_t CTL_BTN_NORMAL_NOTIFY_TOOLTIP = 6;

enum CtlBtnNormalChild : uint32_t {
    CTL_BTN_NORMAL_CHILD_LABEL = 0,
    CTL_BTN_NORMAL_CHILD_STATUS_ICON = 1,
    CTL_BTN_NORMAL_CHILD_TOOLTIP = 2,
};

// Interface sounds.
constexpr uint32_t CTL_BTN_NORMAL_SOUND_CLICK = 64;
constexpr uint32_t CTL_BTN_NORMAL_SOUND_PRESS = 65;

struct CtlBtnNormalToolTipTexts {
    const char16_t* text;  // coded, or null
    const char16_t* body;  // coded, or null
};

// Create param: the coded label text or null (as the engine button).
void CtlBtnNormalProc(const FrameMsgHeader* hdr, void* in, void* out);

CtlStatusIcon* CtlBtnNormalGetStatusIcon(uint32_t frameId);
void CtlBtnNormalSetSoundEnabled(uint32_t frameId, bool enabled);
void CtlBtnNormalSetFont(uint32_t frameId, int32_t font);
void CtlBtnNormalSetToolTipTexts(uint32_t frameId, const char16_t* text, const char16_t* body);
void CtlBtnNormalSetToolTipText(uint32_t frameId, const char16_t* text);
void CtlBtnNormalSetToolTipFrameProc(uint32_t frameId, FrameProc proc);

// The art file of a check box or radio in a state (tests and tools).
uint32_t CtlBtnNormalBoxArt(uint32_t styles, bool checked, bool partial, bool enabled, bool pushed, bool hovered);
