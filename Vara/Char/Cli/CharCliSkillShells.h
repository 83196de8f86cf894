#pragma once
// The profession mechanic of a player character (one of nine kinds), as
// the skill messages fill it: the resource as the server last stated it
// (a counter, a byte counter, a float that regenerates or drains over time,
// a plain float, or the legends' energy), extrapolated to now when asked,
// and the profession state. The skill bar and the HUD ask which profession
// slots (12 to 16) are usable, whether the resource covers a cost and how
// full the bar is. The checks that server values must pass are made before
// anything is stored.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

constexpr uint32_t CHAR_PROFESSION_KINDS = 9;  // kinds A to I
// The kinds by their create messages: A 338, B 341 (attunements), C 344,
// D 347, E 350, F 353, G 356 (legends), H 361, I 365.
enum EProfessionKind : uint32_t { PROF_KIND_A, PROF_KIND_B, PROF_KIND_C, PROF_KIND_D, PROF_KIND_E, PROF_KIND_F, PROF_KIND_G, PROF_KIND_H, PROF_KIND_I };
// The mechanic a monster character has from the start, which no message
// makes: no resource to lack and no profession slot to use.
constexpr uint32_t PROF_KIND_DEFAULT = CHAR_PROFESSION_KINDS;
// The character keys (agent owner values) of monsters.
constexpr uint32_t CHAR_KEY_KIND_SHIFT = 28;
constexpr uint32_t CHAR_KEY_KIND_MONSTER = 2;
constexpr uint32_t CHAR_PROFESSION_STATES = 17;
constexpr uint32_t CHAR_PROFESSION_LEGENDS = 2;
// The content type of resource definitions, and the configuration entries
// that name each kind's (kind F's in state 16 only; kind H's unless its
// override stands in state 13).
constexpr uint32_t CHAR_PROFESSION_RESOURCE_TYPE = 48;
constexpr uint32_t CHAR_PROFESSION_RESOURCE_ENTRIES[CHAR_PROFESSION_KINDS] = {421, 420, 422, 423, 425, 426, 0, 443, 444};
constexpr uint32_t CHAR_PROFESSION_STATE_F_RESOURCE = 16;
constexpr uint32_t CHAR_PROFESSION_STATE_H_OVERRIDE = 13;

class CCharacter;
class CProfession;

constexpr uint32_t CHAR_PROFESSION_SLOT_SWAP_LEGEND = 12;
constexpr uint32_t CHAR_PROFESSION_LEGEND_FIRST = 11;
constexpr uint32_t CHAR_PROFESSION_LEGEND_LAST = 16;
// The legend without a model of its own.
constexpr uint32_t CHAR_PROFESSION_LEGEND_NO_MODEL = 15;
// The slot whose legend is chosen without the swap (message 121's flag 0).
constexpr uint32_t CHAR_PROFESSION_SLOT_LEGEND_SPARE = 16;
// The attunements (states 1 to 4) and the slot of each (state + 11).
constexpr uint32_t CHAR_PROFESSION_ATTUNEMENT_FIRST = 1;
constexpr uint32_t CHAR_PROFESSION_ATTUNEMENT_LAST = 4;
// The effect under which every attunement's slot stays usable.
constexpr uint32_t CHAR_PROFESSION_EFFECT_ALL_ATTUNEMENTS = 54;
// A legends mechanic affords an upkeep while its energy rate stays above
// this many points a second below the upkeep it would pay.
constexpr float CHAR_PROFESSION_UPKEEP_MARGIN = 5.0f;

// The interface models of legends, kept loaded while a legend is one of a
// mechanic's two. The model layer installs it; without it nothing is
// preloaded. Preload answers whether a file of the legend is now held under
// the token; each such preload is released once with the same token.
class ILegendModelPreloads {
public:
    virtual bool PreloadLegendModel(uint32_t legend, uint64_t token) = 0;
    virtual void ReleaseLegendModel(uint32_t legend, uint64_t token) = 0;

protected:
    ~ILegendModelPreloads() = default;
};
// Null removes the installed one.
void CharCliSetLegendModelPreloads(ILegendModelPreloads* preloads);

// The listeners of a legends mechanic (kind G).
class IProfessionReckonerNotify {
public:
    // swapped: the new first legend is the old second one.
    virtual void OnLegendsChanged(CProfession*, bool swapped) { (void)swapped; }
    virtual void OnSwapCooldownStarted(CProfession*, uint32_t ms) { (void)ms; }
    virtual void OnEnergyChanged(CProfession*, float value, float maximum, float rate) {
        (void)value, (void)maximum, (void)rate;
    }
    virtual void OnReckonerDestroyed(CProfession*) {}

protected:
    ~IProfessionReckonerNotify() = default;
};

// The listeners of a profession mechanic: it tells them when it goes away,
// and each unregisters then.
class IProfessionNotify {
public:
    virtual void OnProfessionStateChanged(CProfession*, uint32_t previous) { (void)previous; }
    // Kind E's value.
    virtual void OnProfessionValueChanged(CProfession*, float previous, float value) { (void)previous, (void)value; }
    virtual void OnProfessionDestroyed(CProfession*) {}

protected:
    ~IProfessionNotify() = default;
};

class CProfession {
public:
    CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount);
    ~CProfession();
    CProfession(const CProfession&) = delete;
    CProfession& operator=(const CProfession&) = delete;

    // Appended unless present.
    void AddNotify(IProfessionNotify* notify);
    void RemoveNotify(IProfessionNotify* notify) { m_notifier.Remove(notify); }

    uint32_t GetKind() const { return m_kind; }
    // The character that carries the mechanic (set when it is attached).
    CCharacter* GetOwnerCharacter() const { return m_owner; }
    void SetOwnerCharacter(CCharacter* owner) { m_owner = owner; }
    // The mechanic's values as the server sent them (integers, floats,
    // bytes); each becomes the kind's resource: counters take (maximum,
    // value), timed floats (maximum, rate per second, value), kind E (value,
    // maximum), legends' energy (value, maximum, rate), the byte counter
    // (maximum, current).
    void SetInts(uint32_t a, uint32_t b);
    void SetFloats(float a, float b, float c);
    void SetBytes(uint8_t a, uint8_t b);
    void SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]);
    // False (nothing stored) for a state of 17 or more.
    bool SetState(uint32_t state);
    void SetCounter(int32_t value) { m_counter = value; }
    uint32_t GetInt(unsigned i) const { return i < 2 ? m_ints[i] : 0; }
    float GetFloat(unsigned i) const { return i < 3 ? m_floats[i] : 0.0f; }
    uint8_t GetByte(unsigned i) const { return i < 2 ? m_bytes[i] : 0; }
    uint8_t GetLegend(unsigned i) const { return i < CHAR_PROFESSION_LEGENDS ? m_legends[i] : 0; }
    uint32_t GetState() const { return m_state; }
    int32_t GetCounter() const { return m_counter; }
    // Whether a mechanic slot (12-16) may be ordered; the mechanics decide,
    // here every slot may.
    bool AcceptsSlot(uint32_t slot) const { return slot < 19; }
    // The resource now (timed floats move with their clock).
    float GetResourceValue() const;
    float GetResourceMaximum() const { return m_maximum; }
    float GetResourceFraction() const;
    // Whether the resource covers the amount. Legends also weigh an upkeep
    // (0: none): the energy's rate must stay within the margin of the
    // upkeep and of the one the owner's running skill pays.
    bool HasResource(uint32_t amount, float upkeep = 0.0f) const;
    // Whether the profession slot is usable in the mechanic's state.
    bool IsSkillSlotEnabled(uint32_t slot) const;
    // Legends: a swap cooldown of the milliseconds from now (0 ends one that runs).
    void StartSwapCooldown(uint32_t ms);
    uint32_t GetSwapCooldownRemaining() const;
    // Legends may be swapped while the owner's swap slot is neither running
    // nor recharging and no swap cooldown runs; the swap is that slot's
    // use on the owner.
    bool CanSwapLegend() const;
    bool SwapLegend();
    // The energy's maximum: doubled unless the owner is in its locked state;
    // its rate a second and the fill against that maximum.
    float GetEnergyMaximum() const;
    float GetEnergyRate() const { return m_rate; }
    float GetEnergyFraction() const;
    // How far the swap cooldown has run (1 when none remains).
    float GetSwapCooldownProgress() const;
    // Legends: asks the server for the legend whose resource definition is
    // the record in slot 12 (with the swap) or 16; false (nothing sent) for
    // another slot, another kind or a record no legend has.
    bool SelectLegend(const void* record, uint32_t slot) const;
    // The resource definition of a legend state (11-16); null for none.
    static const void* GetLegendResourceDef(uint32_t legend);
    // Attunements (kind B): the state; a swap to one is open while the
    // owner's bar holds a skill in its slot (always without an owner).
    // False (nothing changed) for a value that is not an attunement.
    bool SetAttunement(uint32_t attunement);
    uint32_t GetAttunement() const { return m_state; }
    bool CanSwapToAttunement(uint32_t attunement) const;
    // Legends: a swap to a legend state is always open; false for a value
    // that is no legend.
    static bool CanSwapToLegend(uint32_t legend) { return legend >= CHAR_PROFESSION_LEGEND_FIRST && legend <= CHAR_PROFESSION_LEGEND_LAST; }
    // Kind I: the tier of its state (6, 7 and 8 are tiers 1 to 3; else 0).
    uint32_t GetStateTier() const { return m_kind == PROF_KIND_I && m_state >= 6 && m_state <= 8 ? m_state - 5 : 0; }
    // Kind E: the owner's health, current over maximum (0 without health).
    float GetOwnerHealthFraction() const;
    // Kind H: whether the skill is a candidate of the state-13 resource
    // definition's slot lists.
    bool ListsSkillInState13Def(const void* skill) const;
    // Appended unless present; removing one that is absent does nothing.
    void AddReckonerNotify(IProfessionReckonerNotify* notify);
    void RemoveReckonerNotify(IProfessionReckonerNotify* notify) { m_reckonerNotifier.Remove(notify); }
    // The content record that describes the resource in the current state;
    // null without one (and for legends, whose records the content does not
    // name here).
    const void* GetResourceDef() const;
    // Kind H: the resource record that stands in state 13 and its byte
    // (message 364). The byte is always kept; a new record refreshes the
    // owner's skill bar, which the caller does when this answers true.
    bool SetOverride(const void* record, uint8_t value);
    const void* GetOverrideRecord() const { return m_overrideRecord; }
    uint8_t GetOverrideByte() const { return m_overrideByte; }

private:
    uint32_t m_kind;
    uint32_t m_ints[2] = {};
    float m_floats[3] = {};
    uint8_t m_bytes[2] = {};
    uint8_t m_legends[CHAR_PROFESSION_LEGENDS] = {};
    uint32_t m_state = 0;
    int32_t m_counter = 0;
    // The resource: current and maximum, and for timed floats the rate per
    // second and the clock time of the last update.
    float m_current = 0.0f;
    float m_maximum = 0.0f;
    float m_rate = 0.0f;
    uint32_t m_updated = 0;
    uint32_t m_cooldownStart = 0;
    uint32_t m_cooldownEnd = 0;
    // The legends (first, second) whose models are held.
    uint8_t m_preloaded = 0;
    static constexpr uint8_t FLAG_HAS_PRELOADS_A = 0x1, FLAG_HAS_PRELOADS_B = 0x2;
    void PreloadLegendModels();
    void ReleaseLegendModels();
    const void* m_overrideRecord = nullptr;
    uint8_t m_overrideByte = 0;
    CCharacter* m_owner = nullptr;
    bool m_swapping = false;  // the swap slot is usable while the swap asks for it
    TTagList<IProfessionReckonerNotify> m_reckonerNotifier;
    uint32_t Now() const;
    TTagList<IProfessionNotify> m_notifier;
};

}  // namespace CharClient
