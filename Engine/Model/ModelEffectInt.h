#pragma once
// A model's effect component: its effect lights and winds (from the model
// file, each holding a pool record while shown), the material constants and
// material overrides that game code set, and the requests aimed at lightning
// systems and streaks of other models, stored until the render model exists.
// The component listens to the models it points at, so that a destroyed
// target is dropped.

#include "Core/Collections/Array.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelEffect.h"

class CModel;
class CAnimSampleStateControl;
struct ModelAnimSampleSetup;
struct ModelEffectLightV65;
struct ModelEffectWindV65;
struct ModelFileDataV65;

struct ModelEffectLight {
    int32_t bone;
    EffectLightData* record;  // the pool's, or null while none is held
    const ModelEffectLightV65* definition;
};
struct ModelEffectWind {
    int32_t bone;
    EffectWindData* record;
    const ModelEffectWindV65* definition;
};
// Effect pieces of one kind that become submodels.
constexpr uint32_t MODEL_EFFECT_PIECES_MAX = 32;
struct ModelSoftBodyEntry {
    ModelSoftBody* object;  // the port's, released at teardown
    uint32_t submodel;
};
struct ModelMaterialConstant {
    uint32_t key;
    uint64_t material;  // 0: every submodel
    float value[4];
};
// A submodel shows an override material.
constexpr uint32_t MODEL_SUBMODEL_OVERRIDE = 0x10;
// A morphing submodel's animated weights, one per target of its mesh.
struct ModelMorphState {
    TArray<float> weights;
    bool dirty = false;
};
// The texture transforms a submodel's UV animations set: count covers the
// highest input set so far.
struct ModelTexTransforms {
    uint32_t count = 0;
    float rows[MODEL_TEXTURE_INPUTS_MAX][2][4];
};
// The most texture slots one material takes.
constexpr uint32_t MODEL_MATERIAL_TEXTURES_MAX = 16;
struct ModelMaterialOverride {
    uint64_t material;         // 0: every submodel
    ModelMaterial* handle;     // referenced, or null
    TArray<char16_t> shader;   // empty: none
    uint32_t textureCount;
    ModelTexture* textures[MODEL_MATERIAL_TEXTURES_MAX];  // referenced, entries may be null
    uint64_t textureNames[MODEL_MATERIAL_TEXTURES_MAX];
    uint32_t words[2];
    bool propagate;
};
struct ModelPendingActionPoint {
    IModel* target;
    uint64_t source;
    uint64_t destination;
};
struct ModelPendingLightning {
    uint64_t lightning;
    TArray<ModelPendingActionPoint> entries{10};
};
struct ModelPendingStreak {
    uint64_t streak;
    IModel* target;
    TArray<uint64_t> bones{32};
};
// A lightning system's action point: the bone of its target (the owning
// model when null) that the point follows.
struct ModelActionPoint {
    uint64_t source;
    IModel* target;
    int32_t bone;
    int32_t defaultBone;
};
struct ModelLightningSystem {
    uint64_t name;
    TArray<ModelActionPoint> actionPoints;
};
struct ModelStreakAnchor {
    uint64_t name;
    int32_t bone;
    uint64_t defaultName;
    int32_t defaultBone;
};
struct ModelStreak {
    uint64_t name;
    int32_t bone;
    IModel* target;
    TArray<ModelStreakAnchor> anchors;
};

class CModelEffectComponent final : public IModelNotifier {
public:
    explicit CModelEffectComponent(CModel* model) : m_model(model) {}
    ~CModelEffectComponent();
    CModelEffectComponent(const CModelEffectComponent&) = delete;
    CModelEffectComponent& operator=(const CModelEffectComponent&) = delete;

    void OnModelLoaded(IModel*) override {}
    void OnModelDestroyed(IModel* model) override;

    // Once the render model exists: stored changes reach it.
    void ApplyEffects();
    void SetMaterialOverrideHandle(ModelMaterial* material, uint64_t token, bool propagate);
    void SetMaterialOverrideEx(const char16_t* shader, uint64_t token, uint32_t textureCount,
                               const char16_t* const* textureNames, ModelTexture* const* textures, uint32_t word0,
                               uint32_t word1, bool propagate);
    void RemoveMaterialOverride(uint64_t token);
    void ApplyMaterialOverrides();
    void PruneMaterialConstants();
    void SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly, uint64_t token);
    void SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel, bool declaredOnly);
    void ReapplyMaterialConstants();
    void LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count, const uint64_t* sources,
                                  const uint64_t* destinations);
    void SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count, const uint64_t* bones);

    // The load: the lights and winds of the geometry file (once per build)
    // and the streaks' anchors; the teardown before a rebuild.
    void BuildFromFile();
    void TearDown();
    // The animate pass: lights and winds take or return pool records and
    // follow their bones.
    void UpdateLightsAndWinds();
    void ApplyAnimatedLightsAndWinds(CAnimSampleStateControl* state);
    void ResetWinds();

    CModel* m_model;
    TArray<ModelEffectLight> m_lights{21};
    TArray<ModelEffectWind> m_winds{21};
    TArray<ModelMaterialConstant> m_materialConstants{8};  // sorted by key, then material
    TArray<ModelMaterialOverride*> m_overrides{5};          // sorted by material
    TArray<ModelPendingLightning*> m_pendingActionPoints{64};
    TArray<ModelPendingStreak*> m_pendingStreaks{64};
    TArray<ModelLightningSystem> m_lightning{3};
    TArray<ModelStreak> m_streaks{2};
    TArray<IModel*> m_watched{64};
    TArray<ModelMorphState> m_morphs;  // per submodel
    TArray<ModelSoftBodyEntry> m_softBodies;
    TArray<ModelTexTransforms> m_texTransforms;  // per submodel

private:
    void Watch(IModel* target);
    void ApplyOverride(const ModelMaterialOverride& record, uint32_t submodel);
    bool SubmodelDeclares(uint32_t submodel, uint32_t key) const;
    bool SubmodelHasMaterial(uint32_t submodel, uint64_t token) const;
    void SetConstantOn(uint32_t key, const float value[4], int32_t submodel);
    void ReleaseLightsAndWinds();
    void BuildSoftBodies(const ModelFileDataV65& data);
    void ReleaseSoftBodies();
};

// The component, made on first need.
CModelEffectComponent* ModelEffectGet(CModel* model);
void ModelEffectDestroy(CModel* model);
// Morphs: the load's fill of the morphing submodels' own vertex buffers,
// and the rebuilds from the named weights and from the animated weights.
void ModelMorphBuildBuffers(CModel* model);
void ModelMorphUpdate(CModel* model, bool force);
void ModelMorphUpdateAnimated(CModel* model, bool force);
// The animated morph weights of the pass, per submodel.
void ModelMorphApplyAnimated(CModel* model, CAnimSampleStateControl* state);
// The load: after the render model is built, the effect records of the file
// (rebuilt from scratch) and the morph buffers.
void ModelEffectOnBuild(CModel* model);
// The animate pass: the accumulators of the model's lights and winds (bones
// kept in the given array), the animated values once the layers are
// sampled and every bone shown (bone visibility, material constants, morph
// weights, lights and winds), and the per-pass updates once the world pose
// is built.
void ModelEffectSampleSetup(CModel* model, ModelAnimSampleSetup* setup, TArray<int32_t>* bones);
void ModelEffectApplyAnimated(CModel* model, CAnimSampleStateControl* state);
void ModelEffectAnimatePass(CModel* model, bool layerChanged);
// A UV animation's values reach texture input `input` of the submodel;
// inputs from 4 on (from file data) are ignored. False when ignored.
bool ModelEffectSetUvAnim(CModel* model, uint32_t submodel, uint32_t input, const float values[5]);
