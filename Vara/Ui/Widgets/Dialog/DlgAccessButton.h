#pragma once
// The large menu button: an icon and a label on a background of three
// looks (normal, under the pointer, pressed), 256 x 32. It tells its parent
// a click as notification 3 (the pointer let go over it) and, disabled,
// explains itself with a tooltip. The game menu's buttons are these.
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The create parameter: the coded label and the icon's art file id.
struct DlgAccessButtonParams {
    const char16_t* label;
    uint32_t iconFile;
};

constexpr uint32_t DLG_ACCESS_BUTTON_CHILD_LABEL = 0;
constexpr uint32_t DLG_ACCESS_BUTTON_NOTIFY_CLICKED = 3;
// Extended message: a new coded label (in: const char16_t*).
constexpr uint32_t DLG_ACCESS_BUTTON_MSG_SET_LABEL = 78;
constexpr float DLG_ACCESS_BUTTON_WIDTH = 256;
constexpr float DLG_ACCESS_BUTTON_HEIGHT = 32;
// The background's art: normal, under the pointer, pressed.
constexpr uint32_t DLG_ACCESS_BUTTON_ART_NORMAL = 197442;
constexpr uint32_t DLG_ACCESS_BUTTON_ART_HOVER = 197441;
constexpr uint32_t DLG_ACCESS_BUTTON_ART_PRESSED = 197440;

// Its state bits.
constexpr uint8_t DLG_ACCESS_BUTTON_HOVERED = 0x01;
constexpr uint8_t DLG_ACCESS_BUTTON_PRESSED = 0x02;

void DlgAccessButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
// The button's state bits (tests and tools); 0 for another frame.
uint8_t DlgAccessButtonState(uint32_t frameId);
