#pragma once
// The hardware lighting effect manager: drives the machine's lights
// (keyboard zones, touchpad, speakers, logo) from game events through
// eighteen effects (HwlEffect.h) that paint a copy of the machine's light
// set every frame; the changed lights go to the lighting service. It exists
// only while the lighting service is up (never on Linux, where no lighting
// library exists): every function does nothing without it.

#include <cstdint>

#include "Vara/World/HwLighting/HwlEffect.h"

namespace HwLighting {

// Effect numbers.
constexpr unsigned HWL_EFFECT_LOADING = 1;
constexpr unsigned HWL_EFFECT_LEVEL_UP = 2;
constexpr unsigned HWL_EFFECT_DEAD = 3;
constexpr unsigned HWL_EFFECT_LEFT_DAMAGE = 4;
constexpr unsigned HWL_EFFECT_RIGHT_DAMAGE = 5;
constexpr unsigned HWL_EFFECT_FORWARD_DAMAGE = 6;
constexpr unsigned HWL_EFFECT_REAR_DAMAGE = 7;
constexpr unsigned HWL_EFFECT_CENTRAL_DAMAGE = 8;
constexpr unsigned HWL_EFFECT_REVIVE = 9;
constexpr unsigned HWL_EFFECT_LOW_HEALTH = 10;
constexpr unsigned HWL_EFFECT_DOWNED = 11;
constexpr unsigned HWL_EFFECT_POISON = 12;
constexpr unsigned HWL_EFFECT_CONDITION = 13;
constexpr unsigned HWL_EFFECT_DANCE = 14;
constexpr unsigned HWL_EFFECT_CHEER = 15;
constexpr unsigned HWL_EFFECT_SLEEP = 16;
constexpr unsigned HWL_EFFECT_DAY_NIGHT = 17;
constexpr unsigned HWL_EFFECT_WHITE = 18;

// The effects' names by number ("None" at 0; 18 has none).
const char* HwlEffectName(unsigned effect);

// What the manager asks of the game.
class IHwlWorld {
public:
    virtual bool HasControlledCharacter() = 0;
    virtual bool IsCharacterDefeated() = 0;
    // Ground-plane positions.
    virtual void CharacterPosition(float xy[2]) = 0;
    // The two points of the world camera's view, false without a camera.
    virtual bool CameraPoints(float from[3], float to[3]) = 0;

protected:
    ~IHwlWorld() = default;
};

// Creates the manager when the lighting service is up and none exists.
void HwlEffectManagerCreate(IHwlWorld* world);
void HwlEffectManagerDestroy();
bool HwlEffectManagerExists();
// The per-frame step: whether any effect was active (false when not
// enumerated or without a device).
bool HwlEffectManagerUpdate(float seconds);
void HwlEffectManagerOnCharacterAvailable();
// Stops effects 17 down to 2 (the loading effect and 18 keep running).
void HwlEffectManagerOnCharacterLost();
void HwlEffectManagerOnLoadStart();
void HwlEffectManagerOnLoadEnd();
void HwlEffectManagerStartEffect(unsigned effect);
void HwlEffectManagerStopEffect(unsigned effect);
bool HwlEffectManagerIsEffectActive(unsigned effect);
bool HwlEffectManagerDevicesChanged();

// The controlled character's events.
void HwlEffectManagerOnDeath();
void HwlEffectManagerOnDowned();
void HwlEffectManagerOnRevived();
// An emote whose record names a lighting effect (0: none); its end.
void HwlEffectManagerOnEmote(unsigned effect);
void HwlEffectManagerOnEmoteEnded();
void HwlEffectManagerOnReviveStarted();
void HwlEffectManagerOnReviveEnded();
// A qualifying condition came; the last qualifying one went.
void HwlEffectManagerOnConditionApplied(bool qualifies);
void HwlEffectManagerOnConditionRemoved(bool qualifies, bool othersQualify);
void HwlEffectManagerOnLevel(uint32_t previousLevel, uint32_t level);
// A health change: the two amounts (a negative one is damage), the flag and
// the damage source's ground position (null without a source).
void HwlEffectManagerOnHealthChanged(float health, float maxHealth, float amountA, float amountB, bool flag,
                                     const float* sourceXy);

}  // namespace HwLighting
