/*
 * Converts zoom levels to map rectangles and back, glides a view towards a target rectangle inside
 * a limit, and finds another zoom level whose chunks cover a given area. The view bounds hold a
 * start and a target rectangle and a progress value between them; Advance moves the value, and
 * Recompute blends the two into the bounds shown, their centre and their level. Setting a target
 * restarts that blend from what is shown now, while panning and shifting move both ends and keep
 * the progress. The coverage part keeps one grid of bits per level, with chunks that double in
 * size from level to level.
 */
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"

#include <cmath>

#include "Core/Platform/Common/Log.h"

namespace Ui::WorldMap {
namespace {

ViewRect Moved(const ViewRect& rect, float dx, float dy) { return {rect.x0 + dx, rect.y0 + dy, rect.x1 + dx, rect.y1 + dy}; }

Coord2f Centre(const ViewRect& rect) { return {(rect.x0 + rect.x1) * 0.5f, (rect.y0 + rect.y1) * 0.5f}; }

ViewRect CentredOn(const ViewRect& rect, Coord2f centre) {
    const Coord2f at = Centre(rect);
    return Moved(rect, centre.x - at.x, centre.y - at.y);
}

// Scales the width and height about the centre, which stays where it is.
ViewRect ScaledAbout(const ViewRect& rect, float sx, float sy) {
    const Coord2f c = Centre(rect);
    const float hw = rect.Width() * 0.5f * sx, hh = rect.Height() * 0.5f * sy;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

bool Finite(const ViewRect& rect) {
    return std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1);
}

}  // namespace

// ---- Zoom arithmetic ----

float GetZoomScale(uint32_t level, Coord2u size) {
    // A level past the table reads as the last one.
    const uint32_t at = level < ZOOM_LEVELS ? level : ZOOM_LEVELS - 1;
    const float longer = static_cast<float>(size.x > size.y ? size.x : size.y) * ZOOM_BASE_SCALES[ZOOM_LEVELS - 1];
    // When the longer side at the last level would pass ZOOM_EXTENT_MAX, one factor shrinks the
    // scales of all levels alike, so their ratios hold. At twice the maximum, k is 0.5.
    const float k = longer > ZOOM_EXTENT_MAX ? ZOOM_EXTENT_MAX / longer : 1.0f;
    return ZOOM_BASE_SCALES[at] * k;
}

// Blends the scales of two neighbouring levels and applies the result to half of size.x. Level
// 1.25 takes a quarter of the way from scale 1 to scale 2.
float GetHalfExtent(float level, Coord2u size) {
    uint32_t a, b;
    float fraction;
    // A level that is no number (a view of no size somewhere upstream)
    // reads as level 0: it would index the scale table with garbage.
    if (std::isnan(level))
        level = 0.0f;
    // Outside the table the nearest pair of scales is extended in a straight line: level -0.5 uses
    // scales 0 and 1 with fraction -0.5, and level 3.5 uses scales 2 and 3 with fraction 1.5.
    if (level < 0.0f) {
        a = 0, b = 1, fraction = level;
    } else if (level >= 3.0f) {
        a = 2, b = 3, fraction = level - 2.0f;
    } else {
        a = static_cast<uint32_t>(level);
        b = a + 1 < ZOOM_LEVELS ? a + 1 : ZOOM_LEVELS - 1;
        fraction = level - static_cast<float>(a);
    }
    const float sa = GetZoomScale(a, size), sb = GetZoomScale(b, size);
    const float half = (sa + (sb - sa) * fraction) * static_cast<float>(size.x) * 0.5f;
    // Extending far below level 0 can turn the extent negative, so it stops at 0.
    return half > 0.0f ? half : 0.0f;
}

// The inverse of GetHalfExtent: it divides out half of size.x to get a scale, then finds the level
// between the scales around it. It relies on scales that rise with the level, and on index 3 being
// the last one.
float GetLevelFromHalfExtent(float halfExtent, Coord2u size) {
    if (!size.x)
        return 0.0f;
    const float s = halfExtent / (static_cast<float>(size.x) * 0.5f);
    if (std::isnan(s))
        return 0.0f;
    float scales[ZOOM_LEVELS];
    for (uint32_t i = 0; i < ZOOM_LEVELS; ++i)
        scales[i] = GetZoomScale(i, size);
    if (s <= scales[0])
        return (s - scales[0]) / (scales[1] - scales[0]);
    // Extends the last pair as GetHalfExtent does, so a scale equal to scales[3] gives 1 + 2 = 3.
    if (s >= scales[3])
        return (s - scales[2]) / (scales[3] - scales[2]) + 2.0f;
    int low = 0, high = 3;
    // Searches for the pair of scales around s. The test for middle >= 3 comes first because the
    // last level has no scales[middle + 1] to read.
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (middle >= 3 || s < scales[middle])
            high = middle - 1;
        else if (s > scales[middle + 1])
            low = middle + 1;
        else
            return static_cast<float>(middle) + (s - scales[middle]) / (scales[middle + 1] - scales[middle]);
    }
    return 0.0f;
}

// Only the centre of the given rectangle counts; its size is replaced. The half extent goes to the
// height of a tall view and to the width otherwise, and the aspect gives the other side: a half
// extent of 400 in an 800 by 400 view gives half sides of 400 and 200. LevelOf must measure the
// same side, or levels would not survive the way back.
ViewRect GetZoomRect(Coord2u size, const ViewRect& rect, float level) {
    const float half = GetHalfExtent(level, size);
    const float aspect = size.y ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    float hw, hh;
    if (size.x < size.y)
        hh = half, hw = half * aspect;
    else
        hw = half, hh = half / aspect;
    const Coord2f c = Centre(rect);
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

// Only the centre is held inside the limit, so the edges may still reach past it. A result with no
// width or height is replaced by a unit square around the origin, not around the centre.
ViewRect GetZoomRectClamped(Coord2u size, const ViewRect& limit, float level, Coord2f centre) {
    centre.x = centre.x < limit.x0 ? limit.x0 : (centre.x > limit.x1 ? limit.x1 : centre.x);
    centre.y = centre.y < limit.y0 ? limit.y0 : (centre.y > limit.y1 ? limit.y1 : centre.y);
    const ViewRect rect = GetZoomRect(size, {centre.x, centre.y, centre.x, centre.y}, level);
    if (rect.Width() == 0.0f || rect.Height() == 0.0f)
        return {-0.5f, -0.5f, 0.5f, 0.5f};
    return rect;
}

uint32_t GetAssetFileId(uint32_t asset) { return asset < ASSET_COUNT ? ASSET_FILE_IDS[asset] : 0; }

float GetCloudSpeed(uint32_t layer) { return layer < 2 ? CLOUD_SPEEDS[layer] : 0.0f; }

int32_t WorldMapItemSortKey(int32_t layer, int32_t subsort) {
    // Holding the subsort under a third of the layer step keeps the layers apart. With a step of
    // 30 the limit is 9, so layer 0 ends at 17 and layer 1 starts at 29.
    constexpr int32_t LIMIT = WORLD_MAP_ITEM_SUBSORT_MAX / 3 - 1;
    subsort = subsort < -LIMIT ? -LIMIT : (subsort > LIMIT ? LIMIT : subsort);
    return layer * WORLD_MAP_ITEM_SUBSORT_MAX + 8 + subsort;
}

// ---- View bounds ----

ViewRect WorldMapExpandLimit(const ViewRect& limit, Coord2u size) {
    const float w = limit.Width(), h = limit.Height();
    if (w == 0.0f && h == 0.0f)
        return limit;
    const float ex = w > 0.0f ? static_cast<float>(size.x) / w : 1.0f;
    const float ey = h > 0.0f ? static_cast<float>(size.y) / h : 1.0f;
    if (!(ex > 1.0f) && !(ey > 1.0f))
        return limit;
    return ScaledAbout(limit, ex > 1.0f ? ex : 1.0f, ey > 1.0f ? ey : 1.0f);
}

// An unset limit (no area) leaves the rectangle as it is.
ViewRect WorldMapViewBounds::ClampToLimit(const ViewRect& rect) const {
    const ViewRect limit = WorldMapExpandLimit(m_limit, m_size);
    if (limit.Width() == 0.0f && limit.Height() == 0.0f)
        return rect;
    ViewRect out = rect;
    const float sx = out.Width() > 0.0f ? limit.Width() / out.Width() : 1.0f;
    const float sy = out.Height() > 0.0f ? limit.Height() / out.Height() : 1.0f;
    // One factor for both axes keeps the aspect. In a 1000 by 1000 limit, a 2000 by 1000 rectangle
    // gets 0.5 and becomes 1000 by 500.
    if (sx < 1.0f || sy < 1.0f) {
        const float s = sx < sy ? sx : sy;
        out = ScaledAbout(out, s, s);
    }
    // The rectangle now fits the limit on both axes, so at most one edge per axis sticks out and a
    // move brings it in. Moving before the scaling could leave the opposite edge outside.
    if (out.x0 < limit.x0)
        out = Moved(out, limit.x0 - out.x0, 0.0f);
    else if (out.x1 > limit.x1)
        out = Moved(out, limit.x1 - out.x1, 0.0f);
    if (out.y0 < limit.y0)
        out = Moved(out, 0.0f, limit.y0 - out.y0);
    else if (out.y1 > limit.y1)
        out = Moved(out, 0.0f, limit.y1 - out.y1);
    return out;
}

float WorldMapViewBounds::LevelOf(const ViewRect& rect) const {
    return GetLevelFromHalfExtent((m_size.x < m_size.y ? rect.Height() : rect.Width()) * 0.5f, m_size);
}

float WorldMapViewBounds::GetTargetLevel() const { return LevelOf(m_target); }

// Filling the limit on one axis is enough, since ClampToLimit keeps the aspect and the other axis
// may never fill. The limit is expanded here just as it is when clamping.
bool WorldMapViewBounds::IsTargetAtFullExtent() const {
    const ViewRect limit = WorldMapExpandLimit(m_limit, m_size);
    return m_target.Width() >= limit.Width() || m_target.Height() >= limit.Height();
}

// Types 0 and 1 glide slower than 2 and 3, and types 1 and 3 also wait one second first. SetTarget
// and SetLimit clear the delay, so a waiting type has to be set after them. A type above 3 changes
// nothing.
uint32_t WorldMapViewBounds::SetTransitionType(uint32_t type) {
    if (type > 3)
        return type;
    m_smoothing = type <= 1 ? 0.35f : 0.25f;
    if (type == 1 || type == 3)
        m_delay = 1.0f;
    return type;
}

void WorldMapViewBounds::Advance(float seconds) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(seconds > 0.0f))
        return;
    // The step that ends the delay moves nothing, and its leftover time is dropped: a delay of 0.1
    // with a step of 0.3 only reaches 0.
    if (m_delay > 0.0f) {
        m_delay = m_delay - seconds > 0.0f ? m_delay - seconds : 0.0f;
        return;
    }
    if (m_value == m_targetValue)
        return;
    // A critically damped spring: the value eases in without swinging around the target, and
    // m_velocity carries the motion from step to step. For a target value of 1, smoothing 0.25
    // gives omega 8; a step of 0.125 from rest at 0 then has x = 1 and e = 0.375, and ends at
    // value 0.25 with velocity 3.
    const float omega = 2.0f / m_smoothing;
    const float x = omega * seconds;
    // Approximates exp(-x). It stays between 0 and 1 for any positive x, so a long frame cannot
    // make the motion blow up.
    const float e = 1.0f / (1.0f + x + 0.5f * x * x + x * x * x / 6.0f);
    const float change = m_value - m_targetValue;
    const float t = (m_velocity + omega * change) * seconds;
    m_velocity = (m_velocity - omega * t) * e;
    m_value = m_targetValue + (change + t) * e;
    // Close to the target, or past it, the glide ends. With m_from equal to m_target the blend
    // below gives exactly the target, and later calls return early.
    if (m_targetValue - m_value < 0.001f) {
        m_value = m_targetValue;
        m_velocity = 0.0f;
        m_from = m_target;
    }
    Recompute();
}

// A rectangle that is not one (a degenerate view on the way) keeps the
// bounds shown before.
void WorldMapViewBounds::Recompute() {
    const ViewRect next = {m_from.x0 + (m_target.x0 - m_from.x0) * m_value,
                          m_from.y0 + (m_target.y0 - m_from.y0) * m_value,
                          m_from.x1 + (m_target.x1 - m_from.x1) * m_value,
                          m_from.y1 + (m_target.y1 - m_from.y1) * m_value};
    if (!next.IsValid() || !Finite(next)) {
        LogPrintfA(LOG_ERROR, "world map: view bounds (%f, %f, %f, %f) kept out", next.x0, next.y0, next.x1, next.y1);
        return;
    }
    m_currentBounds = next;
    m_centre = Centre(next);
    // Without a view size no level can be worked out, so the last one stays.
    if (m_size.x && m_size.y)
        m_level = LevelOf(next);
}

// Starts the glide again from the bounds shown now, so a new target in mid-glide causes no jump
// beyond what the limit forces. Velocity and any waiting delay are dropped.
void WorldMapViewBounds::SetTarget(const ViewRect& rect) {
    m_target = ClampToLimit(rect);
    m_value = m_velocity = m_delay = 0.0f;
    m_from = ClampToLimit(m_currentBounds);
    Recompute();
}

void WorldMapViewBounds::CentreTargetOn(Coord2f point) { SetTarget(CentredOn(m_target, point)); }

// The offset counts from the centre shown now, not from the target's, so zooming in mid-glide
// follows what is on screen.
void WorldMapViewBounds::ZoomTargetAbout(float level, Coord2f offset) {
    const ViewRect moved = CentredOn(m_target, {m_centre.x + offset.x, m_centre.y + offset.y});
    SetTarget(GetZoomRect(m_size, moved, level));
}

void WorldMapViewBounds::SetImmediate(const ViewRect& rect) {
    // With both ends equal the blend gives this rectangle at any progress. It is not clamped to
    // the limit.
    m_from = m_target = rect;
    Recompute();
}

// Both ends are clamped again, but the bounds shown stay until the next call that recomputes them.
void WorldMapViewBounds::SetLimit(const ViewRect& rect) {
    m_limit = rect;
    m_from = ClampToLimit(m_from);
    m_target = ClampToLimit(m_target);
    m_value = m_velocity = m_delay = 0.0f;
}

// The point's distance from the centre is taken as a share of the bounds shown, and each end moves
// by that share of its own size. With bounds 100 wide and a point 25 right of the centre, a start
// 200 wide moves 50 and a target 100 wide moves 25. The progress is kept, so a running zoom goes
// on.
void WorldMapViewBounds::PanByPoint(Coord2f point) {
    const float w = m_currentBounds.Width(), h = m_currentBounds.Height();
    if (w == 0.0f && h == 0.0f)
        return;
    const float a = w != 0.0f ? (point.x - m_centre.x) / w : 0.0f;
    const float b = h != 0.0f ? (point.y - m_centre.y) / h : 0.0f;
    m_from = ClampToLimit(Moved(m_from, a * m_from.Width(), b * m_from.Height()));
    m_target = ClampToLimit(Moved(m_target, a * m_target.Width(), b * m_target.Height()));
    Recompute();
}

void WorldMapViewBounds::SetSize(Coord2u size) {
    if (size.x == m_size.x && size.y == m_size.y)
        return;
    // A minimised view has no size to zoom in: the bounds stay.
    if (!size.x || !size.y)
        return;
    // The levels are read before the size changes: a resize keeps them.
    const bool sized = m_size.x && m_size.y;
    const float targetLevel = sized ? GetTargetLevel() : 0.0f;
    const float fromLevel = sized ? m_level : 0.0f;
    m_size = size;
    SetTarget(GetZoomRect(m_size, CentredOn(m_target, m_centre), targetLevel));
    // Has to follow SetTarget, which put the old bounds into m_from and worked out m_level anew
    // for the new size. The level saved above restores the zoom the view had.
    m_from = ClampToLimit(GetZoomRect(m_size, CentredOn(m_from, m_centre), fromLevel));
    Recompute();
}

// Both ends take the same level and the same shift, and the progress stays as it was.
void WorldMapViewBounds::ShiftAndZoom(float level, Coord2f delta) {
    m_from = ClampToLimit(GetZoomRect(m_size, Moved(m_from, delta.x, delta.y), level));
    m_target = ClampToLimit(GetZoomRect(m_size, Moved(m_target, delta.x, delta.y), level));
    Recompute();
}

// ---- Coverage ----

void WorldMapCoverage::Reset(Coord2u referenceSize, uint32_t baseChunk) {
    m_reference = referenceSize;
    for (uint32_t i = 0; i < ZOOM_LEVELS; ++i) {
        Level& level = m_levels[i];
        level.chunk = baseChunk << i;
        level.count = level.chunk ? Coord2u{referenceSize.x / level.chunk, referenceSize.y / level.chunk} : Coord2u{0, 0};
        level.bits.ClearAll();
    }
}

bool WorldMapCoverage::SetCovered(uint32_t level, Coord2i chunk, bool covered) {
    if (level >= ZOOM_LEVELS || chunk.x < 0 || chunk.y < 0 ||
        static_cast<uint32_t>(chunk.x) >= m_levels[level].count.x ||
        static_cast<uint32_t>(chunk.y) >= m_levels[level].count.y)
        return false;
    Level& at = m_levels[level];
    // Bits run row by row: with 4 chunks per row, chunk (2, 1) is bit 6.
    const unsigned bit = at.count.x * static_cast<uint32_t>(chunk.y) + static_cast<uint32_t>(chunk.x);
    if (covered)
        at.bits.Set(bit);
    else
        at.bits.Clear(bit);
    return true;
}

// A chunk outside the grid reads as not covered, which FindCoveringLevel relies on for areas that
// reach past the edge.
bool WorldMapCoverage::IsCovered(uint32_t level, Coord2i chunk) const {
    if (level >= ZOOM_LEVELS || chunk.x < 0 || chunk.y < 0 ||
        static_cast<uint32_t>(chunk.x) >= m_levels[level].count.x ||
        static_cast<uint32_t>(chunk.y) >= m_levels[level].count.y)
        return false;
    const Level& at = m_levels[level];
    return at.bits.Test(at.count.x * static_cast<uint32_t>(chunk.y) + static_cast<uint32_t>(chunk.x));
}

// Clips the chunk's area, then returns the first other level whose chunks cover all of it, or
// NONE. The search runs from the last level down, so the largest chunks win.
uint32_t WorldMapCoverage::FindCoveringLevel(uint32_t level, Coord2i chunk, const ViewRect& clip) const {
    if (level >= ZOOM_LEVELS || !m_levels[level].chunk)
        return NONE;
    const int64_t k = m_levels[level].chunk;
    const auto limited = [](int64_t value, float lo, float hi) {
        const int64_t a = static_cast<int64_t>(lo), b = static_cast<int64_t>(hi);
        return value < a ? a : (value > b ? b : value);
    };
    int64_t start[2] = {chunk.x * k, chunk.y * k}, end[2] = {(chunk.x + 1) * k, (chunk.y + 1) * k};
    start[0] = limited(start[0], clip.x0, clip.x1), end[0] = limited(end[0], clip.x0, clip.x1);
    start[1] = limited(start[1], clip.y0, clip.y1), end[1] = limited(end[1], clip.y0, clip.y1);
    for (int i = ZOOM_LEVELS - 1; i >= 0; --i) {
        if (static_cast<uint32_t>(i) == level)
            continue;
        const int64_t ki = m_levels[i].chunk;
        if (!ki)
            continue;
        // Rounds the start down and the end up so that partly touched chunks count too. The span
        // 256 to 512 touches chunk 0 at size 1024, and chunks 2 and 3 at size 128. Negative
        // positions become 0.
        const int64_t y0 = start[1] > 0 ? start[1] / ki : 0, y1 = end[1] > 0 ? (end[1] + ki - 1) / ki : 0;
        const int64_t x0 = start[0] > 0 ? start[0] / ki : 0, x1 = end[0] > 0 ? (end[0] + ki - 1) / ki : 0;
        // No rows are left to cover, so this level will do. An empty span of columns ends the same
        // way, as the loops below then check nothing.
        if (y1 <= y0)
            return static_cast<uint32_t>(i);
        bool covered = true;
        for (int64_t y = y0; covered && y < y1; ++y)
            for (int64_t x = x0; covered && x < x1; ++x)
                covered = x < INT32_MAX && y < INT32_MAX &&
                          IsCovered(static_cast<uint32_t>(i), {static_cast<int32_t>(x), static_cast<int32_t>(y)});
        if (covered)
            return static_cast<uint32_t>(i);
    }
    return NONE;
}

}  // namespace Ui::WorldMap
