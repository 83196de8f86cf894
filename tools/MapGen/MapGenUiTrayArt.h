#pragma once
// vl2-mapgen's art of the quick-launch tray: each button's icon (a light
// glyph on a dark framed square: menu bars, a coin, two heads, a banner, a
// figure, an "i", a bag, an envelope, crossed blades, a tower, a ticked
// calendar), the world-map button's folded map, the full bag's and the full mailbox's red looks, the disabled
// WvW tower, the pending-map marker and the tray's backdrop; the party
// button's icons (a figure alone, two heads, a squad's chevron); the popup
// notice's two badges; and the name entry's three rule-row marks. Included by
// MapGenUiArt.h, whose looks from TRAY_ICON_0 on it draws.

#include <cmath>
#include <vector>

// A glyph of the tray's icon n at (x, y) in [-1, 1], y down.
inline bool MapGenUiTrayGlyph(uint32_t n, float x, float y) {
    const float ax = std::fabs(x), r = std::sqrt(x * x + y * y);
    const auto disc = [](float px, float py, float cx, float cy, float rad) {
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) < rad * rad;
    };
    const auto box = [](float px, float py, float x0, float y0, float x1, float y1) {
        return px > x0 && px < x1 && py > y0 && py < y1;
    };
    switch (n) {
        case 0:  // three bars
            return ax < 0.55f && (std::fabs(y + 0.4f) < 0.09f || std::fabs(y) < 0.09f || std::fabs(y - 0.4f) < 0.09f);
        case 1:  // a coin with its rim
            return r < 0.55f && !(r > 0.36f && r < 0.44f);
        case 2:  // two heads and shoulders
            return disc(x, y, -0.28f, -0.25f, 0.2f) || disc(x, y, 0.3f, -0.2f, 0.2f) ||
                   (y > 0.1f && y < 0.55f && (ax < 0.62f) && !(ax < 0.04f && y < 0.3f));
        case 3:  // a banner: a square over a point
            return ax < 0.45f && y > -0.55f && y < 0.6f - ax * 0.6f;
        case 4:  // a figure
            return disc(x, y, 0, -0.38f, 0.2f) || (y > -0.1f && y < 0.6f && ax < 0.2f + (y + 0.1f) * 0.4f);
        case 5:  // an "i"
            return disc(x, y, 0, -0.45f, 0.12f) || box(x, y, -0.1f, -0.2f, 0.1f, 0.6f);
        case 6:  // a bag and its handle
            return (y > -0.2f && y < 0.6f && ax < 0.5f) ||
                   (std::fabs(std::sqrt(x * x + (y + 0.2f) * (y + 0.2f)) - 0.3f) < 0.07f && y < -0.2f);
        case 7:  // an envelope: its edge and its fold
            return box(x, y, -0.6f, -0.38f, 0.6f, 0.42f) &&
                   (ax > 0.5f || y < -0.28f || y > 0.32f || std::fabs(y + 0.38f - ax * 0.8f) < 0.08f);
        case 8:  // two crossed blades
            return ax < 0.62f && std::fabs(y) < 0.62f && (std::fabs(x - y) < 0.11f || std::fabs(x + y) < 0.11f);
        case 9:  // a tower with battlements
            return (ax < 0.35f && y > -0.3f && y < 0.6f) ||
                   (y > -0.55f && y <= -0.3f && ax < 0.45f && std::fmod(x + 0.45f, 0.3f) < 0.18f);
        case 10:  // a calendar with a tick
            return box(x, y, -0.5f, -0.5f, 0.5f, 0.55f) &&
                   (y < -0.3f || ax > 0.4f || y > 0.45f ||
                    (x < -0.05f ? std::fabs(y - (0.15f + (x + 0.05f) * -1.0f)) < 0.08f && x > -0.3f
                                : std::fabs(y - (0.15f - (x + 0.05f) * 1.4f)) < 0.08f && x < 0.35f));
        case 11:  // a squad's chevron over a bar
            return (std::fabs(y - (0.1f - ax * 0.8f)) < 0.12f && ax < 0.55f) || box(x, y, -0.5f, 0.35f, 0.5f, 0.5f);
        case 12: {  // a map folded in three, the middle panel raised
            const float lift = ax < 0.18f ? -0.07f : 0.07f;
            return ax < 0.62f && std::fabs(ax - 0.2f) > 0.03f && std::fabs(y - lift) < 0.45f;
        }
        default: return false;
    }
}

// A keycap seen from above over [-size, size] on both axes: its face a
// little up and left of its base, with a dark rim; clear outside.
inline uint32_t MapGenUiKeycap(float x, float y, float size, float grain) {
    const float base = std::fmax(std::fabs(x), std::fabs(y)) / size;
    const float face = std::fmax(std::fabs(x + 0.06f * size), std::fabs(y + 0.08f * size)) / size;
    if (base > 1)
        return 0x00000000;
    if (face < 0.74f)
        return MapGenArgb(0.93f + 0.03f * grain, 0.86f + 0.03f * grain, 0.7f);
    if (base > 0.93f)
        return MapGenArgb(0.3f, 0.22f, 0.14f);
    return MapGenArgb(0.68f + 0.04f * grain, 0.58f, 0.42f);
}

inline uint32_t MapGenUiTrayTexel(MapGenUiLook look, float u, float v, const CMapGenNoise& noise) {
    const float grain = noise.Fractal(u, v, 8, 4);
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
    const uint32_t n = static_cast<uint32_t>(look) - static_cast<uint32_t>(MapGenUiLook::TRAY_ICON_0);
    if (look == MapGenUiLook::TRAY_BACKDROP) {
        // A dark band, fading out toward its right end and its bottom.
        const float a = 0.7f * std::fmin(1.0f, (1 - u) * 4) * std::fmin(1.0f, (1 - v) * 3);
        return MapGenArgb(0.06f + 0.03f * grain, 0.07f, 0.09f, a);
    }
    if (look == MapGenUiLook::NOTICE_PLAIN || look == MapGenUiLook::NOTICE_MARKED) {
        // A round badge: an "i" on blue, or a "!" on amber.
        const float r = std::sqrt(x * x + y * y);
        if (r > 0.92f)
            return 0x00000000;
        const bool marked = look == MapGenUiLook::NOTICE_MARKED;
        const bool glyph = marked ? (std::fabs(x) < 0.11f && ((y > -0.6f && y < 0.2f) || (y > 0.35f && y < 0.55f)))
                                  : MapGenUiTrayGlyph(5, x, y);
        if (glyph)
            return MapGenArgb(0.97f, 0.95f, 0.9f);
        if (r > 0.8f)
            return MapGenArgb(0.85f, 0.75f, 0.5f);
        return marked ? MapGenArgb(0.85f + 0.05f * grain, 0.55f, 0.12f) : MapGenArgb(0.16f, 0.32f + 0.04f * grain, 0.62f);
    }
    if (look == MapGenUiLook::HINT_KEY)
        return MapGenUiKeycap(x, y, 0.86f, grain);
    if (look == MapGenUiLook::HINT_MOVEMENT_KEYS) {
        // The row of three keys across the lower half, the fourth above its
        // middle one (centres in the picture's units, v down).
        const float centres[4][2] = {{0.18f, 0.63f}, {0.46f, 0.63f}, {0.75f, 0.63f}, {0.46f, 0.33f}};
        for (const auto& c : centres) {
            const float kx = (u - c[0]) / 0.13f, ky = (v - c[1]) / 0.13f;
            if (std::fabs(kx) <= 1 && std::fabs(ky) <= 1)
                return MapGenUiKeycap(kx, ky, 1.0f, grain);
        }
        return 0x00000000;
    }
    if (look == MapGenUiLook::TRAY_PENDING) {
        const bool on = std::fabs(x) + std::fabs(y) < 0.8f;
        return on ? MapGenArgb(1.0f, 0.62f, 0.12f) : 0x00000000;
    }
    // The icons: 0 to 10 by tray child, then the full bag and mailbox and
    // the disabled tower, the world map's; the party button's alone, in a
    // party, in a squad.
    uint32_t glyph = n == 11 ? 6 : n == 12 ? 7 : n == 13 ? 9 : n == 14 ? 12 : n;
    if (look == MapGenUiLook::TRAY_PARTY_SOLO)
        glyph = 4;
    else if (look == MapGenUiLook::TRAY_PARTY_PARTY)
        glyph = 2;
    else if (look == MapGenUiLook::TRAY_PARTY_SQUAD)
        glyph = 11;
    const bool red = n == 11 || n == 12, grey = n == 13;
    if (edge < 0.03f)
        return 0x00000000;
    if (edge < 0.09f)
        return grey ? MapGenArgb(0.4f, 0.4f, 0.4f) : MapGenArgb(0.78f, 0.64f, 0.36f);
    if (MapGenUiTrayGlyph(glyph, x * 1.12f, y * 1.12f)) {
        if (grey)
            return MapGenArgb(0.55f, 0.55f, 0.55f);
        return red ? MapGenArgb(0.95f, 0.3f, 0.22f) : MapGenArgb(0.93f, 0.88f, 0.74f);
    }
    const float b = (0.14f + 0.05f * grain) * (1.15f - 0.3f * v);
    return grey ? MapGenArgb(b, b, b) : MapGenArgb(b * 0.8f, b * 0.9f, b * 1.2f);
}

// The pieces at the ids the tray's buttons name (Vara/Ui/Widgets/QuickLaunch/QlButtons.h).
inline void MapGenUiTrayPieces(std::vector<MapGenUiPiece>* pieces) {
    using L = MapGenUiLook;
    constexpr uint32_t FIRST = 0x306C0;
    for (uint32_t n = 0; n < 14; ++n)
        pieces->push_back({FIRST + n, 64, 64, static_cast<L>(static_cast<uint32_t>(L::TRAY_ICON_0) + n)});
    pieces->push_back({FIRST + 14, 256, 32, L::TRAY_BACKDROP});
    pieces->push_back({FIRST + 15, 32, 32, L::TRAY_PENDING});
    // The name entry's rule rows: failed, passed, waiting.
    pieces->push_back({FIRST + 16, 32, 32, L::CHECK_OFF});
    pieces->push_back({FIRST + 17, 32, 32, L::CHECK_ON});
    pieces->push_back({FIRST + 18, 32, 32, L::RING});
    // The party button's icons (Vara/Ui/Widgets/QuickLaunch/QlButtonParty.h).
    pieces->push_back({FIRST + 19, 64, 64, L::TRAY_PARTY_SOLO});
    pieces->push_back({FIRST + 20, 64, 64, L::TRAY_PARTY_PARTY});
    pieces->push_back({FIRST + 21, 64, 64, L::TRAY_PARTY_SQUAD});
    // The daily achievements' header and footer strips and their close
    // button (Vara/Ui/Widgets/DailyLogin/DlAchievements.cpp).
    pieces->push_back({FIRST + 22, 256, 32, L::TRAY_BACKDROP});
    pieces->push_back({FIRST + 23, 256, 32, L::TRAY_BACKDROP});
    pieces->push_back({FIRST + 24, 32, 32, L::CHECK_OFF});
    // The world-map button's icon, on the compass and the world map.
    pieces->push_back({FIRST + 25, 64, 64, L::TRAY_WORLD_MAP});
    // The popup notice's icons (Vara/Ui/Widgets/PopupNotice/PopupNotice.h).
    pieces->push_back({MapGenUiPacked(0x010302BA), 64, 64, L::NOTICE_PLAIN});
    pieces->push_back({MapGenUiPacked(0x010302BB), 64, 64, L::NOTICE_MARKED});
    // The hints' picture of a key (tools/ContentServer/ContentSet.h).
    pieces->push_back({CONTENT_SET_PICTURE_HINT_KEY, 128, 128, L::HINT_KEY});
    pieces->push_back({CONTENT_SET_PICTURE_HINT_MOVEMENT, 128, 128, L::HINT_MOVEMENT_KEYS});
}
