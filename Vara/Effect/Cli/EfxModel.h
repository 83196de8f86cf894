#pragma once
// The model effects: a model from a model file shown in the world, free or
// on a bone of a target model, with an animation, a delay and a duration
// (EFFECT_DEF_TYPE_MODEL); a model stretched between bones of two models
// (_FLUX); a streak along listed bones (_STREAK). A model effect fades out
// when killed, carries child effects (it is their host) and takes its
// detail level from the effect budget (SetLod).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxEffect.h"

namespace AgentView {
class IAvAgent;
}

namespace EffectClient {

// Record flags of the model record.
enum : uint32_t {
    EFFECT_MODEL_RECORD_DETAIL = 1u << 0,         // detail flag 2
    EFFECT_MODEL_RECORD_DISTANCE_SCALE = 1u << 1,  // the controlled character's scale with the camera distance
    EFFECT_MODEL_RECORD_KEEP_TIME = 1u << 2,
};

struct EffectModelData {
    const char16_t* file = nullptr;
    uint64_t animation = 0;
    uint64_t attachPoint = 0;
    uint64_t link = 0;
    float baseScale = 1.0f;
    float randomMin = 1.0f, randomMax = 1.0f;
    uint32_t delayMs = 0;
    uint32_t attachDurationMs = 0;  // 0: none
    uint32_t recordFlags = 0;
    uint32_t linkFlags = 0;
    TArray<const EffectDef*> children;
    TArray<uint64_t> bones;  // flux beams' and streaks' bones
    const char16_t* sound = nullptr;  // the model's audio script (null: none)
};
// The layout of the model, flux and streak records' type data.
constexpr uint32_t EFFECT_MODEL_FILE = 0;         // slot: text
constexpr uint32_t EFFECT_MODEL_ANIMATION = 4;    // 2 u32
constexpr uint32_t EFFECT_MODEL_POINT = 12;       // 2 u32
constexpr uint32_t EFFECT_MODEL_LINK = 20;        // 2 u32
constexpr uint32_t EFFECT_MODEL_SCALE = 28;       // f32
constexpr uint32_t EFFECT_MODEL_RANDOM_MIN = 32;  // f32
constexpr uint32_t EFFECT_MODEL_RANDOM_MAX = 36;  // f32
constexpr uint32_t EFFECT_MODEL_DELAY = 40;       // u32 ms
constexpr uint32_t EFFECT_MODEL_ATTACH_MS = 44;   // u32 ms
constexpr uint32_t EFFECT_MODEL_FLAGS = 48;
constexpr uint32_t EFFECT_MODEL_LINK_FLAGS = 52;
constexpr uint32_t EFFECT_MODEL_CHILDREN = 56;    // slot: u32 uids
constexpr uint32_t EFFECT_MODEL_CHILD_COUNT = 60;
constexpr uint32_t EFFECT_MODEL_BONES = 64;       // slot: 2 u32 tokens
constexpr uint32_t EFFECT_MODEL_BONE_COUNT = 68;
constexpr uint32_t EFFECT_MODEL_SOUND = 72;       // slot: text
constexpr uint32_t EFFECT_MODEL_BYTES = 76;

// The link of a record without one, the beams' target bone where the
// source model lacks the beam's own, and the attach points of the hands
// and the weapons on which the controlled character's effects link with
// its materials.
constexpr uint64_t EFFECT_MODEL_DEFAULT_LINK = Token64("EffectLink").Bits();
constexpr uint64_t EFFECT_MODEL_DEFAULT_BEAM_TARGET = Token64("Root").Bits();
constexpr uint64_t EFFECT_MODEL_HAND_POINTS[7] = {Token64("HandL").Bits(),   Token64("HandR").Bits(),
                                                  Token64("WeaponL").Bits(), Token64("WeaponR").Bits(),
                                                  Token64("Shield").Bits(),  Token64("Offhand").Bits(),
                                                  Token64("Focus").Bits()};
// What a model effect's model says about the atlas picture it shows, and
// where it shows it: the texture its materials take the atlas under, the
// texture it shows when no picture could be taken, and the constants its
// materials declare: levelled (the picture is taken from the side, not from
// the camera's height), the two vectors whose lengths scale the picture
// (given back under the scale key) and matching (the pictured model keeps
// the detail it was pictured at).
constexpr uint64_t EFFECT_MODEL_ATLAS_TEXTURE = Token64("portrait").Bits();
constexpr const char16_t* EFFECT_MODEL_ATLAS_FALLBACK = u"effects/portrait_fallback.ttex";
constexpr uint32_t EFFECT_MODEL_ATLAS_LEVELLED_KEY = 0x7A1E0001u;
constexpr uint32_t EFFECT_MODEL_ATLAS_MATCHING_KEY = 0x7A1E0002u;
constexpr uint32_t EFFECT_MODEL_ATLAS_SCALE_U_KEY = 0x7A1E0003u;
constexpr uint32_t EFFECT_MODEL_ATLAS_SCALE_V_KEY = 0x7A1E0004u;
constexpr uint32_t EFFECT_MODEL_ATLAS_SCALE_KEY = 0x7A1E0005u;

// The link flags of an attach: model effects 134 less 2 for each of
// attach flags bits 0 and 1, with 0x100 for bit 3 and 0x200 on a hand or
// weapon point of the focused agent; beams 128 shown, 132 hidden; streaks 128.
uint32_t EffectModelLinkFlags(uint32_t type, uint32_t attachFlags, uint64_t point, bool focused, bool shown);

// m_effectModelFlags.
enum : uint32_t {
    EFFECT_MODEL_BIT_CULLED = 1u << 0,
    EFFECT_MODEL_BIT_SHOWN = 1u << 1,
    EFFECT_MODEL_BIT_REGISTERED = 1u << 2,
    EFFECT_MODEL_BIT_NO_DURATION = 1u << 3,
    EFFECT_MODEL_BIT_POINT_RESOLVED = 1u << 4,
    EFFECT_MODEL_BIT_PLACED = 1u << 5,
    EFFECT_MODEL_BIT_RENDER_TARGET_DONE = 1u << 7,
    EFFECT_MODEL_BIT_TARGET_OFFSET = 1u << 8,
    EFFECT_MODEL_BIT_EMBLEM_DONE = 1u << 9,
    EFFECT_MODEL_BIT_LOAD_FLAG = 1u << 10,
    EFFECT_MODEL_BIT_ANIM_PLAYED = 1u << 11,
    EFFECT_MODEL_BIT_SOUND_DONE = 1u << 12,
    EFFECT_MODEL_BIT_DURATION_FROM_ANIM = 1u << 13,
    EFFECT_MODEL_BIT_DISTANCE_SCALE = 1u << 14,
    EFFECT_MODEL_BIT_KEEP_TIME = 1u << 15,
};

// The budget's side of a model effect: it registers when it first needs
// its model and is told its level (SetLod).
class IEffectModelBudget {
public:
    virtual void Register(class CEffectModel* effect) = 0;
    virtual void Unregister(class CEffectModel* effect) = 0;

protected:
    ~IEffectModelBudget() = default;
};
void EffectSetModelBudget(IEffectModelBudget* budget);

// Model effects made and drawn since start-up (the run's summary).
struct EffectModelCounts {
    uint32_t made = 0;
    uint32_t placed = 0;     // placed on a target
    uint32_t shown = 0;      // loaded and shown in the world at least one frame
    uint32_t drawn = 0;      // drawn by the renderer at least once
    uint32_t drawnOnTarget = 0;  // of those, placed on a target
    uint32_t atlas = 0;      // rendered their target into the atlas
    uint32_t atlasShown = 0; // of those, show the atlas's picture on their model
    uint32_t beams = 0;      // beams that reached their source model's bones
    uint32_t streaks = 0;    // streaks given their bones
    uint32_t soundsToViews = 0;  // sounds their source agent's view took up
    uint32_t emblems = 0;        // shown their source agent's emblem
    uint32_t prioritySounds = 0; // sounds given the sound priority of their source agent's view
};
const EffectModelCounts& EffectModelCountsGet();

class CEffectModel final : public CEffect, public IEffectHost, public AgentView::IAvModelGoneNotify {
public:
    explicit CEffectModel(const EffectCreate& create);
    ~CEffectModel() override;

    AgentView::IAvModel* GetModel() override;
    void ApplyEmblem(const Guid& guild) override;
    bool PlayAnimation(uint32_t agentId, uint64_t animation, uint64_t attachPoint, uint32_t durationMs,
                       bool flag) override;
    void SetUserValue(uint32_t value) override { m_userValue = value; }
    uint32_t GetUserValue() const override { return m_userValue; }
    void SetSourceAgent(uint32_t agentId) override { m_sourceAgent = agentId; }
    uint32_t GetSourceAgent() const override { return m_sourceAgent; }
    void SetSecondaryObject(uint32_t agentId) override { m_secondary = agentId; }
    uint32_t GetSecondaryObject() const override { return m_secondary; }
    // -1 hides the model (culled); 0 to 2 show it at that detail bias.
    void SetLod(int32_t level);

    uint32_t GetModelFlags() const { return m_effectModelFlags; }
    uint32_t GetDurationMs() const { return m_durationMs; }
    uint32_t GetElapsedMs() const { return m_timeElapsedMs; }
    float GetFadeOutTime() const { return m_fadeOut; }
    float GetAlpha() const { return m_alpha; }
    bool IsPlaced() const { return m_effectModelFlags & EFFECT_MODEL_BIT_PLACED; }
    uint32_t GetLinkFlags() const { return m_linkFlags; }
    uint64_t GetLinkToken() const { return m_link ? m_link : EFFECT_MODEL_DEFAULT_LINK; }
    // The atlas slot the effect rendered its target into (-1: none).
    int32_t GetAtlasSlot() const { return m_atlasSlot; }

    // ---- IEffectHost (for the child effects) ----
    void AddEffectNotify(IEffectHostNotify* notify) override { m_children.Add(notify); }
    void RemoveEffectNotify(IEffectHostNotify* notify) override { m_children.Remove(notify); }
    bool GetHostTransform(Matrix43* out) override;
    AgentView::IAvModel* GetHostModel() override { return m_model.Get(); }

    // ---- IAvModelGoneNotify: the model whose bones it follows went ----
    void OnModelGone(AgentView::IAvModel* model) override;

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float seconds, const Coord3f& camera) override;
    void OnActivate() override;
    void OnStop() override;
    void OnStopParam(uint32_t param) override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    bool OnAttachEx(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override { LeaveTarget(); }
    void OnHostModelEvent(AgentView::IAvModel* model) override;
    void OnSetShown(bool shown) override;
    void OnTransformChanged() override;
    void OnSetTargetPoints(const Coord3f& point, const Coord3f& direction) override;
    void OnSetTokenParam2(uint64_t name, uint64_t a, uint64_t b) override;
    void OnSetTokenParam3(uint64_t name, uint64_t property, uint64_t, float value) override;
    void OnDestroy() override;

private:
    const EffectModelData* Data() const { return m_def->Data<EffectModelData>(); }
    bool SetUp();
    void CreateModel();
    void StartAnimation();
    void Place();
    void Follow(const Coord3f& camera);
    void ApplyWorldTransform(const Coord3f& camera);
    float DistanceFactor(const Coord3f& camera) const;
    float ClampScale(float s) const;
    void LeaveTarget();
    void UpdateBeams();
    void SetUpSound();
    // The source agent's view, or null.
    AgentView::IAvAgent* SourceView() const;
    void SetUpRenderTarget();
    void SetSourced(AgentView::IAvModel* model);

    CEffectHostList m_children;
    AgentView::CAvModelRef m_model;
    AgentView::CAvModelRef m_target;
    // The model that supplies the bones to follow (no reference: it tells
    // the effect when it goes).
    AgentView::IAvModel* m_sourced = nullptr;
    uint64_t m_attachPoint = 0, m_link = 0, m_extraLink = 0;
    float m_targetScale = 1.0f;
    float m_fadeOut = 0.5f;
    float m_alpha = 1.0f;
    uint32_t m_attachFlags = 0;
    uint32_t m_effectModelFlags = 0;
    int32_t m_bone = -1;
    uint32_t m_timeElapsedMs = 0;
    float m_timeScale;
    uint32_t m_durationMs;
    uint32_t m_createFlags;
    uint32_t m_sourceAgent = 0, m_secondary = 0;
    uint32_t m_animation = 0;  // the model's id of the playing animation (0: none)
    float m_randomScale = 1.0f;
    Coord3f m_targetOffset{0.0f, 0.0f, 0.0f};
    uint32_t m_userValue = 0;
    int32_t m_lod = 0;
    bool m_makeFailed = false;
    bool m_linked = false;  // the model carries itself on the target
    bool m_beamCounted = false;
    uint32_t m_linkFlags = 0;
    int32_t m_atlasSlot = -1;
    bool m_shownCounted = false;
    bool m_drawnCounted = false;
};

void EfxModelRegister();

}  // namespace EffectClient
