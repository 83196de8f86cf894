#pragma once
// The program's message boxes: owner-drawn dialogs of 600 × 200 pixels with
// one or two buttons and a link to a help page of the maker's support site.
// Each runs its own modal loop on the calling thread. The texts are already
// translated.
//
// Without a display (no video, or only SDL's offscreen and dummy drivers)
// the box writes its title and texts to the standard error and the log and
// answers as a box closed by other means.

#include <cstdint>

constexpr int32_t MB_WIDTH = 600;
constexpr int32_t MB_HEIGHT = 200;

// Returns when the button was used or the window is gone.
void MbShow(const char16_t* title, const char16_t* message, const char16_t* buttonText, unsigned urlId,
            uint32_t parent);
// True when the first button was used; false for the second and when the
// window went away otherwise.
bool MbAsk(const char16_t* title, const char16_t* message, const char16_t* message2, const char16_t* button1,
           const char16_t* button2, unsigned urlId, uint32_t parent);

// The window id of the box being shown, 0 when none (tests drive it).
uint32_t MbGetShownWindow();
