#pragma once
// The recharge state of one skill user: one record per (skill, kind) that is
// recharging, counted in unscaled milliseconds, with the passing of time
// scaled by a recharge rate; one agent-world timer fires when the earliest
// record runs out. Kind 0 is a skill's recharge, kind 1 the recovery of one
// of its charges.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"

constexpr uint32_t CHAR_RECHARGE_FOREVER = 0xFFFFFFFF;  // a record that never runs out

class ISkillbarRechargeNotify {
public:
    virtual void OnRechargeValueChanged(const void* skill, uint32_t kind, uint32_t oldValue, uint32_t newValue) = 0;
    virtual void OnRechargeDone(const void* skill) = 0;

protected:
    ~ISkillbarRechargeNotify() = default;
};

struct SkillbarRechargeInfo {
    uint32_t remainingScaledMs;
    const void* skill;
    uint32_t remainingUnscaledMs;
    uint32_t totalUnscaledMs;
    uint32_t kind;
    uint32_t value;
};

// The maximum charge count of a skill's ability (content).
using SkillbarMaxChargesProc = uint32_t (*)(const void* skill);

class CSkillbarRecharge final : private CAgentTimer {
public:
    explicit CSkillbarRecharge(SkillbarMaxChargesProc maxCharges);
    ~CSkillbarRecharge() override;

    void SetListener(ISkillbarRechargeNotify* listener) { m_listener = listener; }
    void StartRecharge(const void* skill, uint32_t kind, uint32_t remainingMs, uint32_t totalMs, uint32_t value);
    bool GetRecharge(const void* skill, uint32_t kind, SkillbarRechargeInfo* out);
    float GetRechargeRateScale() const { return m_scale; }
    void SetRechargeRateScale(float scale);
    void Update(uint32_t now);
    void Reschedule(uint32_t now);
    bool IsTimerQueued() const { return IsQueued(); }

private:
    struct Record {
        uint32_t remaining;
        const void* skill;
        uint32_t total;
        uint32_t kind;
        uint32_t value;
    };

    void Fire() override;
    int Find(const void* skill, uint32_t kind) const;
    void Insert(const Record& record);
    void Rearm();
    uint32_t Scaled(uint32_t unscaled) const;

    SkillbarMaxChargesProc m_maxCharges;
    ISkillbarRechargeNotify* m_listener = nullptr;
    uint32_t m_lastUpdate;
    float m_scale = 1.0f;
    TArray<Record> m_records;  // by remaining time, smallest first
};
