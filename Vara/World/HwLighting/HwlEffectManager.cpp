/*
 * Keeps the one effect manager and drives the machine's lights from game events. The free
 * functions are the way in: they do nothing while no manager exists, and most character events
 * also wait until a controlled character is known. Events only start and stop effects; colours
 * change in Update, which rebuilds the frame table, lets the effects paint it and sends the lights
 * that differ from the previous frame. Create needs the lighting library to be initialised
 * beforehand.
 */
#include "Vara/World/HwLighting/HwlEffectManager.h"

#include <cmath>
#include <memory>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace HwLighting {

namespace {

// Indexed by effect number. It ends at 17, so HwlEffectName returns null for slot 18.
const char* const EFFECT_NAMES[] = {"None",          "Loading",        "Level Up",       "Dead",
                                    "Left Damage",   "Right Damage",   "Forward Damage", "Rear Damage",
                                    "Central Damage", "Revive",        "Low Health",     "Downed",
                                    "Poison",        "Condition",      "Dance",          "Cheer",
                                    "Sleep",         "Day Night Cycle"};

bool SameColor(const HwlColor& a, const HwlColor& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.brightness == b.brightness;
}

// Unit vector of (x, y); false when it has no length to speak of.
bool Normalise(float* x, float* y) {
    const float length = std::sqrt(*x * *x + *y * *y);
    // Written as a negated comparison so that a length that is not a number fails as well. On
    // failure x and y are left unchanged.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return false;
    *x /= length;
    *y /= length;
    return true;
}

class EffectManager {
public:
    explicit EffectManager(IHwlWorld* world) : m_world(world) {
        HwlClearTable(&m_enumerated);
        HwlClearTable(&m_frame);
        HwlClearTable(&m_previous);
        HwlFillTable(&m_frame);
        // The first Update compares against this table, so it sends only the lights whose colour
        // differs from it.
        m_previous = m_frame;
        HwlCreateEffects(m_effects);
        HwlFillTable(&m_enumerated);
        uint32_t count = 0;
        m_isEnumerated = HwlGetNumDevices(&count) == HWL_SUCCESS;
        m_frame = m_enumerated;
        // Binding has to follow the copy of the enumerated table, since effects look up their
        // lights by name in it. They keep the address of m_frame, so the manager must stay where
        // it was built. Slot 0 is empty and is skipped.
        for (unsigned i = 1; i < HWL_EFFECTS; ++i)
            m_effects[i]->Bind(&m_frame);
    }

    bool Update(float seconds) {
        if (!m_isEnumerated)
            return false;
        uint32_t count = 0;
        // With no device present the effects are not updated, so their timers stand still.
        if (HwlGetNumDevices(&count) != HWL_SUCCESS || count == 0)
            return false;
        // Once set, this stays set for the life of the manager.
        if (count != m_enumerated.deviceCount)
            m_devicesChanged = true;
        // Starting from the enumerated table keeps the previous frame's colours from building up
        // under the blending effects.
        m_frame = m_enumerated;
        bool active = false;
        // Update must stand left of the ||: the other way round, the first active effect would
        // keep the lower slots from being updated. The unsigned counter ends at 1, above the empty
        // slot.
        for (unsigned i = HWL_EFFECTS - 1; i >= 1; --i)
            active = m_effects[i]->Update(seconds, &m_frame) || active;
        unsigned changes = 0;
        for (uint32_t d = 0; d < m_frame.deviceCount && d < HWL_DEVICES_MAX; ++d)
            for (uint32_t l = 0; l < m_frame.devices[d].lightCount && l < HWL_LIGHTS_MAX; ++l) {
                const HwlColor color = m_frame.devices[d].lights[l].color;
                if (SameColor(color, m_previous.devices[d].lights[l].color))
                    continue;
                // After a change in the device count the stored indices may no longer match the
                // hardware, so a changed colour goes to all lights at once. If several lights
                // changed, the last one sent decides.
                if (m_devicesChanged)
                    HwlSetAllLights(color);
                else
                    HwlSetLightColor(d, l, color);
                ++changes;
            }
        // Colours are set one by one and committed together, and an unchanged frame skips the
        // commit.
        if (changes)
            HwlUpdate();
        m_previous = m_frame;
        return active;
    }

    void Start(unsigned effect) {
        // Slot 0 holds a null pointer, so the lower bound matters as much as the upper one.
        if (effect >= 1 && effect < HWL_EFFECTS)
            m_effects[effect]->Start();
    }
    void Stop(unsigned effect) {
        if (effect >= 1 && effect < HWL_EFFECTS)
            m_effects[effect]->Stop();
    }
    bool IsActive(unsigned effect) const {
        return effect >= 1 && effect < HWL_EFFECTS && m_effects[effect]->IsActive();
    }

    void OnHealth(float health, float maxHealth, float amountA, float amountB, bool flag, const float* source) {
        if (!m_hasCharacter)
            return;
        // A maximum of 0 counts as no health at all and avoids a division by zero.
        const float fraction = maxHealth > 0.0f ? health / maxHealth : 0.0f;
        // The limit itself is low: 250 of 1000 starts the light and 251 stops it. A defeated
        // character does not start it, but recovery can still end it.
        if (!m_world->IsCharacterDefeated() && !IsActive(HWL_EFFECT_LOW_HEALTH) && fraction <= 0.25f)
            Start(HWL_EFFECT_LOW_HEALTH);
        else if (IsActive(HWL_EFFECT_LOW_HEALTH) && fraction > 0.25f)
            Stop(HWL_EFFECT_LOW_HEALTH);
        // Only a negative amount is damage. The test comes after the low health check so that
        // healing can still turn that light off.
        if (!(amountA < 0.0f) && !(amountB < 0.0f))
            return;
        if (!source) {
            // The flag matters only without a source, where it suppresses the central light; with
            // a known source it is not looked at.
            if (!flag)
                Start(HWL_EFFECT_CENTRAL_DAMAGE);
            return;
        }
        float from[3], to[3];
        if (!m_world->CameraPoints(from, to))
            return;
        float fx = to[0] - from[0], fy = to[1] - from[1];
        float position[2];
        m_world->CharacterPosition(position);
        float ox = source[0] - position[0], oy = source[1] - position[1];
        // A camera without a ground direction, or a source standing on the
        // character, gives no direction: the damage is central.
        if (!Normalise(&fx, &fy) || !Normalise(&ox, &oy)) {
            Start(HWL_EFFECT_CENTRAL_DAMAGE);
            return;
        }
        // ahead is the dot product with the camera's ground direction and side is the cross
        // product. Facing (0, 1) with the source towards (1, 0), ahead is 0 and side is 1, so the
        // damage comes from the right.
        const float ahead = ox * fx + oy * fy;
        const float side = ox * fy - oy * fx;
        if (side * side + ahead * ahead <= 0.010000001f) {
            Start(HWL_EFFECT_CENTRAL_DAMAGE);
            return;
        }
        // The tests are independent because directions overlap. On unit vectors 0.5 means within
        // 60 degrees of an axis, so a source at 45 degrees ahead and to the right gives 0.71 for
        // both and starts two lights.
        if (-ahead > 0.5f)
            Start(HWL_EFFECT_REAR_DAMAGE);
        if (-side > 0.5f)
            Start(HWL_EFFECT_LEFT_DAMAGE);
        if (side > 0.5f)
            Start(HWL_EFFECT_RIGHT_DAMAGE);
        if (ahead > 0.5f)
            Start(HWL_EFFECT_FORWARD_DAMAGE);
    }

    IHwlWorld* m_world;
    std::unique_ptr<HwlEffect> m_effects[HWL_EFFECTS];
    HwlDeviceTable m_enumerated;
    HwlDeviceTable m_frame;
    HwlDeviceTable m_previous;
    bool m_isEnumerated = false;
    bool m_devicesChanged = false;
    bool m_hasCharacter = false;
};

EffectManager* s_manager = nullptr;

}  // namespace

const char* HwlEffectName(unsigned effect) {
    return effect < sizeof EFFECT_NAMES / sizeof EFFECT_NAMES[0] ? EFFECT_NAMES[effect] : nullptr;
}

void HwlEffectManagerCreate(IHwlWorld* world) {
    // A second call keeps the existing manager and its world. Only the pointer to the world is
    // stored, so the world must outlive the manager.
    if (s_manager || !world || !HwlIsInitialized())
        return;
    s_manager = MemNew<EffectManager>(MemCategoryGetVara(), world);
}

void HwlEffectManagerDestroy() {
    MemDelete(s_manager);
    // Clearing the pointer turns the other functions back into no-ops and allows a new Create.
    s_manager = nullptr;
}

bool HwlEffectManagerExists() { return s_manager != nullptr; }

bool HwlEffectManagerUpdate(float seconds) { return s_manager && s_manager->Update(seconds); }

void HwlEffectManagerOnCharacterAvailable() {
    // The world is asked instead of taking the call as proof, so the flag can also end up false
    // here.
    if (s_manager)
        s_manager->m_hasCharacter = s_manager->m_world->HasControlledCharacter();
}

void HwlEffectManagerOnCharacterLost() {
    if (!s_manager)
        return;
    s_manager->m_hasCharacter = false;
    // Goes through Stop directly, because the event functions would refuse now that the flag is
    // down. The loading effect lies below this range and keeps running.
    for (unsigned effect = HWL_EFFECT_DAY_NIGHT; effect >= HWL_EFFECT_LEVEL_UP; --effect)
        s_manager->Stop(effect);
}

void HwlEffectManagerOnLoadStart() {
    if (!s_manager)
        return;
    // Loading and the day-night cycle trade places here and in OnLoadEnd. Neither depends on a
    // controlled character.
    s_manager->Stop(HWL_EFFECT_DAY_NIGHT);
    s_manager->Start(HWL_EFFECT_LOADING);
}

void HwlEffectManagerOnLoadEnd() {
    if (!s_manager)
        return;
    s_manager->Stop(HWL_EFFECT_LOADING);
    s_manager->Start(HWL_EFFECT_DAY_NIGHT);
}

void HwlEffectManagerStartEffect(unsigned effect) {
    if (s_manager)
        s_manager->Start(effect);
}

void HwlEffectManagerStopEffect(unsigned effect) {
    if (s_manager)
        s_manager->Stop(effect);
}

bool HwlEffectManagerIsEffectActive(unsigned effect) { return s_manager && s_manager->IsActive(effect); }

bool HwlEffectManagerDevicesChanged() { return s_manager && s_manager->m_devicesChanged; }

void HwlEffectManagerOnDeath() {
    if (!s_manager || !s_manager->m_hasCharacter)
        return;
    // Death replaces both earlier stages, so their lights are stopped before the dead one starts.
    s_manager->Stop(HWL_EFFECT_LOW_HEALTH);
    s_manager->Stop(HWL_EFFECT_DOWNED);
    s_manager->Start(HWL_EFFECT_DEAD);
}

void HwlEffectManagerOnDowned() {
    if (!s_manager || !s_manager->m_hasCharacter)
        return;
    s_manager->Stop(HWL_EFFECT_LOW_HEALTH);
    s_manager->Start(HWL_EFFECT_DOWNED);
}

void HwlEffectManagerOnRevived() {
    if (!s_manager || !s_manager->m_hasCharacter)
        return;
    s_manager->Stop(HWL_EFFECT_DOWNED);
    s_manager->Stop(HWL_EFFECT_DEAD);
}

void HwlEffectManagerOnEmote(unsigned effect) {
    // Effect 0 stands for an emote without a light.
    if (s_manager && s_manager->m_hasCharacter && effect)
        s_manager->Start(effect);
}

void HwlEffectManagerOnEmoteEnded() {
    if (!s_manager || !s_manager->m_hasCharacter)
        return;
    // The caller does not say which emote ended, so all three are stopped.
    for (unsigned effect : {HWL_EFFECT_DANCE, HWL_EFFECT_CHEER, HWL_EFFECT_SLEEP})
        s_manager->Stop(effect);
}

void HwlEffectManagerOnReviveStarted() {
    if (s_manager && s_manager->m_hasCharacter)
        s_manager->Start(HWL_EFFECT_REVIVE);
}

void HwlEffectManagerOnReviveEnded() {
    if (s_manager && s_manager->m_hasCharacter)
        s_manager->Stop(HWL_EFFECT_REVIVE);
}

void HwlEffectManagerOnConditionApplied(bool qualifies) {
    if (s_manager && s_manager->m_hasCharacter && qualifies)
        s_manager->Start(HWL_EFFECT_CONDITION);
}

void HwlEffectManagerOnConditionRemoved(bool qualifies, bool othersQualify) {
    if (s_manager && s_manager->m_hasCharacter && qualifies && !othersQualify)
        s_manager->Stop(HWL_EFFECT_CONDITION);
}

void HwlEffectManagerOnLevel(uint32_t previousLevel, uint32_t level) {
    // Only a rise counts: 10 to 11 starts the light, while 11 to 10 or an unchanged level does
    // not.
    if (s_manager && s_manager->m_hasCharacter && previousLevel < level)
        s_manager->Start(HWL_EFFECT_LEVEL_UP);
}

void HwlEffectManagerOnHealthChanged(float health, float maxHealth, float amountA, float amountB, bool flag,
                                     const float* sourceXy) {
    // The check for a controlled character is made inside OnHealth.
    if (s_manager)
        s_manager->OnHealth(health, maxHealth, amountA, amountB, flag, sourceXy);
}

}  // namespace HwLighting
