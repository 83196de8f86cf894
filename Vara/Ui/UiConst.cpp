#include "Vara/Ui/UiConst.h"

#include "Core/Basics/Assert.h"
#include "Vara/Ui/UiContext.h"

namespace {

constexpr const char* FONT_NAMES[UI_FONTS] = {
    "BANNER_SUB",   "HW",           "HW_LARGE",  "NORMAL",       "NORMAL_EM", "NORMAL_LARGE",  "NORMAL_SMALL",
    "HEADING_A",    "HEADING_A_EM", "HEADING_B", "HEADING_B_EM", "HEADING_C", "HEADING_C_EM", "WORLD_MAP_LABEL",
};

// Types n and n + 7 share a colour.
constexpr UiColor COMBAT_LOG_COLORS[7] = {
    {224, 85, 224, 255}, {241, 45, 45, 255}, {255, 255, 255, 255}, {45, 197, 14, 255},
    {243, 132, 0, 255},  {45, 197, 14, 255}, {243, 132, 0, 255},
};

}  // namespace

const char* UiConstFontName(uint32_t font) { return font < UI_FONTS ? FONT_NAMES[font] : nullptr; }

void UiConstCombatLogTypeColor(UiColor* out, unsigned type) {
    if (type >= UI_COMBAT_LOG_TYPES) {
        ASSERTMSG(false, "No valid case for switch variable 'EUiCombatLogType'");
        *out = {};
        return;
    }
    *out = COMBAT_LOG_COLORS[type % 7];
}
