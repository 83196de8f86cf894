#pragma once
// vl2-mapgen's interface art: the textures the game controls, the game
// dialog's artwork tables, the load screen and the cursors name by file id,
// drawn by code (gradients, bevels, rings and value noise from a fixed
// seed) and written as DDS files in ARGB 8888 at the ids the client's code
// and tables name. The interface lays its art by texture coordinates, so
// the large pieces (dialog backgrounds, masks, title bars) are written
// smaller than the units they cover and stretched.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/ContentServer/ContentSet.h"
#include "tools/MapGen/MapGenArt.h"

enum class MapGenUiLook : uint8_t {
    BUTTON,        // a raised, light stone plate with a dark rim
    BUTTON_HOVER,  // a warm glow that lightens the plate
    BUTTON_PRESS,  // a shade that darkens it
    WHITE,         // opaque white
    PLATE_MASK,    // the push button's shape: opaque inside rounded corners
    // Wipe orders: a wipe reaches white texels first and black ones last.
    WIPE_ACROSS,   // from the left edge to the right
    WIPE_OUT,      // from the middle out to both ends
    WIPE_DOWN,     // from the top-left corner to the bottom-right
    SWEEP,         // the spinner's: clockwise from the top
    OUTLINE,       // a line two texels thick along the strip's middle, the same all along (it tiles)
    DIALOG,        // a dark, blue-grey stone ground, faintly translucent
    DIALOG_SOLID,  // the same stone, opaque (the loot window's, over the chat)
    // The mail window's ground, a base laid without edge masks: one texel
    // per unit from 30 units left of the window and 24 above its ground,
    // so the stone covers the 760 x 600 window and fades out past its
    // right and bottom edges as the masks fade the others'.
    DIALOG_MAIL,
    LETTER,        // a pale sheet of paper with faint ruled lines (the mail's read page)
    LETTER_ICON,   // a light envelope with its flap on a dark framed square
    MASK,          // a band that fades from opaque to clear across its height
    DIALOG_MASK,   // a dialog edge's band: opaque over its first three eighths, clear over its last, the fade between
    EDGE_MASK,     // the same upside down: opaque along its bottom row
    TITLE,         // a bronze bar
    CAP,           // the bar's rounded end
    CORNER,        // a gilt corner ornament in the bottom-right texels
    CLOSE,         // a round red button with a light cross
    CLOSE_HOVER,
    STRIP,         // the tab strip's and sidebar's darker backing
    LINE,          // a thin light line along the middle
    LINE_DOWN,     // the same line down the middle
    BAR_BACK,      // a progress bar's dark groove
    BAR_FILL,      // a progress bar's fill: light, tinted by the bar's colour
    BAR_EMBER,     // a bar's fill in its own colour: glowing amber, dark at its two ends
    BAR_MARK,      // the fill's bright end and the dividers
    RING,          // the busy spinner's ring
    FRAME_EDGE,    // the load screen's gilt frame strip (one colour)
    CHECK_ON,      // a check box, ticked
    CHECK_OFF,     // a check box, empty
    ARROW,         // the pointer
    CROSS,         // the other cursors: a ring with a cross
    ICON,          // a round emblem
    SPARK,         // a soft white glow, brightest at its centre (sparks and their sparkles)
    SKILL_MEND,    // the skills' and the item's icons: a green cross,
    SKILL_BOLT,    // a yellow bolt, an orange burst and a brown hide,
    SKILL_FLARE,   // each on a dark framed square
    ITEM_PELT,
    ITEM_SWORD,    // a steel blade with a gilt guard, and a spear: a long
    ITEM_SPEAR,    // brown shaft with a steel head, each leaning right
    SORT_ARROW,    // a list header's sort arrow: a light triangle pointing up
    PAGE_ARROW,    // a paged row's arrow: a light triangle pointing right in the right half
    COMPASS_CONE,  // the compass's view cone: a soft light wedge from the middle upward
    DISC,          // the pie's light round face, shaded toward its rim
    DISC_MASK,     // opaque inside the circle the square holds
    RADIUS,        // a thin dark line from the middle up to the top edge
    BEVEL,         // a framed well's rim: light outer texels, dark inner ones, clear inside
    SHADE,         // a soft shadow darkest at the bottom-left corner
    SKILL_FRAME,   // the skill icon's border: a gilt ring about the icon square (16-112 of 128)
    SKILL_SQUARE,  // opaque over the icon square, clear around it
    SKILL_SWEEP,   // the recharge sweep's order, clockwise from the top, three quarters opaque
    SKILL_GLOW,    // a faint light rim inside the icon square
    ITEM_FRAME,    // the item tooltip icon's border: a gilt ring just about its window (39-90 of 128)
    // A skill bar group's plate: a light band under one, two, three or five
    // slots (the rest of the texture is clear).
    PLATE_1,
    PLATE_2,
    PLATE_3,
    PLATE_5,
    INDICATOR,     // eight cells in a row, each a small light dot in its middle
    // The money meter's coins: a round coin with a darker rim, lit from the top.
    COIN_COPPER,
    COIN_GOLD,
    COIN_SILVER,
    // The agents' selection icons, inside the icon's content square
    // (texels 44-84 across, 48-87 down of 128): a light arrow pointing
    // down at the agent, and the hover mark's light ring about it.
    SELECT_ARROW,
    SELECT_RING,
    // The marker bang over an agent: an amber exclamation mark with a dark
    // rim; a task region's filled (gold) and unfilled (grey) marks.
    BANG,
    BANG_FILL,
    BANG_EMPTY,
    // The speech bubble's body (a rounded panel with a thin rim, light or
    // dark) and its tail (a wedge down to the left).
    BUBBLE,
    BUBBLE_DARK,
    BUBBLE_TAIL,
    BUBBLE_TAIL_DARK,
    // An attack target's mark: a ring with four ticks toward its middle,
    // red-orange, or light gold while it is targeted or hovered.
    TARGET_MARK,
    TARGET_MARK_HIGHLIGHT,
    // The conversation window, each written at the size it is drawn: the
    // line panel's shape (a rounded panel with a feathered rim about the
    // line, its answers and the portrait; the wipe reaches it from the
    // left), the answer list's faint ground (fading out to the right), the
    // timer's rounded groove and its amber fill (inside the groove), and
    // the miller's portrait (a floury bust in a gilt ring).
    CONV_PANEL,
    CONV_PANEL_MASK,
    CONV_ASPECT_0,  // the three aspects' faint glows over the panel: violet,
    CONV_ASPECT_1,  // blue and red, strongest at the top
    CONV_ASPECT_2,
    CONV_LIST_MASK,
    ANSWER_ICON,    // an answer's speech bubble: a light outline with three dots over a faint inside
    CONV_TIMER_GROOVE,
    CONV_TIMER_FILL,
    PORTRAIT_MILLER,
    // The kennel's companion portraits (256 texels, the middle shown): a
    // head in a ring over a dark ground, a grey wolf, a green drake and a
    // blue shark's fin over a wave; each in a grey ring, and lit in a gold
    // ring for the pet that is out.
    PET_WOLF,
    PET_WOLF_OUT,
    PET_DRAKE,
    PET_DRAKE_OUT,
    PET_SHARK,
    PET_SHARK_OUT,
    PET_EMPTY,  // the ring and ground alone: an empty slot
    // The pet details' rename button (64 texels, drawn over its middle
    // (20, 17)-(45, 55)): a bronze plate with a light quill, brighter
    // under the pointer, grey when disabled; clear outside the plate.
    PET_RENAME,
    PET_RENAME_HOVER,
    PET_RENAME_DISABLED,
    // The target frames: a dark translucent plate fading at its rim, and the
    // character's plate with a gilt ring where its portrait sits (texels
    // 0.69 across, 0.68 down, a twelfth of the width about it).
    TARGET_PLATE,
    TARGET_RING,
    // The buffs' icons on a dark framed square: a light orange chevron up
    // (Might), a red drop (Bleeding) and a green ring about a light core
    // (Regeneration).
    BUFF_MIGHT,
    BUFF_BLEEDING,
    BUFF_REGENERATION,
    // The damage trim's status glow: white, clear over its inner three
    // quarters and rising to opaque along its bottom row (the screen's edge).
    STATUS_GLOW,
    // The played map's loading art: a dusk sky over far hills, a lake and
    // the near shore's grass.
    LOAD_ART,
    // The combat HUD's (MapGenUiHudArt.h), kept last: the looks from
    // HUD_BAR on are drawn there.
    HUD_BAR,
    HUD_BACKDROP,
    HUD_GLOW,
    HUD_ORB_BASE,
    HUD_ORB_FILL,
    HUD_ORB_MASK,
    HUD_ORB_ORDER,
    HUD_ARC_BACK,
    HUD_ARC_FILL,
    HUD_SWEEP,
    HUD_SWEEP_ORDER,
    HUD_PROMPT,
    HUD_PROMPT_HOVER,
    HUD_DEATH_PENALTY,
    HUD_DIGIT_0,
    HUD_DIGIT_1,
    HUD_DIGIT_2,
    HUD_DIGIT_3,
    HUD_DIGIT_4,
    HUD_DIGIT_5,
    HUD_DIGIT_6,
    HUD_DIGIT_7,
    HUD_DIGIT_8,
    HUD_DIGIT_9,
    HUD_HEART,
    HUD_EMBLEM,
    // The combat text's digit sheets: 4 x 4 cells of 64 texels, the digits
    // in cells 0 to 9 and a plus in cell 13.
    HUD_DIGIT_SHEET_WHITE,
    HUD_DIGIT_SHEET_GREY,
    HUD_DIGIT_SHEET_RED,
    HUD_DIGIT_SHEET_GREEN,
    HUD_DIGIT_SHEET_GOLD,
    // The combat text's icons: a strike's mark (drawn whole), a boon's
    // (whole, and beside the digits at half height), a condition's (beside
    // the digits) and the mask that fades the last two out past the digits.
    HUD_COMBAT_STRIKE,
    HUD_COMBAT_BOON,
    HUD_COMBAT_BOON_BESIDE,
    HUD_COMBAT_CONDITION_BESIDE,
    HUD_COMBAT_ICON_MASK,
    // The quick-launch tray's (MapGenUiTrayArt.h): its fourteen icons and
    // the world-map button's, the backdrop, the pending-map marker and the
    // party button's three icons.
    TRAY_ICON_0,
    TRAY_WORLD_MAP = TRAY_ICON_0 + 14,
    TRAY_BACKDROP,
    TRAY_PENDING,
    TRAY_PARTY_SOLO,
    TRAY_PARTY_PARTY,
    TRAY_PARTY_SQUAD,
    // The popup notice's two icons.
    NOTICE_PLAIN,
    NOTICE_MARKED,
    // A hint's picture of a key: a light keycap the key's name is written on;
    // and the movement hint's: four keycaps, one above the middle of three,
    // where the movement keys' overlay writes their names.
    HINT_KEY,
    HINT_MOVEMENT_KEYS,
    // The world map's (MapGenUiMapArt.h): its items and its zoom bar's tick.
    MAP_HERO,
    MAP_DOT_HOSTILE,
    MAP_DOT_FRIEND,
    MAP_DOT_NEUTRAL,
    MAP_DOT_OWNED,
    MAP_TRAIL,
    MAP_PING,
    MAP_PULSE,
    MAP_POI,
    MAP_FLOOR_ARROW,
    MAP_CAMERA,
    MAP_TICK,
    MAP_NODE_ORE,
    MAP_NODE_WOOD,
    MAP_NODE_PLANT,
    MAP_SHRINE,
    MAP_FILTER,
    MAP_FILTER_HOVER,
    MAP_FILTER_PUSHED,
    MAP_CHEVRON,
    MAP_BAND,
    // The group-finding tab's (MapGenUiLfgArt.h), kept last.
    LFG_GROUP_PARTY,
    LFG_GROUP_SQUAD,
    LFG_GROUP_SMALL_SQUAD,
    LFG_NO_PROFESSION,
    LFG_LANGUAGE_0,
    LFG_LANGUAGE_2,
    LFG_LANGUAGE_3,
    LFG_LANGUAGE_4,
    LFG_CATEGORY_OPEN_WORLD,
    LFG_REASON_COAST,
    LFG_CATEGORY_DELVES,
};

struct MapGenUiPiece {
    uint32_t fileId;
    uint16_t width, height;
    MapGenUiLook look;
};

// A file id of the two-character form (the second character in the high half).
constexpr uint32_t MapGenUiPacked(uint32_t packed) { return (packed & 0xFFFF) + (packed >> 16) * 0xFF00 - 0xFF00FF; }

#include "tools/MapGen/MapGenUiHudArt.h"
#include "tools/MapGen/MapGenUiTrayArt.h"
#include "tools/MapGen/MapGenUiMapArt.h"
#include "tools/MapGen/MapGenUiLfgArt.h"

// The texel of a look at (u, v) in [0, 1], v down; 0xAARRGGBB.
inline uint32_t MapGenUiTexel(MapGenUiLook look, float u, float v, const CMapGenNoise& noise) {
    const float grain = noise.Fractal(u, v, 8, 4);
    const float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
    const auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
    const float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
    if (look >= MapGenUiLook::LFG_GROUP_PARTY)
        return MapGenUiLfgTexel(look, u, v, noise);
    if (look >= MapGenUiLook::MAP_HERO)
        return MapGenUiMapTexel(look, u, v, noise);
    if (look >= MapGenUiLook::TRAY_ICON_0)
        return MapGenUiTrayTexel(look, u, v, noise);
    if (look >= MapGenUiLook::HUD_BAR)
        return MapGenUiHudTexel(look, u, v, noise);
    switch (look) {
        case MapGenUiLook::BUTTON: {
            const float rim = edge < 0.04f ? 0.35f : edge < 0.09f ? 0.8f : 1.0f;
            const float light = mix(0.92f, 0.66f, v) * (0.9f + 0.1f * grain) * rim;
            return MapGenArgb(light * 0.98f, light * 0.9f, light * 0.72f);
        }
        case MapGenUiLook::BUTTON_HOVER:
            return MapGenArgb(1.0f, 0.92f, 0.7f, 0.35f * (1 - std::fabs(v - 0.5f)));
        case MapGenUiLook::BUTTON_PRESS:
            return MapGenArgb(0.1f, 0.08f, 0.05f, 0.35f);
        case MapGenUiLook::WHITE:
            return 0xFFFFFFFF;
        case MapGenUiLook::PLATE_MASK: {
            // Elliptic corners a tenth of the width and a fifth of the height.
            const float cu = std::fmax(0.0f, 0.1f - std::fmin(u, 1 - u)) / 0.1f;
            const float cv = std::fmax(0.0f, 0.2f - std::fmin(v, 1 - v)) / 0.2f;
            const float d = std::sqrt(cu * cu + cv * cv);
            return MapGenArgb(1, 1, 1, std::clamp((1 - d) * 6, 0.0f, 1.0f));
        }
        case MapGenUiLook::WIPE_ACROSS:
            return MapGenArgb(1 - u, 1 - u, 1 - u);
        case MapGenUiLook::WIPE_OUT: {
            const float order = 1 - std::fabs(2 * u - 1);
            return MapGenArgb(order, order, order);
        }
        case MapGenUiLook::WIPE_DOWN: {
            const float order = 1 - (u + v) / 2;
            return MapGenArgb(order, order, order);
        }
        case MapGenUiLook::SWEEP: {
            const float turn = std::atan2(dx, -dy) / 6.2831853f;
            const float order = 1 - (turn < 0 ? turn + 1 : turn);
            return MapGenArgb(order, order, order);
        }
        case MapGenUiLook::OUTLINE:
            // Laid as strips centred on a frame's edges: the line falls on the edge.
            return std::fabs(v - 0.5f) < 0.07f ? 0xFFFFFFFF : 0x00FFFFFF;
        case MapGenUiLook::DIALOG:
        case MapGenUiLook::DIALOG_SOLID: {
            const float g = 0.13f + 0.08f * grain;
            return MapGenArgb(g * 0.85f, g * 0.95f, g * 1.2f, look == MapGenUiLook::DIALOG ? 0.94f : 1.0f);
        }
        case MapGenUiLook::DIALOG_MAIL: {
            // The window's right edge at 30 + 760 units, its bottom at 24 + 600.
            const float x = u * 1024, y = v * 1024;
            const float fade = std::clamp((30 + 760 + 16 - x) / 32, 0.0f, 1.0f) *
                               std::clamp((24 + 600 + 16 - y) / 32, 0.0f, 1.0f);
            const float g = 0.13f + 0.08f * grain;
            return MapGenArgb(g * 0.85f, g * 0.95f, g * 1.2f, 0.94f * fade);
        }
        case MapGenUiLook::LETTER: {
            const float g = 0.86f + 0.06f * grain - 0.10f * (1 - std::fmin(1.0f, edge * 12));
            const bool ruled = v > 0.2f && std::fmod(v * 512, 32) < 1.5f;
            const float l = ruled ? g - 0.12f : g;
            return MapGenArgb(l, l * 0.95f, l * 0.82f);
        }
        case MapGenUiLook::LETTER_ICON: {
            if (edge < 0.06f)
                return MapGenArgb(0.55f, 0.45f, 0.25f);
            const bool paper = u > 0.16f && u < 0.84f && v > 0.28f && v < 0.72f;
            if (!paper)
                return MapGenArgb(0.12f, 0.12f, 0.14f);
            // The flap: a V from the top corners down to the middle.
            const float flap = 0.28f + (0.5f - std::fabs(u - 0.5f)) * 0.6f;
            const bool line = std::fabs(v - flap) < 0.03f;
            return line ? MapGenArgb(0.45f, 0.38f, 0.28f) : MapGenArgb(0.92f, 0.88f, 0.78f);
        }
        case MapGenUiLook::MASK:
            return MapGenArgb(1, 1, 1, 1 - v);
        case MapGenUiLook::DIALOG_MASK:
            // Laid as a band 128 units across a dialog's edge: the ground
            // fades out within 16 units of the edge and hides what lies
            // under the rest of the page (small tooltips too).
            return MapGenArgb(1, 1, 1, std::clamp((0.625f - v) * 4, 0.0f, 1.0f));
        case MapGenUiLook::EDGE_MASK:
            return MapGenArgb(1, 1, 1, v * v);
        case MapGenUiLook::STATUS_GLOW: {
            const float t = std::clamp((v - 0.75f) / 0.25f, 0.0f, 1.0f);
            return MapGenArgb(1, 1, 1, t * t);
        }
        case MapGenUiLook::LOAD_ART: {
            const float far = 0.52f - 0.06f * std::sin(u * 7.0f + 1.3f) - 0.04f * std::sin(u * 17.0f) - 0.03f * grain;
            const float near = 0.62f - 0.05f * std::sin(u * 4.0f + 0.4f) - 0.02f * grain;
            if (v < far) {
                const float t = v / far;  // the sky: deep blue above, warm at the hills
                return MapGenArgb(mix(0.16f, 0.93f, t), mix(0.2f, 0.62f, t), mix(0.42f, 0.4f, t));
            }
            if (v < near) {
                const float shade = 0.8f + 0.2f * grain;
                return MapGenArgb(0.22f * shade, 0.27f * shade, 0.34f * shade);
            }
            if (v < 0.78f) {
                const float ripple = 0.9f + 0.1f * std::sin(v * 220.0f + grain * 6.0f);
                return MapGenArgb(0.34f * ripple, 0.45f * ripple, 0.62f * ripple);
            }
            const float g = 0.75f + 0.25f * grain;
            return MapGenArgb(0.2f * g, mix(0.42f, 0.3f, (v - 0.78f) / 0.22f) * g, 0.12f * g);
        }
        case MapGenUiLook::TITLE: {
            const float b = mix(0.62f, 0.32f, v) * (0.9f + 0.1f * grain);
            return MapGenArgb(b * 1.0f, b * 0.74f, b * 0.42f);
        }
        case MapGenUiLook::CAP: {
            const float b = mix(0.62f, 0.32f, v);
            return MapGenArgb(b, b * 0.74f, b * 0.42f, u < 0.8f ? 1.0f : std::fmax(0.0f, (1 - u) * 5));
        }
        case MapGenUiLook::CORNER: {
            const bool on = u > 0.72f && v > 0.72f && (u > 0.9f || v > 0.9f || std::fabs(u - v) < 0.05f);
            return on ? MapGenArgb(0.85f, 0.68f, 0.32f) : 0x00000000;
        }
        case MapGenUiLook::CLOSE:
        case MapGenUiLook::CLOSE_HOVER: {
            if (r > 0.9f)
                return 0x00000000;
            const bool cross = std::fabs(dx - dy) < 0.07f || std::fabs(dx + dy) < 0.07f;
            if (cross && r < 0.6f)
                return MapGenArgb(0.95f, 0.92f, 0.85f);
            const float red = look == MapGenUiLook::CLOSE_HOVER ? 0.9f : 0.65f;
            return MapGenArgb(red * (1.1f - 0.4f * v), 0.14f, 0.1f);
        }
        case MapGenUiLook::STRIP: {
            const float g = 0.09f + 0.05f * grain;
            return MapGenArgb(g, g * 1.05f, g * 1.3f, 0.95f);
        }
        case MapGenUiLook::LINE:
            return MapGenArgb(0.75f, 0.62f, 0.38f, std::fmax(0.0f, 1 - std::fabs(v - 0.5f) * 6));
        case MapGenUiLook::LINE_DOWN:
            return MapGenArgb(0.75f, 0.62f, 0.38f, std::fmax(0.0f, 1 - std::fabs(u - 0.5f) * 6));
        case MapGenUiLook::BAR_BACK:
            return MapGenArgb(0.2f, 0.18f, 0.16f, 0.9f);
        case MapGenUiLook::BAR_FILL: {
            const float b = mix(1.0f, 0.72f, v) * (0.94f + 0.06f * grain);
            return MapGenArgb(b, b, b);
        }
        case MapGenUiLook::BAR_EMBER: {
            const float b = mix(1.0f, 0.62f, v) * (0.92f + 0.08f * grain) * (u < 0.03f || u > 0.97f ? 0.35f : 1.0f);
            return MapGenArgb(0.96f * b, 0.56f * b, 0.14f * b);
        }
        case MapGenUiLook::BAR_MARK:
            return MapGenArgb(1, 1, 0.9f, std::fmax(0.0f, 1 - std::fabs(u - 0.5f) * 3));
        case MapGenUiLook::SELECT_ARROW:
        case MapGenUiLook::SELECT_RING: {
            // (a, b) across the content square, 0 to 1.
            const float a = (u * 128 - 44) / 40, b = (v * 128 - 48) / 39;
            if (a < 0 || a > 1 || b < 0 || b > 1)
                return 0;
            if (look == MapGenUiLook::SELECT_RING) {
                const float ra = std::sqrt((a - 0.5f) * (a - 0.5f) + (b - 0.5f) * (b - 0.5f)) * 2;
                const float ring = std::fmax(0.0f, 1 - std::fabs(ra - 0.85f) * 10);
                return MapGenArgb(1, 1, 1, ring);
            }
            // Wide at the top, its point at the bottom.
            const float half = 0.45f * (1 - b);
            const float inside = std::fabs(a - 0.5f) <= half && b >= 0.1f ? 1.0f : 0.0f;
            const float rim = std::fabs(a - 0.5f) > half - 0.06f || b < 0.16f ? 0.55f : 1.0f;
            return MapGenArgb(rim, rim, rim, inside);
        }
        case MapGenUiLook::BANG:
        case MapGenUiLook::BANG_FILL:
        case MapGenUiLook::BANG_EMPTY: {
            // The mark's stroke (narrowing downward) and its dot, each with
            // a dark rim about it.
            const float half = 0.13f - 0.06f * std::clamp((v - 0.1f) / 0.52f, 0.0f, 1.0f);
            const float stroke = std::fmax(std::fabs(u - 0.5f) - half, std::fmax(0.1f - v, v - 0.62f));
            const float dot = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.8f) * (v - 0.8f)) - 0.1f;
            const float inside = std::fmin(stroke, dot);
            if (inside > 0.045f)
                return 0;
            float r0 = 1.0f, g0 = 0.78f, b0 = 0.18f;
            if (look == MapGenUiLook::BANG_FILL)
                r0 = 1.0f, g0 = 0.9f, b0 = 0.35f;
            else if (look == MapGenUiLook::BANG_EMPTY)
                r0 = g0 = b0 = 0.55f;
            const float shade = 0.8f + 0.2f * (1 - v);
            if (inside > 0)
                return MapGenArgb(0.12f, 0.08f, 0.03f, 0.95f);
            return MapGenArgb(r0 * shade, g0 * shade, b0 * shade);
        }
        case MapGenUiLook::BUBBLE:
        case MapGenUiLook::BUBBLE_DARK: {
            // Corners a sixth of each side, feathered; a rim inside the edge.
            const float cu = std::fmax(0.0f, 0.16f - std::fmin(u, 1 - u)) / 0.16f;
            const float cv = std::fmax(0.0f, 0.16f - std::fmin(v, 1 - v)) / 0.16f;
            const float d = std::sqrt(cu * cu + cv * cv);
            const float alpha = std::clamp((1 - d) * 10, 0.0f, 1.0f);
            const bool rim = d > 0.8f || edge < 0.02f;
            const bool dark = look == MapGenUiLook::BUBBLE_DARK;
            const float g = dark ? (rim ? 0.7f : 0.12f + 0.04f * grain) : (rim ? 0.25f : 0.96f - 0.06f * v);
            return MapGenArgb(g, g, g * (dark ? 1.1f : 0.97f), alpha * (dark ? 0.9f : 0.95f));
        }
        case MapGenUiLook::TARGET_MARK:
        case MapGenUiLook::TARGET_MARK_HIGHLIGHT: {
            const float ring = std::fmax(0.0f, 1 - std::fabs(r - 0.62f) * 14);
            const bool tick = (std::fabs(dx) < 0.03f || std::fabs(dy) < 0.03f) && r > 0.3f && r < 0.56f;
            const float a = std::fmax(ring, tick ? 1.0f : 0.0f);
            if (look == MapGenUiLook::TARGET_MARK_HIGHLIGHT)
                return MapGenArgb(1.0f, 0.92f, 0.5f, a);
            return MapGenArgb(0.95f, 0.4f, 0.2f, a * 0.9f);
        }
        case MapGenUiLook::BUBBLE_TAIL:
        case MapGenUiLook::BUBBLE_TAIL_DARK: {
            // From the top edge between 0.2 and 0.8 down to a point at (0.25, 1).
            const float left = 0.2f + 0.05f * v, right = 0.8f - 0.55f * v;
            if (u < left || u > right)
                return 0;
            const bool rim = u - left < 0.06f || right - u < 0.06f;
            const bool dark = look == MapGenUiLook::BUBBLE_TAIL_DARK;
            const float g = dark ? (rim ? 0.7f : 0.12f) : (rim ? 0.25f : 0.92f);
            return MapGenArgb(g, g, g * (dark ? 1.1f : 0.97f), dark ? 0.9f : 0.95f);
        }
        default:
            break;
        case MapGenUiLook::RING: {
            const float a = std::fmax(0.0f, 1 - std::fabs(r - 0.72f) * 8);
            const float angle = std::atan2(dy, dx) / 6.2831853f + 0.5f;
            return MapGenArgb(0.95f, 0.8f, 0.45f, a * (0.25f + 0.75f * angle));
        }
        case MapGenUiLook::FRAME_EDGE:
            // One colour: the load screen lays each strip at a random offset.
            return MapGenArgb(0.78f, 0.62f, 0.36f);
        case MapGenUiLook::CHECK_ON:
        case MapGenUiLook::CHECK_OFF: {
            if (edge < 0.2f)
                return 0x00000000;
            if (edge < 0.27f)
                return MapGenArgb(0.8f, 0.7f, 0.5f);
            const bool tick = look == MapGenUiLook::CHECK_ON && edge > 0.3f &&
                              ((u <= 0.45f && std::fabs(v - (u + 0.2f)) < 0.07f) ||
                               (u > 0.45f && std::fabs(v - (1.1f - u)) < 0.07f));
            return tick ? MapGenArgb(0.95f, 0.9f, 0.7f) : MapGenArgb(0.1f, 0.1f, 0.12f, 0.9f);
        }
        case MapGenUiLook::ARROW: {
            // A pointer from the top-left corner: inside the wedge, a light
            // body with a dark rim.
            const float x = u * 32, y = v * 32;
            const bool in = x <= y * 0.62f && x + y * 0.3f <= 22 && y <= 26;
            const bool inner = x <= y * 0.62f - 1.6f && x + y * 0.3f <= 20 && y <= 24 && x >= 1.2f;
            return in ? (inner ? MapGenArgb(0.97f, 0.95f, 0.88f) : MapGenArgb(0.1f, 0.08f, 0.05f)) : 0x00000000;
        }
        case MapGenUiLook::CROSS: {
            const bool ring = std::fabs(r - 0.55f) < 0.08f;
            const bool cross = (std::fabs(dx) < 0.04f || std::fabs(dy) < 0.04f) && r < 0.8f && r > 0.2f;
            return ring || cross ? MapGenArgb(0.97f, 0.95f, 0.88f) : 0x00000000;
        }
        case MapGenUiLook::COMPASS_CONE: {
            // 45 degrees either side of straight up, fading out to the edge.
            const float up = -dy, side = std::fabs(dx);
            if (!(up > 0.0f) || side > up || r > 1.0f)
                return 0x00000000;
            const float a = 0.6f * (1.0f - r) * std::fmin(1.0f, (up - side) * 12.0f);
            return MapGenArgb(1.0f, 0.96f, 0.8f, a);
        }
        case MapGenUiLook::PAGE_ARROW: {
            // Over the texels 30 to 60 across; the left arrow is it turned half round.
            const float h = (u - 0.47f) / 0.47f;
            const bool in = h > 0.2f && h < 0.8f && std::fabs(v - 0.5f) < (0.8f - h) * 0.5f;
            return in ? MapGenArgb(0.95f, 0.88f, 0.66f) : 0x00000000;
        }
        case MapGenUiLook::SORT_ARROW: {
            const bool in = v > 0.2f && v < 0.8f && std::fabs(dx) < (v - 0.2f) * 0.75f;
            return in ? MapGenArgb(0.95f, 0.88f, 0.66f) : 0x00000000;
        }
        case MapGenUiLook::DISC: {
            const float b = (0.98f - 0.3f * r * r) * (0.94f + 0.06f * grain);
            return r > 1 ? 0x00000000 : MapGenArgb(b, b, b);
        }
        case MapGenUiLook::DISC_MASK:
            return MapGenArgb(1, 1, 1, std::clamp((1 - r) * 40, 0.0f, 1.0f));
        case MapGenUiLook::RADIUS:
            return v < 0.5f && std::fabs(dx) < 0.008f ? MapGenArgb(0.1f, 0.08f, 0.05f) : 0x00000000;
        case MapGenUiLook::BEVEL:
            return edge < 0.07f ? MapGenArgb(0.7f, 0.6f, 0.42f) : edge < 0.19f ? MapGenArgb(0.08f, 0.07f, 0.06f)
                                                                              : 0x00000000;
        case MapGenUiLook::SHADE:
            return MapGenArgb(0, 0, 0, 0.35f * std::fmax(0.0f, 1 - std::sqrt(u * u + (1 - v) * (1 - v))));
        case MapGenUiLook::SKILL_FRAME: {
            const float d = std::fmax(std::fabs(dx), std::fabs(dy));
            return d > 0.36f && d < 0.4f ? MapGenArgb(0.72f, 0.6f, 0.38f) : 0x00000000;
        }
        case MapGenUiLook::ITEM_FRAME: {
            const float d = std::fmax(std::fabs(dx), std::fabs(dy));
            return d > 0.2f && d < 0.235f ? MapGenArgb(0.72f, 0.6f, 0.38f) : 0x00000000;
        }
        case MapGenUiLook::SKILL_SQUARE:
            return std::fmax(std::fabs(dx), std::fabs(dy)) < 0.375f ? 0xFFFFFFFF : 0x00FFFFFF;
        case MapGenUiLook::SKILL_SWEEP: {
            const float turn = std::atan2(dx, -dy) / 6.2831853f;
            const float order = 1 - (turn < 0 ? turn + 1 : turn);
            return std::fmax(std::fabs(dx), std::fabs(dy)) < 0.375f ? MapGenArgb(order, order, order, 0.75f)
                                                                     : 0x00000000;
        }
        case MapGenUiLook::SKILL_GLOW: {
            const float d = std::fmax(std::fabs(dx), std::fabs(dy));
            return d > 0.33f && d < 0.375f ? MapGenArgb(1, 1, 0.85f, 0.35f) : 0x00FFFFFF;
        }
        case MapGenUiLook::INDICATOR: {
            const float cu = u * 8 - std::floor(u * 8) - 0.5f;
            return cu * cu + dy * dy < 0.012f ? MapGenArgb(0.95f, 0.9f, 0.7f) : 0x00000000;
        }
        case MapGenUiLook::PLATE_1:
        case MapGenUiLook::PLATE_2:
        case MapGenUiLook::PLATE_3:
        case MapGenUiLook::PLATE_5: {
            // The slots' span of the texture: from texel 8 to the group's end.
            const float end = look == MapGenUiLook::PLATE_1   ? 60.0f / 128
                              : look == MapGenUiLook::PLATE_2 ? 114.0f / 128
                              : look == MapGenUiLook::PLATE_3 ? 166.0f / 256
                                                              : 272.0f / 512;
            const float start = look == MapGenUiLook::PLATE_3 ? 8.0f / 256
                                : look == MapGenUiLook::PLATE_5 ? 8.0f / 512
                                                                : 8.0f / 128;
            if (u < start - 0.01f || u > end + 0.01f)
                return 0x00000000;
            const float g = 0.5f + 0.1f * grain;
            return MapGenArgb(g, g, g, 0.55f);
        }
        case MapGenUiLook::ICON: {
            if (r > 0.95f)
                return 0x00000000;
            const float b = (r > 0.82f ? 0.8f : 0.45f + 0.3f * grain) * (1.1f - 0.4f * v);
            return MapGenArgb(b * 0.6f, b * 0.75f, b);
        }
        case MapGenUiLook::SPARK: {
            const float a = std::clamp(1 - r, 0.0f, 1.0f);
            return MapGenArgb(1, 1, 1, a * a);
        }
        case MapGenUiLook::COIN_COPPER:
        case MapGenUiLook::COIN_GOLD:
        case MapGenUiLook::COIN_SILVER: {
            if (r > 0.95f)
                return 0x00000000;
            const float red = look == MapGenUiLook::COIN_GOLD ? 0.88f : look == MapGenUiLook::COIN_SILVER ? 0.7f : 0.73f;
            const float green = look == MapGenUiLook::COIN_GOLD ? 0.75f : look == MapGenUiLook::COIN_SILVER ? 0.7f : 0.4f;
            const float blue = look == MapGenUiLook::COIN_GOLD ? 0.29f : look == MapGenUiLook::COIN_SILVER ? 0.72f : 0.13f;
            const float light = (r > 0.75f ? 0.65f : 1.0f) * (1.25f - 0.5f * v) * (0.92f + 0.08f * grain);
            return MapGenArgb(std::fmin(red * light, 1.0f), std::fmin(green * light, 1.0f),
                              std::fmin(blue * light, 1.0f));
        }
        case MapGenUiLook::CONV_PANEL:
        case MapGenUiLook::CONV_PANEL_MASK: {
            // Texels of a 1024 x 512 panel: x 110-960, y 4-380, corners of 40.
            const float x = u * 1024, y = v * 512;
            const float qx = std::fmax(0.0f, std::fmax(110 + 40 - x, x - (960 - 40)));
            const float qy = std::fmax(0.0f, std::fmax(4 + 40 - y, y - (380 - 40)));
            const float inner = std::fmin(0.0f, std::fmax(std::fmax(110 + 40 - x, x - (960 - 40)),
                                                          std::fmax(4 + 40 - y, y - (380 - 40))));
            const float outside = std::sqrt(qx * qx + qy * qy) + inner - 40;  // < 0 inside
            if (look == MapGenUiLook::CONV_PANEL_MASK) {
                const float alpha = std::clamp(0.5f - outside / 1.5f, 0.0f, 1.0f);
                return MapGenArgb(1 - u * 0.9f, 1 - u * 0.9f, 1 - u * 0.9f, alpha);
            }
            // A bronze rim 3 texels wide inside the edge, a darker line within it.
            if (outside > -3.5f)
                return MapGenArgb(0.66f * (1.1f - 0.4f * v), 0.5f * (1.1f - 0.4f * v), 0.27f * (1.1f - 0.4f * v));
            if (outside > -5.5f)
                return MapGenArgb(0.05f, 0.05f, 0.07f, 0.96f);
            const float g = (0.15f - 0.05f * v) + 0.06f * grain;
            return MapGenArgb(g * 0.85f, g * 0.95f, g * 1.2f, 0.93f);
        }
        case MapGenUiLook::CONV_ASPECT_0:
        case MapGenUiLook::CONV_ASPECT_1:
        case MapGenUiLook::CONV_ASPECT_2: {
            const float a = 0.22f * (1 - v) + 0.04f;
            if (look == MapGenUiLook::CONV_ASPECT_0)
                return MapGenArgb(0.7f, 0.45f, 0.95f, a);
            if (look == MapGenUiLook::CONV_ASPECT_1)
                return MapGenArgb(0.4f, 0.65f, 1.0f, a);
            return MapGenArgb(1.0f, 0.35f, 0.25f, a);
        }
        case MapGenUiLook::ANSWER_ICON: {
            // 64 texels: a bubble (an ellipse about (0.5, 0.45)) with a tail at its lower left.
            const float ex = (u - 0.5f) / 0.4f, ey = (v - 0.44f) / 0.32f;
            const float e = std::sqrt(ex * ex + ey * ey);
            const float tail = (u > 0.22f && u < 0.42f && v > 0.68f && v < 0.9f && u - 0.22f < (0.9f - v) * 0.9f)
                                   ? 1.0f : 0.0f;
            const bool dot = std::fabs(v - 0.44f) < 0.06f &&
                             (std::fabs(u - 0.32f) < 0.06f || std::fabs(u - 0.5f) < 0.06f || std::fabs(u - 0.68f) < 0.06f);
            if (dot || std::fabs(e - 1) < 0.12f || (tail > 0 && e > 0.88f))
                return MapGenArgb(0.93f, 0.88f, 0.74f);
            if (e < 1 || tail > 0)
                return MapGenArgb(0.2f, 0.24f, 0.34f, 0.3f);
            return 0x00000000;
        }
        case MapGenUiLook::CONV_LIST_MASK: {
            // 1024 texels square, of which the list shows its top-left share.
            const float x = u * 1024;
            const auto ramp = [](float a, float b, float t) { return std::clamp((t - a) / (b - a), 0.0f, 1.0f); };
            return MapGenArgb(1, 1, 1, 0.3f * ramp(0, 90, x) * (1 - ramp(420, 700, x)));
        }
        case MapGenUiLook::CONV_TIMER_GROOVE:
        case MapGenUiLook::CONV_TIMER_FILL: {
            // 512 x 32: a bar with round ends; the fill sits two texels inside.
            const bool fill = look == MapGenUiLook::CONV_TIMER_FILL;
            const float x = u * 512, y = v * 32, inset = fill ? 7.0f : 4.0f, radius = 16 - inset;
            const float cx = std::clamp(x, 16.0f, 496.0f);
            const float d = std::sqrt((x - cx) * (x - cx) + (y - 16) * (y - 16)) - radius;
            const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (fill) {
                const float b = (1.05f - 0.5f * std::fabs(y - 13) / 9) * (0.94f + 0.06f * grain);
                return MapGenArgb(std::fmin(1.0f, 0.98f * b), 0.7f * b, 0.24f * b, alpha);
            }
            const float rim = d > -2 ? 0.55f : 0.1f + 0.04f * grain;
            return MapGenArgb(rim * 0.95f, rim * 0.8f, rim * 0.55f, alpha * (d > -2 ? 1.0f : 0.85f));
        }
        case MapGenUiLook::PET_WOLF:
        case MapGenUiLook::PET_WOLF_OUT:
        case MapGenUiLook::PET_DRAKE:
        case MapGenUiLook::PET_DRAKE_OUT:
        case MapGenUiLook::PET_SHARK:
        case MapGenUiLook::PET_SHARK_OUT:
        case MapGenUiLook::PET_EMPTY: {
            const unsigned index = static_cast<unsigned>(look) - static_cast<unsigned>(MapGenUiLook::PET_WOLF);
            const unsigned pet = index / 2;
            const bool out = index % 2 == 1;
            // The part shown is r < 0.46 about the middle.
            if (r > 0.46f)
                return 0x00000000;
            if (r > 0.41f) {
                const float g = 0.75f + 0.25f * (1 - v);
                return out ? MapGenArgb(0.92f * g, 0.74f * g, 0.3f * g) : MapGenArgb(0.5f * g, 0.54f * g, 0.6f * g);
            }
            const float light = (out ? 1.0f : 0.8f) * (0.9f + 0.1f * grain);
            const float x = u - 0.5f, y = v - 0.5f;
            bool body = false;
            if (pet == 0) {
                // A wolf's head, two ears and a lighter snout.
                const float hx = x / 0.12f, hy = (y - 0.02f) / 0.1f;
                const float ear = std::fabs(std::fabs(x) - 0.08f);
                body = hx * hx + hy * hy < 1 || (y < -0.04f && y > -0.16f && ear < (y + 0.16f) * 0.35f);
                const float sx = x / 0.06f, sy = (y - 0.1f) / 0.05f;
                if (sx * sx + sy * sy < 1)
                    return MapGenArgb(0.82f * light, 0.8f * light, 0.76f * light);
                if (body)
                    return MapGenArgb(0.52f * light, 0.53f * light, 0.56f * light);
            } else if (pet == 1) {
                // A drake's head with two horns swept back.
                const float hx = x / 0.1f, hy = (y - 0.03f) / 0.12f;
                const float horn = std::fabs(std::fabs(x) - 0.06f - (-y - 0.05f) * 0.5f);
                body = hx * hx + hy * hy < 1 || (y < -0.05f && y > -0.17f && horn < 0.02f);
                if (body)
                    return MapGenArgb(0.3f * light, 0.6f * light, 0.3f * light);
            } else if (pet == 2) {
                // A shark's fin over a wave.
                const float wave = 0.08f + 0.025f * std::sin(u * 40.0f);
                if (y > wave && y < wave + 0.05f)
                    return MapGenArgb(0.35f * light, 0.6f * light, 0.8f * light);
                body = y < wave && y > -0.15f && x > -0.1f + (wave - y) * 0.2f && x < 0.08f - (wave - y) * 0.6f;
                if (body)
                    return MapGenArgb(0.42f * light, 0.5f * light, 0.62f * light);
            }
            const float ground = (0.3f - 0.14f * r) * (0.9f + 0.1f * grain);
            return MapGenArgb(ground * 0.7f, ground * 0.8f, ground * 1.0f);
        }
        case MapGenUiLook::PET_RENAME:
        case MapGenUiLook::PET_RENAME_HOVER:
        case MapGenUiLook::PET_RENAME_DISABLED: {
            const float x0 = 20 / 64.0f, x1 = 45 / 64.0f, y0 = 17 / 64.0f, y1 = 55 / 64.0f;
            if (u < x0 || u > x1 || v < y0 || v > y1)
                return 0x00000000;
            const float pu = (u - x0) / (x1 - x0), pv = (v - y0) / (y1 - y0);
            const bool rim = std::fmin(std::fmin(pu, 1 - pu), std::fmin(pv, 1 - pv)) < 0.1f;
            // The quill: a slanted stroke from the bottom-left to the top-right.
            const bool quill = std::fabs((1 - pv) - pu) < 0.09f && pu > 0.2f && pu < 0.85f;
            const float light = look == MapGenUiLook::PET_RENAME_HOVER ? 1.15f : 1.0f;
            if (look == MapGenUiLook::PET_RENAME_DISABLED) {
                const float g = rim ? 0.25f : quill ? 0.6f : 0.4f;
                return MapGenArgb(g, g, g);
            }
            if (quill)
                return MapGenArgb(std::fmin(1.0f, 0.95f * light), std::fmin(1.0f, 0.92f * light), 0.85f);
            const float g = (rim ? 0.45f : 0.75f - 0.2f * pv) * (0.9f + 0.1f * grain) * light;
            return MapGenArgb(std::fmin(1.0f, g * 0.95f), g * 0.7f, g * 0.4f);
        }
        case MapGenUiLook::PORTRAIT_MILLER: {
            // 256 texels: a ring at 0.88-0.95 of the radius, inside a warm
            // ground, a head and a cap above shoulders in a floury smock.
            if (r > 0.95f)
                return 0x00000000;
            if (r > 0.88f) {
                const float g = 0.75f + 0.25f * (1 - v);
                return MapGenArgb(0.82f * g, 0.64f * g, 0.3f * g, std::clamp((0.95f - r) * 60, 0.0f, 1.0f));
            }
            const float hx = (u - 0.5f) / 0.15f, hy = (v - 0.44f) / 0.19f;
            const float bx = (u - 0.5f) / 0.4f, by = (v - 1.02f) / 0.36f;
            const float capx = (u - 0.5f) / 0.19f, capy = (v - 0.3f) / 0.1f;
            const float light = 0.9f + 0.1f * grain;
            if (capx * capx + capy * capy < 1 && v < 0.33f)
                return MapGenArgb(0.86f * light, 0.83f * light, 0.76f * light);
            if (hx * hx + hy * hy < 1) {
                const float ex = std::fabs(std::fabs(u - 0.5f) - 0.055f), ey = std::fabs(v - 0.42f);
                if (ex * ex + ey * ey < 0.018f * 0.018f)
                    return MapGenArgb(0.16f, 0.1f, 0.07f);
                if (std::fabs(u - 0.5f) < 0.07f && std::fabs(v - 0.53f) < 0.012f)
                    return MapGenArgb(0.55f, 0.3f, 0.24f);
                const float shade = 1.0f - 0.25f * std::fmax(0.0f, hx) - 0.1f * hy;
                return MapGenArgb(0.86f * shade * light, 0.64f * shade * light, 0.5f * shade * light);
            }
            if (std::fabs(u - 0.5f) < 0.06f && v > 0.58f && v < 0.7f)
                return MapGenArgb(0.72f * light, 0.53f * light, 0.42f * light);  // the neck
            if (bx * bx + by * by < 1) {
                const float shade = 1.0f - 0.2f * std::fmax(0.0f, bx);
                return MapGenArgb(0.8f * shade * light, 0.78f * shade * light, 0.72f * shade * light);
            }
            const float ground = (0.34f - 0.16f * r) * (0.9f + 0.1f * grain);
            return MapGenArgb(ground * 1.1f, ground * 0.85f, ground * 0.6f);
        }
        case MapGenUiLook::TARGET_PLATE:
        case MapGenUiLook::TARGET_RING: {
            const float fade = std::clamp(edge * 12, 0.0f, 1.0f);
            if (look == MapGenUiLook::TARGET_RING) {
                const float rx = (u - 0.69f) / 0.0875f, ry = (v - 0.68f) / 0.175f;
                const float ring = std::sqrt(rx * rx + ry * ry);
                if (ring > 0.95f && ring < 1.15f)
                    return MapGenArgb(0.85f, 0.68f, 0.32f);
                if (ring <= 0.95f)
                    return MapGenArgb(0.05f, 0.05f, 0.06f, 0.9f);
            }
            const float g = 0.1f + 0.04f * grain;
            return MapGenArgb(g, g * 1.05f, g * 1.25f, 0.7f * fade);
        }
        case MapGenUiLook::BUFF_MIGHT:
        case MapGenUiLook::BUFF_BLEEDING:
        case MapGenUiLook::BUFF_REGENERATION: {
            if (edge < 0.06f)
                return MapGenArgb(0.75f, 0.66f, 0.45f);
            bool mark = false;
            float c[3] = {};
            if (look == MapGenUiLook::BUFF_MIGHT) {
                const float arm = 0.4f - 0.8f * std::fabs(dx);
                mark = std::fabs(dx) < 0.33f && dy > -arm - 0.25f && dy < -arm + 0.02f;
                c[0] = 1.0f, c[1] = 0.62f, c[2] = 0.2f;
            } else if (look == MapGenUiLook::BUFF_BLEEDING) {
                const float below = dy + 0.05f;
                mark = (dx * dx + (dy - 0.12f) * (dy - 0.12f) < 0.07f) ||
                       (below < 0.05f && below > -0.35f && std::fabs(dx) < 0.26f * (below + 0.35f) / 0.4f);
                c[0] = 0.85f, c[1] = 0.1f, c[2] = 0.08f;
            } else {
                mark = (r > 0.42f && r < 0.62f) || r < 0.18f;
                c[0] = 0.35f, c[1] = 0.92f, c[2] = 0.45f;
            }
            const float light = 0.8f + 0.2f * grain;
            if (mark)
                return MapGenArgb(c[0] * light, c[1] * light, c[2] * light);
            const float ground = (0.16f + 0.06f * grain) * (1.1f - 0.3f * v);
            return MapGenArgb(ground, ground * 1.05f, ground * 1.2f);
        }
        case MapGenUiLook::SKILL_MEND:
        case MapGenUiLook::SKILL_BOLT:
        case MapGenUiLook::SKILL_FLARE:
        case MapGenUiLook::ITEM_PELT:
        case MapGenUiLook::ITEM_SWORD:
        case MapGenUiLook::ITEM_SPEAR: {
            if (edge < 0.06f)
                return MapGenArgb(0.75f, 0.66f, 0.45f);  // the gilt frame
            bool mark = false;
            float c[3] = {};
            if (look == MapGenUiLook::SKILL_MEND) {
                mark = (std::fabs(dx) < 0.11f || std::fabs(dy) < 0.11f) && std::fmax(std::fabs(dx), std::fabs(dy)) < 0.32f;
                c[0] = 0.35f, c[1] = 0.9f, c[2] = 0.4f;
            } else if (look == MapGenUiLook::SKILL_BOLT) {
                // A zigzag down the middle: three strokes leaning right, left, right.
                const float lean = v < 0.4f ? 0.5f - 0.6f * (v - 0.15f) : v < 0.6f ? 0.35f + 0.9f * (v - 0.4f)
                                                                                  : 0.53f - 0.6f * (v - 0.6f);
                mark = v > 0.15f && v < 0.85f && std::fabs(u - lean) < 0.08f;
                c[0] = 1.0f, c[1] = 0.9f, c[2] = 0.3f;
            } else if (look == MapGenUiLook::SKILL_FLARE) {
                const float a = std::atan2(dy, dx);
                mark = r < 0.3f || (r < 0.75f && std::cos(8 * a) > 0.6f);
                c[0] = 1.0f, c[1] = 0.55f + 0.4f * std::fmax(0.0f, 1 - r * 2), c[2] = 0.15f;
            } else if (look == MapGenUiLook::ITEM_PELT) {
                const float ax = dx / 0.36f, ay = dy / 0.3f;
                mark = ax * ax + ay * ay < 1 - 0.25f * std::sin(9 * std::atan2(dy, dx)) * std::fmin(1.0f, r * 3);
                c[0] = 0.55f, c[1] = 0.38f, c[2] = 0.22f;
            } else {
                // Along the diagonal from the lower left (s -1) to the upper
                // right (s 1), and across it.
                const float along = (dx - dy) * 0.7071f, across = (dx + dy) * 0.7071f;
                const bool sword = look == MapGenUiLook::ITEM_SWORD;
                const float head = sword ? -0.12f : 0.3f;
                const bool steel = along > head && along < 0.62f &&
                                   std::fabs(across) < (sword ? 0.07f : 0.11f) * std::fmin(1.0f, (0.62f - along) * 6);
                const bool guard = sword && std::fabs(along + 0.16f) < 0.035f && std::fabs(across) < 0.18f;
                const bool grip = along > -0.6f && along <= head && std::fabs(across) < (sword ? 0.04f : 0.035f);
                mark = steel || guard || grip;
                if (steel)
                    c[0] = 0.82f, c[1] = 0.85f, c[2] = 0.9f;
                else if (guard)
                    c[0] = 0.85f, c[1] = 0.7f, c[2] = 0.3f;
                else
                    c[0] = 0.5f, c[1] = 0.32f, c[2] = 0.18f;
            }
            const float light = 0.8f + 0.2f * grain;
            if (mark)
                return MapGenArgb(c[0] * light, c[1] * light, c[2] * light);
            const float ground = (0.16f + 0.06f * grain) * (1.1f - 0.3f * v);
            return MapGenArgb(ground, ground * 1.05f, ground * 1.2f);
        }
    }
    return 0xFFFFFFFF;
}

// One level of ARGB 8888, as the interface draws its art without mip levels.
inline std::vector<uint8_t> MapGenUiTexture(const MapGenUiPiece& piece, uint32_t seed) {
    ImgStartup();
    const CMapGenNoise noise(seed);
    ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {piece.width, piece.height}, 1, MemCategoryGetMapTex());
    if (!bits)
        return {};
    auto* texels = reinterpret_cast<uint32_t*>(bits[0]);
    for (uint32_t y = 0; y < piece.height; ++y)
        for (uint32_t x = 0; x < piece.width; ++x)
            texels[y * piece.width + x] =
                MapGenUiTexel(piece.look, (static_cast<float>(x) + 0.5f) / piece.width,
                              (static_cast<float>(y) + 0.5f) / piece.height, noise);
    TArray<uint8_t> out;
    const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, piece.width, piece.height, 1, &out, TARGET_PLATFORM_WIN32, 0);
    ImgMemFree(bits);
    return ok ? std::vector<uint8_t>(out.begin(), out.end()) : std::vector<uint8_t>();
}

// The loot window's background (the dialog table's base type 22).
constexpr uint32_t MAPGEN_UI_LOOT_BACKGROUND = 197276;
// The mail window's (base type 23).
constexpr uint32_t MAPGEN_UI_MAIL_BACKGROUND = 197277;

// Every piece: the ids the controls and tables name.
inline std::vector<MapGenUiPiece> MapGenUiPieces() {
    using L = MapGenUiLook;
    std::vector<MapGenUiPiece> pieces = {
        // Push buttons: base (and its other look), hover, press, the plate's
        // mask, the hover's wipe (across) and the press's (from the middle).
        {MapGenUiPacked(0x01030657), 256, 128, L::BUTTON},
        {MapGenUiPacked(0x01030659), 256, 128, L::BUTTON},
        {MapGenUiPacked(0x0103065A), 128, 64, L::BUTTON_HOVER},
        {MapGenUiPacked(0x0103065B), 128, 64, L::BUTTON_PRESS},
        {MapGenUiPacked(0x0103065C), 64, 32, L::PLATE_MASK},
        {MapGenUiPacked(0x0103065D), 64, 32, L::WIPE_ACROSS},
        {MapGenUiPacked(0x0103065E), 64, 32, L::WIPE_OUT},
        // The border edge every bar, button and bordered dialog lays along its edges.
        {197167, 512, 16, L::OUTLINE},
        // Character select: a list cell's ground (a map without art of its
        // own), its level strip, the reserved-slot badge, the selection and
        // hover glows; the information panel's ground and line icons; the
        // play-time notice's three icons; the professions' and the crafting
        // disciplines' icons.
        {197127, 128, 128, L::DIALOG},
        {197936, 32, 64, L::STRIP},
        {589698, 32, 32, L::ICON},
        {196450, 128, 128, L::BUTTON_HOVER},
        {196448, 128, 128, L::BUTTON_HOVER},
        {637044, 256, 256, L::DIALOG},
        {197162, 32, 32, L::ICON},
        {197163, 32, 32, L::ICON},
        {197164, 32, 32, L::ICON},
        {197165, 32, 32, L::ICON},
        {197166, 32, 32, L::ICON},
        {130599, 32, 32, L::ICON},
        {130600, 32, 32, L::ICON},
        {130601, 32, 32, L::ICON},
        {130098, 32, 32, L::DISC},
        {130106, 32, 32, L::DISC},
        {130096, 32, 32, L::DISC},
        {130102, 32, 32, L::DISC},
        {130104, 32, 32, L::DISC},
        {130094, 32, 32, L::DISC},
        {130100, 32, 32, L::DISC},
        {197935, 32, 32, L::DISC},
        {587605, 32, 32, L::DISC},
        // Hero's elite specialization's own icons (both sets).
        {130107, 32, 32, L::ICON},
        {130108, 32, 32, L::ICON},
        {197902, 32, 32, L::ICON},
        {197904, 32, 32, L::ICON},
        {197903, 32, 32, L::ICON},
        {197905, 32, 32, L::ICON},
        {197906, 32, 32, L::ICON},
        {197907, 32, 32, L::ICON},
        {197908, 32, 32, L::ICON},
        {197909, 32, 32, L::ICON},
        {820012, 32, 32, L::ICON},
        // The context menus' tiled border and their entries' bullet, plain
        // and under the pointer.
        {MapGenUiPacked(0x0103062E), 512, 16, L::OUTLINE},
        {MapGenUiPacked(0x010302CE), 32, 32, L::ICON},
        {MapGenUiPacked(0x010302CF), 32, 32, L::DISC},
        // The tab button's backgrounds: the selected tab's span and edges, the
        // unselected ground, the hover overlay and the top strip; the icon
        // meter's icon and the number badge.
        {559908, 512, 512, L::DIALOG},
        {559912, 8, 128, L::STRIP},
        {605246, 128, 128, L::STRIP},
        {559911, 128, 128, L::BUTTON_HOVER},
        {559910, 128, 64, L::TITLE},
        {196290, 32, 32, L::ICON},
        {197929, 32, 32, L::ICON},
        // Progress bars: groove, fills, divider, end; the busy spinner.
        {MapGenUiPacked(0x010306FB), 256, 32, L::BAR_BACK},
        {MapGenUiPacked(0x010306FC), 256, 32, L::BAR_FILL},
        {MapGenUiPacked(0x010306FD), 256, 32, L::BAR_FILL},
        {MapGenUiPacked(0x010306FE), 16, 32, L::BAR_MARK},
        {MapGenUiPacked(0x010306FF), 16, 32, L::BAR_MARK},
        {MapGenUiPacked(0x01030701), 64, 64, L::RING},
        {MapGenUiPacked(0x01030702), 64, 64, L::SWEEP},
        // The load screen's frame strips and its map icon.
        {MapGenUiPacked(0x010309F4), 512, 32, L::FRAME_EDGE},
        {MapGenUiPacked(0x01030BDE), 32, 32, L::ICON},
        // The message boxes' image list (three 64 x 64 images).
        {MapGenUiPacked(0x010302AA), 256, 64, L::ICON},
        // The framed backdrop behind lists, tooltips and interior dialogs:
        // two grounds, each with the mask that fades it toward the middle.
        {197270, 256, 256, L::DIALOG},
        {197271, 256, 256, L::MASK},
        {197272, 256, 256, L::DIALOG},
        {197273, 256, 256, L::MASK},
        // The dialog's fixed artwork.
        {197302, 32, 32, L::CLOSE},
        {197301, 32, 32, L::CLOSE_HOVER},
        {197298, 128, 128, L::CORNER},
        {197299, 128, 128, L::CORNER},
        {197300, 128, 128, L::CORNER},
        {197340, 128, 32, L::STRIP},
        {197341, 128, 32, L::STRIP},
        {197168, 128, 16, L::LINE},
        // The title bar's mask: it ends where the wipe across has reached.
        {197348, 64, 16, L::WIPE_ACROSS},
        {197344, 256, 32, L::TITLE},
        {197343, 256, 32, L::TITLE},
        {197346, 64, 32, L::CAP},
        {197345, 64, 32, L::CAP},
        // Lists: the striped list's band, the row divider and the grid
        // header's sort arrows (sorted, then the other columns').
        {197370, 16, 16, L::STRIP},
        {197349, 128, 16, L::LINE},
        {196246, 32, 32, L::SORT_ARROW},
        {196247, 32, 32, L::SORT_ARROW},
        // The pie: its backdrop, the face its wedges are cut from (tinted
        // by their colours), the radius drawn along each wedge's edge, the
        // wedge mask (the angle clockwise from the top, as the spinner's
        // sweep) and the circle mask.
        {198259, 256, 256, L::ICON},
        {198262, 256, 256, L::DISC},
        {198260, 256, 256, L::RADIUS},
        {198263, 256, 256, L::SWEEP},
        {555985, 256, 256, L::DISC_MASK},
        // The framed well behind models, pies and statistics: its rim, the
        // inner rim and the shade in its corner.
        {197360, 16, 16, L::BEVEL},
        {197361, 16, 16, L::BEVEL},
        {197362, 128, 128, L::SHADE},
        // Drop lists: the arrow (and lit), the box, its focus, the
        // selected entry's band and the popup's ground.
        {MapGenUiPacked(0x010306E9), 32, 32, L::SORT_ARROW},
        {MapGenUiPacked(0x010306EA), 32, 32, L::SORT_ARROW},
        {MapGenUiPacked(0x010306EB), 256, 32, L::BAR_BACK},
        {MapGenUiPacked(0x010306EC), 256, 32, L::BUTTON_HOVER},
        {MapGenUiPacked(0x010306ED), 256, 32, L::BAR_FILL},
        {MapGenUiPacked(0x010306EE), 128, 128, L::DIALOG},
        // Sliders: the track (across, then up), its end caps and the thumb.
        {196252, 256, 32, L::BAR_BACK},
        {196251, 32, 256, L::BAR_BACK},
        {196260, 16, 32, L::BAR_MARK},
        {196259, 32, 32, L::BUTTON},
        // The game scroll bar: its two buttons, the track and the thumb's parts.
        {196248, 32, 32, L::SORT_ARROW},
        {196249, 32, 32, L::SORT_ARROW},
        {196250, 32, 256, L::BAR_BACK},
        {196253, 32, 32, L::BUTTON},
        {196254, 32, 32, L::BUTTON},
        {196255, 32, 32, L::BUTTON},
        {196256, 32, 32, L::BUTTON},
        {196257, 32, 32, L::BUTTON},
        // The edit box's well.
        {197366, 128, 32, L::STRIP},
        // The cursors: the pointer, then the others.
        {MapGenUiPacked(0x0103076F), 32, 32, L::ARROW},
        {MapGenUiPacked(0x0103078A), 32, 32, L::ARROW},
        // The instance join dialog's row marks: the current story step's
        // entry and a special entry.
        {129751, 32, 32, L::DISC},
        {500167, 32, 32, L::ICON},
        // The instance's entry vote: a voter's answer, accepted and declined
        // (none yet is the menus' bullet above), the countdown's clock and
        // the dialog's emblem.
        {196261, 32, 32, L::CHECK_ON},
        {196264, 32, 32, L::CLOSE},
        {196293, 64, 64, L::SWEEP},
        {129962, 128, 128, L::ICON},
        // The parallel copies' dialog: its icon, a copy's open and closed
        // marks and its information mark.
        {828198, 64, 64, L::ICON},
        {828199, 32, 32, L::CHECK_ON},
        // The hints dialog's mark of a category or hint seen.
        {156994, 32, 32, L::CHECK_ON},
        {465780, 32, 32, L::CHECK_OFF},
        {828186, 32, 32, L::DISC},
    };
    for (uint32_t packed : {0x01030786u, 0x0103078Cu, 0x0103078Du, 0x0103078Eu, 0x0103078Fu})
        pieces.push_back({MapGenUiPacked(packed), 32, 32, L::CROSS});
    // Check boxes and option boxes: ticked, then empty.
    for (uint32_t packed = 0x01030641; packed <= 0x0103064C; ++packed)
        pieces.push_back({MapGenUiPacked(packed), 32, 32, packed < 0x01030649 ? L::CHECK_ON : L::CHECK_OFF});
    for (uint32_t packed = 0x01030663; packed <= 0x0103066A; ++packed)
        pieces.push_back({MapGenUiPacked(packed), 32, 32, packed < 0x01030667 ? L::CHECK_ON : L::CHECK_OFF});
    // The dialog tables: backgrounds, masks, wipes and corner icons.
    for (uint32_t id : {197240u, 197241u, 197242u, 197243u, 197244u, 197246u, 197245u, 197257u, 307578u, 197258u,
                        197259u, 197260u, 197261u, 197262u, 197264u, 197263u, 197265u, 197266u, 197267u, 197268u,
                        197274u, 197275u, 197276u, 197277u, 197278u, 197279u, 197280u, 197281u, 197282u, 876717u,
                        197283u, 197285u, 197286u, 197254u, 197293u, 197287u, 589790u, 197288u, 197294u, 197295u,
                        197296u, 197297u})
        pieces.push_back({id, id == MAPGEN_UI_MAIL_BACKGROUND ? uint16_t{512} : uint16_t{256},
                          id == MAPGEN_UI_MAIL_BACKGROUND ? uint16_t{512} : uint16_t{256},
                          id == MAPGEN_UI_LOOT_BACKGROUND   ? L::DIALOG_SOLID
                          : id == MAPGEN_UI_MAIL_BACKGROUND ? L::DIALOG_MAIL
                                                            : L::DIALOG});
    for (uint32_t id : {197247u, 197248u, 197249u, 197250u, 197251u, 197253u})
        pieces.push_back({id, 128, 16, L::DIALOG_MASK});
    for (uint32_t id : {197255u, 197256u, 589791u})
        pieces.push_back({id, 64, 64, L::WIPE_DOWN});
    for (uint32_t id : {197303u, 197316u, 197304u, 197305u, 197306u, 574249u, 197307u, 197308u, 197309u, 197310u,
                        197311u, 197312u, 197313u, 197314u, 197315u, 197317u, 197318u, 197319u, 197320u, 197321u,
                        197322u, 465793u, 197323u, 197329u, 197325u, 197326u, 197324u, 197328u, 197330u, 197333u,
                        444841u})
        pieces.push_back({id, 64, 64, L::ICON});
    // The contacts dialog's tab icons: friends, group finding, followers, blocked.
    for (uint32_t packed : {0x01030952u, 0x01030954u, 0x01030950u, 0x0103094Eu})
        pieces.push_back({MapGenUiPacked(packed), 64, 64, L::ICON});
    // The Delvane dialog's tab icons: the leaderboard, the scale list.
    for (uint32_t packed : {0x0103097Bu, 0x0103097Fu})
        pieces.push_back({MapGenUiPacked(packed), 64, 64, L::ICON});
    // The guild window's tab icons (join, roster, missions, teams, storage,
    // overview, ranks, influence) and the guild vault's (vault, log).
    for (uint32_t packed : {16976222u, 16976230u, 16976225u, 17561576u, 17427615u, 16976238u, 16976241u, 16976233u,
                            0x0103096Bu})
        pieces.push_back({MapGenUiPacked(packed), 64, 64, L::ICON});
    // The web dialogs' built-in tab icon, for a tab whose add-on names none.
    pieces.push_back({198057, 64, 64, L::ICON});
    // The icons the game content's skills and item name.
    pieces.push_back({CONTENT_SET_ICON_MEND, 64, 64, L::SKILL_MEND});
    pieces.push_back({CONTENT_SET_ICON_BOLT, 64, 64, L::SKILL_BOLT});
    pieces.push_back({CONTENT_SET_ICON_FLARE, 64, 64, L::SKILL_FLARE});
    pieces.push_back({CONTENT_SET_ICON_PELT, 64, 64, L::ITEM_PELT});
    pieces.push_back({CONTENT_SET_ICON_SWORD, 64, 64, L::ITEM_SWORD});
    pieces.push_back({CONTENT_SET_ICON_SPEAR, 64, 64, L::ITEM_SPEAR});
    // The shared widgets: the item slot's two overlay borders; the slot
    // highlight's corners (outside, inside) and edge; the entry highlight's
    // bar and its wipe; the task icon's fill, its mask and the complete
    // icon; the attention burst's plain ring and second glow, and the arrow
    // with its beam.
    pieces.push_back({198163, 64, 64, L::BEVEL});
    pieces.push_back({198162, 64, 64, L::BEVEL});
    pieces.push_back({198469, 8, 8, L::WHITE});
    pieces.push_back({198467, 8, 8, L::WHITE});
    pieces.push_back({198468, 64, 8, L::WHITE});
    pieces.push_back({197368, 256, 32, L::BAR_FILL});
    pieces.push_back({197369, 256, 32, L::WIPE_ACROSS});
    pieces.push_back({349086, 32, 32, L::ICON});
    pieces.push_back({129817, 32, 32, L::WHITE});
    pieces.push_back({129816, 32, 32, L::CHECK_ON});
    pieces.push_back({196354, 256, 256, L::RING});
    pieces.push_back({196350, 256, 256, L::RING});
    // The attention animation's other frames (a badge's pulse), and the
    // second textures of the list cells' hover and selection glows.
    for (uint32_t id : {196343u, 196345u, 196346u, 196347u, 196348u, 196349u, 196351u, 196352u, 196353u, 196355u,
                        196356u, 196357u})
        pieces.push_back({id, 256, 256, L::RING});
    pieces.push_back({196449, 128, 128, L::BUTTON_HOVER});
    pieces.push_back({196451, 128, 128, L::BUTTON_HOVER});
    // The character-select awards: the panel's ground and its wipe, and the
    // four awards' icons.
    pieces.push_back({630160, 256, 256, L::DIALOG});
    pieces.push_back({197117, 256, 256, L::WIPE_ACROSS});
    for (uint32_t id : {605392u, 197132u, 196299u, 197118u})
        pieces.push_back({id, 64, 64, L::ICON});
    pieces.push_back({348979, 128, 128, L::ARROW});
    pieces.push_back({348982, 256, 256, L::MASK});
    // The drag logic's drop line in a list.
    pieces.push_back({197353, 1024, 16, L::WHITE});
    // The skill bar: the icon's mask and empty icon, the recharge sweep (a
    // plain texture and its order), the borders, the ready, hover, pressed
    // and activation looks, the indicator sheet and the group plates.
    pieces.push_back({0x30716, 128, 128, L::SKILL_SQUARE});
    pieces.push_back({0x30714, 64, 64, L::DIALOG});
    pieces.push_back({0x30718, 8, 8, L::WHITE});
    pieces.push_back({0x30719, 128, 128, L::SKILL_SWEEP});
    for (uint32_t id : {0x30713u, 0x30711u, 0x30712u})
        pieces.push_back({id, 128, 128, L::SKILL_FRAME});
    for (uint32_t id : {0x3071Cu, 0x30715u, 0x3071Bu, 0x30700u, 0x3070Au})
        pieces.push_back({id, 128, 128, L::SKILL_GLOW});
    pieces.push_back({0x3071A, 256, 128, L::SKILL_GLOW});
    // The icon's locks and unlock wipe, the energy and unusable shades and
    // the warrior stages' fills and glows.
    pieces.push_back({0x3070D, 128, 128, L::SKILL_GLOW});
    pieces.push_back({0x305E3, 128, 128, L::SKILL_FRAME});
    // The item tooltip's icon frame and the upgrade slot lines' empty-slot
    // icons (a ring about the slot).
    pieces.push_back({0x303FA, 128, 128, L::ITEM_FRAME});
    pieces.push_back({0x303FD, 128, 128, L::ITEM_FRAME});  // the skin and collectible tooltips' icon frame
    for (uint32_t id = 0x01030BC0; id <= 0x01030BC7; ++id)
        pieces.push_back({MapGenUiPacked(id), 64, 64, L::SKILL_FRAME});
    pieces.push_back({0x30721, 64, 64, L::DIALOG});
    // The trait icon: its mask, default icon and locked look, the slot frame,
    // the three overlays, the two glows and the pointer arrow.
    pieces.push_back({0x30792, 128, 128, L::SKILL_SQUARE});
    pieces.push_back({0x3078D, 64, 64, L::DIALOG});
    pieces.push_back({0x3078F, 128, 128, L::SHADE});
    pieces.push_back({0x30793, 128, 128, L::SKILL_FRAME});
    for (uint32_t id : {0x30790u, 0x3078Eu, 0x71BE1u, 0x30740u, 0x3073Fu})
        pieces.push_back({id, 128, 128, L::SKILL_GLOW});
    pieces.push_back({0x71B77, 64, 64, L::ARROW});
    // The trait button's masks (round for traits of kind 2, square for the
    // rest), the trait dialog's profession backgrounds and the trait lines'
    // artwork.
    pieces.push_back({0x94F23, 64, 64, L::DISC_MASK});
    pieces.push_back({0x94F24, 128, 128, L::SKILL_SQUARE});
    for (uint32_t id = 0x71BE4; id <= 0x71BEC; ++id)
        pieces.push_back({id, 512, 512, L::DIALOG});
    for (uint32_t id = 0x30798; id <= 0x307B6; ++id)
        pieces.push_back({id, 1024, 128, L::TITLE});
    for (uint32_t id : {0x6C9B8u, 0x6C9B9u, 0x6C9BAu, 0x6C9BBu, 0x6C9BCu, 0x307BCu, 0x697C9u, 0x46BA3u, 0x46BA4u,
                        0x307C0u})
        pieces.push_back({id, 1024, 128, L::TITLE});
    // The guild crest's placeholder, until a guild's emblem is drawn: an
    // empty ring.
    pieces.push_back({MapGenUiPacked(0x01030838), 256, 256, L::PET_EMPTY});
    pieces.push_back({0x3070B, 128, 128, L::SKILL_SQUARE});
    for (uint32_t id : {0x30717u, 0x3070Cu})
        pieces.push_back({id, 128, 128, L::SHADE});
    for (uint32_t id = 0x304A0; id <= 0x304A5; ++id)
        pieces.push_back({id, 128, 128, L::SKILL_GLOW});
    pieces.push_back({0x30704, 256, 32, L::INDICATOR});
    // The guardian's smite meter: its fill, the level's edge and the
    // scrolling texture.
    pieces.push_back({0x30701, 512, 512, L::SKILL_GLOW});
    pieces.push_back({0x30702, 128, 128, L::WIPE_ACROSS});
    pieces.push_back({0x30703, 256, 256, L::RING});
    // The skill description's cost icons: cast time, endurance, the two
    // profession resources, recharge, the elite/heal/utility mark and the
    // profession cost.
    for (uint32_t id : {0x30535u, 0x30536u, 0x30537u, 0x30538u, 0x30549u, 0x8FFBDu})
        pieces.push_back({id, 32, 32, L::DISC});
    // The description's fact lines: the default icon, and the damage and
    // reach facts' own.
    pieces.push_back({0x30543, 32, 32, L::DISC});
    pieces.push_back({CONTENT_SET_ICON_FACT_DAMAGE, 32, 32, L::SPARK});
    pieces.push_back({CONTENT_SET_ICON_FACT_RANGE, 32, 32, L::COMPASS_CONE});
    // The lines of a skill's own fields: its flag, area type, interact type
    // and line value.
    pieces.push_back({0x3053B, 32, 32, L::SPARK});
    pieces.push_back({0x3053D, 32, 32, L::RING});
    pieces.push_back({0x3053E, 32, 32, L::COMPASS_CONE});
    pieces.push_back({0x30546, 32, 32, L::DISC});
    // The cast bar's segment: its groove, its fills and the flash's glow.
    pieces.push_back({0x30731, 256, 32, L::BAR_BACK});
    pieces.push_back({0x30733, 256, 32, L::BAR_FILL});
    pieces.push_back({0x30734, 256, 32, L::BAR_FILL});
    pieces.push_back({0x30732, 256, 32, L::BAR_MARK});
    // The weapon swap and combat stance buttons.
    for (uint32_t id = 0x304D6; id <= 0x304DC; ++id)
        pieces.push_back({id, 64, 64, L::ICON});
    for (uint32_t id = 0x304E9; id <= 0x304F2; ++id)
        pieces.push_back({id, 64, 64, L::ICON});
    pieces.push_back({0x11EDA, 64, 64, L::ICON});
    // The Ranger's pet commands: the kennel, attack, return, stow, activate
    // and mode buttons' looks.
    for (uint32_t id = 0x305CC; id <= 0x305E9; ++id)
        if (id != 0x305E3)
            pieces.push_back({id, 64, 64, L::ICON});
    // The kennel: the empty slot's portrait, the companions' portraits
    // (each and its lit form), the
    // companion tile's highlight, a portrait's choose button (normal, disabled, hover) and the pet
    // details' rename button (disabled, hover, normal, pushed).
    pieces.push_back({0x305CB, 256, 256, L::PET_EMPTY});
    for (uint32_t i = 0; i < 6; ++i)
        pieces.push_back({0x71C10 + i, 256, 256, static_cast<L>(static_cast<unsigned>(L::PET_WOLF) + i)});
    pieces.push_back({0x305EE, 256, 256, L::BUTTON_HOVER});  // a companion tile's highlight
    pieces.push_back({0x30705, 64, 16, L::BUTTON});
    pieces.push_back({0x30706, 64, 16, L::SHADE});
    pieces.push_back({0x30707, 64, 16, L::BUTTON});
    // The grid select popup's band (start, middle, end) of its narrow styles.
    for (uint32_t id = 198414; id <= 198416; ++id)
        pieces.push_back({id, 256, 64, L::DIALOG});
    // The appearance toggles of character creation and the appearance
    // dialogs: outfit preview, lighting and close-up, each normal and hover.
    for (uint32_t id = 197058; id <= 197070; ++id)
        if (id != 197062)
            pieces.push_back({id, 32, 32, L::ICON});
    pieces.push_back({0x30260, 64, 64, L::PET_RENAME_DISABLED});
    pieces.push_back({0x30261, 64, 64, L::PET_RENAME_HOVER});
    pieces.push_back({0x30262, 64, 64, L::PET_RENAME});
    pieces.push_back({0x30263, 64, 64, L::PET_RENAME});
    // The money meter's copper, gold and silver coins.
    pieces.push_back({198182, 32, 32, L::COIN_COPPER});
    pieces.push_back({198183, 32, 32, L::COIN_GOLD});
    pieces.push_back({198184, 32, 32, L::COIN_SILVER});
    // The gem and currency meters' icons (large and small), the account
    // bonuses' four icons, and the fly-to spark's sparkle, glow and trail.
    for (uint32_t id : {501735u, 196286u, 130120u})
        pieces.push_back({id, 32, 32, L::ICON});
    pieces.push_back({196298, 16, 16, L::ICON});
    // The typed meters' gem icon (their small icon 610088 is the experience
    // bar's emblem, written with the HUD's art), the tab row's underline and
    // the paged row's arrows (normal and hover).
    pieces.push_back({197918, 32, 32, L::ICON});
    pieces.push_back({559909, 256, 4, L::LINE});
    pieces.push_back({197206, 64, 64, L::PAGE_ARROW});
    pieces.push_back({197207, 64, 64, L::PAGE_ARROW});
    for (uint32_t packed = 17102964; packed <= 17102967; ++packed)
        pieces.push_back({MapGenUiPacked(packed), 32, 32, L::ICON});
    // The reward tooltip's dividers, across and down, and the title badge's
    // emblem.
    pieces.push_back({MapGenUiPacked(16975591), 64, 16, L::LINE});
    pieces.push_back({MapGenUiPacked(17102957), 16, 16, L::LINE_DOWN});
    pieces.push_back({324438, 32, 32, L::ICON});
    for (uint32_t id : {198472u, 198473u, 198474u})
        pieces.push_back({id, 64, 64, L::SPARK});
    pieces.push_back({0x3071E, 128, 32, L::PLATE_1});
    pieces.push_back({0x30720, 128, 32, L::PLATE_2});
    pieces.push_back({0x3071F, 256, 32, L::PLATE_3});
    pieces.push_back({0x3071D, 512, 32, L::PLATE_5});
    // The conversation window: the line panel's ground, its mask, the three
    // aspects' overlays and its strip; the name plate, the close button, the
    // answers' pressed and hover bars, the answer list's ground, mask and
    // wipe; the portrait mask, the timer's groove, fill and cap; the karma
    // icon, the answers' 27 icons and the game's miller's portrait. The
    // panel's ground and mask, the timer's and the portrait are written at
    // the size they are drawn (the interface samples its art unfiltered).
    pieces.push_back({197428, 1024, 512, L::CONV_PANEL});
    pieces.push_back({197437, 1024, 512, L::CONV_PANEL_MASK});
    pieces.push_back({197429, 256, 128, L::CONV_ASPECT_0});
    pieces.push_back({197430, 256, 128, L::CONV_ASPECT_1});
    pieces.push_back({197431, 256, 128, L::CONV_ASPECT_2});
    pieces.push_back({197435, 256, 16, L::LINE});
    pieces.push_back({197438, 256, 64, L::TITLE});
    pieces.push_back({197432, 32, 32, L::CLOSE});
    pieces.push_back({197440, 256, 32, L::BUTTON_PRESS});
    pieces.push_back({197441, 256, 32, L::BUTTON_HOVER});
    pieces.push_back({196274, 256, 256, L::DIALOG});
    pieces.push_back({197445, 1024, 1024, L::CONV_LIST_MASK});
    pieces.push_back({197444, 64, 64, L::WIPE_DOWN});
    pieces.push_back({197446, 128, 128, L::DISC_MASK});
    pieces.push_back({197447, 512, 32, L::CONV_TIMER_GROOVE});
    pieces.push_back({197448, 512, 32, L::CONV_TIMER_FILL});
    pieces.push_back({197449, 32, 32, L::CAP});
    pieces.push_back({196288, 64, 64, L::ICON});
    for (uint32_t id : {197455u, 197453u, 197457u, 197463u, 197473u, 197474u, 197458u, 197454u, 197465u,
                        197464u, 197476u, 197477u, 197452u, 197456u, 197459u, 197460u, 197461u, 197462u,
                        197468u, 197469u, 197471u, 197472u, 197475u, 197478u, 197479u, 197481u, 776707u})
        pieces.push_back({id, 64, 64, L::ANSWER_ICON});
    pieces.push_back({197434, 256, 256, L::PORTRAIT_MILLER});
    // The agents' floaters: the health bar's groove, fill and mask; the
    // selection icons (what the target is, then the hover marks).
    pieces.push_back({197753, 256, 32, L::BAR_BACK});
    pieces.push_back({197754, 256, 32, L::BAR_FILL});
    pieces.push_back({197755, 256, 32, L::WHITE});
    // A boss's health bar: its wider groove and fill.
    pieces.push_back({197801, 512, 64, L::BAR_BACK});
    pieces.push_back({197800, 512, 64, L::BAR_FILL});
    for (uint32_t id : {196362u, 197859u, 908407u, 197857u, 197858u, 456228u, 197860u, 197856u, 456229u})
        pieces.push_back({id, 128, 128, L::SELECT_ARROW});
    for (uint32_t id : {197862u, 197861u, 197855u, 197854u})
        pieces.push_back({id, 128, 128, L::SELECT_RING});
    // The marker bang of the game's content, a task region's filled and
    // unfilled marks; the speech bubble's light and dark bodies and tails.
    pieces.push_back({CONTENT_SET_BANG_FILE, 128, 128, L::BANG});
    pieces.push_back({348983, 128, 128, L::BANG_FILL});
    pieces.push_back({129980, 128, 128, L::BANG_EMPTY});
    pieces.push_back({197483, 256, 256, L::BUBBLE});
    pieces.push_back({197484, 256, 256, L::BUBBLE_DARK});
    pieces.push_back({197485, 64, 64, L::BUBBLE_TAIL});
    pieces.push_back({197486, 64, 64, L::BUBBLE_TAIL_DARK});
    // The team markers under the names (tinted with the team's colour).
    pieces.push_back({MapGenUiPacked(17696124), 16, 16, L::DISC_MASK});
    pieces.push_back({MapGenUiPacked(17696125), 8, 8, L::DISC_MASK});
    // The attack targets' marks (packed names).
    pieces.push_back({MapGenUiPacked(16976328), 128, 128, L::TARGET_MARK_HIGHLIGHT});
    pieces.push_back({MapGenUiPacked(16976329), 128, 128, L::TARGET_MARK});
    // The downed health bar: its frame, groove, fill and icon.
    pieces.push_back({197594, 512, 128, L::BEVEL});
    pieces.push_back({197595, 512, 128, L::BAR_BACK});
    pieces.push_back({197596, 512, 128, L::BAR_FILL});
    pieces.push_back({197593, 64, 64, L::ICON});
    // The downed banner's plates, the rally notice's and the rally button's
    // plates and the button's icon in its three states.
    for (uint32_t id : {197591u, 197609u})
        pieces.push_back({id, 512, 128, L::TITLE});
    pieces.push_back({197612, 512, 256, L::TITLE});
    pieces.push_back({197606, 256, 64, L::BUTTON});
    for (uint32_t id : {197603u, 197604u, 197605u})
        pieces.push_back({id, 128, 128, L::ICON});
    // The target frames: the character's rank rings, the gadget's and the
    // boss's plates; the portrait's mask.
    for (uint32_t id : {197759u, 197760u, 197761u, 197763u, 197764u})
        pieces.push_back({id, 512, 256, L::TARGET_RING});
    pieces.push_back({197762, 256, 128, L::TARGET_PLATE});
    pieces.push_back({197799, 256, 128, L::TARGET_PLATE});
    pieces.push_back({197853, 64, 64, L::DISC_MASK});
    // The break bar: the broken overlay and the intact and broken icons
    // (packed names, as the clock's and the trims'; its groove, fill and
    // mask are the health bar's files).
    pieces.push_back({MapGenUiPacked(17369526), 512, 32, L::BAR_MARK});
    pieces.push_back({MapGenUiPacked(16908549), 32, 32, L::ICON});
    pieces.push_back({MapGenUiPacked(17369436), 32, 32, L::COIN_COPPER});
    // The buffs: their icons, the duration clock's ring (its sweep is the
    // skill bar's), the icon of a skill without one.
    pieces.push_back({CONTENT_SET_ICON_MIGHT, 64, 64, L::BUFF_MIGHT});
    pieces.push_back({CONTENT_SET_ICON_BLEEDING, 64, 64, L::BUFF_BLEEDING});
    pieces.push_back({CONTENT_SET_ICON_REGENERATION, 64, 64, L::BUFF_REGENERATION});
    pieces.push_back({MapGenUiPacked(16974613), 32, 32, L::BEVEL});
    pieces.push_back({MapGenUiPacked(16976084), 32, 32, L::ICON});
    // The played map's loading art (1024 x 512 units, written at half that).
    pieces.push_back({CONTENT_SET_LOADING_ART_COAST, 512, 256, L::LOAD_ART});
    // The alert badge's disc, tinted by the badge's colour.
    pieces.push_back({MapGenUiPacked(16974580), 32, 32, L::DISC});
    // The damage trims: the flash's and the hit's white art and the status
    // glows' (which cover 512 units from the edge, so they keep to their
    // outer quarter, written taller for a smooth rise), with the masks that fade them from the screen's edge
    // inward (written small: they are stretched along the edges).
    for (uint32_t packed : {16975916u, 16976762u, 16975918u, 16976766u})
        pieces.push_back({MapGenUiPacked(packed), 64, 16, L::WHITE});
    for (uint32_t packed : {16975915u, 16976767u, 16975920u, 16975919u})
        pieces.push_back({MapGenUiPacked(packed), 64, 128, L::STATUS_GLOW});
    pieces.push_back({MapGenUiPacked(16975917), 64, 16, L::EDGE_MASK});
    pieces.push_back({MapGenUiPacked(16975921), 64, 32, L::EDGE_MASK});
    // The reward-progress card's background, and its look under the pointer.
    pieces.push_back({0x2FEF1, 512, 128, L::DIALOG});
    pieces.push_back({0x2FEF2, 512, 128, L::BUTTON_HOVER});
    // The reward-progress cards' own icons (magic find, PvP award, the three
    // kinds of point of interest, skill challenge, reward track progress,
    // task) and the adventure prompt's icon and title corner.
    for (uint32_t id = 197000; id <= 197007; ++id)
        pieces.push_back({id, 128, 128, L::ICON});
    for (uint32_t id : {197008u, 197009u})
        pieces.push_back({id, 64, 64, L::ICON});
    // The adventure prompt's mastery tab's backing.
    pieces.push_back({781299, 128, 64, L::STRIP});
    // The unlocked collections' icons (an achievement, a finisher, a glider
    // skin, a mail carrier, a minipet, an outfit, a skin) and the dye
    // swatch's two shapes, white so that the dye's colour tints them.
    for (uint32_t id = 197010; id <= 197016; ++id)
        pieces.push_back({id, 64, 64, L::ICON});
    // The leaderboard reward tile's achievement button, and under the pointer.
    pieces.push_back({197020, 64, 64, L::ICON});
    pieces.push_back({197021, 64, 64, L::BUTTON_HOVER});
    for (uint32_t packed : {0x010309F8u, 0x010309F9u})
        pieces.push_back({MapGenUiPacked(packed), 32, 32, L::WHITE});
    // The held rewards' chest (and under the pointer), the default kind's pair.
    for (uint32_t id : {0x2FEE5u, 0x2FEE6u, 198385u, 198386u})
        pieces.push_back({id, 64, 64, L::ICON});
    // The announcements' background bands and their two predefined visuals.
    for (uint32_t id : {0x9904Du, 0x9904Eu, 0x9904Fu, 0x9E289u})
        pieces.push_back({id, 256, 64, L::DIALOG});
    pieces.push_back({0x99050, 128, 128, L::ICON});
    pieces.push_back({0xBDABC, 128, 128, L::ICON});
    // The prompt's ground (its stone, the masks that fade it), its border,
    // its divider and the title's strip.
    pieces.push_back({555980, 256, 256, L::DIALOG});
    pieces.push_back({555977, 256, 256, L::WHITE});
    pieces.push_back({555978, 256, 256, L::WHITE});
    pieces.push_back({555979, 64, 64, L::BEVEL});
    pieces.push_back({465794, 256, 16, L::LINE});
    pieces.push_back({197351, 128, 16, L::STRIP});
    // The game menu's buttons: their plate and an icon for each button.
    pieces.push_back({197442, 256, 32, L::BUTTON});
    for (uint32_t id = 197490; id <= 197495; ++id)
        pieces.push_back({id, 32, 32, L::ICON});
    // The downed HUD's VIP skill badge: its face and the cool-down clock's
    // frame (its highlights are the skill slots').
    pieces.push_back({0x5539C, 128, 128, L::ICON});
    pieces.push_back({0x67048, 32, 32, L::BEVEL});
    // The compass: its edge strips, corner, caption and button-column bands
    // (its resize grip is the dialogs' corner grip above), the north marker, and its buttons' and zoom buttons'
    // states (normal, disabled, hovered, pressed).
    pieces.push_back({MapGenUiPacked(16975641), 512, 32, L::OUTLINE});
    pieces.push_back({MapGenUiPacked(16975638), 512, 32, L::LINE});
    pieces.push_back({MapGenUiPacked(16975639), 512, 32, L::LINE});
    pieces.push_back({MapGenUiPacked(16975637), 32, 32, L::CORNER});
    pieces.push_back({MapGenUiPacked(16975636), 512, 32, L::MASK});
    pieces.push_back({MapGenUiPacked(16975640), 512, 32, L::STRIP});
    pieces.push_back({MapGenUiPacked(16975651), 32, 32, L::SORT_ARROW});
    pieces.push_back({MapGenUiPacked(16975657), 256, 256, L::COMPASS_CONE});
    for (uint32_t first : {16975622u, 16975626u, 16975630u, 16975643u, 16975647u}) {
        const bool story = first == 16975622u;
        pieces.push_back({MapGenUiPacked(first), 32, 32, story ? L::ICON : L::BUTTON});
        pieces.push_back({MapGenUiPacked(first + 1), 32, 32, L::STRIP});
        pieces.push_back({MapGenUiPacked(first + 2), 32, 32, L::BUTTON_HOVER});
        pieces.push_back({MapGenUiPacked(first + 3), 32, 32, L::BUTTON_PRESS});
    }
    // The mail window: the read page's sheet, the letters' icons (read and
    // unread), the icons of game mails by their kind, the special and game
    // senders' icons, the report button's three states and the carrier
    // banner's emblem.
    pieces.push_back({0x3062B, 512, 512, L::LETTER});
    for (uint32_t id : {0x30584u, 0x30585u, 0x4B180u, 0x4B181u})
        pieces.push_back({id, 32, 32, L::LETTER_ICON});
    for (uint32_t id : {0x4F380u, 0x1FB3Eu, 0xA9659u, 0x71BB3u, 0x81BF3u})
        pieces.push_back({id, 32, 32, L::ICON});
    pieces.push_back({0x3026C, 32, 32, L::ICON});
    pieces.push_back({0x3026D, 32, 32, L::BUTTON_HOVER});
    pieces.push_back({0x3026E, 32, 32, L::BUTTON_PRESS});
    MapGenUiHudPieces(&pieces);
    MapGenUiTrayPieces(&pieces);
    MapGenUiMapPieces(&pieces);
    MapGenUiLfgPieces(&pieces);
    return pieces;
}

// The noise of each piece is seeded with this plus its file id.
constexpr uint32_t MAPGEN_UI_SEED = 0x5EED0099;

inline bool MapGenWriteUiArt(const std::string& dir) {
    for (const MapGenUiPiece& piece : MapGenUiPieces()) {
        const std::vector<uint8_t> file = MapGenUiTexture(piece, MAPGEN_UI_SEED + piece.fileId);
        if (file.empty() || !MapGenWriteContent(dir, piece.fileId, file))
            return false;
    }
    return true;
}
