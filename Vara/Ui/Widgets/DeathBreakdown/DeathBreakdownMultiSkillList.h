#pragma once
// The death breakdown's attacker page, three lists side by side (the
// strongest attacker's skills first), and the damage column of a line: the
// damage rounded and the hit count under it. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::DeathBreakdown {

constexpr uint32_t DB_TEXT_DAMAGE = 46634, DB_TEXT_HITS = 48241;
constexpr float DB_DAMAGE_MIN_WIDTH = 100;
enum : uint32_t {
    DB_DAMAGE_CHILD_DAMAGE = 0,
    DB_DAMAGE_CHILD_HITS = 1,
};

void DeathBreakdownMultiSkillListProc(const FrameMsgHeader* hdr, void* in, void* out);
void DeathBreakdownDamageProc(const FrameMsgHeader* hdr, void* in, void* out);

class CDeathBreakdownMultiSkillList final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownMultiSkillListProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

class CDeathBreakdownDamage final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DeathBreakdownDamageProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void SetDamage(uint32_t hits, float damage);

private:
    uint32_t m_hits = 0;
    float m_damage = 0;
};

}  // namespace Ui::DeathBreakdown
