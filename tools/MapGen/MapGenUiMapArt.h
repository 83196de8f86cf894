#pragma once
// vl2-mapgen's art of the world map's items and bar: the hero's arrow (a
// gold arrowhead in a dark rim pointing east, the way its angle counts),
// the other characters' dots by attitude (hostile red, friendly green,
// neutral amber, the hero's own blue), the trail's soft brown dot, the
// ping's ring and its wide pulse (white: the map tints them), the point of
// interest's gilt diamond, the floor arrows, the camera points, the
// gathering nodes (ore grey-blue, wood brown, plants green), the shrines
// (light blue), the marker filter's toggle (a funnel on a plate), the
// zoom bar's tick, the progress panels' icons, a route's chevron (white,
// its tip down the image: the route turns it along its way; the map tints
// it) and the instance edge's band (a light weave the band repeats every 32
// map units, white where it is opaque). Included by
// MapGenUiArt.h, whose looks from MAP_HERO on
// it draws.

#include <cmath>
#include <cstdint>
#include <vector>

// MapGenUiArt.h's packed-name file ids.
constexpr uint32_t MapGenUiPacked(uint32_t packed);

// A look's texel at (u, v) in [0, 1], v down.
inline uint32_t MapGenUiMapTexel(MapGenUiLook look, float u, float v, const CMapGenNoise& noise) {
    using L = MapGenUiLook;
    const float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
    const float grain = 0.9f + 0.1f * noise.Fractal(u, v, 8, 4);
    const auto soft = [](float d, float width) { return std::fmax(0.0f, std::fmin(1.0f, d / width)); };
    const auto dot = [&](float red, float green, float blue) {
        // A disc with a dark rim, lit from the top.
        if (r > 0.9f)
            return MapGenArgb(0, 0, 0, 0);
        const float light = (r > 0.7f ? 0.25f : 1.0f - 0.25f * (y + 1) * 0.5f) * grain;
        return MapGenArgb(red * light, green * light, blue * light, soft(0.9f - r, 0.08f));
    };
    switch (look) {
        case L::MAP_HERO: {
            // An arrowhead along +x: its tip at (0.9, 0), its barbs at x −0.6,
            // its notch at (−0.2, 0); a dark rim about a gilt core.
            const float ax = std::fabs(y);
            const auto in = [&](float tip, float back, float notch, float slope) {
                return x < tip && x > back && ax < (tip - x) * slope && !(x < notch && ax < (notch - x) * 1.5f);
            };
            if (!in(0.9f, -0.6f, -0.2f, 0.5f))
                return MapGenArgb(0, 0, 0, 0);
            if (!in(0.66f, -0.38f, -0.02f, 0.38f))
                return MapGenArgb(0.06f, 0.04f, 0.02f);
            const float light = (1.0f - 0.3f * ax) * grain;
            return MapGenArgb(1.0f * light, 0.78f * light, 0.15f * light);
        }
        case L::MAP_DOT_HOSTILE: return dot(0.95f, 0.25f, 0.2f);
        case L::MAP_DOT_FRIEND: return dot(0.35f, 0.9f, 0.35f);
        case L::MAP_DOT_NEUTRAL: return dot(0.95f, 0.8f, 0.3f);
        case L::MAP_DOT_OWNED: return dot(0.35f, 0.6f, 1.0f);
        case L::MAP_TRAIL: return MapGenArgb(0.45f, 0.28f, 0.08f, 0.9f * soft(1.0f - r, 0.4f));
        case L::MAP_PING: {
            // A ring and a small centre, white (the ping's colour tints it).
            const float ring = soft(0.12f - std::fabs(r - 0.72f), 0.06f);
            const float centre = soft(0.22f - r, 0.06f);
            return MapGenArgb(1, 1, 1, std::fmax(ring, centre));
        }
        case L::MAP_PULSE: return MapGenArgb(1, 1, 1, 0.8f * soft(0.05f - std::fabs(r - 0.9f), 0.03f));
        case L::MAP_POI: {
            const float d = std::fabs(x) + std::fabs(y);
            if (d > 0.8f)
                return MapGenArgb(0, 0, 0, 0);
            if (d > 0.62f)
                return MapGenArgb(0.18f, 0.12f, 0.05f);
            const float light = (1.05f - 0.35f * (y + 1) * 0.5f) * grain;
            return MapGenArgb(0.95f * light, 0.78f * light, 0.35f * light);
        }
        case L::MAP_FLOOR_ARROW: {
            // A light triangle pointing up with a dark rim.
            const float ax = std::fabs(x);
            if (y > 0.6f || y < -0.7f || ax > (y + 0.7f) * 0.55f)
                return MapGenArgb(0, 0, 0, 0);
            const bool rim = y > 0.45f || ax > (y + 0.7f) * 0.55f - 0.2f;
            return rim ? MapGenArgb(0.1f, 0.1f, 0.1f) : MapGenArgb(0.95f, 0.95f, 0.9f);
        }
        case L::MAP_CAMERA: return dot(0.8f, 0.8f, 0.85f);
        case L::MAP_NODE_ORE: return dot(0.6f, 0.65f, 0.75f);
        case L::MAP_NODE_WOOD: return dot(0.65f, 0.45f, 0.25f);
        case L::MAP_NODE_PLANT: return dot(0.45f, 0.8f, 0.55f);
        case L::MAP_SHRINE: return dot(0.55f, 0.75f, 1.0f);
        case L::MAP_FILTER:
        case L::MAP_FILTER_HOVER:
        case L::MAP_FILTER_PUSHED: {
            // A light funnel on a dark plate, lighter under the pointer and
            // darker pressed.
            const float shade = look == L::MAP_FILTER_HOVER ? 1.25f : look == L::MAP_FILTER_PUSHED ? 0.7f : 1.0f;
            const float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
            const float ax = std::fabs(x);
            const bool funnel = (y > -0.55f && y < -0.05f && ax < 0.6f - (y + 0.55f) * 0.9f) ||
                                (y >= -0.05f && y < 0.55f && ax < 0.12f);
            if (funnel)
                return MapGenArgb(0.95f * shade, 0.88f * shade, 0.65f * shade);
            const float light = (edge < 0.06f ? 0.3f : 0.42f - 0.12f * v) * grain * shade;
            return MapGenArgb(light * 0.9f, light * 0.95f, light * 1.1f, 0.92f);
        }
        case L::MAP_TICK: {
            // The tick's part (4, 4)-(12, 12) of 16: a light square with a dark rim.
            const float e = std::fmax(std::fabs(x), std::fabs(y));
            if (e > 0.5f)
                return MapGenArgb(0, 0, 0, 0);
            return e > 0.42f ? MapGenArgb(0.1f, 0.08f, 0.05f) : MapGenArgb(0.92f, 0.85f, 0.62f);
        }
        case L::MAP_CHEVRON: {
            // A bold "V" opening up, its tip at (0, 0.55), arms 0.22 thick,
            // in a soft dark rim so that it reads on light land and on sea.
            const float ax = std::fabs(x);
            const float along = y - (0.55f - ax * 1.1f);  // 0 on the V's lower edge, + below it
            const float inside = -along;                  // + above the lower edge
            if (ax > 0.72f || y < -0.6f || y > 0.62f)
                return MapGenArgb(0, 0, 0, 0);
            const float arm = inside > 0.0f && inside < 0.42f ? soft(std::fmin(inside, 0.42f - inside), 0.05f) : 0.0f;
            const float rim = inside > -0.08f && inside < 0.5f ? 0.55f : 0.0f;
            if (arm > 0.0f)
                return MapGenArgb(1, 1, 1, std::fmax(arm, rim));
            return MapGenArgb(0.05f, 0.05f, 0.08f, rim);
        }
        case L::MAP_BAND: {
            // Diagonal light threads over a pale ground; the band's vertex
            // colours fade it to nothing outward.
            const float thread = std::fabs(std::sin((u + v) * 3.14159265f * 4.0f));
            const float light = (0.78f + 0.2f * thread) * grain;
            return MapGenArgb(light, light * 0.97f, light * 0.9f, 0.85f);
        }
        default: return MapGenArgb(1, 0, 1);
    }
}

inline void MapGenUiMapPieces(std::vector<MapGenUiPiece>* pieces) {
    using L = MapGenUiLook;
    pieces->push_back({197417, 32, 32, L::MAP_HERO});
    pieces->push_back({198618, 16, 16, L::MAP_DOT_HOSTILE});
    pieces->push_back({129915, 16, 16, L::MAP_DOT_FRIEND});
    pieces->push_back({198619, 16, 16, L::MAP_DOT_NEUTRAL});
    pieces->push_back({198621, 16, 16, L::MAP_DOT_OWNED});
    // A tracked party or guild member, a squad member and the squad's commander.
    pieces->push_back({129914, 32, 32, L::MAP_DOT_FRIEND});
    pieces->push_back({694470, 32, 32, L::MAP_DOT_OWNED});
    pieces->push_back({694471, 32, 32, L::MAP_DOT_NEUTRAL});
    // The compass's own icons of the same: party member, squad member, squad commander.
    pieces->push_back({MapGenUiPacked(16907641), 32, 32, L::MAP_DOT_FRIEND});
    pieces->push_back({MapGenUiPacked(17474501), 32, 32, L::MAP_DOT_OWNED});
    pieces->push_back({MapGenUiPacked(17474502), 32, 32, L::MAP_DOT_NEUTRAL});
    pieces->push_back({198627, 16, 16, L::MAP_TRAIL});
    pieces->push_back({197422, 64, 64, L::MAP_PING});
    pieces->push_back({197423, 128, 128, L::MAP_PULSE});
    pieces->push_back({MapGenUiPacked(16907445), 32, 32, L::MAP_POI});
    for (uint32_t packed : {16976894u, 16976895u, 16976896u, 17474500u, 17474499u})
        pieces->push_back({MapGenUiPacked(packed), 16, 16, L::MAP_FLOOR_ARROW});
    pieces->push_back({198663, 32, 32, L::MAP_CAMERA});
    // A route's chevron and the instance edge's band.
    pieces->push_back({MapGenUiPacked(16976883), 64, 64, L::MAP_CHEVRON});
    pieces->push_back({MapGenUiPacked(16976861), 64, 64, L::MAP_BAND});
    // The gathering nodes (ore, wood, plants) and the resurrection shrines.
    pieces->push_back({198614, 32, 32, L::MAP_NODE_ORE});
    pieces->push_back({198615, 32, 32, L::MAP_NODE_WOOD});
    pieces->push_back({198616, 32, 32, L::MAP_NODE_PLANT});
    for (uint32_t shrine : {198636u, 129728u, 198637u})
        pieces->push_back({shrine, 32, 32, L::MAP_SHRINE});
    pieces->push_back({198664, 32, 32, L::MAP_CAMERA});
    // The marker filter's toggle: normal, pushed, hover.
    pieces->push_back({198611, 32, 32, L::MAP_FILTER});
    pieces->push_back({198612, 32, 32, L::MAP_FILTER_PUSHED});
    pieces->push_back({198613, 32, 32, L::MAP_FILTER_HOVER});
    // The zoom bar's tick (its buttons share the compass's zoom buttons' plates).
    pieces->push_back({197414, 16, 16, L::MAP_TICK});
    // The progress panels' icons: a map's completion (done: the load
    // screen's map icon, which MapGenUiArt.h writes), over the maps, and the
    // categories (tasks, points of interest, challenges).
    pieces->push_back({197911, 32, 32, L::MAP_POI});
    pieces->push_back({197913, 128, 128, L::MAP_POI});
    pieces->push_back({197915, 32, 32, L::MAP_DOT_NEUTRAL});
    for (uint32_t poi : {197912u, 197916u, 197917u})
        pieces->push_back({poi, 32, 32, L::MAP_POI});
    pieces->push_back({197914, 32, 32, L::MAP_DOT_OWNED});
    // The map info anchor's image: closed, under the pointer, open.
    pieces->push_back({880326, 64, 64, L::MAP_FILTER});
    pieces->push_back({880327, 64, 64, L::MAP_FILTER_HOVER});
    pieces->push_back({880328, 64, 64, L::MAP_FILTER_PUSHED});
    // The map info frame's coordinator bars: the first three tier icons,
    // the second bar's icon, the next pip's highlight and the round pips'
    // sheet (the tall pip is the interface art's).
    for (uint32_t tier : {781361u, 781362u, 781363u})
        pieces->push_back({tier, 32, 32, L::MAP_POI});
    pieces->push_back({694465, 32, 32, L::MAP_DOT_OWNED});
    pieces->push_back({781254, 16, 32, L::MAP_FILTER_HOVER});
    pieces->push_back({555974, 256, 256, L::MAP_POI});
    // The world-versus-world bars: the participation's icon and the reward
    // track's header image.
    pieces->push_back({880329, 32, 32, L::MAP_DOT_OWNED});
    pieces->push_back({888326, 16, 16, L::MAP_TICK});
}
