// The audio, compound, spawner and model effects over the context, with a
// recording audio engine and model maker: durations, detached sounds,
// records without what they need, the compound's lists and timing, the
// spawner's one child a frame, model durations from the animation, fades
// and the budget's culling.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "tests/Vara/AgentView/AvAgentFake.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;
using AgentView::IAvAudioScript;

// Counts references without ever deleting itself, because CAudio owns it; a test can still read it
// after the effect has let go. The count starts at 1 for the reference handed to the creator, so 0
// means that everything was given back.
class CScript final : public IAvAudioScript {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void SetFloat(uint64_t name, float value) override { floats.push_back({name, value}); }
    int refs = 1;
    bool stopped = false;
    // Compared by address only, to tell the host's emitter from the effect's own.
    void* emitter = nullptr;
    // Kept in order of arrival, so tests can check both the last value and how many came through.
    std::vector<std::pair<uint64_t, float>> floats;
};

// Release only sets a mark. CAudio or CHost owns the object, so the mark can be read afterwards.
class CEmitter final : public IEffectEmitter {
public:
    void SetPosition(const Coord3f& p) override { position = p; }
    void Release() override { released = true; }
    Coord3f position{};
    bool released = false;
};

// Owns all it hands out until the test ends. The vectors hold pointers, so when they grow the
// emitters and scripts stay at the addresses the effects already have.
class CAudio final : public IEffectAudio {
public:
    IEffectEmitter* CreateEmitter() override {
        emitters.push_back(std::make_unique<CEmitter>());
        return emitters.back().get();
    }
    IAvAudioScript* CreateScript(const char16_t*, IEffectEmitter* emitter) override {
        scripts.push_back(std::make_unique<CScript>());
        scripts.back()->emitter = emitter;
        return scripts.back().get();
    }
    // Moves a playing script to another emitter, which is how a detached sound carries on without
    // a second script. The cast holds because CreateScript is the one source of scripts here.
    void AttachScript(IAvAudioScript* script, IEffectEmitter* emitter) override {
        static_cast<CScript*>(script)->emitter = emitter;
    }
    void StopScript(IAvAudioScript* script) override { static_cast<CScript*>(script)->stopped = true; }
    std::vector<std::unique_ptr<CEmitter>> emitters;
    std::vector<std::unique_ptr<CScript>> scripts;
};

// Tells its listeners in the destructor's body, where the list and the emitter are still alive.
// Effects attached to a local host therefore hear of its end before the fixture clears the
// context.
class CHost final : public IEffectHost {
public:
    ~CHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* n) override { list.Add(n); }
    void RemoveEffectNotify(IEffectHostNotify* n) override { list.Remove(n); }
    IEffectEmitter* GetHostEmitter() override { return &emitter; }
    CEffectHostList list;
    CEmitter emitter;
};

// Records what the effects ask of a model and answers from plain fields that tests or the maker
// set. References are counted but never delete it; its owner is the maker or the test.
class CModel final : public AgentView::IAvModel {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool h) override { hidden = h; }
    void SetFade(float o) override { fade = o; }
    void SetTransform(const Matrix43& t, uint32_t) override { transform = t; }
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0.0f; }
    // The result is the handle of the playing animation: 1 when the model has a length set, 0 when
    // there is nothing to play. Later calls about the animation are expected to carry this 1 and
    // not the record's name for it.
    uint32_t PlayAnimation(uint32_t, const AgentView::AvAnimPlay& play) override {
        plays.push_back(play);
        return animLength > 0.0f ? 1u : 0u;
    }
    // Nothing advances animTime, so the animation stays at its start and the whole length remains.
    // With a length of 0 it answers false.
    bool GetAnimationTimes(uint32_t, float* current, float* remaining) override {
        *current = animTime;
        *remaining = animLength - animTime;
        return animTime < animLength;
    }
    // The index is the place in the list. Tests put a 0 first, so the bones they name start at
    // index 1; a missing bone gives -1.
    int32_t FindBone(uint64_t token) override {
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i] == token)
                return static_cast<int32_t>(i);
        return -1;
    }
    // The answer decides who moves the model: true means it follows the target by itself, false
    // leaves the placing to the effect.
    bool LinkToTarget(AgentView::IAvModel* target, uint64_t point, uint64_t link, uint32_t flags) override {
        links.push_back({target, point, link, flags});
        return links_itself;
    }
    void UnlinkFromTarget(AgentView::IAvModel* target) override { unlinked.push_back(target); }
    // Copies both arrays, so the record does not depend on the caller's memory after the call.
    void SetBeamPoints(uint64_t beam, AgentView::IAvModel* target, uint32_t count, const uint64_t* from,
                       const uint64_t* to) override {
        beams.push_back({beam, target, std::vector<uint64_t>(from, from + count), std::vector<uint64_t>(to, to + count)});
    }
    // Shares the list with the beams; a streak's entry is the kind with an empty "to".
    void SetStreakBones(uint64_t streak, AgentView::IAvModel* target, uint32_t count, const uint64_t* bones) override {
        beams.push_back({streak, target, std::vector<uint64_t>(bones, bones + count), {}});
    }
    void SetAudioScript(const char16_t* name) override { audio = name; }
    void SetAnimationValue(uint32_t animation, uint64_t name, uint64_t value) override {
        values.push_back({animation, name, value});
    }
    void StopAnimation(uint32_t animation) override { stopped.push_back(animation); }
    // A key counts as declared by being in the list. The value is then four zeros, so only the
    // result tells the effect anything.
    bool GetMaterialConstant(uint32_t key, float value[4]) override {
        for (uint32_t k : declared)
            if (k == key) {
                value[0] = value[1] = value[2] = value[3] = 0.0f;
                return true;
            }
        return false;
    }
    // Accepts every call but records just those with no material file and a single texture, the
    // form in which the atlas fallback arrives.
    bool ReplaceSlotMaterialTextures(uint32_t, const char16_t* file, uint32_t count, const uint64_t* names,
                                     const char16_t* const* files) override {
        if (!file && count == 1)
            pictures.push_back({names[0], files[0]});
        return true;
    }
    void SetMatchingMode(bool on) override { matching = on; }
    void ApplyEmblem(const Guid& guild) override { emblems.push_back(guild); }
    // Compared as a whole, so a test can state the full list of values a model should have
    // received.
    struct Value {
        uint32_t animation;
        uint64_t name, value;
        bool operator==(const Value&) const = default;
    };
    struct Link {
        AgentView::IAvModel* target;
        uint64_t point, link;
        uint32_t flags;
    };
    struct Beam {
        uint64_t token;
        AgentView::IAvModel* target;
        std::vector<uint64_t> from, to;
    };
    int refs = 1;
    bool loaded = true, hidden = false, links_itself = false;
    float fade = 1.0f, animLength = 0.0f, animTime = 0.0f;
    // Starts as all zeros and not as the identity, so a 0 on the diagonal shows that nobody ever
    // placed the model.
    Matrix43 transform{};
    std::vector<AgentView::AvAnimPlay> plays;
    std::vector<uint64_t> bones;
    std::vector<Link> links;
    std::vector<AgentView::IAvModel*> unlinked;
    std::vector<Beam> beams;
    std::u16string audio;
    std::vector<Value> values;
    std::vector<uint32_t> stopped;
    std::vector<uint32_t> declared;  // material constant keys
    std::vector<std::pair<uint64_t, std::u16string>> pictures;  // textures bound from files
    bool matching = false;
    std::vector<Guid> emblems;
};

// The settings are copied into each model as it is made. Changing animLength, linksItself or
// declared later affects only models made after that, so a test sets them before the frame in
// which the effect makes its model.
class CMaker final : public AgentView::IAvModelMaker {
public:
    AgentView::IAvModel* CreateFromFile(const char16_t* file, uint32_t) override {
        files.emplace_back(file);
        models.push_back(std::make_unique<CModel>());
        models.back()->animLength = animLength;
        models.back()->links_itself = linksItself;
        models.back()->declared = declared;
        return models.back().get();
    }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override { return nullptr; }
    std::vector<std::u16string> files;
    std::vector<std::unique_ptr<CModel>> models;
    std::vector<uint32_t> declared;  // the constants the made models' materials declare
    float animLength = 0.0f;
    bool linksItself = false;
};

// Runs the real effect kinds against the recording audio and model maker. The recording kind takes
// the place of one leaf type, so compounds, spawners and model effects have children that need
// neither.
class EfxKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random slot belongs to the default property context, which outlives a test, so it is
        // filled only when it is still empty.
        if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        Log().clear();
        EffectKindsRegister();
        EffectSetAudio(&audio);
        AgentView::AvSetModelMaker(&maker);
    }
    void TearDown() override {
        // The effects must go first, while the audio and the model maker they were made with are
        // still installed.
        context.Clear();
        EffectSetAudio(nullptr);
        AgentView::AvSetModelMaker(nullptr);
    }
    // The name 0x51 is what sound parameters must match, and 0x77 = 0.5 is the one value the
    // script should get from the record. A null script gives a record that has nothing to play.
    const EffectDef* AudioDef(uint32_t mode, float duration, const char16_t* script = u"Sounds/Hum.script") {
        EffectAudioData* data = context.Defs().Make<EffectAudioData>();
        data->name = 0x51;
        data->mode = mode;
        data->defaultDuration = duration;
        data->fileScript = script;
        data->properties.Add({0x77, 0.5f});
        EffectDef def;
        def.name = u"Hum";
        def.type = EFFECT_DEF_TYPE_AUDIO;
        def.typeData = data;
        return context.Defs().Add(def);
    }
    const EffectDef* Recording(const char16_t* name) {
        EffectDef def;
        def.name = name;
        def.type = EFFECT_DEF_TYPE_SHAKE;  // the recording kind stands in for a leaf
        return context.Defs().Add(def);
    }
    // Each call makes fresh data, so a test may change the result without touching another record.
    const EffectDef* ModelDef(uint32_t delayMs = 0) {
        EffectModelData* data = context.Defs().Make<EffectModelData>();
        data->file = u"Effects/Spark.model";
        data->animation = 0xA1;
        data->delayMs = delayMs;
        EffectDef def;
        def.name = u"Spark";
        def.type = EFFECT_DEF_TYPE_MODEL;
        def.typeData = data;
        return context.Defs().Add(def);
    }
    // With the default step, three frames are 0.3 seconds, which counts against an effect's
    // duration once it runs.
    void Frames(int n, float seconds = 0.1f) {
        for (int i = 0; i < n; ++i)
            context.Update(seconds);
    }

    // Declared first and so destroyed last. The context goes before the maker and the audio, which
    // own the objects its effects point to.
    CKindScope leaf{EFFECT_DEF_TYPE_SHAKE};
    CAudio audio;
    CMaker maker;
    CContext context;
};

TEST_F(EfxKindTest, AudioDurations) {
    struct Case {
        int32_t argument;
        float record;
        float duration;
    };
    // A positive argument is in milliseconds and wins over the record: 1500 against 2.0 gives 1.5
    // seconds. With 0 or -1 the record's duration counts if it has one. Without one, 0 stays 0,
    // which means no limit, and -1 gives 4294967295, its value as an unsigned 32-bit number.
    const Case cases[] = {{0, 0.0f, 0.0f}, {-1, 0.0f, 4294967295.0f}, {1500, 2.0f, 1.5f}, {0, 2.0f, 2.0f},
                          {-1, 3.0f, 3.0f}};
    for (const Case& c : cases) {
        auto* effect = static_cast<CEffectAudio*>(
            context.CreateEffect(AudioDef(EFFECT_AUDIO_MODE_KEYED, c.record), c.argument, 0, 0, 0, 0, 1.0f, 0));
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->GetDuration(), c.duration) << c.argument << " " << c.record;
    }
    // No limit: still playing after a long while.
    CEffectRef endless(context.CreateEffect(AudioDef(EFFECT_AUDIO_MODE_KEYED, 0.0f), 0, 0, 0, 0, 0, 1.0f, 0));
    // A hundred frames of one second each, against a duration of 0.
    Frames(100, 1.0f);
    EXPECT_TRUE(endless.Get());
    EXPECT_FALSE(endless.Get()->IsStopping());
}

TEST_F(EfxKindTest, ADetachedSoundKeepsPlayingOnAnEmitterOfItsOwn) {
    CHost host;
    auto* effect = static_cast<CEffectAudio*>(
        context.CreateEffect(AudioDef(EFFECT_AUDIO_MODE_SCRIPT, 0.0f), 0, 0, 0, 0, 0, 1.0f, 0));
    Matrix43 at;
    at.SetIdentity();
    at.m[0][3] = 393.7f;
    // Attaching starts the script on the host's emitter and gives it the record's property.
    effect->AttachToHost(&host, {}, 0);
    ASSERT_EQ(audio.scripts.size(), 1u);
    CScript* script = audio.scripts[0].get();
    EXPECT_EQ(script->emitter, &host.emitter);
    EXPECT_EQ(script->floats, (std::vector<std::pair<uint64_t, float>>{{0x77, 0.5f}}));
    // Placed before the detach, because the effect's own emitter has to appear where the effect
    // stands then.
    effect->SetTransform(at, 0);
    effect->Detach();
    ASSERT_EQ(audio.emitters.size(), 1u);
    // The same script has moved to the new emitter; it was neither stopped nor made again.
    EXPECT_EQ(script->emitter, audio.emitters[0].get());
    EXPECT_EQ(audio.emitters[0]->position.x, 393.7f);
    EXPECT_FALSE(script->stopped);
    // The host's emitter belongs to the host, so the effect must leave it alone when it lets go.
    EXPECT_FALSE(host.emitter.released);
    Frames(3);
    EXPECT_EQ(audio.scripts.size(), 1u);
    EXPECT_FALSE(effect->IsStopping());
    // Stopping ends the script and lets go of the own emitter only.
    context.StopEffect(effect, false);
    EXPECT_TRUE(script->stopped);
    // From 1 to exactly 0: a second release would show as -1.
    EXPECT_EQ(script->refs, 0);
    EXPECT_TRUE(audio.emitters[0]->released);
}

// Filled by the callback below, which is a plain function and so needs a place outside the test.
std::vector<std::u16string> s_lines;
void Catch(int, const char16_t* text) { s_lines.emplace_back(text); }

TEST_F(EfxKindTest, AnAttachedSoundWithoutAScriptStopsAndLogs) {
    CHost host;
    // Creation succeeds without a script file; the lack of one matters only when the effect is
    // attached.
    CEffect* effect = context.CreateEffect(AudioDef(EFFECT_AUDIO_MODE_SCRIPT, 0.0f, nullptr), 0, 0, 0, 0, 0, 1.0f, 0);
    s_lines.clear();
    // Catches only what the attach logs. The check below asks for exactly one line, so any further
    // message there would fail it.
    LogRegisterCallback(&Catch);
    effect->AttachToHost(&host, {}, 0);
    LogUnregisterCallback(&Catch);
    EXPECT_TRUE(effect->IsStopping());
    EXPECT_TRUE(audio.scripts.empty());
    ASSERT_EQ(s_lines.size(), 1u);
    EXPECT_NE(s_lines[0].find(u"without a script file"), std::u16string::npos);
}

TEST_F(EfxKindTest, SoundParametersNeedTheRecordsName) {
    CHost host;
    CEffect* effect = context.CreateEffect(AudioDef(EFFECT_AUDIO_MODE_SCRIPT, 0.0f), 0, 0, 0, 0, 0, 1.0f, 0);
    effect->AttachToHost(&host, {}, 0);
    CScript* script = audio.scripts.at(0).get();
    // The first argument names the sound: 0x52 is not the record's 0x51, so this value is dropped.
    effect->SetTokenParam3(0x52, 0x9, 0, 1.0f);
    effect->SetTokenParam3(0x51, 0x9, 0, 2.0f);
    EXPECT_EQ(script->floats.back(), (std::pair<uint64_t, float>{0x9, 2.0f}));
    // The record's own property and the one accepted parameter.
    EXPECT_EQ(script->floats.size(), 2u);
}

TEST_F(EfxKindTest, ASelectingCompoundTakesTheSecondListForSelectorsOtherThan0And3) {
    EffectCompoundData* data = context.Defs().Make<EffectCompoundData>();
    // One entry against two, so the child count alone shows which list was used.
    data->first.Add(Recording(u"first"));
    data->second.Add(Recording(u"second a"));
    data->second.Add(Recording(u"second b"));
    EffectDef def;
    def.type = EFFECT_DEF_TYPE_COMPOUND_SELECT;
    def.typeData = data;
    const EffectDef* select = context.Defs().Add(def);
    for (int32_t selector : {0, 1, 2, 3}) {
        auto* compound =
            static_cast<CEffectCompound*>(context.CreateEffect(select, -1, 0, 0, 0, selector, 1.0f, 0));
        // Selectors 0 and 3 give 1 child, selectors 1 and 2 give 2.
        EXPECT_EQ(compound->GetChildCount(), selector == 0 || selector == 3 ? 1u : 2u) << selector;
    }
    // Stopping the compound stops its children, killed when it was.
    auto* compound = static_cast<CEffectCompound*>(context.CreateEffect(select, -1, 0, 0, 0, 2, 1.0f, 0));
    // Read again after the stop, which works because no update runs in between to take the child
    // away.
    CEffect* child = compound->GetChild(0);
    context.StopEffect(compound, true);
    EXPECT_TRUE(child->IsStopping());
    // The kill reaches the child too, so it does not fade on after its compound.
    EXPECT_TRUE(child->GetFlags() & EFFECT_FLAG_KILL);
}

TEST_F(EfxKindTest, CompoundTiming) {
    EffectCompoundData* data = context.Defs().Make<EffectCompoundData>();
    data->first.Add(Recording(u"child"));
    // No children in either list: with a duration of 0 there is nothing to wait for, and such a
    // compound ends by itself.
    EffectCompoundData* none = context.Defs().Make<EffectCompoundData>();
    EffectDef def;
    def.type = EFFECT_DEF_TYPE_COMPOUND;
    def.typeData = data;
    const EffectDef* withChild = context.Defs().Add(def);
    def.typeData = none;
    const EffectDef* empty = context.Defs().Add(def);
    CEffectRef forever(context.CreateEffect(withChild, 0, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef lonely(context.CreateEffect(empty, 0, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef timed(context.CreateEffect(withChild, 250, 0, 0, 0, 0, 1.0f, 0));
    Frames(1);
    // Either state will do; what counts is that it no longer runs.
    EXPECT_TRUE(lonely.Get() == nullptr || lonely.Get()->IsStopping());
    Frames(2);
    // Three frames of 100 ms have passed the 250 ms. The check accepts an effect that is stopping
    // as well as one already gone.
    EXPECT_FALSE(timed.Get() && !timed.Get()->IsStopping());
    Frames(100);
    // More than ten seconds in all: a compound of duration 0 stays as long as it has a child.
    ASSERT_TRUE(forever.Get());
    EXPECT_FALSE(forever.Get()->IsStopping());
}

// The interval decides how much time a child costs, the frame how many can be made: one each. Time
// not yet used stays in the clock and is worked off by later frames, even if those bring no time
// of their own.
TEST_F(EfxKindTest, ASpawnerMakesOneChildAFrameAndKeepsTheRest) {
    EffectSpawnerData* data = context.Defs().Make<EffectSpawnerData>();
    data->intervalMs = 100;
    data->spawned = Recording(u"spawned");
    EffectDef def;
    def.type = EFFECT_DEF_TYPE_SPAWNER;
    def.typeData = data;
    auto* spawner =
        static_cast<CEffectSpawner*>(context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0));
    Matrix43 at;
    at.SetIdentity();
    at.m[0][3] = 10.0f, at.m[1][3] = 20.0f, at.m[2][3] = 30.0f;
    spawner->SetTransform(at, 5);
    const unsigned before = context.GetEffectCount();
    // 350 ms arrive, one child takes 100 of them, and 250 stay in the clock.
    context.Update(0.35f);
    EXPECT_EQ(spawner->GetSpawned(), 1u);
    EXPECT_EQ(spawner->GetClockMs(), 250u);
    EXPECT_EQ(context.GetEffectCount(), before + 1);
    // Zero ranges: the child stands exactly where the spawner does, in its section.
    CEffect* child = context.FirstEffect();
    // New effects join at the end of the list, so the last one is the child just spawned.
    while (context.NextEffect(child))
        child = context.NextEffect(child);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(child->GetTransform().m[r][c], at.m[r][c], 1e-5f) << r << c;
    EXPECT_EQ(child->GetSectionId(), 5u);
    // Two frames without time: the clock goes from 250 to 150 to 50, with one child each. The 50
    // left is less than the interval, so a third such frame would make none.
    context.Update(0.0f);
    context.Update(0.0f);
    EXPECT_EQ(spawner->GetSpawned(), 3u);
    EXPECT_EQ(spawner->GetClockMs(), 50u);
}

TEST_F(EfxKindTest, OneLongFrameEndsTimedEffectsAndKeepsEndlessOnes) {
    // Frames of hours (a pause, a debugger) and of no number at all.
    EffectSpawnerData* data = context.Defs().Make<EffectSpawnerData>();
    data->intervalMs = 100;
    data->spawned = Recording(u"spawned");
    EffectDef spawner;
    spawner.type = EFFECT_DEF_TYPE_SPAWNER;
    spawner.typeData = data;
    EffectDef compound;
    compound.type = EFFECT_DEF_TYPE_COMPOUND;
    // It has no children, but its duration of -1 keeps it, unlike the empty compound of duration 0
    // in the test above.
    compound.typeData = context.Defs().Make<EffectCompoundData>();
    const EffectDef* compoundDef = context.Defs().Add(compound);
    CEffectRef endless(context.CreateEffect(compoundDef, -1, 0, 0, 0, 0, 1.0f, 0));
    // -1 gives a spawner 4294967295 ms: the frames run past even that.
    CEffectRef spawning(context.CreateEffect(context.Defs().Add(spawner), -1, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef timed(context.CreateEffect(compoundDef, 3000, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef model(context.CreateEffect(ModelDef(), 3000, 0, 0, 0, 0, 1.0f, 0));
    // 10000 seconds are already past the 3000 ms of the timed effects. 1e30 seconds fit no 32-bit
    // count of milliseconds, and in C++ turning such a float or a NaN straight into an integer is
    // undefined. The negative frame and the NaN must not bring an effect back or end the endless
    // one.
    for (float seconds : {0.0f, 1e4f, 1e30f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f, 1e30f})
        context.Update(seconds);
    EXPECT_TRUE(endless.Get() && !endless.Get()->IsStopping());
    EXPECT_FALSE(spawning.Get());
    EXPECT_FALSE(timed.Get());
    EXPECT_FALSE(model.Get());
}

TEST_F(EfxKindTest, AModelEffectOfDuration0LastsItsAnimation) {
    maker.animLength = 0.6f;
    CEffectRef ref(context.CreateEffect(ModelDef(), 0, 0, 0, 0, 0, 1.0f, 0));
    auto* effect = static_cast<CEffectModel*>(ref.Get());
    // The model is not made in the create call; the effect needs some frames to get that far.
    Frames(3);  // register with the budget, load, play
    ASSERT_EQ(maker.models.size(), 1u);
    EXPECT_EQ(maker.models[0]->plays.size(), 1u);
    // The animation's 0.6 seconds replace the duration of 0 once it plays.
    EXPECT_EQ(effect->GetDurationMs(), 600u);
    // A very short animation still lasts 1 ms.
    maker.animLength = 0.0002f;
    auto* brief = static_cast<CEffectModel*>(context.CreateEffect(ModelDef(), 0, 0, 0, 0, 0, 1.0f, 0));
    // Frames without time let the set-up go on while the effect's 1 ms does not run out, so the
    // raw pointer can still be read below. 0.2 ms would otherwise become a duration of 0.
    Frames(3, 0.0f);
    EXPECT_EQ(brief->GetDurationMs(), 1u);
    // No animation to play: it ends.
    maker.animLength = 0.0f;
    // With a length of 0 the model returns no animation handle, so there is nothing to take a
    // duration from.
    CEffectRef still(context.CreateEffect(ModelDef(), 0, 0, 0, 0, 0, 1.0f, 0));
    Frames(4);
    EXPECT_FALSE(still.Get());
}

TEST_F(EfxKindTest, AModelEffectStoppedWithAParameterFadesOverThatTime) {
    maker.animLength = 100.0f;
    auto* effect = static_cast<CEffectModel*>(context.CreateEffect(ModelDef(), 50000, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef ref(effect);
    Frames(3);
    // The parameter is a plain 32-bit value, and the effect reads a float's bits from it: here a
    // fade of 1.5 seconds.
    context.StopEffectWithParam(effect, std::bit_cast<uint32_t>(1.5f));
    EXPECT_EQ(effect->GetFadeOutTime(), 1.5f);
    Frames(7);  // 0.7 s of 1.5
    ASSERT_TRUE(ref.Get());
    // 1 - 0.7 / 1.5 is about 0.533. The fade is even over the given time and starts from full.
    EXPECT_NEAR(maker.models[0]->fade, 1.0f - 0.7f / 1.5f, 1e-4f);
    // Sixteen frames in all, 1.6 seconds, which is past the 1.5.
    Frames(9);
    EXPECT_FALSE(ref.Get());
    // Killed with a fade-out time of 0: gone on its next update.
    auto* killed = static_cast<CEffectModel*>(context.CreateEffect(ModelDef(), 50000, 0, 0, 0, 0, 1.0f, 0));
    CEffectRef killedRef(killed);
    Frames(3);
    context.StopEffectWithParam(killed, std::bit_cast<uint32_t>(0.0f));
    Frames(1);
    EXPECT_FALSE(killedRef.Get());
}

TEST_F(EfxKindTest, AModelEffectStandsAtItsPlaceAtItsScale) {
    maker.animLength = 100.0f;
    const EffectDef* def = ModelDef();
    // Changed before the effect is made, so it sees the new scale from its first frame.
    const_cast<EffectModelData*>(def->Data<EffectModelData>())->baseScale = 2.0f;
    CEffect* effect = context.CreateEffect(def, 50000, 0, 0, 0, 0, 1.5f, 0);
    Matrix43 at;
    at.SetIdentity();
    at.m[0][3] = 100.0f, at.m[1][3] = 200.0f, at.m[2][3] = -30.0f;
    effect->SetTransform(at, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 1u);
    const Matrix43& shown = maker.models[0]->transform;
    // The scale leaves the place alone: 100 stays 100 although the axes grow threefold.
    EXPECT_FLOAT_EQ(shown.m[0][3], 100.0f);
    EXPECT_FLOAT_EQ(shown.m[1][3], 200.0f);
    EXPECT_FLOAT_EQ(shown.m[2][3], -30.0f);
    EXPECT_FLOAT_EQ(shown.m[0][0], 3.0f);  // base scale × the create scale
    EXPECT_FLOAT_EQ(shown.m[2][2], 3.0f);
}

TEST_F(EfxKindTest, AModelEffectCulledByTheBudgetIsHiddenAndStops) {
    maker.animLength = 100.0f;
    auto* effect = static_cast<CEffectModel*>(context.CreateEffect(ModelDef(), 50000, 0, 0, 0, 0, 1.0f, 0));
    Frames(3);
    ASSERT_EQ(maker.models.size(), 1u);
    // Calls directly what the budget would call with -1 for a culled effect. The model is hidden
    // within the call; the test looks for the stop after the next frame.
    effect->SetLod(-1);
    EXPECT_TRUE(maker.models[0]->hidden);
    Frames(1);
    EXPECT_TRUE(effect->IsStopping());
}

TEST_F(EfxKindTest, AChildOfAModelEffectFindsNoEmitterSoundOrMaterials) {
    maker.animLength = 100.0f;
    // The parent's record below points to this same data, so the child must be in it before the
    // parent is made.
    EffectModelData* data = const_cast<EffectModelData*>(ModelDef()->Data<EffectModelData>());
    const EffectDef* child = Recording(u"child");
    data->children.Add(child);
    EffectDef def;
    def.type = EFFECT_DEF_TYPE_MODEL;
    def.name = u"Parent";
    def.typeData = data;
    auto* parent = static_cast<CEffectModel*>(context.CreateEffect(context.Defs().Add(def), 5000, 0, 0, 0, 0, 1.0f, 0));
    Frames(3);
    CEffect* made = nullptr;
    // The parent makes the child itself during its set-up, so the test finds it by its record.
    for (CEffect* e = context.FirstEffect(); e; e = context.NextEffect(e))
        if (e->GetEffectDef() == child)
            made = e;
    ASSERT_TRUE(made);
    IEffectHost* host = made->GetHost();
    // The cast picks the host base of the model effect; the two pointers must name the same
    // object.
    ASSERT_EQ(host, static_cast<IEffectHost*>(parent));
    // A model effect is a host that offers none of these, so a child attached to one has to cope
    // with null here.
    EXPECT_EQ(host->GetHostEmitter(), nullptr);
    EXPECT_EQ(host->GetHostSound(), nullptr);
    EXPECT_FALSE(host->HasMaterialSlots());
    // The parent's end takes the child.
    CEffectRef childRef(made);
    // The parent is killed, but a model effect may still fade, so the child gets ten frames to go.
    context.StopEffect(parent, true);
    Frames(10);
    EXPECT_FALSE(childRef.Get());
}

// Each row is one call of a function that depends on its arguments alone. 128 is in every result.
// For a model, attach flags 0, 1 and 3 turn the low part into 6, 4 and 2; flag 8 adds 0x100, and a
// hand point of the focused agent adds 0x200. Flux and streak take neither addition, as their rows
// with 8 and with the focused hand show.
TEST(EfxModelLinkFlags, ByKindAttachFlagsAndTheFocusedAgentsHandPoints) {
    const uint64_t hand = EFFECT_MODEL_HAND_POINTS[1], chest = 0x4348;
    struct {
        uint32_t type, attachFlags;
        uint64_t point;
        bool focused, shown;
        uint32_t flags;
    } const table[] = {
        {EFFECT_DEF_TYPE_MODEL, 0, chest, false, true, 134},
        {EFFECT_DEF_TYPE_MODEL, 1, chest, false, true, 132},
        {EFFECT_DEF_TYPE_MODEL, 3, chest, false, true, 130},
        {EFFECT_DEF_TYPE_MODEL, 8, chest, false, true, 134 + 0x100},
        {EFFECT_DEF_TYPE_MODEL, 0, hand, true, true, 134 + 0x200},
        {EFFECT_DEF_TYPE_MODEL, 0, hand, false, true, 134},   // another agent's hand
        {EFFECT_DEF_TYPE_MODEL, 0, chest, true, true, 134},   // not a hand point
        {EFFECT_DEF_TYPE_FLUX, 3, hand, true, true, 128},
        {EFFECT_DEF_TYPE_FLUX, 0, chest, false, false, 132},
        {EFFECT_DEF_TYPE_STREAK, 8, chest, false, true, 128},
    };
    for (const auto& row : table)
        EXPECT_EQ(EffectModelLinkFlags(row.type, row.attachFlags, row.point, row.focused, row.shown), row.flags)
            << row.type << " " << row.attachFlags;
}

// The kinds' own set-up once placed on a target: the link the model is
// offered (a model that links itself is not moved by the effect and is
// unlinked when it leaves), a beam's bones each frame (the source's own
// bone, else its root, else the extra link), a streak's bones, and the
// record's sound on the model.
class EfxModelKindsTest : public EfxKindTest {
protected:
    static constexpr uint64_t HAND = 0x48414E44, TIP = 0x544950, ELBOW = 0x454C42;
    // Starts from a model record, fills its data and adds a copy with the wanted type, so the
    // kinds differ in type and bones alone. The order of the bones is kept and is the order in
    // which the model receives them.
    const EffectDef* KindDef(uint32_t type, std::vector<uint64_t> bones, const char16_t* sound = nullptr) {
        const EffectDef* base = ModelDef();
        EffectModelData* data = const_cast<EffectModelData*>(base->Data<EffectModelData>());
        data->link = 0x424541;  // 'BEA'
        data->sound = sound;
        for (uint64_t b : bones)
            data->bones.Add(b);
        EffectDef def = *base;
        def.type = type;
        return context.Defs().Add(def);
    }
    // Both go before the base fixture's context, but its TearDown has cleared the effects by then,
    // so none is left pointing at them.
    CModel target;
    CHost host;
};

TEST_F(EfxModelKindsTest, AModelOffersItsLinkAndOneThatLinksItselfIsNotMoved) {
    maker.animLength = 100.0f;
    target.bones = {0, HAND};
    CEffect* effect = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}), 50000, 0, 0, 0, 0, 1.0f, 0);
    // The braces hold the target model, the model the effect comes from, the point on the target
    // and the extra link, where 0 means none.
    effect->AttachToHost(&host, {&target, &target, HAND, 0}, 1);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 1u);
    CModel* model = maker.models[0].get();
    ASSERT_EQ(model->links.size(), 1u);
    EXPECT_EQ(model->links[0].target, &target);
    EXPECT_EQ(model->links[0].point, HAND);
    EXPECT_EQ(model->links[0].link, 0x424541u);
    // Attach flag 1 on a model gives 128 + 4, as in the table of link flags.
    EXPECT_EQ(model->links[0].flags, 132u);
    EXPECT_FLOAT_EQ(model->transform.m[0][0], 1.0f) << "a model that does not link is moved by the effect";

    // Read when a model is made, so it applies to the second model and leaves the first as it was.
    maker.linksItself = true;
    CEffect* linked = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}), 50000, 0, 0, 0, 0, 1.0f, 0);
    linked->AttachToHost(&host, {&target, &target, HAND, 0}, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 2u);
    CModel* carried = maker.models[1].get();
    // The fake's starting value. Had the effect placed the model, this would be 1 as in the case
    // above.
    EXPECT_FLOAT_EQ(carried->transform.m[0][0], 0.0f) << "never moved";
    linked->Detach();
    // A link the model made itself has to be undone on the target, or the model would go on
    // following it.
    EXPECT_EQ(carried->unlinked, std::vector<AgentView::IAvModel*>{&target});
    context.StopEffect(effect, true);
}

TEST_F(EfxModelKindsTest, BeamsReachTheSourcesBonesEachFrameAndStreaksTakeTheirBones) {
    maker.animLength = 100.0f;
    // HAND and ELBOW exist on the source but TIP does not, so the two beams below take different
    // ways.
    target.bones = {0, HAND, ELBOW};
    CEffect* flux = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_FLUX, {HAND, TIP}), 50000, 0, 0, 0, 0, 1.0f, 0);
    flux->AttachToHost(&host, {&target, &target, 0, 0}, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 1u);
    CModel* beam = maker.models[0].get();
    ASSERT_GE(beam->beams.size(), 1u);
    const size_t frames = beam->beams.size();
    EXPECT_EQ(beam->beams.back().token, 0x424541u);
    EXPECT_EQ(beam->beams.back().target, &target);
    EXPECT_EQ(beam->beams.back().from, (std::vector<uint64_t>{HAND, TIP}));
    // HAND is found on the source and reaches its own bone. TIP is missing there, so its beam goes
    // to the default target.
    EXPECT_EQ(beam->beams.back().to, (std::vector<uint64_t>{HAND, EFFECT_MODEL_DEFAULT_BEAM_TARGET}));
    Frames(1);
    // The ends are sent again each frame, because the source may have moved.
    EXPECT_EQ(beam->beams.size(), frames + 1) << "every frame";
    // An extra link sends every beam there.
    flux->Detach();
    // The link takes the place of each beam's own end, even for HAND, which the source does have.
    flux->AttachToHostEx(&host, {&target, &target, 0, ELBOW}, 0);
    Frames(1);
    EXPECT_EQ(beam->beams.back().to, (std::vector<uint64_t>{ELBOW, ELBOW}));

    CEffect* streak = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_STREAK, {HAND, ELBOW}), 50000, 0, 0, 0, 0, 1.0f, 0);
    streak->AttachToHost(&host, {&target, &target, 0, 0}, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 2u);
    CModel* trail = maker.models[1].get();
    // Unlike a beam, a streak hands its bones over a single time, although three frames have run.
    ASSERT_EQ(trail->beams.size(), 1u) << "once, when placed";
    EXPECT_EQ(trail->beams[0].from, (std::vector<uint64_t>{HAND, ELBOW}));
    EXPECT_EQ(trail->links.at(0).flags, 128u);
}

// The model a beam comes from can go before the beam: the beam's animation
// stops, the beam ends and never reaches the gone model again; a model
// effect that followed its bones keeps running on its target. A named
// value for the record's animation goes to the playing animation.
TEST_F(EfxModelKindsTest, WhenTheSourceModelGoesABeamEndsAndAModelKeepsItsTarget) {
    maker.animLength = 100.0f;
    target.bones = {0, HAND};
    // A model of its own on the heap, so it can go while the target stays.
    auto source = std::make_unique<CModel>();
    source->bones = {0, HAND};
    CEffect* flux = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_FLUX, {HAND}), 50000, 0, 0, 0, 0, 1.0f, 0);
    flux->AttachToHost(&host, {&target, source.get(), 0, 0}, 0);
    CEffect* held = context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}), 50000, 0, 0, 0, 0, 1.0f, 0);
    held->AttachToHost(&host, {&target, source.get(), HAND, 0}, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 2u);
    CModel* beam = maker.models[0].get();
    ASSERT_FALSE(beam->beams.empty());
    EXPECT_EQ(beam->beams.back().target, source.get());

    // The float's 32 bits are widened to the 64-bit value the call takes.
    const uint64_t glow = 0x474C4F57, quarter = std::bit_cast<uint32_t>(0.25f);
    flux->SetTokenParam2(0xA1, glow, quarter);  // the record's animation
    flux->SetTokenParam2(0xA2, glow, quarter);  // another name: nothing
    // The 1 is the handle PlayAnimation returned. The record's name 0xA1 only selects the
    // animation, and 0xA2 matches nothing.
    EXPECT_EQ(beam->values, (std::vector<CModel::Value>{{1u, glow, quarter}}));

    // The fake does nothing when it is destroyed, so word of its end reaches the effects through
    // the IAvModel base. It has to arrive within this line, since the next checks run without an
    // update.
    source.reset();
    EXPECT_TRUE(flux->IsStopping());
    EXPECT_EQ(beam->stopped, std::vector<uint32_t>{1u});
    EXPECT_FALSE(held->IsStopping());
    // The count is taken after the source has gone; two more frames must not add to it.
    const size_t reached = beam->beams.size();
    Frames(2);
    EXPECT_EQ(beam->beams.size(), reached) << "nothing reaches the gone model";
    EXPECT_FALSE(held->IsStopping());
    context.StopEffect(held, true);
}

// A model effect that wants the atlas but gets no picture (no pass open
// here: no device) shows the fallback picture in the atlas's place; a
// model whose materials declare matching puts its target in matching
// mode, one that does not leaves it alone. Without the atlas flag neither.
TEST_F(EfxModelKindsTest, WithoutAPictureTheFallbackShowsAndMatchingFollowsTheMaterial) {
    CEffectExtras* extras = EffectExtrasInstall(&context);
    ASSERT_TRUE(extras);
    // The first two rows differ only in the declared key, so matching hangs on the material. The
    // third declares matching but does not want the atlas, and gets neither.
    struct {
        bool wantsAtlas;
        std::vector<uint32_t> declared;
        bool fallback, matching;
    } const table[] = {
        {true, {EFFECT_MODEL_ATLAS_MATCHING_KEY}, true, true},
        {true, {EFFECT_MODEL_ATLAS_LEVELLED_KEY}, true, false},
        {false, {EFFECT_MODEL_ATLAS_MATCHING_KEY}, false, false},
    };
    // The effects of all rows live until the Clear below, so each row's target has to outlive its
    // round. Holding pointers also keeps the earlier targets in place when the vector grows.
    std::vector<std::unique_ptr<CModel>> targets;
    for (const auto& row : table) {
        CModel& onto = *targets.emplace_back(std::make_unique<CModel>());
        onto.bones = {0, HAND};
        maker.declared = row.declared;
        // Takes the finished record, changes its flags and adds it as another one; the data is
        // shared by both.
        EffectDef def = *KindDef(EFFECT_DEF_TYPE_MODEL, {});
        def.flags = row.wantsAtlas ? uint32_t{EFFECT_DEF_FLAG_RENDER_TARGET} : 0u;
        CEffect* effect = context.CreateEffect(context.Defs().Add(def), 50000, 0, 0, 0, 0, 1.0f, 0);
        effect->AttachToHost(&host, {&onto, &onto, HAND, 0}, 0);
        Frames(3);
        CModel* model = maker.models.back().get();
        // -1 is the mark for holding no slot.
        EXPECT_EQ(static_cast<CEffectModel*>(effect)->GetAtlasSlot(), -1);
        EXPECT_EQ(model->pictures.size(), row.fallback ? 1u : 0u) << row.wantsAtlas;
        if (!model->pictures.empty()) {
            EXPECT_EQ(model->pictures[0].first, EFFECT_MODEL_ATLAS_TEXTURE);
            EXPECT_EQ(model->pictures[0].second, EFFECT_MODEL_ATLAS_FALLBACK);
        }
        EXPECT_EQ(onto.matching, row.matching) << row.wantsAtlas;
    }
    // The effects go first, while the extras they were set up with are still there.
    context.Clear();
    EffectExtrasRemove(&context);
}

TEST_F(EfxModelKindsTest, TheRecordsSoundGoesOnTheModelWhenItStarts) {
    maker.animLength = 100.0f;
    context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}, u"Sounds/Crackle.script"), 50000, 0, 0, 0, 0, 1.0f, 0);
    // This record has no sound. The empty name below also shows that the model was never handed a
    // null one, which its string could not take.
    context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}), 50000, 0, 0, 0, 0, 1.0f, 0);
    Frames(3);
    ASSERT_EQ(maker.models.size(), 2u);
    EXPECT_EQ(maker.models[0]->audio, u"Sounds/Crackle.script");
    EXPECT_EQ(maker.models[1]->audio, u"");
}

// An agent's view, showing an emblem or none.
class CEmblemView final : public CAvAgentFake {
public:
    // Keeps the pointer and no copy, so the emblem has to outlive the view. Null means that the
    // view shows none.
    CEmblemView(uint32_t agentId, const Guid* emblem)
        : CAvAgentFake(agentId, AgentView::AV_AGENT_TYPE_CHAR), m_emblem(emblem) {}
    // Without an emblem it answers false and leaves the output as it was, so the caller has to
    // look at the result first.
    bool GetEmblem(Guid* out) override {
        if (m_emblem)
            *out = *m_emblem;
        return m_emblem != nullptr;
    }

private:
    const Guid* m_emblem;
};

// A model effect shows its source agent's emblem on its model, once, as soon
// as the model is made; an agent whose view shows none, and an effect
// without a source agent, put none on it.
TEST_F(EfxModelKindsTest, TheModelShowsItsSourceAgentsEmblem) {
    maker.animLength = 100.0f;
    const Guid guild{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    CEmblemView shows(41, &guild), plain(42, nullptr);
    AgentView::CAvManager& views = AgentView::AgentViewContextGet()->GetManager();
    ASSERT_TRUE(views.Add(&shows) && views.Add(&plain));
    // The counter is not reset for each test, so only the difference is compared.
    const uint32_t before = EffectModelCountsGet().emblems;
    // One effect per case, in this order: an agent with an emblem, an agent without one, and no
    // agent. The models are made in the same order, which the indices below rely on.
    for (uint32_t source : {41u, 42u, 0u})
        context.CreateEffect(KindDef(EFFECT_DEF_TYPE_MODEL, {}), 50000, 0, 0, source, 0, 1.0f, 0);
    // Goes on past the frame in which the models are made, so an emblem applied again each frame
    // would show as more than one.
    Frames(5);
    // The manager comes from the shared agent view context and outlives this test, while the views
    // are locals, so both must be taken out before the test returns.
    views.Remove(&shows);
    views.Remove(&plain);
    ASSERT_EQ(maker.models.size(), 3u);
    ASSERT_EQ(maker.models[0]->emblems.size(), 1u);
    EXPECT_EQ(std::memcmp(&maker.models[0]->emblems[0], &guild, sizeof guild), 0);
    EXPECT_TRUE(maker.models[1]->emblems.empty());
    EXPECT_TRUE(maker.models[2]->emblems.empty());
    EXPECT_EQ(EffectModelCountsGet().emblems, before + 1);
}

}  // namespace
