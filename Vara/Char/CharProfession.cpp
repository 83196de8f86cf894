// Profession rules over the configuration table.

#include "Vara/Char/CharProfession.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Content/ContentConfig.h"

namespace {

// Answers three questions about a profession: which weapon sets it may use, which notice text it
// shows, and which palette entry a legend state has. The answers come from constants here, except
// for two minimum levels read from the configuration table at the time of the call.
constexpr uint32_t CONFIG_SECOND_LAND_SET_LEVEL = 623;
constexpr uint32_t CONFIG_SECOND_WATER_SET_LEVEL = 624;
constexpr uint32_t RECKONER_PALETTE_CONFIGS[] = {431, 432, 433, 434, 435, 436};
constexpr uint32_t FIRST_LEGEND_STATE = 11;

bool LevelReaches(uint32_t level, uint32_t entry) {
    // An entry of 0 or less sets no minimum. The sign is tested before the cast, since a negative
    // value turned unsigned would be a level nobody reaches.
    const int32_t required = ContentConfigGetInteger(entry);
    return required <= 0 || level >= static_cast<uint32_t>(required);
}

}  // namespace

bool CharEquipIsWeaponSetAvailable(uint32_t profession, uint32_t level, uint32_t weaponSet) {
    if (profession == CHAR_PROFESSION_MONSTER)
        return true;
    // The profession comes from the server: an unknown one may use no set.
    DATA_CHECK(profession >= 1 && profession <= 9, false, "weapon sets: profession %u", profession);
    // Professions 3 and 6 are refused these four sets at any level. For the others only sets 1 and
    // 5 have a minimum level; 8 and 10 are open at once.
    const bool secondOrSpecial = weaponSet == 1 || weaponSet == 5 || weaponSet == 8 || weaponSet == 10;
    if (secondOrSpecial && (profession == 3 || profession == 6))
        return false;
    if (weaponSet == 1)
        return LevelReaches(level, CONFIG_SECOND_LAND_SET_LEVEL);
    if (weaponSet == 5)
        return LevelReaches(level, CONFIG_SECOND_WATER_SET_LEVEL);
    return true;
}

uint32_t CharProfessionGetNoticeText(uint32_t profession) {
    ASSERTMSG(profession != CHAR_PROFESSION_NONE && profession != CHAR_PROFESSIONS,
              "profession != CHAR_PROFESSION_NONE && profession != CHAR_PROFESSIONS");
    switch (profession) {
    case 2:
        return 47016;
    case 5:
        return 47035;
    case 8:
        return 48311;
    default:
        return 46415;
    }
}

uint32_t CharProfessionGetReckonerPaletteConfig(uint32_t state) {
    ASSERTMSG(ConstCharProfessionStateIsLegend(state), "ConstCharProfessionStateIsLegend(state)");
    // State 11 gives offset 0 and entry 431, state 16 gives offset 5 and entry 436.
    const uint32_t offset = state - FIRST_LEGEND_STATE;
    ASSERTMSG(offset < sizeof RECKONER_PALETTE_CONFIGS / sizeof RECKONER_PALETTE_CONFIGS[0],
              "offset < arrsize(s_reckonerSkillPaletteConfigs)");
    return RECKONER_PALETTE_CONFIGS[offset];
}
