/*
 * Most calls here do nothing or return a fixed answer; real work is done only for trackpad
 * messages and for picking a display mode. The gesture translator rewrites a message in place and
 * tells its caller whether it did so. The mode chooser pulls modes through a callback, filters
 * them and picks one. The start-fullscreen flag is the only state, and nothing here acts on it.
 */
#include "Services/Transgaming/Transgaming.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Input/Input.h"

namespace {

constinit bool s_startFullscreen = false;

// The limit itself is excluded: 1024 x 576 is 589,824 and just passes, while 800 x 600 is 480,000
// and is skipped.
constexpr uint32_t MODE_MIN_PIXELS = 0x8FFFF;
constexpr double GESTURE_UNIT = 16777216.0;  // the wrapper's fixed-point 1.0

struct Mode {
    uint32_t width, height;
};

}  // namespace

bool TransgamingIsActive() { return false; }
void TransgamingThreadHandOff() {}
uint32_t TransgamingInit() { return 0; }

void TransgamingSetStartFullscreen(bool on) { s_startFullscreen = on; }
bool TransgamingGetStartFullscreen() { return s_startFullscreen; }

void TransgamingApplyLauncherLimits() {}
void TransgamingSetFullscreen(bool) {}
bool TransgamingIsFullscreen() { return false; }
void TransgamingMinimizeApp() {}

void TransgamingSetTrackpadScrollMode(uint32_t mode) {
    if (mode > 1) {
        ASSERT_NO_VALID_CASE(mode);
        return;
    }
    // Without the wrapper there is no trackpad mode to set.
}

bool TransgamingTranslateTrackpad(const TransgamingTrackpadIds& ids, InputMsg* msg) {
    // The cast to signed comes first so that leftward or downward gestures keep their sign.
    const double value = static_cast<double>(static_cast<int32_t>(msg->wParam)) / GESTURE_UNIT;
    if (msg->message == ids.magnify) {
        // A factor of 1.0 means no change, so 1.5 gives 75 and 0.5 gives -75, stored as 0xFFB5 in
        // the high word.
        const int32_t factor = static_cast<int32_t>((value - 1.0) * 150.0);
        msg->message = INPUT_MSG_TRACKPAD_MAGNIFY;
        msg->wParam = (static_cast<uint32_t>(factor) & 0xFFFF) << 16;
        return true;
    }
    if (msg->message == ids.rawHScroll) {
        msg->message = INPUT_MSG_TRACKPAD_SCROLL;
        msg->lParam = static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 3.0))) & 0xFFFF;
        msg->wParam = 0;
        return true;
    }
    if (msg->message == ids.rawVScroll) {
        msg->message = INPUT_MSG_TRACKPAD_SCROLL;
        // Vertical scroll is negated and goes in the high word, horizontal in the low: 1.0 gives
        // -3, stored as 0xFFFD0000.
        msg->lParam = (static_cast<uint32_t>(static_cast<int32_t>(std::lround(-value * 3.0))) & 0xFFFF) << 16;
        msg->wParam = 0;
        return true;
    }
    return false;
}

bool TransgamingGetDefaultDisplayMode(TransgamingEnumMode enumerate, uint32_t* width, uint32_t* height) {
    TArray<Mode> modes;
    uint32_t w = 0;
    uint32_t h = 0;
    for (unsigned index = 0; enumerate(index, &w, &h); ++index) {
        // The product is taken in 64 bits so that large sizes cannot wrap below the limit.
        if (uint64_t{w} * h <= MODE_MIN_PIXELS)
            continue;
        bool seen = false;
        for (const Mode& mode : modes)
            seen = seen || (mode.width == w && mode.height == h);
        if (!seen)
            modes.Add(Mode{w, h});
    }
    if (!modes.Count())
        return false;
    Mode best = modes[0];
    for (const Mode& mode : modes) {
        if (mode.width < best.width || (mode.width == best.width && mode.height < best.height))
            best = mode;
    }
    *width = best.width;
    *height = best.height;
    return true;
}
