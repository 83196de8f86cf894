// The effect component of model instances: effect lights and winds from the
// file with their pool records, material constants and overrides, lightning
// and streak targets stored before the load and dropped with their target.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelEffectLog.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// Loads built model files, drives the instances by animation passes, updates and setter calls, and
// checks the result in three places: the in-use counts of the pools, the fields of the effect
// component, and the logs of the scene and effect ports. Requests made before a load finishes are
// kept in the component and applied once the model is finalised, which several tests check by
// loading without the synchronous flag. This key is what LoadStatic makes the materials declare,
// so a constant set under it reaches them and one under another key does not.
constexpr uint32_t EFFECT_TEST_KEY = 0x1234u;
// The scene log shows the fourth component of a constant, so these values appear there as "w=4".
// Tests that need to tell who set a constant vary that component.
const float EFFECT_TEST_VALUE[4] = {1, 2, 3, 4};

// Adds the effect port and both pools to the scene fixture. The base is taken down first, while
// the pools and the port still stand, because a model that goes away gives its records back to the
// pools and releases its effect pieces through the port.
class ModelEffectTest : public ModelSceneTest {
protected:
    void SetUp() override {
        ModelSceneTest::SetUp();
        ModelSetEffectPort(&m_effects);
        EffectLightManagerCreate();
        EffectWindManagerCreate();
    }
    void TearDown() override {
        ModelSceneTest::TearDown();
        EffectLightManagerDestroy();
        EffectWindManagerDestroy();
        ModelSetEffectPort(nullptr);
    }
    // A static sample whose light and wind sit on the head bone and whose
    // material declares EFFECT_TEST_KEY; every bone shown.
    CModel* LoadStatic(uint32_t flags = MODEL_LOAD_SYNCHRONOUS, const char16_t* name = u"box.tmdl2") {
        // With flags 0 the load is not synchronous: the model comes back unfinished and the caller
        // has to run UpdateUntilLoaded before it looks at submodels or materials.
        CModel* model = Load(
            [](CModelFileBuilder&, ModelFileContent& content) {
                DropAnimations(content);
                auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
                modl->lightData->effectLights[0].bone = ModelTestToken("head");
                // Together with the file's red this gives the light colour "2 0 0". The wind's 4
                // below is the full strength that its fade climbs to in steps.
                modl->lightData->effectLights[0].intensity = 2.0f;
                modl->windData->effectWind[0].bone = ModelTestToken("head");
                modl->windData->effectWind[0].intensity = 4.0f;
                // The key goes into the materials of all permutations, so it stays declared after
                // a change of permutation. A material slot may be empty, hence the null check.
                for (uint32_t p = 0; p < modl->permutationsCount; ++p)
                    for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m)
                        if (ModelMaterialDataV65* material = modl->permutations[p].materials[m])
                            material->constants[0].name = EFFECT_TEST_KEY;
            },
            0, name, flags);
        return model;
    }
    static void ShowBones(CModel* model) {
        // Writes the mask directly. A light or wind holds a pool record only while its bone is
        // shown, so tests that count records call this before the pass.
        model->m_boneMask.SetCount(model->GetBoneCount());
        for (uint8_t& shown : model->m_boneMask)
            shown = 1;
    }
    bool UpdateUntilLoaded(CModel* model) {
        return TestWaitUntil([&] {
            // Finishing the reads alone is not enough, as the update is what carries the load to
            // its end. Both times are 0, so waiting does not advance animations or fades, however
            // many rounds it takes.
            CModelTestFiles::FinishReads();
            ModelUpdate(8, 0.0f, 0.0f);
            return model->IsLoadFinalized();
        });
    }
    // The material a submodel of the model's render model shows.
    static ModelMaterial* Shown(CModel* model, uint32_t submodel) {
        return SceneFake(model->m_model)->materials[submodel];
    }
    // Counts by the start of the line. Callers pass the trailing space as well, so that a longer
    // word with the same beginning does not match.
    size_t SceneLines(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : m_scene.log)
            n += line.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    CEffectLog m_effects;
};

// Checks that records are taken and returned in the animation pass: each step changes one
// condition, runs a pass and counts what the pools hold.
TEST_F(ModelEffectTest, LightsAndWindsHoldPoolRecordsWhileTheirBoneShows) {
    CModel* model = LoadStatic();
    ASSERT_NE(model->m_effectc, nullptr);
    ASSERT_EQ(model->m_effectc->m_lights.Count(), 1u);
    ASSERT_EQ(model->m_effectc->m_winds.Count(), 1u);
    ShowBones(model);
    model->Animate(false);
    ASSERT_EQ(EffectLightInUseCount(), 1u);
    ASSERT_EQ(EffectWindInUseCount(), 1u);
    const EffectLightData& light = *model->m_effectc->m_lights[0].record;
    EXPECT_EQ(light.color, 0xFFFF0000u);  // the file's red
    EXPECT_EQ(light.intensity, 2.0f);
    Coord3f head;
    ASSERT_TRUE(model->GetWorldBonePositionByToken(ModelTestToken("head"), &head));
    EXPECT_EQ(light.position.z, head.z);

    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t lights, winds;
    };
    // The steps build on one another. "winds off" expects no light either, since the lights were
    // switched off one step earlier, and the later steps start from both being on again.
    const Step steps[] = {
        {"lights off", [&] { model->SetEffectLightsEnabled(false); }, 0, 1},
        {"winds off", [&] { model->SetEffectWindsEnabled(false); }, 0, 0},
        {"both on", [&] { model->SetEffectLightsEnabled(true), model->SetEffectWindsEnabled(true); }, 1, 1},
        {"effects hidden by the level of detail", [&] { model->m_lodFlags |= 0x4; }, 0, 0},
        {"shown again", [&] { model->m_lodFlags &= ~0x4u; }, 1, 1},
        {"head hidden", [&] { model->m_boneMask[model->GetBoneIndexByToken(ModelTestToken("head"))] = 0; }, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        model->Animate(false);
        EXPECT_EQ(EffectLightInUseCount(), step.lights);
        EXPECT_EQ(EffectWindInUseCount(), step.winds);
    }
    // Takes the records back before the release. The last step left both pools at zero, so without
    // this the final counts would prove nothing.
    ShowBones(model);
    model->Animate(false);
    model->Release();
    EXPECT_EQ(EffectLightInUseCount(), 0u) << "the destroyed model returns its records";
    EXPECT_EQ(EffectWindInUseCount(), 0u);
}

TEST_F(ModelEffectTest, TheModelPassShowsAModelsLightAndWindThroughTheScene) {
    CModel* model = LoadStatic();
    ShowBones(model);
    model->Animate(false);
    Coord3f head;
    ASSERT_TRUE(model->GetWorldBonePositionByToken(ModelTestToken("head"), &head));
    // The eye and view given here are those the update passes on to the pools, which rank the
    // records by them.
    ModelSetModelView({0, 0, 0}, {0, 1, 0});
    m_effects.log.clear();
    for (int frame = 0; frame < 3; ++frame)
        ModelUpdate(8, 0.0f, 0.05f);
    const std::string at = CEffectLog::Num(head.x) + " " + CEffectLog::Num(head.y) + " " + CEffectLog::Num(head.z);
    // Frame 1 assigns the slots; then the light shows at once and the wind
    // fades in over two frames. (The sample's effect pieces step as well.)
    std::vector<std::string> shown;
    for (const std::string& line : m_effects.log)
        if (line.compare(0, 6, "light ") == 0 || line.compare(0, 5, "wind ") == 0)
            shown.push_back(line);
    // Frame 1 logs the two creates, frame 2 the light's values and the wind's first ones, and
    // frame 3 the full wind strength alone. With 0.05 s a frame and a fade of 0.1 s, the wind of 4
    // goes through 2 to 4.
    EXPECT_EQ(shown, (std::vector<std::string>{"light 1 create flags 8", "wind 1 create", "light 1 color 2 0 0",
                                               "light 1 range 0 0", "light 1 position " + at, "light 1 scene",
                                               "wind 1 range 0 0", "wind 1 position " + at, "wind 1 scene",
                                               "wind 1 strength 2", "wind 1 strength 4"}));
    model->Release();
    m_effects.log.clear();
    ModelUpdate(8, 0.0f, 0.05f);
    // One frame of 0.05 s is a quarter of the 0.2 s fade, so the wind falls from 4 to 3. The model
    // is gone by then: the pool lets the wind blow on by itself.
    EXPECT_EQ(m_effects.log, (std::vector<std::string>{"light 1 disable", "wind 1 strength 3"}))
        << "the light goes dark at once, the wind fades";
}

TEST_F(ModelEffectTest, ALightBeyondAMillionUnitsKeepsItsPlaceAndLogsEachPass) {
    CModel* model = LoadStatic();
    ShowBones(model);
    model->Animate(false);
    ASSERT_EQ(EffectLightInUseCount(), 1u);
    // A copy, not a reference, since the check at the end compares it with the same record after
    // the two passes.
    const Coord3f before = model->m_effectc->m_lights[0].record->position;
    CLogCapture log;
    // Three rows of four values with the translation in the last column, so this moves the model
    // two million units along x.
    const float far[12] = {1, 0, 0, 2000000.0f, 0, 1, 0, 0, 0, 0, 1, 0};
    model->SetTransform(far);
    for (int pass = 0; pass < 2; ++pass)
        model->Animate(false);
    int lightLines = 0, windLines = 0;
    for (const std::string& line : CLogCapture::Take()) {
        lightLines += line.find("Light position out of range, dumping list of active anims") != std::string::npos;
        windLines += line.find("Wind position out of range") != std::string::npos;
    }
    // Two passes give two lines of each kind, so the message is not held back after the first
    // time.
    EXPECT_EQ(lightLines, 2);
    EXPECT_EQ(windLines, 2);
    EXPECT_EQ(model->m_effectc->m_lights[0].record->position.x, before.x);
    model->Release();
}

// Follows constants through the three ways they are set: stored before the load, sent to all
// submodels, and sent to a single one. The last argument limits the call to submodels whose
// material declares the key.
TEST_F(ModelEffectTest, MaterialConstantsSetBeforeTheLoadReachDeclaringSubmodelsOnce) {
    CModel* model = LoadStatic(0);
    ASSERT_FALSE(model->IsLoadFinalized());
    model->SetMaterialConstant(EFFECT_TEST_KEY, EFFECT_TEST_VALUE, true);
    model->SetMaterialConstant(0x999u, EFFECT_TEST_VALUE, true);  // declared by no material
    // There is no render model to receive them yet, so both constants are kept in the component
    // until the load is finalised.
    EXPECT_TRUE(m_scene.Lines("constant").empty());
    ASSERT_TRUE(UpdateUntilLoaded(model));
    const uint32_t submodels = model->GetSubmodelCount();
    // The materials' own constants at the build, then the stored one: one a submodel.
    EXPECT_EQ(m_scene.Lines("constant").size(), 2u * submodels);
    m_scene.log.clear();
    // The key was already stored before the load, so this changes that entry instead of adding
    // one. The count of two further down depends on it.
    model->SetMaterialConstant(0x999u, EFFECT_TEST_VALUE, false);  // not declared-only: every submodel
    EXPECT_EQ(m_scene.Lines("constant").size(), submodels);
    m_scene.log.clear();
    model->SetSubmodelMaterialConstant(EFFECT_TEST_KEY, EFFECT_TEST_VALUE, 0, true);
    model->SetSubmodelMaterialConstant(EFFECT_TEST_KEY, EFFECT_TEST_VALUE, 99, true);  // past the submodels: nothing
    EXPECT_EQ(m_scene.Lines("constant"), (std::vector<std::string>{"constant 0 w=4"}));
    // Pruning keeps the declared key and drops the one no material declares.
    ASSERT_EQ(model->m_effectc->m_materialConstants.Count(), 2u);
    // There is no override to remove here. The call still goes through the stored constants and
    // prunes them, which leaves one of two.
    model->RemoveMaterialOverride(0);
    ASSERT_EQ(model->m_effectc->m_materialConstants.Count(), 1u);
    EXPECT_EQ(model->m_effectc->m_materialConstants[0].key, EFFECT_TEST_KEY);
    model->Release();
}

// Sets overrides one over another and takes them off again, watching the material each submodel
// shows, the override flag on the submodel and the reference count of the texture.
TEST_F(ModelEffectTest, OverridesReplaceSubmodelMaterialsAndRemovalRestoresThem) {
    CModel* model = LoadStatic();
    const uint32_t submodels = model->GetSubmodelCount();
    // Read before the first override, because afterwards the submodel shows another material and
    // its own values could no longer be compared.
    const uint32_t ownFlags = Shown(model, 0)->flags, ownSort = Shown(model, 0)->sortOrder;
    ModelTexture glow{"glow"};
    const char16_t* names[] = {u"diffuse"};
    ModelTexture* textures[] = {&glow};
    model->SetTextureOverrideEx(u"Materials/glow.tmat", 0, 1, names, textures, 0, 0, false);
    EXPECT_EQ(SceneLines("material "), submodels);
    // Without flags and sort order of its own the file's material is made
    // as the submodel's own is (in sort 0 it drew under the world).
    EXPECT_EQ(Shown(model, 0)->flags, ownFlags);
    EXPECT_EQ(Shown(model, 0)->sortOrder, ownSort);
    model->SetTextureOverrideEx(u"Materials/glow.tmat", 0, 1, names, textures, 0x4000, 3, false);
    EXPECT_EQ(Shown(model, 0)->flags, 0x4000u) << "an override's own flags win";
    EXPECT_EQ(Shown(model, 0)->sortOrder, 3u);
    // Both calls used token 0, so the second replaced the first instead of stacking on it.
    ASSERT_EQ(model->m_effectc->m_overrides.Count(), 1u);
    EXPECT_EQ(model->m_submodelData[0].flags & MODEL_SUBMODEL_OVERRIDE, MODEL_SUBMODEL_OVERRIDE);
    ModelMaterial* shown = Shown(model, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, "Materials/glow.tmat");
    ASSERT_EQ(shown->textures.size(), 1u);
    EXPECT_EQ(shown->textures[0], &glow);
    // The test holds one reference itself, so a count above 1 means that the override or its
    // material holds the texture as well.
    EXPECT_GT(glow.refs, 1);

    // A shader without textures keeps the material's own slots; a name
    // matches a slot named "<name>_tex" as well.
    model->SetTextureOverride(u"Materials/plain.tmat", ModelTestToken("paint"), false);
    model->SetTextureOverrideEx(u"Materials/glow.tmat", 0, 1, names, textures, 0, 0, false);
    // Before this call there were two candidates, the earlier one for token 0 and the one for
    // "paint". One is left.
    EXPECT_EQ(model->m_effectc->m_overrides.Count(), 1u) << "token 0 replaces every named override";

    m_scene.log.clear();
    model->RemoveMaterialOverride(0);
    EXPECT_EQ(model->m_effectc->m_overrides.Count(), 0u);
    EXPECT_EQ(SceneLines("material "), submodels);
    // The submodel goes back to the material the file gives it, not to the override that was in
    // place before.
    EXPECT_EQ(Shown(model, 0)->name, "Materials/box.tmat");
    EXPECT_EQ(model->m_submodelData[0].flags & MODEL_SUBMODEL_OVERRIDE, 0u);
    model->Release();
    EXPECT_EQ(glow.refs, 1) << "every reference the overrides took is returned";
}

// A shader override without textures of its own takes the material's slots:
// a slot the model fills from a blit target shows that target, and the
// override returns every reference it took.
TEST_F(ModelEffectTest, AnOverrideShowsTheBlitTargetOfAMaterialSlotAndGivesItsReferenceBack) {
    CModel* model = Load(
        [](CModelFileBuilder&, ModelFileContent& content) {
            DropAnimations(content);
            auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
            // Marks the texture slots of each material present in any permutation, so whichever
            // one the model shows is filled from the blit target.
            for (uint32_t p = 0; p < modl->permutationsCount; ++p)
                for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m)
                    if (ModelMaterialDataV65* material = modl->permutations[p].materials[m])
                        for (uint32_t t = 0; t < material->texturesCount; ++t)
                            material->textures[t].blitId = ModelTestToken("crest");
        },
        0, u"box.tmdl2", MODEL_LOAD_SYNCHRONOUS);
    ASSERT_TRUE(model);
    ModelTexture crest{"crest"};
    const uint64_t id = ModelTestToken("crest");
    ModelTexture* target = &crest;
    model->SetBlitTargets(1, &id, &target, false);
    // Taken after the target is set, so it includes the references the model holds for itself.
    // What the override adds later must come off again down to this number, not down to 1.
    const int held = crest.refs;
    model->SetTextureOverride(u"Materials/plain.tmat", 0, false);
    ModelMaterial* shown = Shown(model, 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, "Materials/plain.tmat");
    ASSERT_FALSE(shown->textures.empty());
    EXPECT_EQ(shown->textures[0], &crest);
    model->RemoveMaterialOverride(0);
    EXPECT_EQ(crest.refs, held) << "the override's references to the slot's target are all returned";
    model->Release();
    // With the model gone just the test's own reference is left.
    EXPECT_EQ(crest.refs, 1);
}

TEST_F(ModelEffectTest, AnOverrideWithMoreThanSixteenTexturesKeepsSixteen) {
    CModel* model = LoadStatic();
    // Filled in full before the pointers are taken and not resized later, so they stay valid. The
    // model must be released before the vector goes, as it holds some of these textures.
    std::vector<ModelTexture> pool(20);
    std::vector<ModelTexture*> textures;
    for (ModelTexture& texture : pool)
        textures.push_back(&texture);
    CLogCapture log;
    // Passes no names, so the slots are told apart by their order alone.
    model->SetTextureOverrideEx(u"Materials/many.tmat", 0, 20, nullptr, textures.data(), 0, 0, false);
    // Indices 0 to 15 are kept. Texture 16 is the first left out, which is why its count is the
    // one looked at below.
    EXPECT_EQ(model->m_effectc->m_overrides[0]->textureCount, MODEL_MATERIAL_TEXTURES_MAX);
    EXPECT_EQ(Shown(model, 0)->textures.size(), 16u);
    EXPECT_EQ(pool[16].refs, 1) << "slots past 16 are not taken";
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("20 texture slots; only the first 16") != std::string::npos;
    EXPECT_TRUE(logged);
    model->Release();
}

// Follows requests aimed at another model from being stored, through the load, to the end of their
// target. Two requests of different kinds show that both are kept apart but share one watch on the
// target.
TEST_F(ModelEffectTest, LightningRequestsWaitForTheRenderModelAndDieWithTheirTarget) {
    CModel* target = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"target.tmdl2");
    CModel* model = LoadStatic(0);
    const uint64_t source = ModelTestToken("tip");
    const uint64_t destination = ModelTestToken("head");
    model->LightningSetActionPoints(ModelTestToken("bolt"), model, 1, &source, &destination);  // itself: nothing
    // A request aimed at the model itself is dropped so early that the component is not even
    // created.
    EXPECT_EQ(model->m_effectc, nullptr);
    model->LightningSetActionPoints(ModelTestToken("bolt"), target, 1, &source, &destination);
    const uint64_t bones[] = {ModelTestToken("head"), ModelTestToken("spine")};
    model->SetStreakAnchors(0, target, 2, bones);
    ASSERT_EQ(model->m_effectc->m_pendingActionPoints.Count(), 1u);
    ASSERT_EQ(model->m_effectc->m_pendingStreaks.Count(), 1u);
    // Two requests name the same target and it is watched once. The count is of targets, not of
    // requests.
    EXPECT_EQ(model->m_effectc->m_watched.Count(), 1u);
    // Set up before the load because the failed lookup is reported then, not when the request is
    // made.
    CLogCapture log;
    ASSERT_TRUE(UpdateUntilLoaded(model));
    // The request is taken off the list although the file has no such lightning. It is reported
    // once and not kept for another try.
    EXPECT_EQ(model->m_effectc->m_pendingActionPoints.Count(), 0u);
    bool notFound = false;
    for (const std::string& line : CLogCapture::Take())
        notFound = notFound || line.find("LightningSetActionPoints: lightning 'bolt' not found.") != std::string::npos;
    EXPECT_TRUE(notFound) << "the model file has no lightning system named so";
    // The sample's streak (named by its bone token 0) took the target's bones.
    ASSERT_EQ(model->m_effectc->m_streaks.Count(), 1u);
    EXPECT_EQ(model->m_effectc->m_streaks[0].target, target);
    // The anchors keep the order of the request, and each bone is resolved to an index in the
    // target's skeleton, not in that of the model that owns the streak.
    EXPECT_EQ(model->m_effectc->m_streaks[0].anchors[1].bone, target->GetBoneIndexByToken(bones[1]));
    // The target's destruction removes the streak aimed at it.
    target->Release();
    // The whole streak goes, not just its link to the target, and with nothing left aimed at the
    // target the watch ends too.
    EXPECT_EQ(model->m_effectc->m_streaks.Count(), 0u);
    EXPECT_EQ(model->m_effectc->m_watched.Count(), 0u);
    model->Release();
}

TEST_F(ModelEffectTest, StreakRequestsNeedTwoBonesTheTargetHas) {
    CModel* target = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"target.tmdl2");
    CModel* model = LoadStatic();
    const uint64_t one[] = {ModelTestToken("head")};
    const uint64_t missing[] = {ModelTestToken("head"), ModelTestToken("tail")};
    // One bone is too few for a streak, and "tail" is not in the target's skeleton. Both requests
    // are refused as a whole, so a bone that does exist is not used by itself.
    model->SetStreakAnchors(0, target, 1, one);
    model->SetStreakAnchors(0, target, 2, missing);
    EXPECT_EQ(model->m_effectc->m_streaks[0].target, nullptr);
    // A pending request whose target dies before the load is dropped.
    CModel* waiting = LoadStatic(0, u"waiting.tmdl2");
    const uint64_t two[] = {ModelTestToken("head"), ModelTestToken("spine")};
    waiting->SetStreakAnchors(0, target, 2, two);
    // The target dies while the request still waits, so the request has to go now. Otherwise the
    // load would apply it to a model that no longer exists.
    target->Release();
    EXPECT_EQ(waiting->m_effectc->m_pendingStreaks.Count(), 0u);
    ASSERT_TRUE(UpdateUntilLoaded(waiting));
    // The streak from the file is there after the load, but without a target.
    EXPECT_EQ(waiting->m_effectc->m_streaks[0].target, nullptr);
    waiting->Release();
    model->Release();
}

// Fixes the order in which three sources write the same constant: the material's own value first,
// then the sampled one, then the one the game set. The last write is what shows.
TEST_F(ModelEffectTest, AnimatedMaterialConstantsGiveWayToTheGamesOwn) {
    CModel* model = LoadStatic();
    const uint32_t submodels = model->GetSubmodelCount();
    ModelAnimSampleSetup setup{};
    setup.layerCount = 1;
    setup.boneCount = 1;
    setup.sampleBoneCount = 1;
    CAnimSampleStateControl state;
    // The state is built inside a buffer the test owns. The 16 spare bytes leave room to round the
    // start up to a multiple of 16, which moves it by at most 15.
    std::vector<uint8_t> block(state.Setup(setup) + 16);
    state.Build(block.size() - 16,
                reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
    ModelAnimMaterialEntry* entry = state.FindOrAddMaterialConstant({{EFFECT_TEST_KEY, 1}});  // the sample's material id
    // The sampled values are sums that are still to be divided by the weight. With a weight of 2
    // the fourth comes out as 14 / 2 = 7, the "w=7" expected below.
    const float sampled[4] = {2, 4, 6, 14};
    std::memcpy(entry->values, sampled, sizeof(sampled));
    entry->weight = 2.0f;
    struct Step {
        const char* what;
        std::function<void()> before;
        std::vector<std::string> constants;  // per submodel, in order
    };
    const std::string animated = "w=7", game = "w=9", material = "w=1";
    // Spells out the expected log: for each value in turn one line per submodel, so a source is
    // written to all submodels before the next source begins.
    auto lines = [&](std::initializer_list<std::string> values) {
        std::vector<std::string> out;
        for (const std::string& value : values)
            for (uint32_t k = 0; k < submodels; ++k)
                out.push_back("constant " + std::to_string(k) + " " + value);
        return out;
    };
    const float mine[4] = {0, 0, 0, 9};
    // The steps share one model and one state. The constant set in the third step is still stored
    // in the fourth, which is why it appears there without being set again.
    const Step steps[] = {
        {"the sampled value", [&] { model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS; }, lines({animated})},
        {"a new play starts from the material's values", [&] { model->m_flags |= MODEL_FLAG_RESET_EFFECTS; },
         lines({material, animated})},
        {"the game's constant is set again over it",
         [&] {
             model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
             model->SetMaterialConstant(EFFECT_TEST_KEY, mine, true);
         },
         lines({animated, game})},
        {"a new play after it keeps the game's constant over the material's",
         [&] { model->m_flags |= MODEL_FLAG_RESET_EFFECTS; }, lines({material, animated, game})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // Comes after the step's own change, so the lines that SetMaterialConstant writes by
        // itself are dropped and those compared stem from applying the animation.
        m_scene.log.clear();
        ModelEffectApplyAnimated(model, &state);
        EXPECT_EQ(m_scene.Lines("constant"), step.constants);
    }
    // A new play of an animation that animates no constant (a pose): the
    // materials' defaults, then the game's constant again.
    CAnimSampleStateControl plain;
    std::vector<uint8_t> plainBlock(plain.Setup(setup) + 16);
    plain.Build(plainBlock.size() - 16,
                reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(plainBlock.data()) + 15) & ~uintptr_t{15}));
    // The flag alone brings back the materials' values. The game's constant has to follow them, or
    // starting a pose would wipe it out.
    model->m_flags |= MODEL_FLAG_RESET_EFFECTS;
    m_scene.log.clear();
    ModelEffectApplyAnimated(model, &plain);
    EXPECT_EQ(m_scene.Lines("constant"), lines({material, game}));
    plain.Destroy();
    // Done by hand because locals go in reverse order: the buffer was declared after the state and
    // would be freed before it.
    state.Destroy();
    model->Release();
}

// Visibility is a weighted mean per bone, and a bone hides when the mean is above one half. The
// three bones stand for above the limit, exactly on it, and no sample.
TEST_F(ModelEffectTest, BonesWhoseAnimatedVisibilityIsAboveOneHalfHide) {
    CModel* model = LoadStatic();
    ModelAnimSampleSetup setup{};
    setup.layerCount = 1;
    // Here the state must cover the whole skeleton, since visibility is stored by the model's bone
    // index.
    setup.boneCount = model->GetBoneCount();
    setup.sampleBoneCount = setup.boneCount;
    CAnimSampleStateControl state;
    std::vector<uint8_t> block(state.Setup(setup) + 16);
    state.Build(block.size() - 16,
                reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
    const int32_t head = model->GetBoneIndexByToken(ModelTestToken("head"));
    const int32_t spine = model->GetBoneIndexByToken(ModelTestToken("spine"));
    const int32_t root = model->GetBoneIndexByToken(ModelTestToken("root"));
    // The second argument is already multiplied by the weight: 1.6 / 2.0 is 0.8, which hides the
    // head. For the spine 0.5 / 1.0 is exactly the limit, and it stays shown.
    state.GetVisibility()->Accumulate(static_cast<uint32_t>(head), 1.6f, 2.0f);   // 0.8
    state.GetVisibility()->Accumulate(static_cast<uint32_t>(spine), 0.5f, 1.0f);  // exactly one half
    ShowBones(model);
    model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
    ModelEffectApplyAnimated(model, &state);
    EXPECT_EQ(model->m_boneMask[head], 0);
    EXPECT_EQ(model->m_boneMask[spine], 1);
    EXPECT_EQ(model->m_boneMask[root], 1) << "no sample: unchanged";
    state.Destroy();
    model->Release();
}

// Puts three soft bodies into the file, one of them without a usable material, and checks that the
// remaining two get neighbouring submodels and that a rebuild releases and recreates them.
TEST_F(ModelEffectTest, SoftBodiesWithAMaterialGetConsecutiveEntriesAndTheirSubmodels) {
    // Opened before the load, because the missing bone is reported while the pieces are being
    // made.
    CLogCapture log;
    CModel* model = Load([](CModelFileBuilder& b, ModelFileContent& content) {
        DropAnimations(content);
        auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
        // The other kinds of effect pieces are removed, so that the effect submodels counted below
        // come from the soft bodies alone.
        modl->cloudData = nullptr;
        modl->streakData = nullptr;
        modl->lightningData = nullptr;
        modl->clothDataCount = 0;
        // Copied before the array is replaced, as the next line points softBodyData at new memory.
        const ModelSoftBodyDataV65 sample = modl->softBodyData[0];
        modl->softBodyData = b.New<ModelSoftBodyDataV65>(3);
        modl->softBodyDataCount = 3;
        for (uint32_t i = 0; i < 3; ++i) {
            modl->softBodyData[i] = sample;
            // Each entry needs a bone list of its own. The copied sample would have all three
            // share one, and writing "tail" for the last would change the others.
            modl->softBodyData[i].bones = b.New<uint64_t>(2);
            modl->softBodyData[i].bonesCount = 2;
            modl->softBodyData[i].bones[0] = ModelTestToken("head");
            modl->softBodyData[i].bones[1] = ModelTestToken(i == 2 ? "tail" : "spine");
        }
        modl->softBodyData[1].materialIndex = 1;  // the permutation's empty slot: no piece
    });
    ASSERT_NE(model->m_effectc, nullptr);
    const std::vector<ModelSoftBodyEntry> entries(model->m_effectc->m_softBodies.begin(),
                                                  model->m_effectc->m_softBodies.end());
    ASSERT_EQ(entries.size(), 2u);
    // Effect pieces take the last submodels, so subtracting their number gives the first. The
    // skipped soft body leaves no gap: the third one in the file follows directly after the first.
    const uint32_t firstPiece = model->m_submodelCount - model->m_effectSubmodelCount;
    EXPECT_EQ(entries[0].submodel, firstPiece);
    EXPECT_EQ(entries[1].submodel, firstPiece + 1);
    // An effect piece has no mesh in the model file, and this index marks that.
    EXPECT_EQ(model->m_submodelData[firstPiece + 1].meshIndex, 0xFFFFFFFFu);
    const std::string head = std::to_string(model->GetBoneIndexByToken(ModelTestToken("head")));
    const std::string spine = std::to_string(model->GetBoneIndexByToken(ModelTestToken("spine")));
    // The missing "tail" is replaced by bone 0 and the piece is made all the same, with one line
    // in the log.
    EXPECT_EQ(m_effects.Lines("soft body"),
              (std::vector<std::string>{"soft body 1 create 3 vertices 3 indices bones " + head + " " + spine,
                                        "soft body 2 create 3 vertices 3 indices bones " + head + " 0"}));
    int missing = 0;
    for (const std::string& line : CLogCapture::Take())
        missing += line.find("Soft body uses bone 'tail' but it's not present in skeleton!") != std::string::npos;
    EXPECT_EQ(missing, 1);
    // A rebuild tears the pieces down and makes them again.
    m_effects.log.clear();
    model->SetPermutation(ModelTestToken("paint"), true, false);
    // The port numbers pieces in the order they are made and does not reuse numbers. After 1 and 2
    // the rebuilt pair is 3 and 4, and the final release is checked on 4.
    EXPECT_EQ(m_effects.Lines("soft body 1 release").size(), 1u);
    EXPECT_EQ(m_effects.Lines("soft body 2 release").size(), 1u);
    EXPECT_EQ(m_effects.Lines("soft body 3 create").size(), 1u);
    EXPECT_EQ(model->m_effectc->m_softBodies.Count(), 2u);
    model->Release();
    EXPECT_EQ(m_effects.Lines("soft body 4 release").size(), 1u);
}

// Turns five values, a rotation in radians, the scale of u and v and the offsets of u and v, into
// the two rows of a texture transform, and checks that inputs past the fourth are refused and log
// nothing.
TEST_F(ModelEffectTest, UvAnimationsSetTextureTransformsOfTheFirstFourInputsOnly) {
    CModel* model = LoadStatic();
    struct Case {
        const char* what;
        uint32_t input;
        float values[5];
        const char* line;  // empty: ignored
    };
    // Scale and rotation keep the centre in place: u' = 2u - 0.5 maps 0.5 to 0.5, and the quarter
    // turn, u' = 1 - v and v' = u, keeps (0.5, 0.5). The v offset changes sign, so 0.5 arrives as
    // -0.5. The tiny numbers are the float cosine of a quarter turn.
    const Case cases[] = {
        {"scale u by 2 about the centre", 0, {0, 2, 1, 0, 0}, "texture transform 0/0 2 -0 0 -0.5 / 0 1 0 0"},
        {"offsets", 1, {0, 1, 1, 0.25f, 0.5f}, "texture transform 0/1 1 -0 0 0.25 / 0 1 0 -0.5"},
        {"a quarter turn",
         3,
         {1.5707964f, 1, 1, 0, 0},
         "texture transform 0/3 -4.37114e-08 -1 0 1 / 1 -4.37114e-08 0 2.98023e-08"},
        {"input 4 from the file is ignored", 4, {0, 1, 1, 0, 0}, ""},
        {"input 200 too", 200, {0, 1, 1, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_scene.log.clear();
        EXPECT_EQ(ModelEffectSetUvAnim(model, 0, c.input, c.values), *c.line != 0);
        EXPECT_EQ(m_scene.log, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    // The count grew to cover input 3, the inputs between are identity.
    ASSERT_GE(model->m_effectc->m_texTransforms.Count(), 1u);
    const ModelTexTransforms& transforms = model->m_effectc->m_texTransforms[0];
    // Input 3 was set but input 2 was not. The rows of input 2 must still be usable, so they hold
    // ones on the diagonal and not zeros.
    EXPECT_EQ(transforms.count, 4u);
    EXPECT_EQ(transforms.rows[2][0][0], 1.0f);
    EXPECT_EQ(transforms.rows[2][1][1], 1.0f);
    model->Release();
}

}  // namespace

namespace {

TEST_F(ModelEffectTest, TintsReachTheChildrenLinkedToFollowThem) {
    CModel* parent = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"parent.tmdl2");
    struct Child {
        const char16_t* file;
        uint32_t flags;
        bool takesTint, takesForcedTint;
    };
    // Two conditions decide: inheriting is needed for either kind of tint, and an ordinary tint
    // needs forwarding as well. A forced tint reaches a child that merely inherits, and forwarding
    // alone passes on nothing.
    const Child links[] = {
        {u"following.tmdl2", MODEL_LINK_INHERIT_TINT | MODEL_LINK_FORWARD_PROPERTIES, true, true},
        {u"forced-only.tmdl2", MODEL_LINK_INHERIT_TINT, false, true},
        {u"forwarded-only.tmdl2", MODEL_LINK_FORWARD_PROPERTIES, false, false},
    };
    std::vector<CModel*> children;
    for (const Child& link : links) {
        children.push_back(LoadStatic(MODEL_LOAD_SYNCHRONOUS, link.file));
        parent->LinkModel(ModelTestToken("head"), children.back(), 0, link.flags, nullptr);
    }
    // Packs the name and value of the tint into one number: red gives its first component, blue
    // the negative of its third, and anything else gives 0. So 0.5 means the red tint, -0.25 the
    // blue one and 0 neither.
    auto tintOf = [](CModel* model) {
        uint64_t name;
        float value[4];
        model->GetTint(&name, value);
        return name == ModelTestToken("red") ? value[0] : name == ModelTestToken("blue") ? -value[2] : 0.0f;
    };
    const float red[4] = {0.5f, 0, 0, 1}, blue[4] = {0, 0, 0.25f, 1};
    parent->SetTint(ModelTestToken("red"), red, false);
    EXPECT_EQ(tintOf(parent), 0.5f);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(tintOf(children[i]), links[i].takesTint ? 0.5f : 0.0f) << ModelTestNarrow(links[i].file);
    // The third argument makes the tint a forced one, which is why the child without forwarding
    // changes now and did not for the red.
    parent->SetTint(ModelTestToken("blue"), blue, true);
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(tintOf(children[i]), links[i].takesForcedTint ? -0.25f : 0.0f) << ModelTestNarrow(links[i].file);
    // A child linked later takes the tint at once; one unlinked drops it.
    CModel* late = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"late.tmdl2");
    parent->LinkModel(ModelTestToken("head"), late, 0, MODEL_LINK_INHERIT_TINT, nullptr);
    // The tint in place at the time of the link is the forced blue, so inheriting alone is enough
    // to receive it.
    EXPECT_EQ(tintOf(late), -0.25f);
    parent->UnlinkModel(children[0]);
    // This child showed blue until now. Unlinking clears the inherited tint and does not leave the
    // last value behind.
    EXPECT_EQ(tintOf(children[0]), 0.0f);
    // Before its load a model keeps the tint and shows it once loaded.
    CModel* waiting = LoadStatic(0, u"waiting.tmdl2");
    waiting->SetTint(ModelTestToken("red"), red, false);
    ASSERT_TRUE(UpdateUntilLoaded(waiting));
    EXPECT_EQ(tintOf(waiting), 0.5f);
    for (CModel* model : {waiting, late, parent, children[0], children[1], children[2]})
        model->Release();
}

TEST_F(ModelEffectTest, PropagatingOverridesReachMaterialInheritingChildrenAndLeaveWithThem) {
    CModel* parent = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"parent.tmdl2");
    CModel* inheriting = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"inheriting.tmdl2");
    CModel* other = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"other.tmdl2");
    // The two children differ in their link flags alone, so whatever reaches one and not the other
    // is decided by the flag for inheriting materials.
    parent->LinkModel(ModelTestToken("head"), inheriting, 0, MODEL_LINK_INHERIT_MATERIALS, nullptr);
    parent->LinkModel(ModelTestToken("head"), other, 0, MODEL_LINK_FORWARD_PROPERTIES, nullptr);
    ModelTexture glow{"glow"};
    const char16_t* names[] = {u"diffuse"};
    ModelTexture* textures[] = {&glow};
    parent->SetTextureOverrideEx(u"Materials/glow.tmat", 0, 1, names, textures, 0, 0, true);
    ASSERT_NE(inheriting->m_effectc, nullptr);
    ASSERT_EQ(inheriting->m_effectc->m_overrides.Count(), 1u);
    EXPECT_EQ(inheriting->m_effectc->m_overrides[0]->textureNames[0], ModelTestToken("diffuse"));
    EXPECT_EQ(Shown(inheriting, 0)->name, "Materials/glow.tmat");
    // Either result is correct: the component may not have been created at all, or it exists
    // without an override.
    EXPECT_TRUE(!other->m_effectc || !other->m_effectc->m_overrides.Count());
    // Not propagating: the parent alone.
    parent->SetTextureOverride(u"Materials/plain.tmat", ModelTestToken("paint"), false);
    EXPECT_EQ(inheriting->m_effectc->m_overrides.Count(), 1u);
    // A child linked later gets the propagating override at its link.
    CModel* late = LoadStatic(MODEL_LOAD_SYNCHRONOUS, u"late.tmdl2");
    parent->LinkModel(ModelTestToken("head"), late, 0, MODEL_LINK_INHERIT_MATERIALS, nullptr);
    ASSERT_NE(late->m_effectc, nullptr);
    // One and not two: of the parent's two overrides the one for "paint" was set without
    // propagating, so it stays with the parent even when a new child is linked.
    EXPECT_EQ(late->m_effectc->m_overrides.Count(), 1u);
    // Removing with token 0 on the parent clears the children as well, including the one linked
    // after the override was set.
    parent->RemoveMaterialOverride(0);
    EXPECT_EQ(inheriting->m_effectc->m_overrides.Count(), 0u);
    EXPECT_EQ(late->m_effectc->m_overrides.Count(), 0u);
    EXPECT_EQ(Shown(inheriting, 0)->name, "Materials/box.tmat");
    for (CModel* model : {late, other, inheriting, parent})
        model->Release();
    EXPECT_EQ(glow.refs, 1) << "every reference the overrides took is returned";
}

}  // namespace

namespace {

TEST_F(ModelEffectTest, AnOverrideMaterialThatTakesThePositionGetsItEveryPass) {
    CModel* model = LoadStatic();
    const uint32_t submodels = model->GetSubmodelCount();
    // Runs a single pass on a cleared log, so a call returns just the constants that pass sent.
    auto positions = [&] {
        m_scene.log.clear();
        ModelEffectAnimatePass(model, false, 0.1f);
        return m_scene.Lines("constant");
    };
    EXPECT_TRUE(positions().empty());
    model->SetTextureOverride(u"Materials/position.tmat", 0, false);
    const std::vector<std::string> lines = positions();
    // One line for each submodel, although no constant was set through the model. The pass itself
    // sends the position because the override's material takes it.
    ASSERT_EQ(lines.size(), submodels);
    for (uint32_t k = 0; k < submodels; ++k)
        EXPECT_EQ(lines[k], "constant " + std::to_string(k) + " w=0");
    model->RemoveMaterialOverride(0);
    EXPECT_TRUE(positions().empty()) << "the submodels' own materials do not take it";
    model->Release();
}

}  // namespace

namespace {

// Guards the case where UV bindings are the only reason for a model to apply animated effects.
// Each other reason is removed from the file first, so a shortcut that skips models without pieces
// would show up here.
TEST_F(ModelEffectTest, AModelWithoutEffectPiecesStillDrivesItsUvBindingsFromAnimations) {
    // Nothing in the file makes effects or morphs; "idle" scales u of the
    // UV animation every texture input binds (id 0) by 2.
    CModel* model = Load(
        [](CModelFileBuilder& b, ModelFileContent& content) {
            DropEffects(content);
            auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
            modl->lightData = nullptr;
            modl->windData = nullptr;
            modl->obstaclesCount = 0;
            Mutable<ModelFileGeometryV1>(content, MODEL_CHUNK_GEOM)->meshes[0]->morphTargetsCount = 0;
            ModelAnimationDataV33* idle =
                Mutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM)->bank->animations[0];
            ModelTrackTypeDataV25 scale{};
            scale.type = 1;
            // No track group and no track are given, so the scale is not read from key data. The
            // initial value of 2 holds for the whole animation.
            scale.trackGroupIndex = scale.vectorTrackIndex = ~0u;
            scale.initialValue[0] = 2.0f;
            idle->uvAnimData = b.New<ModelUVAnimationV25>(1);
            // The id joins the animation to the materials: texture inputs bound to the same id
            // receive the transform.
            idle->uvAnimData->uvAnimId = 0;
            idle->uvAnimData->uvTransformData = b.New<ModelTrackTypeDataV25>(1);
            std::memcpy(idle->uvAnimData->uvTransformData, &scale, sizeof(scale));
            idle->uvAnimData->uvTransformDataCount = 1;
            idle->uvAnimDataCount = 1;
        },
        0, u"plain.tmdl2");
    ModelAnimPlayDesc idle;
    idle.Init(ModelTestToken("idle"));
    model->PlayAnimation(0, idle);
    // Cleared after the animation is started, so that what is counted comes from the update.
    m_scene.log.clear();
    ModelUpdate(0, 0.1f, 0.1f);
    size_t scaled = 0;
    for (const std::string& line : m_scene.log)
        scaled += line == "texture transform 0/0 2 -0 0 -0.5 / 0 1 0 0";
    // Several submodels can log this same line, so one is enough and an exact number is not asked
    // for. It is the same transform as for a scale of u by 2 set directly.
    EXPECT_GE(scaled, 1u);
    model->Release();
}

}  // namespace
