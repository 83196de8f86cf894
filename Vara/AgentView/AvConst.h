#pragma once
// The tables that turn game facts into presentation choices: the state and
// transition names of the character animation machine, the camera shakes of
// hit reactions, the wield codes that pick weapon stances in animation
// names, the attach-point tokens of interface elements and the item
// animation tokens.

#include <cstdint>

namespace AgentView {

constexpr uint32_t CHAR_STATE_COUNT = 186;
constexpr uint32_t CHAR_TRANSITION_COUNT = 6;

// The state's name; null for CHAR_STATE_COUNT and above.
const char16_t* CharStateGetName(uint32_t state);
// The named transition; null for CHAR_TRANSITION_COUNT and above.
const char16_t* CharTransitionGetName(uint32_t index);

struct AvCameraShake {
    float values[3];
};
// Type 0 hit, 1 knockdown, 2 knockback, 3 landing, 4 hard landing, 5 splat.
const AvCameraShake& AvConstGetCameraShake(uint32_t type);

// What the wield rules need of an item (the item views bring the rest).
struct AvWieldItem {
    bool isWeapon = false;
    uint32_t weaponType = 0;
    char overrideCode = 0;  // 0: none
};
constexpr uint32_t AV_WEAPON_TYPES = 24;
// The two stance letters of the item; kind is the character's profession,
// value the view's profession value. A non-weapon gives 'u', 'u'.
void AvConstGetWieldCodes(const AvWieldItem* item, uint32_t kind, uint32_t value, char* outMain, char* outSecond);
bool AvConstMatchesWieldCode(const AvWieldItem* item, char letter);

// The attach token of kind 0 to 3; 0 for any other kind.
uint64_t AvConstGetAttachToken(uint32_t kind);

// Item animation tokens: the base token of the animation type (0 to 5) with
// the letter "abcdef"[index] written at the type's letter position.
constexpr uint32_t AV_ITEM_ANIMATION_TYPES = 6;
constexpr uint32_t AV_MAX_ITEM_ANIMATION_INDEX = 5;
uint64_t AvConstGetItemAnimationToken(uint32_t animType, uint32_t animIndex);
// Letters are 5-bit codes at bits 5p to 5p + 4: 'a'-'z' and 'A'-'Z' as 1 to
// 26, anything else as 0.
uint64_t ItemAnimTokenSetLetter(uint64_t token, uint32_t position, char letter);

}  // namespace AgentView
