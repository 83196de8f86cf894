/*
 * Centres a rectangle of a given size on another and pushes it back inside the bounds, treating
 * the horizontal and vertical axes alike and independently.
 */
#include "Engine/Window/Win.h"

namespace {

constexpr WinSize s_defaultSize = {512, 360};

// One axis: centred on [aroundLow, aroundHigh), then kept inside [0, bound].
void CenterAxis(int32_t aroundLow, int32_t aroundHigh, int32_t size, int32_t bound, int32_t* low, int32_t* high) {
    // The halves round down as unsigned values do.
    const int32_t aroundHalf = static_cast<int32_t>(static_cast<uint32_t>(aroundHigh - aroundLow) / 2);
    const int32_t sizeHalf = static_cast<int32_t>(static_cast<uint32_t>(size) / 2);
    int32_t start = aroundLow + aroundHalf - sizeHalf;
    int32_t end = start + size;
    if (end > bound) {
        end = bound;
        start = bound - size;
    }
    // Usually slides: -50..150 becomes 0..200. A size above the bound is cut instead: 600 in 512
    // arrives as -88..512 and leaves as 0..512.
    if (start < 0) {
        end = end - start < bound ? end - start : bound;
        start = 0;
    }
    *low = start;
    *high = end;
}

}  // namespace

const WinSize* WindowGetDefaultSize() { return &s_defaultSize; }

WinRect* WindowCenterRect(WinRect* out, const WinRect& around, const WinSize& size, const WinSize& bound) {
    // Built aside, so `out` may be the same object as `around`.
    WinRect result;
    CenterAxis(around.left, around.right, size.width, bound.width, &result.left, &result.right);
    CenterAxis(around.top, around.bottom, size.height, bound.height, &result.top, &result.bottom);
    *out = result;
    return out;
}
