// The interface sounds' names: every cue type has a name of its own that
// survives the token's letters, and what lies beyond a table is "none".

#include <gtest/gtest.h>

#include <set>

#include "Vara/Audio/AuCues.h"

namespace {

TEST(AuCues, EveryCueTypeHasItsOwnNameAndBeyondTheTablesIsNone) {
    std::set<uint64_t> names;
    for (uint32_t type = 0; type < Au::AU_CUES; ++type) {
        const Token64 cue = Au::AuCueName(type);
        char text[32];
        Token64::ToString(text, sizeof text, cue);
        EXPECT_EQ(Token64(text), cue) << type;
        EXPECT_NE(cue, Au::AU_VALUE_NONE) << type;
        names.insert(cue.Bits());
    }
    EXPECT_EQ(names.size(), Au::AU_CUES);

    struct Case {
        const char* what;
        Token64 (*lookup)(uint32_t);
        uint32_t size;
    };
    const Case cases[] = {
        {"cue", &Au::AuCueName, Au::AU_CUES},
        {"item type", &Au::AuItemTypeValue, Au::AU_ITEM_TYPES},
        {"item class", &Au::AuItemClassValue, Au::AU_ITEM_CLASSES},
        {"armor class", &Au::AuArmorClassValue, Au::AU_ARMOR_CLASSES},
        {"weapon class", &Au::AuWeaponClassValue, Au::AU_WEAPON_CLASSES},
        {"profession", &Au::AuProfessionValue, Au::AU_PROFESSIONS},
        {"reward kind", &Au::AuRewardKindValue, Au::AU_REWARD_KINDS},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.lookup(c.size - 1).IsValid()) << c.what;
        EXPECT_EQ(c.lookup(c.size), Au::AU_VALUE_NONE) << c.what;
        EXPECT_EQ(c.lookup(0xffffffffu), Au::AU_VALUE_NONE) << c.what;
    }
    // Item types 8 to 18 have no class of their own.
    EXPECT_NE(Au::AuItemClassValue(7), Au::AU_VALUE_NONE);
    for (uint32_t type = 8; type < Au::AU_ITEM_TYPES; ++type)
        EXPECT_EQ(Au::AuItemClassValue(type), Au::AU_VALUE_NONE) << type;
}

}  // namespace
