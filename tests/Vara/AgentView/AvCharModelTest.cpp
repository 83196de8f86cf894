// The character model: builds, the level-of-detail proxy, the swap of a
// loaded model and the per-frame fade and detail level.
#include "Vara/GraphicSettings/Gs.h"
#include "tests/Vara/AgentView/AvFixture.h"

using namespace AgentView;

namespace {

class AvCharModelTest : public avtest::AgentViewTest {
protected:
    avtest::FakeModel* Shown(uint32_t id) {
        return static_cast<avtest::FakeModel*>(View(id)->GetModelComponent().GetShownModel());
    }
    avtest::FakeModel* Loading(uint32_t id) {
        return static_cast<avtest::FakeModel*>(View(id)->GetModelComponent().GetLoadingModel());
    }
    static AvCharFacts Player(uint32_t race) {
        AvCharFacts facts;
        facts.isPlayer = facts.isPlayerLike = true;
        facts.race = race;
        return facts;
    }
};

TEST_F(AvCharModelTest, AKeepShownRebuildKeepsTheOldModelUntilTheNewOneHasLoaded) {
    context->OnCharacterLodSwitched(0);
    context->SetCharModelQuality(0);  // no full models: players get proxies
    MakeChar(1, Player(1));
    CAvCharModel& model = View(1)->GetModelComponent();
    ASSERT_EQ(model.GetEffectiveState(), AVLOD_PROXY);
    avtest::FakeModel* proxy = Shown(1);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->loadFlags, 0x41000u);
    Frame();  // the manager takes in the switch of level of detail
    ASSERT_EQ(Shown(1), proxy);

    maker.loadAtOnce = false;
    model.SetLodState(AVLOD_FULL);
    EXPECT_EQ(Shown(1), proxy);
    ASSERT_NE(Loading(1), nullptr);
    avtest::FakeModel* full = Loading(1);
    EXPECT_TRUE(full->hidden);
    Frame();
    EXPECT_EQ(Shown(1), proxy);

    full->loaded = true;
    model.AdvanceSwap(0.04f);
    EXPECT_EQ(Shown(1), full);
    EXPECT_EQ(Loading(1), nullptr);
    EXPECT_FALSE(full->hidden);
    // The effects, the equipment and the sound let the old model go when
    // they follow the swap, in the view's next frame: the sound drives the
    // new model's script from then on, and the old one's stops.
    Frame();
    EXPECT_EQ(proxy->refs, 0);
    EXPECT_TRUE(proxy->sound.stopped);
    EXPECT_EQ(proxy->sound.refs, 0);
    EXPECT_EQ(full->sound.refs, 1);
    proxy->sound.floats.clear();
    Frame();
    EXPECT_TRUE(proxy->sound.floats.empty());
    EXPECT_TRUE(full->sound.floats.count(AvSoundVar::RAW_SPEED.Bits()));
}

// The character's emblem guild (its player's guild) goes on its first
// model; a new one goes on the shown model at once, and on every model
// shown after it: the one loading behind it and a rebuilt one.
TEST_F(AvCharModelTest, TheEmblemGuildGoesOnEveryModelTheCharacterShows) {
    context->OnCharacterLodSwitched(0);
    context->SetCharModelQuality(0);
    AvCharFacts guilded = Player(1);
    guilded.emblemGuild = Guid{7, 0, 0, {}};  // the player's guild
    MakeChar(1, guilded);
    MakeChar(2, Player(1));
    EXPECT_EQ(Shown(1)->emblems, std::vector<uint32_t>{7u});
    EXPECT_EQ(Shown(2)->emblems, std::vector<uint32_t>{0u});  // no guild: the default emblem
    CAvCharModel& model = View(1)->GetModelComponent();
    avtest::FakeModel* proxy = Shown(1);
    ASSERT_NE(proxy, nullptr);
    model.SetEmblemGuild(Guid{5, 0, 0, {}});
    EXPECT_EQ(proxy->emblems.back(), 5u);

    maker.loadAtOnce = false;
    model.SetLodState(AVLOD_FULL);
    avtest::FakeModel* full = Loading(1);
    ASSERT_NE(full, nullptr);
    ASSERT_FALSE(full->emblems.empty());
    EXPECT_EQ(full->emblems.back(), 5u);
    full->loaded = true;
    full->emblems.clear();
    model.AdvanceSwap(0.04f);
    ASSERT_EQ(Shown(1), full);
    ASSERT_FALSE(full->emblems.empty());
    EXPECT_EQ(full->emblems.back(), 5u);

    maker.loadAtOnce = true;
    model.Rebuild(0);
    ASSERT_NE(Shown(1), full);
    ASSERT_FALSE(Shown(1)->emblems.empty());
    EXPECT_EQ(Shown(1)->emblems.back(), 5u);
}

TEST_F(AvCharModelTest, LodOffOrNoProxyRecordMeansTheFullModel) {
    context->SetCharModelQuality(0);
    MakeChar(1, Player(1));
    // Level of detail is off: the proxy state the manager gave acts as full.
    CAvCharModel& model = View(1)->GetModelComponent();
    EXPECT_EQ(model.GetLodState(), AVLOD_PROXY);
    EXPECT_EQ(model.GetEffectiveState(), AVLOD_FULL);
    EXPECT_EQ(Shown(1)->loadFlags, 0u);

    context->OnCharacterLodSwitched(0);
    hooks.baseModels.clear();
    context->Disconnect();
    context->Connect();
    MakeChar(2, Player(1));
    EXPECT_EQ(View(2)->GetModelComponent().GetProxyRecord(), nullptr);
    EXPECT_EQ(View(2)->GetModelComponent().GetEffectiveState(), AVLOD_FULL);
    // Without a species or base model there is nothing to build or wait for.
    EXPECT_EQ(Shown(2), nullptr);
    EXPECT_FALSE(View(2)->IsLoading());
}

TEST_F(AvCharModelTest, CreaturesBuildTheirSpeciesModelAndRankFull) {
    context->OnCharacterLodSwitched(0);
    context->SetCharModelQuality(0);
    AvCharFacts creature;
    creature.speciesModelFile = u"wolf.mdl";
    MakeChar(1, creature);
    EXPECT_EQ(View(1)->GetModelComponent().GetEffectiveState(), AVLOD_FULL);
    EXPECT_EQ(std::u16string(Shown(1)->file), u"wolf.mdl");
    EXPECT_EQ(std::u16string(View(1)->GetLodName()), u"High");
}

TEST_F(AvCharModelTest, ARaceThreeProxyIsDrawnLargerWhileTheFullModelLoads) {
    context->OnCharacterLodSwitched(0);
    maker.loadAtOnce = false;
    MakeChar(1, Player(3));
    MakeChar(2, Player(1));
    EXPECT_FLOAT_EQ(View(1)->GetModelComponent().GetProxyScale(), 1.4f);
    EXPECT_FLOAT_EQ(View(2)->GetModelComponent().GetProxyScale(), 1.0f);
    // Full state: the unloaded full model moved behind the proxy.
    ASSERT_NE(Loading(1), nullptr);
    EXPECT_EQ(Shown(1)->loadFlags, 0x41000u);
    View(1)->GetModelComponent().ApplyScale();
    View(2)->GetModelComponent().ApplyScale();
    EXPECT_NEAR(Shown(1)->Scale(), 1.4f, 1e-5);
    EXPECT_NEAR(Shown(2)->Scale(), 1.0f, 1e-5);
}

TEST_F(AvCharModelTest, DetailLevelsFollowTheCameraDistance) {
    EXPECT_EQ(AvCharModelDetailLevel(1000.0f * 1000.0f, 2), 7u);
    EXPECT_EQ(AvCharModelDetailLevel(1000.0f * 1000.0f, 1), 6u);
    EXPECT_EQ(AvCharModelDetailLevel(2400.0f * 2400.0f, 2), 6u);
    EXPECT_EQ(AvCharModelDetailLevel(3000.0f * 3000.0f, 2), 0u);
    EXPECT_EQ(AvCharModelDetailLevel(2500.0f * 2500.0f, 2), 0u);

    hooks.hasCamera = true;
    hooks.qualityPref = 2;
    MakeChar(1, {}, 1000, 0, 0);
    MakeChar(2, {}, 0, 2400, 0);
    MakeChar(3, {}, 0, 0, 3000);
    Frame();
    EXPECT_EQ(Shown(1)->detail, 7u);
    EXPECT_EQ(Shown(2)->detail, 6u);
    EXPECT_EQ(Shown(3)->detail, 0u);
}

// Players' composites: the controlled character at full resolution, the
// others at half unless the graphics settings ask for high-resolution
// character textures; one component painted a frame either way.
TEST(AvCharCompositeFlags, OnlyOtherCharactersWithoutTheHighResolutionSettingPaintAtHalf) {
    EXPECT_EQ(AvCharCompositeFlags(false), COMPOSITE_CREATE_ONE_PER_UPDATE) << "no settings";
    GsReset();
    struct Case {
        bool highRes, controlled, low;
    };
    for (const Case& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false},
                          Case{true, true, false}}) {
        GsContextGet()->SetFlag(GraphicSettings::FLAG_HIGH_RES_CHARACTER, c.highRes);
        EXPECT_EQ(AvCharCompositeFlags(c.controlled),
                  COMPOSITE_CREATE_ONE_PER_UPDATE | (c.low ? COMPOSITE_CREATE_LOW_RESOLUTION : 0u))
            << "high resolution " << c.highRes << ", controlled " << c.controlled;
    }
}

TEST_F(AvCharModelTest, TheFadeInSnapsToOneAtPointNineNineFive) {
    MakeChar(1);
    CAvCharModel& model = View(1)->GetModelComponent();
    // A new model fades in from 0.
    EXPECT_EQ(model.GetFade().value, 0.0f);
    EXPECT_EQ(Shown(1)->fade, 0.0f);
    float last = 0.0f;
    int frames = 0;
    while (model.GetFade().value < 1.0f && frames < 200) {
        Frame(0.02f);
        EXPECT_GE(model.GetFade().value, last);
        EXPECT_TRUE(model.GetFade().value == 1.0f || model.GetFade().value < 0.995f);
        last = model.GetFade().value;
        ++frames;
    }
    EXPECT_EQ(model.GetFade().value, 1.0f);
    EXPECT_EQ(model.GetFade().velocity, 0.0f);
    EXPECT_EQ(Shown(1)->fade, 1.0f);

    AvFade fade{0.1f, 0.99f, 1.0f, 0.0f};
    AvFadeStep(&fade, 0.001f);
    EXPECT_LT(fade.value, 0.995f);
}

TEST_F(AvCharModelTest, AHiddenModelStaysAtOpacityZero) {
    AvCharFacts hidden;
    hidden.modelHidden = true;
    MakeChar(1, hidden);
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    EXPECT_EQ(Shown(1)->fade, 0.0f);
    View(1)->GetModelComponent().Reveal(true);
    EXPECT_EQ(Shown(1)->fade, 1.0f);
}

// Bones answer in world space under the model's transform and back in the
// model's own space; a name that is no bone may be a named point; neither,
// or no loaded model, gives the invalid point. The attach point of name
// plates is the model's, else the top of the agent.
TEST_F(AvCharModelTest, BonesAndPointsAnswerInWorldAndInModelSpace) {
    constexpr uint64_t HEAD = Token64("head").Bits(), TAIL = Token64("tail").Bits();
    constexpr uint64_t ATTACH = 0x00000004822799C9ull;
    maker.loadAtOnce = false;
    MakeChar(1, {}, 100.0f, 50.0f, 0.0f);
    CAvCharacter* view = View(1);
    CAvCharModel& model = view->GetModelComponent();
    avtest::FakeModel* fake = static_cast<avtest::FakeModel*>(model.GetShownModel());
    if (!fake)
        fake = static_cast<avtest::FakeModel*>(model.GetLoadingModel());
    ASSERT_NE(fake, nullptr);
    fake->bones.push_back({HEAD, {0.0f, 0.0f, -120.0f}});
    EXPECT_EQ(model.FindBone(HEAD), -1) << "not loaded yet";
    SectionPoint at;
    view->GetAttachPosition(&at);
    EXPECT_FLOAT_EQ(at.z, -132.0f) << "the agent's height above its position";

    fake->loaded = true;
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(model.GetShownModel(), fake);
    EXPECT_EQ(model.FindBone(HEAD), 0);
    EXPECT_EQ(model.FindBone(TAIL), -1);
    ASSERT_TRUE(model.GetWorldPosition(HEAD, &at));
    const Coord3f expected = MathTransformPoint(fake->transform, {0.0f, 0.0f, -120.0f});
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_NEAR(at.x, 100.0f, 1e-3f) << "the bone stands over the agent";
    Coord3f local;
    ASSERT_TRUE(model.GetLocalPosition(HEAD, &local));
    EXPECT_NEAR(local.z, -120.0f, 1e-3f);
    Matrix43 bone;
    ASSERT_TRUE(model.GetLocalBoneMatrix(HEAD, &bone));
    EXPECT_NEAR(bone.m[2][3], -120.0f, 1e-3f);
    EXPECT_NEAR(bone.m[0][0], 1.0f, 1e-4f);
    EXPECT_FALSE(model.GetWorldBoneMatrix(TAIL, &bone));

    EXPECT_FALSE(model.GetWorldPosition(TAIL, &at));
    EXPECT_TRUE(std::isinf(at.x));
    fake->points[ATTACH] = {1.0f, 2.0f, 3.0f};
    view->GetAttachPosition(&at);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
}

}  // namespace
