// VlModelTool scene: a biped holding a sword, standing with one foot on a
// step, with a ponytail that swings as the biped walks forward for half a
// second and settles when it stops. Runs two seconds at 30 frames a second
// through the per-frame model pass and prints, per frame, the sword's tip,
// the biped's head and hand, both ankles and the ponytail's end (world
// positions; z points down, so a height is -z), the three effect light
// slots (which record each shows, where and in what colour), then every
// call the model pass made to the render scene and to its effects (lights,
// winds and the sword's streak).
//
// Both models are made with the model file writer from the sample with a
// skeleton and effect lights of the scene's own, and served from memory:
// the biped carries a lamp at its head and a glow at its hand, the sword a
// glow at its tip and a streak whose two anchors follow its grip and tip.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Asset/Asset.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Token/Token.h"
#include "tools/ModelTool/ModelToolEffectPort.h"
#include "tools/ModelTool/ModelToolFile.h"
#include "tools/ModelTool/ModelToolGround.h"
#include "tools/ModelTool/ModelToolScenePort.h"

namespace {

struct SceneBone {
    const char* name;
    int32_t parent;
    Coord3f local;  // offset from the parent, in the model's axes (z down, facing -y)
};

// Legs as the foot solver expects them (hip, bent knee, ankle), a right arm
// held forward with the hand at its end, and a ponytail of four links
// hanging back from the head.
constexpr SceneBone SCENE_BIPED[] = {
    {"Biped:root", -1, {0, 0, 0}},       {"Biped:Pelvis", 0, {0, 0, -90}},   {"Biped:HipL", 1, {-10, 0, 0}},
    {"Biped:KneeL", 2, {0, -20, 40}},    {"Biped:AnkleL", 3, {0, 20, 40}},   {"Biped:HipR", 1, {10, 0, 0}},
    {"Biped:KneeR", 5, {0, -20, 40}},    {"Biped:AnkleR", 6, {0, 20, 40}},   {"Biped:Neck01", 1, {0, 0, -50}},
    {"Biped:head", 8, {0, 0, -10}},      {"Biped:ArmR", 1, {20, 0, -40}},    {"Biped:HandR", 10, {0, -25, 15}},
    {"Biped:Tail1", 9, {0, 6, -4}},      {"Biped:Tail2", 12, {0, 8, 0}},     {"Biped:Tail3", 13, {0, 8, 0}},
    {"Biped:Tail4", 14, {0, 8, 0}},
};
enum SceneBipedBone : int32_t {
    SCENE_ANKLE_L = 4,
    SCENE_ANKLE_R = 7,
    SCENE_HEAD = 9,
    SCENE_HAND = 11,
    SCENE_TAIL_END = 15,
};
constexpr const char* SCENE_TAIL_LINKS[] = {"Tail2", "Tail3", "Tail4"};

// A grip and a blade 60 long along the hand's forward axis.
constexpr SceneBone SCENE_SWORD[] = {
    {"Sword:Grip", -1, {0, 0, 0}},
    {"Sword:Tip", 0, {0, -60, 0}},
};
constexpr int32_t SCENE_SWORD_TIP = 1;
// The sword's streak: on the grip, its anchors at the grip and the tip.
constexpr const char* SCENE_SWORD_STREAK[] = {"Grip", "Tip"};

// An effect light of a model file: the bone it sits on, its colour and range.
struct SceneLight {
    const char* bone;
    uint8_t rgb[3];
    float intensity;
    float nearDistance;
    float farDistance;
};
constexpr SceneLight SCENE_BIPED_LIGHTS[] = {
    {"head", {255, 200, 120}, 1.0f, 10.0f, 200.0f},
    {"HandR", {120, 255, 120}, 0.5f, 5.0f, 80.0f},
};
constexpr SceneLight SCENE_SWORD_LIGHTS[] = {
    {"Tip", {80, 120, 255}, 0.75f, 5.0f, 120.0f},
};
// Quality level 1 (the tool's scene port answers every device metric so):
// the light pool keeps three slots, the wind pool none.
// The camera looks along -y at the biped from 300 ahead of it.
constexpr Coord3f SCENE_EYE{0.0f, -300.0f, -100.0f};
constexpr Coord3f SCENE_VIEW{0.0f, 1.0f, 0.0f};

constexpr int SCENE_FRAMES = 60;
constexpr float SCENE_DT = 1.0f / 30.0f;
constexpr int SCENE_WALK_FRAMES = 15;      // walks forward for the first half second
constexpr float SCENE_WALK_SPEED = 60.0f;  // units a second, along -y
constexpr float SCENE_STANCE_X = 0.0f;     // the step's edge lies between the feet

template <class T>
T* SceneMutable(ModelFileContent& content, uint32_t code) {
    return static_cast<T*>(const_cast<void*>(content.Get(code)));
}

// The sample model with bones in place of its skeleton and the given effect
// lights in place of its own, with the sample's streak on the given bones
// (none when null), without other effects and without the
// sample's own bone constraint. The scene plays no animation: it
// moves the models by transform, foot IK and constraints only. The biped
// keeps the sample's animation bank all the same, which makes it a model
// that animates every frame rather than a static one that a new transform
// re-poses in a second, synchronous pass (that pass would drop the foot IK
// placed by the frame's pass).
template <size_t N>
std::vector<uint8_t> SceneImage(const SceneBone* bones, uint32_t count, const SceneLight (&lights)[N],
                                bool keepAnimations, const char* const* streakBones) {
    CModelFileBuilder b(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&b, &content);
    auto* modl = SceneMutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
    modl->cloudData = nullptr;
    if (streakBones) {
        modl->streakData->streaks[0].bone = Token64(streakBones[0]).Bits();
        for (uint32_t a = 0; a < 2; ++a)
            modl->streakData->anchors[a].bone = Token64(streakBones[a]).Bits();
    } else {
        modl->streakData = nullptr;
    }
    modl->lightningData = nullptr;
    modl->clothDataCount = 0;
    modl->softBodyDataCount = 0;
    modl->windData = nullptr;
    modl->lightData->effectLights = b.New<ModelEffectLightV65>(N);
    const uint32_t lightCount = N;
    std::memcpy(&modl->lightData->effectLightsCount, &lightCount, sizeof(lightCount));
    for (size_t i = 0; i < N; ++i) {
        ModelEffectLightV65& light = modl->lightData->effectLights[i];
        light.bone = Token64(lights[i].bone).Bits();
        std::memcpy(light.color, lights[i].rgb, sizeof(light.color));
        light.intensity = lights[i].intensity;
        light.nearDistance = lights[i].nearDistance;
        light.farDistance = lights[i].farDistance;
    }
    if (!keepAnimations) {
        auto* anim = SceneMutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM);
        anim->bank->animationsCount = 0;
        anim->bank->compoundAnimationsCount = 0;
    }

    ModelSkeletonDataV63* data = SceneMutable<ModelFileSkeletonV1>(content, MODEL_CHUNK_SKEL)->skeletonData;
    data->boneConstraintsCount = 0;
    ModelGrannySkeletonV1* skeleton = data->grannyModel->Skeleton;
    skeleton->Bones = b.New<ModelBoneData>(count);
    std::memcpy(&skeleton->BonesCount, &count, sizeof(count));
    std::vector<Coord3f> world(count);
    for (uint32_t i = 0; i < count; ++i) {
        const SceneBone& def = bones[i];
        ModelBoneData& bone = skeleton->Bones[i];
        bone.Name = b.Text(def.name);
        bone.ParentIndex = def.parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(def.parent);
        bone.LocalTransform.Flags = KIT_TRANSFORM_POSITION;
        bone.LocalTransform.Position[0] = def.local.x;
        bone.LocalTransform.Position[1] = def.local.y;
        bone.LocalTransform.Position[2] = def.local.z;
        bone.LocalTransform.Orientation[3] = 1.0f;
        for (int k = 0; k < 3; ++k)
            bone.LocalTransform.ScaleShear[k][k] = 1.0f;
        world[i] = def.parent < 0 ? def.local : world[def.parent] + def.local;
        for (int k = 0; k < 4; ++k)
            bone.InverseWorld4x4[k][k] = 1.0f;
        bone.InverseWorld4x4[3][0] = -world[i].x;
        bone.InverseWorld4x4[3][1] = -world[i].y;
        bone.InverseWorld4x4[3][2] = -world[i].z;
    }
    data->boneFlags = b.New<uint32_t>(count);
    std::memcpy(&data->boneFlagsCount, &count, sizeof(count));
    data->trackMasks[0].data.trackMask = b.New<uint8_t>(count);
    std::memcpy(&data->trackMasks[0].data.trackMaskCount, &count, sizeof(count));
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <size_t N>
IModel* SceneLoad(const char16_t* name, const SceneBone* bones, uint32_t count, const SceneLight (&lights)[N],
                  bool keepAnimations, const char* const* streakBones = nullptr) {
    const char16_t* path = ModelToolServeBytes(name, SceneImage(bones, count, lights, keepAnimations, streakBones));
    IModel* model =
        ModelCreateFromFile(ModelCreateDesc{path, MODEL_LOAD_SYNCHRONOUS | MODEL_LOAD_NO_DEFAULT_ANIMATIONS});
    if (model->IsLoaded() && model->GetBoneCount() == count)
        return model;
    model->Release();
    return nullptr;
}

// Each link of the ponytail hangs from its parent under gravity, held
// within a cone and slowed by drag.
void SceneAddPonytail(IModel* biped) {
    for (const char* link : SCENE_TAIL_LINKS) {
        BoneConstraintDef def;
        def.bone = Token64(link).Bits();
        def.flags = BONE_CONSTRAINT_ANGLE;
        def.params[BCP_GRAVITY] = 0.1f;
        def.params[BCP_DRAG] = 1.0f;
        def.params[BCP_ANGLE_SOFT] = 1.5f;
        def.params[BCP_ANGLE_HARD] = 2.0f;
        biped->SetBoneConstraint(def, false);
    }
}

Coord3f SceneBonePosition(IModel* model, int32_t bone) {
    Coord3f p{};
    model->GetWorldBonePosition(bone, &p);
    return p;
}

void ScenePrint(const char* what, const Coord3f& p) {
    std::printf("  %-13s %8.3f %8.3f %8.3f\n", what, static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
}

// Each light slot: the record it shows with the record's world position and
// colour (red, green, blue bytes), or that it is free.
void ScenePrintLightSlots() {
    const uint32_t slots = EffectLightSlotCount();
    for (uint32_t slot = 0; slot < slots; ++slot) {
        uint32_t index = 0;
        const EffectLightData* light = EffectLightSlotRecord(slot, &index);
        if (!light) {
            std::printf("  light slot %u free\n", slot);
            continue;
        }
        std::printf("  light slot %u record %u at %.3f %.3f %.3f colour %u %u %u\n", slot, index,
                    static_cast<double>(light->position.x), static_cast<double>(light->position.y),
                    static_cast<double>(light->position.z), (light->color >> 16) & 0xFFu,
                    (light->color >> 8) & 0xFFu, light->color & 0xFFu);
    }
}

void SceneRun(IModel* biped, IModel* sword, CModelToolScenePort* port, CModelToolEffectPort* effects) {
    biped->LinkModel(Token64("HandR").Bits(), sword, 0, 0, nullptr);
    biped->EnableFootIK();
    const uint64_t ankles[] = {Token64("AnkleL").Bits(), Token64("AnkleR").Bits()};
    biped->FootIKSetParams(2, ankles, 0, 1.0f, nullptr);
    biped->SetFootIKActive(1);
    SceneAddPonytail(biped);
    ModelSetModelView(SCENE_EYE, SCENE_VIEW);
    std::printf("setup\n");
    for (const std::string& call : port->Take())
        std::printf("  call %s\n", call.c_str());
    for (const std::string& call : effects->Take())
        std::printf("  effect call %s\n", call.c_str());

    float y = 0.0f;
    for (int frame = 1; frame <= SCENE_FRAMES; ++frame) {
        if (frame <= SCENE_WALK_FRAMES)
            y -= SCENE_WALK_SPEED * SCENE_DT;
        const float transform[12] = {1, 0, 0, SCENE_STANCE_X, 0, 1, 0, y, 0, 0, 1, 0};
        biped->SetTransform(transform);
        // Game code answers the feet's ground probes before the pass; with no
        // animation sampling the pose, the scene asks for the foot pass itself.
        const unsigned probes = CModelToolGround::ResolveAll(biped);
        biped->RequestFootIKUpdate();
        ModelUpdate(0, SCENE_DT, SCENE_DT);
        std::printf("frame %d t=%.3f probes=%u\n", frame, static_cast<double>(frame * SCENE_DT), probes);
        ScenePrint("sword tip", SceneBonePosition(sword, SCENE_SWORD_TIP));
        ScenePrint("head", SceneBonePosition(biped, SCENE_HEAD));
        ScenePrint("hand", SceneBonePosition(biped, SCENE_HAND));
        ScenePrint("left ankle", SceneBonePosition(biped, SCENE_ANKLE_L));
        ScenePrint("right ankle", SceneBonePosition(biped, SCENE_ANKLE_R));
        ScenePrint("ponytail end", SceneBonePosition(biped, SCENE_TAIL_END));
        ScenePrintLightSlots();
        const std::vector<std::string> calls = port->Take();
        std::printf("  port calls: %zu\n", calls.size());
        for (const std::string& call : calls)
            std::printf("  call %s\n", call.c_str());
        // The pool sends the lights what the records held when the frame
        // began, before the models moved.
        for (const std::string& call : effects->Take())
            std::printf("  effect call %s\n", call.c_str());
    }
    sword->Unlink();
}

}  // namespace

int ModelToolScene() {
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 1;
    JmStartup(&setup);
    CModelToolFilePort files;
    CModelToolScenePort port;
    CModelToolEffectPort effects;
    ModelFileSetRenderPort(&files);
    ModelSetScenePort(&port);
    ModelSetEffectPort(&effects);
    ModelStartup();
    int result = 0;
    IModel* biped = SceneLoad(u"scene/biped.tmdl2", SCENE_BIPED, sizeof SCENE_BIPED / sizeof SCENE_BIPED[0],
                              SCENE_BIPED_LIGHTS, true);
    IModel* sword = SceneLoad(u"scene/sword.tmdl2", SCENE_SWORD, sizeof SCENE_SWORD / sizeof SCENE_SWORD[0],
                              SCENE_SWORD_LIGHTS, false, SCENE_SWORD_STREAK);
    if (!biped || !sword) {
        std::fprintf(stderr, "VlModelTool: the scene's models did not load\n");
        result = 1;
    } else {
        SceneRun(biped, sword, &port, &effects);
    }
    if (sword)
        sword->Release();
    if (biped)
        biped->Release();
    // The light pool hands its scene lights back as it goes.
    ModelShutdown();
    ModelSetEffectPort(nullptr);
    ModelSetScenePort(nullptr);
    ModelFileSetRenderPort(nullptr);
    AssetClearBackend();
    JmShutdown();
    std::printf("end\n");
    for (const std::string& call : port.Take())
        std::printf("  call %s\n", call.c_str());
    for (const std::string& call : effects.Take())
        std::printf("  effect call %s\n", call.c_str());
    return result;
}
