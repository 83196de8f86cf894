#pragma once
// A model's effect component: its effect lights and winds (from the model
// file, each holding a pool record while shown), the effect pieces of the
// file (cloth, soft bodies, clouds, streaks, lightning systems, shapes on
// bones) with the port's objects, the material constants, material
// overrides and tint that game code set, and the requests aimed at
// lightning systems and streaks of other models, stored until the render
// model exists. The component listens to the models it points at, so that a
// destroyed target is dropped, and answers the animation controls' lookups
// of its effects.

#include "Core/Collections/Array.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimSubControlData.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/Model/ModelTokens.h"

class CModel;
class CAnimSampleStateControl;
struct ModelAnimSampleSetup;
struct ModelEffectLightV65;
struct ModelEffectWindV65;
struct ModelFileDataV65;
struct ModelMatrix43V65;
struct ModelSubmodel;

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
// A shape placed from a bone (cloth and cloud obstacles, bone-attached
// objects); local, when set, places it relative to the bone.
struct ModelEffectShape {
    uint64_t token;
    int32_t bone;
    ModelFxShape* shape;  // the port's
    const ModelMatrix43V65* local;
};
struct ModelClothEntry {
    int32_t bone;  // of the first weight of the first vertex group
    ModelFxCloth* object;
    uint32_t submodel;
    TArray<ModelEffectShape> obstacles;
};
struct ModelCloudEmitter {
    uint64_t token;
    int32_t bone;
    uint32_t id;  // the cloud's emitter index
    float defaults[MODEL_CLOUD_CHANNELS];
};
struct ModelCloud {
    uint64_t token;
    ModelFxCloud* object;
    uint32_t submodel;
    float pending = 0.0f;  // seconds not yet stepped
    TArray<ModelCloudEmitter> emitters;
    TArray<ModelEffectShape> obstacles;
};
// Bone-attached objects: the first kind is registered with the model's scene.
constexpr uint32_t MODEL_ATTACHED_KINDS = 2;
// Obstacle flags (after the file's conversion): clouds collide with it, it
// follows its bone as an object of the scene or of the model.
constexpr uint32_t MODEL_OBSTACLE_FOR_CLOUDS = 0x1;
constexpr uint32_t MODEL_OBSTACLE_ATTACHED = 0x2;
constexpr uint32_t MODEL_OBSTACLE_SCENE = 0x4;
// A streak whose anchors are placed relative to the model.
constexpr uint32_t MODEL_STREAK_LOCAL_SPACE = 0x40;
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
// The points are the system's nodes, named by their bone.
struct ModelActionPoint {
    uint64_t source;
    IModel* target;
    int32_t bone;
    int32_t defaultBone;
    ModelFxNode* node = nullptr;  // the port's
};
struct ModelLightningBolt {
    uint64_t key;  // its bone's token
    int32_t bone;
    ModelFxBolt* object;
    const ModelLightningBoltV65* record;
};
struct ModelLightningSystem {
    uint64_t name;
    ModelFxLightning* object = nullptr;
    uint32_t submodel = 0;
    TArray<ModelLightningBolt> bolts;
    TArray<ModelActionPoint> actionPoints;
};
struct ModelStreakAnchor {
    uint64_t name;
    int32_t bone;
    uint64_t defaultName;
    int32_t defaultBone;
    const ModelStreakAnchorV65* record = nullptr;
    int32_t slot = -1;  // the streak object's anchor, -1 when its bone was missing
};
struct ModelStreak {
    uint64_t name;
    int32_t bone;
    IModel* target;
    TArray<ModelStreakAnchor> anchors;
    ModelFxStreak* object = nullptr;
    uint32_t submodel = 0;
    uint32_t flags = 0;
    float pending = 0.0f;
};

class CModelEffectComponent final : public IModelNotifier, public IModelAnimEffectTargets {
public:
    explicit CModelEffectComponent(CModel* model) : m_model(model) {}
    ~CModelEffectComponent();
    CModelEffectComponent(const CModelEffectComponent&) = delete;
    CModelEffectComponent& operator=(const CModelEffectComponent&) = delete;

    void OnModelLoaded(IModel*) override {}
    void OnModelDestroyed(IModel* model) override;

    // The effects as animations name them (ModelEffectChannels.cpp).
    ModelAnimTarget FindBoneConstraint(uint64_t token) override;
    ModelAnimTarget FindLight(uint64_t token) override;
    ModelAnimTarget FindLightning(uint64_t token) override;
    ModelAnimTarget FindCloud(uint64_t token) override;
    ModelAnimTarget FindWind(uint64_t token) override;
    void FindStreakAnchors(uint64_t streakBone, uint64_t anchorBone, TArray<ModelAnimTarget>* out) override;
    uint32_t FindUvTargets(uint32_t uvAnimId, const uint64_t** targets) override;
    uint32_t MaterialTokenMaps(const ModelAnimMaterialTokenMap**) override { return 0; }
    uint32_t TargetsVersion() const override { return m_targetsVersion; }
    // Effects, constraints or their order changed: controls look again.
    void TargetsChanged() { ++m_targetsVersion; }

    // Once the render model exists: stored changes reach it.
    void ApplyEffects();
    void SetMaterialOverrideHandle(ModelMaterial* material, uint64_t token, bool propagate);
    void SetMaterialOverrideEx(const char16_t* shader, uint64_t token, uint32_t textureCount,
                               const char16_t* const* textureNames, ModelTexture* const* textures, uint32_t word0,
                               uint32_t word1, bool propagate);
    void RemoveMaterialOverride(uint64_t token);
    // child: only its link's share of the overrides (the model's own
    // submodels are left as they are); null: every linked child and the
    // model itself.
    void ApplyMaterialOverrides(CModel* child = nullptr);
    void PruneMaterialConstants();
    void SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly, uint64_t token);
    void SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel, bool declaredOnly);
    void ReapplyMaterialConstants();
    void LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count, const uint64_t* sources,
                                  const uint64_t* destinations);
    void SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count, const uint64_t* bones);
    // The tint: stored, and once the model is load-finalized applied to its
    // submodels and handed to the children linked to follow it.
    void SetTint(uint64_t name, const float value[4], bool force);
    void ApplyTint(CModel* child);

    // The load: the lights and winds of the geometry file (once per build);
    // the teardown before a rebuild.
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
    TArray<ModelClothEntry> m_cloths;
    TArray<ModelCloud> m_clouds{3};
    TArray<ModelEffectShape> m_attached[MODEL_ATTACHED_KINDS];
    // What game code adds for the next pass: a scalar, and the wind the
    // model's cloud emitters feel.
    float m_value = 0.0f;
    Coord3f m_wind{};
    // Submodels whose override material takes the model's position.
    TArray<uint32_t> m_positionSubmodels;
    TArray<uint64_t> m_uvTargets;  // the latest FindUvTargets answer
    // The seconds the last animate pass covered, for the second pass.
    float m_passStep = 0.0f;
    // Tint (SetTint, ApplyTint): the name and value linked children follow,
    // and whether every tint-following child takes it.
    uint64_t m_tintName = MODEL_TINT_DEFAULT;
    float m_tint[4] = {};
    bool m_tintForced = false;
    bool m_tintSet = false;
    uint32_t m_targetsVersion = 0;

private:
    void Watch(IModel* target);
    void ApplyOverride(const ModelMaterialOverride& record, uint32_t submodel);
    bool SubmodelDeclares(uint32_t submodel, uint32_t key) const;
    bool SubmodelHasMaterial(uint32_t submodel, uint64_t token) const;
    void SetConstantOn(uint32_t key, const float value[4], int32_t submodel);
    void ReleaseLightsAndWinds();
    void ReleaseSoftBodies();
    void ReleasePieces();
    void ForgetPositionSubmodel(uint32_t submodel);
};

// Every submodel whose base tint differs takes the tint (ModelTint.cpp).
void ModelTintSubmodels(CModel* model, uint64_t name, const float value[4]);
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
struct ModelEffectSampleBones {
    TArray<int32_t> bones;
    TArray<uint32_t> counts;
    TArray<const int32_t*> members;
};
void ModelEffectSampleSetup(CModel* model, ModelAnimSampleSetup* setup, ModelEffectSampleBones* scratch);
// The effects of the model as its animation controls look them up (null
// while it has no effect component).
IModelAnimEffectTargets* ModelEffectTargets(CModel* model);
// Bone constraints, cloud emitters, bolts, anchors and UV animations take
// the pass's blended values.
void ModelEffectApplyChannels(CModel* model, CAnimSampleStateControl* state);
void ModelEffectApplyAnimated(CModel* model, CAnimSampleStateControl* state);
void ModelEffectAnimatePass(CModel* model, bool layerChanged, float dt);
// The build of one effect piece (kind 0 cloth, 1 cloud, 2 lightning, 3 soft
// body, 4 streak; record index of its kind) as submodel `submodel`: made
// through the effect port; the geometry its submodel draws, or null.
ModelGeoset* ModelEffectCreatePiece(CModel* model, uint32_t kind, uint32_t index, uint32_t submodel,
                                    ModelSubmodel* entry);
// Before the submodels are built again: the pieces and the file's lights
// and winds of the previous build go.
void ModelEffectBeginBuild(CModel* model);
// The load stage that attaches shapes to bones (obstacles with the
// attached or scene flag).
void ModelEffectAttachObjects(CModel* model);
// The shapes on bones of the scene kind follow the model into its scene.
void ModelEffectSetScene(CModel* model);
// After the animate passes of the frame: lightning and streaks follow
// their bones (on the job path in the second pass).
void ModelEffectSecondPass(CModel* model);
// The longest time the model's clouds, streaks and lightning still show.
float ModelEffectRemainingTime(const CModel* model);
// A UV animation's values reach texture input `input` of the submodel;
// inputs from 4 on (from file data) are ignored. False when ignored.
bool ModelEffectSetUvAnim(CModel* model, uint32_t submodel, uint32_t input, const float values[5]);
