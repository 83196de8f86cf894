#pragma once
// vl2-mapgen's art of the combat HUD at the bottom of the game screen: the
// bar's two halves and its backdrop, the health orb (its socket, liquid,
// tint, level line, round mask and bottom-to-top order), the endurance arc
// over it (groove and fill, a band about the same centre), the key prompt
// and the centre meter, the death-penalty pictures, the experience bar's
// end caps, ornaments, glow and emblems, the retro counters' digits, icons
// and hearts, and the combat text's digit sheets and icons. Included by
// MapGenUiArt.h, whose looks it draws.

#include <cmath>
#include <vector>

// The orb's and the arc's active areas in their 128 x 128 artwork.
constexpr float MAPGEN_HUD_ORB_LO = 13.0f / 128, MAPGEN_HUD_ORB_HI = 115.0f / 128;
constexpr float MAPGEN_HUD_ARC_CX = 64.5f / 128, MAPGEN_HUD_ARC_CY = 62.5f / 128, MAPGEN_HUD_ARC_R = 50.5f / 128;

// A seven-segment digit (0 to 9) in a cell of (a, b) in [0, 1], b down.
inline bool MapGenUiHudDigit(uint32_t digit, float a, float b) {
    // Segments a, b, c, d, e, f, g as bits 0 to 6.
    static constexpr uint8_t SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t on = SEGMENTS[digit % 10];
    const float t = 0.13f;
    const bool across = a > 0.2f && a < 0.8f, left = a > 0.12f && a < 0.12f + t, right = a > 0.88f - t && a < 0.88f;
    const bool upper = b > 0.1f && b < 0.5f, lower = b > 0.5f && b < 0.9f;
    return ((on & 1) && across && b > 0.06f && b < 0.06f + t) || ((on & 2) && right && upper) ||
           ((on & 4) && right && lower) || ((on & 8) && across && b > 0.94f - t && b < 0.94f) ||
           ((on & 16) && left && lower) || ((on & 32) && left && upper) ||
           ((on & 64) && across && std::fabs(b - 0.5f) < t / 2);
}

inline uint32_t MapGenUiHudTexel(MapGenUiLook look, float u, float v, const CMapGenNoise& noise) {
    using L = MapGenUiLook;
    const float grain = noise.Fractal(u, v, 8, 4);
    const float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
    // The orb's radius within its active area (1 at the area's edge).
    const float orbR = r / (MAPGEN_HUD_ORB_HI - MAPGEN_HUD_ORB_LO);
    const float ax = u - MAPGEN_HUD_ARC_CX, ay = v - MAPGEN_HUD_ARC_CY;
    const float arcR = std::sqrt(ax * ax + ay * ay) / MAPGEN_HUD_ARC_R;
    // The arc hugs the orb: its model is 1.15 times the orb's, so its band
    // lies just outside the orb's rim, inside the orb's mask.
    const bool arcBand = arcR > 0.87f && arcR < 0.99f;
    switch (look) {
        case L::HUD_BAR: {
            // A dark stone band along the bottom, fading out above.
            const float a = std::clamp((0.95f - v) < 0 ? 0.0f : 1.0f - (1 - v) * 1.6f, 0.0f, 0.85f);
            const float g = 0.1f + 0.05f * grain;
            return MapGenArgb(g, g * 1.02f, g * 1.15f, v > 0.3f ? a : 0.0f);
        }
        case L::HUD_BACKDROP: {
            // The plate behind the orb and the bars' inner ends.
            const float across = std::fabs(dx) * 2;
            const float a = v > 0.45f && across < 0.9f ? 0.55f * (1 - across * across) : 0.0f;
            return MapGenArgb(0.05f, 0.05f, 0.07f, a);
        }
        case L::HUD_GLOW:
            return MapGenArgb(1.0f, 0.9f, 0.6f, std::fmax(0.0f, 0.4f - std::fabs(dy)) * std::fmax(0.0f, 1 - std::fabs(dx) * 2));
        case L::HUD_ORB_BASE: {
            // A gilt rim about a dark socket.
            if (orbR > 1.03f)
                return 0x00000000;
            if (orbR > 0.98f)
                return MapGenArgb(0.72f, 0.58f, 0.32f);
            const float g = 0.08f + 0.04f * grain;
            return MapGenArgb(g, g * 0.9f, g * 0.9f);
        }
        case L::HUD_ORB_FILL: {
            // Red liquid, lighter toward its upper left.
            const float light = (0.85f - 0.35f * orbR) * (0.92f + 0.08f * grain) * (1.1f - 0.3f * v);
            return MapGenArgb(0.85f * light + 0.1f, 0.1f * light, 0.08f * light);
        }
        case L::HUD_ORB_MASK:
            return MapGenArgb(1, 1, 1, std::clamp((0.98f - orbR) * 30, 0.0f, 1.0f));
        case L::HUD_ORB_ORDER: {
            // Reached from the bottom of the active area up.
            const float height = std::clamp((MAPGEN_HUD_ORB_HI - v) / (MAPGEN_HUD_ORB_HI - MAPGEN_HUD_ORB_LO), 0.0f, 1.0f);
            return MapGenArgb(1 - height, 1 - height, 1 - height);
        }
        case L::HUD_SWEEP: {
            // A pale gold band of light through the middle of the HUD's
            // height, strongest at its centre line.
            const float a = std::clamp(0.55f - std::fabs(dy) * 1.6f, 0.0f, 0.55f);
            return MapGenArgb(1.0f, 0.92f, 0.7f, a);
        }
        case L::HUD_SWEEP_ORDER:
            // Reached from the left edge across: white first.
            return MapGenArgb(1 - u, 1 - u, 1 - u);
        case L::HUD_ARC_BACK:
            return arcBand ? MapGenArgb(0.12f, 0.11f, 0.1f, 0.9f) : 0x00000000;
        case L::HUD_ARC_FILL: {
            if (!arcBand)
                return 0x00000000;
            const float light = 1.0f - 3.0f * std::fabs(arcR - 0.93f);
            return MapGenArgb(0.98f * light, 0.82f * light, 0.3f * light);
        }
        case L::HUD_PROMPT:
        case L::HUD_PROMPT_HOVER: {
            // A dark plate over the strip that holds the key text, with a
            // gilt rim; lighter under the pointer.
            const float x = u * 256, y = v * 128;
            if (y < 29 || y > 100 || x < 4 || x > 239)
                return 0x00000000;
            const bool rim = y < 31 || y > 98 || x < 6 || x > 237;
            const float g = look == L::HUD_PROMPT_HOVER ? 0.2f : 0.1f;
            return rim ? MapGenArgb(0.75f, 0.62f, 0.36f) : MapGenArgb(g, g * 0.95f, g * 0.85f, 0.88f);
        }
        case L::HUD_DEATH_PENALTY: {
            // Four 32 x 32 cells: a mark of rising weight, yellow to red.
            const float cell = std::floor(u * 4), cu = u * 4 - cell - 0.5f, rr = std::sqrt(cu * cu + dy * dy) * 2;
            const float red = 0.95f, green = cell == 0 ? 0.85f : cell == 1 ? 0.5f : 0.15f;
            if (rr > 0.85f)
                return 0x00000000;
            return rr > 0.68f ? MapGenArgb(0.2f, 0.1f, 0.08f) : MapGenArgb(red, green, 0.1f);
        }
        case L::HUD_DIGIT_0:
        case L::HUD_DIGIT_1:
        case L::HUD_DIGIT_2:
        case L::HUD_DIGIT_3:
        case L::HUD_DIGIT_4:
        case L::HUD_DIGIT_5:
        case L::HUD_DIGIT_6:
        case L::HUD_DIGIT_7:
        case L::HUD_DIGIT_8:
        case L::HUD_DIGIT_9: {
            const uint32_t digit = static_cast<uint32_t>(look) - static_cast<uint32_t>(L::HUD_DIGIT_0);
            // The used area is texels 6 to 58 across.
            const float a = (u * 64 - 6) / 52;
            return a >= 0 && a <= 1 && MapGenUiHudDigit(digit, a, v) ? MapGenArgb(0.98f, 0.94f, 0.8f) : 0x00000000;
        }
        case L::HUD_DIGIT_SHEET_WHITE:
        case L::HUD_DIGIT_SHEET_GREY:
        case L::HUD_DIGIT_SHEET_RED:
        case L::HUD_DIGIT_SHEET_GREEN:
        case L::HUD_DIGIT_SHEET_GOLD: {
            const float cu = u * 4 - std::floor(u * 4), cv = v * 4 - std::floor(v * 4);
            const uint32_t cell = static_cast<uint32_t>(u * 4) % 4 + 4 * (static_cast<uint32_t>(v * 4) % 4);
            // The digits use the middle 36 texels of their cells.
            const float a = (cu * 64 - 16) / 32;
            bool on = false;
            if (cell < 10)
                on = a >= 0 && a <= 1 && MapGenUiHudDigit(cell, a, cv);
            else if (cell == 13)
                on = (std::fabs(cu - 0.5f) < 0.07f && std::fabs(cv - 0.5f) < 0.3f) ||
                     (std::fabs(cv - 0.5f) < 0.07f && std::fabs(cu - 0.5f) < 0.3f);
            if (!on)
                return 0x00000000;
            switch (look) {
                case L::HUD_DIGIT_SHEET_GREY: return MapGenArgb(0.85f, 0.85f, 0.85f);
                case L::HUD_DIGIT_SHEET_RED: return MapGenArgb(0.95f, 0.3f, 0.28f);
                case L::HUD_DIGIT_SHEET_GREEN: return MapGenArgb(0.4f, 0.92f, 0.35f);
                case L::HUD_DIGIT_SHEET_GOLD: return MapGenArgb(0.95f, 0.88f, 0.25f);
                default: return MapGenArgb(0.98f, 0.98f, 0.96f);
            }
        }
        case L::HUD_COMBAT_STRIKE:
        case L::HUD_COMBAT_BOON: {
            // A disc in the middle: a dark steel one crossed by a light
            // slash, or a green one under a light chevron.
            if (r > 0.6f)
                return 0x00000000;
            if (r > 0.52f)
                return MapGenArgb(0.1f, 0.1f, 0.1f, 0.9f);
            if (look == L::HUD_COMBAT_STRIKE)
                return std::fabs(dx + dy) < 0.07f ? MapGenArgb(0.95f, 0.95f, 0.9f)
                                                  : MapGenArgb(0.35f + 0.1f * grain, 0.38f, 0.42f);
            const bool chevron = std::fabs(dy + 0.1f - std::fabs(dx)) < 0.07f && std::fabs(dx) < 0.3f;
            return chevron ? MapGenArgb(0.95f, 1.0f, 0.85f) : MapGenArgb(0.2f, 0.6f + 0.1f * grain, 0.25f);
        }
        case L::HUD_COMBAT_BOON_BESIDE:
        case L::HUD_COMBAT_CONDITION_BESIDE: {
            // Drawn at half its height: a round mark at the left (twice as
            // tall as wide here) and a faint band behind the digits.
            const bool boon = look == L::HUD_COMBAT_BOON_BESIDE;
            const float mx = (u - 0.2f) / 0.11f, my = (v - 0.5f) / 0.22f, mr = std::sqrt(mx * mx + my * my);
            if (mr < 0.85f) {
                const bool sign = boon ? std::fabs(mx) < 0.2f || std::fabs(my) < 0.2f : std::fabs(my) < 0.2f;
                if (sign && mr < 0.6f)
                    return MapGenArgb(0.98f, 0.96f, 0.9f);
                return boon ? MapGenArgb(0.25f, 0.62f, 0.3f) : MapGenArgb(0.55f, 0.15f + 0.05f * grain, 0.45f);
            }
            if (mr < 1.0f)
                return MapGenArgb(0.08f, 0.08f, 0.08f, 0.9f);
            if (u > 0.2f && std::fabs(v - 0.5f) < 0.2f)
                return boon ? MapGenArgb(0.25f, 0.62f, 0.3f, 0.4f) : MapGenArgb(0.55f, 0.15f, 0.45f, 0.4f);
            return 0x00000000;
        }
        case L::HUD_COMBAT_ICON_MASK:
            // Whole to the left, none to the right, a ramp between.
            return MapGenArgb(1, 1, 1, std::clamp((0.625f - u) * 4, 0.0f, 1.0f));
        case L::HUD_HEART: {
            // A heart of two lobes and a point, inside the active area.
            const float x = (u - 0.5f) * 2.3f, y = (0.45f - v) * 2.3f;
            const float f = (x * x + y * y - 1) * (x * x + y * y - 1) * (x * x + y * y - 1) - x * x * y * y * y;
            return f < 0 ? MapGenArgb(0.9f, 0.15f, 0.2f) : 0x00000000;
        }
        case L::HUD_EMBLEM: {
            if (r > 0.9f)
                return 0x00000000;
            const float b = r > 0.72f ? 0.85f : 0.4f + 0.2f * grain;
            return MapGenArgb(b, b * 0.8f, b * 0.4f);
        }
        default:
            break;
    }
    return 0xFFFFFFFF;
}

inline void MapGenUiHudPieces(std::vector<MapGenUiPiece>* pieces) {
    using L = MapGenUiLook;
    const MapGenUiPiece list[] = {
        // The bar's two halves (stretched over 1024 x 128 each), the backdrop and the glow.
        {0x30600, 256, 64, L::HUD_BAR},
        {0x30601, 256, 64, L::HUD_BAR},
        {0x30602, 256, 64, L::HUD_BACKDROP},
        {0x30603, 256, 64, L::HUD_GLOW},
        // The health orb: socket, liquid, tint, level line, mask, order.
        {197809, 128, 128, L::HUD_ORB_BASE},
        {197811, 128, 128, L::HUD_ORB_FILL},
        {197812, 8, 8, L::WHITE},
        {197813, 8, 8, L::WHITE},
        {197814, 128, 128, L::HUD_ORB_MASK},
        {197815, 128, 128, L::HUD_ORB_ORDER},
        // The endurance arc's groove and fill (its order is the pie's sweep).
        {198188, 128, 128, L::HUD_ARC_BACK},
        {198189, 128, 128, L::HUD_ARC_FILL},
        // The sweep over the HUD: the two pairs' bands and the order each
        // pair crosses them in, from the left.
        {0x304CF, 256, 64, L::HUD_SWEEP},
        {0x304D0, 256, 64, L::HUD_SWEEP},
        {0x304D1, 256, 8, L::HUD_SWEEP_ORDER},
        {0x304CC, 256, 64, L::HUD_SWEEP},
        {0x304CD, 256, 64, L::HUD_SWEEP},
        {0x304CE, 256, 8, L::HUD_SWEEP_ORDER},
        // The key prompt and the interact prompt's looks (each plain, then
        // hovered), the centre meter's back and fill.
        {0x305BA, 256, 128, L::HUD_PROMPT},
        {0x305BB, 256, 128, L::HUD_PROMPT_HOVER},
        {0x8FF8D, 256, 32, L::BAR_BACK},
        {0x8FF8C, 256, 16, L::BAR_FILL},
        // The death-penalty pictures.
        {197863, 128, 32, L::HUD_DEATH_PENALTY},
        // The experience bar: end cap, ornament, glow strip, glow, emblems,
        // the level-scaling arrows.
        {589817, 128, 32, L::CAP},
        {589818, 128, 32, L::CORNER},
        {589826, 128, 32, L::BUTTON_HOVER},
        {589819, 256, 16, L::HUD_GLOW},
        {610088, 32, 32, L::HUD_EMBLEM},
        {781285, 16, 16, L::HUD_EMBLEM},
        {589815, 32, 32, L::HUD_EMBLEM},
        // The player badge beside a name plate's name, the group icon after
        // its level and the VIP tiers' badges.
        {197427, 32, 32, L::HUD_EMBLEM},
        {197769, 16, 16, L::HUD_EMBLEM},
        {288081, 32, 32, L::HUD_EMBLEM},
        {288082, 32, 32, L::HUD_EMBLEM},
        {288083, 32, 32, L::HUD_EMBLEM},
        {288084, 32, 32, L::HUD_EMBLEM},
        {288085, 32, 32, L::HUD_EMBLEM},
        {198398, 16, 16, L::SORT_ARROW},
        {198399, 16, 16, L::SORT_ARROW},
        // The retro counters: lives and orbs icons, heart pictures, the bar's frame.
        {198503, 64, 64, L::HUD_HEART},
        {198498, 64, 64, L::HUD_EMBLEM},
        {198499, 64, 64, L::BEVEL},
        {198500, 64, 64, L::HUD_HEART},
        {198501, 64, 64, L::HUD_HEART},
        {198502, 64, 64, L::SHADE},
        {198537, 512, 32, L::BEVEL},
        // The profession displays: empty and full pips, the fill bar's
        // frame and fill, the Warrior's bases, bars (amber, as the display
        // draws them untinted), glows and state fill.
        {197770, 64, 64, L::BEVEL},
        {197771, 64, 64, L::HUD_EMBLEM},
        {197780, 64, 64, L::BEVEL},
        {197781, 64, 64, L::HUD_EMBLEM},
        {197776, 256, 64, L::BAR_BACK},
        {197777, 256, 64, L::BAR_FILL},
        {197782, 256, 64, L::BAR_BACK},
        {637087, 256, 64, L::BAR_BACK},
        {637096, 256, 64, L::BAR_FILL},
        {197783, 256, 64, L::BAR_EMBER},
        {197784, 256, 64, L::BAR_EMBER},
        {197785, 256, 64, L::BAR_EMBER},
        {197786, 256, 64, L::HUD_GLOW},
        {197787, 256, 64, L::HUD_GLOW},
        {197788, 256, 64, L::HUD_GLOW},
        // The pet bar's frame and health fill.
        {198127, 256, 64, L::BEVEL},
        {198128, 256, 64, L::BAR_FILL},
        // The Reckoner's energy bar (base, the legends' energies, the fill's
        // edge, the percentage's highlight, the chevrons, the end caps), its
        // legend slots' light (their frame is the skill image's empty icon,
        // whose look the skill bars' goldens keep), the swap button's flash
        // (its picture is among the interface's pieces already), and the
        // legends' icons.
        {589716, 256, 32, L::BAR_BACK},
        {589722, 32, 32, L::HUD_GLOW},
        {589723, 256, 128, L::BAR_FILL},
        {589724, 256, 128, L::BAR_FILL},
        {589725, 256, 128, L::BAR_FILL},
        {589726, 256, 128, L::BAR_FILL},
        {589727, 256, 128, L::BAR_FILL},
        {589734, 64, 32, L::SHADE},
        {589719, 16, 16, L::HUD_EMBLEM},
        {589720, 16, 16, L::BEVEL},
        {589721, 16, 16, L::HUD_GLOW},
        {589718, 64, 16, L::BEVEL},
        {348980, 64, 64, L::HUD_GLOW},
        {589733, 64, 64, L::HUD_GLOW},
        {589735, 64, 64, L::HUD_EMBLEM},
        {589736, 64, 64, L::HUD_EMBLEM},
        {589737, 64, 64, L::HUD_EMBLEM},
        {589738, 64, 64, L::HUD_EMBLEM},
        {589739, 64, 64, L::HUD_EMBLEM},
        // The mode HUD's bar halves, the hub button's looks.
        {0x30605, 256, 64, L::HUD_BAR},
        {0x30606, 256, 64, L::HUD_BAR},
        {197017, 64, 64, L::HUD_EMBLEM},
        {197018, 64, 64, L::HUD_GLOW},
        {197019, 64, 64, L::BEVEL},
        // The Ranger's gauge: its base, fill and two tops.
        {637097, 128, 128, L::BEVEL},
        {637098, 128, 128, L::BAR_FILL},
        {637101, 128, 128, L::SHADE},
        {637102, 128, 128, L::HUD_GLOW},
    };
    pieces->insert(pieces->end(), std::begin(list), std::end(list));
    for (uint32_t id : {0x305B2u, 0x305B6u, 0x305B8u, 0x305BDu, 0x305BFu, 0x305C1u, 0x305C3u, 0x305C5u, 0x305C7u,
                        0x46B9Au}) {
        pieces->push_back({id, 256, 128, L::HUD_PROMPT});
        pieces->push_back({id + 1, 256, 128, L::HUD_PROMPT_HOVER});
    }
    for (uint32_t digit = 0; digit < 10; ++digit)
        pieces->push_back({198504 + digit, 64, 64, static_cast<L>(static_cast<uint32_t>(L::HUD_DIGIT_0) + digit)});
    // The combat text's digit sheets.
    pieces->push_back({MapGenUiPacked(16974633), 256, 256, L::HUD_DIGIT_SHEET_WHITE});
    pieces->push_back({MapGenUiPacked(16974634), 256, 256, L::HUD_DIGIT_SHEET_GOLD});
    pieces->push_back({MapGenUiPacked(16974635), 256, 256, L::HUD_DIGIT_SHEET_GREEN});
    pieces->push_back({MapGenUiPacked(16974636), 256, 256, L::HUD_DIGIT_SHEET_RED});
    pieces->push_back({MapGenUiPacked(16974637), 256, 256, L::HUD_DIGIT_SHEET_GREY});
    pieces->push_back({MapGenUiPacked(16974638), 256, 256, L::HUD_DIGIT_SHEET_GOLD});
    // Its icons: the strikes' marks, the boons' (compact, then beside the
    // digits), the conditions' and the mask of those beside the digits.
    for (uint32_t id : {16974640u, 16974641u, 17068180u})
        pieces->push_back({MapGenUiPacked(id), 128, 128, L::HUD_COMBAT_STRIKE});
    for (uint32_t id : {16974642u, 17086071u})
        pieces->push_back({MapGenUiPacked(id), 128, 128, L::HUD_COMBAT_BOON});
    for (uint32_t id : {17127742u, 17127743u})
        pieces->push_back({MapGenUiPacked(id), 128, 128, L::HUD_COMBAT_BOON_BESIDE});
    for (uint32_t id : {17127736u, 17127737u, 17127738u, 17127740u, 17127741u, 17474428u})
        pieces->push_back({MapGenUiPacked(id), 128, 128, L::HUD_COMBAT_CONDITION_BESIDE});
    pieces->push_back({MapGenUiPacked(17127744), 128, 128, L::HUD_COMBAT_ICON_MASK});
    // The pick-up notices' backdrop (their coin piles are the coin icons).
    pieces->push_back({MapGenUiPacked(16974609), 32, 32, L::BEVEL});
    // The world's trims along the screen's edges in the marked region: a
    // dark stone band, its texture 1024 x 64.
    pieces->push_back({MapGenUiPacked(17068193), 1024, 64, L::HUD_BAR});
}
