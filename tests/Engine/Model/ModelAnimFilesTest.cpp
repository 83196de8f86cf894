// A model's animation properties, its separate animation files and bank
// directories, the removal of its default banks, the query object, and plays
// asked before the model has a skeleton.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimDeferredControl.h"
#include "Engine/Model/ModelAnimFiles.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/Model/ModelAnimProps.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelQuery.h"
#include "Engine/Model/ModelTokens.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Services/Token/Token.h"
#include "tests/Engine/Model/ModelAnimFixture.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// Animations, bones and property values are looked up by the 64-bit token of a name, so the tests
// build their keys and their expected values the same way.
uint64_t FilesTok(const char* name) { return Token64(name).Bits(); }

// The value is a raw 64-bit field whose meaning depends on the type: a bool, a token or the bits
// of a float. Nothing here checks that type and id fit, which lets a test build mismatched
// properties on purpose.
ModelAnimPropertyDataV25 FilesProp(uint64_t id, uint32_t type, uint64_t value) {
    ModelAnimPropertyDataV25 property = {};
    property.id = id;
    property.type = type;
    property.val = value;
    return property;
}
ModelAnimPropertyDataV25 FilesFloatProp(uint64_t id, float value) {
    uint32_t bits;
    // The float's bit pattern is copied, not its value converted: 0.25f becomes 0x3E800000 in the
    // low half, with the high half zero. A plain assignment to the integer would store 0.
    std::memcpy(&bits, &value, sizeof(bits));
    return FilesProp(id, ANIM_PROP_FLOAT, bits);
}

// Searches for a part of a line, so a message is found whatever text the log puts around it.
bool FilesHasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class ModelAnimFilesTest : public ModelAnimFixture {
protected:
    // Drives a waiting model until it is loaded and every file in its bank list is ready, and
    // returns false if that takes too long. The updates pass no elapsed time, so loading moves on
    // while animations stand still. An empty bank list passes the loop at once.
    static bool Settle(CModel* model) {
        return TestWaitUntil([&] {
            CModelTestFiles::FinishReads();
            ModelUpdate(8, 0.0f, 0.0f);
            for (ModelBankEntry* bank = model->m_animationBanks; bank; bank = bank->next)
                if (!bank->file->IsReady())
                    return false;
            return model->IsLoaded();
        });
    }
    // Builds a play request that has only its animation token set; the rest is whatever Init
    // leaves.
    static ModelAnimPlayDesc Request(const char* name) {
        ModelAnimPlayDesc request;
        request.Init(FilesTok(name));
        return request;
    }
};

// ---- Animation properties -------------------------------------------------------------

TEST_F(ModelAnimFilesTest, FootIKSwitchesApplyFirstAndKeepAtMostFourAnkles) {
    const uint64_t on = 1;
    // One list of properties and what must come of it. A null message means that nothing may be
    // logged, and with no ankles expected the first ankle is not looked at.
    struct Case {
        const char* what;
        std::vector<ModelAnimPropertyDataV25> properties;
        uint32_t ankles;
        uint64_t firstAnkle;
        const char* message;
    };
    std::vector<ModelAnimPropertyDataV25> six = {FilesProp(MODEL_PROP_FOOT_IK, ANIM_PROP_BOOL, on)};
    // There are only four ankle ids, so entries 4 and 5 repeat ids 0 and 1 with new tokens. The
    // limit counts entries, not ids: the first four tokens stay, the later two are dropped with a
    // message, and the first ankle is still "ankle" + 0.
    for (uint32_t i = 0; i < 6; ++i)
        six.push_back(FilesProp(MODEL_PROP_FOOT_IK_ANKLE[i % 4], ANIM_PROP_TOKEN, FilesTok("ankle") + i));
    const Case cases[] = {
        {"an ankle listed before the switch",
         {FilesProp(MODEL_PROP_FOOT_IK_ANKLE[0], ANIM_PROP_TOKEN, FilesTok("lheel")), FilesProp(MODEL_PROP_FOOT_IK, ANIM_PROP_BOOL, on)},
         1, FilesTok("lheel"), nullptr},
        {"switched on without ankles", {FilesProp(MODEL_PROP_FOOT_IK, ANIM_PROP_BOOL, on)}, 2, MODEL_DEFAULT_ANKLE_TOKENS[0],
         nullptr},
        {"six ankles", six, 4, FilesTok("ankle"), "more than 4 foot tokens"},
        {"an ankle without foot IK", {FilesProp(MODEL_PROP_FOOT_IK_ANKLE[0], ANIM_PROP_TOKEN, FilesTok("lheel"))}, 0, 0,
         "Cannot apply FOOTIKEEx: FootIk disabled"},
        {"a knee axis without foot IK", {FilesProp(MODEL_PROP_FOOT_IK_KNEE_AXIS[0], ANIM_PROP_TOKEN, FilesTok("x"))}, 0, 0,
         "Cannot apply FOOTIKAXx: FootIk disabled"},
    };
    for (const Case& c : cases) {
        // Each case needs its own model, because foot IK switched on by one case would otherwise
        // still be on in the next.
        CModel* model = Create();
        CLogCapture capture;
        // The last two arguments are the properties of the animation before. There is none here,
        // so nothing is reset.
        ApplyAnimProperties(model, c.properties.data(), static_cast<uint32_t>(c.properties.size()), nullptr, 0);
        const ModelAnimPropsState* state = ModelAnimPropsGet(model);
        ASSERT_NE(state, nullptr) << c.what;
        EXPECT_EQ(state->ankleCount, c.ankles) << c.what;
        if (c.ankles) {
            EXPECT_EQ(state->ankleTokens[0], c.firstAnkle) << c.what;
            // Foot IK takes them.
            ASSERT_TRUE(model->m_ikc && model->m_ikc->foot) << c.what;
            // The tokens are stored a second time in the foot IK state, and both places must
            // agree.
            EXPECT_EQ(model->m_ikc->foot->deferredAnkleBoneCount, c.ankles) << c.what;
            EXPECT_EQ(model->m_ikc->foot->deferredAnkleTokens[0], c.firstAnkle) << c.what;
        }
        const std::vector<std::string> lines = capture.Take();
        if (c.message)
            EXPECT_TRUE(FilesHasLine(lines, c.message)) << c.what;
        else
            EXPECT_TRUE(lines.empty()) << c.what << ": " << (lines.empty() ? "" : lines[0]);
    }
}

TEST_F(ModelAnimFilesTest, WrongTypesAndTerrainValuesWithoutTerrainOrientationAreLoggedAndSkipped) {
    CModel* model = Create();
    // Kept to show that a value of the wrong type leaves the flags exactly as they were.
    const uint32_t lodFlags = model->m_lodFlags;
    // Two entries have the wrong type for their id, and two have a fitting type but depend on
    // terrain orientation, which this list never switches on. Each is skipped on its own, so a bad
    // entry does not stop those after it.
    const ModelAnimPropertyDataV25 properties[] = {
        FilesFloatProp(MODEL_PROP_LOD_FLAG, 1.0f),  // wants a bool
        FilesProp(MODEL_PROP_TERRAIN_COUNTER_SPINE, ANIM_PROP_BOOL, 1),
        FilesFloatProp(MODEL_PROP_CLAMP1_ANGLE_A, 45.0f),
        FilesProp(MODEL_PROP_IK_CHAIN_SET, ANIM_PROP_BOOL, 1),  // wants a token
    };
    CLogCapture capture;
    ApplyAnimProperties(model, properties, 4, nullptr, 0);
    const std::vector<std::string> lines = capture.Take();
    EXPECT_TRUE(FilesHasLine(lines, "anim property value must have a bool type"));
    EXPECT_TRUE(FilesHasLine(lines, "anim property value must have a token64 type"));
    EXPECT_TRUE(FilesHasLine(lines, "Cannot apply IKSPINEC: TerrainOrient disabled"));
    EXPECT_EQ(model->m_lodFlags, lodFlags);
    EXPECT_FALSE(ModelAnimPropsGet(model)->clampsSet);
    // The bool's value of 1 must not be taken for a token, so the chain set stays 0.
    EXPECT_EQ(ModelAnimPropsGet(model)->ikChainSet, 0u);
}

TEST_F(ModelAnimFilesTest, PropertiesAnAnimationDropsReturnToTheModelFilesValue) {
    // Gives the model file one property of its own, an animation LOD factor of 0.25. This is the
    // value the model must fall back to when an animation stops setting the factor.
    CModelTestFiles::s_files[u"tuned.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                                  ModelFileContent& c) {
        auto* prps = Mutable<ModelFileProperties>(c, MODEL_CHUNK_PRPS);
        prps->properties = b.New<ModelPropertyData>(1);
        prps->propertiesCount = 1;
        prps->properties[0].id = MODEL_PROP_ANIMATION_LOD_FACTOR;
        prps->properties[0].type = ANIM_PROP_FLOAT;
        const float quarter = 0.25f;
        std::memcpy(&prps->properties[0].val, &quarter, sizeof(quarter));
    });
    CModel* model = Create(u"tuned.tmdl2");
    EXPECT_FLOAT_EQ(model->m_animationLodFactor, 0.25f);  // the file's own, at load

    const ModelAnimPropertyDataV25 first[] = {FilesFloatProp(MODEL_PROP_ANIMATION_LOD_FACTOR, 0.9f),
                                              FilesFloatProp(MODEL_PROP_LOD_NEAR, 1.7f)};
    ApplyAnimProperties(model, first, 2, nullptr, 0);
    EXPECT_FLOAT_EQ(model->m_animationLodFactor, 0.9f);
    EXPECT_FLOAT_EQ(model->m_lodNear, 1.0f);  // clamped to 0..1
    // Setting a near distance clears the flag that says the default is in use. That is how a later
    // value can tell that one has already been set.
    EXPECT_FALSE(model->m_lodFlags & MODEL_LOD_NEAR_DEFAULT);

    // The next animation sets neither: the factor returns to the file's
    // value; the near distance, which no file defines, keeps its value, and a
    // second near distance has no effect once one was set.
    const ModelAnimPropertyDataV25 second[] = {FilesProp(MODEL_PROP_LOD_FLAG, ANIM_PROP_BOOL, 1),
                                               FilesFloatProp(MODEL_PROP_LOD_NEAR, 0.5f)};
    // The previous list is passed along with the new one: an id found in the old list but missing
    // from the new is what triggers the reset. Here that is the LOD factor, which goes from 0.9
    // back to 0.25.
    ApplyAnimProperties(model, second, 2, first, 2);
    EXPECT_FLOAT_EQ(model->m_animationLodFactor, 0.25f);
    EXPECT_FLOAT_EQ(model->m_lodNear, 1.0f);
    EXPECT_TRUE(model->m_lodFlags & 2u);
}

// ---- Streamed animations --------------------------------------------------------------------

// "idle" of lod.tmdl2 keeps only a low-detail copy of itself (2 s); its
// full data (4 s long) is the file idle.tanim.
void FilesAddStreamedIdle() {
    // Takes the place of a real file on disk: the content is registered under its name, and loads
    // look it up there.
    CModelTestFiles::s_files[u"lod.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                               ModelFileContent& c) {
        ModelAnimationDataV33* idle = Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM)->bank->animations[0];
        idle->animLod = b.New<ModelAnimationLodV25>();
        // The copy must be made before the animation's own data is emptied below, or the
        // low-detail version would be lost as well.
        idle->animLod->data = idle->data;
        // The name must match the key under which the full file is registered at the end of this
        // function.
        idle->animLod->fileFull = b.Wide(u"idle.tanim");
        idle->data = ModelKitBlob{};
    });
    // The full data is a file of its own that holds a single animation chunk and no model.
    CModelFileBuilder b(PACK_BITNESS_32);
    KitAnimation full = {};
    full.name = "full";
    // The length differs from the 2 s of the low-detail copy on purpose, so the loop duration
    // alone tells which of the two is playing.
    full.duration = 4.0f;
    full.timeStep = 1.0f / 30.0f;
    auto* chunk = b.New<ModelFileAnimationV25>();
    b.Blob(full, &chunk->anim);
    ModelFileContent content;
    content.Set(MODEL_CHUNK_ANIM, chunk);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    CModelTestFiles::s_files[u"idle.tanim"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The play asks for the detail file itself, on the direct road and on the
// road of a model that had no skeleton yet (the deferred control's
// resolution); once the file is in, the running control plays it, and the
// control's end leaves the file cached for the next play.
TEST_F(ModelAnimFilesTest, AStreamedAnimationsPlayAsksForItsDetailFileAndPlaysItOnceItIsIn) {
    FilesAddStreamedIdle();
    for (const bool beforeSkeleton : {false, true}) {
        SCOPED_TRACE(beforeSkeleton ? "played before the skeleton" : "played on the loaded model");
        // With flags 0 the model has no skeleton yet when the play is asked for. The synchronous
        // load has one at once, and the line below makes sure of this premise.
        CModel* model = Create(u"lod.tmdl2", beforeSkeleton ? 0 : MODEL_LOAD_SYNCHRONOUS);
        ASSERT_EQ(model->m_skeleton == nullptr, beforeSkeleton);
        IModelAnimControl* control = nullptr;
        model->PlayAnimation(1, Request("idle"), &control);
        ASSERT_NE(control, nullptr);
        if (beforeSkeleton) {
            EXPECT_STREQ(control->TypeName(), "Deferred");
            EXPECT_EQ(AnimLodCountInState(ANIM_LOD_QUEUED), 0u);  // nothing asked before the resolution
            ASSERT_TRUE(Settle(model));
            // Settling passes no elapsed time. This update does, and after it the deferred control
            // must have found its real one.
            ModelUpdate(8, 0.1f, 0.1f);
            ASSERT_TRUE(control->IsResolved());
        }
        // Real leads to the control that does the playing, in both runs a standard one. It is
        // kept, because the same control must later switch to the full data without a new play.
        IModelAnimControl* real = control->Real();
        EXPECT_STREQ(real->TypeName(), "Standard");
        EXPECT_TRUE(real->PlaysLodAnimation());
        EXPECT_FLOAT_EQ(static_cast<float>(real->GetLoopDuration()), 2.0f);
        // The request may have moved from queued to loading by now, depending on timing, so only
        // the sum of the two states is certain.
        EXPECT_EQ(AnimLodCountInState(ANIM_LOD_QUEUED) + AnimLodCountInState(ANIM_LOD_LOADING), 1u);
        // Reads finish in the background, so the test polls. No time elapses in these updates, and
        // the animation does not move meanwhile.
        EXPECT_TRUE(TestWaitUntil([&] {
            CModelTestFiles::FinishReads();
            ModelUpdate(8, 0.1f, 0.0f);  // the frame's update drives the stream
            return AnimLodCountInState(ANIM_LOD_READY) == 1;
        }));
        EXPECT_FALSE(real->PlaysLodAnimation());
        // The duration changes from 2 s to 4 s under a running control, so code that keeps a copy
        // of the loop duration has to read it again.
        EXPECT_FLOAT_EQ(static_cast<float>(real->GetLoopDuration()), 4.0f);

        ModelStopAllAnimations(model);
        // Stopped controls leave the model only during later updates, not inside the stop call
        // itself.
        EXPECT_TRUE(TestWaitUntil([&] {
            ModelUpdate(8, 0.1f, 0.1f);
            return !model->HasControls();
        }));
        // With its last user gone the file goes from ready to cached. It is still in memory, but
        // no longer counted as ready.
        EXPECT_EQ(AnimLodCountInState(ANIM_LOD_READY), 0u);
        EXPECT_EQ(AnimLodCountInState(ANIM_LOD_CACHED), 1u);
        // The file states are shared by the whole process. Without this the second run would start
        // with a cached file, and its checks for queued and loading files would fail.
        AnimLodShutdown();
    }
}

// ---- Animation files and directories ------------------------------------------------------

TEST_F(ModelAnimFilesTest, DirectoriesSortTokensSumCompoundPartsAndLogEmptyNames) {
    // A directory that was never filled is valid and finds nothing. The null shows that a caller
    // who only wants to know whether a token exists may leave out the duration.
    CModelAnimDirectory empty(u"empty.tmdl2");
    EXPECT_FALSE(empty.FindEntry(FilesTok("idle"), nullptr));

    CModelAnimDirectory directory(u"hand.tmdl2");
    // The tokens are in no particular order, with an empty one in second place. Sorting has to
    // move each duration along with its token: "idle" must still give 2.0 and not its neighbour's
    // value.
    const uint64_t tokens[] = {FilesTok("walk"), 0, FilesTok("idle"), FilesTok("run")};
    const float durations[] = {1.0f, 9.0f, 2.0f, 0.5f};
    CLogCapture capture;
    // Empty names are reported but not thrown away: token 0 can still be found, with its 9.0
    // seconds.
    directory.SetEntries(4, tokens, durations);
    EXPECT_TRUE(FilesHasLine(capture.Take(), "Animation file hand.tmdl2 contains empty animation names."));
    const std::pair<uint64_t, float> expected[] = {{FilesTok("walk"), 1.0f}, {FilesTok("idle"), 2.0f}, {FilesTok("run"), 0.5f},
                                                   {0, 9.0f}};
    for (const auto& [token, seconds] : expected) {
        // Starts at a value that no duration has, so a lookup that succeeds without writing the
        // result is noticed.
        float found = -1.0f;
        EXPECT_TRUE(directory.FindEntry(token, &found));
        EXPECT_EQ(found, seconds);
    }
    EXPECT_FALSE(directory.FindEntry(FilesTok("jump"), nullptr));

    // From a file: the compound "idlespin" lasts idle (2 s) plus spin (1.5 s);
    // one whose parts are missing lasts 0.
    CModelTestFiles::s_files[u"parts.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                                 ModelFileContent& c) {
        ModelFileAnimationBankV25* bank = Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM)->bank;
        auto* compounds = b.New<ModelCompoundAnimationDataV25>(2);
        // A compound names its own token and then those of its two parts. The parts of the first
        // are in this file, which gives 2 + 1.5 = 3.5; those of the second are not, and it is
        // still listed, with length 0.
        compounds[0] = {FilesTok("idlespin"), FilesTok("idle"), FilesTok("spin"), 0};
        compounds[1] = {FilesTok("lost"), FilesTok("nothing"), FilesTok("none"), 0};
        bank->compoundAnimations = compounds;
        bank->compoundAnimationsCount = 2;
    });
    CModel* model = Create(u"parts.tmdl2");
    // The model has a single animation file, so one directory is built.
    ASSERT_EQ(ModelAnimFilesRefreshDirectories(model), 1u);
    const CModelAnimDirectory* built = ModelAnimFilesGet(model)->directories[0];
    const std::pair<const char*, float> fromFile[] = {{"idle", 2.0f}, {"spin", 1.5f}, {"idlespin", 3.5f}, {"lost", 0.0f}};
    for (const auto& [name, seconds] : fromFile) {
        float found = -1.0f;
        EXPECT_TRUE(built->FindEntry(FilesTok(name), &found)) << name;
        EXPECT_FLOAT_EQ(found, seconds) << name;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(built->Name()), reinterpret_cast<const char*>(u"parts.tmdl2"));
}

TEST_F(ModelAnimFilesTest, LoadingAnimationFilesTwiceReleasesTheFirstSetAndTheStagesMergeThem) {
    // Writes the walker sample to bytes and registers it as a second file, whose animations are to
    // be merged into the box model.
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuildWalker(&builder, &content);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    CModelTestFiles::s_files[u"walker.tmdl2"] = std::vector<uint8_t>(bytes.begin(), bytes.end());

    CModel* model = Create(u"box.tmdl2", 0);
    ASSERT_TRUE(Settle(model));
    EXPECT_FALSE(model->HasAnimationFiles());
    const char16_t* names[] = {u"walker.tmdl2"};
    model->LoadAnimationFiles(1, names);
    ASSERT_EQ(model->m_animationFiles.Count(), 1u);
    CModelFile* first = model->m_animationFiles[0];
    // Taken after the first load and compared after the second. If the old list were not released,
    // the count would be one higher.
    const unsigned refs = first->RefCount();
    model->LoadAnimationFiles(1, names);
    ASSERT_EQ(model->m_animationFiles.Count(), 1u);
    EXPECT_EQ(model->m_animationFiles[0]->RefCount(), refs);  // the first reference went first
    EXPECT_TRUE(model->HasAnimationFiles());
    // Asking for animation files reopens a load that was already finished; it is final again only
    // when the merge is done.
    EXPECT_FALSE(model->IsLoadFinalized());

    // The load stages merge the files onto the model's skeleton: the merged
    // file becomes the geometry file.
    const CModelFile* geometry = model->m_geomFile;
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoadFinalized();
    }));
    // The list is used up by the merge, so a filled list means that files are still waiting for
    // it.
    EXPECT_EQ(model->m_animationFiles.Count(), 0u);
    EXPECT_NE(model->m_geomFile, geometry);

    // Process-wide synchronous load flags make the next list load at once.
    ModelSetLoadFlags(MODEL_LOAD_SYNCHRONOUS);
    model->LoadAnimationFiles(1, names);
    // Reset straight after the call: the flags hold for the whole process, and every later load
    // would turn synchronous too.
    ModelSetLoadFlags(0);
    EXPECT_TRUE(model->IsLoadFinalized());
}

TEST_F(ModelAnimFilesTest, RemovingTheDefaultBanksLeavesTheRootEvenWhenItImportsItself) {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuildWalker(&builder, &content);
    TArray<uint8_t> walker;
    ModelFileWrite(content, PACK_BITNESS_32, &walker);
    CModelTestFiles::s_files[u"walker.tmdl2"] = std::vector<uint8_t>(walker.begin(), walker.end());
    CModelTestFiles::s_files[u"importer.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                                      ModelFileContent& c) {
        ModelFileAnimationBankV25* bank = Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM)->bank;
        // The three imports are an ordinary file, an empty name and the importing file itself. The
        // last is the delicate one: it names the root bank as a default bank, and removing the
        // defaults must not take the root along.
        bank->importsCount = 3;
        bank->imports = b.New<ModelAnimationImportDataV33>(3);
        bank->imports[0].filename = b.Wide(u"walker.tmdl2");
        bank->imports[1].filename = b.Wide(u"");
        bank->imports[2].filename = b.Wide(u"importer.tmdl2");
    });
    CModel* model = Create(u"importer.tmdl2");
    model->AddAnimationBank(u"extra.tmdl2");
    model->AddDefaultAnimationBanks();
    // Waits until every bank in the list has its file, so the removal is tried on loaded banks and
    // not on pending ones.
    ASSERT_TRUE(Settle(model));
    model->RemoveDefaultAnimationBanks();
    ASSERT_NE(model->m_animationBanks, nullptr);
    // The root stays at the head of the list. After it only the bank added by name is left, so
    // "walker.tmdl2", which came in through the imports, is gone.
    EXPECT_EQ(std::u16string(model->m_animationBanks->name.Data()), u"importer.tmdl2");
    ASSERT_NE(model->m_animationBanks->next, nullptr);  // the bank added by name stays
    EXPECT_EQ(std::u16string(model->m_animationBanks->next->name.Data()), u"extra.tmdl2");
    EXPECT_EQ(model->m_animationBanks->next->next, nullptr);
}

// ---- The query ---------------------------------------------------------------------------------

TEST_F(ModelAnimFilesTest, AQueryLoadsItsModelOnTheFirstQuestionAndKeepsItAlive) {
    CModelTestFiles::s_files[u"numbered.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                                    ModelFileContent& c) {
        ModelFileAnimationBankV25* bank = Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM)->bank;
        // The sample's first two animations are renamed and then joined into the compound "turn".
        // No animation called "idle" is left in this file, which the cases below rely on.
        bank->animations[0]->token = FilesTok("turn01");
        bank->animations[1]->token = FilesTok("turn02");
        auto* compounds = b.New<ModelCompoundAnimationDataV25>(1);
        compounds[0] = {FilesTok("turn"), FilesTok("turn01"), FilesTok("turn02"), 0};
        bank->compoundAnimations = compounds;
        bank->compoundAnimationsCount = 1;
    });
    CModel* model = Create(u"numbered.tmdl2", 0);
    // Counts are compared with this starting value, so references held by the fixture or the
    // module do not matter.
    const unsigned modelRefs = model->GetRefCount();
    IModelQuery* query = ModelQueryCreate(model);
    EXPECT_EQ(query->GetRefCount(), 1u);
    // The query holds a reference of its own, so the model cannot go away while a query is in use.
    EXPECT_EQ(model->GetRefCount(), modelRefs + 1);
    EXPECT_EQ(model->m_skeleton, nullptr);  // creating it loads nothing

    // The model was created without a synchronous load, so this question has to finish the load
    // before it can answer. Any first question may therefore take as long as a load.
    EXPECT_EQ(query->GetBoneCount(), 3u);
    ASSERT_NE(model->m_skeleton, nullptr);
    // "Box:Root": by the whole name and by the part after the colon.
    EXPECT_EQ(query->FindBoneByToken(FilesTok("Box:Root")), 0);
    EXPECT_EQ(query->FindBoneByToken(FilesTok("Spine")), 1);
    EXPECT_EQ(query->FindBoneByToken(FilesTok("Tail")), -1);
    EXPECT_STREQ(query->GetBoneNameByToken(FilesTok("Head")), "Box:Head");
    EXPECT_EQ(query->FindBoneByName("Box:Head"), 2);
    TArray<const char*> names;
    query->GetBoneNames(&names, true);
    ASSERT_EQ(names.Count(), 3u);
    // With true the names do not come in bone order: "Box:Head" is bone 2 but stands first. An
    // index into this list is not a bone index.
    EXPECT_STREQ(names[0], "Box:Head");

    struct Case {
        const char* token;
        bool part;
        bool variant;
    };
    // Only tokens named by a compound are parts. "turn03" fits the pattern but is in no compound,
    // and "turn" is the compound itself. The number at the end of a name does not make an
    // animation a variant either.
    const Case cases[] = {{"turn01", true, false}, {"turn02", true, false}, {"turn03", false, false},
                          {"turn", false, false}, {"idle", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(query->IsCompoundAnimationPart(FilesTok(c.token)), c.part) << c.token;
        EXPECT_EQ(query->IsAnimationVariant(FilesTok(c.token)), c.variant) << c.token;
    }
    EXPECT_EQ(std::u16string(query->GetAnimationFileName(FilesTok("turn02"))), u"numbered.tmdl2");
    // A token that no bank holds gives null, not an empty name, so callers must check before using
    // it.
    EXPECT_EQ(query->GetAnimationFileName(FilesTok("jump")), nullptr);

    TArray<uint64_t> tokens;
    query->GetPermutationTokens(&tokens);  // the tool section's list wins
    ASSERT_EQ(tokens.Count(), 2u);
    EXPECT_EQ(tokens[0], FilesTok("red"));
    TArray<uint64_t> animations;
    TArray<const char16_t*> banks;
    // Outputs that are not wanted may be null. The bank names run parallel to the animations, one
    // entry each, so the same index belongs to both.
    query->CollectAnimations(&animations, nullptr, nullptr, nullptr, nullptr, &banks);
    EXPECT_EQ(animations.Count(), banks.Count());
    EXPECT_GE(animations.Count(), 2u);
    // Starts as true, so the check below shows that the call really writes it.
    bool referenced = true;
    EXPECT_NE(query->GetSkeletonData(&referenced), nullptr);
    EXPECT_FALSE(referenced);

    // The count goes from 1 to 2, back to 1 and then to 0. The last release destroys the query,
    // which gives back its reference on the model; the pointer must not be used after that.
    query->AddRef();
    query->Release();
    query->Release();
    EXPECT_EQ(model->GetRefCount(), modelRefs);
}

// ---- Plays before the skeleton ---------------------------------------------------------------

// Logs each call with the control's local time at the call.
class CTimedControl final : public IModelAnimControl {
public:
    // Built without a model, since the test needs only the calls to arrive. The log belongs to the
    // test and must outlive the control.
    explicit CTimedControl(std::vector<std::string>* log)
        : IModelAnimControl(nullptr, 1, Desc(), 0.0), m_log(log) {}
    // Static, because it is called while the base class is being constructed, before this object's
    // own members exist.
    static ModelAnimPlayDesc Desc() {
        ModelAnimPlayDesc request;
        request.Init(1);
        return request;
    }
    void Log(const std::string& what) { m_log->push_back(what); }
    // The time in the text is the one set last through SetLocalTime, so the log shows whether the
    // replay put the clock right before the call.
    void SetWeight(float w) override { Log("weight " + std::to_string(w) + " at " + std::to_string(m_time)); }
    float GetWeight() const override { return 1.0f; }
    float GetEffectiveWeight() const override { return 1.0f; }
    void SetActive(bool a) override { Log(a ? "active" : "inactive"); }
    bool GetActive() const override { return true; }
    // Stores the clock without logging it or touching the local time. A "time" line in the log can
    // therefore only come from SetLocalTime.
    void AdvanceTo(double clock) override { m_clock = clock; }
    void SetLocalTime(double time) override {
        m_time = time;
        Log("time " + std::to_string(time));
    }
    double GetLocalTime(bool) const override { return m_time; }
    double GetUnwrappedLocalTime() const override { return m_time; }
    double GetLoopDuration() const override { return 1.0; }
    int64_t GetLoopIndex() const override { return 0; }
    double EaseIn(double s, bool) override {
        Log("ease in " + std::to_string(s) + " at " + std::to_string(m_time));
        return 0.0;
    }
    double EaseOut(double, bool) override { return 0.0; }
    float GetEaseFactor() const override { return 1.0f; }
    bool IsCompletionSet() const override { return false; }
    bool IsComplete() const override { return false; }
    double GetCompletionTime() const override { return 0.0; }
    void SetCompletionTime(double) override {}
    double GetTotalDuration() const override { return 0.0; }
    double GetRemainingTime() const override { return 0.0; }
    void EaseOutAtEnd(double s, bool) override { Log("ease out at end " + std::to_string(s)); }
    void CompleteWithEaseOut(double) override {}
    void CompleteWithEaseOutAtTime(double, double) override {}
    // Logs the bones and leaves out the weights, enough to tell the recorded masks apart and to
    // see their order.
    void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) override {
        std::string text = "mask";
        for (uint32_t i = 0; i < count; ++i)
            text += " " + std::to_string(entries[i].bone);
        Log(text);
    }
    void ClearTrackMask() override { Log("clear mask"); }
    void SetNamedValue(uint64_t token, float v, uint32_t) override {
        Log("named " + std::to_string(token) + " " + std::to_string(v));
    }
    void RemoveNamedValue(uint64_t token) override { Log("unnamed " + std::to_string(token)); }
    bool GetNamedValue(uint64_t, int64_t, float*, uint32_t*) const override { return false; }
    void AddBone(uint64_t token) override { Log("bone " + std::to_string(token)); }
    void RemoveBone(uint64_t) override {}
    float GetMoveSpeed() const override { return 0.0f; }
    // Element 3 is the x translation, the one value the test sets.
    void SetRootTransform(const float* m) override { Log("transform " + std::to_string(m[3])); }
    const ModelAnimationDataV33* GetAnimationData() const override { return nullptr; }
    const char* TypeName() const override { return "Timed"; }
    bool HasBoneEntries() const override { return false; }

private:
    std::vector<std::string>* m_log;
    double m_time = 0.0;
};

TEST(ModelAnimDeferredControlTest, RecordedCallsReplayInOrderEachAtItsOwnLocalTime) {
    ModelAnimPlayDesc request;
    request.Init(7);
    // The control starts at clock 10, and its local time is counted from there: clocks 10.5, 11
    // and 11.25 are local times 0.5, 1 and 1.25.
    CModelAnimDeferredControl deferred(nullptr, 3, request, 10.0);
    EXPECT_STREQ(deferred.TypeName(), "Deferred");
    EXPECT_TRUE(deferred.IsPending());

    deferred.SetWeight(0.5f);
    deferred.SetActive(false);  // at the same local time: no time change between them
    deferred.AdvanceTo(10.5);
    // The call is recorded and answered at once: 0.5 + 0.25 = 0.75. The caller needs the result
    // now, and the one given during the replay comes too late.
    EXPECT_DOUBLE_EQ(deferred.EaseIn(0.25, false), 0.75);  // local time plus the argument
    const ModelAnimTrackMaskEntry one = {40, 1.0f};
    const ModelAnimTrackMaskEntry three[3] = {{41, 1.0f}, {42, 0.5f}, {43, 0.0f}};
    deferred.SetTrackMask(1, &one);
    deferred.SetTrackMask(3, three);
    deferred.SetTrackMask(0, nullptr);  // recorded as a clearing
    // Named values can be read back while the control is still pending, so the answer has to take
    // later removals into account.
    deferred.SetNamedValue(30, 0.5f, 0);
    deferred.SetNamedValue(31, 0.25f, 1);
    deferred.RemoveNamedValue(30);
    float value = 0.0f;
    uint32_t flag = 0;
    EXPECT_FALSE(deferred.GetNamedValue(30, 0, &value, &flag));  // set, then removed
    ASSERT_TRUE(deferred.GetNamedValue(31, 0, &value, &flag));
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(flag, 1u);
    deferred.AdvanceTo(11.0);
    deferred.EaseOutAtEnd(0.5, false);
    // The flag is set when the call is recorded, not when it is replayed, so the model can already
    // see that this control is about to end.
    EXPECT_TRUE(deferred.m_flags & ANIM_CONTROL_FINISHING);
    float matrix[12] = {};
    matrix[3] = 6.0f;
    deferred.SetRootTransform(matrix);
    // No call follows this step. The replay must still finish with a time change to 1.25, or the
    // adopted control would lag behind at 1.0.
    deferred.AdvanceTo(11.25);

    std::vector<std::string> log;
    // Adopt replays the recording into the new control and takes it over; the test must not delete
    // it.
    deferred.Adopt(MemNew<CTimedControl>(MemCategoryGetModelGranny(), &log));
    // A time line appears only where the local time differs from that of the call before. The
    // first two calls are both at 0 and have none in front, and the three masks at 0.5 share the
    // one written before the ease in.
    const std::vector<std::string> expected = {
        "weight 0.500000 at 0.000000", "inactive", "time 0.500000", "ease in 0.250000 at 0.500000", "mask 40",
        "mask 41 42 43", "clear mask", "named 30 0.500000", "named 31 0.250000", "unnamed 30", "time 1.000000",
        "ease out at end 0.500000", "transform 6.000000", "time 1.250000"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(deferred.RecordedBytes(), 0u);
    EXPECT_STREQ(deferred.TypeName(), "Timed");
    // Emptied so that the next check sees only the forwarded call. It arrives at 1.25, the time
    // the replay ended with.
    log.clear();
    deferred.SetWeight(1.0f);  // forwarded from now on
    EXPECT_EQ(log, std::vector<std::string>{"weight 1.000000 at 1.250000"});
}

TEST(ModelAnimDeferredControlTest, ABufferNeverReplayedFreesItsMaskCopies) {
    ModelAnimPlayDesc request;
    request.Init(7);
    // Created on the heap, so that the test decides when the control ends, with its recording
    // still unplayed.
    auto* deferred = MemNew<CModelAnimDeferredControl>(MemCategoryGetModelGranny(), nullptr, 3, request, 0.0);
    const ModelAnimTrackMaskEntry three[3] = {{41, 1.0f}, {42, 0.5f}, {43, 0.0f}};
    // Each call passes three entries that the recording has to copy. As the buffer grows, the
    // records must keep track of their copies, or the destructor could not free them.
    for (int i = 0; i < 40; ++i)  // past several growth steps
        deferred->SetTrackMask(3, three);
    // Makes sure that the buffer really grew past its first step; otherwise the test would not
    // cover growth.
    EXPECT_GT(deferred->RecordedBytes(), DEFERRED_BUFFER_STEP);
    MemDelete(deferred);  // a copy left over is a leak that the sanitizer build reports
}

TEST_F(ModelAnimFilesTest, PlaysBeforeTheSkeletonResolveOnceItLoadsOrEndWhenNothingHoldsThem) {
    CModel* model = Create(u"box.tmdl2", 0);
    ASSERT_EQ(model->m_skeleton, nullptr);
    IModelAnimControl* idle = nullptr;
    IModelAnimControl* absent = nullptr;
    model->PlayAnimation(1, Request("idle"), &idle);
    model->PlayAnimation(2, Request("absent"), &absent);
    ASSERT_NE(idle, nullptr);
    // Even a play that can never succeed gets a control at first, because without a loaded model
    // nobody can tell that the animation is missing.
    ASSERT_NE(absent, nullptr);
    const uint32_t absentId = absent->Id();  // the control itself goes when it ends
    EXPECT_STREQ(idle->TypeName(), "Deferred");
    idle->SetWeight(0.5f);
    ASSERT_TRUE(Settle(model));
    // Settling passes no time, so the plays are looked up in this update. The one for "idle" finds
    // its animation, and the pointer the caller got before the load goes on working.
    ModelUpdate(0, 0.1f, 0.1f);
    EXPECT_TRUE(idle->IsResolved());
    // The type name is forwarded to the real control, so it changes although the pointer is the
    // same.
    EXPECT_STREQ(idle->TypeName(), "Standard");
    EXPECT_FLOAT_EQ(idle->GetWeight(), 0.5f);  // replayed
    ModelUpdate(0, 0.1f, 0.1f);
    // The play that no bank holds ended at its first resolution.
    EXPECT_EQ(model->IsControlAlive(absentId), nullptr);
}

}  // namespace
