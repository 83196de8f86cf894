// Categories, snapshots and busses over settings records built in memory,
// rendered on the manual null sink.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Mix/AuMixInternal.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Drives the mixer, the categories, the buss effects and the effect presets through their public
// calls, then checks the resulting volumes, parameters and rendered samples. The fixture collects
// settings in memory, Start turns them into live categories and busses, and Frame advances the
// clock and runs the updates in a fixed order. Requests such as snapshot trackers, effect commands
// and calls from another thread take effect in a later Frame, so the tests pair a request with a
// Frame before they look. The test thread acts as the audio thread, and a second thread stands for
// the game where the threads matter.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A sound that is nothing but its state: Suspend and Unsuspend only write the public state field,
// which tests read back to see what the category decided. Unsuspend goes to LOADING, not straight
// to a playing state, so a sound that has just been given a voice shows LOADING.
class FakeSound final : public IAuCategorySound {
public:
    // The last argument says whether the category may take this sound's voice away.
    FakeSound(int s, int p, float v, bool yields) : state(s), priority(p), volume(v), canSuspend(yields) {}
    int GetState() const override { return state; }
    int GetPriority() const override { return priority; }
    float GetAudibleVolume() const override { return volume; }
    bool CanSuspend() const override { return canSuspend; }
    bool ShouldUnsuspend() const override { return state == AU_SOUND_STATE_SUSPENDED; }
    void Suspend() override { state = AU_SOUND_STATE_SUSPENDED; }
    void Unsuspend() override { state = AU_SOUND_STATE_LOADING; }
    int state;
    int priority;
    float volume;
    bool canSuspend;
};

// Shared setup for the tests: a settings builder filled with three busses, four categories and
// three snapshots, but not yet built. A test can therefore still change the records before it
// calls Start.
class AuMixerTest : public AuTest::MixFixture {
protected:
    // The base fixture goes first, then the clock, the cache and the volume groups. Categories and
    // mixer wait for Start, because they need the built settings.
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        AudioCacheStartup();
        VolumeGroupsInitialize();
        // The limit on audible sounds depends on the quality, so it is pinned here; the voice
        // stealing test changes it on purpose.
        Audio::ContextGet().m_quality.store(AUDIO_QUALITY_NORMAL);
        m_settings.AddBuss("master", nullptr);
        m_settings.AddBuss("world", "master");
        m_settings.AddBuss("music", "master");
        // The 5 is the number of audible sounds allowed at normal quality; "effects" is the volume
        // group the category belongs to.
        m_settings.AddCategory("ambient", "effects", 5, 1);
        m_settings.AddCategory("steps", "effects");
        m_settings.AddCategory("song", "tunes");
        m_settings.AddCategory("voice", "tunes");
        // The numbers are the priority, the blend-in time and the blend-out time in seconds. A
        // lower priority number wins, so 10 loses to both other snapshots. It has an entry for
        // every buss and category, which gives the unset entries of other snapshots a value to
        // return to.
        m_settings.AddSnapshot({Token64("normal"), 10, 1.0f, 1.0f,
                                {AuTest::BussEntry("master", 1.0f), AuTest::BussEntry("world", 1.0f),
                                 AuTest::BussEntry("music", 1.0f)},
                                {AuTest::CategoryEntry("ambient", 1.0f), AuTest::CategoryEntry("steps", 1.0f),
                                 AuTest::CategoryEntry("song", 1.0f), AuTest::CategoryEntry("voice", 1.0f)}});
        // Lowers the world, resets the music buss to its default and leaves
        // the master buss alone.
        m_settings.AddSnapshot({Token64("combat"), 2, 0.5f, 2.0f,
                                {AuTest::BussEntry("world", 0.25f), AuTest::BussEntry("music", 0.1f, 0)},
                                {AuTest::CategoryEntry("ambient", 0.5f, 1, 0.3f), AuTest::CategoryEntry("song", 0.2f, 0)}});
        // Touches the world buss only, and its 0.2 s blend-in is the shortest time in these
        // settings.
        m_settings.AddSnapshot({Token64("menu"), 5, 0.2f, 0.3f, {AuTest::BussEntry("world", 0.5f)}, {}});
    }
    // Undoes the setup in reverse: the mixer, which sets volumes on the categories, goes before
    // them, and the base fixture goes last.
    void TearDown() override {
        MixerShutdown();
        AuCategoriesDestroy();
        VolumeGroupsShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    // Builds the settings with "normal" as the default snapshot and creates the categories before
    // the mixer, whose snapshots carry entries for them. With busses present, the default is
    // already in force when this returns.
    void Start() {
        const AudioSettingsData* settings = m_settings.Build("normal");
        AuCategoriesCreate(settings);
        MixerInitialize(settings);
    }
    // One engine frame without rendering: time moves first, so the updates after it see the new
    // time. A test that needs samples calls Render itself.
    void Frame(uint32_t ms = 100) {
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
    }
    // The name must be a buss of the settings, as the lookup result is used directly.
    float BussVolume(const char* name) { return MixerFindBuss(Token64(name))->GetVolume(); }

    AuTest::FrameClock m_clock;
    AuTest::SettingsBuilder m_settings;
};

// Trackers are inserted by address and live on the test's stack, so those that became active are
// removed before the test ends.
TEST_F(AuMixerTest, RequestsApplyByPriorityAndFallBackToTheDefault) {
    Start();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("normal"));
    MixerSnapshotTracker menu{Token64("menu")}, combat{Token64("combat")}, menu2{Token64("menu")},
        unknown{Token64("nothing")};
    MixerInsertTracker(&unknown);
    // A request for a snapshot that the settings don't have is left inactive and plays no part in
    // the choice below.
    EXPECT_FALSE(unknown.active);
    MixerInsertTracker(&menu);
    MixerInsertTracker(&combat);  // priority 2 beats 5 though it came later
    MixerInsertTracker(&menu2);
    // Inserting only registers a request; the update picks the winner among priorities 5, 2 and 5.
    Frame();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("combat"));
    MixerRemoveTracker(&combat);
    Frame();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("menu"));
    // Removes one of two requests for the same snapshot. They count separately, so the other one
    // keeps "menu" in force.
    MixerRemoveTracker(&menu);
    Frame();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("menu"));  // the second request of equal priority
    MixerRemoveTracker(&menu2);
    Frame();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("normal"));
}

TEST_F(AuMixerTest, BlendsTakeTheShorterTimeAndResetUnsetEntries) {
    Start();
    EXPECT_FLOAT_EQ(BussVolume("world"), 1.0f);  // the first application is immediate
    MixerSnapshotTracker combat{Token64("combat")};
    MixerInsertTracker(&combat);
    Frame(100);  // applies over min(0.5 in, 1.0 out) = 0.5 s; this frame's advance is the first 0.1 s
    // 0.1 s of a 0.5 s blend is a fifth of the way from 1.0 to 0.25, which gives 0.85.
    EXPECT_NEAR(BussVolume("world"), 1.0f - 0.75f * 0.2f, 1e-4f);
    // Five more frames bring the total to 0.6 s, past the end of the blend, so the target is
    // reached exactly and doesn't overshoot.
    for (int i = 0; i < 5; ++i)
        Frame(100);
    EXPECT_FLOAT_EQ(BussVolume("world"), 0.25f);
    // The 0.1 in the combat entry is ignored, since its flag is 0.
    EXPECT_FLOAT_EQ(BussVolume("music"), 1.0f);   // flag clear: the default's value
    EXPECT_FLOAT_EQ(BussVolume("master"), 1.0f);  // no entry: keeps its target
    AuCategory* ambient = AuCategoryFind(Token64("ambient"));
    EXPECT_FLOAT_EQ(ambient->GetVolume(true), 0.5f);
    EXPECT_FLOAT_EQ(ambient->GetLowPass(), 0.3f);
    // The same rule for categories: the entry's 0.2 has a clear flag, so the default's 1.0 stands.
    EXPECT_FLOAT_EQ(AuCategoryFind(Token64("song"))->GetVolume(true), 1.0f);

    MixerRemoveTracker(&combat);  // back over min(1.0 in, 2.0 out) = 1 s
    Frame(100);
    // A tenth of the way back from 0.25 to 1.0, that is 0.325.
    EXPECT_NEAR(BussVolume("world"), 0.25f + 0.75f * 0.1f, 1e-4f);
}

// Measures a constant signal before and after the gains change, so the device's own gain cancels
// out and only the product of the four factors is compared.
TEST_F(AuMixerTest, CategoryLevelsRenderAsSnapshotGroupDuckAndScriptPredict) {
    Start();
    // Declared before the source that reads from it, and the source is released before the test
    // ends, so the producer outlives its reader.
    AuTest::LevelProducer producer(16384);  // 0.5
    AuSource* source = nullptr;
    ASSERT_TRUE(m_device->CreateSource(u"dc", &producer, 0, SOURCE_FLAG_DSP_STREAM, 0, &source));
    AuCategory* steps = AuCategoryFind(Token64("steps"));
    m_device->SetCategory(source, steps->GetSoundGroup());
    AuChannel* channel = PlayPaused(source, MixerGetBussChannelGroup(Token64("world")));
    m_device->Play(channel);
    Render(960);
    // The signal is constant, so one sample from within the block stands for its level.
    const float full = Render(480)[200];
    // Without this check a silent output would make the prediction 0 as well, and the comparison
    // would prove nothing.
    ASSERT_GT(full, 0.1f);

    // "effects" is the group that "steps" was given in SetUp. The control is a counted reference
    // and is released at the end.
    VolumeControl* effects = VolumeControlCreate(Token64("effects"));
    VolumeControlSet(effects, 0.5f, 0.0f);
    MixerSnapshotTracker menu{Token64("menu")};
    MixerInsertTracker(&menu);
    steps->SetVolume(0.8f, 0.0f);
    AuCategorySetDuck(Token64("steps"), 0.9f);  // one call moves 0.05: 0.95
    // The menu blend takes min(0.2 in, 1.0 out) = 0.2 s, so 0.5 s of frames completes it. The duck
    // stays at 0.95 meanwhile, as it moves with calls and not with time.
    for (int i = 0; i < 5; ++i)
        Frame(100);
    // This block is thrown away and the next one measured, so that the comparison reads the level
    // after the change has settled.
    Render(480);
    // world buss 0.5 × group 0.5 × duck 0.95 × script 0.8
    const float predicted = full * 0.5f * 0.5f * 0.95f * 0.8f;
    // The factors multiply to 0.19 of the full level.
    EXPECT_NEAR(Render(480)[200], predicted, 2e-4f);

    AuCategorySetMute(true, Token64("steps"));
    Frame();
    Render(480);
    EXPECT_EQ(Render(480)[200], 0.0f);
    // Unmuting must bring back the same level as before, which shows that mute leaves the script
    // volume, duck and snapshot values untouched.
    AuCategorySetMute(false, Token64("steps"));
    Frame();
    Render(480);
    EXPECT_NEAR(Render(480)[200], predicted, 2e-4f);

    // The channel is stopped and one more block rendered before the source it played is released.
    m_device->Stop(channel);
    Render(480);
    Release(source);
    effects->Release();
    MixerRemoveTracker(&menu);
}

// The duck gain is a value the caller repeats: each call moves it towards its target by one step,
// whatever the frame length.
TEST_F(AuMixerTest, DuckMovesByAtMostFiveHundredthsAndClampsNaN) {
    Start();
    AuCategory* song = AuCategoryFind(Token64("song"));
    AuCategorySetDuck(Token64("song"), 0.0f);
    Frame(20);
    EXPECT_NEAR(song->GetDuckGain(), 0.95f, 1e-6f);
    // With the first call this makes 20 steps of 0.05, enough to go from 1 to 0. The wider
    // tolerance allows for the rounding of the repeated steps.
    for (int i = 0; i < 19; ++i) {
        AuCategorySetDuck(Token64("song"), 0.0f);
        Frame(20);
    }
    EXPECT_NEAR(song->GetDuckGain(), 0.0f, 1e-5f);
    AuCategorySetDuck(Token64("song"), 0.03f);  // within the step: at once
    Frame(20);
    EXPECT_NEAR(song->GetDuckGain(), 0.03f, 1e-6f);
    AuCategorySetDuck(Token64("song"), NaN);  // counts as 0
    Frame(20);
    EXPECT_NEAR(song->GetDuckGain(), 0.0f, 1e-6f);
    AuCategorySetDuck(Token64("song"), 7.0f);  // clamped to 1: one step up
    Frame(20);
    EXPECT_NEAR(song->GetDuckGain(), 0.05f, 1e-6f);
    EXPECT_EQ(AuCategoryGetDuckType(Token64("song")), AU_DUCK_PRODUCT);
    // An unknown category gives the "none" type instead of failing.
    EXPECT_EQ(AuCategoryGetDuckType(Token64("nothing")), AU_DUCK_TYPE_NONE);
}

// On the test thread, setters with a time of 0 act at once, so the getters are read without a
// Frame in between.
TEST_F(AuMixerTest, PitchScaleLimitsAndGameThreadMessages) {
    Start();
    AuCategory* voice = AuCategoryFind(Token64("voice"));
    struct Case {
        float value;
        // The limits are 0.01 and 4; NaN ends at the lower limit, so it can't reach the output as
        // a pitch.
        float want;
    } cases[] = {{10.0f, 4.0f}, {0.0f, 0.01f}, {NaN, 0.01f}, {1.5f, 1.5f}};
    for (const Case& c : cases) {
        voice->SetPitchScale(c.value, 0.0f);
        EXPECT_FLOAT_EQ(voice->GetPitchScale(), c.want) << c.value;
    }
    // From another thread the change waits for the next update.
    std::thread game([voice] {
        voice->SetVolume(0.25f, 0.0f);
        voice->SetPitchScale(2.0f, 0.0f);
    });
    game.join();
    // The thread has finished, yet the volume is still the old one: its call only queued a
    // message, which the next Frame applies.
    EXPECT_FLOAT_EQ(voice->GetScriptVolume(), 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(voice->GetScriptVolume(), 0.25f);
    EXPECT_FLOAT_EQ(voice->GetPitchScale(), 2.0f);
}

TEST_F(AuMixerTest, AudibleLimitsByQualityAndVoiceStealing) {
    Start();
    AuCategory* ambient = AuCategoryFind(Token64("ambient"));  // maxAudible 5
    std::vector<FakeSound> sounds;
    // The category keeps pointers to these elements, so the vector must not reallocate when the
    // fourth sound is added later.
    sounds.reserve(8);
    for (int i = 0; i < 3; ++i)
        sounds.emplace_back(5, i == 1 ? 0 : 2, 0.5f, true);
    for (FakeSound& s : sounds)
        ambient->AddSound(&s);
    struct Case {
        int quality;
        bool full;
    } cases[] = {{AUDIO_QUALITY_LOWEST, true}, {AUDIO_QUALITY_NORMAL, false}, {AUDIO_QUALITY_HIGHEST, false}};
    for (const Case& c : cases) {
        // The quality is read when the limit is checked, so a change counts at once without
        // building the categories again.
        Audio::ContextGet().m_quality.store(c.quality);
        EXPECT_EQ(ambient->IsOverMaxAudible(), c.full) << c.quality;
    }
    Audio::ContextGet().m_quality.store(AUDIO_QUALITY_LOWEST);  // full at 3
    // A waiting sound that scores higher takes the lowest scorer's voice.
    sounds.emplace_back(AU_SOUND_STATE_SUSPENDED, 4, 0.9f, false);
    ambient->AddSound(&sounds.back());
    Frame();
    EXPECT_EQ(sounds[1].state, AU_SOUND_STATE_SUSPENDED);
    // The fake's Unsuspend sets LOADING, so this state proves that the waiting sound was chosen.
    EXPECT_EQ(sounds[3].state, AU_SOUND_STATE_LOADING);
    EXPECT_EQ(ambient->GetLowestPriority(), 0);
    EXPECT_EQ(AuCategoriesStreamCount(), 0u);  // counted before the swap
    Frame();
    // The sound now loading is counted as a stream; the three in state 5 and the suspended one
    // were not.
    EXPECT_EQ(AuCategoriesStreamCount(), 1u);
    EXPECT_EQ(AuCategoriesStreamLimit(), 15u);
    // TearDown runs after this vector is gone, so the category must give up its pointers here.
    for (FakeSound& s : sounds)
        ambient->RemoveSound(&s);
}

// Without flag 1, sizes up to and including 262144 bytes go to memory and 300000 is streamed. Flag
// 1 asks for memory at the larger size too, but 5000000 bytes is refused even so.
TEST_F(AuMixerTest, LoadModeBySizeAndPoolsOfCategories) {
    Start();
    struct Case {
        uint32_t bytes;
        uint32_t flags;
        int want;
    } cases[] = {{300000, 0, AU_LOAD_STREAM},  {300000, 1, AU_LOAD_MEMORY}, {100000, 0, AU_LOAD_MEMORY},
                 {5000000, 1, AU_LOAD_REFUSED}, {262144, 0, AU_LOAD_MEMORY}};
    for (const Case& c : cases) {
        Token64 pool;
        EXPECT_EQ(AuLoadModeForSize(c.bytes, c.flags, &pool), c.want) << c.bytes << " " << c.flags;
    }
    // With 96 % of the budget reserved, even 1000 bytes are refused. The reservation is cleared
    // again below, so it doesn't affect the rest of the test.
    AudioCacheSetReserved(0.96f * AudioGetMemoryBudget(), 0.0f);
    Token64 pool;
    EXPECT_EQ(AuLoadModeForSize(1000, 0, &pool), AU_LOAD_REFUSED);
    AudioCacheSetReserved(0.0f, 0.0f);

    // Connects the cache to the categories: when a pool is cleared, this callback makes the
    // categories that used it forget it.
    AudioCacheSetPoolReleasedProc(AuCategoriesPoolReleased);
    AuCategorySetMemoryPool(Token64("voice"), Token64("lines"));  // unknown pool: nothing
    EXPECT_EQ(AuCategoryFind(Token64("voice"))->GetMemoryPool(), TOKEN64_INVALID);
    AudioCacheRegisterPool(Token64("lines"), 0.25f);
    AuCategorySetMemoryPool(Token64("voice"), Token64("lines"));
    EXPECT_EQ(AuCategoryFind(Token64("voice"))->GetMemoryPool(), Token64("lines"));
    AudioCacheClearPool(Token64("lines"));
    EXPECT_EQ(AuCategoryFind(Token64("voice"))->GetMemoryPool(), TOKEN64_INVALID);
    // The callback is held by the cache and not by the fixture, so it is taken out before the test
    // ends.
    AudioCacheSetPoolReleasedProc(nullptr);
}

// Uses a builder of its own and skips Start, since the fixture's settings already contain busses.
TEST_F(AuMixerTest, WithoutBussesOnlyCategoriesFollowTheDefault) {
    AuTest::SettingsBuilder bare;
    bare.AddCategory("ambient", "effects");
    bare.AddSnapshot({Token64("quiet"), 0, 1.0f, 1.0f, {}, {AuTest::CategoryEntry("ambient", 0.3f)}});
    const AudioSettingsData* settings = bare.Build("quiet");
    AuCategoriesCreate(settings);
    MixerInitialize(settings);
    // Without busses the default isn't in force right after initialisation; the first Frame
    // applies it.
    EXPECT_EQ(MixerGetCurrentSnapshot(), TOKEN64_INVALID);
    Frame();
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("quiet"));
    EXPECT_FLOAT_EQ(AuCategoryFind(Token64("ambient"))->GetVolume(true), 0.3f);
    EXPECT_EQ(AuCategoryGetDuckType(Token64("ambient")), AU_DUCK_PRODUCT);
    AuCategoriesDestroy();
    // After the categories are destroyed, a known name is answered like an unknown one. TearDown
    // will call the destroy function a second time.
    EXPECT_EQ(AuCategoryGetDuckType(Token64("ambient")), AU_DUCK_TYPE_NONE);
}

}  // namespace

namespace {

// Commands are checked in two stages: an unknown effect, parameter or buss name fails at the call,
// while wrong values are accepted into the queue and judged when the Frame applies them.
TEST_F(AuMixerTest, BussEffectsFollowTheirCommandsAndDropBadOnes) {
    AudioContextAudioThread().ResetSwitches();  // buss effects allowed
    // Index 1 is "world", the second buss added. The change must come before Start, which calls
    // Build again and creates the effects from these records.
    BussData& world = const_cast<BussData&>(m_settings.Build("normal")->buss[1]);
    world.flags = 3;  // a normaliser, then a compressor
    world.compressorThreshold = -12.0f;
    Start();
    CBuss* buss = MixerFindBuss(Token64("world"));
    ASSERT_EQ(buss->GetEffectCount(), 2u);
    EXPECT_EQ(buss->GetEffectType(0), AU_DSP_NORMALIZE);
    EXPECT_EQ(buss->GetEffectType(1), AU_DSP_COMPRESSOR);
    EXPECT_EQ(buss->GetEffectParam(1, 0), -12.0f);

    // Unknown names queue nothing.
    EXPECT_FALSE(buss->SetDspParam(u"ECHO", u"Feedback", 1.0f, 0.0f));
    EXPECT_FALSE(buss->RemoveDsp(u"VOICE"));
    EXPECT_EQ(MixerBussSetDspParam(Token64("nowhere"), u"ECHO", u"Delay", 1.0f, 0.0f), 0);

    // A missing effect is added and takes its values at once.
    const float echo[] = {250.0f, 0.5f, 0.0f, 1.0f, 0.5f};
    // Effect names are matched without regard to case. The 2 s fade has no effect here, because a
    // new effect has no earlier values to fade from.
    ASSERT_EQ(MixerBussEnableDsp(Token64("world"), u"echo", 2.0f, echo, 5), 1);
    Frame(20);
    ASSERT_EQ(buss->GetEffectCount(), 3u);
    EXPECT_EQ(buss->GetEffectType(2), AU_DSP_ECHO);
    EXPECT_EQ(buss->GetEffectParam(2, 0), 250.0f);
    // An existing one fades to new values over the given time.
    const float later[] = {750.0f, 0.5f, 0.0f, 1.0f, 0.5f};
    ASSERT_TRUE(buss->SetDsp(u"ECHO", later, 5, 1.0f));
    Frame(100);
    // A tenth of the way from 250 to 750 is 300.
    EXPECT_NEAR(buss->GetEffectParam(2, 0), 300.0f, 0.5f);
    // One parameter beyond its range is clamped.
    ASSERT_TRUE(buss->SetDspParam(u"Echo", u"decayratio", 3.0f, 0.0f));
    Frame(20);
    EXPECT_EQ(buss->GetEffectParam(2, 1), 1.0f);
    // Too few values, or a value out of range: the command is dropped, and
    // the first drop on this buss is logged.
    CLogCapture log;
    // Returns true because CHORUS is a known effect; the three values are only found to be too few
    // when the Frame applies the command.
    ASSERT_TRUE(buss->SetDsp(u"CHORUS", echo, 3, 0.0f));
    const float wild[] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 7.0f};
    ASSERT_TRUE(buss->SetDsp(u"CHORUS", wild, 7, 0.0f));
    Frame(20);
    EXPECT_EQ(buss->GetEffectCount(), 3u);
    const std::vector<std::string> dropped = CLogCapture::Take();
    // Two commands were dropped but one line was logged, and it names the first of them.
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_NE(dropped[0].find("an effect command with 3 values for CHORUS was dropped"), std::string::npos) << dropped[0];
    ASSERT_EQ(MixerBussDisableDsp(Token64("world"), u"COMPRESSOR"), 1);
    Frame(20);
    ASSERT_EQ(buss->GetEffectCount(), 2u);
    // The normaliser keeps index 0 and the echo moves down from 2 to 1, so an effect's index holds
    // only until something before it is removed.
    EXPECT_EQ(buss->GetEffectType(1), AU_DSP_ECHO);
    // This also removes the normaliser that came from the settings, not just the effects added by
    // command.
    ASSERT_TRUE(buss->RemoveAllDsp());
    Frame(20);
    EXPECT_EQ(buss->GetEffectCount(), 0u);
}

// The output device goes away and comes back (a driver change): every buss
// gets a new sub-mix with the effects it had, at the values they had reached,
// and keeps the volume its snapshot gave it.
TEST_F(AuMixerTest, BussEffectsAndVolumesSurviveADeviceReset) {
    AudioContextAudioThread().ResetSwitches();  // buss effects allowed
    BussData& world = const_cast<BussData&>(m_settings.Build("normal")->buss[1]);
    // Bit 2 alone gives the compressor; with bit 1 added there would be a normaliser in front of
    // it.
    world.flags = 2;  // a compressor of its own
    world.compressorThreshold = -12.0f;
    Start();
    MixerSnapshotTracker combat{Token64("combat")};
    MixerInsertTracker(&combat);
    const float echo[] = {250.0f, 0.5f, 0.0f, 1.0f, 0.5f};
    ASSERT_EQ(MixerBussEnableDsp(Token64("world"), u"ECHO", 0.0f, echo, 5), 1);
    ASSERT_EQ(MixerBussSetDspParam(Token64("world"), u"COMPRESSOR", u"Attack", 80.0f, 0.0f), 1);
    // Ten frames make 1 s, twice the 0.5 s blend, so the volume has settled before the reset.
    for (int i = 0; i < 10; ++i)
        Frame();
    CBuss* buss = MixerFindBuss(Token64("world"));
    ASSERT_EQ(buss->GetEffectCount(), 2u);
    const float volume = BussVolume("world");
    EXPECT_FLOAT_EQ(volume, 0.25f);

    // The busses let go of their sub-mixes while the old device still exists. The CBuss objects
    // stay alive, so the pointer found above remains usable throughout.
    MixerReleaseBusses();
    EXPECT_EQ(buss->GetChannelGroup(), nullptr);
    m_device->Update();
    m_device->ShutDown();
    ASSERT_TRUE(m_device->Initialize(Guid{}, m_quality, false, 64));
    // Must follow the device's initialisation, as the new sub-mixes are created on it.
    MixerResetBusses();
    Frame();

    ASSERT_EQ(buss->GetEffectCount(), 2u);
    EXPECT_EQ(buss->GetEffectType(0), AU_DSP_COMPRESSOR);
    EXPECT_EQ(buss->GetEffectParam(0, 0), -12.0f);
    // Attack is the compressor's second parameter. Its value came from a command and not from the
    // settings, so it shows that the current values are carried over.
    EXPECT_EQ(buss->GetEffectParam(0, 1), 80.0f);
    EXPECT_EQ(buss->GetEffectType(1), AU_DSP_ECHO);
    EXPECT_EQ(buss->GetEffectParam(1, 0), 250.0f);
    EXPECT_FLOAT_EQ(BussVolume("world"), volume);
    // The device holds them: the new sub-mix's chain ends in the echo, then
    // the compressor, with the values sent.
    AuChannelGroup* group = MixerGetBussChannelGroup(Token64("world"));
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(m_device->GetVolume(group), volume);
    AuDspUnit* head = nullptr;
    ASSERT_TRUE(m_device->GetDspHead(group, &head));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->type, AU_DSP_ECHO);
    EXPECT_EQ(head->params[0], 250.0f);
    MixerRemoveTracker(&combat);
}

}  // namespace

#include "Engine/Audio/Dsp/AuDspPresetManager.h"

namespace {

// Each side keeps its own list of presets, and the count answers for the thread that asks.
// Game-side calls change its list at once and send messages that the audio side carries out in its
// Frame.
TEST_F(AuMixerTest, PresetsMadeOnTheGameSideBecomeEffectsOnTheirBuss) {
    Start();
    CBuss* world = MixerFindBuss(Token64("world"));
    // The game side: its own copies, and messages for the audio side. Its
    // thread stays until the end to remove them again.
    std::promise<void> made, done;
    std::thread game([&made, &done] {
        AuDspPresetCreate(Token64("cave"), u"echo", Token64("world"));
        AuDspPresetCreate(Token64("muffle"), u"LOWPASS", Token64("world"));
        AuDspPresetCreate(Token64("bogus"), u"WOBBLE", Token64("world"));  // unknown type: nothing
        EXPECT_EQ(AuDspPresetCount(), 2u);
        // Delay goes up to 5000, so 99999 is accepted and stored as 5000.
        EXPECT_TRUE(AuDspPresetSetParam(Token64("cave"), u"Delay", 99999.0f, 0.0f));  // clamped
        EXPECT_FALSE(AuDspPresetSetParam(Token64("cave"), u"Nothing", 1.0f, 0.0f));
        AuDspPresetInfo info;
        ASSERT_TRUE(AuDspPresetGet(Token64("cave"), &info));
        EXPECT_EQ((*info.params)[0].value, 5000.0f);
        AuDspPresetEnable(Token64("cave"), 0.0f);
        AuDspPresetEnable(Token64("cave"), 3.0f);  // already active: nothing changes
        EXPECT_TRUE(AuDspPresetGet(Token64("cave"), &info) && info.active);
        made.set_value();
        done.get_future().wait();
        AuDspPresetRemoveAll();
    });
    // Waits until the game side has sent everything, so the count below is 0 only because no Frame
    // has run yet.
    made.get_future().wait();
    EXPECT_EQ(AuDspPresetCount(), 0u);  // the audio side has not run yet
    // Two frames are needed: this one turns the messages into presets and queues the echo on the
    // buss, the next one makes it an effect.
    Frame(20);  // the mixer drains the audio side's messages
    EXPECT_EQ(AuDspPresetCount(), 2u);
    Frame(20);  // the buss applies the queued effect
    // Two presets exist for this buss, but only "cave" was enabled, so there is one effect.
    ASSERT_EQ(world->GetEffectCount(), 1u);
    EXPECT_EQ(world->GetEffectType(0), AU_DSP_ECHO);
    EXPECT_EQ(world->GetEffectParam(0, 0), 5000.0f);

    // The audio side (a script) tunes it; the same value twice changes nothing.
    EXPECT_TRUE(AuDspPresetSetParam(Token64("cave"), u"DecayRatio", 0.25f, 0.0f));
    EXPECT_TRUE(AuDspPresetSetParam(Token64("cave"), u"DecayRatio", 0.25f, 0.0f));
    Frame(20);
    EXPECT_EQ(world->GetEffectParam(0, 1), 0.25f);

    // Redefined with another type: the old effect leaves the buss.
    AuDspPresetCreate(Token64("cave"), u"FLANGE", Token64("world"));
    AuDspPresetEnable(Token64("cave"), 0.0f);
    Frame(20);
    ASSERT_EQ(world->GetEffectCount(), 1u);
    EXPECT_EQ(world->GetEffectType(0), AU_DSP_FLANGE);
    // MIDI editing: controller 1 is the second parameter; 127 is its 1.0.
    AuDspPresetSelectMidi(Token64("cave"));
    EXPECT_EQ(AuDspPresetMidiSelection(), Token64("cave"));
    // Controller numbers start at 0, so 1 means index 1, and 127 of 127 maps to 1.0.
    AuDspPresetOnMidiControl(1, 127);
    AuDspPresetOnMidiControl(9, 64);  // past the parameters: ignored
    // Gives the edit three frames, 150 ms in all, to arrive at the buss.
    for (int i = 0; i < 3; ++i)
        Frame(50);
    EXPECT_EQ(world->GetEffectParam(0, 1), 1.0f);
    AuDspPresetInfo flange;
    ASSERT_TRUE(AuDspPresetGet(Token64("cave"), &flange));
    // The edit is stored in the preset as well as on the buss.
    EXPECT_EQ((*flange.params)[1].value, 1.0f);
    AuDspPresetReleaseMidi();
    EXPECT_EQ(AuDspPresetMidiSelection(), TOKEN64_INVALID);
    AuDspPresetDisable(Token64("muffle"));  // inactive: the buss is still asked
    AuDspPresetDisableBuss(Token64("world"));
    Frame(20);
    EXPECT_EQ(world->GetEffectCount(), 0u);
    AuDspPresetRemoveAll();
    EXPECT_EQ(AuDspPresetCount(), 0u);
    done.set_value();
    // Joined before the Frame, so that the removal message is already queued when the mixer drains
    // it.
    game.join();
    Frame(20);  // the game side's removal reaches the audio side: nothing left
    EXPECT_EQ(AuDspPresetCount(), 0u);
}

}  // namespace

namespace {

// The texts end their lines with \r, and the exact comparisons on the reused string show that each
// print replaces the earlier text.
TEST_F(AuMixerTest, PresetTextsForTheDebugCommands) {
    Start();
    AuDspPresetCreate(Token64("hall"), u"Echo", Token64("world"));
    TString<char16_t> text;
    AuDspPresetPrintPreset(Token64("hall"), &text);
    // Found at position 0, so the text must begin like this; the parameters after Delay are left
    // open. The type is printed as ECHO although it was given as "Echo".
    EXPECT_EQ(std::u16string(text.Str()).find(u"Preset: hall\rType:   ECHO\rBuss:   world\rParams: \r    Delay = 50.00\r"),
              0u);
    AuDspPresetPrintPreset(Token64("nope"), &text);
    EXPECT_EQ(std::u16string(text.Str()), u"Preset 'nope' doesn't exist.\r");
    AuDspPresetPrintTypeParams(u"compressor", &text);
    EXPECT_NE(std::u16string(text.Str()).find(u"GainMakup : [0.00, 30.00, 0.00, dB]\r"), std::u16string::npos);
    AuDspPresetPrintTypeParams(u"wobble", &text);
    // The message repeats the name as it was typed.
    EXPECT_EQ(std::u16string(text.Str()), u"Failed to find dsp param info for wobble...\r");
    AuDspPresetPrintTypes(&text);
    EXPECT_NE(std::u16string(text.Str()).find(u"\rsfx_reverb\r"), std::u16string::npos);
    AuDspPresetPrintBuss(Token64("nowhere"), &text);
    EXPECT_EQ(std::u16string(text.Str()), u"'nowhere' is an invalid buss name.\r");
    AuDspPresetPrintBuss(Token64("world"), &text);
    // "hall" was never enabled, so the listing shows the presets assigned to a buss and not just
    // the active ones.
    EXPECT_NE(std::u16string(text.Str()).find(u"------\rName: hall\rType: ECHO\r Delay: 50.00\r"), std::u16string::npos);
    AuDspPresetPrintBussNames(&text);
    // The busses come in the order in which SetUp added them.
    EXPECT_EQ(std::u16string(text.Str()), u"Listing active buss names...\rmaster\rworld\rmusic\r");
    AuDspPresetRemoveAll();
}

}  // namespace
