#pragma once
// The order classes of the behaviour kinds and the requests, as the manager
// and the skill orders need to see them.

#include "Vara/Char/Cli/CharCliOrder.h"

namespace CharClient {

// The data length of a kind's server behaviour: 0 for any length, NONE for a
// kind that makes no order.
constexpr uint32_t ORDER_BYTES_ANY = 0;
constexpr uint32_t ORDER_KIND_UNLISTED = 0xFFFFFFFFu;
uint32_t OrderKindBytes(uint8_t kind);

// The character's state bit that blocks pick-ups, the action order and
// evades; the world view's camera mode of a cast that aims the camera.
constexpr uint32_t ORDER_STATE_BLOCKING = 0x800;
constexpr uint32_t ORDER_CAMERA_MODE_SKILL = 14;

// A server skill order: plays the skill's timeline phase by phase.
class CSkillOrder final : public COrder {
public:
    static constexpr uint32_t FLAG_FIRST_EVENT = 0x200;
    static constexpr uint32_t FLAG_START_DUE = 0x400;
    static constexpr uint32_t FLAG_BEGUN = 0x800;
    static constexpr uint32_t FLAG_FINISHED = 0x1000;
    static constexpr uint32_t FLAG_ANIMATE = 0x2000;
    static constexpr uint32_t FLAG_RELEASE_ALL = 0x4000;
    static constexpr uint32_t FLAG_CAMERA = 0x8000;

    CSkillOrder(COrderMgr* manager, uint32_t commandFlags, const OrderBehavior& behavior);
    ~CSkillOrder() override;

    void OnAbort() override;
    void OnBegin() override;
    bool OnComplete() override;
    void Update(const OrderBehavior& behavior) override;
    bool GetProgress(uint32_t* start, uint32_t* duration, bool castOnly) const override;
    uint32_t UpdateBytes() const override { return 4; }
    // Instants 53, 54 and 56 whose id names this order.
    void OnInstant(const OrderBehavior& behavior);

    uint32_t GetSlot() const { return m_slot; }
    uint32_t GetEquipmentValue() const { return m_equipmentValue; }
    const CharSkillDesc* GetSkillDef() const { return m_skillDef; }
    uint8_t GetPhase() const { return m_phase; }
    uint32_t GetTarget() const { return m_target; }
    void SetTarget(uint32_t agentId) { m_target = Target(agentId); }
    const CCharSkill& GetTimeline() const { return m_timeline; }
    uint32_t GetTimelineEnd() const { return m_timelineEnd; }
    uint32_t GetCompletedChannels() const { return m_channels; }

private:
    class CTimer final : public CAgentTimer {
    public:
        explicit CTimer(CSkillOrder* owner) : m_owner(owner) {}
        ~CTimer() override = default;

    private:
        void Fire() override { m_owner->AdvanceEvents(false); }
        CSkillOrder* m_owner;
    };

    void AdvanceEvents(bool all);
    uint32_t Scaled(uint32_t ms) const;
    uint32_t SkillId() const { return m_skillDef ? m_skillDef->id : 0; }
    bool InChannel(uint32_t phase) const;

    CTimer m_timer{this};
    uint32_t m_target = 0;
    const CharSkillDesc* m_skillDef = nullptr;
    uint32_t m_slot = ORDER_NO_SLOT;
    CCharSkill m_timeline;
    uint32_t m_value = 0;
    uint32_t m_channels = 0;
    uint32_t m_timelineEnd = 0;
    uint8_t m_phase = 0;
    uint32_t m_phaseStart = 0;
    uint32_t m_cursor = 0;
    uint32_t m_endIndex = 0;
    uint32_t m_equipmentValue = 0;
    bool m_slotMarked = false;
};

// The local skill order of a skill use.
class CLocalSkillOrder final : public COrder {
public:
    CLocalSkillOrder(COrderMgr* manager, uint32_t flags, const CharSkillDesc& skill, uint32_t slot,
                     uint32_t targetAgentId);
    bool CanStart(const COrder* track0, const COrder* track1) override;
    bool StartLocal() override;
    void OnBegin() override;
    bool OnComplete() override;
    void OnAbort() override;
    const CharSkillDesc& GetSkill() const { return *m_skill; }
    const CCharSkill& GetTimeline() const { return m_timeline; }

private:
    const CharSkillDesc* m_skill;
    uint32_t m_slot;
    uint32_t m_target;
    CCharSkill m_timeline;
};

// The recovery order that holds track 1 for the rest of an interrupted cast.
class CRecoveryOrder final : public COrder {
public:
    CRecoveryOrder(COrderMgr* manager, uint32_t durationMs);
    bool StartLocal() override;
    uint32_t GetDuration() const { return m_duration; }

private:
    uint32_t m_duration;
};

COrder* OrderCreateRecovery(COrderMgr* manager, uint32_t durationMs);

// The fields the requests fill in their local orders.
void OrderSetTarget(COrder* order, uint32_t agentId);
void OrderSetVectors(COrder* order, const OrderVector& first, const OrderVector& second);
void OrderSetValue(COrder* order, float value);
void OrderSetEvade(COrder* order, uint8_t directionCode, bool cameraRelative);

}  // namespace CharClient
