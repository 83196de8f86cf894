/*
 * Finds what a ray or a point meets in the current map and keeps coloured debug lines of the rays.
 * CastRay and Probe both go through AuMapCastRay, which asks the map for a collision and the
 * surface module for ids; CastRay packs the result into words and Probe writes it as text. Probe
 * adds a line on each call, CastRay only while m_visualize is set, and AgeLines fades and removes
 * them.
 */
#include "Vara/Audio/AuMapQuery.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Surface/Surface.h"
#include "Services/Token/Token.h"

namespace Au {

namespace {

CSurface* Surfaces(CMap* map) {
    return map && map->HasModule(MAP_MODULE_SURFACE) ? dynamic_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE))
                                                     : nullptr;
}

// The surface's id at a point from a vertical probe there (0 without one).
uint64_t SurfaceAt(CMap* map, const Coord3f& point) {
    CSurface* surfaces = Surfaces(map);
    SurfaceAttribute attribute = {};
    return surfaces && surfaces->GetSurfaceAttributesAt(point, &attribute, false, nullptr) ? attribute.id : 0;
}

void PutWords(uint32_t* words, uint64_t value) {
    words[0] = static_cast<uint32_t>(value);
    words[1] = static_cast<uint32_t>(value >> 32);
}

uint32_t LineColour(bool hit, uint64_t surface) { return !hit ? AU_LINE_CLEAR : surface ? AU_LINE_HIT : AU_LINE_UNNAMED; }

}  // namespace

AuMapRay AuMapCastRay(const Coord3f& start, const Coord3f& end) {
    // What a missing map returns: no hit, ids of 0 and the point at the ray's far end. A miss
    // keeps that point too.
    AuMapRay ray = {false, 0, end, 0};
    CMap* map = MapThunkGetMap();
    if (!map)
        return ray;
    MapCollideHit hit = {};
    if (map->CollideQuery(start, end, AU_SOUND_RAY_MASK, &hit)) {
        ray.hit = true;
        ray.point = hit.position;
        if (CSurface* surfaces = Surfaces(map)) {
            SurfaceAttribute attribute = {};
            if (surfaces->GetSurfaceAttributesAt(hit.position, &attribute, false, &hit))
                ray.surface = attribute.id;
        }
    }
    // Probed at the requested end, not at the hit, so terrain can be known beyond an obstacle.
    ray.terrain = SurfaceAt(map, end);
    return ray;
}

uint32_t AuDebugLine::Drawn() const {
    // Opacity 0.5 gives 127.5, cut to 127 (0x7f) in the top byte; the clamp keeps the value within
    // one byte.
    const float alpha = std::fmin(std::fmax(opacity, 0.0f), 1.0f) * 255.0f;
    return (argb & 0x00ffffffu) | static_cast<uint32_t>(alpha) << 24;
}

void CMapQuery::CastRay(const AuScanRequest& request, uint32_t answer[10]) {
    const Coord3f start = {request.start[0], request.start[1], request.start[2]};
    const AuMapRay ray = AuMapCastRay(start, {request.end[0], request.end[1], request.end[2]});
    answer[0] = ray.hit ? 1 : 0;
    PutWords(answer + 2, ray.surface);
    std::memcpy(answer + 4, &ray.point, sizeof(float) * 3);
    PutWords(answer + 8, ray.terrain);
    if (m_visualize)
        AddLine(start, ray.point, LineColour(ray.hit, ray.surface));
}

uint64_t CMapQuery::QueryListener(const float position[3]) {
    CMap* map = MapThunkGetMap();
    // Tells a missing map apart from a map without a surface there, which gives 0.
    return map ? SurfaceAt(map, {position[0], position[1], position[2]}) : AU_TERRAIN_NOWHERE;
}

void CMapQuery::AddLine(const Coord3f& start, const Coord3f& end, uint32_t argb) {
    m_lines.Add({start, end, argb, AU_LINE_SECONDS, 1.0f});
}

void CMapQuery::AgeLines(float seconds) {
    // Backwards, so that removing a line does not make the loop skip another.
    for (unsigned i = m_lines.Count(); i-- > 0;) {
        AuDebugLine& line = m_lines[i];
        const float before = line.life;
        line.life -= seconds;
        if (line.life <= 0.0f) {
            m_lines.RemoveAt(i);
            continue;
        }
        // Scales by the share of life left, which fades in a straight line: with 4 seconds of life
        // and steps of 1, opacity goes 1, 0.75, 0.5.
        line.opacity = std::fabs(line.opacity * (1.0f - seconds / std::fabs(before)));
    }
}

void CMapQuery::Probe(const Coord3f& listener, const Coord3f& facing) {
    // The world's height axis points down: below is along +z.
    const Coord3f start = {listener.x, listener.y, listener.z + AU_PROBE_BELOW};
    Coord3f direction = facing;
    // A facing that cannot be normalised falls back to the x axis, so the probe still has a
    // direction.
    if (!direction.Normalize(1e-6f))
        direction = {1, 0, 0};
    const Coord3f end = {start.x + direction.x * AU_PROBE_LENGTH, start.y + direction.y * AU_PROBE_LENGTH,
                         start.z + direction.z * AU_PROBE_LENGTH};
    const AuMapRay ray = AuMapCastRay(start, end);
    const float dx = ray.point.x - start.x, dy = ray.point.y - start.y, dz = ray.point.z - start.z;
    // The 0.1% margin keeps rounding from making a full-length ray look stopped.
    const bool short_ = std::sqrt(dx * dx + dy * dy + dz * dz) < AU_PROBE_LENGTH * 0.999f;
    AddLine(start, ray.point, !short_ ? AU_LINE_CLEAR : ray.hit ? AU_LINE_HIT : AU_LINE_UNNAMED);
    char terrain[32] = "(unset)";
    if (ray.terrain)
        Token64::ToString(terrain, sizeof terrain, Token64(ray.terrain));
    StrPrintf(m_probeText, sizeof m_probeText, "collision: %s, terrain: %s", ray.hit ? "yes" : "no", terrain);
}

void CMapQuery::Clear() {
    m_lines.Free();
    m_probeWait = 0.0f;
}

}  // namespace Au
