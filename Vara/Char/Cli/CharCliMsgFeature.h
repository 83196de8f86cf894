#pragma once
// The feature states a player owns (the band state of musical
// instruments, collections, content direction, crafting, ladders and their
// seasons, mad-libs), as the player
// feature messages fill them. The progression modules that give these
// values their meaning read them here; until they take over, the states
// hold the values as they arrive, with the checks the messages carry, and
// tell one listener list what changed.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/CharCommon.h"

namespace CharClient {

class CCharacter;
class CPlayer;

constexpr unsigned CHAR_CONTENT_DIRECTION_TAG_CHARS = 8;

// Which state changed.
enum ECharFeature : uint32_t {
    CHAR_FEATURE_BAND,
    CHAR_FEATURE_COLLECTION,
    CHAR_FEATURE_CONTENT_DIRECTION,
    CHAR_FEATURE_CRAFTING,
    CHAR_FEATURE_LADDER,
    CHAR_FEATURE_LADDER_SEASON,
    CHAR_FEATURE_MAD_LIB,
    CHAR_FEATURE_MINIPET,
    CHAR_FEATURES
};

struct BandState {
    bool playing = false;
    uint32_t recordId = 0;   // the instrument, song or sound record playing
    uint32_t lastOperation = 0;
    uint32_t values[4] = {};
    uint32_t storedB = 0;
};

struct ContentDirectionState {
    bool active = true;
    bool hasTarget = false;
    uint32_t a = 0;
    float position[3] = {};
    uint32_t section = 0;
    char16_t tag[CHAR_CONTENT_DIRECTION_TAG_CHARS + 1] = {};
    uint8_t b = 0;
    uint32_t completedSteps = 0;
};

constexpr uint32_t CHAR_MAD_LIB_FLAG_UNLOCK_ALL = 0x1;

struct MadLibState {
    bool active = false;
    uint32_t flags = 0;
    uint32_t requests = 0;
};

struct PlayerFeatures {
    BandState band;
    ContentDirectionState contentDirection;
    MadLibState madLib;
};

// What the states tell: the player and the state that changed (the
// character is null for these player states).
class IPlayerFeatureNotify {
public:
    virtual void OnFeatureChanged(CPlayer* player, CCharacter* character, uint32_t feature) = 0;

protected:
    ~IPlayerFeatureNotify() = default;
};
void CharFeatureAddNotify(IPlayerFeatureNotify* notify);
void CharFeatureRemoveNotify(IPlayerFeatureNotify* notify);

// Whether the content has a record of the type and id; the default asks the
// content database. Tools and tests install their own.
using CharFeatureContentCheck = bool (*)(uint32_t contentType, uint32_t id);
void CharFeatureSetContentCheck(CharFeatureContentCheck check);

// The player's states (made on first use).
PlayerFeatures& CharPlayerFeatures(CPlayer& player);
void CharPlayerFeaturesDestroy(PlayerFeatures* features);

}  // namespace CharClient
