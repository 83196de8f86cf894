#pragma once
// Endurance, health and the death-penalty state of a character.
//
// CEndurance: integer points below an effective maximum.
// CHealth: a health meter and a decaying meter, both advanced with the agent
// world's clock; the decaying meter loses value at a rate that starts after
// a delay and grows to a constant.
// CDeathPenalty: one value the server sends.
//
// Server values are checked: a float that is not finite is logged and
// changes nothing; a meter value outside [0, maximum] is logged and clamped
// into it, and a new maximum keeps the meter's fill.

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharSkill.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"

namespace CharClient {

class CEndurance;
class CDeathPenalty;

class IEnduranceNotify {
public:
    virtual void OnEndurancePointsChanged(CCharacter*, uint32_t previousPoints) { (void)previousPoints; }
    virtual void OnEnduranceDestroyed(CCharacter*) {}

protected:
    ~IEnduranceNotify() = default;
};

class CEndurance {
public:
    CEndurance(IComponentOwner* owner, uint32_t points, uint32_t maximum, uint32_t effectiveMaximum);
    ~CEndurance();
    CEndurance(const CEndurance&) = delete;
    CEndurance& operator=(const CEndurance&) = delete;

    float GetFraction() const;
    float GetEffectiveFraction() const;
    uint32_t GetMaximum() const { return m_maximum; }
    uint32_t GetEffectiveMaximum() const { return m_effectiveMaximum; }
    uint32_t GetPoints() const { return m_points; }
    // Whole segments in the points; 0 when the configuration names no
    // segment size.
    uint32_t GetSegmentCount() const;
    float GetSegmentFraction() const;
    CCharacter* GetOwnerCharacter() const { return m_owner->GetOwnerCharacter(); }

    void RegisterNotify(IEnduranceNotify* notify);
    void UnregisterNotify(IEnduranceNotify* notify);

    // Always notifies, also for the same points; false: above the effective maximum.
    bool SetPoints(uint32_t points);
    void SetMaximums(uint32_t maximum, uint32_t effectiveMaximum);

private:
    uint32_t SegmentSize() const;

    IComponentOwner* m_owner;
    uint32_t m_points;
    uint32_t m_maximum;
    uint32_t m_effectiveMaximum;
    TTagList<IEnduranceNotify> m_notifier;
};

class IHealthNotify {
public:
    // skillId and sourceAgentId are 0 for none.
    virtual void OnHealthChange(CCharacter*, float healthDelta, float decayingDelta, uint32_t kind, uint32_t skillId,
                                uint32_t sourceAgentId, uint32_t value) {
        (void)healthDelta, (void)decayingDelta, (void)kind, (void)skillId, (void)sourceAgentId, (void)value;
    }
    virtual void OnHealthChanged(CCharacter*, float value) { (void)value; }
    virtual void OnMaxHealthChanged(CCharacter*, float value) { (void)value; }
    virtual void OnHealthRegenChanged(CCharacter*, float value) { (void)value; }
    virtual void OnDecayingValueChanged(CCharacter*, float value) { (void)value; }
    virtual void OnDecayingMaxChanged(CCharacter*, float value) { (void)value; }
    virtual void OnHealthDestroyed(CCharacter*) {}

protected:
    ~IHealthNotify() = default;
};

// The seven floats of a health record, in the order the health takes them:
// health, maximum health, regeneration, decaying value, decaying maximum,
// elapsed decay seconds, decay amount.
struct HealthValues {
    float health, maxHealth, regen, decaying, decayingMax, elapsed, amount;
};

class CHealth {
public:
    // The values must have passed Check.
    CHealth(IComponentOwner* owner, const HealthValues& values);
    ~CHealth();
    CHealth(const CHealth&) = delete;
    CHealth& operator=(const CHealth&) = delete;

    // Finite, maxima and the decay not negative, the elapsed time within the
    // millisecond clock's range (values past their maximum are clamped).
    static bool Check(const HealthValues& values);

    float GetHealth() const { return m_health.current; }
    float GetMaxHealth() const { return m_health.m_valueMax; }
    float GetHealthRegen() const { return m_health.rate; }
    float GetDecayingValue() const { return m_decaying.current; }
    float GetDecayingMax() const { return m_decaying.m_valueMax; }
    float GetDecayingRate() const { return m_decaying.rate; }
    float GetDecayAmount() const { return m_decayAmount; }
    uint32_t GetDecayStart() const { return m_decayStart; }
    CCharacter* GetOwnerCharacter() const { return m_owner->GetOwnerCharacter(); }

    void RegisterNotify(IHealthNotify* notify);
    void UnregisterNotify(IHealthNotify* notify);

    // The listeners get the deltas as sent; the meters stop at their bounds.
    bool ApplyHealthChange(float healthDelta, float decayingDelta, uint32_t kind, uint32_t skillId,
                           uint32_t sourceAgentId, uint32_t value);
    void Advance();
    // The setters of the health messages; false: refused.
    bool Update(const HealthValues& values);
    bool SetHealth(float value);
    bool SetMaxHealth(float value);
    bool SetHealthRegen(float rate);
    bool SetDecayingValue(float value);
    bool SetDecayingMax(float value);
    bool SetDecay(float amount, float elapsedSeconds);

    // The decay rate for an amount after `elapsed` seconds, with the
    // configuration's delay and base; 0 where the base is not positive.
    static float DecayRate(const CComponentConfig& config, float amount, float elapsedSeconds);

private:
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        // Nobody listening: the owner's character is not even asked for.
        if (!m_notifier.IsEmpty())
            m_notifier.Notify(method, GetOwnerCharacter(), args...);
    }
    float ElapsedDecaySeconds() const;

    IComponentOwner* m_owner;
    CCharMeter m_health;
    CCharMeter m_decaying;
    TTagList<IHealthNotify> m_notifier;
    uint32_t m_decayStart = 0;
    float m_decayAmount = 0.0f;
};

class IDeathPenaltyNotify {
public:
    virtual void OnDeathPenaltyChanged(CDeathPenalty*, uint32_t previous) { (void)previous; }
    virtual void OnDeathPenaltyDestroyed(CDeathPenalty*) {}

protected:
    ~IDeathPenaltyNotify() = default;
};

class CDeathPenalty {
public:
    CDeathPenalty() = default;
    ~CDeathPenalty();
    CDeathPenalty(const CDeathPenalty&) = delete;
    CDeathPenalty& operator=(const CDeathPenalty&) = delete;

    uint32_t GetValue() const { return m_value; }
    // Appends the listener unless it is there already.
    void RegisterNotify(IDeathPenaltyNotify* notify);
    void UnregisterNotify(IDeathPenaltyNotify* notify) { m_notifier.Remove(notify); }
    // Always notifies with the previous value.
    void SetValue(uint32_t value);

private:
    uint32_t m_value = 0;
    TTagList<IDeathPenaltyNotify> m_notifier;
};

}  // namespace CharClient
