// The effect context and base over a recording kind: the frame walk, stops
// and kills, hosts that go inside and outside the walk, weak references,
// tracked ids as the server numbers them, suppressed records, rumble, the
// alternate rule and model files loaded once per name.

#include <gtest/gtest.h>

#include "Core/Platform/Common/Log.h"

#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;

// Each test makes records with Def and effects with Make, steps the context by hand and compares
// the shared log with an exact list of lines. The order of those lines is what most tests check,
// so a new log line in the recording kind breaks many of them at once.
class EfxBaseTest : public ::testing::Test {
protected:
    // The log outlives a test, and the comparisons are exact, so lines left by an earlier test
    // would fail the next one.
    void SetUp() override { Log().clear(); }
    // Several tests install a CWorld that lives on their own stack. It is gone by the time this
    // runs, so the pointer must be reset before the fixture's context is destroyed.
    void TearDown() override { EffectSetWorld(nullptr); }

    // The default of 1000 run frames outlasts every test here, so such an effect ends only when
    // something stops it. With stopFrames n the effect survives n stopping steps and goes in the
    // next: 0 gives one "stopping" line followed at once by "destroy", 1 gives two such lines over
    // two frames.
    const EffectDef* Def(const char16_t* name, uint32_t type = EFFECT_DEF_TYPE_AUDIO, int runFrames = 1000,
                         int stopFrames = 0, uint32_t flags = 0) {
        RecordingData* data = context.Defs().Make<RecordingData>();
        data->runFrames = runFrames;
        data->stopFrames = stopFrames;
        EffectDef def;
        def.name = name;
        def.type = type;
        def.flags = flags;
        def.typeData = data;
        return context.Defs().Add(def);
    }
    // The context owns the result, so a test that needs to know whether it still lives holds a
    // CEffectRef. Null comes back for a record the world suppresses. A tracked id of 0 means the
    // effect has none.
    CEffect* Make(const EffectDef* def, uint32_t tracked = 0, int32_t duration = 0) {
        return context.CreateEffect(def, duration, 0, 0, 0, 0, 1.0f, tracked);
    }

    // Members are destroyed in reverse order, so the context, with any effects left in it, goes
    // before these two scopes.
    CKindScope audio{EFFECT_DEF_TYPE_AUDIO};
    CKindScope model{EFFECT_DEF_TYPE_MODEL};
    CContext context;
};

TEST_F(EfxBaseTest, AFinishedEffectGoesInItsFrameAndTheWalkGoesOn) {
    // a stops in frame 1 and has no stopping phase; b runs on after it.
    Make(Def(u"a", EFFECT_DEF_TYPE_AUDIO, 1));
    Make(Def(u"b"));
    context.Update(0.016f);
    // The stop happens inside a's update, but a is not destroyed in that frame, and b still gets
    // its turn after it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"update a", "stop a", "update b"}));
    Log().clear();
    context.Update(0.016f);
    // With stopFrames 0 the first stopping step is also the last. The walk must reach b although a
    // was removed from under it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"stopping a", "destroy a", "dtor a", "update b"}));
    EXPECT_EQ(context.GetEffectCount(), 1u);
}

TEST_F(EfxBaseTest, KilledEffectsSkipTheirStoppingPhaseExceptModels) {
    // Five stopping frames, so a kill that failed to skip the phase would show as "stopping a"
    // below.
    CEffect* audioEffect = Make(Def(u"a", EFFECT_DEF_TYPE_AUDIO, 1000, 5));
    CEffect* modelEffect = Make(Def(u"m", EFFECT_DEF_TYPE_MODEL, 1000, 1));
    CEffect* fading = Make(Def(u"f", EFFECT_DEF_TYPE_AUDIO, 1000, 1));
    context.StopEffect(audioEffect, true);
    context.StopEffect(modelEffect, true);
    context.StopEffect(fading, false);
    // Drops whatever the three stops logged themselves; the next comparison is about the walk
    // alone.
    Log().clear();
    context.Update(0.016f);
    // The killed audio effect goes at once; the model and the unkilled one fade.
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy a", "dtor a", "stopping m", "stopping f"}));
    Log().clear();
    context.Update(0.016f);
    // One stopping frame each: the step before left both alive, this one ends them, in the order
    // they were made.
    EXPECT_EQ(Log(), (std::vector<std::string>{"stopping m", "destroy m", "dtor m", "stopping f", "destroy f",
                                               "dtor f"}));
}

TEST_F(EfxBaseTest, AHostThatGoesInsideTheWalkDetachesAndTheEffectGoesNextFrame) {
    // The second effect's host goes while the third one updates: the second
    // was already stepped this frame, so it goes in the next.
    auto* host = new CTestHost;
    Make(Def(u"first"));
    CEffect* second = Make(Def(u"second"));
    second->AttachToHost(host, {}, 0);
    CEffectRef ref(second);
    const EffectDef* killer = Def(u"third");
    // The record is handed out const, so the hook is set through a cast. The lambda runs again in
    // the second frame, where host is already null and the delete does nothing; without the reset
    // it would delete the host twice.
    const_cast<RecordingData*>(killer->Data<RecordingData>())->onUpdate = [&host] {
        delete host;
        host = nullptr;
    };
    Make(killer);
    Log().clear();
    context.Update(0.016f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"update first", "update second", "update third", "detach second"}));
    // The raw pointer may be read in the next line only because the reference shows that the
    // effect still lives.
    EXPECT_TRUE(ref.Get());
    EXPECT_EQ(second->GetHost(), nullptr);
    Log().clear();
    context.Update(0.016f);
    // The second effect goes at its own place in the walk, between its neighbours, and without a
    // "stopping" line.
    EXPECT_EQ(Log(), (std::vector<std::string>{"update first", "destroy second", "dtor second", "update third"}));
    EXPECT_FALSE(ref.Get());
}

TEST_F(EfxBaseTest, AHostThatGoesOutsideTheWalkTakesItsEffectsAtOnce) {
    auto* host = new CTestHost;
    CEffect* a = Make(Def(u"a"));
    CEffect* b = Make(Def(u"b"));
    a->AttachToHost(host, {}, 0);
    b->AttachToHost(host, {}, 0);
    // Two references share one effect, so clearing must reach each reference and not just the
    // first.
    CEffectRef refA(a), refB(b), copy = refA;
    Log().clear();
    delete host;
    EXPECT_FALSE(refA.Get());
    EXPECT_FALSE(refB.Get());
    EXPECT_FALSE(copy.Get());
    EXPECT_EQ(context.GetEffectCount(), 0u);
    // The effect attached last goes first.
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy b", "dtor b", "destroy a", "dtor a"}));
}

TEST_F(EfxBaseTest, ActivateRunsItsHookOnceAndAttachFlagsFollowTheChoices) {
    auto* effect = static_cast<CRecordingEffect*>(Make(Def(u"a")));
    effect->Activate();
    effect->Activate();
    EXPECT_EQ(effect->activations, 1);

    struct Case {
        bool a, b, c;
        uint32_t flags;
    };
    // The three choices add 1, 2 and 4: true, true, false gives 1 + 2 = 3, and all three give 7.
    const Case cases[] = {{false, false, false, 0}, {true, false, false, 1}, {true, true, false, 3},
                          {false, true, false, 2},  {false, false, true, 4}, {true, true, true, 7}};
    CTestHost host;
    for (const Case& c : cases) {
        // There is no Detach between the cases, so each round after the first attaches to the host
        // the effect already has.
        effect->AttachToHostFlags(&host, {}, c.a, c.b, c.c);
        EXPECT_EQ(effect->lastAttachFlags, c.flags) << c.a << c.b << c.c;
    }
    // The same host again only repeats the hook: one listener.
    EXPECT_EQ(host.list.Count(), 1u);
    EXPECT_EQ(effect->attaches, 6);
    effect->Detach();
    // One Detach undoes all six attaches, because they left a single listener. The host is a local
    // and goes before the context, so nothing may still listen to it then.
    EXPECT_EQ(host.list.Count(), 0u);
}

TEST_F(EfxBaseTest, TrackedIdsAreTheServersAndAReusedOneStopsTheHolderWithoutKill) {
    const EffectDef* def = Def(u"t", EFFECT_DEF_TYPE_AUDIO, 1000, 3);
    // Ids anywhere in 32 bits: only the ones in use are kept.
    CEffect* far = Make(def, 0xFFFFFFF0u);
    ASSERT_TRUE(far);
    EXPECT_EQ(context.GetTrackedEffect(0xFFFFFFF0u), far);
    EXPECT_EQ(context.GetTrackedCount(), 1u);

    CEffect* old = Make(def, 7);
    // The newcomer takes over id 7. The old effect drops to id 0 and stops without the kill flag,
    // so its stopping phase of 3 frames still runs.
    CEffect* replacement = Make(def, 7);
    EXPECT_EQ(context.GetTrackedEffect(7), replacement);
    EXPECT_TRUE(old->IsStopping());
    EXPECT_FALSE(old->GetFlags() & EFFECT_FLAG_KILL);
    EXPECT_EQ(old->GetTrackedId(), 0u);

    // A stop by id does kill, unlike the takeover above.
    context.StopTrackedEffect(7);
    EXPECT_TRUE(replacement->GetFlags() & EFFECT_FLAG_KILL);
    context.StopTrackedEffect(12345);  // nobody's: nothing
    // The killed effect goes in this update and frees id 7. The one left in the count is the far
    // id; the old effect is still fading but holds no id.
    context.Update(0.016f);
    EXPECT_EQ(context.GetTrackedEffect(7), nullptr);
    EXPECT_EQ(context.GetTrackedCount(), 1u);
}

// Answers come from the fields, and calls are recorded in order. By default the owner (5) differs
// from the controlled agent (1), and mode -1 stands for no mode flag. The agent ids passed in are
// ignored, so one set of fields answers for all agents.
class CWorld final : public IEffectWorld {
public:
    bool uiHides = false, rumbleAllowed = false, lod = false;
    std::vector<float> rumbles;
    std::vector<std::u16string> preloads, releases;
    uint32_t controlled = 1, owner = 5;
    bool player = true;
    int32_t mode = -1;
    uint32_t attitude = 0;
    bool UiHidesEffects() override { return uiHides; }
    bool RumbleAllowed() override { return rumbleAllowed; }
    void SetPadRumble(float v) override { rumbles.push_back(v); }
    bool EffectLodEnabled() override { return lod; }
    void PreloadModelFile(const char16_t* f) override { preloads.emplace_back(f); }
    void ReleaseModelFile(const char16_t* f) override { releases.emplace_back(f); }
    uint32_t GetControlledAgentId() override { return controlled; }
    uint32_t GetOwnerAgent(uint32_t) override { return owner; }
    bool IsPlayer(uint32_t) override { return player; }
    int32_t GetCharacterModeFlag() override { return mode; }
    uint32_t GetKeptAttitude(uint32_t) override { return attitude; }
};

// At namespace scope because the log callback is a plain function and cannot carry a pointer to
// the test.
std::vector<std::u16string> s_logged;
void CatchLog(int, const char16_t* text) { s_logged.emplace_back(text); }

TEST_F(EfxBaseTest, ASuppressedRecordMakesNothingAndLogsOnce) {
    CWorld world;
    world.uiHides = true;
    EffectSetWorld(&world);
    const EffectDef* hidden = Def(u"Hidden", EFFECT_DEF_TYPE_AUDIO, 1000, 0, EFFECT_DEF_FLAG_HIDDEN_IN_UI_MODE);
    s_logged.clear();
    // Registered around the one creation only, so lines from the set-up or the later creation are
    // not caught.
    LogRegisterCallback(&CatchLog);
    EXPECT_EQ(Make(hidden), nullptr);
    LogUnregisterCallback(&CatchLog);
    unsigned lines = 0;
    for (const std::u16string& line : s_logged)
        lines += line.find(u"Did not create effect for EffectDef 'Hidden'") != std::u16string::npos;
    EXPECT_EQ(lines, 1u);
    // The same record works again at once: the world is asked at each creation and the refusal is
    // not kept in the record.
    world.uiHides = false;
    EXPECT_NE(Make(hidden), nullptr);
}

TEST_F(EfxBaseTest, RumbleNeedsBothDevelopmentFlagsAndIsResentUntilZero) {
    CWorld world;
    EffectSetWorld(&world);
    context.StartRumble(1.0f, 0.05f);
    context.Update(0.016f);
    EXPECT_TRUE(world.rumbles.empty());
    world.rumbleAllowed = true;
    context.StartRumble(1.0f, 0.05f);
    // The first value goes out from StartRumble itself, before any update.
    ASSERT_EQ(world.rumbles.size(), 1u);
    EXPECT_EQ(world.rumbles[0], 1.0f);
    // The limit of 2000 frames, 32 seconds of 0.016, keeps the test finite if the strength never
    // becomes exactly 0.
    for (int frame = 0; frame < 2000 && context.GetRumble() != 0.0f; ++frame)
        context.Update(0.016f);
    // Sent every frame, falling, until it reached exactly 0; then no more.
    ASSERT_GT(world.rumbles.size(), 3u);
    EXPECT_EQ(world.rumbles.back(), 0.0f);
    // Compares from the second and third values on; the step from the first to the second is left
    // out. Equal neighbours are allowed.
    for (size_t i = 2; i < world.rumbles.size(); ++i)
        EXPECT_LE(world.rumbles[i], world.rumbles[i - 1]);
    const size_t sent = world.rumbles.size();
    context.Update(0.016f);
    EXPECT_EQ(world.rumbles.size(), sent);
}

TEST_F(EfxBaseTest, TheAlternateRule) {
    CWorld world;
    EffectSetWorld(&world);
    EffectDef alt;
    alt.name = u"alt";
    EffectDef def;
    // Both flags are set, so a row can be decided by the mode or, without a mode flag, by the
    // attitude.
    def.flags = EFFECT_DEF_FLAG_ALTERNATE_HOSTILE | EFFECT_DEF_FLAG_ALTERNATE_MODE;
    def.alternate = &alt;
    struct Case {
        bool lod;
        uint32_t owner;
        bool player;
        int32_t mode;
        uint32_t attitude;
        bool uses;
    };
    // The fifth row is the plain positive case, and each row above it differs from it in one
    // field, so each shows one condition that is enough to refuse.
    const Case cases[] = {
        {false, 5, true, -1, 1, false},  // the option is off
        {true, 0, true, -1, 1, false},   // no character
        {true, 1, true, -1, 1, false},   // the controlled character's own
        {true, 5, false, -1, 1, false},  // not a player
        {true, 5, true, -1, 1, true},    // hostile: bit 10
        {true, 5, true, -1, 0, false},   // friendly: bit 9 (clear)
        {true, 5, true, -1, 3, false},   // neutral: bit 9
        {true, 5, true, -1, 9, false},   // unknown attitude
        {true, 5, true, 1, 0, true},     // the mode decides: bit 8
        {true, 5, true, 0, 1, true},     // no mode flag: the attitude again
    };
    for (const Case& c : cases) {
        world.lod = c.lod;
        world.owner = c.owner;
        world.player = c.player;
        world.mode = c.mode;
        world.attitude = c.attitude;
        EXPECT_EQ(context.UsesAlternate(&def, 9), c.uses) << c.lod << c.owner << c.player << c.mode << c.attitude;
    }
    // The world still holds the last row, which gave true for agent 9, so the agent id of 0 alone
    // makes this false.
    EXPECT_FALSE(context.UsesAlternate(&def, 0));
}

// Reads typeData as the file name itself, which holds only for records like the two below that
// store the string there directly.
const char16_t* TestModelFile(const EffectDef& def) { return static_cast<const char16_t*>(def.typeData); }

TEST_F(EfxBaseTest, OneModelFileOfTwoRecordsLoadsOnceAndUnloadsOnce) {
    CWorld world;
    EffectSetWorld(&world);
    // Changes one member of a copy and sets the whole kind again, so its other hooks stay as they
    // were.
    EffectKind kind = EffectKindGet(EFFECT_DEF_TYPE_MODEL);
    kind.modelFile = &TestModelFile;
    EffectKindSet(EFFECT_DEF_TYPE_MODEL, kind);
    EffectDef a, b;
    a.type = b.type = EFFECT_DEF_TYPE_MODEL;
    a.typeData = u"Effects/Glow.model";
    b.typeData = u"Effects/Glow.model";
    context.PreloadEffectDef(&a);
    context.PreloadEffectDef(&b);
    EXPECT_EQ(world.preloads.size(), 1u);
    EXPECT_EQ(context.GetModelFileUses(u"Effects/Glow.model"), 2u);
    context.ReleaseEffectDef(&a);
    // The first release takes the count from 2 to 1, so the file stays; the second takes it to 0
    // and the world is told.
    EXPECT_TRUE(world.releases.empty());
    context.ReleaseEffectDef(&b);
    EXPECT_EQ(world.releases, (std::vector<std::u16string>{u"Effects/Glow.model"}));
    // Used again: loaded again.
    context.PreloadEffectDef(&a);
    EXPECT_EQ(world.preloads.size(), 2u);
    // Clear gives back the use that is still open, which takes the releases from 1 to 2. It runs
    // while the local record exists.
    context.Clear();
    EXPECT_EQ(world.releases.size(), 2u);
}

}  // namespace
