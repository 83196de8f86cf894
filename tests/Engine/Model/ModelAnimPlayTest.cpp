// Models playing animations from their files: layers, masks, fallbacks,
// plays made before the skeleton exists, the random rate, animate passes as
// jobs with the frame sync, and VlModelTool's play command.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"
#include "tests/Engine/Model/ModelAnimFixture.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Drives models through plays and reads back what they did. Most tests create models from files
// held in memory, ask for plays by token, step time with ModelUpdate and then compare poses,
// controls, flags or notifications. A model loaded synchronously can play at once. One created
// with flags 0 must be settled first by looping FinishReads and a zero-length ModelUpdate until it
// has loaded, so that no animation time passes meanwhile. Tests that want a reference pose play
// the same animation on a second model in the same steps instead of computing values by hand. The
// bank variant test and the tool test need no model at all.
uint64_t Tok(const char* name) { return Token64(name).Bits(); }

// Records calls in the order they arrive and leaves the checking to the tests. The model is given
// the address of an object on the test's stack, so each test that registers one also unregisters
// it before it returns.
struct PlayNotifier final : IModelNotifier {
    void OnModelLoaded(IModel*) override {}
    void OnAnimationMissing(uint64_t token) override { missing.push_back(token); }
    // The play description is dropped because only the layer and the deferred flag are compared. A
    // play that has to wait for its skeleton arrives here with deferred set.
    void OnAnimationPlayed(uint32_t layer, const ModelAnimPlayDesc*, bool deferred) override {
        played.push_back({layer, deferred});
    }
    std::vector<uint64_t> missing;
    std::vector<std::pair<uint32_t, bool>> played;
};

class ModelAnimPlayTest : public ModelAnimFixture {
protected:
    // Hides the fixture's own Create so that the file is always the box. The default loads
    // synchronously, which lets a test play right away; passing 0 gives a model whose file is
    // still being read.
    CModel* Create(uint32_t flags = MODEL_LOAD_SYNCHRONOUS) { return ModelAnimFixture::Create(u"box.tmdl2", flags); }
    // The speed is written after Init, so whatever Init puts there cannot replace the speed asked
    // for.
    static ModelAnimPlayDesc Request(const char* name, float speed = 1.0f) {
        ModelAnimPlayDesc request;
        request.Init(Tok(name));
        request.speed = speed;
        return request;
    }
    // Copies the transforms out of the model, so the result stays as it was when the model is
    // animated again or compared with another model's pose.
    static std::vector<KitTransform> Local(const CModel* model) {
        return {model->m_localPose->transforms, model->m_localPose->transforms + model->m_localPose->boneCount};
    }
};

// Compares position and orientation component by component and nothing else of the transform. A
// quaternion and its negative describe the same turn but count as different here, so both poses
// must come from the same kind of sampling.
void ExpectSameTransform(const KitTransform& a, const KitTransform& b, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.position[i], b.position[i], 1e-5f) << what;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a.orientation[i], b.orientation[i], 1e-5f) << what;
}

// Layer 5 is played before layer 2 so that the order of calls and the order of layers differ.
// Control ids and notifications follow the calls (1 then 2, layer 5 then 2), while the layer ids
// come back sorted as 0, 2, 5.
TEST_F(ModelAnimPlayTest, PlaysMakeLayersInIdOrderWithIdsAndNotifications) {
    CModel* model = Create();
    PlayNotifier notifier;
    model->RegisterNotifier(&notifier);
    uint32_t first = 0, second = 0;
    model->PlayAnimation(5, Request("idle"), &first);
    model->PlayAnimation(2, Request("spin"), &second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // Room for four ids while three layers exist, so the returned 3 is a real count and not the
    // capacity handed in.
    uint32_t ids[4] = {};
    // Layer 0 is the load's, which tried the reference pose.
    ASSERT_EQ(model->GetLayerIds(4, ids), 3u);
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(ids[2], 5u);
    EXPECT_EQ(model->IsControlAlive(2)->Token(), Tok("spin"));
    EXPECT_EQ(model->IsControlAlive(3), nullptr);
    EXPECT_EQ(notifier.played, (std::vector<std::pair<uint32_t, bool>>{{5, false}, {2, false}}));

    // Weights are clamped to the range 0 to 1: 1.7 is kept as 1, -0.2 as 0, and 0.4 passes through
    // unchanged.
    const std::pair<float, float> weights[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [asked, kept] : weights) {
        model->SetLayerWeight(2, asked);
        EXPECT_EQ(model->GetLayerWeight(2), kept) << asked;
    }
    // Layer 9 was never played on; asking for its weight answers 0 instead of failing.
    EXPECT_EQ(model->GetLayerWeight(9), 0.0f);
    EXPECT_TRUE(model->AnimateIsNeeded(0, false));  // two animations in the bank
    EXPECT_FALSE(model->AnimateIsNeeded(Tok("nothing"), false));

    TArray<IModelAnimControl*> controls;
    // Two controls for three layers: the load's layer 0 holds none, because the box has no
    // reference pose to play.
    model->GetControls(&controls);
    EXPECT_EQ(controls.Count(), 2u);
    // The same array is passed again while it still holds two entries. The count of 1 afterwards
    // shows that the call replaces the contents and does not append.
    model->GetLayerControls(5, &controls);
    ASSERT_EQ(controls.Count(), 1u);
    EXPECT_EQ(controls[0]->Id(), 1u);
    EXPECT_TRUE(ModelNeedsAnimate(model, true));
    ModelStopAllAnimations(model);
    ModelUpdate(0, 0.1f, 0.1f);  // sampled once more, then gone
    EXPECT_FALSE(model->HasControls());
    EXPECT_FALSE(ModelNeedsAnimate(model, true));
    model->UnregisterNotifier(&notifier);
}

// The two single-animation models give the expected pose of each bone. All three start together
// and take the same 0.3 s step, so their samples belong to the same moment and can be compared
// directly.
TEST_F(ModelAnimPlayTest, AMaskedLayerMovesOnlyTheBonesOfItsMask) {
    CModel* idle = Create();
    CModel* spin = Create();
    CModel* both = Create();
    idle->PlayAnimation(0, Request("idle"));
    spin->PlayAnimation(0, Request("spin"));
    both->PlayAnimation(0, Request("idle"));
    both->PlayAnimation(1, Request("spin"));
    const uint64_t upper = Tok("upper");  // the sample's mask: the head only
    // Set after the play on layer 1, since it is that play which makes the layer. Layer 0 has no
    // mask and goes on driving the whole skeleton.
    both->SetLayerBoneMask(1, 1, &upper);
    ModelUpdate(0, 0.3f, 0.3f);
    const std::vector<KitTransform> a = Local(idle), b = Local(spin), c = Local(both);
    ASSERT_EQ(c.size(), 3u);
    ExpectSameTransform(c[0], a[0], "root follows idle");
    ExpectSameTransform(c[1], a[1], "spine follows idle");
    ExpectSameTransform(c[2], b[2], "head follows spin");
    EXPECT_GT(std::fabs(a[2].orientation[0] - b[2].orientation[0]), 1e-3f);  // the two really differ
}

TEST_F(ModelAnimPlayTest, ABoneRedirectCopiesTheControlsOwnSampleOfOneBoneOntoAnother) {
    CModel* spin = Create();
    CModel* mixed = Create();
    spin->PlayAnimation(0, Request("spin"));
    IModelAnimControl* idle = nullptr;
    IModelAnimControl* spun = nullptr;
    ModelAnimPlayDesc request = Request("idle");
    // Keeps the play of spin that follows from fading idle out. Without it the layer would not
    // hold two lasting controls, and the check that the head is a blend would lose its meaning.
    // The flag is added to those Init set.
    request.flags |= ANIM_PLAY_NO_FADE;
    mixed->PlayAnimation(0, request, &idle);
    mixed->PlayAnimation(0, Request("spin"), &spun);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spun, nullptr);
    // The head takes spin's head alone, not the blend of the two; the root
    // takes spin's head; out-of-range records are ignored.
    auto* base = static_cast<ModelAnimControlBase*>(spun->Real());
    // The arguments are the bone written and the bone read: (0, 2) puts spin's sample of bone 2 on
    // bone 0. In (7, 1) the target 7 lies outside the three-bone skeleton, so that record has no
    // effect.
    base->AddBoneRedirect(0, 2);
    base->AddBoneRedirect(7, 1);
    ModelUpdate(0, 0.3f, 0.3f);
    const std::vector<KitTransform> alone = Local(spin), redirected = Local(mixed);
    ASSERT_EQ(redirected.size(), 3u);
    ExpectSameTransform(redirected[0], alone[2], "root takes spin's head");
    EXPECT_GT(std::fabs(redirected[2].orientation[0] - alone[2].orientation[0]), 1e-4f);  // the head is a blend
}

TEST_F(ModelAnimPlayTest, MissingAnimationsNotifyAndFallbacksPlayUnderTheRequestedName) {
    CModel* model = Create();
    PlayNotifier notifier;
    model->RegisterNotifier(&notifier);
    ModelAnimPlayDesc missing = Request("nothing");
    missing.flags = ANIM_PLAY_NOTIFY_MISSING;
    // Starts at a value no failed play would leave by chance, so the 0 expected below shows that a
    // play which finds nothing still writes the id.
    uint32_t id = 7;
    model->PlayAnimation(0, missing, &id);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(notifier.missing, std::vector<uint64_t>{Tok("nothing")});

    const uint64_t fallbacks[] = {Tok("absent"), Tok("spin")};
    // The list is tried in order: no file holds absent, so spin is taken. The call names no model,
    // so the list is not tied to the one created here.
    AnimFallbackSet(fallbacks, 2, Tok("dance"));
    uint64_t got[1] = {};
    // Two fallbacks are stored but the buffer has room for one, and the answer is 1: the count is
    // limited to the room given.
    EXPECT_EQ(AnimFallbackGet(got, 1, Tok("dance")), 1u);
    IModelAnimControl* control = nullptr;
    model->PlayAnimation(0, Request("dance"), &control);
    ASSERT_NE(control, nullptr);
    // The control goes by the name that was asked for, although the length checked next is that of
    // the fallback it really plays.
    EXPECT_EQ(control->Token(), Tok("dance"));
    EXPECT_EQ(control->GetLoopDuration(), 1.5);  // spin's length
    model->UnregisterNotifier(&notifier);
}

TEST_F(ModelAnimPlayTest, APlayBeforeTheSkeletonStartsOnceTheModelHasLoaded) {
    CModel* model = Create(0);
    ASSERT_FALSE(model->IsLoaded());
    PlayNotifier notifier;
    model->RegisterNotifier(&notifier);
    IModelAnimControl* control = nullptr;
    // A control is handed out at once even though nothing can be sampled yet. The caller may keep
    // this pointer: it is the same one that is asked for its state after the load.
    model->PlayAnimation(0, Request("spin"), &control);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsPending());
    EXPECT_EQ(notifier.played, (std::vector<std::pair<uint32_t, bool>>{{0, true}}));
    control->SetWeight(0.5f);  // recorded, replayed on the real control
    // Each round delivers the finished reads and then updates with a step of 0, which lets the
    // load go on without moving any animation time.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoaded();
    }));
    // The first step with a length after the load. By its end the waiting control has been tied to
    // a real one and the model has taken a sampled pose.
    ModelUpdate(0, 0.2f, 0.2f);
    EXPECT_TRUE(control->IsResolved());
    EXPECT_FALSE(control->IsPending());
    EXPECT_EQ(control->GetWeight(), 0.5f);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_SAMPLED_POSE);
    model->UnregisterNotifier(&notifier);
}

// A play asked for while the model loads names an animation no file holds:
// once it is given up the model has no live control, and its bones show in
// the rest pose instead of staying hidden for a first pose that never comes.
TEST_F(ModelAnimPlayTest, APlayOfAnAnimationTheLoadedModelLacksLeavesItsBonesShown) {
    CModel* model = Create(0);
    ASSERT_FALSE(model->IsLoaded());
    model->PlayAnimation(0, Request("nothing"));
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoaded();
    }));
    // Several frames, each with an update and a direct animate pass, so that the play is given up
    // and the bones get a pose whichever of the two does the work.
    for (int frame = 0; frame < 3; ++frame) {
        ModelUpdate(0, 0.1f, 0.1f);
        ModelAnimate(model, false);
    }
    TArray<IModelAnimControl*> controls;
    model->GetLayerControls(0, &controls);
    EXPECT_EQ(controls.Count(), 0u);
    // With no bones the loop below would pass without checking anything, so a skeleton and one
    // mask entry for each of its bones are required first.
    ASSERT_GT(model->GetBoneCount(), 0u);
    ASSERT_EQ(model->m_boneMask.Count(), model->GetBoneCount());
    for (uint32_t bone = 0; bone < model->GetBoneCount(); ++bone)
        EXPECT_TRUE(model->IsBoneMasked(static_cast<int32_t>(bone))) << bone;
}

TEST_F(ModelAnimPlayTest, TheRandomRateOnlyTakesTableRates) {
    CModel* model = Create();
    model->PlayAnimation(0, Request("idle"));
    model->SetRandomRate(true);
    std::set<float> seen;
    // 300 steps of 1/30 s make ten seconds, in which at least two different rates must turn up.
    // The rate is looked up by exact comparison, so a value between two table rates would be
    // caught.
    for (int frame = 0; frame < 300; ++frame) {
        ModelUpdate(0, 1.0f / 30, 1.0f / 30);
        const float rate = model->GetAnimationRate();
        EXPECT_NE(std::find(std::begin(MODEL_RANDOM_RATES), std::end(MODEL_RANDOM_RATES), rate),
                  std::end(MODEL_RANDOM_RATES))
            << rate;
        seen.insert(rate);
    }
    EXPECT_GE(seen.size(), 2u);
    // Setting a rate by hand also switches the random rate off; otherwise the next change would
    // overwrite the caller's 1.5.
    model->SetAnimationRate(1.5f);
    EXPECT_FALSE(model->GetRandomRate());
}

TEST_F(ModelAnimPlayTest, SixtyFourModelsAnimateInJobsWithTheFrameSync) {
    constexpr int MODELS = 64;
    constexpr int FRAMES = 3;
    std::vector<CModel*> jobbed, inline_;
    for (int i = 0; i < MODELS; ++i) {
        // Each round makes a pair of models with the same request, one animated by jobs and one on
        // the calling thread. The index i therefore names matching models in both lists.
        for (auto* list : {&jobbed, &inline_}) {
            CModel* model = Create();
            // Every third pair plays spin and the others idle, at speeds from 1.00 to 1.63, so
            // models swapped between jobs would show up as different poses.
            model->PlayAnimation(0, Request(i % 3 ? "idle" : "spin", 1.0f + 0.01f * static_cast<float>(i)));
            // Half of the 64 pairs ask for a second pass. The mark is set on the inline models
            // too, but only the queued ones are counted below.
            model->m_hasSecondPassEffects = i % 2 == 0;
            list->push_back(model);
        }
    }
    // Clears the counts just before the frames, so that passes run earlier do not add to the
    // totals.
    ModelAnimResetJobStats();
    for (int frame = 0; frame < FRAMES; ++frame) {
        for (int i = 0; i < MODELS; ++i) {
            // Time is advanced on the calling thread before the job is queued, which leaves only
            // the pose to the job. Both lists get the same step, so any difference comes from the
            // way the pose was made.
            ModelAnimAdvance(jobbed[i], 1.0f / 30, false);
            ModelQueueAnimateJob(jobbed[i]);
            ModelAnimAdvance(inline_[i], 1.0f / 30, false);
            ModelAnimate(inline_[i], false);
        }
        // Ends the frame's jobs. It has to come before the next round advances the same models and
        // before their bones are read.
        ModelAnimFrameSync();
    }
    const ModelAnimJobStats stats = ModelAnimGetJobStats();
    EXPECT_EQ(stats.animateJobs, static_cast<uint32_t>(MODELS * FRAMES));
    EXPECT_EQ(stats.secondPassModels, static_cast<uint32_t>(MODELS / 2 * FRAMES));
    EXPECT_EQ(stats.largestBatch, 4u);
    // 32 models in batches of 4 make 8 jobs a frame, 24 over three frames. The animate jobs are
    // not batched this way: 64 models times 3 frames give 192.
    EXPECT_EQ(stats.secondPassJobs, static_cast<uint32_t>(MODELS / 2 / 4 * FRAMES));
    for (int i = 0; i < MODELS; ++i)
        for (int bone = 0; bone < 3; ++bone) {
            Coord3f a{}, b{};
            ASSERT_TRUE(jobbed[i]->GetWorldBonePosition(bone, &a));
            ASSERT_TRUE(inline_[i]->GetWorldBonePosition(bone, &b));
            EXPECT_NEAR(a.x, b.x, 1e-5f);
            EXPECT_NEAR(a.y, b.y, 1e-5f);
            EXPECT_NEAR(a.z, b.z, 1e-5f);
        }
}

TEST_F(ModelAnimPlayTest, TheDataSourceResolvesKeysThroughBanksAndFallbacks) {
    // The model stays unloaded on purpose for the one call below, which must answer false rather
    // than look through banks it does not have.
    CModel* loading = Create(0);
    uint64_t key = Tok("idle"), resolvedKey = 0;
    int32_t index = 0;
    CModelFile* bank = nullptr;
    EXPECT_FALSE(loading->FindAnimations(1, &key, &resolvedKey, &index, &bank, 0));  // no skeleton yet

    CModel* model = Create();
    const uint64_t fallback = Tok("spin");
    AnimFallbackSet(&fallback, 1, Tok("dance"));
    const uint64_t keys[3] = {Tok("idle"), Tok("dance"), Tok("nothing")};
    uint64_t resolved[3] = {};
    int32_t indices[3] = {};
    CModelFile* banks[3] = {};
    // The four arrays run in parallel. A key answered by a fallback comes back as the fallback's
    // key (dance becomes spin, index 1), while one that nothing answers keeps its own key with
    // index -1 and a null bank. The call as a whole still succeeds.
    ASSERT_TRUE(model->FindAnimations(3, keys, resolved, indices, banks, 0));
    CModelFile* root = model->m_animationBanks->file;
    EXPECT_EQ(resolved[0], Tok("idle"));
    EXPECT_EQ(resolved[1], Tok("spin"));
    EXPECT_EQ(resolved[2], Tok("nothing"));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(banks[0], root);
    EXPECT_EQ(banks[1], root);
    EXPECT_EQ(banks[2], nullptr);

    ModelAnimEntry entry;
    // One name can stand for a compound. Its slots are start, loop and end, so idlespin gives idle
    // as the start, spin as the loop and no end.
    ASSERT_TRUE(model->FindBankAnimation(root, Tok("idlespin"), Tok("idlespin"), &entry, false));
    EXPECT_TRUE(entry.compound);
    EXPECT_EQ(entry.animations[0]->token, Tok("idle"));
    EXPECT_EQ(entry.animations[1]->token, Tok("spin"));
    EXPECT_EQ(entry.animations[2], nullptr);
    EXPECT_NE(entry.controlId, 0u);
    EXPECT_FALSE(model->FindBankAnimation(root, Tok("nothing"), 0, &entry, false));

    const ModelVisTrackDataV33 tracks[2] = {};
    // The list is kept under the key 9, so a second request returns the same pointer. Asking for
    // zero tracks gives null even though a list for that key exists.
    const int32_t* bones = model->GetVisTrackBones(9, 2, tracks);
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(model->GetVisTrackBones(9, 2, tracks), bones);  // cached
    EXPECT_EQ(model->GetVisTrackBones(9, 0, tracks), nullptr);
    EXPECT_FALSE(model->HasStreaks() || model->HasClouds() || model->HasLightning());
}

TEST_F(ModelAnimPlayTest, APlayAnsweredByABankStillLoadingWaitsForIt) {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuildWalker(&builder, &content);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    // Puts the image in the table that the test's file reads are answered from, so the bank can be
    // loaded by name like a file on disk.
    CModelTestFiles::s_files[u"walker.tmdl2"] = std::vector<uint8_t>(bytes.begin(), bytes.end());

    CModel* model = Create();
    EXPECT_FALSE(model->AnimateIsNeeded(Tok("walk"), false));
    // Adding the bank only starts its read. The entry is linked behind the root's own at once, but
    // it counts as pending and cannot be sampled yet.
    model->AddAnimationBank(u"walker.tmdl2");
    ASSERT_NE(model->m_animationBanks->next, nullptr);
    EXPECT_EQ(model->m_pendingBanks.Count(), 1u);
    IModelAnimControl* control = nullptr;
    model->PlayAnimation(0, Request("walk"), &control);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsPending());
    // The waiting control is of the deferred kind, because a bank that is still loading might hold
    // the animation. A name missing from banks that are all loaded gives no control, as the test
    // of missing animations shows.
    EXPECT_STREQ(control->TypeName(), "Smart Deferred");
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->m_animationBanks->next->file->IsReady();
    }));
    // The first update after the bank is ready clears the pending entry and resolves the control.
    // Its 0.25 s counts as well: two such steps at 12 units a second give the 6 units below.
    ModelUpdate(0, 0.25f, 0.25f);
    EXPECT_EQ(model->m_pendingBanks.Count(), 0u);
    EXPECT_TRUE(control->IsResolved());
    EXPECT_EQ(control->GetMoveSpeed(), 12.0f);  // walk's
    ModelUpdate(0, 0.25f, 0.25f);
    // Started when the bank became ready, before both steps: 12 units a second.
    EXPECT_NEAR(model->m_localPose->transforms[0].position[0], 6.0f, 1e-4f);

    model->RemoveAnimationBank(u"walker.tmdl2");
    EXPECT_EQ(model->m_animationBanks->next, nullptr);
    model->RemoveAnimationBank(u"absent.tmdl2");  // nothing to remove
}

TEST_F(ModelAnimPlayTest, BanksComeFromAnImageInMemoryAndFromTheRootFilesImports) {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuildWalker(&builder, &content);
    TArray<uint8_t> walker;
    ModelFileWrite(content, PACK_BITNESS_32, &walker);
    CModelTestFiles::s_files[u"walker.tmdl2"] = std::vector<uint8_t>(walker.begin(), walker.end());
    // The root file imports the walker, and names an empty entry that is
    // skipped.
    CModelTestFiles::s_files[u"importer.tmdl2"] = ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b,
                                                                                      ModelFileContent& c) {
        auto* anim = Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM);
        // Counts both entries, the second of which has an empty name. Only one bank is expected
        // later, so the empty entry must neither be read nor listed.
        anim->bank->importsCount = 2;
        anim->bank->imports = b.New<ModelAnimationImportDataV33>(2);
        anim->bank->imports[0].filename = b.Wide(u"walker.tmdl2");
        anim->bank->imports[1].filename = b.Wide(u"");
    });
    // Waits until each bank of the model, the root's own included, is ready. The result is false
    // if the wait gives up, so callers assert it before they play anything.
    auto settle = [](CModel* model) {
        return TestWaitUntil([&] {
            CModelTestFiles::FinishReads();
            ModelUpdate(8, 0.0f, 0.0f);
            for (ModelBankEntry* bank = model->m_animationBanks; bank; bank = bank->next)
                if (!bank->file->IsReady())
                    return false;
            return true;
        });
    };
    // Starts at the second entry, because the first is the model's own root file and not an added
    // bank.
    auto bankNames = [](CModel* model) {
        std::vector<std::u16string> names;
        for (ModelBankEntry* bank = model->m_animationBanks->next; bank; bank = bank->next)
            names.emplace_back(bank->name.Data());
        return names;
    };

    CModel* fromImage = Create();
    {
        // The caller's buffer goes away at once: the bank reads a copy.
        TArray<uint8_t> image = walker;
        fromImage->AddAnimationBank(image.Data(), image.Count());
        std::fill(image.begin(), image.end(), uint8_t{0});
    }
    ASSERT_TRUE(settle(fromImage));
    const std::vector<std::u16string> names = bankNames(fromImage);
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 matches only at the very start, so this checks the prefix and leaves
    // the number behind it open.
    EXPECT_EQ(names[0].rfind(u"unnamed (", 0), 0u);
    EXPECT_TRUE(fromImage->AnimateIsNeeded(Tok("walk"), false));
    IModelAnimControl* control = nullptr;
    fromImage->PlayAnimation(0, Request("walk"), &control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetMoveSpeed(), 12.0f);
    // A second image bank gets the next number.
    fromImage->AddAnimationBank(walker.Data(), walker.Count());
    const std::vector<std::u16string> two = bankNames(fromImage);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    // The generated name works for removal like a file name. Only the bank of that name goes, and
    // the other keeps its own name and is not renumbered.
    fromImage->RemoveAnimationBank(two[0].c_str());
    EXPECT_EQ(bankNames(fromImage), std::vector<std::u16string>{two[1]});

    auto* importer = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{u"importer.tmdl2", MODEL_LOAD_SYNCHRONOUS}));
    // Made without the fixture's Create, which knows only the box, so the model is added to the
    // fixture's list by hand.
    m_models.push_back(importer);
    importer->AddDefaultAnimationBanks();
    EXPECT_EQ(bankNames(importer), std::vector<std::u16string>{u"walker.tmdl2"});
    ASSERT_TRUE(settle(importer));
    // Cleared first, so that the check after the play cannot be satisfied by the control left from
    // the other model.
    control = nullptr;
    importer->PlayAnimation(0, Request("walk"), &control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetMoveSpeed(), 12.0f);
    // A root file without imports adds nothing.
    CModel* plain = Create();
    plain->AddDefaultAnimationBanks();
    EXPECT_EQ(plain->m_animationBanks->next, nullptr);
}

TEST_F(ModelAnimPlayTest, AnAnimatedModelPlaysTheReferencePoseFirstUnlessAskedNotTo) {
    // idle renamed to the reference pose.
    CModelTestFiles::s_files[u"posed.tmdl2"] =
        ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& c) {
            Mutable<ModelFileAnimationV25>(c, MODEL_CHUNK_ANIM)->bank->animations[0]->token = Tok("ReferencePose");
        });
    struct Case {
        const char16_t* file;
        uint32_t loadFlags;
        bool plays;
        bool missing;  // the model notes that no file holds it
    };
    // A missing pose is noted only where one was looked for. The box row tries and fails, while
    // the last two rows never look, so the flag stays clear although nothing plays there either.
    const Case cases[] = {
        {u"posed.tmdl2", 0, true, false},
        {u"box.tmdl2", 0, false, true},
        {u"posed.tmdl2", 0x200, false, false},  // plays asked for at load
        {u"posed.tmdl2", 0x400, false, false},  // no reference pose
    };
    for (const Case& c : cases) {
        // Names the case by the first letter of its file, since a char16_t string does not print
        // as text on the narrow message stream.
        SCOPED_TRACE(testing::Message() << (c.file[0] == u'p' ? "posed" : "box") << " flags " << c.loadFlags);
        auto* model = static_cast<CModel*>(
            ModelCreateFromFile(ModelCreateDesc{c.file, MODEL_LOAD_SYNCHRONOUS | c.loadFlags}));
        m_models.push_back(model);
        ASSERT_TRUE(model->IsLoadFinalized());
        ASSERT_NE(model->m_animc, nullptr);  // made by the load
        TArray<IModelAnimControl*> controls;
        model->GetLayerControls(0, &controls);
        ASSERT_EQ(controls.Count(), c.plays ? 1u : 0u);
        if (c.plays) {
            EXPECT_EQ(controls[0]->Token(), Tok("ReferencePose"));
        }
        EXPECT_EQ((model->m_flags & MODEL_FLAG_NO_FIRST_ANIMATION) != 0, c.missing);
        // Holds for all four rows: the model is on the per-frame list even when the load started
        // no play.
        EXPECT_TRUE(ModelIsOnAnimateList(model));
        // One mask byte a bone, for the first pose taken at once.
        ASSERT_EQ(model->m_boneMask.Count(), model->GetBoneCount());
    }
}

TEST_F(ModelAnimPlayTest, SmallSwitchesOfTheModelAndTheModule) {
    CModel* model = Create();
    model->SetSnapFade(true);
    EXPECT_TRUE(model->GetSnapFade());
    model->SetSnapFade(false);
    EXPECT_FALSE(model->GetSnapFade());

    struct Lod {
        float a, b, d, factor, error;
    };
    // In the third row d is smaller than both a and b, and in the last row both are 0; each of
    // these expects an error of exactly 0.
    const Lod lods[] = {{100, 200, 250, 1, 0.5f}, {100, 50, 150, 2, 1.0f}, {100, 200, 50, 1, 0.0f}, {0, 0, 10, 1, 0.0f}};
    for (const Lod& k : lods) {
        ModelAnimSetLodError(model, k.a, k.b, k.d, k.factor);
        EXPECT_FLOAT_EQ(model->m_animationError, k.error) << k.a << " " << k.b << " " << k.d;
    }
    ModelAnimSetLodError(model, 0, 0, 0, 1);

    const Coord3f wind{1, 2, 3};
    ModelSetWindForce(wind);
    Coord3f got{};
    ModelGetWindForce(&got);
    EXPECT_EQ(got.y, 2.0f);
    // The wind force belongs to the module and not to this model, so it is put back to zero lest
    // it reach the tests that run afterwards.
    ModelSetWindForce({0, 0, 0});

    // A model queued for a synchronous pass is animated by the next update
    // even when it is not on the per-frame list.
    model->PlayAnimation(0, Request("idle"));
    ModelUpdate(0, 0.5f, 0.5f);
    const uint32_t frame = model->m_lastAnimatedFrame;
    ModelQueueSynchronousAnimate(model);
    // Queues the same model a second time, so the run below also covers a duplicate request.
    ModelQueueSynchronousAnimate(model);
    ModelRunSynchronousAnimates();
    EXPECT_EQ(model->m_lastAnimatedFrame, ModelFrameNumber());
    EXPECT_GE(model->m_lastAnimatedFrame, frame);
}

// The pick is (counter + 1) % (variantCount + 1), and a pick equal to variantCount means the
// animation itself. For token 1 from counter 0, 1 % 2 = 1 gives itself at index 0, then 2 % 2 = 0
// gives its variant at index 1.
TEST(ModelAnimBankTest, VariantsRotateOnOneSharedCounter) {
    ModelAnimationDataV33 a{}, b{}, c{};
    a.token = 1;
    a.variantCount = 1;
    // Variant indices are positions in the bank's animation array, so 1 means b, whose token is 2.
    a.variantIndices[0] = 1;
    b.token = 2;
    c.token = 3;
    c.variantCount = 2;
    c.variantIndices[0] = 0;
    c.variantIndices[1] = 1;
    ModelAnimationDataV33* animations[3] = {&a, &b, &c};
    ModelFileAnimationBankV25 bank{};
    bank.animations = animations;
    bank.animationsCount = 3;
    // The counter outlives a single bank, so lookups made by other tests would shift the sequences
    // expected here.
    BankResetVariantCounter();
    // One variant: the animation itself, then the variant, and so on.
    const int32_t alternating[] = {0, 1, 0, 1};
    for (int32_t expected : alternating)
        EXPECT_EQ(BankFindAnimation(bank, 1), expected);
    // This lookup also takes the counter from 4 to 5. Without it the next sequence would begin
    // with 5 % 3 = 2, the animation itself, instead of 0.
    EXPECT_EQ(BankFindAnimation(bank, 2), 1);  // no variants: itself (the counter still moves)
    // Two variants from counter 5: (5 + 1) % 3 = 0, then 1, then 2 (itself).
    const int32_t cycling[] = {0, 1, 2, 0};
    for (int32_t expected : cycling)
        EXPECT_EQ(BankFindAnimation(bank, 3), expected);
    EXPECT_EQ(BankFindAnimation(bank, 4), -1);
}

TEST(ModelAnimToolTest, PlayPrintsTheWalkingBoxsBonesAtEachTime) {
    CTestTempFolder folder;
    const std::string tool = VL_MODEL_TOOL;
    const std::string box = folder.Path() + "/box.tmdl2";
    // Writes the sample file that the play commands below read, so it has to run first.
    TestCommandOutput(tool + " sample " + box);
    const std::string out = TestCommandOutput(tool + " play " + box + " walk --times 0,0.25,0.5");
    for (const char* line : {"t=0.000\n  bone 0: 0.000 0.000 0.000\n  bone 1: 0.000 0.000 -10.000\n",
                             "t=0.250\n  bone 0: 3.000 0.000 0.000\n  bone 1: 3.000 0.000 -10.000\n"
                             "  bone 2: 3.000 0.000 -20.000\n",
                             "t=0.500\n  bone 0: 6.000 0.000 0.000\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The message goes to the error stream, so 2>&1 is needed to have it in the captured text.
    const std::string missing = TestCommandOutput(tool + " play " + box + " fly --times 0 2>&1");
    EXPECT_NE(missing.find("has no animation fly"), std::string::npos) << missing;
    // The times go back from 0.5 to 0.25, which the command refuses instead of sorting them.
    const std::string badTimes = TestCommandOutput(tool + " play " + box + " walk --times 0.5,0.25 2>&1");
    EXPECT_NE(badTimes.find("ascending"), std::string::npos) << badTimes;
}

}  // namespace

// A bone override turns the pose the layers gave once a pass: after the
// animation has gone, the passes that no longer sample keep the last
// sampled pose and turn the head as far as the sampled pass did, not twice
// as far.
TEST_F(ModelAnimPlayTest, ABoneOverrideTurnsTheLastSampledPoseOnceAPass) {
    CModel* model = Create();
    model->PlayAnimation(0, Request("idle"));
    const uint64_t head = ModelTestToken("head");
    ASSERT_TRUE(model->SetBoneOverride(head, {0, 0, 1}, 0.5f, {0, 0, 1}, 0.5f, 0.0f));
    const int32_t bone = model->GetBoneIndexByToken(head);
    // A negative index would mean that the bone was not found, and the matrices read below would
    // say nothing about the override.
    ASSERT_GE(bone, 0);
    Matrix43 turned[4];
    for (unsigned pass = 0; pass < 4; ++pass) {
        // Set before each update: once the layers have faded no play is left to call for a pass,
        // and the override would not be applied again.
        model->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
        ModelUpdate(0, 0.1f, 0.1f);
        // The pass may have run as a job, so it is brought to an end before the matrix is read.
        ModelAnimFrameSync();
        ASSERT_TRUE(model->GetWorldBoneMatrix(bone, &turned[pass]));
        // Faded only after the first matrix has been stored, so turned[0] comes from a sampled
        // pass and serves as the reference for the three that follow.
        if (!pass)
            model->FadeOutAllLayers(0.0f);
    }
    for (unsigned pass = 1; pass < 4; ++pass)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(turned[pass].m[r][c], turned[0].m[r][c], 1e-4f) << "pass " << pass << " row " << r;
}
