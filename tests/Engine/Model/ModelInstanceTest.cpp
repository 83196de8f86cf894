// Model instances over the model file manager: creation, references, load
// start and the load stages, the skeleton and file data a load takes, and
// what the render scene is told.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// Records a finished load by appending its id to a vector several notifiers can share, so one
// comparison checks the order of the calls and that none came twice. The vector is borrowed and
// has to outlive the notifier.
struct CountingNotifier final : IModelNotifier {
    explicit CountingNotifier(std::vector<int>* order, int id) : order(order), id(id) {}
    void OnModelLoaded(IModel*) override { order->push_back(id); }
    std::vector<int>* order;
    int id;
};

// Brings up the job threads and the model module around each test, with files served from memory
// and a log in place of the render scene. Tests reach into CModel's members directly, and every
// model a test creates has to be released before it ends.
class ModelInstanceTest : public TestPlatformFixture {
protected:
    // The files, job threads and both ports are in place before ModelStartup, so the module never
    // runs without them. box.tmdl2 is the file Create loads when a test gives no name.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        CModelTestFiles::Install();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        ModelFileSetRenderPort(&m_filePort);
        m_filePort.materialsLoadAtOnce = true;
        ModelSetScenePort(&m_scene);
        ModelStartup();
        AddFile(u"box.tmdl2", ModelTestImage());
    }
    // The module goes down first, while the job threads, ports and files it works with still
    // exist; only then are the ports cleared and the threads stopped.
    void TearDown() override {
        ModelShutdown();
        CModelTestFiles::DropReads();
        ModelSetScenePort(nullptr);
        ModelFileSetRenderPort(nullptr);
        // The global load flags outlive a test, and LoadFlagsSetTheirBits leaves the synchronous
        // flag set. Without this reset, later tests that expect a queued load would find it
        // finished at creation.
        ModelSetLoadFlags(0);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    // The file table is static, so an entry with the same name is replaced. Add the file before
    // creating the model that names it.
    void AddFile(const char16_t* name, const std::vector<uint8_t>& bytes) { CModelTestFiles::s_files[name] = bytes; }
    // The caller owns the one reference the new model starts with. A null transform leaves the
    // description without one.
    static CModel* Create(uint32_t flags, const char16_t* name = u"box.tmdl2", const float* transform = nullptr) {
        ModelCreateDesc desc{name, flags};
        desc.transform = transform;
        return static_cast<CModel*>(ModelCreateFromFile(desc));
    }
    // Each try first completes the outstanding reads, then runs one model pass with zero time, so
    // waiting doesn't advance the frame number. The model is read after the pass, so the caller
    // must still hold a reference; a test whose notifier drops the last one has to poll something
    // else.
    bool UpdateUntilLoaded(CModel* model) {
        return TestWaitUntil([&] {
            CModelTestFiles::FinishReads();
            ModelUpdate(8, 0.0f, 0.0f);
            return model->IsLoadFinalized();
        });
    }

    // The engine is given pointers to these two ports. As members they last through TearDown,
    // which clears the pointers before the fixture is destroyed.
    CModelTestPort m_filePort;
    CSceneLog m_scene;
};

TEST_F(ModelInstanceTest, ASynchronousLoadIsFinishedOnReturnAndTheLastReleaseDestroys) {
    // Three rows of four, with the translation in the last column: elements 3, 7 and 11 are x, y
    // and z, so this moves the model 5 along x.
    const float transform[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
    ModelLoadTraceBegin("Creator.cpp", 10);
    CModel* model = Create(MODEL_LOAD_SYNCHRONOUS, u"box.tmdl2", transform);
    ModelLoadTraceEnd();
    EXPECT_TRUE(model->IsLoadFinalized());
    EXPECT_EQ(model->GetRefCount(), 1u);
    EXPECT_EQ(ModelGetCount(), 1u);
    EXPECT_EQ(ModelGetFinalizedCount(), 1u);
    EXPECT_EQ(ModelCreationSiteCount("Creator.cpp", 10), 1u);
    ASSERT_EQ(model->GetBoneCount(), 3u);
    // The box mesh and its lower level, then cloth, cloud, soft body,
    // streak and lightning pieces.
    EXPECT_EQ(model->GetSubmodelCount(), 7u);
    EXPECT_EQ(model->GetBoneIndexByToken(ModelBoneToken("Box:Head")), 2);
    EXPECT_EQ(model->GetBoneIndexByToken(ModelTestToken("nothing")), -1);
    // The rest pose under the model's transform: the head 20 down, 5 along x.
    Coord3f head;
    ASSERT_TRUE(model->GetWorldBonePosition(2, &head));
    EXPECT_FLOAT_EQ(head.x, 5.0f);
    EXPECT_FLOAT_EQ(head.z, -20.0f);
    // The scene got one render model; the sample animates, so its first
    // animate pass writes the bones' skinning matrices: the rest pose moved
    // by the transform.
    model->Animate(false);
    EXPECT_EQ(m_scene.Lines("create"),
              (std::vector<std::string>{
                  "create submodels=7 lods=0,1,-,-,-,-,- materials=m0,m0,m1,m2,m3,m4,m5 bones=3 flags=0"}));
    EXPECT_EQ(m_scene.Lines("lock composite").size(), 1u);
    EXPECT_EQ(m_scene.Lines("unlock changed").size(), 1u);
    ASSERT_EQ(m_scene.models.size(), 1u);
    // At rest a bone's world matrix and its inverse cancel out, leaving only the model's
    // transform. So each matrix has x = 5 and z = 0, the head's included, although the head itself
    // stands at z = -20.
    for (const KitMatrix4& m : m_scene.models[0]->composite) {
        EXPECT_FLOAT_EQ(m.m[12], 5.0f);
        EXPECT_FLOAT_EQ(m.m[14], 0.0f);
    }
    EXPECT_EQ(SceneFake(model->GetRenderModel()), m_scene.models[0].get());
    EXPECT_EQ(model->m_debugToken, StrHash(u"box.tmdl2"));

    // The count goes 1, 2, 1, 0. Release returns what is left, and the model must not be touched
    // after the 0; from there on only the global counts and the scene log are checked.
    model->AddRef();
    EXPECT_EQ(model->Release(), 1u);
    EXPECT_EQ(model->Release(), 0u);
    EXPECT_EQ(ModelGetCount(), 0u);
    EXPECT_EQ(ModelGetFinalizedCount(), 0u);
    EXPECT_EQ(ModelCreationSiteCount("Creator.cpp", 10), 0u);
    EXPECT_EQ(m_scene.log.back(), "release");
}

TEST_F(ModelInstanceTest, AQueuedLoadRunsItsStagesOnceTheFilesArriveAndTellsNotifiersLastFirst) {
    // With no load flags the model only queues. Its reads complete in UpdateUntilLoaded, so both
    // notifiers are registered well before the load can finish.
    CModel* model = Create(0);
    std::vector<int> order;
    CountingNotifier first(&order, 1), second(&order, 2);
    model->RegisterNotifier(&first);
    model->RegisterNotifier(&second);
    EXPECT_FALSE(model->IsLoadFinalized());
    EXPECT_TRUE(model->m_waiter.link.IsLinked());
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    ASSERT_TRUE(UpdateUntilLoaded(model));
    EXPECT_FALSE(model->m_waiter.link.IsLinked());
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_NE(model->GetRenderModel(), nullptr);

    // With the files already there, 0x1000 loads inside the call.
    CModel* again = Create(MODEL_LOAD_IMMEDIATE_IF_READY);
    // The first model still holds box.tmdl2, so the file is ready and no update is needed between
    // creation and this check.
    EXPECT_TRUE(again->IsLoadFinalized());
    EXPECT_EQ(ModelGetFinalizedCount(), 2u);
    again->Release();
    model->Release();
}

TEST_F(ModelInstanceTest, ANotifierMayDropTheLastReferenceWhenTheLoadFinishes) {
    // Releases the creator's only reference from inside the callback, so the model has to survive
    // its own notification and may be gone once the pass returns.
    struct Dropper final : IModelNotifier {
        void OnModelLoaded(IModel* model) override { model->Release(); }
    } dropper;
    CModel* model = Create(0);
    model->RegisterNotifier(&dropper);
    // The model pointer may dangle after any of these passes, so the wait looks at the global
    // model count and not at the model.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return ModelGetCount() == 0;
    }));
    EXPECT_EQ(ModelGetFinalizedCount(), 0u);
}

TEST_F(ModelInstanceTest, BlitTexturesHoldAnAsynchronousLoadUntilTheyAreReady) {
    // Both textures live on the stack and start with one reference of their own. The model adds
    // one to each, so the first stands at 2 after creation and both must be back at 1 once the
    // model is released.
    ModelTexture first, second;
    second.ready = false;
    ModelTexture* textures[] = {&first, &second};
    const uint64_t ids[] = {ModelTestToken("face"), ModelTestToken("cape")};
    ModelCreateDesc desc{u"box.tmdl2", 0};
    desc.blitCount = 2;
    desc.blitIds = ids;
    desc.blitTextures = textures;
    CModel* model = static_cast<CModel*>(ModelCreateFromFile(desc));
    EXPECT_EQ(first.refs, 2);
    // This waits for the files alone. FilesReady says nothing about the textures, so from here on
    // the unready second texture is the only thing holding the load.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->FilesReady();
    }));
    // Several passes, since a single one could leave the load unfinished merely because a stage
    // was still to run.
    for (int pass = 0; pass < 3; ++pass)
        ModelUpdate(8, 0.0f, 0.0f);
    EXPECT_FALSE(model->IsLoadFinalized());
    EXPECT_TRUE(model->m_waiter.link.IsLinked());  // still waiting
    second.ready = true;
    ModelUpdate(8, 0.0f, 0.0f);
    EXPECT_TRUE(model->IsLoadFinalized());
    model->Release();
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 1);
}

TEST_F(ModelInstanceTest, AnimationFilesAreMergedFirstAndTheMergeBecomesTheGeometryFile) {
    AddFile(u"arms.tmdl2", ModelTestImage(PACK_BITNESS_64));
    CModel* model = Create(0);
    std::vector<int> order;
    CountingNotifier notifier(&order, 1);
    model->RegisterNotifier(&notifier);
    // The animation file is put into the model's list by hand, along with the flag that marks the
    // list as set. The test never releases the reference it takes here; that goes with the list
    // entry.
    CModelFile* arms = ModelFileManagerGet()->GetModelFile(u"arms.tmdl2", nullptr, 0, 0, 0, 2,
                                                            ModelMemCategoriesDefault(), 1);
    arms->AddRef();
    model->m_animationFiles.Add(arms);
    model->m_flags |= MODEL_FLAG_ANIMATION_FILES_SET;
    CModelFile* box = model->m_geomFile;
    // The first run starts the merge and stops; the second takes the merge.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        // Also stops on a finished load, so a load that skipped the merge fails the next check at
        // once and doesn't run into the wait's time limit.
        return model->m_mergedAnimationFile != nullptr || model->IsLoadFinalized();
    }));
    // After the first run the list is empty and the merge is held in m_mergedAnimationFile, while
    // the model stays queued for the second run.
    EXPECT_FALSE(model->IsLoadFinalized());
    EXPECT_EQ(model->m_animationFiles.Count(), 0u);
    EXPECT_TRUE(model->m_waiter.link.IsLinked());
    ASSERT_TRUE(UpdateUntilLoaded(model));
    // The merge has taken the box's place as geometry file, under the animation file's name with
    // an underscore added, and the separate merge pointer is cleared. The three bones are still
    // there, and the notifier was told once although the stages ran twice.
    EXPECT_NE(model->m_geomFile, box);
    EXPECT_EQ(ModelTestNarrow(model->m_geomFile->GetPackData()->Name()), "arms.tmdl2_");
    EXPECT_EQ(model->m_mergedAnimationFile, nullptr);
    EXPECT_EQ(model->GetBoneCount(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1}));
    model->Release();
}

TEST_F(ModelInstanceTest, WaitingModelsQueueAtTheTailOrWithImmediateLoadAtTheHead) {
    // One file for all three: it turns ready for all of them in the same
    // pass, so they finish in queue order however long the reads take.
    std::vector<int> order;
    CountingNotifier tailNotifier(&order, 1), headNotifier(&order, 2), lastNotifier(&order, 3);
    CModel* tail = Create(0);
    tail->RegisterNotifier(&tailNotifier);
    CModel* head = Create(MODEL_LOAD_IMMEDIATE_IF_READY);
    // The reads haven't completed, so the immediate flag can't load inside the call and only
    // decides the place in the queue.
    EXPECT_FALSE(head->IsLoadFinalized());
    head->RegisterNotifier(&headNotifier);
    CModel* last = Create(0);
    last->RegisterNotifier(&lastNotifier);
    EXPECT_EQ(head->m_geomFile, tail->m_geomFile);
    for (CModel* m : {tail, head, last})
        EXPECT_TRUE(m->m_waiter.link.IsLinked());
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return tail->IsLoadFinalized() && head->IsLoadFinalized() && last->IsLoadFinalized();
    }));
    // Queue by creation: 1; then 2 goes in front, giving 2, 1; then 3 goes to the back, giving 2,
    // 1, 3.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    for (CModel* m : {tail, head, last})
        m->Release();
}

TEST_F(ModelInstanceTest, LoadFlagsSetTheirBits) {
    // One load flag value and the exact state it must leave on a new, still queued model. Both
    // flag words are compared whole apart from the masked bits, so a stray extra bit fails as
    // well.
    struct Case {
        uint32_t loadFlags;
        uint64_t flags;
        uint32_t lodFlags;
        uint32_t debugToken;
    };
    const Case cases[] = {
        {0x1, 1ull << 5, 0, 0},
        {0x40, 0, 0x200, 0},
        {0x100, 1ull << 19, 0, 0},
        {0x2000, 1ull << 31, 0, 0},
        {0x40000, 1ull << 5, 0x10, 0},
        {0x80000, 0, 0x20, 0},
        {0xC0000, 1ull << 5, 0x10, 0},  // 0x40000 wins over 0x80000
        {0x400000, 1ull << 52, 0, 0},
        {0x4, 0, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadFlags);
        CModel* model = Create(c.loadFlags);
        // The transform-changed bit is masked out because it doesn't come from the load flags
        // under test. The next line leaves out three bits of the LOD word, 0x40, 0x80 and 0x100,
        // in the same way.
        EXPECT_EQ(model->m_flags & ~MODEL_FLAG_TRANSFORM_CHANGED, c.flags);
        EXPECT_EQ(model->m_lodFlags & ~0x1C0u, c.lodFlags);
        EXPECT_EQ(model->m_debugToken, c.debugToken);
        model->Release();
    }
    // Global load flags join every creation's.
    ModelSetLoadFlags(MODEL_LOAD_SYNCHRONOUS);
    CModel* model = Create(0);
    // Zero was passed to Create, so only the global synchronous flag can have finished this load
    // before the call returned.
    EXPECT_TRUE(model->IsLoadFinalized());
    model->Release();
}

TEST_F(ModelInstanceTest, OnlyTheOutermostTraceNamesTheCreationSite) {
    const char* file;
    unsigned line;
    EXPECT_FALSE(ModelGetLoadTrace(&file, &line));
    CModel* unknown = Create(0);
    EXPECT_STREQ(unknown->m_createFile, "Unknown");
    EXPECT_EQ(unknown->m_createLine, 0u);
    ModelLoadTraceBegin("Outer.cpp", 1);
    ModelLoadTraceBegin("Inner.cpp", 2);
    CModel* nested = Create(0);
    ModelLoadTraceEnd();
    ModelLoadTraceEnd();
    EXPECT_STREQ(nested->m_createFile, "Outer.cpp");
    // The whole stack is kept with the model, outermost first, so the inner site is entry 1. The
    // site count uses entry 0 alone.
    ASSERT_EQ(nested->m_loadTrace.Count(), 2u);
    EXPECT_STREQ(nested->m_loadTrace[1].file, "Inner.cpp");
    EXPECT_EQ(ModelCreationSiteCount("Outer.cpp", 1), 1u);
    unknown->Release();
    nested->Release();
}

TEST_F(ModelInstanceTest, TheLeakReportNamesEachSiteOnceAndEveryModelsStack) {
    ModelLoadTraceBegin("Site.cpp", 7);
    CModel* a = Create(0);
    CModel* b = Create(0);
    ModelLoadTraceEnd();
    ModelLoadTraceBegin("Later.cpp", 9);
    CModel* c = Create(0);
    ModelLoadTraceEnd();
    // An extra reference on b tells the two ways of counting apart: Site.cpp has two models but
    // three references, and the report must say 2.
    b->AddRef();
    CLogCapture log;
    // The result counts sites, not models: three models from two places give 2.
    EXPECT_EQ(ModelLogLeaks(), 2u);
    std::vector<std::string> leaked, stacks;
    for (const std::string& line : CLogCapture::Take()) {
        // The text is cut at the message itself, so whatever the log puts in front of it doesn't
        // matter to the comparison.
        if (line.find("Model leaked") != std::string::npos)
            leaked.push_back(line.substr(line.find("Model leaked")));
        if (line.find("Stack: debugToken") != std::string::npos)
            stacks.push_back(line);
    }
    // The site first used last comes first; the count is of models, not references.
    EXPECT_EQ(leaked, (std::vector<std::string>{"Model leaked. Trace: \"Later.cpp\"(9) refCount=1",
                                                "Model leaked. Trace: \"Site.cpp\"(7) refCount=2"}));
    EXPECT_EQ(stacks.size(), 3u);
    // b appears twice because of its extra reference.
    for (CModel* m : {a, b, b, c})
        m->Release();
    EXPECT_EQ(ModelLogLeaks(), 0u);
}

TEST_F(ModelInstanceTest, OnlyAPassWithTimeAdvancesTheFrame) {
    // Compared relative to the starting value, so the test doesn't depend on passes run earlier.
    // The third argument is the time that counts; the 0.5 in the second changes nothing.
    const uint32_t frame = ModelFrameNumber();
    ModelUpdate(8, 0.5f, 0.0f);
    EXPECT_EQ(ModelFrameNumber(), frame);
    ModelUpdate(8, 0.5f, 0.033f);
    EXPECT_EQ(ModelFrameNumber(), frame + 1);
}

// The geometry file's LOD distances and bone offsets, changed per case.
TEST_F(ModelInstanceTest, LodDistancesAndBoneOffsetsComeFromTheGeometryFile) {
    struct Case {
        const char* name;
        float nearDistance, farDistance;
        float translation[3];
        float rotationW;
        float expectNear, expectFar;
        unsigned offsets, matrices, actionOffsets;
    };
    // A zero distance means the default, 3500 near and 7500 far, and a far distance of 250000 is
    // cut to 100000. A translation of 0.0005 is small enough to count as none, while 0.01 with a
    // rotation gives one bone offset.
    const Case cases[] = {
        {"defaults", 0, 0, {0, 0, 0}, 1, 3500, 7500, 0, 1, 0},
        {"clamped far", 200, 250000, {0, 0, 0}, 1, 200, 100000, 0, 1, 0},
        {"tiny translation", 0, 0, {0.0005f, 0, 0}, 1, 3500, 7500, 0, 1, 0},
        {"translated and turned", 0, 0, {0.01f, 0, 0}, 0.5f, 3500, 7500, 1, 1, 0},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name, casea.tmdl2, caseb.tmdl2 and so on, because models
        // that ask for the same name can share one loaded file.
        std::u16string name = u"case" + std::u16string(1, static_cast<char16_t>(u'a' + serial++)) + u".tmdl2";
        AddFile(name.c_str(), ModelTestImage(PACK_BITNESS_32, [&](CModelFileBuilder&, ModelFileContent& content) {
                    auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
                    modl->lodOverride[0] = c.nearDistance;
                    modl->lodOverride[1] = c.farDistance;
                    ModelBoneOffsetDataV65& offset = modl->boneOffsetData[0];
                    offset.bone = ModelBoneToken("Box:Head");
                    std::memcpy(offset.translation, c.translation, sizeof(offset.translation));
                    // A unit quaternion about z, built from w: w = 1 gives z = 0, no rotation, and
                    // w = 0.5 gives z = sqrt(0.75), about 0.866.
                    const float rotation[4] = {0, 0, std::sqrt(1 - c.rotationW * c.rotationW), c.rotationW};
                    std::memcpy(offset.rotation, rotation, sizeof(rotation));
                    // A matrix that moves: one bone matrix entry in every case.
                    const float matrix[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
                    std::memcpy(offset.boneInverseOffset, matrix, sizeof(matrix));
                }));
        CModel* model = Create(MODEL_LOAD_SYNCHRONOUS, name.c_str());
        ASSERT_TRUE(model->IsLoadFinalized());
        EXPECT_FLOAT_EQ(model->m_lodNear, c.expectNear);
        EXPECT_FLOAT_EQ(model->m_lodFar, c.expectFar);
        EXPECT_EQ(model->m_boneOffsets.Count(), c.offsets);
        EXPECT_EQ(model->m_boneMatrices.Count(), c.matrices);
        if (c.offsets) {
            // The low bits hold the bone's index, 2 for Box:Head, and the top two bits are flags,
            // both set in this case, which has a translation as well as a rotation.
            EXPECT_EQ(model->m_boneOffsets[0].boneAndFlags, 2u | (3u << 30));
        }
        // A second run keeps the distances the first one set.
        model->LoadStages(true);
        EXPECT_FLOAT_EQ(model->m_lodNear, c.expectNear);
        model->Release();
    }
}

TEST_F(ModelInstanceTest, AnOffsetForABoneTheSkeletonLacksBecomesAnActionOffset) {
    AddFile(u"action.tmdl2", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& content) {
                auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
                // The sample's first bone offset is pointed at a name that no bone has. The load
                // keeps it under that name with bone -1 and its translation unchanged, and adds
                // nothing to the bone offsets.
                modl->boneOffsetData[0].bone = ModelTestToken("grip");
                modl->boneOffsetData[0].translation[1] = 3.0f;
            }));
    CModel* model = Create(MODEL_LOAD_SYNCHRONOUS, u"action.tmdl2");
    ASSERT_EQ(model->m_actionOffsets.Count(), 1u);
    EXPECT_EQ(model->m_actionOffsets[0].action, ModelTestToken("grip"));
    EXPECT_EQ(model->m_actionOffsets[0].bone, -1);
    EXPECT_FLOAT_EQ(model->m_actionOffsets[0].offset[1], 3.0f);
    EXPECT_EQ(model->m_boneOffsets.Count(), 0u);
    // The file's property block is collected, sorted by key.
    ASSERT_EQ(model->m_properties.Count(), 1u);
    EXPECT_EQ(model->m_properties[0].key, ModelTestToken("mass"));
    model->Release();
}

TEST_F(ModelInstanceTest, WithoutASceneTheModelLoadsWithoutARenderModel) {
    // SetUp installed a scene, so it is taken away again before the model is created. Submodels go
    // with the render model and drop from 7 to 0; the bones come from the file and stay at 3.
    ModelSetScenePort(nullptr);
    CModel* model = Create(MODEL_LOAD_SYNCHRONOUS);
    EXPECT_TRUE(model->IsLoadFinalized());
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    EXPECT_EQ(model->GetSubmodelCount(), 0u);
    EXPECT_EQ(model->GetBoneCount(), 3u);
    model->Release();
}

TEST_F(ModelInstanceTest, AFileWithoutASkeletonLoadsAModelWithoutBones) {
    AddFile(u"prop.tmdl2", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& content) {
                content.Set(MODEL_CHUNK_SKEL, nullptr);
            }));
    // The capture has to start before Create, because a synchronous load writes its log line
    // inside that call.
    CLogCapture log;
    CModel* model = Create(MODEL_LOAD_SYNCHRONOUS, u"prop.tmdl2");
    EXPECT_TRUE(model->IsLoadFinalized());
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Model 'prop.tmdl2': no skeleton") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(model->GetBoneCount(), 0u);
    Coord3f p;
    // Bone 0 is already out of range in a model without bones, so the call reports failure and p
    // is never read.
    EXPECT_FALSE(model->GetWorldBonePosition(0, &p));
    EXPECT_EQ(model->GetBoneIndexByToken(ModelBoneToken("Box:Head")), -1);
    model->Release();
}

TEST_F(ModelInstanceTest, TheKitAllocatorKeepsAWholePointerBeforeEachBlock) {
    for (size_t alignment : {size_t{0}, size_t{4}, size_t{16}, size_t{128}}) {
        SCOPED_TRACE(alignment);
        auto* block = static_cast<uint8_t*>(ModelGrannyAllocate("Kit.cpp", 1, alignment, 100));
        // Alignment 0 asks for nothing in particular, and the remainder can't be taken by zero.
        if (alignment) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        }
        // Filling all 100 bytes would damage the pointer stored in front of the block if the two
        // overlapped, and the free that follows depends on that pointer.
        std::memset(block, 0xAB, 100);
        ModelGrannyFree(block);
    }
    ModelGrannyFree(nullptr);
    // Poses made after start-up come through it.
    KitLocalPose* pose = KitLocalPoseCreate(70);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose) % 16, 0u);
    KitLocalPoseFree(pose);
}

}  // namespace

namespace {

// Loads two models with equal settings in each case and compares their geometry files: the same
// pointer means they share one merge, different pointers mean each got its own.
TEST_F(ModelInstanceTest, MorphWeightsAreBakedIntoAPrivateMergeUnlessTheLoadIgnoresThem) {
    AddFile(u"arms.tmdl2", ModelTestImage(PACK_BITNESS_64));
    struct Case {
        const char* name;
        uint32_t loadFlags;
        bool weights;
        bool shared;
    };
    // Equal weights on both models still give separate merges. Load flag 0x800 makes the load
    // ignore the weights, so the models share one again.
    const Case cases[] = {
        {"no weights", 0, false, true},
        {"weights", 0, true, false},
        {"weights ignored", 0x800, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both models stay alive until the comparison, so the first one's merge is still there for
        // the second to find.
        CModel* models[2];
        for (CModel*& model : models) {
            model = Create(MODEL_LOAD_SYNCHRONOUS | c.loadFlags);
            if (c.weights) {
                const ModelMorphWeight weight = {ModelTestToken("bulge"), 0.5f, 0};
                model->SetMorphWeights(1, &weight);
            }
            CModelFile* arms = ModelFileManagerGet()->GetModelFile(u"arms.tmdl2", nullptr, 0, 0, 0, 2,
                                                                    ModelMemCategoriesDefault(), 1);
            arms->AddRef();
            model->m_animationFiles.Add(arms);
            // Creation already finished a load of the box alone. Clearing the finished state lets
            // the stages run again, now with the animation file and any weights in place; passing
            // true completes them, merge included, within the one call.
            model->SetLoadFinalized(false);
            model->LoadStages(true);
            ASSERT_TRUE(model->IsLoadFinalized());
        }
        EXPECT_EQ(models[0]->m_geomFile == models[1]->m_geomFile, c.shared);
        for (CModel* model : models)
            model->Release();
    }
}

}  // namespace
