#pragma once
// The health meter of a combat gadget: its health and its barrier, both
// extrapolated from the last server value by their rates. The barrier
// decays on its own once the configured delay has passed; while it is above
// zero the gadget sits in the gadget context's advance list, whose step
// recomputes the decay rate every frame.

#include <cstdint>

#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Gadget/GdHealth.h"

class CAgent;

namespace GadgetClient {

class CGadget;

class IHealthNotify {
public:
    virtual void OnHealthEvent(CGadget* gadget, float valueA, float valueB, const void* skillDef, CAgent* agentA,
                               CAgent* agentB, uint16_t c, uint16_t d) {
        (void)gadget, (void)valueA, (void)valueB, (void)skillDef, (void)agentA, (void)agentB, (void)c, (void)d;
    }
    virtual void OnHealthCurrent(CGadget* gadget, const float* value) { (void)gadget, (void)value; }
    virtual void OnHealthMax(CGadget* gadget, const float* value) { (void)gadget, (void)value; }
    virtual void OnHealthRate(CGadget* gadget, const float* value) { (void)gadget, (void)value; }
    virtual void OnBarrierCurrent(CGadget* gadget, const float* value) { (void)gadget, (void)value; }
    virtual void OnBarrierMax(CGadget* gadget, const float* value) { (void)gadget, (void)value; }
    // The meter goes away: a listener unregisters itself here.
    virtual void OnHealthDestroyed(CGadget* gadget) { (void)gadget; }

protected:
    ~IHealthNotify() = default;
};

// The configuration entry whose number is the barrier's decay duration.
constexpr uint32_t GADGET_CONFIG_BARRIER_DECAY = 275;

struct HealthInit {
    float current = 0, max = 0, rate = 0;
    float barrier = 0, barrierMax = 0, barrierAgeSec = 0, barrierAmount = 0;
};

class CHealth {
public:
    CHealth(CGadget* owner, const HealthInit& init);
    ~CHealth();
    CHealth(const CHealth&) = delete;
    CHealth& operator=(const CHealth&) = delete;

    float GetCurrent() const;
    float GetMax() const { return m_health.m_valueMax; }
    float GetRate() const { return m_health.m_rate; }
    float GetBarrier() const;
    float GetBarrierMax() const { return m_barrier.m_valueMax; }
    float GetBarrierRate() const { return m_barrier.m_rate; }
    float GetBarrierAmount() const { return m_barrierAmount; }
    CGadget* GetOwner() const { return m_owner; }
    // Registering twice keeps one entry.
    void RegisterNotify(IHealthNotify* notify);
    void UnregisterNotify(IHealthNotify* notify);

    // Values are clamped to [0, max]; every setter tells the listeners.
    void SetCurrent(float value);
    void SetMax(float valueMax);
    void SetRate(float rate);
    void SetBarrierCurrent(float value);
    void SetBarrierMax(float valueMax);
    // Restarts the decay: applied amount and its age in seconds (nobody told).
    void SetBarrierDecay(float amount, float ageSec);
    void NotifyHealthEvent(float valueA, float valueB, const void* skillDef, CAgent* agentA, CAgent* agentB,
                           uint16_t c, uint16_t d);
    // The advance list's step: the decay rate at now.
    void AdvanceBarrier();

    const GdHealth& Health() const { return m_health; }
    const GdHealth& Barrier() const { return m_barrier; }

private:
    // The decay rate of the amount after ageSec (positive: the barrier falls).
    static float DecayRate(float amount, float ageSec);
    GdHealth m_health;
    GdHealth m_barrier;
    TWorldListeners<IHealthNotify> m_notifier;
    CGadget* m_owner;
    float m_lastBarrier = 0.0f;
    uint32_t m_barrierStartMs = 0;
    float m_barrierAmount = 0.0f;
};

}  // namespace GadgetClient
