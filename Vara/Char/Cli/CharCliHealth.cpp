// Endurance, health and the death-penalty state.

#include "Vara/Char/Cli/CharCliHealth.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"

namespace CharClient {

namespace {

// The longest decay time the millisecond clock can hold.
constexpr float MAX_ELAPSED_SECONDS = 4.0e6f;

// The finite test is needed beside the sign test, because positive infinity would pass `value >=
// 0` alone. Zero counts as valid.
bool IsMeterValue(float value) { return std::isfinite(value) && value >= 0.0f; }


}  // namespace

// ---- Endurance ----

CEndurance::CEndurance(IComponentOwner* owner, uint32_t points, uint32_t maximum, uint32_t effectiveMaximum)
    : m_owner(owner), m_points(points), m_maximum(maximum), m_effectiveMaximum(effectiveMaximum) {
    // The owner is dereferenced later without a null test, by GetOwnerCharacter() and
    // SegmentSize().
    ASSERT(owner);
    // The points never exceed the effective maximum.
    if (m_points > m_effectiveMaximum)
        m_points = m_effectiveMaximum;
}

CEndurance::~CEndurance() {
    // Listeners must have unregistered by the time this call returns, since the next line asserts
    // an empty list. The owner must still be alive here to name its character.
    m_notifier.Notify(&IEnduranceNotify::OnEnduranceDestroyed, GetOwnerCharacter());
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

// Measures against the full maximum: with 50 points, a maximum of 100 and an effective maximum of
// 50 this gives 0.5, while GetEffectiveFraction() gives 1. A zero maximum gives 0 instead of a
// division by zero.
float CEndurance::GetFraction() const {
    return m_maximum ? static_cast<float>(m_points) / static_cast<float>(m_maximum) : 0.0f;
}

float CEndurance::GetEffectiveFraction() const {
    return m_effectiveMaximum ? static_cast<float>(m_points) / static_cast<float>(m_effectiveMaximum) : 0.0f;
}

uint32_t CEndurance::SegmentSize() const {
    // Read from the configuration on each call and kept signed until checked; cast unchecked, -1
    // would become 4294967295.
    const int32_t size = m_owner->GetConfig().enduranceSegment;
    // The size is game data: a negative one is logged and counts as none.
    return DATA_CHECK_OK(size >= 0, "endurance: %s (%i)", "valueInt >= 0", size) ? static_cast<uint32_t>(size) : 0;
}

uint32_t CEndurance::GetSegmentCount() const {
    const uint32_t size = SegmentSize();
    // Integer division drops the started segment: 70 points at size 25 make 2.
    return size ? m_points / size : 0;
}

float CEndurance::GetSegmentFraction() const {
    return m_effectiveMaximum ? static_cast<float>(SegmentSize()) / static_cast<float>(m_effectiveMaximum) : 0.0f;
}

void CEndurance::RegisterNotify(IEnduranceNotify* notify) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(handler)");
    m_notifier.Add(notify);
}

void CEndurance::UnregisterNotify(IEnduranceNotify* notify) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(handler)");
    m_notifier.Remove(notify);
}

// Refuses too many points instead of clamping them as SetMaximums() does. When both rise, the
// maximums must be set first: 120 points are refused while the effective maximum is still 100.
bool CEndurance::SetPoints(uint32_t points) {
    DATA_CHECK(points <= m_effectiveMaximum, false, "endurance: %s (%u > %u)", "points <= m_effectiveMaximum", points,
               m_effectiveMaximum);
    const uint32_t previous = m_points;
    // Stored before the notification, so a listener reads the new points from GetPoints() and gets
    // the old ones as the argument.
    m_points = points;
    if (!m_notifier.IsEmpty())
        m_notifier.Notify(&IEnduranceNotify::OnEndurancePointsChanged, GetOwnerCharacter(), previous);
    return true;
}

// Listeners hear only of points that had to be cut: lowering the effective maximum to 80 with 100
// points stores 80 and reports 100 as previous. A change of the maximums alone is silent.
void CEndurance::SetMaximums(uint32_t maximum, uint32_t effectiveMaximum) {
    m_maximum = maximum;
    m_effectiveMaximum = effectiveMaximum;
    if (m_points > effectiveMaximum) {
        const uint32_t previous = m_points;
        m_points = effectiveMaximum;
        m_notifier.Notify(&IEnduranceNotify::OnEndurancePointsChanged, GetOwnerCharacter(), previous);
    }
}

// ---- Health ----

float CHealth::DecayRate(const CComponentConfig& config, float amount, float elapsedSeconds) {
    const float delay = config.decayDelaySeconds, base = config.decayBase;
    // Written as negated comparisons so that a NaN also ends up at rate 0.
    if (!(base > 0.0f) || !(elapsedSeconds > delay))
        return 0.0f;
    // The rate climbs linearly over the first fifth of the base time and then stays constant.
    const float since = elapsedSeconds - delay, ramp = 0.2f * base;
    // The ramp loses half of what the full rate would, so this divisor makes the loss reach
    // `amount` exactly `base` seconds after the delay. Base 10 and amount 90 give a ramp of 2 and
    // a full rate of 90 / 9 = 10: the ramp loses 10, the other 8 seconds lose 80.
    float rate = amount / (base - 0.5f * ramp);
    if (since < ramp)
        rate *= since / ramp;
    return rate;
}

bool CHealth::Check(const HealthValues& v) {
    // Current values and regeneration need only be finite and may be negative; maxima and the
    // decay amount may not.
    DATA_CHECK(std::isfinite(v.health) && IsMeterValue(v.maxHealth) && std::isfinite(v.decaying) &&
                   IsMeterValue(v.decayingMax) && std::isfinite(v.regen) && IsMeterValue(v.amount),
               false, "health: a value is not a finite meter value");
    // The bound keeps the later cast to milliseconds in range: 4.0e6 s is 4.0e9 ms, just below the
    // 32-bit limit of 4294967295.
    DATA_CHECK(IsMeterValue(v.elapsed) && v.elapsed <= MAX_ELAPSED_SECONDS, false, "health: decay elapsed %f",
               static_cast<double>(v.elapsed));
    return true;
}

CHealth::CHealth(IComponentOwner* owner, const HealthValues& v) : m_owner(owner) {
    ASSERT(owner && Check(v));
    // The meters run on the agent world's clock, as in Advance(), while the decay age below is
    // counted on GetTimeMs(). The two must not be mixed.
    m_health.lastUpdate = m_decaying.lastUpdate = owner->GetAgentWorldTimeMs();
    m_decayAmount = v.amount;
    // Each maximum goes in before its value, because the value is clamped against it.
    CharMeterSetMax(m_health, v.maxHealth);
    CharMeterSetValue(m_health, v.health);
    m_health.rate = v.regen;
    CharMeterSetMax(m_decaying, v.decayingMax);
    CharMeterSetValue(m_decaying, v.decaying);
    // The unsigned subtraction may wrap: clock 1000 and 5 s elapsed store 4294963296, and
    // ElapsedDecaySeconds() wraps back to 5000 ms.
    m_decayStart = owner->GetTimeMs() - static_cast<uint32_t>(v.elapsed * 1000.0f);
    m_decaying.rate = -DecayRate(owner->GetConfig(), v.amount, v.elapsed);
}

CHealth::~CHealth() {
    Notify(&IHealthNotify::OnHealthDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CHealth::RegisterNotify(IHealthNotify* notify) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(handler)");
    m_notifier.Add(notify);
}

void CHealth::UnregisterNotify(IHealthNotify* notify) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(handler)");
    m_notifier.Remove(notify);
}

bool CHealth::ApplyHealthChange(float healthDelta, float decayingDelta, uint32_t kind, uint32_t skillId,
                                uint32_t sourceAgentId, uint32_t value) {
    // Checked before either meter is touched, so a bad delta leaves both unchanged.
    DATA_CHECK(std::isfinite(healthDelta) && std::isfinite(decayingDelta), false, "health: change is not finite");
    CharMeterAdd(m_health, healthDelta);
    CharMeterAdd(m_decaying, decayingDelta);
    // Listeners get their own numbering: 0 stays 0, 1 and 2 swap, and anything else becomes 3.
    const uint32_t mapped = kind == 0 ? 0 : kind == 1 ? 2 : kind == 2 ? 1 : 3;
    Notify(&IHealthNotify::OnHealthChange, healthDelta, decayingDelta, mapped, skillId, sourceAgentId, value);
    return true;
}

float CHealth::ElapsedDecaySeconds() const {
    return static_cast<float>(m_owner->GetTimeMs() - m_decayStart) / 1000.0f;
}

// Both meters move first, with the rates already stored; then the decay rate is worked out for the
// next interval. The ramp is thus followed in steps as fine as the calls are frequent.
void CHealth::Advance() {
    const uint32_t now = m_owner->GetAgentWorldTimeMs();
    CharMeterAdvance(m_health, now);
    CharMeterAdvance(m_decaying, now);
    // DecayRate() has no end of its own, so an empty meter is given rate zero here.
    m_decaying.rate = m_decaying.current > 0.0f
                          ? -DecayRate(m_owner->GetConfig(), m_decayAmount, ElapsedDecaySeconds())
                          : -0.0f;
}

bool CHealth::Update(const HealthValues& v) {
    if (!Check(v))
        return false;
    // The maximum first, so that the current value always fits.
    SetMaxHealth(v.maxHealth);
    SetHealth(v.health);
    SetHealthRegen(v.regen);
    SetDecayingMax(v.decayingMax);
    SetDecayingValue(v.decaying);
    // Must come after SetDecayingMax(), which scales the stored amount; the other way round, a new
    // amount of 50 would become 100 when the maximum doubles.
    SetDecay(v.amount, v.elapsed);
    return true;
}

bool CHealth::SetHealth(float value) {
    if (!CharMeterSetValue(m_health, value))
        return false;
    // Reports the stored value, which may have been clamped: 120 with a maximum of 100 is
    // announced as 100.
    Notify(&IHealthNotify::OnHealthChanged, m_health.current);
    return true;
}

bool CHealth::SetMaxHealth(float value) {
    if (!CharMeterSetMax(m_health, value))
        return false;
    // The current health moves with the maximum to keep the fill, yet only this notification is
    // sent.
    Notify(&IHealthNotify::OnMaxHealthChanged, value);
    return true;
}

bool CHealth::SetHealthRegen(float rate) {
    if (!CharMeterSetRate(m_health, rate))
        return false;
    Notify(&IHealthNotify::OnHealthRegenChanged, rate);
    return true;
}

bool CHealth::SetDecayingValue(float value) {
    if (!CharMeterSetValue(m_decaying, value))
        return false;
    Notify(&IHealthNotify::OnDecayingValueChanged, m_decaying.current);
    return true;
}

bool CHealth::SetDecayingMax(float value) {
    // Both are read before CharMeterSetMax() replaces the maximum and rescales the value.
    const float old = m_decaying.m_valueMax;
    const bool decaying = m_decaying.current != 0.0f;
    if (!CharMeterSetMax(m_decaying, value))
        return false;
    // The decay scales with the maximum while there is something to decay
    // (a value other than 0 means the old maximum was not 0 either).
    if (decaying && old > 0.0f) {
        // The rate is linear in the amount, so one ratio serves both: going from 100 to 150 turns
        // amount 40 into 60 and rate -4 into -6.
        const float ratio = value / old;
        m_decayAmount *= ratio;
        m_decaying.rate *= ratio;
    }
    Notify(&IHealthNotify::OnDecayingMaxChanged, value);
    return true;
}

bool CHealth::SetDecay(float amount, float elapsedSeconds) {
    DATA_CHECK(IsMeterValue(amount) && IsMeterValue(elapsedSeconds) && elapsedSeconds <= MAX_ELAPSED_SECONDS, false,
               "health: decay %f after %f s", static_cast<double>(amount), static_cast<double>(elapsedSeconds));
    m_decayAmount = amount;
    m_decayStart = m_owner->GetTimeMs() - static_cast<uint32_t>(elapsedSeconds * 1000.0f);
    // Sets the rate at once instead of waiting for the next Advance(). No listener is told.
    m_decaying.rate = -DecayRate(m_owner->GetConfig(), amount, elapsedSeconds);
    return true;
}

// ---- Death penalty ----

CDeathPenalty::~CDeathPenalty() { m_notifier.Notify(&IDeathPenaltyNotify::OnDeathPenaltyDestroyed, this); }

void CDeathPenalty::RegisterNotify(IDeathPenaltyNotify* notify) {
    // Null and repeated listeners are ignored here, where endurance and health assert.
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CDeathPenalty::SetValue(uint32_t value) {
    const uint32_t previous = m_value;
    // Stored first, so listeners can compare GetValue() with the previous value they are handed.
    m_value = value;
    m_notifier.Notify(&IDeathPenaltyNotify::OnDeathPenaltyChanged, this, previous);
}

}  // namespace CharClient
