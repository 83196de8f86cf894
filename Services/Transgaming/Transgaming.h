#pragma once
// The glue over the Mac compatibility wrapper's interface. The wrapper does
// not exist on this platform: TransgamingIsActive is false and every
// operation takes its plain-system path (does nothing or answers false),
// except the pieces that are pure computation, which other code and the
// tests use as they stand: the trackpad gesture translation and the choice
// of the default display mode.

#include <cstdint>

struct InputMsg;

bool TransgamingIsActive();
// First call of the start routine; nothing to hand off without the wrapper.
void TransgamingThreadHandOff();
// 1 when the program must start again; 0 here.
uint32_t TransgamingInit();
void TransgamingSetStartFullscreen(bool on);
bool TransgamingGetStartFullscreen();
void TransgamingApplyLauncherLimits();
void TransgamingSetFullscreen(bool on);
bool TransgamingIsFullscreen();
void TransgamingMinimizeApp();
// Modes 0 and 1; any other is an assertion failure.
void TransgamingSetTrackpadScrollMode(uint32_t mode);

// The five trackpad messages the wrapper registers.
struct TransgamingTrackpadIds {
    uint32_t magnify, rotate, swipe, rawHScroll, rawVScroll;
};
// The input layer's hook: magnify and the raw scrolls become the private
// trackpad messages; true for those three.
bool TransgamingTranslateTrackpad(const TransgamingTrackpadIds& ids, InputMsg* msg);

// The display modes of the default device, by index until one fails.
using TransgamingEnumMode = bool (*)(unsigned index, uint32_t* width, uint32_t* height);
// The smallest (by width, then height) distinct mode above 589,823 pixels;
// false when none is.
bool TransgamingGetDefaultDisplayMode(TransgamingEnumMode enumerate, uint32_t* width, uint32_t* height);
