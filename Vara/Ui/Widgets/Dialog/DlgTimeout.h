#pragma once
// The time-out dialog: a message box with two buttons that counts down and
// decides for the player when the time runs out. It shows the message with
// the seconds still to run, once a second, and tells its parent either the
// button pressed (the message box's notification 3 or 5 with its two data
// words) or the time-out (notification 5 with 0 and 0), then destroys
// itself. The graphics options confirm a display change with it. Client
// context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The create parameter. The message is plain words (copied); the button
// texts are coded.
struct TimeoutParams {
    const char16_t* message;
    const char16_t* firstButton;
    const char16_t* secondButton;
    uint32_t seconds;
};

constexpr uint32_t DLG_TIMEOUT_CHILD_BOX = 0;
constexpr uint32_t DLG_TIMEOUT_NOTIFY_FIRST = 3;
constexpr uint32_t DLG_TIMEOUT_NOTIFY_SECOND = 5;  // also the time-out, with 0 and 0

void DlgTimeoutProc(const FrameMsgHeader* hdr, void* in, void* out);
uint32_t TimeoutDialogCreate(uint32_t parentId, uint32_t childCode, const char16_t* message,
                             const char16_t* firstButton, const char16_t* secondButton, uint32_t seconds);
// The text the box shows now (tests and tools).
void DlgTimeoutText(const char16_t* message, uint32_t remaining, char16_t* text, unsigned chars);
