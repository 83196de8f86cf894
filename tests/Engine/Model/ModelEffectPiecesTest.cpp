// The effect pieces of model files (cloth, clouds, lightning, soft bodies,
// streaks) and the shapes on their bones, as the effect port sees them: made
// once a build as their submodels' geometry, moved with their bones every
// pass, fed their animated channels, and released with the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelEffectLog.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// The sample's pieces on bones it has: cloth on the head and spine, the
// emitter on the head, the streak on the root with anchors on the head and
// spine, the bolt on the head with nodes on the spine and head, and the
// obstacle on the head for clouds and cloth.
void PiecesOnBones(CModelFileBuilder& b, ModelFileContent& content) {
    // The animations go first, so poses and channels come only from what a test sets up itself.
    // IdleDrivesTheHeadsEffects brings them back after calling this.
    DropAnimations(content);
    auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
    ModelClothDataV65& cloth = modl->clothData[0];
    cloth.groups[0].weights = b.New<ModelClothBoneWeightV65>(2);
    cloth.groups[0].weightsCount = 2;
    // Weights are stored as bytes. 255 reaches the effect port as 1 and 51 as 51 / 255 = 0.2,
    // which is what the cloth's create line shows.
    cloth.groups[0].weights[0] = {ModelTestToken("head"), 255};
    cloth.groups[0].weights[1] = {ModelTestToken("spine"), 51};
    cloth.obstacleIndices = b.New<uint32_t>(1);
    cloth.obstacleIndicesCount = 1;
    // The cloth names obstacle 0 by index, while clouds take it through its flag below. The one
    // obstacle therefore gives two shapes, one for each user.
    cloth.obstacleIndices[0] = 0;
    modl->obstacles[0].bone = ModelTestToken("head");
    // This replaces the flags instead of adding to them, so the obstacle is neither a scene shape
    // nor an attached one until a test asks for that.
    modl->obstacles[0].flags = MODEL_OBSTACLE_FOR_CLOUDS;
    modl->cloudData->emitters[0].bone = ModelTestToken("head");
    // The period must not be zero, or each build would log the emitter as having zero particle
    // emission.
    modl->cloudData->emitters[0].spawnPeriod = 0.5f;
    modl->streakData->streaks[0].bone = ModelTestToken("root");
    modl->streakData->anchors[0].bone = ModelTestToken("head");
    modl->streakData->anchors[1].bone = ModelTestToken("spine");
    modl->lightningData->bolts[0].bone = ModelTestToken("head");
    modl->lightningData->nodes[0].bone = ModelTestToken("spine");
    modl->lightningData->nodes[1].bone = ModelTestToken("head");
}

// A pass's sample state with an accumulator for every effect of the model.
struct PassState {
    // The state is made in two steps: Setup answers how many bytes the counts in the setup need,
    // and Build lays the accumulators out in memory the caller provides. The counts are taken
    // here, so effects and constraints that a test wants animated must be on the model before this
    // is constructed.
    explicit PassState(CModel* model) {
        setup.layerCount = 1;
        setup.boneCount = model->GetBoneCount();
        setup.sampleBoneCount = setup.boneCount;
        ModelEffectSampleSetup(model, &setup, &bones);
        // The 16 spare bytes leave room to move the start up to a 16-byte boundary.
        block.resize(state.Setup(setup) + 16);
        // Build is told the size without the spare bytes. A block starting at an address that ends
        // in 4 is used from 12 bytes further on, and the largest possible move is 15, so the
        // aligned part still fits.
        state.Build(block.size() - 16,
                    reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
    }
    // This must happen in the destructor's body. Members are destroyed in reverse order, so the
    // block would be freed before the state that was built inside it.
    ~PassState() { state.Destroy(); }
    ModelAnimSampleSetup setup{};
    ModelEffectSampleBones bones;
    CAnimSampleStateControl state;
    std::vector<uint8_t> block;
};

// Puts a recording effect port in place of the real one, so tests compare lines of text for what
// the engine asked of its effects. Objects are numbered by kind from 1 and the numbers go on
// through a test: the cloud of a second build is cloud 2.
class ModelEffectPiecesTest : public ModelSceneTest {
protected:
    void SetUp() override {
        ModelSceneTest::SetUp();
        ModelSetEffectPort(&m_effects);
    }
    void TearDown() override {
        ModelSceneTest::TearDown();
        // The port is taken away after the base has torn down, so that a release made during that
        // teardown still reaches the log.
        ModelSetEffectPort(nullptr);
    }
    // Files stay shared by name while the manager keeps them: a changed
    // sample needs a name of its own.
    CModel* LoadPieces(const std::function<void(CModelFileBuilder&, ModelFileContent&)>& more = {},
                       const char16_t* name = u"box.tmdl2") {
        return Load(
            [&](CModelFileBuilder& b, ModelFileContent& content) {
                // The common changes come first and the test's own last, so a test can overwrite
                // what PiecesOnBones has set.
                PiecesOnBones(b, content);
                // Calling an empty std::function throws, and empty is the default here.
                if (more)
                    more(b, content);
            },
            0, name);
    }
    // Gives the mask one byte for each bone, all set to 1. Tests call it before Animate when they
    // need the places of bones.
    static void ShowBones(CModel* model) {
        model->m_boneMask.SetCount(model->GetBoneCount());
        std::fill(model->m_boneMask.begin(), model->m_boneMask.end(), uint8_t{1});
    }
    // One animate pass's effect steps of dt seconds, the second pass included.
    void Pass(CModel* model, float dt) {
        // Clearing first means the log afterwards holds this pass alone, so a test can also check
        // that something did not happen.
        m_effects.log.clear();
        ModelEffectAnimatePass(model, false, dt);
        // Streak and lightning steps can be held back for the second pass, so both halves have to
        // run before the log is complete.
        ModelEffectSecondPass(model);
    }
    // Compares whole lines. "cloud 1 step 0.1 shapes 0" is not found in a log that has the same
    // line with " wind 5" at its end, and the wind test relies on this.
    bool Logged(const std::vector<std::string>& lines, const std::string& text) const {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    CEffectLog m_effects;
};

TEST_F(ModelEffectPiecesTest, EachPieceIsMadeOnceABuildAsItsSubmodelsGeometry) {
    CModel* model = LoadPieces();
    ASSERT_NE(model->m_effectc, nullptr);
    // The log names bones by index, so the expected text is built from the model's own lookup and
    // does not depend on the skeleton's order.
    const std::string head = std::to_string(model->GetBoneIndexByToken(ModelTestToken("head")));
    const std::string spine = std::to_string(model->GetBoneIndexByToken(ModelTestToken("spine")));
    // Kinds in the build's order: cloth, clouds, soft bodies, streaks, lightning.
    const std::vector<std::string> made = {
        "cloth 1 create groups 1 bones " + head + " " + spine + " weights 0:1 1:0.2 locks 1 drag 0",
        "shape 1 create type 3",
        "cloth 1 obstacle shape 1",
        "cloud 1 create",
        "cloud 1 emitter 0",
        "shape 2 create type 3",
        "cloud 1 obstacle shape 2",
        "soft body 1 create 3 vertices 3 indices bones",
        "streak 1 create 2 anchors",
        "streak 1 anchor",
        "streak 1 anchor last",
        "lightning 1 create",
        "lightning 1 bolt 1",
        "bolt 1 node 1",
        "bolt 1 node 2",
        "node 1 child node 2",
        "node 1 root",
        "lightning 1 finish",
    };
    // The filter looks at the start of each line, so the "locks 1" inside the cloth's create line
    // does not drop that line.
    std::vector<std::string> pieces;  // without the morph buffer's lock
    for (const std::string& line : m_effects.log)
        if (line.compare(0, 5, "lock ") != 0 && line.compare(0, 7, "unlock ") != 0)
            pieces.push_back(line);
    EXPECT_EQ(pieces, made);
    // One submodel for each of the five kinds of piece.
    ASSERT_EQ(model->m_effectSubmodelCount, 5u);
    const SceneFakeModel* shown = SceneFake(model->m_model);
    // Effect submodels stand at the end of the model's list. With 7 submodels of which 5 are
    // effects, k runs from 2 to 6.
    for (uint32_t k = model->m_submodelCount - model->m_effectSubmodelCount; k < model->m_submodelCount; ++k)
        EXPECT_TRUE(m_effects.IsPieceGeometry(shown->geosets[k])) << "submodel " << k;
    // The head is the first of the group's weights and also the heaviest.
    EXPECT_EQ(model->m_effectc->m_cloths[0].bone, model->GetBoneIndexByToken(ModelTestToken("head")));
    EXPECT_TRUE(model->m_hasSecondPassEffects);

    // A rebuild drops every object of the last build first.
    m_effects.log.clear();
    // Changing a permutation makes the model build its submodels again.
    model->SetPermutation(ModelTestToken("paint"), true, false);
    // The parts are listed beside their owners: the bolt and nodes of the lightning and the shapes
    // of the obstacles must go too, not just the five main objects.
    for (const char* gone :
         {"cloth 1 release", "cloud 1 release", "soft body 1 release", "streak 1 release", "lightning 1 release",
          "bolt 1 release", "node 1 release", "node 2 release", "shape 1 release", "shape 2 release"})
        EXPECT_TRUE(Logged(m_effects.log, gone)) << gone;
    // The new cloth is number 2, and each list below holds one entry again, so the rebuild
    // replaced the old pieces and did not add to them.
    EXPECT_EQ(m_effects.Lines("cloth 2 create").size(), 1u);
    EXPECT_EQ(model->m_effectc->m_clouds.Count(), 1u);
    EXPECT_EQ(model->m_effectc->m_streaks.Count(), 1u);
    EXPECT_EQ(model->m_effectc->m_lightning.Count(), 1u);
    // The log keeps its fake objects after they are released, so the loop below can look at those
    // of both builds once the model is gone.
    model->Release();
    for (const auto& object : m_effects.objects)
        EXPECT_TRUE(object->released || m_effects.log.empty()) << "object " << object->id << " outlived its model";
}

TEST_F(ModelEffectPiecesTest, MissingBonesAreLoggedAndTheirPartsLeftOut) {
    // The capture has to exist before the load, because the messages are written while the build
    // runs.
    CLogCapture log;
    CModel* model = LoadPieces(
        [](CModelFileBuilder&, ModelFileContent& content) {
            auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
            // Only the second weight is changed. The head's weight is still good, which shows that
            // one missing bone is enough to leave out the whole cloth.
            modl->clothData[0].groups[0].weights[1].token = ModelTestToken("tail");
            modl->cloudData->emitters[0].bone = ModelTestToken("tail");
            modl->streakData->anchors[0].bone = ModelTestToken("tail");
        },
        u"missing.tmdl2");
    const std::vector<std::string> lines = CLogCapture::Take();
    // Counts the lines that contain the text. Expecting exactly 1 also catches a message that is
    // repeated.
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Cloth uses bone 'tail' but it's not present in skeleton; cloth skipped"), 1);
    EXPECT_EQ(count("Emitter using invalid bone in file \"missing.tmdl2\""), 1);
    EXPECT_EQ(count("Anchor using invalid bone in file \"missing.tmdl2\""), 1);
    EXPECT_TRUE(m_effects.Lines("cloth").empty()) << "a cloth hanging from a missing bone is not made";
    // Unlike the cloth, the cloud itself stays and just has no emitters.
    EXPECT_EQ(model->m_effectc->m_clouds[0].emitters.Count(), 0u);
    // The streak keeps both anchors; only the one on a bone gets a place on
    // the streak object.
    ASSERT_EQ(model->m_effectc->m_streaks[0].anchors.Count(), 2u);
    // Slots count only the anchors that found their bone. Anchor 0 gets -1 and anchor 1 gets slot
    // 0, so an anchor's index and its slot can differ.
    EXPECT_EQ(model->m_effectc->m_streaks[0].anchors[0].slot, -1);
    EXPECT_EQ(model->m_effectc->m_streaks[0].anchors[1].slot, 0);
    // The anchor that was placed is also the last one, so the plain "streak 1 anchor" line of the
    // full sample is absent.
    EXPECT_EQ(m_effects.Lines("streak 1 anchor"), std::vector<std::string>{"streak 1 anchor last"});
    model->Release();
}

TEST_F(ModelEffectPiecesTest, AnEmitterThatNeverEmitsIsMadeAndLoggedOnceABuild) {
    CLogCapture log;
    CModel* model = LoadPieces(
        [](CModelFileBuilder&, ModelFileContent& content) {
            Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL)->cloudData->emitters[0].spawnPeriod = 0.0f;
        },
        u"silent.tmdl2");
    // The second build. The message is expected once more, and the emitter is made again, now on
    // cloud 2.
    model->SetPermutation(ModelTestToken("paint"), true, false);
    int logged = 0;
    for (const std::string& line : CLogCapture::Take())
        logged +=
            line.find("Emitter \"head\" from file \"silent.tmdl2\" has zero particle emission") != std::string::npos;
    EXPECT_EQ(logged, 2) << "one line for each of the two builds";
    EXPECT_EQ(m_effects.Lines("cloud 2 emitter").size(), 1u);
    model->Release();
}

TEST_F(ModelEffectPiecesTest, TheEmittersDetailFlagsGiveTheCloudSubmodelItsLevel) {
    // File flags as the format stores them: 0x100 low, 0x10 low and
    // medium, 0x200 medium, 0x20 high.
    struct Case {
        const char16_t* file;
        uint32_t fileFlags;
        uint32_t lod;
        bool lodMesh;
    };
    // In these cases a single level above low gives lod 2 for high or 1 for medium, together with
    // the LOD mesh flag. No flags, or flags that cover several levels, give 0 without it: 0x20 |
    // 0x200 names high and medium, so the cloud is not tied to either.
    const Case cases[] = {
        {u"none.tmdl2", 0, 0, false},
        {u"high.tmdl2", 0x20, 2, true},
        {u"medium.tmdl2", 0x200, 1, true},
        {u"lowmedium.tmdl2", 0x10, 0, false},
        {u"highlow.tmdl2", 0x20 | 0x100, 0, false},
        {u"highmedium.tmdl2", 0x20 | 0x200, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModelTestNarrow(c.file));
        CModel* model = LoadPieces(
            [&](CModelFileBuilder&, ModelFileContent& content) {
                Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL)->cloudData->emitters[0].emitterFlags = c.fileFlags;
            },
            c.file);
        // The cloud stores the index of its submodel, and this also holds when other kinds of
        // piece come before it in the list.
        const ModelSubmodel& cloud = model->m_submodelData[model->m_effectc->m_clouds[0].submodel];
        EXPECT_EQ(cloud.lod, c.lod);
        EXPECT_EQ((cloud.flags & MODEL_SUBMODEL_LOD_MESH) != 0, c.lodMesh);
        model->Release();
    }
}

TEST_F(ModelEffectPiecesTest, APassMovesThePiecesWithTheirBones) {
    CModel* model = LoadPieces();
    // Pass runs the effect steps alone and poses nothing, so the bones need their places from
    // Animate before the first one.
    ShowBones(model);
    model->Animate(false);  // the world pose
    const uint32_t cloth = model->m_effectc->m_cloths[0].submodel;
    Pass(model, 0.1f);
    for (const std::string& line :
         {"cloth 1 step submodel " + std::to_string(cloth) + " 0.1", std::string("cloud 1 emitter 0 frame 0 active 3"),
          std::string("cloud 1 step 0.1 shapes 0"), std::string("streak 1 anchor 0 frame 0 shown"),
          std::string("streak 1 enable"), std::string("streak 1 step 0.1 scale 1"), std::string("node 1 frame 0 on"),
          std::string("bolt 1 enable"), std::string("lightning 1 step 0.1")})
        EXPECT_TRUE(Logged(m_effects.log, line)) << line;
    EXPECT_EQ(m_effects.Lines("shape 1 at").size(), 1u) << "the cloth's obstacle follows the head";

    // Game code's wind reaches the emitters for one pass.
    model->AddEffectVector(5.0f, 0.0f, 0.0f);
    // The next pass expects the same line without its wind part. As whole lines are compared, wind
    // left over from this pass would fail there.
    Pass(model, 0.1f);
    EXPECT_TRUE(Logged(m_effects.log, "cloud 1 step 0.1 shapes 0 wind 5"));
    Pass(model, 0.1f);
    EXPECT_TRUE(Logged(m_effects.log, "cloud 1 step 0.1 shapes 0"));

    // Steps of a microsecond or less add up until they count.
    Pass(model, 5e-7f);
    EXPECT_TRUE(m_effects.Lines("cloud 1 step").empty());
    EXPECT_TRUE(m_effects.Lines("streak 1 step").empty());
    Pass(model, 6e-7f);
    EXPECT_EQ(m_effects.Lines("cloud 1 step"), std::vector<std::string>{"cloud 1 step 1.1e-06 shapes 0"});

    // A hidden model's effects stop emitting but keep following.
    model->SetVisible(false);
    Pass(model, 0.1f);
    // The emitter's active value goes from 3 to 2, losing its low bit, yet its frame line is still
    // written. The node likewise still gets its frame, now marked off.
    for (const char* line :
         {"cloud 1 emitter 0 frame 0 active 2", "streak 1 disable", "bolt 1 disable", "node 1 frame 0 off"})
        EXPECT_TRUE(Logged(m_effects.log, line)) << line;
    model->Release();
}

TEST_F(ModelEffectPiecesTest, AnimatedChannelsReachTheEffectsWithTheirConversions) {
    CModel* model = LoadPieces();
    PassState pass(model);
    // These counts guard the lookups below, which address accumulators by position: cloud 0 with
    // emitter 0, and streak 0 with anchor 1.
    ASSERT_EQ(pass.setup.clouds.count, 1u);
    ASSERT_EQ(pass.setup.streaks.memberCounts[0], 2u);
    CAnimSampleStateControl& state = pass.state;
    struct Case {
        const char* what;
        float age, rate;
        const char* line;
    };
    // Channel 0 is held between 0 and 60, so 75 becomes 60 and -3 becomes 0. Channel 6 is animated
    // as a rate but handed on as a period: 4 a second gives 1 / 4 = 0.25, and a rate of 0, which
    // has no reciprocal, gives the huge period 1e+38.
    const Case cases[] = {
        {"above the age limit, a rate of 4", 75.0f, 4.0f, "cloud 1 emitter 0 channels 0=60 6=0.25"},
        {"a negative age, no rate", -3.0f, 0.0f, "cloud 1 emitter 0 channels 0=0 6=1e+38"},
    };
    // With the flag set, the emitter would first be put back to the file's values, and that extra
    // line would break the exact comparison below.
    model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same accumulator serves both cases, so it is emptied each time. Otherwise the 75 of
        // the first case would be mixed with the -3 of the second.
        CCloudAccumulator* emitter = state.FindEmitterAt(0, 0);
        ASSERT_NE(emitter, nullptr);
        *emitter = {};
        emitter->Accumulate(MODEL_CLOUD_CHANNEL_AGE_SCALE, c.age, 1.0f);
        emitter->Accumulate(MODEL_CLOUD_CHANNEL_SPAWN_RATE, c.rate, 1.0f);
        m_effects.log.clear();
        ModelEffectApplyChannels(model, &state);
        EXPECT_EQ(m_effects.Lines("cloud"), std::vector<std::string>{c.line});
    }
    // A value of 3 added with weight 2 comes out as 3, not 6: the sum is divided by its total
    // weight.
    state.FindBoltAt(0, 0)->Accumulate(26, 3.0f, 2.0f);
    state.FindAnchorAt(0, 1)->Accumulate(7, 0.25f, 1.0f);
    // The UV animation of the first binding: scale u by 2 about the centre.
    const uint64_t* keys = nullptr;
    // A key packs two 32-bit numbers into 64 bits. The lookup below takes the low half first and
    // the high half second.
    ASSERT_GE(model->m_effectc->FindUvTargets(model->m_submodelToUVAnim[0].textureToken, &keys), 1u);
    ModelAnimUvEntry* uv =
        state.FindOrAddUvAnim({{static_cast<uint32_t>(keys[0]), static_cast<uint32_t>(keys[0] >> 32)}});
    uv->accumulator.Accumulate(1, 2.0f, 1.0f);
    m_effects.log.clear();
    // Texture transforms go to the scene and not to the effect port, so both logs are cleared.
    m_scene.log.clear();
    ModelEffectApplyChannels(model, &state);
    EXPECT_TRUE(Logged(m_effects.log, "bolt 1 channels 26=3"));
    EXPECT_TRUE(Logged(m_effects.log, "streak 1 anchor 1 channels 7=0.25"));
    const ModelUVAnimInput& binding = model->m_submodelToUVAnim[0];
    // Scaling about the centre gives u' = 2u - 0.5, which leaves u = 0.5 where it is. The "-0" is
    // a negative zero in the printed matrix, and the match depends on that text.
    EXPECT_TRUE(Logged(m_scene.log, "texture transform " + std::to_string(binding.submodel) + "/" +
                                        std::to_string(binding.slot) + " 2 -0 0 -0.5 / 0 1 0 0"));

    // A new play first puts every effect back to what the file gives it.
    model->m_flags |= MODEL_FLAG_RESET_EFFECTS;
    m_effects.log.clear();
    ModelEffectApplyChannels(model, &state);
    // The emitter's reset is a write of all ten channels with the file's values, while anchors and
    // bolts have a reset of their own. The accumulators still hold their values, so the test looks
    // for these lines and not for a whole log.
    for (const char* line : {"cloud 1 emitter 0 channels 0=100 1=101 2=102 3=103 4=104 5=105 6=106 7=107 8=108 9=109",
                             "streak 1 anchor 0 reset", "streak 1 anchor 1 reset", "bolt 1 reset"})
        EXPECT_TRUE(Logged(m_effects.log, line)) << line;
    model->Release();
}

TEST_F(ModelEffectPiecesTest, BoneConstraintChannelsOverrideTheirParametersUntilANewPlay) {
    CModel* model = LoadPieces();
    BoneConstraintDef def;
    def.bone = ModelTestToken("head");
    def.params[BCP_DRAG] = 0.5f;
    // The constraint has to be there before the PassState is made, as the state gets one
    // accumulator for each constraint it counts then.
    model->SetBoneConstraint(def, false);
    ASSERT_TRUE(model->HasBoneConstraints());
    PassState pass(model);
    ASSERT_EQ(pass.setup.boneConstraints.count, 1u);
    CAnimSampleStateControl& state = pass.state;
    const ModelAnimTarget target = model->m_effectc->FindBoneConstraint(def.bone);
    ASSERT_EQ(target.index, 0);
    // The play's 0.9 goes into the current parameters, while base keeps the definition's 0.5 to
    // return to.
    state.FindBoneConstraintAt(target.index)->Accumulate(BCP_DRAG, 0.9f, 1.0f);
    BoneConstraint* constraint = model->m_constraintc->constraints[0];
    model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
    ModelEffectApplyChannels(model, &state);
    EXPECT_FLOAT_EQ(constraint->current[BCP_DRAG], 0.9f);
    // A play that no longer animates the channel starts from the definition.
    *state.FindBoneConstraintAt(0) = {};
    // Emptying the accumulator is not the whole story of a new play: the flag is what makes the
    // apply step copy base back over the 0.9.
    model->m_flags |= MODEL_FLAG_RESET_EFFECTS;
    ModelEffectApplyChannels(model, &state);
    EXPECT_FLOAT_EQ(constraint->current[BCP_DRAG], constraint->base[BCP_DRAG]);
    model->Release();
}

// The pieces on bones with the sample's "idle" kept, driving the head
// emitter's spawn rate (4 a second: a period of 0.25) and the drag of the
// head's constraint (0.75), both as constant channels.
void IdleDrivesTheHeadsEffects(CModelFileBuilder& b, ModelFileContent& content) {
    PiecesOnBones(b, content);
    ModelFileAnimationBankV25* bank = Mutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM)->bank;
    // PiecesOnBones has dropped the animations, but the bank's entries can still be reached, so
    // setting the count brings them back.
    bank->animationsCount = 2;
    ModelAnimationDataV33* idle = bank->animations[0];
    // Builds a list of one track on the head. The head's token serves both uses, since the emitter
    // and the constraint are each found by their bone.
    auto channel = [&](uint32_t type, float value) {
        ModelTrackTypeDataV25 record{};
        record.type = static_cast<uint8_t>(type);
        // All bits set means no track, so the channel keeps its initial value for the whole
        // animation.
        record.trackGroupIndex = record.vectorTrackIndex = ~0u;
        record.initialValue[0] = value;
        ModelBoneTrackListV25* list = b.New<ModelBoneTrackListV25>(1);
        list->bone = ModelTestToken("head");
        list->tracks = b.New<ModelTrackTypeDataV25>(1);
        std::memcpy(list->tracks, &record, sizeof(record));
        list->tracksCount = 1;
        return list;
    };
    idle->cloudAnim = channel(MODEL_CLOUD_CHANNEL_SPAWN_RATE, 4.0f);
    idle->cloudAnimCount = 1;
    idle->bcAnim = channel(BCP_DRAG, 0.75f);
    idle->bcAnimCount = 1;
}

TEST_F(ModelEffectPiecesTest, APlayStartedBeforeTheLoadDrivesTheEffectsTheBuildMakes) {
    CModelTestFiles::s_files[u"early.tmdl2"] = ModelTestImage(PACK_BITNESS_32, IdleDrivesTheHeadsEffects);
    auto* model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{u"early.tmdl2", 0}));
    ModelAnimPlayDesc idle;
    idle.Init(ModelTestToken("idle"));
    // The play is made before the wait below has finished any read, so there are no effects yet
    // that it could be tied to.
    model->PlayAnimation(0, idle);
    // The updates pass zero time, so waiting for the load does not move the play forward.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoadFinalized();
    }));
    // The emitter's channels of one frame, as "cloud N channels ...".
    auto frame = [&] {
        m_effects.log.clear();
        ModelUpdate(0, 0.1f, 0.1f);
        // The emitter's part is cut out of each line: "cloud 1 emitter 0 channels 6=0.25" becomes
        // "cloud 1 channels 6=0.25".
        std::vector<std::string> channels;
        for (const std::string& line : m_effects.log)
            if (const size_t at = line.find(" channels "); line.compare(0, 6, "cloud ") == 0 && at != std::string::npos)
                channels.push_back(line.substr(0, line.find(" emitter")) + line.substr(at));
        return channels;
    };
    // The first frame's lines are thrown away, because a new play may first write all ten channels
    // from the file. From the second frame on only the animated one is expected.
    frame();
    const std::vector<std::string> channels = frame();
    ASSERT_FALSE(channels.empty()) << "the cloud's rate follows the play made before it existed";
    for (const std::string& line : channels)
        EXPECT_EQ(line, "cloud 1 channels 6=0.25");
    // A constraint game code gives the head after the play started takes
    // the play's drag; one on the spine goes before it in the list, and the
    // channel stays with the head's.
    const int32_t head = model->GetBoneIndexByToken(ModelTestToken("head"));
    // Looks the constraint up by bone because its position in the list changes below. The
    // component is tested first, as the model may have none.
    auto constraintOn = [&](int32_t bone) -> const BoneConstraint* {
        for (uint32_t i = 0; model->m_constraintc && i < model->m_constraintc->constraints.Count(); ++i)
            if (model->m_constraintc->constraints[i]->boneIndex == bone)
                return model->m_constraintc->constraints[i];
        return nullptr;
    };
    BoneConstraintDef headConstraint;
    headConstraint.bone = ModelTestToken("head");
    headConstraint.params[BCP_DRAG] = 0.5f;
    model->SetBoneConstraint(headConstraint, false);
    frame();
    ASSERT_NE(constraintOn(head), nullptr);
    // The play's 0.75 wins over the 0.5 of the definition, although the constraint is younger than
    // the play.
    EXPECT_FLOAT_EQ(constraintOn(head)->current[BCP_DRAG], 0.75f);
    BoneConstraintDef spine;
    spine.bone = ModelTestToken("spine");
    spine.params[BCP_DRAG] = 0.25f;
    model->SetBoneConstraint(spine, false);
    // The spine's constraint takes position 0 and pushes the head's back. A channel tied to the
    // old position would now write 0.75 to the spine, which must keep its own 0.25.
    ASSERT_EQ(model->m_constraintc->constraints[0]->boneIndex, model->GetBoneIndexByToken(spine.bone));
    frame();
    EXPECT_FLOAT_EQ(constraintOn(head)->current[BCP_DRAG], 0.75f);
    EXPECT_FLOAT_EQ(model->m_constraintc->constraints[0]->current[BCP_DRAG], 0.25f);

    // A rebuild tears the cloud down and makes another: the play drives the
    // new one.
    model->SetPermutation(ModelTestToken("paint"), true, false);
    // Thrown away for the same reason as before, since the new cloud starts from the file's
    // values.
    frame();
    const std::vector<std::string> rebuilt = frame();
    ASSERT_FALSE(rebuilt.empty());
    for (const std::string& line : rebuilt)
        EXPECT_EQ(line, "cloud 2 channels 6=0.25");
    model->Release();
}

TEST_F(ModelEffectPiecesTest, AnimationsFindTheEffectsByTheirTokens) {
    CModel* model = LoadPieces();
    CModelEffectComponent* effects = model->m_effectc;
    // A target holds two positions: index is the cloud and second its emitter. The token is the
    // emitter's bone, and a token without a match gives an index of -1.
    EXPECT_EQ(effects->FindCloud(ModelTestToken("head")).second, 0);
    EXPECT_EQ(effects->FindCloud(ModelTestToken("tail")).index, -1);
    EXPECT_EQ(effects->FindLightning(ModelTestToken("head")).index, 0);
    TArray<ModelAnimTarget> anchors;
    // The first token is the streak's bone and the second the anchor's, so the spine finds anchor
    // 1 of the streak on the root.
    effects->FindStreakAnchors(ModelTestToken("root"), ModelTestToken("spine"), &anchors);
    ASSERT_EQ(anchors.Count(), 1u);
    EXPECT_EQ(anchors[0].second, 1);
    // The data source walks streaks and anchors by key, then answers -1.
    ASSERT_TRUE(model->HasStreaks() && model->HasClouds() && model->HasLightning());
    EXPECT_EQ(model->GetStreak(ModelTestToken("root")), 0);
    // The search goes on after streak 0, and the sample has no second streak on the root.
    EXPECT_EQ(model->GetNextStreak(0, ModelTestToken("root")), -1);
    EXPECT_EQ(model->GetStreakAnchor(0, ModelTestToken("spine")), 1);
    // Starting from -2, which is neither a position nor the answer for a miss, shows that the call
    // really wrote both values.
    int32_t cloud = -2, emitter = -2;
    model->GetCloudAndEmitter(ModelTestToken("head"), &cloud, &emitter);
    EXPECT_EQ(cloud, 0);
    EXPECT_EQ(emitter, 0);
    // UV bindings by the submodel's material token.
    uint32_t uvAnim = 0, input = 0;
    const uint64_t material = model->m_submodelData[0].material->token;
    const int32_t first = model->GetUVAnim(material, &uvAnim, &input);
    // The check must stop the test here: cast to unsigned, a -1 would index far outside the
    // bindings.
    ASSERT_GE(first, 0);
    EXPECT_EQ(uvAnim, model->m_submodelToUVAnim[static_cast<uint32_t>(first)].textureToken);
    EXPECT_EQ(model->GetUVAnim(ModelTestToken("nothing"), &uvAnim, &input), -1);
    EXPECT_EQ(uvAnim, ~0u);
    model->Release();
}

TEST_F(ModelEffectPiecesTest, StopEffectsAnswersTheLongestTimeLeft) {
    CModel* bare = Load(
        [](CModelFileBuilder&, ModelFileContent& content) {
            DropAnimations(content);
            DropEffects(content);
        },
        0, u"bare.tmdl2");
    // Without effects there is nothing to wait for, but the model is still marked as stopping.
    EXPECT_EQ(bare->StopEffects(), 0.0f);
    EXPECT_NE(bare->m_flags & MODEL_FLAG_EFFECTS_STOPPING, 0u);
    bare->Release();
    CModel* model = LoadPieces();
    // Three different times with the longest in the middle, so neither the first nor the last
    // answer passes for the maximum.
    CEffectLog::Fake(model->m_effectc->m_clouds[0].object)->remaining = 2.5f;
    CEffectLog::Fake(model->m_effectc->m_streaks[0].object)->remaining = 4.0f;
    CEffectLog::Fake(model->m_effectc->m_lightning[0].object)->remaining = 1.0f;
    // Asked before StopEffects, since asking must leave the stopping flag alone and StopEffects
    // sets it.
    EXPECT_EQ(model->GetEffectsRemainingTime(), 4.0f);
    EXPECT_EQ(model->m_flags & MODEL_FLAG_EFFECTS_STOPPING, 0u);
    EXPECT_EQ(model->StopEffects(), 4.0f);
    model->Release();
}

TEST_F(ModelEffectPiecesTest, ShapesOnBonesFollowThemAndTheSceneKindRegisters) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t list;  // MODEL_ATTACHED_KINDS: none
    };
    // The scene flag wins over the attached one: with both set, the shape goes into list 0 and not
    // into list 1 as well. For the last case the list equals the number of lists, so no list
    // matches and all must be empty.
    const Case cases[] = {
        {"scene.tmdl2", MODEL_OBSTACLE_SCENE | MODEL_OBSTACLE_ATTACHED, 0},
        {"attached.tmdl2", MODEL_OBSTACLE_ATTACHED, 1},
        {"neither.tmdl2", MODEL_OBSTACLE_FOR_CLOUDS, MODEL_ATTACHED_KINDS},
    };
    SceneFakeScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Widens the name letter by letter, which works because it is plain ASCII. The narrow form
        // stays for the trace.
        const std::u16string file(c.what, c.what + std::strlen(c.what));
        CModel* model = LoadPieces(
            [&](CModelFileBuilder&, ModelFileContent& content) {
                auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
                modl->obstacles[0].flags = c.flags;
                // Cloth and clouds make shapes of their own from the same obstacle. Without them
                // shape 1 is the one on the bone, and the shape lines in the log belong to it
                // alone.
                modl->clothDataCount = 0;
                modl->cloudData = nullptr;
            },
            file.c_str());
        for (uint32_t list = 0; list < MODEL_ATTACHED_KINDS; ++list)
            EXPECT_EQ(model->m_effectc ? model->m_effectc->m_attached[list].Count() : 0u, list == c.list ? 1u : 0u);
        if (c.list == 0) {
            // Registered with the model's scene when it joins one, and when
            // the shapes are made again.
            m_effects.log.clear();
            model->SetScene(SceneOf(&scene), 0);
            EXPECT_EQ(m_effects.Lines("shape"), std::vector<std::string>{"shape 1 scene"});
            m_effects.log.clear();
            model->SetPermutation(ModelTestToken("paint"), true, false);
            // The rebuild also logs the old shape's release and the new one's creation, so
            // registering must come last.
            EXPECT_EQ(m_effects.Lines("shape").back(), "shape 2 scene");
            ShowBones(model);
            model->Animate(false);
            Pass(model, 0.1f);
            EXPECT_EQ(m_effects.Lines("shape"), std::vector<std::string>{"shape 2 at 0 0 -20 on"}) << "at the head";
        }
        model->SetScene(nullptr, 0);
        model->Release();
    }
}

TEST_F(ModelEffectPiecesTest, AStreakAimedAtAnotherModelLosesItsExtraAnchorsAndGoesWithIt) {
    // Loaded first, so its own streak is streak 1 and the shooter's is streak 2 in the log.
    CModel* target = LoadPieces();
    CModel* model = Load(
        [](CModelFileBuilder& b, ModelFileContent& content) {
            PiecesOnBones(b, content);
            auto* streaks = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL)->streakData;
            streaks->streaks[0].anchorIndices = b.New<uint32_t>(3);
            streaks->streaks[0].anchorIndicesCount = 3;
            // Gives anchors 0, 1 and 0 again: three places made from the sample's two anchors.
            for (uint32_t a = 0; a < 3; ++a)
                streaks->streaks[0].anchorIndices[a] = a % 2;
        },
        0, u"shooter.tmdl2");
    const uint64_t bones[] = {ModelTestToken("head"), ModelTestToken("spine")};
    m_effects.log.clear();
    // Two bones for three anchors leave one too many, and it is taken off the existing streak
    // object without making a new one.
    model->SetStreakAnchors(ModelTestToken("root"), target, 2, bones);
    EXPECT_EQ(m_effects.log, std::vector<std::string>{"streak 2 remove 1"});
    ASSERT_EQ(model->m_effectc->m_streaks[0].anchors.Count(), 2u);
    EXPECT_EQ(model->m_effectc->m_streaks[0].target, target);
    m_effects.log.clear();
    // The streak holds a pointer to its target, so it has to go when the target does, while the
    // model that owns it lives on.
    target->Release();
    EXPECT_TRUE(Logged(m_effects.log, "streak 2 release"));
    EXPECT_EQ(model->m_effectc->m_streaks.Count(), 0u);
    model->Release();
}

}  // namespace

namespace {

TEST_F(ModelEffectPiecesTest, ALinkedChildsLightningAndStreaksWaitForTheSecondPassOfAParentsJob) {
    // The parent has no effects, so the child's lightning and streak are number 1 in the log.
    CModel* parent = Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); }, 0,
                          u"carrier.tmdl2");
    CModel* child = LoadPieces();
    parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    ModelUpdate(0, 0.1f, 0.1f);  // both posed once
    for (const bool inJob : {false, true}) {
        SCOPED_TRACE(inJob ? "the parent's pass in a job" : "the parent's pass on the frame's thread");
        // Gives the pass its 0.1 seconds, which the step lines below repeat.
        ModelAnimAdvance(parent, 0.1f, false);
        m_effects.log.clear();
        ModelAnimate(parent, inJob);
        // On the frame's thread both steps happen at once, 1 + 1 = 2. In a job there are none
        // until the sync.
        const size_t during = m_effects.Lines("lightning 1 step").size() + m_effects.Lines("streak 1 step").size();
        EXPECT_EQ(during, inJob ? 0u : 2u) << "in a job another model's pose may still be moving";
        ModelAnimFrameSync();
        // Checked in both cases: a step already taken on the frame's thread must not be taken
        // again by the sync, and one that was held back must arrive with its full time.
        EXPECT_EQ(m_effects.Lines("lightning 1 step"), std::vector<std::string>{"lightning 1 step 0.1"});
        EXPECT_EQ(m_effects.Lines("streak 1 step"), std::vector<std::string>{"streak 1 step 0.1 scale 1"});
    }
    child->Release();
    parent->Release();
}

}  // namespace
