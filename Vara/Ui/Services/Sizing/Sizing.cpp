// Grids of equal cells and rows of children for the panels' layouts.

#include "Vara/Ui/Services/Sizing/Sizing.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTypes.h"

namespace Ui {

namespace {

// Lays out a parent's children, either in a grid of equal cells or in a single row at their
// measured widths. SizingGrid and SizingStack each count or measure first, report the size taken,
// and place the children only when asked; the public functions are thin wrappers that fix some of
// the arguments. The same filter for missing and hidden children applies when measuring and when
// placing, so both see the same set. SizingGetUiDisplayRect stands apart and converts the window's
// rectangle on the device into interface units.
bool SizingRectValid(const Rect2f& r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }

// Gives the child's frame, or 0 when there is none or it is hidden and only shown ones count.
// Skipped children leave no hole in the layout.
uint32_t SizingCounted(uint32_t parent, uint32_t code, bool visibleOnly) {
    const uint32_t child = FrameGetChild(parent, code);
    return child && (!visibleOnly || FrameIsShown(child)) ? child : 0;
}

// Fills rows from the top left of the rect downwards. The columns follow from the rect's width,
// but its height is not checked, so extra rows run below it. With nothing to place, or no room for
// one column, outSize stays zero.
void SizingGrid(Coord2f* outSize, uint32_t parent, uint32_t firstCode, uint32_t endCode, Coord2f cell, const Rect2f& rect,
          float spacingX, float spacingY, bool visibleOnly, bool centreLastRow, bool arrange) {
    ASSERTMSG(outSize, "outSize");
    *outSize = Coord2f{0, 0};
    ASSERTMSG(parent, "parentFrameId");
    ASSERTMSG(SizingRectValid(rect), "MathRectIsValid(rect)");
    if (!parent || !SizingRectValid(rect))
        return;
    // A range of codes up to a large bag's is gathered in one walk of the
    // parent's children into a table by code; wider ranges (codes spread
    // far apart) look each code up.
    constexpr uint32_t BY_CODE = 2048;
    uint32_t byCode[BY_CODE];
    // The first comparison also keeps the unsigned difference from wrapping when the range is
    // empty or reversed.
    const bool gathered = endCode > firstCode && endCode - firstCode <= BY_CODE;
    uint32_t n = 0;
    if (gathered) {
        n = FrameGetChildrenByCode(parent, firstCode, endCode, visibleOnly, byCode);
    } else {
        for (uint32_t code = firstCode; code < endCode; ++code)
            n += SizingCounted(parent, code, visibleOnly) ? 1 : 0;
    }
    const float stepX = cell.x + spacingX, stepY = cell.y + spacingY;
    // A step of zero or less, or NaN, would make the division below meaningless.
    if (!n || !(stepX > 0))
        return;
    // One spacing is added to the width because the last column needs none after it. With a width
    // of 100, cells of 30 and a spacing of 5, (100 + 5) / 35 gives 3 columns, which fill exactly
    // 100.
    const float fit = std::floor((rect.x1 - rect.x0 + spacingX) / stepX);
    // Limited to the number of children, so a short single row reports only the width it uses, and
    // the conversion to an integer stays in range.
    const uint32_t cols = fit >= 1 ? static_cast<uint32_t>(std::min(fit, static_cast<float>(n))) : 0;
    if (!cols)
        return;
    // Division rounded up: 7 children in 3 columns take 3 rows.
    const uint32_t rows = (n + cols - 1) / cols;
    if (arrange) {
        // Starts one spacing above the top so that the first step down lands right. With a top of
        // 200, a height of 30 and a spacing of 5, y goes from 205 to 170, then to 135.
        float x = rect.x0, y = rect.y1 + spacingY;
        uint32_t placed = 0;
        for (uint32_t code = firstCode; code < endCode && placed < n; ++code) {
            const uint32_t child = gathered ? byCode[code - firstCode] : SizingCounted(parent, code, visibleOnly);
            if (!child)
                continue;
            if (placed % cols == 0) {
                x = rect.x0;
                const uint32_t remaining = n - placed;
                // Only the last row can have fewer left than there are columns. It is centred in
                // the rect, not under the other rows: two cells of 30 with a spacing of 5 take 65
                // of 100 and start 17.5 in.
                if (centreLastRow && remaining < cols)
                    x = rect.x0 + (rect.x1 - rect.x0 - (stepX * static_cast<float>(remaining) - spacingX)) * 0.5f;
                y -= stepY;
            }
            FrameSetPosSize(child, Coord2f{x, y}, cell);
            x += stepX;
            ++placed;
        }
    }
    *outSize = Coord2f{stepX * static_cast<float>(cols) - spacingX, stepY * static_cast<float>(rows) - spacingY};
}

// Lays the listed children in one row from left to right, in the order of `codes`. The first pass
// measures and sums; the second, only with `apply`, places. `rules` may be null or hold null
// entries, and is indexed like `codes`, skipped children included.
void SizingStack(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const uint32_t* codes, uint32_t count,
           uint32_t verticalFlag, uint32_t horizontalFlag, float spacing, bool visibleOnly,
           FrameMarginsParams* const* rules, bool apply) {
    using P = FrameMarginsParams;
    ASSERTMSG(outSize, "outSize");
    *outSize = Coord2f{0, 0};
    if (!count || !codes)
        return;
    ASSERTMSG(verticalFlag == FRAME_MARGINS_PLACE_BOTTOM || verticalFlag == FRAME_MARGINS_PLACE_TOP ||
                  verticalFlag == FRAME_MARGINS_PLACE_CENTER,
              "verticalFlag == FRAME_MARGINS_PLACE_BOTTOM || verticalFlag == FRAME_MARGINS_PLACE_TOP || "
              "verticalFlag == FRAME_MARGINS_PLACE_CENTER");
    ASSERTMSG(horizontalFlag == FRAME_MARGINS_PLACE_LEFT || horizontalFlag == FRAME_MARGINS_PLACE_RIGHT ||
                  horizontalFlag == FRAME_MARGINS_PLACE_CENTER,
              "horizontalFlag == FRAME_MARGINS_PLACE_LEFT || horizontalFlag == FRAME_MARGINS_PLACE_RIGHT || "
              "horizontalFlag == FRAME_MARGINS_PLACE_CENTER");
    ASSERTMSG(SizingRectValid(rect), "MathRectIsValid(rect)");
    if (!parent || !SizingRectValid(rect))
        return;
    // Widths as measured go into a small stack table; longer rows measure
    // again while placing.
    constexpr uint32_t KEPT = 64;
    float kept[KEPT];
    Coord2f available{rect.x1 - rect.x0, rect.y1 - rect.y0};
    float widths = 0, height = 0;
    uint32_t m = 0;
    // A minimum only raises the measured size and a fixed value replaces it; if both bits are set,
    // the minimum wins.
    auto measure = [&](uint32_t i, uint32_t child, Coord2f limits) {
        const Coord2f native = FrameMeasure(child, limits);
        float w = native.x, h = native.y;
        if (const P* rule = rules ? rules[i] : nullptr) {
            if (rule->inputMask & P::INPUT_WIDTH_MIN)
                w = std::max(w, rule->width);
            else if (rule->inputMask & P::INPUT_WIDTH_FIXED)
                w = rule->width;
            if (rule->inputMask & P::INPUT_HEIGHT_MIN)
                h = std::max(rule->height, h);
            else if (rule->inputMask & P::INPUT_HEIGHT_FIXED)
                h = rule->height;
        }
        return Coord2f{w, h};
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t child = SizingCounted(parent, codes[i], visibleOnly);
        if (!child)
            continue;
        const Coord2f size = measure(i, child, available);
        // Indexed by counted children, not by position in `codes`; the second pass counts the same
        // way with `placed`.
        if (m < KEPT)
            kept[m] = size.x;
        ++m;
        widths += size.x;
        // Each child is measured against the width its predecessors left over, never below zero.
        available.x = std::max(0.0f, available.x - size.x);
        height = std::max(height, size.y);
    }
    if (!m)
        return;
    // Spacing goes only between children: widths of 40 and 60 with a spacing of 10 make 110. The
    // return above ensures m is at least 1, so m - 1 cannot wrap.
    const float total = widths + static_cast<float>(m - 1) * spacing;
    *outSize = Coord2f{total, height};
    if (!apply)
        return;
    // For bottom and top the row gets a band as high as its tallest child, cut to the rect; for
    // centre it keeps the rect's full height.
    Rect2f q = rect;
    if (verticalFlag == FRAME_MARGINS_PLACE_BOTTOM)
        q.y1 = std::min(rect.y1, rect.y0 + height);
    else if (verticalFlag == FRAME_MARGINS_PLACE_TOP)
        q.y0 = std::max(rect.y0, rect.y1 - height);
    // Negative when the row is wider than the rect: aligned right it then starts left of the rect,
    // and centred it sticks out on both sides. With 90 free, right starts 90 in and centre 45.
    const float free = rect.x1 - rect.x0 - total;
    float x = rect.x0 + (horizontalFlag == FRAME_MARGINS_PLACE_RIGHT    ? free
                         : horizontalFlag == FRAME_MARGINS_PLACE_CENTER ? free * 0.5f
                                                                        : 0.0f);
    // Each child in turn from its own left edge, at the width the row gave
    // it: a row wider than the rect runs past it instead of piling up at
    // its edge.
    available = Coord2f{rect.x1 - rect.x0, rect.y1 - rect.y0};
    uint32_t placed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t child = SizingCounted(parent, codes[i], visibleOnly);
        if (!child)
            continue;
        // From the 65th child on the width is measured again. `available` shrinks here exactly as
        // in the first pass, so the limits are the same ones as before.
        const float w = placed < KEPT ? kept[placed] : measure(i, child, available).x;
        available.x = std::max(0.0f, available.x - w);
        ++placed;
        P rule{};
        if (const P* given = rules ? rules[i] : nullptr) {
            // Works on a copy, so the caller's rules stay unchanged. Only the height bits carry
            // over; the width rule is already part of w, which is imposed as a fixed width.
            rule.inputMask = given->inputMask & (P::INPUT_HEIGHT_FIXED | P::INPUT_HEIGHT_MAX | P::INPUT_HEIGHT_MIN);
            rule.height = given->height;
        }
        rule.inputMask |= P::INPUT_WIDTH_FIXED;
        rule.width = w;
        // The right edge is pushed out to x + w when needed, so a child past the rect's edge keeps
        // its full width: with an edge at 100, x at 90 and w at 30, the slot ends at 120.
        Rect2f slot{x, q.y0, std::max(x + w, q.x1), q.y1};
        FrameSetMargins(child, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &slot, &rule);
        x += w + spacing;
    }
}

}  // namespace

void SizingGridArrange(Coord2f* outSize, uint32_t parent, uint32_t firstCode, uint32_t endCode, Coord2f cellSize,
                       const Rect2f& rect, float spacingX, float spacingY, bool visibleOnly, bool bottomUp,
                       bool centreLastRow) {
    // Only top-down filling is supported; the argument is not passed on.
    ASSERTMSG(!bottomUp, "!bottomUp");
    SizingGrid(outSize, parent, firstCode, endCode, cellSize, rect, spacingX, spacingY, visibleOnly, centreLastRow, true);
}

void SizingGridMeasure(Coord2f* outSize, uint32_t parent, uint32_t firstCode, uint32_t endCode, Coord2f cellSize,
                       const Rect2f& rect, float spacingX, float spacingY, bool visibleOnly) {
    SizingGrid(outSize, parent, firstCode, endCode, cellSize, rect, spacingX, spacingY, visibleOnly, false, false);
}

void SizingStackChildren(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const uint32_t* codes, uint32_t count,
                         uint32_t verticalFlag, uint32_t horizontalFlag, float spacing, bool visibleOnly,
                         FrameMarginsParams* const* rules, bool apply) {
    SizingStack(outSize, parent, rect, codes, count, verticalFlag, horizontalFlag, spacing, visibleOnly, rules, apply);
}

void SizingStackChildrenList(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const TArray<uint32_t>& codes,
                             uint32_t verticalFlag, uint32_t horizontalFlag, float spacing, bool visibleOnly,
                             FrameMarginsParams* const* rules, bool apply) {
    SizingStack(outSize, parent, rect, codes.begin(), codes.Count(), verticalFlag, horizontalFlag, spacing, visibleOnly,
          rules, apply);
}

void SizingStackMeasure(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const uint32_t* codes, uint32_t count,
                        float spacing, bool visibleOnly, FrameMarginsParams* const* rules) {
    // The two placement flags just satisfy the checks in SizingStack; without `apply` it returns
    // before using them.
    SizingStack(outSize, parent, rect, codes, count, FRAME_MARGINS_PLACE_CENTER, FRAME_MARGINS_PLACE_CENTER, spacing,
          visibleOnly, rules, false);
}

void SizingStackMeasureList(Coord2f* outSize, uint32_t parent, const Rect2f& rect, const TArray<uint32_t>& codes,
                            float spacing, bool visibleOnly, FrameMarginsParams* const* rules) {
    SizingStack(outSize, parent, rect, codes.begin(), codes.Count(), FRAME_MARGINS_PLACE_CENTER, FRAME_MARGINS_PLACE_CENTER,
          spacing, visibleOnly, rules, false);
}

// Gives the part of the interface that the window's rectangle covers, or the whole of uiRect when
// that cannot be worked out.
void SizingGetUiDisplayRect(Rect2f* outRect, const Rect2f& uiRect) {
    ASSERTMSG(outRect, "outRect");
    if (!outRect)
        return;
    *outRect = uiRect;
    // With this flag set, the gameplay view keeps the whole interface; other views, or no view,
    // are still limited to the display.
    if (ParamGetFlag(PARAM_FLAG_UISPANALLMONITORS)) {
        const View::CContext* view = ViewContextGet();
        if (view && view->GetView() == View::VIEW_GAMEPLAY)
            return;
    }
    int32_t display[4] = {};
    GrDeviceGetWindowRect(display);
    const int32_t width = GrDeviceGetMetricValue(GR_METRIC_WIDTH, false);
    // No display, or no back buffer to scale from: the whole interface.
    if (!(display[0] < display[2] && display[1] < display[3]) || width <= 0)
        return;
    // Interface units per device pixel, used for both axes. It takes uiRect.x1 as the full width,
    // so uiRect is expected to start at 0: 1600 units over 3200 pixels give 0.5, and a display
    // edge at pixel 1920 lands at 960.
    const float scale = uiRect.x1 / static_cast<float>(width);
    *outRect = Rect2f{static_cast<float>(display[0]) * scale, static_cast<float>(display[1]) * scale,
                      static_cast<float>(display[2]) * scale, static_cast<float>(display[3]) * scale};
}

}  // namespace Ui
