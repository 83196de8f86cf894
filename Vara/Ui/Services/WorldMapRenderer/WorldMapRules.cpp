/*
 * Holds the calculations and small state machines behind the map renderer. The free functions work
 * only on their arguments. WorldMapFloorFade runs from idle through fading out and fading in back
 * to idle, and its Advance returns true once at the bottom, when the caller has to load the floor
 * named by GetShown. WorldMapRevealMask keeps its image between calls, so an update can add newly
 * revealed maps to what is already drawn; the earlier set passed in must therefore be the one that
 * image was drawn from.
 */
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"

#include <cmath>
#include <cstring>

#include "Core/Platform/Common/Log.h"
#include "Engine/Services/Polygon/PolyRaster.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"

namespace Ui::WorldMap {

uint32_t WorldMapActivePlane(float level, uint32_t planeMask) {
    // Halves round up: 1.5 gives plane 2 and 2.4 also gives 2. With mask 0xB, which lacks bit 2,
    // both fall to plane 1.
    const float rounded = std::floor(level + 0.5f);
    int32_t at = rounded < 0.0f ? 0 : (rounded > 3.0f ? 3 : static_cast<int32_t>(rounded));
    for (; at >= 0; --at)
        if (planeMask & (1u << at))
            return static_cast<uint32_t>(at);
    return ZOOM_LEVELS;
}

uint32_t WorldMapCloudOpacity(float level, int32_t floorId, bool followZoom) {
    if (floorId < 0 || !followZoom)
        return 0;
    // Level 3 gives 255 and level 0 gives 19. At level 1 the result is 98, which floor 2 raises to
    // 128.
    float value = (level + 0.25f) / 3.25f * 255.0f;
    value = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
    uint32_t opacity = static_cast<uint32_t>(value);
    if (floorId == 2 && opacity <= 128)
        opacity = 128;
    return opacity;
}

bool WorldMapWorldToFloor(const WorldMapMapRects& map, Coord2f p, Coord2f* out) {
    const ViewRect& m = map.world;
    const ViewRect& c = map.continent;
    if (!(m.Width() > 0.0f) || !(m.Height() > 0.0f)) {
        LogPrintfA(LOG_ERROR, "world map: a map rectangle without area: nothing drawn for it");
        return false;
    }
    out->x = (p.x - m.x0) / m.Width() * c.Width() + c.x0;
    // World y grows upward and continent y downward, so the offset is taken from c.y1. With world
    // y 0 to 100, continent y 200 to 400 and a floor 1000 high, y 25 lies at continent 350 and
    // floor 650.
    out->y = map.floorHeight - (c.y1 - (p.y - m.y0) / m.Height() * c.Height());
    return true;
}

bool WorldMapFloorToWorld(const WorldMapMapRects& map, Coord2f p, Coord2f* out) {
    const ViewRect& m = map.world;
    const ViewRect& c = map.continent;
    // Unlike the other direction this one divides by the continent rectangle, so that needs an
    // area too.
    if (!(m.Width() > 0.0f) || !(m.Height() > 0.0f) || !(c.Width() > 0.0f) || !(c.Height() > 0.0f)) {
        LogPrintfA(LOG_ERROR, "world map: a map rectangle without area: nothing drawn for it");
        return false;
    }
    const Coord2f q{p.x, map.floorHeight - p.y};  // continent space
    out->x = (q.x - c.x0) / c.Width() * m.Width() + m.x0;
    out->y = (1.0f - (q.y - c.y0) / c.Height()) * m.Height() + m.y0;
    return true;
}

uint32_t WorldMapVerticalRelation(float dz, float horizontal, uint32_t mode, float threshold, float slope) {
    if (std::fabs(dz) <= threshold)
        return 1;
    if (mode == 1)
        return dz > threshold ? 2 : 0;
    // With no horizontal distance the slope counts as infinite in the direction of dz. With the
    // defaults, dz 150 over 300 is 0.5 and still level, while over 100 it is 1.5 and gives 2.
    const float s = horizontal > 0.0f ? dz / horizontal : (dz > 0.0f ? INFINITY : -INFINITY);
    return s > slope ? 2 : (s < -slope ? 0 : 1);
}

// ---- Floor fade ----

bool WorldMapFloorFade::SetFloor(int32_t floor, bool immediate) {
    if (immediate) {
        const bool changed = floor != m_shown;
        m_shown = m_pending = floor;
        m_state = IDLE;
        m_value = m_target = 1.0f;
        m_velocity = 0.0f;
        return changed;
    }
    if (floor == m_shown && m_state == IDLE)
        return false;
    m_pending = floor;
    // During a fade out only the pending floor is replaced, so the last one asked for is loaded.
    // During a fade in the fade turns back from its current value, without a jump.
    if (m_state != FADING_OUT) {
        m_previous = m_shown;
        m_state = FADING_OUT;
        m_target = 0.0f;
    }
    return false;
}

bool WorldMapFloorFade::Advance(float seconds) {
    if (m_state == IDLE || !(seconds > 0.0f))
        return false;
    // A frame too long for the spring's formula (a stall, or no finite
    // length) lands on the target instead of leaving the cover NaN.
    constexpr float SMOOTHING = 0.1f;
    WorldMapSpring(&m_value, &m_velocity, m_target, SMOOTHING, seconds);
    // The value is not snapped to the target. At the end of the fade in it is within 0.001 of 1,
    // which the cover's opacity truncates to 0.
    if (std::fabs(m_target - m_value) >= 0.001f)
        return false;
    if (m_state == FADING_OUT) {
        // Set before returning true, because the caller reads GetShown to know what to load.
        m_shown = m_pending;
        m_state = FADING_IN;
        m_target = 1.0f;
        return true;
    }
    m_state = IDLE;
    return false;
}

// ---- Revealed-maps mask ----

unsigned WorldMapRevealMask::Update(Coord2f floorSize, const WorldMapMaskPolygon* polygons, unsigned count,
                                    const TBitArray& bits, const TBitArray* before, ViewRect* changed) {
    *changed = {0, 0, 0, 0};
    if (!(floorSize.x > 0.0f) || !(floorSize.y > 0.0f))
        return 0;
    bool keep = before && m_image.Count() == SIZE * SIZE;
    // Filling can only add pixels. Erasing one map could also clear pixels it shares with a map
    // still revealed, so a removed bit means starting from an empty image.
    for (unsigned i = 0; keep && i < count; ++i)
        if (before->Test(polygons[i].bit) && !bits.Test(polygons[i].bit))
            keep = false;
    if (!keep) {
        m_image.SetCount(SIZE * SIZE);
        std::memset(m_image.Data(), 0, SIZE * SIZE);
    }
    CPolyRasterizer raster;
    raster.Create(SIZE, SIZE);
    unsigned filled = 0;
    bool any = false;
    for (unsigned i = 0; i < count; ++i) {
        const WorldMapMaskPolygon& polygon = polygons[i];
        const bool on = bits.Test(polygon.bit);
        // Kept apart from keep: after a full clear the unchanged maps are drawn again, but they
        // don't widen the changed area.
        const bool differs = !before || before->Test(polygon.bit) != on;
        if (keep && !differs)
            continue;
        // The area that changed: the polygon's finite points, on the floor.
        ViewRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const Coord2f& p : polygon.points) {
            if (!differs || !std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            const float x = p.x < 0.0f ? 0.0f : (p.x > floorSize.x ? floorSize.x : p.x);
            const float y = p.y < 0.0f ? 0.0f : (p.y > floorSize.y ? floorSize.y : p.y);
            box.x0 = x < box.x0 ? x : box.x0, box.y0 = y < box.y0 ? y : box.y0;
            box.x1 = x > box.x1 ? x : box.x1, box.y1 = y > box.y1 ? y : box.y1;
        }
        // A polygon that didn't change, or has no finite point, leaves the box inverted and fails
        // this test.
        if (box.x0 <= box.x1 && box.y0 <= box.y1 && std::isfinite(floorSize.x) && std::isfinite(floorSize.y)) {
            *changed = any ? ViewRect{changed->x0 < box.x0 ? changed->x0 : box.x0, changed->y0 < box.y0 ? changed->y0 : box.y0,
                                      changed->x1 > box.x1 ? changed->x1 : box.x1, changed->y1 > box.y1 ? changed->y1 : box.y1}
                           : box;
            // The first box is taken as it is; merging it with the initial zero rectangle would
            // stretch the area to the origin.
            any = true;
        }
        // A removed map gets this far so that its area is reported, but it is not filled.
        if (!on || polygon.points.Count() < 3)
            continue;
        const auto pixel = [&](Coord2f p) {
            const float x = std::round(p.x / floorSize.x * static_cast<float>(SIZE));
            const float y = std::round(p.y / floorSize.y * static_cast<float>(SIZE));
            // Limited before the cast, because converting a float outside the int32_t range is
            // undefined.
            const auto limited = [](float v) { return v < -1e6f ? -1000000 : (v > 1e6f ? 1000000 : static_cast<int32_t>(v)); };
            return PolyRasterPoint{std::isfinite(x) ? limited(x) : 0, std::isfinite(y) ? limited(y) : 0};
        };
        // The modulo joins the last point to the first and closes the outline.
        for (unsigned k = 0; k < polygon.points.Count(); ++k)
            raster.AddEdge(pixel(polygon.points[k]), pixel(polygon.points[(k + 1) % polygon.points.Count()]));
        raster.Flush();
        ++filled;
    }
    raster.ExpandToBytes(m_image.Data());
    return filled;
}

}  // namespace Ui::WorldMap
