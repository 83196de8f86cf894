#pragma once
// Gadget views: the presentation of the world objects the server runs as
// gadgets. A view owns the gadget's model (its own file or the map prop it
// stands for), plays the animation of the gadget's state, feeds the model's
// audio script with health and hits, plays buff, hit and aimed effects, and
// fades the model out when the gadget goes. It is the effect host of every
// effect that plays on the gadget. Kinds derive for capture points,
// containers, meters, prop bosses, resource nodes and turrets.
// AvGadgetCreate picks the kind by the gadget type. Client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGadgetPort.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/AgentView/AvSelection.h"

namespace AgentView {

// Gadget flags.
enum : uint8_t {
    AVGADGET_FLAG_EMBLEM_PENDING = 0x01,
    AVGADGET_FLAG_EMBLEM_APPLIED = 0x02,
    AVGADGET_FLAG_PROP_MISSING_LOGGED = 0x04,
    AVGADGET_FLAG_ANCHORS_COLLECTED = 0x08,
};

// Model points, animations and script names the gadget views use.
constexpr uint64_t AVGADGET_ATTACH_POINT = 0x000005A05902B42Eull;
constexpr uint64_t AVGADGET_STATE_APPEAR = 0x0000002CDF07C8BAull;
constexpr uint64_t AVGADGET_ANIM_APPEAR = 0x0142CCB2ull;
constexpr uint64_t AVGADGET_SCRIPT_HEALTH = 0x00000000114604A8ull;
constexpr uint64_t AVGADGET_SCRIPT_HEALTH_MAX = 0x000008A30254602Dull;
constexpr uint32_t AVGADGET_FADE_DELAY_MS = 1000;
// The stock appear effect.
constexpr Guid AVGADGET_APPEAR_EFFECT = {0x9D3CFCF0, 0x2464, 0x4768, {0x93, 0xA1, 0xD4, 0xFA, 0xDF, 0x70, 0xA7, 0xFC}};

struct AvAnchor {
    uint64_t swapId = 0;
    uint32_t kind = 0;
};

// The most words one server operation hands a gadget's view.
constexpr unsigned AV_SERVER_WORDS = 6;

class CAvGadget : public IAvAgent, public IAvGadgetNotify, public IAvEffectHost {
public:
    explicit CAvGadget(IAvGadgetSource* gadget);
    ~CAvGadget() override;
    CAvGadget(const CAvGadget&) = delete;
    CAvGadget& operator=(const CAvGadget&) = delete;

    // ---- Agent view ----
    CAvGadget* AsGadget() override { return this; }
    IAgent* GetAgent() const override;
    uint32_t GetAgentId() const override { return m_agentId; }
    const char16_t* GetName() const override;
    void GetFacing(float out[3]) const override;
    float GetYaw() const override;
    void GetVelocity(float out[3]) const override;
    void GetAttachPosition(SectionPoint* out) const override;
    void GetPosition(SectionPoint* out) const override;
    void Advance(float dt, const float cameraPoint[3]) override;
    void GetTransform(Matrix43* out, float scale) const override;
    void GetTransformScaled(Matrix43* out, const Coord3f& scale) const;
    uint32_t GetKind() const override { return m_type; }
    IAvModel* GetModel() const override;
    const CAvSelectionEffect& GetSelection() const { return m_selection; }
    // The server's words of operations 33 to 35, the last of each kept as
    // they came for the gadget's readers.
    void OnServerWords(uint32_t operation, const uint32_t* words, unsigned count) override;
    // The words of the operation (0 before any came, or for another one).
    unsigned GetServerWords(uint32_t operation, uint32_t out[AV_SERVER_WORDS]) const;

    // ---- Gadget operations ----
    virtual void Init();
    virtual void OnStateSet(uint64_t token) { (void)token; }
    virtual void AdvanceKind(float dt) { (void)dt; }
    virtual void UpdateTransform(float dt);
    virtual void ReactToHit(const AvSkillDef* skill, uint32_t sourceAgentId, uint32_t damageType, uint32_t hitFlags) {
        (void)skill, (void)sourceAgentId, (void)damageType, (void)hitFlags;
    }
    virtual void OnModelCreated() {}
    virtual void PlayAppearEffect();
    virtual void SetState(uint64_t token, float seconds);
    virtual void SetOpacity(float value);
    // Bone segments of the model (cursor from 0): false at the end.
    virtual bool GetNextBoneSegment(uint32_t* cursor, Coord3f* outStart, Coord3f* outEnd) {
        (void)cursor, (void)outStart, (void)outEnd;
        return false;
    }

    IAvGadgetSource* GetGadget() const { return m_gadget; }
    uint64_t GetState() const;
    // The model point of the token, or the invalid point (+inf, section 0).
    void GetPointPosition(SectionPoint* out, uint64_t token) const;
    void PlayAnimation(uint64_t token);
    uint8_t GetGadgetFlags() const { return m_gadgetFlags; }
    float GetFadeValue() const { return m_fadeValue; }
    bool IsFadePending() const { return m_fadeTimerStart != 0; }
    const TArray<AvAnchor>& GetAnchors() const { return m_anchors; }
    const AvAnchor* FindAnchor(uint64_t swapId) const;
    uint32_t GetBuffEffectCount() const { return m_buffEffects.Count(); }

    // ---- What the gadget tells the view ----
    void OnStateChanged() override;
    void OnRestart() override;
    void OnRemoveStarted() override;
    void OnHit(float amountA, float amountB, const AvSkillDef* skill, uint32_t sourceAgentId, uint32_t damageType,
               uint32_t hitFlags) override;
    void OnGadgetDestroyed() override;
    void OnEmblemChanged() override;
    void OnBuffAdded(const AvSkillDef* skill, uint32_t sourceAgentId) override;
    void OnBuffRemoved(const AvSkillDef* skill) override;
    // The model's notifications: loaded, and its parts changed (the anchors
    // are collected again on the next frame).
    void OnModelLoaded();
    void OnModelPartsChanged() { m_gadgetFlags &= ~AVGADGET_FLAG_ANCHORS_COLLECTED; }

    // An agent effect event that names this gadget as source, or as target
    // without a source.
    void OnEffectEvent(uint32_t sourceAgentId, AvEffectDef def, uint32_t targetAgentId, int32_t durationMs,
                       uint32_t placement, uint64_t pointToken, uint32_t value2, bool flag);

    // ---- Effect host ----
    void PlaceEffect(AvEffect effect, uint32_t kind, uint32_t targetAgentId, const SectionPoint& fromPoint,
                     const SectionPoint& atPoint, bool scaleFlagA, bool scaleFlagB) override;
    void OnEffectRemoved(AvEffect effect) override;
    void AddEffectMaterial(AvEffect effect) override;
    bool IsMaterialFileEffect(AvEffect effect) override;
    uint32_t GetHostAgentId() override { return m_agentId; }
    uint32_t GetEffectMaterialCount() const { return m_effectMaterials.Count(); }
    AvEffect GetEffectMaterial(uint32_t index) const { return m_effectMaterials[index].effect; }

    void RefreshBuffEffects();
    void PlaySkillEffects(const AvSkillDef* skill, uint32_t slot, uint32_t sourceAgentId, const Guid& impact,
                          const AvWeaponSkin* skin);

protected:
    // The model, kept or dropped (file models replace it).
    void SetModel(IAvModel* model);
    IAvModel* Model() const { return m_model.Get(); }
    void PlayWithEntry(AvEffect effect, const AvSkillEffectEntry* entry, uint32_t sourceAgentId);
    void PlaySkillEffectEntry(const AvSkillEffectEntry* entry, uint32_t slot, uint32_t sourceAgentId);
    void PlayImpactEffect(const Guid& guid);
    void CreateAndPlayBuffEffect(const AvSkillDef* skill, uint32_t sourceAgentId);
    void UpdateScaleAndTransform();

    IAvGadgetSource* m_gadget;

private:
    struct BuffEffect {
        uint32_t skillId;
        AvEffect effect;
    };
    struct EffectMaterial {
        AvEffect effect;
        int32_t key;
    };

    void LoadModelFile();
    void LoadPropModel();
    void SetUpModel();
    void ApplyState(bool animate);
    void ApplyLoadedState();
    void RefreshPropModel();
    void DropModel();
    void CollectAnchors();
    void SetUpAudioScript();
    void StopBuffEffects();
    void Unregister();

    uint32_t m_agentId;
    uint32_t m_type;
    uint32_t m_serverWords[3][AV_SERVER_WORDS] = {};
    unsigned m_serverWordCount[3] = {};
    TArray<BuffEffect> m_buffEffects;
    float m_fadeSmoothTime = 1.0f;
    float m_fadeValue = 0.0f;
    float m_fadeHold = 0.0f;
    float m_fadeVelocity = 0.0f;
    uint32_t m_fadeTimerStart = 0;
    uint8_t m_gadgetFlags = 0;
    TArray<EffectMaterial> m_effectMaterials;
    TArray<AvAnchor> m_anchors;
    CAvModelRef m_model;
    IAvAudioScript* m_audioScript = nullptr;
    bool m_audioScriptSetUp = false;
    // The model's load is noticed once, on the first frame that sees it.
    bool m_modelLoadedSeen = false;
    // An invalid matrix is logged once, until a valid one comes again.
    mutable bool m_matrixReported = false;
    CAvSelectionEffect m_selection;
};

// The view of an attack target: no model of its own; its position is the
// point of its gadget's model when the target names one.
class CAvAttackTarget final : public IAvAgent {
public:
    explicit CAvAttackTarget(IAvAttackTargetSource* target);
    ~CAvAttackTarget() override;
    CAvAttackTarget(const CAvAttackTarget&) = delete;
    CAvAttackTarget& operator=(const CAvAttackTarget&) = delete;

    CAvAttackTarget* AsAttackTarget() override { return this; }
    IAgent* GetAgent() const override { return m_target->GetAgent(); }
    uint32_t GetAgentId() const override { return m_agentId; }
    const char16_t* GetName() const override { return m_target->GetName(); }
    void GetFacing(float out[3]) const override;
    float GetYaw() const override { return 0.0f; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    void GetPosition(SectionPoint* out) const override;
    void Advance(float, const float[3]) override {}
    void GetTransform(Matrix43* out, float) const override { out->SetIdentity(); }
    uint32_t GetKind() const override { return AV_AGENT_TYPE_GADGET_ATTACK_TARGET; }
    IAvModel* GetModel() const override { return nullptr; }
    IAvAttackTargetSource* GetTarget() const { return m_target; }

private:
    IAvAttackTargetSource* m_target;
    uint32_t m_agentId;
};

// Creates the view of the gadget's kind, files it and sets it up.
CAvGadget* AvGadgetCreate(IAvGadgetSource* gadget);
CAvAttackTarget* AvAttackTargetCreate(IAvAttackTargetSource* target);
// The gadget view of an agent id (null: none or another kind of view).
CAvGadget* AvGadgetFromAgentId(uint32_t agentId);

// Hands an agent effect event to the gadget view it concerns: the source's,
// or without a source the target's. False when no gadget view takes it.
bool AvGadgetRouteEffectEvent(uint32_t sourceAgentId, AvEffectDef def, uint32_t targetAgentId, int32_t durationMs,
                              uint32_t placement, uint64_t pointToken, uint32_t value2, bool flag);

// The configured hit effects by the audio script's 64-bit key (filled by
// the program from its configuration; 0 when the key is not in it).
void AvGadgetSetHitEffect(uint64_t key, AvEffectDef def);
void AvGadgetClearHitEffects();
AvEffectDef AvGadgetGetHitEffect(uint64_t key);

// The impact effect of a damage type (normal or critical); null past the
// table.
const Guid* AvGadgetImpactGuid(uint32_t damageType, bool critical);

// Play flags of a play mode: bit 0 for modes 0 to 2, bit 1 unless mode 2,
// bit 2 unless mode 1.
uint32_t AvPlayFlagsOfMode(uint32_t mode);

// The model of an agent's character or gadget view with one reference
// (null: none).
IAvModel* AvModelOfAgent(uint32_t agentId);
// The controlled character's agent id (0: none).
uint32_t AvControlledAgentId();

}  // namespace AgentView
