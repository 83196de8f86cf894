// The model interface's accessors and submodel queries, the model pass's
// lists and the model module's services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Support/LogCapture.h"

namespace {

using ModelAccessorsTest = ModelSceneTest;

// An edit of the sample file's content, handed to Load. The builder goes unused because nothing
// new is allocated.
const auto kSample = [](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); };
// The sample without its animations: a static model.
const auto kStatic = [](CModelFileBuilder&, ModelFileContent& content) {
    DropEffects(content);
    DropAnimations(content);
};

// Setters called while the model has no render model only store their values. The load then pushes
// each stored value once, in its final form, which is why whole lists of lines are compared.
TEST_F(ModelAccessorsTest, ValuesSetBeforeTheRenderModelReachItWhenItIsBuilt) {
    CModel* model = Load(kSample, 0, u"box.tmdl2", 0);  // waits for its files
    // 0x11223344 is 287454020 in decimal, the form the scene log prints.
    model->SetColor(0x11223344u, false);
    model->SetLayer(5);
    // The three highlight calls combine before anything is pushed: 0xC0 with 0x1 added is 0xC1,
    // and clearing 0x40 leaves 0x81, which is 129.
    model->SetHighlight(0xC0, false);
    model->AddHighlight(0x1, false);
    model->ClearHighlight(0x40, false);
    // Light flags and the info byte reach the render model together, as one log line.
    model->SetLightFlags(3);
    model->SetSubmodelInfoByte(7);
    EXPECT_TRUE(m_scene.log.empty());
    model->LoadNow();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    EXPECT_EQ(m_scene.Lines("color"), (std::vector<std::string>{"color 287454020"}));
    EXPECT_EQ(m_scene.Lines("layer"), (std::vector<std::string>{"layer 5"}));
    EXPECT_EQ(m_scene.Lines("highlight"), (std::vector<std::string>{"highlight 129"}));
    EXPECT_EQ(m_scene.Lines("info"), (std::vector<std::string>{"info 7 light 3"}));
    // With a render model, a setter pushes at once.
    model->SetLayer(6);
    EXPECT_EQ(m_scene.log.back(), "layer 6");
    model->Release();
}

TEST_F(ModelAccessorsTest, SmallStateAccessors) {
    CModel* model = Load(kSample);
    // Seeds: zero becomes the generator's default.
    model->SetRandomSeed(0);
    EXPECT_EQ(model->GetRandomSeed(), 123459876u);
    model->SetRandomSeed(77);
    EXPECT_EQ(model->GetRandomSeed(), 77u);
    // Morph weights keep only those above 1e-6 in magnitude.
    const ModelMorphWeight weights[] = {{1, 0.0f, 0}, {2, 1e-7f, 0}, {3, -0.5f, 9}};
    // Key 1 is zero and key 2 is below the limit, so both are dropped. Key 3 stays although it is
    // negative, because the magnitude is compared, and it moves to index 0 with its word.
    model->SetMorphWeights(3, weights);
    ASSERT_EQ(model->m_morphWeights.Count(), 1u);
    EXPECT_EQ(model->m_morphWeights[0].key, 3u);
    EXPECT_EQ(model->m_morphWeights[0].word, 9u);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_MORPHS_CHANGED);
    // Effects: none has time left, and stopping still marks the model.
    EXPECT_EQ(model->StopEffects(), 0.0f);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_EFFECTS_STOPPING);
    model->ClearEffectsStopping();
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_EFFECTS_STOPPING);
    // These flags are stored inverted: disabling sets the OFF bit.
    model->SetEffectLightsEnabled(false);
    model->SetEffectWindsEnabled(false);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_EFFECT_LIGHTS_OFF);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_EFFECT_WINDS_OFF);
    model->SetAnimationLodFactor(0.25f);
    EXPECT_EQ(model->GetAnimationLodFactor(), 0.25f);
    EXPECT_FALSE(model->WasAnimatedThisFrame());
    // The getter hands out the model's own list, not a copy, so changes through the pointer reach
    // the model.
    EXPECT_EQ(model->GetMergeList(), &model->m_mergeList);
    EXPECT_FALSE(model->IsEmpty());
    model->Release();
}

TEST_F(ModelAccessorsTest, ScaleIsExactlyOneUnscaledElseTheLargestRowLength) {
    // The 12 floats are three rows of four, with the translation in elements 3, 7 and 11. It must
    // not count towards the row lengths.
    struct Case {
        const char* name;
        float transform[12];
        float scale;
    };
    // The stretched case has rows of length 1, 3 and 2, so its scale is 3. Exact comparison works
    // because every row has a single non-zero axis value, a small whole number.
    const Case cases[] = {
        {"unscaled, moved", {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}, 1.0f},
        {"uniform 2", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, 2.0f},
        {"stretched", {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0}, 3.0f},
    };
    CModel* model = Load(kSample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->SetTransform(c.transform);
        EXPECT_EQ(model->GetScale(), c.scale);
        Matrix43 back;
        model->GetTransform(&back);
        EXPECT_EQ(back.m[0][3], c.transform[3]);
    }
    model->Release();
}

TEST_F(ModelAccessorsTest, TransformsFromTheStackAndInstancesPlaceAStaticModelAtOnce) {
    // Static, so that the handler can reach it without a capture. It outlives the test body and is
    // therefore cleared first.
    static std::vector<CModel*> queued;
    queued.clear();
    ModelAnimationHandlers handlers;
    handlers.synchronous = [](CModel* model) { queued.push_back(model); };
    ModelSetAnimationHandlers(handlers);
    CModel* model = Load(kStatic);
    // Element 3 of the stack's top matrix is its x translation.
    m_scene.stackTop[3] = 9.0f;
    model->SetTransformFromStack();
    EXPECT_EQ(model->m_transform[3], 9.0f);
    EXPECT_EQ(queued.size(), 1u);  // static and ready: its pose follows now
    Matrix43 copies[2];
    copies[0].SetIdentity();
    copies[1].SetIdentity();
    copies[0].m[0][3] = 3.0f;
    const uint8_t bytes[2] = {1, 2};
    // Besides passing the instances on, the call takes the first one as the model's own transform,
    // so x becomes 3. There is one byte per instance.
    model->SetInstances(2, copies, bytes);
    EXPECT_EQ(model->m_transform[3], 3.0f);
    EXPECT_EQ(model->m_instanceBytes.Count(), 2u);
    // A count of zero with null arrays is valid and is still passed on to the render model.
    model->SetInstances(0, nullptr, nullptr);
    EXPECT_EQ(m_scene.log.back(), "instances 0");
    // The handlers belong to the module, not to this test's model. Left in place, they would go on
    // filling the static list during later tests.
    ModelSetAnimationHandlers({});
    model->Release();
}

// Each update keeps the device frame read by the update before it, and the render model's last
// drawn frame is compared with the kept one. Two updates are needed: after the first alone the
// kept frame is 0, and frame 9 would already pass as current.
TEST_F(ModelAccessorsTest, TheRenderModelIsCurrentWhenDrawnSinceThePreviousPass) {
    CModel* model = Load(kSample);
    m_scene.deviceFrame = 10;
    ModelUpdate(8, 0.0f, 0.033f);  // keeps 0, reads 10
    ModelUpdate(8, 0.0f, 0.033f);  // keeps 10
    m_scene.modelFrame = 9;
    EXPECT_FALSE(model->IsRenderModelCurrent());
    // The comparison includes equality: drawn in frame 10 with frame 10 kept is current.
    m_scene.modelFrame = 10;
    EXPECT_TRUE(model->IsRenderModelCurrent());
    EXPECT_TRUE(model->IsSubmodelCurrent(1));
    model->Release();
}

TEST_F(ModelAccessorsTest, ShowingAndHidingMarkTheModelForUpdateOnce) {
    CModel* model = Load(kSample);
    // A model starts out visible, so this call changes nothing and must not mark it.
    model->SetVisible(true);
    EXPECT_FALSE(ModelIsMarkedForUpdate(model));
    model->SetVisible(false);
    EXPECT_FALSE(model->IsVisible());
    model->SetVisible(true);
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    // The update step visits it once; without level-of-detail fading it has
    // nothing more to do and leaves the list. Flags 8 skip the step.
    ModelUpdate(8, 0.0f, 0.033f);
    // The mark survives an update that skips the step, so the visit is postponed, not lost.
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    ModelUpdate(0, 0.0f, 0.033f);
    EXPECT_FALSE(ModelIsMarkedForUpdate(model));
    model->Release();
}

TEST_F(ModelAccessorsTest, ReadinessNeedsTheFinalizedLoadTheSkeletonAndAReadyRenderModel) {
    // Load flags of 0 leave the model waiting for its files; LoadNow completes the load on the
    // spot.
    CModel* waiting = Load(kSample, 0, u"box.tmdl2", 0);
    EXPECT_FALSE(waiting->IsReady(0x3));
    EXPECT_FALSE(waiting->IsLoaded());
    waiting->LoadNow();
    EXPECT_TRUE(waiting->IsLoaded());
    // The fake scene now answers that its render models are not ready. With flags 0 that answer
    // decides the result, while bit 0x2 leaves the question out.
    m_scene.modelsReady = false;
    EXPECT_FALSE(waiting->IsReady(0));
    EXPECT_TRUE(waiting->IsReady(0x2));  // the render model is not asked
    m_scene.modelsReady = true;
    EXPECT_TRUE(waiting->IsReady(0x4));
    waiting->Release();
    // A model without bones is never ready.
    CModel* boneless = Load([](CModelFileBuilder&, ModelFileContent& content) {
        content.Set(MODEL_CHUNK_SKEL, nullptr);
    }, 0, u"prop.tmdl2");
    // A finalized load and readiness are different things. Code that waits for IsReady on such a
    // model would wait forever, so it needs another way to stop.
    EXPECT_TRUE(boneless->IsLoadFinalized());
    EXPECT_FALSE(boneless->IsReady(0x3));
    boneless->Release();
}

TEST_F(ModelAccessorsTest, BoundsFacesAndRaysComeFromTheRenderModel) {
    // The box is a centre and half extents: x runs from 1 - 3 = -2 to 4 and y from 2 - 4 = -2 to
    // 6. The sphere radius is set apart from the box, so a mix-up of the two sources shows.
    m_scene.boxCenter = {1, 2, 3};
    m_scene.boxExtents = {3, 4, 0};
    m_scene.sphereRadius = 6.0f;
    CModel* waiting = Load(kSample, 0, u"box.tmdl2", 0);
    Coord3f lo, hi, center;
    float radius, cylinder[2], range[2];
    waiting->GetBounds(&lo, &hi);
    EXPECT_EQ(hi.x, 0.0f);  // no render model yet
    float distance;
    // Without a render model a ray misses. The same ray hits once the load is done.
    EXPECT_FALSE(waiting->RayTest({0, 0, 0}, {1, 0, 0}, 10, &distance));
    waiting->LoadNow();
    waiting->GetBounds(&lo, &hi);
    EXPECT_EQ(lo.x, -2.0f);
    EXPECT_EQ(hi.y, 6.0f);
    // The radius comes from all three half extents, sqrt(9 + 16 + 0) = 5. The range is the
    // centre's z plus and minus that radius: 3 - 5 = -2 and 3 + 5 = 8.
    waiting->GetBoundingCylinder(cylinder, &radius, range);
    EXPECT_EQ(radius, 5.0f);  // the half extents' length
    EXPECT_EQ(range[0], -2.0f);
    EXPECT_EQ(range[1], 8.0f);
    waiting->GetBoundingSphere(&center, &radius);
    EXPECT_EQ(radius, 6.0f);
    EXPECT_TRUE(waiting->RayTest({0, 0, 0}, {1, 0, 0}, 10, &distance));

    // Faces: the full-detail box, 12 triangles; moved by the model's
    // transform and then by the given one.
    TArray<Coord3f> faces;
    waiting->AppendFaces(&faces);
    // Faces are appended as plain corners without indices, three for each of the 12 triangles.
    EXPECT_EQ(faces.Count(), 36u);
    const float moved[12] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0};
    waiting->SetTransform(moved);
    Matrix43 up;
    up.SetIdentity();
    up.m[2][3] = 10.0f;
    TArray<Coord3f> placed;
    waiting->GetFaces(up, &placed, true);
    ASSERT_EQ(placed.Count(), 36u);
    // Both calls list the corners in the same order, so equal indices can be compared. The x shift
    // comes from the model's transform and the z shift from the given matrix.
    EXPECT_EQ(placed[0].x, faces[0].x + 100.0f);
    EXPECT_EQ(placed[0].z, faces[0].z + 10.0f);
    waiting->Release();
}

TEST_F(ModelAccessorsTest, ScenesAreHeldAndTokensAskedEarlyAreRegisteredAtLoad) {
    // A fake scene starts with one reference, the test's own. A count of 2 therefore means that
    // the model holds it.
    SceneFakeScene first, second;
    CModel* model = Load(kSample, 0, u"box.tmdl2", 0);
    TArray<uint64_t> tokens;
    tokens.Add(ModelTestToken("world"));
    tokens.Add(ModelTestToken("shadow"));
    // The tokens are accepted before there is a render model to register them with, and wait in
    // the pending list. The load registers both and empties that list, so they are not registered
    // again.
    EXPECT_TRUE(model->SetSceneWithTokens(SceneOf(&first), tokens));
    EXPECT_EQ(first.refs, 2);
    model->LoadNow();
    EXPECT_EQ(m_scene.Lines("scene token").size(), 2u);
    EXPECT_EQ(model->m_pendingSceneTokens.Count(), 0u);
    // Changing scenes gives back the reference on the old scene and takes one on the new.
    // Releasing the model gives back the last, so the scene's count returns to 1.
    model->SetScene(SceneOf(&second), 1);
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 2);
    EXPECT_EQ(m_scene.log.back(), "scene flags 1");
    model->Release();
    EXPECT_EQ(second.refs, 1);
}

TEST_F(ModelAccessorsTest, SubmodelQueries) {
    CModel* model = Load(kSample);
    char16_t name[16];
    model->GetSubmodelName(0, name, 16);
    EXPECT_EQ(std::u16string(name), u"box");
    // An index past the last submodel yields an empty string; the name from the previous call does
    // not stay in the buffer.
    model->GetSubmodelName(9, name, 16);
    EXPECT_EQ(name[0], 0);
    // The size of 2 includes the terminator, which leaves room for one character of the name.
    model->GetSubmodelNameByToken(name, 2, 0);  // cut to the buffer
    EXPECT_EQ(std::u16string(name), u"b");
    TArray<TString<char16_t>> files;
    model->GetSubmodelFileNames(0, &files);
    ASSERT_EQ(files.Count(), 1u);  // the second input has no file
    EXPECT_EQ(ModelTestNarrow(files[0].Str()), "Textures/box_red.ttex");
    TArray<uint64_t> tokens;
    model->GetSubmodelTokens(1, &tokens);
    EXPECT_EQ(tokens.Count(), 2u);
    EXPECT_EQ(tokens[0], ModelTestToken("diffuse"));
    TArray<uint32_t> flags;
    model->GetSubmodelFlags(0, &flags);
    EXPECT_EQ(flags.Count(), 2u);
    // Swap ids: each material token once.
    TArray<uint64_t> swapIds;
    EXPECT_TRUE(model->GetSwapIds(&swapIds, false));
    EXPECT_EQ(swapIds.Count(), 1u);
    EXPECT_EQ(ModelTestNarrow(model->GetGeometryFileName()), "box.tmdl2");
    // The format carries no cluster records.
    CLogCapture log;
    // The outputs start with values that are neither null nor zero, so the checks below can see
    // them being cleared. The pointer is a mere marker and must not be dereferenced.
    ModelGeoset* geometry = reinterpret_cast<ModelGeoset*>(1);
    uint32_t textureCount = 4;
    float values[1][4] = {{1, 1, 1, 1}};
    const uint32_t ids[] = {1};
    // Failure is reported by the return value, and the outputs are still reset, so a caller that
    // ignores the result finds a null geometry and no textures.
    EXPECT_FALSE(model->GetClusterData(&geometry, nullptr, &textureCount, ids, values, 1));
    EXPECT_EQ(geometry, nullptr);
    EXPECT_EQ(textureCount, 0u);
    EXPECT_EQ(values[0][0], 0.0f);
    model->Release();
}

TEST_F(ModelAccessorsTest, ANotReadyModelAddsNoSwapIds) {
    CModel* model = Load(kSample, 0, u"box.tmdl2", 0);
    TArray<uint64_t> swapIds;
    // A false return means the list is incomplete, so the caller has to ask again once the model
    // is ready.
    EXPECT_FALSE(model->CollectSwapIds(&swapIds, true, true));
    EXPECT_EQ(swapIds.Count(), 0u);
    model->Release();
}

TEST_F(ModelAccessorsTest, TheModelPassAdvancesTheAnimateListOncePerPass) {
    static std::vector<CModel*> advanced;
    static int synchronousRuns;
    advanced.clear();
    synchronousRuns = 0;
    ModelAnimationHandlers handlers;
    // A pass takes a model off the list when it advances it, so a handler that wants another turn
    // must add the model again. That entry counts for the next pass: one update advances the model
    // once, not endlessly.
    handlers.advance = [](CModel* model, float, uint32_t) {
        advanced.push_back(model);
        ModelAddToAnimateList(model);  // wants the next pass too
    };
    handlers.runSynchronous = [] { ++synchronousRuns; };
    ModelSetAnimationHandlers(handlers);
    CModel* model = Load(kSample);
    ModelAddToAnimateList(model);
    // The last argument is the elapsed time. At zero the list is left alone, and the model is
    // still waiting in it for the next update.
    ModelUpdate(8, 0.0f, 0.0f);  // no time: nothing animates
    EXPECT_TRUE(advanced.empty());
    ModelUpdate(8, 0.0f, 0.033f);
    EXPECT_EQ(advanced.size(), 1u);
    EXPECT_TRUE(ModelIsOnAnimateList(model));
    ModelUpdate(8, 0.0f, 0.033f);
    EXPECT_EQ(advanced.size(), 2u);
    // The update step, with the synchronous animates, runs without flag 8.
    EXPECT_EQ(synchronousRuns, 0);
    ModelUpdate(0, 0.0f, 0.033f);
    EXPECT_EQ(synchronousRuns, 1);
    ModelSetAnimationHandlers({});
    model->Release();
}

TEST_F(ModelAccessorsTest, ModuleSwitchesAndCounters) {
    ModelSetLodEnabled(false);
    EXPECT_FALSE(ModelIsLodEnabled());
    ModelSetLodEnabled(true);
    EXPECT_TRUE(ModelIsLodEnabled());
    ModelSetLodDistanceScale(1.5f);
    EXPECT_EQ(ModelGetLodDistanceScale(), 1.5f);
    // Counts gather per index until an update with elapsed time clears them together with the
    // animation pass count.
    ModelAddStat(3);
    ModelAddStat(3);
    ModelCountAnimationPass();
    EXPECT_EQ(ModelGetStat(3), 2u);
    EXPECT_EQ(ModelGetAnimationPassCount(), 1u);
    ModelUpdate(8, 0.0f, 0.0f);  // without time the counters stay
    EXPECT_EQ(ModelGetStat(3), 2u);
    ModelUpdate(8, 0.0f, 0.033f);
    EXPECT_EQ(ModelGetStat(3), 0u);
    EXPECT_EQ(ModelGetAnimationPassCount(), 0u);
}

TEST_F(ModelAccessorsTest, BoneSegmentsFollowTheSkeletonsBonePairs) {
    // Without pairs: one zero-length segment at the model's position.
    CModel* plain = Load(kSample);
    const float moved[12] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6};
    plain->SetTransform(moved);
    TArray<ModelBoneSegment> segments;
    // The return value is the number of segments. A model without pairs still yields one, so
    // callers have a position to work with.
    EXPECT_EQ(ModelGetBoneSegments(plain, true, &segments), 1u);
    EXPECT_EQ(segments[0].start.x, 4.0f);
    EXPECT_EQ(segments[0].end.z, 6.0f);
    plain->Release();
    // Pairs (root, head) and one naming a bone the skeleton lacks.
    CModel* paired = Load([](CModelFileBuilder& b, ModelFileContent& content) {
        DropEffects(content);
        auto* skel = Mutable<ModelFileSkeletonV1>(content, MODEL_CHUNK_SKEL);
        skel->skeletonData->emitterBones = b.New<uint32_t>(2);
        skel->skeletonData->emitterBonesCount = 2;
        // A pair is packed into 32 bits, the first bone in the low 16 and the second in the high
        // 16: bones 0 and 2 give 0x20000. Bone 9 does not exist, so the second pair is skipped and
        // one segment remains.
        skel->skeletonData->emitterBones[0] = 0 | (2u << 16);
        skel->skeletonData->emitterBones[1] = 0 | (9u << 16);
    }, 0, u"pairs.tmdl2");
    // The array still holds the segment of the first model; the call replaces it and does not
    // append.
    EXPECT_EQ(ModelGetBoneSegments(paired, false, &segments), 1u);
    EXPECT_EQ(segments[0].end.z, -20.0f);  // the head
    paired->Release();
}

TEST_F(ModelAccessorsTest, NotifiersHearOfTheDestructionLastRegisteredFirst) {
    static std::vector<int> order;
    order.clear();
    // The notifiers live on the stack and are registered by address, so the model must be gone
    // before they are.
    struct Notifier final : IModelNotifier {
        explicit Notifier(int id) : id(id) {}
        void OnModelLoaded(IModel*) override {}
        void OnModelDestroyed(IModel*) override { order.push_back(id); }
        int id;
    } first(1), second(2), third(3);
    CModel* model = Load(kSample);
    for (Notifier* n : {&first, &second, &third})
        model->RegisterNotifier(n);
    // Taking out the middle one must keep the order of the others: 1 and 3 remain and are told in
    // reverse, 3 and then 1.
    model->UnregisterNotifier(&second);
    // This drops the last reference, so the destruction and its notifications happen inside the
    // call.
    model->Release();
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

TEST_F(ModelAccessorsTest, DefaultAnimationsSkipAZeroToken) {
    CModel* model = Load(kSample);
    const uint64_t tokens[] = {ModelTestToken("idle"), 0, ModelTestToken("blink")};
    // The result counts the animations started. The zero in the middle is passed over without
    // ending the loop, so "blink" after it still counts.
    EXPECT_EQ(model->PlayDefaultAnimations(3, tokens), 2u);
    model->Release();
}

}  // namespace
