// A combat gadget's health meter.

#include "Vara/World/Gadget/GdCliHealth.h"

#include "Core/Platform/Common/Time.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Gadget/GdCliContext.h"

namespace GadgetClient {

namespace {

// Without the configuration table (a tool's client) barriers do not decay.
float GdDecayDuration() {
    if (!CfgTableIsBuilt())
        return 0.0f;
    const ContentValueCell* cell = CfgTableGetValue(GADGET_CONFIG_BARRIER_DECAY, Content::CONTENT_TYPE_NUMBER);
    return cell ? ContentValueGetNumber(*cell) : 0.0f;
}

// Does nothing when there is no gadget context, so callers need not check for one.
void GdLink(CGadget* owner, bool on) {
    if (CContext* context = GadgetClientContext())
        on ? context->LinkAdvance(owner) : context->UnlinkAdvance(owner);
}

}  // namespace

// Callers negate the result before storing it, since a falling barrier needs a negative rate in
// m_barrier.
float CHealth::DecayRate(float amount, float ageSec) {
    // Without a positive duration the barrier does not decay on its own.
    const float duration = GdDecayDuration();
    return duration > 0.0f ? CombatClient::CombatRegenRamp(amount, duration, ageSec) : 0.0f;
}

CHealth::CHealth(CGadget* owner, const HealthInit& init) : m_owner(owner), m_barrierAmount(init.barrierAmount) {
    // One clock reading serves all the setters, so both meters start from the same moment. Each
    // maximum goes in before its current value because the current value is clamped to it.
    const uint32_t now = TimeGetMs();
    m_health.SetMax(now, init.max);
    m_health.SetCurrent(now, init.current);
    m_health.SetRate(now, init.rate);
    m_barrier.SetMax(now, init.barrierMax);
    m_barrier.SetCurrent(now, init.barrier);
    // A negative age counts as 0, and so does one of 4.0e9 ms or more, which keeps the cast within
    // uint32_t. An age of 2.5 s gives a start 2500 ms before now; if that subtraction wraps, the
    // unsigned now - m_barrierStartMs in AdvanceBarrier wraps back to the right age.
    const float ageMs = init.barrierAgeSec > 0.0f ? init.barrierAgeSec * 1000.0f : 0.0f;
    m_barrierStartMs = now - (ageMs < 4.0e9f ? static_cast<uint32_t>(ageMs) : 0u);
    m_barrier.m_rate = -DecayRate(init.barrierAmount, init.barrierAgeSec);
    if (m_barrier.m_valueCurr > 0.0f)
        GdLink(owner, true);
}

// The body runs before m_notifier is destroyed, so a listener can still unregister itself from
// inside the callback.
CHealth::~CHealth() { m_notifier.Notify(&IHealthNotify::OnHealthDestroyed, m_owner); }

float CHealth::GetCurrent() const { return m_health.Compute(TimeGetMs()); }
float CHealth::GetBarrier() const { return m_barrier.Compute(TimeGetMs()); }

void CHealth::RegisterNotify(IHealthNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CHealth::UnregisterNotify(IHealthNotify* notify) { m_notifier.Remove(notify); }

void CHealth::SetCurrent(float value) {
    // Listeners get a pointer to the stored value, which can differ from the argument after
    // clamping.
    m_health.SetCurrent(TimeGetMs(), value);
    m_notifier.Notify(&IHealthNotify::OnHealthCurrent, m_owner, &m_health.m_valueCurr);
}

void CHealth::SetMax(float valueMax) {
    m_health.SetMax(TimeGetMs(), valueMax);
    m_notifier.Notify(&IHealthNotify::OnHealthMax, m_owner, &m_health.m_valueMax);
}

void CHealth::SetRate(float rate) {
    m_health.SetRate(TimeGetMs(), rate);
    m_notifier.Notify(&IHealthNotify::OnHealthRate, m_owner, &m_health.m_rate);
}

void CHealth::SetBarrierCurrent(float value) {
    m_barrier.SetCurrent(TimeGetMs(), value);
    // The clamped value decides, not the argument. With m_lastBarrier at 0, storing 50 links the
    // owner, a later 30 changes nothing, and a later 0 unlinks it.
    const float stored = m_barrier.m_valueCurr;
    if (m_lastBarrier != 0.0f && stored == 0.0f)
        GdLink(m_owner, false);
    else if (m_lastBarrier == 0.0f && stored != 0.0f)
        GdLink(m_owner, true);
    m_lastBarrier = stored;
    m_notifier.Notify(&IHealthNotify::OnBarrierCurrent, m_owner, &m_barrier.m_valueCurr);
}

void CHealth::SetBarrierMax(float valueMax) {
    const uint32_t now = TimeGetMs();
    const float old = m_barrier.m_valueMax;
    m_barrier.SetMax(now, valueMax);
    // The decay follows the barrier's scale; an old maximum of 0 has none.
    if (m_barrier.Compute(now) != 0.0f && old > 0.0f) {
        // A maximum going from 100 to 50 gives a scale of 0.5, so an amount of 80 becomes 40 and a
        // rate of -10 becomes -5.
        const float scale = m_barrier.m_valueMax / old;
        m_barrierAmount *= scale;
        m_barrier.m_rate *= scale;
    }
    if (m_lastBarrier != 0.0f && !(valueMax > 0.0f))
        GdLink(m_owner, false);
    m_notifier.Notify(&IHealthNotify::OnBarrierMax, m_owner, &m_barrier.m_valueMax);
}

// The start and amount kept here are what AdvanceBarrier works out later rates from; the owner's
// place in the advance list is not touched.
void CHealth::SetBarrierDecay(float amount, float ageSec) {
    const uint32_t now = TimeGetMs();
    const float ageMs = ageSec > 0.0f ? ageSec * 1000.0f : 0.0f;
    m_barrierStartMs = now - (ageMs < 4.0e9f ? static_cast<uint32_t>(ageMs) : 0u);
    m_barrierAmount = amount;
    m_barrier.SetRate(now, -DecayRate(amount, ageSec));
}

void CHealth::NotifyHealthEvent(float valueA, float valueB, const void* skillDef, CAgent* agentA, CAgent* agentB,
                                uint16_t c, uint16_t d) {
    m_notifier.Notify(&IHealthNotify::OnHealthEvent, m_owner, valueA, valueB, skillDef, agentA, agentB, c, d);
}

void CHealth::AdvanceBarrier() {
    const uint32_t now = TimeGetMs();
    // Taken before m_lastBarrier is overwritten below, so the unlink comes only on the step that
    // reaches 0.
    const bool wasZero = m_lastBarrier == 0.0f;
    const float value = m_barrier.Compute(now);
    float rate = 0.0f;
    if (value > 0.0f)
        rate = DecayRate(m_barrierAmount, static_cast<float>(now - m_barrierStartMs) * 0.001f);
    m_barrier.SetRate(now, -rate);
    m_lastBarrier = value;
    if (!wasZero && value == 0.0f)
        GdLink(m_owner, false);
}

}  // namespace GadgetClient
