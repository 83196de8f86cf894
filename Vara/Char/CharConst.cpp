// Character names, text ids and numeric buckets.

#include "Vara/Char/CharConst.h"

#include "Core/Basics/Assert.h"

namespace {

// Fixed tables indexed by race, profession, attribute or behaviour sit beside threshold functions
// that sort a number into a bucket. Nothing is read from content and nothing changes at run time.
// Lookups differ on a bad index: the text-id and race-token functions assert, while the profession
// and behaviour names answer with null or a placeholder. A table's order is therefore part of its
// meaning, and a new entry must go at the index its value has.
constexpr uint32_t RACE_TEXTS[CHAR_RACES] = {48155, 46614, 47238, 47538, 47812};
// Token names are cut to 12 letters.
constexpr const char* RACE_SEX_TOKENS[CHAR_RACES][2] = {
    {"pellikmale", "pellikfemale"}, {"grovakmale", "grovakfemale"}, {"marrenmale", "marrenfemale"},
    {"vesskmale", "vesskfemale"},   {"thornelmale", "thornelfemal"},
};
// The null at index 0 keeps each name at its profession number. The table ends at 9, so
// CHAR_PROFESSION_MONSTER falls past it and also gets null.
constexpr const char* PROFESSION_NAMES[] = {nullptr,      "Guardian",    "Warrior",     "Engineer", "Ranger",
                                            "Thief",      "Stormcaller", "Illusionist", "Necromancer", "Reckoner"};
constexpr uint32_t PROFESSION_TEXTS[] = {48965, 47839, 46782, 48914, 47529, 46906,
                                         48987, 46618, 48262, 394347, 47376};
constexpr uint32_t ATTRIBUTE_TEXTS[CHAR_ATTRIBUTES] = {46327, 46935, 46903, 47474, 48084, 300342,
                                                       49691, 49692, 559939, 560589, 216690};
constexpr const char* BEHAVIOR_NAMES[CHAR_BEHAVIORS] = {
    "CloseAllies", "CloseAllies-S", "CloseGroup", "CloseGroup-S", "Despawn", "DiveIn", "Evade", "Evade-S",
    "FaceAlignSocket", "FaceGroup", "FaceTarget", "Flee", "Flee-S", "Float", "Idle/Run Scripts", "Interact",
    "ItemPickup", "Leash", "LookAt", "Lurk", "Migrate", "Formation", "MovOwner", "MovHunt", "MovHiTraff",
    "MovLoTraff", "MovPhysBF", "MovPhysBF-S", "MovStratConf", "MovObj", "MovScenSock", "MovThrtBF",
    "MovThrtBF-S", "PatrolAlly", "PatrolHab", "ProtectOwner", "Pursue", "PursueNoLeash", "Recruit", "Resurrect",
    "RetSpawner", "RunScript", "SayChatter", "SpaceOut", "StayAtRange", "StayAtRange-S", "TagAdd", "TagRemove",
    "EmoteGroup", "EmoteTarget", "Transform", "StartScenario", "Unlurk", "Unrecruit", "Wander", "Withdraw",
};
// One entry for each difference from -10 to 10, so index 10 is an equal level; differences of -1,
// 0 and 1 share band 6.
constexpr uint32_t LEVEL_BANDS[21] = {0, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 9, 9, 10, 11, 12};

}  // namespace

uint32_t ConstCharNameOfRace(uint32_t race) {
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    return RACE_TEXTS[race];
}

const char* ConstCharTokenOfRaceSex(uint32_t race, uint32_t sex) {
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    // CHAR_SEXES counts CHAR_SEX_NONE as well, but the token table has only two columns, so the
    // range check above is not enough.
    ASSERTMSG(sex != CHAR_SEX_NONE, "sex != CHAR_SEX_NONE");
    return RACE_SEX_TOKENS[race][sex];
}

const char* ConstCharProfessionName(uint32_t profession) {
    return profession < sizeof PROFESSION_NAMES / sizeof PROFESSION_NAMES[0] ? PROFESSION_NAMES[profession] : nullptr;
}

uint32_t ConstCharProfessionTextId(uint32_t profession) {
    ASSERTMSG(profession < sizeof PROFESSION_TEXTS / sizeof PROFESSION_TEXTS[0], "profession < CHAR_PROFESSIONS");
    return PROFESSION_TEXTS[profession];
}

uint32_t ConstCharAttributeText(uint32_t attribute) {
    ASSERTMSG(attribute < CHAR_ATTRIBUTES, "No valid case for switch variable 'attribute'");
    return ATTRIBUTE_TEXTS[attribute];
}

const char* ConstCharBehaviorName(uint32_t kind) { return kind < CHAR_BEHAVIORS ? BEHAVIOR_NAMES[kind] : "(unknown)"; }

bool ConstCharProfessionStateIsAttunement(uint32_t state) { return state >= 1 && state <= 4; }
bool ConstCharProfessionStateIsLegend(uint32_t state) { return state >= 11 && state <= 16; }

uint32_t ConstCharLevelBand(uint32_t ownLevel, uint32_t targetLevel) {
    // Widening to signed 64 bits lets a lower target give a negative difference instead of a
    // wrapped unsigned one. Own level 80 against 75 gives -5, index 5 and band 4; against 92 the
    // 12 is cut to 10, giving band 12.
    int64_t difference = int64_t{targetLevel} - ownLevel;
    difference = difference < -10 ? -10 : difference > 10 ? 10 : difference;
    return LEVEL_BANDS[difference + 10];
}

float ConstCharAppearanceScale(uint8_t value) {
    // Bytes above the slider's range mean unscaled. No slider byte gives exactly 1.0: 7 and 8 fall
    // just below and just above it.
    if (value > 15)
        return 1.0f;
    // Slider bytes 0 to 15 run evenly from 0.9 to 1.1.
    return 0.9f + (1.1f - 0.9f) / 15.0f * static_cast<float>(value);
}

// The limits are in seconds and belong to the higher tier: exactly 10800 is already 1, and exactly
// 18000 is 2.
uint32_t ConstCharPlayTimeTier(uint32_t seconds) { return seconds < 10800 ? 0 : seconds < 18000 ? 1 : 2; }

// Each bound belongs to the bucket above it, so 0.33 gives 2. Negative values land in 0, and a NaN
// fails every comparison and ends in 4.
uint32_t ConstCharFractionBucket(float fraction) {
    if (fraction < 0.01f)
        return 0;
    if (fraction < 0.33f)
        return 1;
    if (fraction < 0.66f)
        return 2;
    return fraction < 1.0f ? 3 : 4;
}
