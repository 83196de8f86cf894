#include "Vara/Ui/UiConst.h"

#include <iterator>

#include "Core/Basics/Assert.h"
#include "Vara/Ui/UiContext.h"

namespace {

constexpr const char* FONT_NAMES[UI_FONTS] = {
    "BANNER_SUB",   "HW",           "HW_LARGE",  "NORMAL",       "NORMAL_EM", "NORMAL_LARGE",  "NORMAL_SMALL",
    "HEADING_A",    "HEADING_A_EM", "HEADING_B", "HEADING_B_EM", "HEADING_C", "HEADING_C_EM", "WORLD_MAP_LABEL",
};

constexpr UiTextStyle TEXT_STYLES[UI_TEXT_STYLES] = {
    {0, 0, 0, 255, 255, 255},    {1, 1, 0, 255, 255, 255},    {2, 2, 0, 255, 255, 255},
    {3, 3, 0, 255, 255, 255},    {4, 4, 0, 255, 255, 255},    {5, 5, 0, 255, 255, 255},
    {6, 6, 0, 255, 255, 255},    {7, 7, 0, 255, 255, 255},    {8, 8, 0, 255, 255, 255},
    {9, 9, 0, 255, 255, 255},    {10, 10, 0, 255, 255, 255},  {11, 11, 0, 255, 255, 255},
    {12, 12, 0, 255, 255, 255},  {13, 13, 64, 255, 255, 255}, {14, 3, 0, 180, 180, 180},
    {15, 3, 66, 255, 234, 184},  {16, 3, 66, 160, 160, 160},  {17, 3, 66, 255, 245, 223},
    {18, 5, 64, 255, 234, 184},  {19, 9, 16, 255, 234, 184},  {20, 0, 64, 240, 240, 240},
    {21, 5, 16, 248, 197, 110},  {22, 3, 16, 255, 255, 255},  {23, 5, 64, 255, 234, 184},
    {24, 5, 64, 240, 240, 240},  {25, 11, 0, 240, 240, 240},
};

// Types n and n + 7 share a colour.
constexpr UiColor COMBAT_LOG_COLORS[7] = {
    {224, 85, 224, 255}, {241, 45, 45, 255}, {255, 255, 255, 255}, {45, 197, 14, 255},
    {243, 132, 0, 255},  {45, 197, 14, 255}, {243, 132, 0, 255},
};

}  // namespace

const char* UiConstFontName(uint32_t font) { return font < UI_FONTS ? FONT_NAMES[font] : nullptr; }

const UiTextStyle& UiConstTextStyle(unsigned index) {
    ASSERTMSG(index < std::size(TEXT_STYLES), "index < arrsize(s_textStyle)");
    return TEXT_STYLES[index];
}

void UiConstCombatLogTypeColor(UiColor* out, unsigned type) {
    if (type >= UI_COMBAT_LOG_TYPES) {
        ASSERTMSG(false, "No valid case for switch variable 'EUiCombatLogType'");
        *out = {};
        return;
    }
    *out = COMBAT_LOG_COLORS[type % 7];
}
