#pragma once
// The gadget views of containers, meters, prop bosses, resource nodes and
// turrets: each is the plain gadget view with a few fields and overrides.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvGadget.h"

namespace AgentView {

// Tokens of the kinds' animations, states, bones and launch points.
constexpr uint64_t AVPROPBOSS_ANIM_FLINCH = 0xA2508;
constexpr uint32_t AVPROPBOSS_FLINCH_INTERVAL_MS = 500;
constexpr uint64_t AVMETER_STATE_FILL = 0x63126;
constexpr uint64_t AVMETER_STATE_FULL = 0x632A6;
constexpr uint64_t AVMETER_STATE_EMPTY = 0x19A41A5;
constexpr uint64_t AVTURRET_BONE_AIM = 0x72613;
// The turret's range box: its material, its two colour constants and the
// half size it is drawn at.
constexpr uint32_t AVTURRET_RANGE_MATERIAL_FILE = 0xF07E;
constexpr uint32_t AVTURRET_RANGE_CONSTANT_TINT = 0x594485DC;
constexpr uint32_t AVTURRET_RANGE_CONSTANT_COLOR = 0xA6C31AC2;
constexpr float AVTURRET_RANGE_SCALE = 200.0f;
constexpr uint64_t AVCONTAINER_LAUNCH_FROM = 0x1309641;
constexpr uint64_t AVCONTAINER_LAUNCH_TO = 0x64128;
// The configuration entry of the sparkle effect of loot and resources.
constexpr uint32_t AVGADGET_CONFIG_SPARKLE = 152;

class CAvGadgetPropBoss final : public CAvGadget {
public:
    explicit CAvGadgetPropBoss(IAvGadgetSource* gadget) : CAvGadget(gadget) { m_bones.SetChunk(64); }

    void SetState(uint64_t token, float seconds) override;
    void AdvanceKind(float dt) override;
    void ReactToHit(const AvSkillDef* skill, uint32_t sourceAgentId, uint32_t damageType, uint32_t hitFlags) override;
    bool GetNextBoneSegment(uint32_t* cursor, Coord3f* outStart, Coord3f* outEnd) override;
    void OnPropBossReset() override { m_nextTimedEffect = 0; }
    uint64_t GetCurrentState() const { return m_stateToken; }

private:
    void ReturnToRest();

    uint64_t m_stateToken = 0;
    uint32_t m_stateAnimation = 0;
    uint32_t m_nextTimedEffect = 0;
    uint32_t m_lastReactionMs = 0;
    bool m_reacted = false;
    TArray<uint32_t> m_bones;
    bool m_bonesCollected = false;
};

class CAvGadgetMeter final : public CAvGadget {
public:
    explicit CAvGadgetMeter(IAvGadgetSource* gadget);

    void Init() override;
    void OnStateSet(uint64_t token) override { m_stateToken = token; }
    void AdvanceKind(float dt) override;
    // The server's state changes do not reach the meter's model.
    void OnStateChanged() override {}
    uint64_t GetCurrentState() const { return m_stateToken; }
    float GetShownValue() const { return m_shownValue; }

private:
    uint64_t m_stateToken;
    float m_shownValue;
};

class CAvGadgetResourceNode final : public CAvGadget {
public:
    explicit CAvGadgetResourceNode(IAvGadgetSource* gadget) : CAvGadget(gadget) {}
    ~CAvGadgetResourceNode() override;

    void AdvanceKind(float dt) override;
    AvEffect GetSparkle() const { return m_sparkle; }

private:
    AvEffect m_sparkle = 0;
};

class CAvGadgetContainer final : public CAvGadget {
public:
    explicit CAvGadgetContainer(IAvGadgetSource* gadget) : CAvGadget(gadget) {}
    ~CAvGadgetContainer() override;

    void Init() override;
    void SetState(uint64_t token, float seconds) override;
    void SetOpacity(float value) override;
    void PlayAppearEffect() override {}
    void OnInteractionChanged() override;
    void OnLootRemoved() override;
    void OnLootAvailabilityChanged(bool available) override { SetLootShown(available); }
    bool IsLootShown() const { return m_lootShown; }
    AvEffect GetLootEffect() const { return m_lootEffect; }

private:
    void SetLootShown(bool on);

    bool m_lootShown = false;
    AvEffect m_lootEffect = 0;
};

class CAvGadgetTurret final : public CAvGadget {
public:
    explicit CAvGadgetTurret(IAvGadgetSource* gadget);
    ~CAvGadgetTurret() override;

    void UpdateTransform(float dt) override;
    void OnModelCreated() override;
    void OnTurretRangeTexture(const char16_t* name) override;
    void OnTurretRangeVisible(bool visible) override;
    float GetAimYaw() const { return m_aimYaw; }
    IAvModel* GetRangeModel() const { return m_rangeModel.Get(); }
    void UpdateAim(float dt);

private:
    void CreateRangeModel(const char16_t* name);

    float m_aimYaw;
    float m_baseYaw;
    CAvModelRef m_rangeModel;
    bool m_rangeVisible = false;
};

// Moves the current yaw toward the target at rate radians a second the short
// way round (through +-pi) and wraps the result into -pi to pi; a rate of 0
// snaps to the target.
float AvTurretStep(float current, float target, float rate, float dt);

}  // namespace AgentView
