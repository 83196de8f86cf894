#pragma once
// vl2-mapgen's art of the group-finding tab: the reasons' group-type icons
// (16 texels: a party's three heads, a squad's chevron, a small squad's
// chevron with a bar under it, each light on a dark disc), a member without
// a profession (a grey disc with a light "?", drawn from texels 4 to 28 of
// 32), the listings' language marks (16 texels: a flag of three bands in
// the language's colours), the open world category's icon (32 texels:
// a green hill under a pale sky in a gilt ring), the delves category's (a
// dark cave mouth in grey rock in the same ring) and the coast reason's
// picture (256 x 128: a road along a beach between green cliffs and the
// sea, under an evening sky). Included by
// MapGenUiArt.h, whose looks from LFG_GROUP_PARTY on it draws.

#include <cmath>
#include <cstdint>
#include <vector>

inline uint32_t MapGenUiLfgTexel(MapGenUiLook look, float u, float v, const CMapGenNoise& noise) {
    using L = MapGenUiLook;
    const float x = u * 2 - 1, y = v * 2 - 1, r = std::sqrt(x * x + y * y);
    const float grain = 0.9f + 0.1f * noise.Fractal(u, v, 8, 4);
    const auto disc = [](float px, float py, float cx, float cy, float rad) {
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) < rad * rad;
    };
    switch (look) {
    case L::LFG_GROUP_PARTY:
    case L::LFG_GROUP_SQUAD:
    case L::LFG_GROUP_SMALL_SQUAD: {
        if (r > 0.95f)
            return 0x00000000;
        bool glyph = false;
        if (look == L::LFG_GROUP_PARTY) {
            glyph = disc(x, y, -0.4f, -0.05f, 0.2f) || disc(x, y, 0.4f, -0.05f, 0.2f) || disc(x, y, 0, -0.3f, 0.24f) ||
                    (y > 0.2f && y < 0.6f && std::fabs(x) < 0.62f);
        } else {
            const float ax = std::fabs(x);
            glyph = std::fabs(y - (0.05f - ax * 0.8f) + 0.1f) < 0.16f && ax < 0.6f;
            if (look == L::LFG_GROUP_SMALL_SQUAD)
                glyph = glyph || (y > 0.35f && y < 0.55f && ax < 0.5f);
        }
        if (glyph)
            return MapGenArgb(0.95f, 0.9f, 0.75f);
        if (r > 0.8f)
            return MapGenArgb(0.75f, 0.62f, 0.35f);
        return MapGenArgb(0.12f * grain, 0.14f * grain, 0.2f * grain);
    }
    case L::LFG_NO_PROFESSION: {
        // The icon square is texels 4 to 28: the disc fills it.
        const float q = std::sqrt(x * x + y * y) / 0.75f;
        if (q > 1)
            return 0x00000000;
        const float qx = x / 0.75f, qy = y / 0.75f;
        const bool mark = (std::fabs(std::sqrt(qx * qx + (qy + 0.25f) * (qy + 0.25f)) - 0.3f) < 0.1f && qy < -0.05f &&
                           !(qx < 0 && qy > -0.3f)) ||
                          (std::fabs(qx) < 0.1f && qy > -0.05f && qy < 0.25f) || disc(qx, qy, 0, 0.5f, 0.12f);
        if (mark)
            return MapGenArgb(0.95f, 0.95f, 0.95f);
        return q > 0.85f ? MapGenArgb(0.85f, 0.85f, 0.85f) : MapGenArgb(0.45f * grain, 0.45f * grain, 0.48f * grain);
    }
    case L::LFG_LANGUAGE_0:
    case L::LFG_LANGUAGE_2:
    case L::LFG_LANGUAGE_3:
    case L::LFG_LANGUAGE_4: {
        // A flag with a dark rim: three bands across or down.
        if (std::fabs(y) > 0.75f || std::fabs(x) > 0.95f)
            return 0x00000000;
        if (std::fabs(y) > 0.62f || std::fabs(x) > 0.82f)
            return MapGenArgb(0.1f, 0.1f, 0.12f);
        struct Bands {
            float c[3][3];
            bool down;
        };
        static constexpr Bands BANDS[] = {
            {{{0.2f, 0.3f, 0.7f}, {0.95f, 0.95f, 0.95f}, {0.8f, 0.15f, 0.15f}}, false},
            {{{0.15f, 0.3f, 0.75f}, {0.95f, 0.95f, 0.95f}, {0.85f, 0.15f, 0.2f}}, true},
            {{{0.1f, 0.1f, 0.1f}, {0.85f, 0.1f, 0.1f}, {0.95f, 0.8f, 0.1f}}, false},
            {{{0.8f, 0.1f, 0.1f}, {0.95f, 0.8f, 0.15f}, {0.8f, 0.1f, 0.1f}}, false},
        };
        const Bands& b = BANDS[static_cast<uint32_t>(look) - static_cast<uint32_t>(L::LFG_LANGUAGE_0)];
        const float t = b.down ? (x / 0.82f + 1) / 2 : (y / 0.62f + 1) / 2;
        const unsigned band = t < 1.0f / 3 ? 0 : t < 2.0f / 3 ? 1 : 2;
        return MapGenArgb(b.c[band][0] * grain, b.c[band][1] * grain, b.c[band][2] * grain);
    }
    case L::LFG_CATEGORY_OPEN_WORLD: {
        if (r > 0.95f)
            return 0x00000000;
        if (r > 0.82f)
            return MapGenArgb(0.8f, 0.66f, 0.36f);
        const float hill = 0.25f + 0.2f * std::cos(x * 2.2f) - 0.1f * std::sin(x * 5.0f);
        if (y > hill)
            return MapGenArgb(0.25f * grain, 0.55f * grain, 0.25f * grain);
        if (disc(x, y, 0.35f, -0.35f, 0.16f))
            return MapGenArgb(1.0f, 0.9f, 0.55f);
        return MapGenArgb(0.55f * grain, 0.72f * grain, 0.9f * grain);
    }
    case L::LFG_REASON_COAST: {
        // v runs down the picture: sky, the sea's horizon, the beach, the
        // road, the cliffs' foot on the left.
        const float horizon = 0.42f, shore = 0.58f + 0.06f * std::sin(u * 9.0f) + 0.03f * std::sin(u * 23.0f);
        const float cliff = 0.35f - 0.25f * v + 0.05f * noise.Fractal(u * 2, v * 2, 4, 3);
        if (u < cliff && v > 0.2f)
            return MapGenArgb(0.22f * grain, 0.42f * grain, 0.2f * grain);
        if (v < horizon) {
            const float t = v / horizon;
            if (disc(u * 2, v, 1.45f, 0.28f, 0.07f))
                return MapGenArgb(1.0f, 0.85f, 0.55f);
            return MapGenArgb(0.95f - 0.4f * t, 0.65f - 0.1f * t, 0.45f + 0.35f * t);
        }
        if (v < shore) {
            const float wave = 0.9f + 0.1f * std::sin(u * 60.0f + v * 40.0f);
            return MapGenArgb(0.12f * wave, 0.35f * wave, 0.55f * wave * grain);
        }
        const float road = 0.8f + 0.04f * std::sin(u * 6.0f);
        if (std::fabs(v - road) < 0.05f)
            return MapGenArgb(0.5f * grain, 0.42f * grain, 0.32f * grain);
        return MapGenArgb(0.86f * grain, 0.76f * grain, 0.55f * grain);
    }
    case L::LFG_CATEGORY_DELVES: {
        if (r > 0.95f)
            return 0x00000000;
        if (r > 0.82f)
            return MapGenArgb(0.8f, 0.66f, 0.36f);
        // The arch: a half disc over a floor line, y runs down the icon.
        const float ax = x / 0.42f, ay = (y - 0.45f) / 0.7f;
        if ((y < 0.45f && ax * ax + ay * ay < 1) || (y >= 0.45f && y < 0.6f && std::fabs(x) < 0.42f))
            return MapGenArgb(0.08f * grain, 0.07f * grain, 0.06f * grain);
        return MapGenArgb(0.5f * grain, 0.48f * grain, 0.45f * grain);
    }
    default: return 0x00000000;
    }
}

// The pieces at the ids the group-finding panels and the content name
// (Vara/Ui/Widgets/Lfg/LfgPanels.h, tools/ContentServer/ContentSet.h).
inline void MapGenUiLfgPieces(std::vector<MapGenUiPiece>* pieces) {
    using L = MapGenUiLook;
    pieces->push_back({0xBEC0B, 16, 16, L::LFG_GROUP_PARTY});
    pieces->push_back({0xBEC08, 16, 16, L::LFG_GROUP_SQUAD});
    pieces->push_back({0xD60B0, 16, 16, L::LFG_GROUP_SMALL_SQUAD});
    pieces->push_back({0x55388, 32, 32, L::LFG_NO_PROFESSION});
    pieces->push_back({0x71BC3, 16, 16, L::LFG_LANGUAGE_0});
    pieces->push_back({0x71BC5, 16, 16, L::LFG_LANGUAGE_2});
    pieces->push_back({0x71BC2, 16, 16, L::LFG_LANGUAGE_3});
    pieces->push_back({0x71BC4, 16, 16, L::LFG_LANGUAGE_4});
    pieces->push_back({CONTENT_SET_ICON_LFG_OPEN_WORLD, 32, 32, L::LFG_CATEGORY_OPEN_WORLD});
    pieces->push_back({CONTENT_SET_PICTURE_LFG_COAST, 256, 128, L::LFG_REASON_COAST});
    pieces->push_back({CONTENT_SET_ICON_LFG_DELVES, 32, 32, L::LFG_CATEGORY_DELVES});
}
