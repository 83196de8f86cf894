/*
 * Answers lookups from constant tables and keeps no changing state, so the calls may come in any
 * order. Input out of range is met in two ways: the name and attach-token lookups return null or
 * 0, while the shake, wield and item-animation lookups assert it and then index directly. Stance
 * letters are chosen in three stages: no weapon, then the item's override letter, then the pair of
 * its weapon type.
 */
#include "Vara/AgentView/AvConst.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharConstRules.h"

namespace AgentView {

namespace {

// Indexed by the machine's state number; the animation pack's state names
// are these strings.
constexpr const char16_t* CHAR_STATE_NAMES[CHAR_STATE_COUNT] = {
    u"Air Fall", u"Air Fall Backward", u"Air Fall Backward Left", u"Air Fall Backward Right", u"Air Fall Forward",
    u"Air Fall Forward Left", u"Air Fall Forward Right", u"Air Fall Left", u"Air Fall Right", u"Air Fall Tumble",
    u"Air Glide", u"Air Glide Backward", u"Air Glide Backward Left", u"Air Glide Backward Right",
    u"Air Glide Forward", u"Air Glide Forward Left", u"Air Glide Forward Right", u"Air Glide Left",
    u"Air Glide Right", u"Air Glide Boost", u"Air Glide Boost Left", u"Air Glide Boost Right", u"Air Jump",
    u"Air Jump Backward", u"Air Jump Backward Left", u"Air Jump Backward Right", u"Air Jump Forward",
    u"Air Jump Forward Left", u"Air Jump Forward Right", u"Air Jump Left", u"Air Jump Right", u"Air Jump Prepare",
    u"Air Jump Prepare Backward", u"Air Jump Prepare Backward Left", u"Air Jump Prepare Backward Right",
    u"Air Jump Prepare Forward", u"Air Jump Prepare Forward Left", u"Air Jump Prepare Forward Right",
    u"Air Jump Prepare Left", u"Air Jump Prepare Right", u"Air Splat", u"Ground Alert", u"Ground Blowout",
    u"Ground Death Choking", u"Ground Death Downed", u"Ground Death Finisher", u"Ground Death Fire",
    u"Ground Death Ice", u"Ground Death Lightning", u"Ground Death Physical", u"Ground Death Shatter",
    u"Ground Downed", u"Ground Downed Alert", u"Ground Evade Backward", u"Ground Evade Custom Dash Forward",
    u"Ground Evade Custom Flip Forward", u"Ground Evade Custom Spin Forward", u"Ground Evade Forward",
    u"Ground Evade Left", u"Ground Evade Right", u"Ground Fidget", u"Ground Hit Large", u"Ground Idle",
    u"Ground Knockback Back", u"Ground Knockback Forward", u"Ground Knockdown Back", u"Ground Knockdown Forward",
    u"Ground Limp Backward", u"Ground Limp Backward Left", u"Ground Limp Backward Right", u"Ground Limp Forward",
    u"Ground Limp Forward Left", u"Ground Limp Forward Right", u"Ground Limp Left", u"Ground Limp Right",
    u"Ground Pickup Large", u"Ground Pickup Small", u"Ground Recover Back", u"Ground Recover Downed",
    u"Ground Recover Forward", u"Ground Resurrect", u"Ground Run Forward", u"Ground Run Forward Left",
    u"Ground Run Forward Right", u"Ground Run Left", u"Ground Run Right", u"Ground Slide Backward",
    u"Ground Slide Forward", u"Ground Spawn", u"Ground Sprint Forward", u"Ground Sprint Forward Left",
    u"Ground Sprint Forward Right", u"Ground Stun", u"Ground Threaten", u"Ground Turn Left", u"Ground Turn Right",
    u"Ground Walk Backward", u"Ground Walk Backward Left", u"Ground Walk Backward Right", u"Ground Walk Forward",
    u"Ground Walk Forward Left", u"Ground Walk Forward Right", u"Ground Walk Left", u"Ground Walk Right",
    u"Water Alert", u"Water Death", u"Water Downed", u"Water Downed Alert", u"Water Evade Backward",
    u"Water Evade Custom Dash Forward", u"Water Evade Custom Flip Forward", u"Water Evade Custom Spin Forward",
    u"Water Evade Forward", u"Water Evade Left", u"Water Evade Right", u"Water Fidget", u"Water Float",
    u"Water Hit Large", u"Water Idle", u"Water Knockback Backward", u"Water Knockback Forward",
    u"Water Limp Backward", u"Water Limp Backward Left", u"Water Limp Backward Right", u"Water Limp Down",
    u"Water Limp Down Backward", u"Water Limp Down Backward Left", u"Water Limp Down Backward Right",
    u"Water Limp Down Forward", u"Water Limp Down Forward Left", u"Water Limp Down Forward Right",
    u"Water Limp Down Left", u"Water Limp Down Right", u"Water Limp Forward", u"Water Limp Forward Left",
    u"Water Limp Forward Right", u"Water Limp Left", u"Water Limp Right", u"Water Limp Up",
    u"Water Limp Up Backward", u"Water Limp Up Backward Left", u"Water Limp Up Backward Right",
    u"Water Limp Up Forward", u"Water Limp Up Forward Left", u"Water Limp Up Forward Right", u"Water Limp Up Left",
    u"Water Limp Up Right", u"Water Sink", u"Water Spawn", u"Water Stun", u"Water Surface Idle",
    u"Water Surface Swim Backward", u"Water Surface Swim Backward Left", u"Water Surface Swim Backward Right",
    u"Water Surface Swim Forward", u"Water Surface Swim Forward Left", u"Water Surface Swim Forward Right",
    u"Water Surface Swim Left", u"Water Surface Swim Right", u"Water Swim Backward", u"Water Swim Backward Left",
    u"Water Swim Backward Right", u"Water Swim Down", u"Water Swim Down Backward", u"Water Swim Down Backward Left",
    u"Water Swim Down Backward Right", u"Water Swim Down Forward", u"Water Swim Down Forward Left",
    u"Water Swim Down Forward Right", u"Water Swim Down Left", u"Water Swim Down Right", u"Water Swim Forward",
    u"Water Swim Forward Left", u"Water Swim Forward Right", u"Water Swim Left", u"Water Swim Right",
    u"Water Swim Up", u"Water Swim Up Backward", u"Water Swim Up Backward Left", u"Water Swim Up Backward Right",
    u"Water Swim Up Forward", u"Water Swim Up Forward Left", u"Water Swim Up Forward Right", u"Water Swim Up Left",
    u"Water Swim Up Right", u"Water Threaten",
};

// The bound comes from the constant, so a name too many fails to compile, but a missing one leaves
// a null entry at the end.
constexpr const char16_t* CHAR_TRANSITION_NAMES[CHAR_TRANSITION_COUNT] = {
    u"Land", u"Land Hard", u"Lightweight", u"Turn 180", u"Turn 90 Left", u"Turn 90 Right",
};

// The rows follow the type numbers, and the assert in AvConstGetCameraShake takes its limit from
// them. The row of zeros must stay, or types 4 and 5 would move down by one.
constexpr AvCameraShake s_cameraShake[] = {
    {{5.0f, 0.1f, 0.1f}},  {{10.0f, 0.2f, 0.2f}}, {{10.0f, 0.1f, 0.2f}},
    {{0.0f, 0.0f, 0.0f}},  {{10.0f, 0.2f, 0.2f}}, {{25.0f, 0.1f, 0.3f}},
};

// Main and second stance letter of each weapon type, one pair after another.
constexpr char s_wieldCodes[] = "wwhhbbbbwwwdggwwttpprrccsswwwwwwwwqqqqwwrrwwwwww";
// Minus 1 leaves out the terminating null: 48 letters are 2 * 24, so a new weapon type without its
// pair stops the build.
static_assert(sizeof(s_wieldCodes) - 1 == 2 * AV_WEAPON_TYPES);

constexpr uint64_t ATTACH_TOKENS[] = {0x058C229169363D03ull, 0x00000023828A18ACull, 0x0000047051441D32ull,
                                      0x1000000000572613ull};

constexpr uint64_t ITEM_ANIM_BASE[AV_ITEM_ANIMATION_TYPES] = {
    0x0000000000EB8644ull, 0x00000001DC9B8644ull, 0x00000000085BBE93ull,
    0x00000001DC9BBE93ull, 0x0000000028539126ull, 0x00000000000836AAull,
};
// Each position is the first 5-bit group above the highest one its base uses, so the letter is
// appended and overwrites nothing. The last base fits in 20 bits, groups 0 to 3, so its letter
// goes to position 4. A changed base needs its position checked too.
constexpr uint32_t ITEM_ANIM_LETTER_POSITION[AV_ITEM_ANIMATION_TYPES] = {5, 7, 6, 7, 6, 4};

// Puts type 1 in place of the item's own type in two cases: weapon type 12 with kind 5 or 9, and
// kind 8 with a value that CharIsProfession5 accepts, whatever the weapon. Type 12 with kind 5
// thus gives 'h', 'h' from offsets 2 and 3 instead of 's', 's' from 24 and 25.
uint32_t WieldTypeOf(const AvWieldItem& item, uint32_t kind, uint32_t value) {
    if ((item.weaponType == 12 && (kind == 5 || kind == 9)) || (kind == 8 && CharIsProfession5(value)))
        return 1;
    return item.weaponType;
}

}  // namespace

const char16_t* CharStateGetName(uint32_t state) {
    return state < CHAR_STATE_COUNT ? CHAR_STATE_NAMES[state] : nullptr;
}

const char16_t* CharTransitionGetName(uint32_t index) {
    return index < CHAR_TRANSITION_COUNT ? CHAR_TRANSITION_NAMES[index] : nullptr;
}

const AvCameraShake& AvConstGetCameraShake(uint32_t type) {
    ASSERT(type < sizeof(s_cameraShake) / sizeof(s_cameraShake[0]));
    return s_cameraShake[type];
}

void AvConstGetWieldCodes(const AvWieldItem* item, uint32_t kind, uint32_t value, char* outMain, char* outSecond) {
    if (!item || !item->isWeapon) {
        *outMain = *outSecond = 'u';
        return;
    }
    // Comes before the type lookup, so neither the profession rule nor the range assert applies to
    // an item with an override letter.
    if (item->overrideCode) {
        *outMain = *outSecond = item->overrideCode;
        return;
    }
    const uint32_t type = WieldTypeOf(*item, kind, value);
    // Type 5 reads offsets 10 and 11 and is the one pair whose letters differ, 'w' and 'd'.
    ASSERT(type < AV_WEAPON_TYPES);
    *outMain = s_wieldCodes[2 * type];
    *outSecond = s_wieldCodes[2 * type + 1];
}

// Goes through the same stages as AvConstGetWieldCodes, but compares the main letter only and
// takes no kind, so the profession rule plays no part: type 5 matches 'w' and not 'd', and type 12
// matches 's'.
bool AvConstMatchesWieldCode(const AvWieldItem* item, char letter) {
    if (!item || !item->isWeapon)
        return letter == 'u';
    if (item->overrideCode)
        return letter == item->overrideCode;
    ASSERT(item->weaponType < AV_WEAPON_TYPES);
    return letter == s_wieldCodes[2 * item->weaponType];
}

uint64_t AvConstGetAttachToken(uint32_t kind) {
    return kind < sizeof(ATTACH_TOKENS) / sizeof(ATTACH_TOKENS[0]) ? ATTACH_TOKENS[kind] : 0;
}

// Clears the five bits before writing, so a letter already there is replaced and not mixed with
// the new one. Position 5 with 'c' puts code 3 at bit 25, which adds 0x6000000 to a token whose
// bits there were clear. The position must be 12 or less, since shifting a 64-bit value by 64 or
// more is undefined; at 12 only four of the five bits fit.
uint64_t ItemAnimTokenSetLetter(uint64_t token, uint32_t position, char letter) {
    uint64_t code = 0;
    if (letter >= 'a' && letter <= 'z')
        code = static_cast<uint64_t>(letter - 'a' + 1);
    else if (letter >= 'A' && letter <= 'Z')
        code = static_cast<uint64_t>(letter - 'A' + 1);
    const uint32_t shift = 5 * position;
    return (token & ~(uint64_t{0x1F} << shift)) | (code << shift);
}

uint64_t AvConstGetItemAnimationToken(uint32_t animType, uint32_t animIndex) {
    // Index 6 would read the string's terminating null, whose code 0 gives the bare base token.
    ASSERT(animIndex <= AV_MAX_ITEM_ANIMATION_INDEX);
    ASSERT(animType < AV_ITEM_ANIMATION_TYPES);
    return ItemAnimTokenSetLetter(ITEM_ANIM_BASE[animType], ITEM_ANIM_LETTER_POSITION[animType],
                                  "abcdef"[animIndex]);
}

}  // namespace AgentView
