// The player's sound options: their bytes in the local preferences, their
// way into the engine's volume groups, and the window's mute rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuVolume.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Audio/AuVaraFixture.h"

namespace {

// The options mark the preferences dirty: the context exists, as in the program.
class AuVaraOptionsTest : public testing::Test {
protected:
    // Starts the platform and the preferences but no engine: these tests work on the record and on
    // contexts that are never initialised.
    void SetUp() override {
        TestPlatformStartup();
        PrefStartup();
    }
};

TEST_F(AuVaraOptionsTest, TheRecordKeepsVolumesInBytesAndRefusesWhatItCannotHold) {
    AuVaraOptions options = AuVaraOptionsDefaults();
    options.volumes[AU_VOLUME_CHANNEL_MASTER] = 1.0f;
    options.volumes[AU_VOLUME_CHANNEL_MUSIC] = 0.5f;
    options.volumes[AU_VOLUME_CHANNEL_DIALOG] = 0.0f;
    options.volumes[AU_VOLUME_CHANNEL_EFFECT] = 0.001f;
    options.musicInterval = 2.0f;
    options.quality = 4;
    options.playInBackground = true;
    options.midiDeviceId = 3;
    PrefPackAudio record;
    AuVaraOptionsPack(options, &record);
    // A volume is stored in steps of 1/256. Full volume would be 256, one more than a byte holds,
    // so it is kept at 255 instead of wrapping to 0; 0.001 × 256 is 0.256 and ends as 0.
    EXPECT_EQ(record.volumeMaster, 255);  // not 256
    EXPECT_EQ(record.volumeMusic, 128);
    EXPECT_EQ(record.volumeDialog, 0);
    EXPECT_EQ(record.volumeEffect, 0);
    EXPECT_EQ(record.volumeEnvironment, 192);  // 0.75
    // The interval has 128 steps to one, so 2.0 would also be 256 and is held at 255. It reads
    // back as 255/128, just under 2.
    EXPECT_EQ(record.musicInterval, 255);
    EXPECT_EQ(record.quality, 4);
    EXPECT_EQ(record.flags, 1);
    EXPECT_EQ(record.midiDeviceId, 3);
    // The OR of the three is 0 only when each of them is 0.
    EXPECT_EQ(record.outputFormat | record.outputType | record.speakerMode, 0);

    AuVaraOptions read;
    ASSERT_TRUE(AuVaraOptionsUnpack(&record, sizeof record, &read));
    // 128/256 is exact in binary, so the floats can be compared for equality. The master volume
    // comes back one step lower than it was set.
    EXPECT_EQ(read.volumes[AU_VOLUME_CHANNEL_MUSIC], 0.5f);
    EXPECT_EQ(read.volumes[AU_VOLUME_CHANNEL_MASTER], 255.0f / 256.0f);
    EXPECT_EQ(read.musicInterval, 255.0f / 128.0f);
    EXPECT_TRUE(read.playInBackground);
    EXPECT_EQ(read.quality, 4);

    // Each pair is a stored quality and the one read back. 0 and 3 stand as stored, as 4 did
    // above, while 5 and 255 both become 2. A quality out of range does not make the rest of the
    // record unreadable.
    for (const auto& c : {std::pair<uint8_t, int>{0, 0}, {3, 3}, {5, 2}, {255, 2}}) {
        record.quality = c.first;
        ASSERT_TRUE(AuVaraOptionsUnpack(&record, sizeof record, &read));
        EXPECT_EQ(read.quality, c.second) << int(c.first);
    }
    // A chunk short of its 30 bytes is no chunk.
    EXPECT_FALSE(AuVaraOptionsUnpack(&record, sizeof record - 1, &read));
    // read still held the values of the loop's last record, so equality with the defaults shows
    // that a refused chunk resets the output and does not leave it as it was.
    EXPECT_TRUE(AuVaraOptionsEqual(read, AuVaraOptionsDefaults()));
}

TEST_F(AuVaraOptionsTest, TheChunkIsWrittenToAPackAndReadBack) {
    // Written and read through two separate contexts, so what read returns can only have come
    // through the pack.
    Au::CVaraContext written;
    written.SetVolume(AU_VOLUME_CHANNEL_EFFECT, 0.5f);
    written.SetVolume(AU_VOLUME_CHANNEL_MASTER, 1.0f);
    written.SetMusicInterval(2.0f);
    written.SetQuality(1);
    written.SetPlayInBackground(true);
    written.SetDeviceId(Guid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}});
    IPackFile* writer = PackFileCreateEmpty(PrefFourCC("locl"));
    written.OnPrefExport(PREF_LOCATION_LOCAL, writer, nullptr);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    writer->Release();

    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    Au::CVaraContext read;
    read.OnPrefImport(PREF_LOCATION_LOCAL, pack);
    pack->Release();
    EXPECT_EQ(read.GetVolume(AU_VOLUME_CHANNEL_EFFECT), 0.5f);
    // The pack carries the byte record, so a volume set to 1.0 returns as 255/256 here too.
    EXPECT_EQ(read.GetVolume(AU_VOLUME_CHANNEL_MASTER), 255.0f / 256.0f);
    EXPECT_EQ(read.GetMusicInterval(), 255.0f / 128.0f);
    EXPECT_EQ(read.GetQuality(), 1);
    EXPECT_TRUE(read.GetPlayInBackground());
    EXPECT_EQ(read.GetDeviceId().data1, 0x12345678u);
    // The device's GUID is checked at both ends, its first field and its last byte.
    EXPECT_EQ(read.GetDeviceId().data4[7], 8);

    // A location without the chunk: the defaults.
    IPackFile* empty = PackFileCreateEmpty(PrefFourCC("locl"));
    // read is filled from the first pack at this point, so an import without the chunk must
    // overwrite the old values rather than keep them.
    read.OnPrefImport(PREF_LOCATION_LOCAL, empty);
    empty->Release();
    EXPECT_TRUE(AuVaraOptionsEqual(read.GetOptions(), AuVaraOptionsDefaults()));
}

class AuVaraContextTest : public AuVaraTest::EngineFixture {
protected:
    // Initialize is left to each test, so that volumes and queries can be set on the context
    // before it starts.
    void SetUp() override {
        AuVaraTest::EngineFixture::SetUp();
        PrefStartup();
    }
    // Ends the context while the engine is still running. TearDown also runs after a failed
    // ASSERT, so the shutdown does not depend on the test reaching its end.
    void TearDown() override {
        m_context.Shutdown();
        AuVaraTest::EngineFixture::TearDown();
    }
    // -1 stands for a group that does not exist. It equals no expected volume, so a wait on a
    // group's volume also waits for the group to appear.
    static float GroupVolume(const char* name) {
        const VolumeGroup* group = VolumeGroupFind(false, Token64(name));
        return group ? VolumeGroupGetVolume(group) : -1.0f;
    }
    Au::CVaraContext m_context;
};

TEST_F(AuVaraContextTest, VolumesReachTheEnginesGroups) {
    // Set before Initialize, so the start itself has to carry the stored volume over to the
    // engine.
    m_context.SetVolume(AU_VOLUME_CHANNEL_EFFECT, 0.25f);
    m_context.Initialize();
    m_context.SetVolume(AU_VOLUME_CHANNEL_MASTER, 0.5f);
    m_context.SetVolume(AU_VOLUME_CHANNEL_MUSIC, 2.0f);  // kept within [0, 1]
    EXPECT_EQ(m_context.GetVolume(AU_VOLUME_CHANNEL_MUSIC), 1.0f);
    // A group's volume is its channel times the master: 0.25 × 0.5 is 0.125 for effects, and
    // music, held at 1.0, gives 0.5.
    EXPECT_TRUE(Until([] { return GroupVolume("effects") == 0.125f && GroupVolume("music") == 0.5f; }))
        << GroupVolume("effects") << " " << GroupVolume("music");
}

// A data object that counts its destruction.
class Counted final : public AuMessageData {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    // The counter belongs to the test, so it can be read after the object is gone.
    ~Counted() override { ++*m_destroyed; }
    void* Payload() override { return this; }

private:
    int* m_destroyed;
};

TEST_F(AuVaraContextTest, EachFrameEmptiesTheEnginesQueuesAndStoresTheEffectLevel) {
    m_context.SetVolume(AU_VOLUME_CHANNEL_EFFECT, 0.375f);
    m_context.Initialize();
    int destroyed = 0;
    const uint64_t parameter = 7;
    // The messages cover an object, a bare parameter and an id nobody knows, with one more in the
    // second queue. The queues take the objects over: the test frees none of them itself.
    AuMessageGlobalQueue(0).Push(3, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), nullptr);
    AuMessageGlobalQueue(0).Push(6, nullptr, &parameter);
    AuMessageGlobalQueue(0).Push(40, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), nullptr);  // no such id
    AuMessageGlobalQueue(1).Push(2, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), nullptr);
    m_context.Advance(0.016f);
    EXPECT_EQ(AuMessageGlobalQueue(0).Count(), 0u);
    EXPECT_EQ(AuMessageGlobalQueue(1).Count(), 0u);
    // Three objects were pushed, and each must be destroyed once, including the one under the
    // unknown id 40, or it would leak.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(AudioContext().GetStoredLevel(), 0.5f);  // 1.0 × 0.375 / 0.75
    m_context.SetVolume(AU_VOLUME_CHANNEL_EFFECT, 1.0f);
    m_context.Advance(0.016f);
    // Without the cap, 1.0 / 0.75 would give about 1.33.
    EXPECT_EQ(AudioContext().GetStoredLevel(), 1.0f);  // capped
}

TEST_F(AuVaraContextTest, TheLocalClockIsInTheGlobalProperties) {
    m_context.Initialize();
    float values[5] = {};
    // A property that is not there yet ends the pass with false, and the next engine frame tries
    // all five again.
    EXPECT_TRUE(Until([&] {
        for (unsigned i = 0; i < 5; ++i)
            if (!AudioContext().GetPropertyFloat(Au::AU_CLOCK_PROPERTY_NAMES[i], &values[i]))
                return false;
        return true;
    }));
    // Bounds rather than values, because the clock moves. They still fix the form: the second
    // value counts from 1 and not from 0, the third is a full year, and the last is a fraction
    // that never reaches 1.
    EXPECT_GE(values[0], 1.0f);
    EXPECT_LE(values[0], 31.0f);
    EXPECT_GE(values[1], 1.0f);
    EXPECT_LE(values[1], 12.0f);
    EXPECT_GE(values[2], 2001.0f);
    EXPECT_GE(values[3], 0.0f);
    EXPECT_LE(values[3], 23.0f);
    EXPECT_GE(values[4], 0.0f);
    EXPECT_LT(values[4], 1.0f);
}

TEST_F(AuVaraContextTest, TheWindowsStateMutesUnlessThePlayGoesOnInTheBackground) {
    using Op = void (Au::CVaraContext::*)();
    struct Step {
        // A pointer to a member function, so the table can name the context's window events as
        // data.
        Op op;
        bool mutedAfter;
    };
    struct Case {
        const char* what;
        bool background;
        std::vector<Step> steps;
    };
    // Being inactive, being minimised and being forced mute separately, and sound returns only
    // when none of them holds. A minimised window that gets the focus stays muted until it is
    // restored, and ForceMuteOff does not unmute an inactive one. Playing in the background lifts
    // the first two but not the forced mute.
    const Case cases[] = {
        {"focus away and back", false, {{&Au::CVaraContext::OnDeactivated, true}, {&Au::CVaraContext::OnActivated, false}}},
        {"in the background", true, {{&Au::CVaraContext::OnDeactivated, false}, {&Au::CVaraContext::OnMinimized, false}}},
        {"minimised, focus back, restored", false,
         {{&Au::CVaraContext::OnMinimized, true},
          {&Au::CVaraContext::OnActivated, true},
          {&Au::CVaraContext::OnRestored, false}}},
        {"forced while active", false,
         {{&Au::CVaraContext::ForceMuteOn, true},
          {&Au::CVaraContext::OnActivated, true},
          {&Au::CVaraContext::ForceMuteOff, false}}},
        {"forced off while inactive", false,
         {{&Au::CVaraContext::OnDeactivated, true},
          {&Au::CVaraContext::ForceMuteOn, true},
          {&Au::CVaraContext::ForceMuteOff, true}}},
        {"forced off inactive in the background", true,
         {{&Au::CVaraContext::OnDeactivated, false},
          {&Au::CVaraContext::ForceMuteOn, true},
          {&Au::CVaraContext::ForceMuteOff, false}}},
    };
    m_context.Initialize();
    for (const Case& c : cases) {
        // The context and the engine are shared by all cases, so each starts from an active,
        // restored and unforced window. The engine's own mute is then reset, and the case's
        // background setting comes last, before its steps.
        m_context.OnActivated();
        m_context.OnRestored();
        m_context.ForceMuteOff();
        AudioContext().SetMute(false);
        m_context.SetPlayInBackground(c.background);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            (m_context.*c.steps[i].op)();
            // Read without a wait: the mute must be in place when the event call returns.
            EXPECT_EQ(AudioContext().IsMuted(), c.steps[i].mutedAfter) << c.what << " step " << i;
        }
    }
}

// The player's sound: whether its character plays an instrument.
class Player final : public Au::IAuSoundAgent {
public:
    bool IsPlayingInstrument() const override { return playing; }
    // Flipped by the test between frames; the context asks for it through the registered agent.
    bool playing = false;
};

// The camera's height (down is positive), the world always shown.
float s_cameraHeight = -100.0f;
// The query is given as a plain function, so the height comes from the static above: 5 is under
// water, -100 is over it. Returning true says that there is a camera height to use.
bool CameraHeight(float* height) {
    *height = s_cameraHeight;
    return true;
}

// What the audio thread reads of its own state (the trackers, the scripts
// by handle are the audio thread's, never read from the test's thread): a
// command of a type the engine has no handler for goes there and is
// destroyed there, and its destructor runs the read.
class AudioThreadRead final : public AuMessageData {
public:
    using Read = std::function<std::vector<std::string>()>;
    // Held by shared pointers on both sides. If the waiting test gives up, a destructor that runs
    // later still has a live object to write into.
    struct Result {
        std::mutex mutex;
        bool done = false;
        std::vector<std::string> lines;
    };
    AudioThreadRead(std::shared_ptr<Result> result, Read read) : m_result(std::move(result)), m_read(std::move(read)) {}
    ~AudioThreadRead() override {
        // The object may also be destroyed elsewhere, for instance when the post is refused. The
        // state must not be read there, so done stays false and the caller reports it.
        if (!AuIsAudioThread())
            return;
        // The read runs before the lock is taken, so the polling test is not held up by it; only
        // the finished lines are moved in under the mutex.
        std::vector<std::string> lines = m_read();
        std::lock_guard<std::mutex> lock(m_result->mutex);
        m_result->lines = std::move(lines);
        m_result->done = true;
    }
    void* Payload() override { return nullptr; }

private:
    std::shared_ptr<Result> m_result;
    Read m_read;
};
// This number must stay without a handler: the object has no payload to offer, and it is its
// destruction that does the work.
constexpr uint32_t AUDIO_THREAD_READ_COMMAND = 0xfff0;

std::vector<std::string> OnAudioThread(AudioThreadRead::Read read) {
    auto result = std::make_shared<AudioThreadRead::Result>();
    // A failure is returned as a text in brackets. It matches no expected list, so the comparison
    // fails and prints the reason.
    if (!AudioContext().PostAudioCommand(AUDIO_THREAD_READ_COMMAND,
                                         MemNew<AudioThreadRead>(MemCategoryGetAudio(), result, std::move(read)), 0))
        return {"(not posted)"};
    // The engine's frames follow the test's clock.
    const bool done = TestWaitUntil([&] {
        AuTest::FakeClockAdvance(25);
        AudioContext().Wake();
        AudioContext().Update();
        // The destructor fills lines and sets done under this same mutex, so whoever sees done
        // also sees complete lines.
        std::lock_guard<std::mutex> lock(result->mutex);
        return result->done;
    });
    if (!done)
        return {"(not read)"};
    std::lock_guard<std::mutex> lock(result->mutex);
    // The return value is copied before the lock is released, since locals are destroyed after it
    // has been built.
    return result->lines;
}

// The mixer's active snapshots by name, sorted.
std::vector<std::string> ActiveSnapshots() {
    // Names are turned into strings inside the read, so no pointer to a tracker leaves the audio
    // thread.
    return OnAudioThread([] {
        std::vector<std::string> names;
        for (const MixerSnapshotTracker* tracker : AudioContextAudioThread().GetSnapshotTrackers())
            if (tracker->active) {
                char name[32];
                Token64::ToString(name, sizeof name, tracker->name);
                names.push_back(name);
            }
        // Sorting lets the tests write their lists alphabetically, such as gameplay before map,
        // whatever order the trackers are in.
        std::sort(names.begin(), names.end());
        return names;
    });
}

// Which of the handles have a script playing under them.
std::vector<std::string> ScriptsPlaying(std::vector<const char*> handles) {
    // The list is captured by value, because the read may run after a wait that gave up. Results
    // keep the order of the request, so expected lists must follow the order of handles.
    return OnAudioThread([handles] {
        std::vector<std::string> playing;
        for (const char* handle : handles)
            if (AudioContextAudioThread().GetScriptByHandle(Token64(handle)))
                playing.push_back(handle);
        return playing;
    });
}

TEST_F(AuVaraContextTest, TheWaterAndThePlayersInstrumentChooseTheSnapshot) {
    struct Step {
        bool instrument, underWater;
        std::vector<std::string> active;
    };
    // From one frame to the next, every pair of the two: leaving the water
    // while playing takes 10 and 9 off and sets 0 in that frame.
    const Step steps[] = {
        {false, false, {}},
        {false, true, {"underwater"}},
        {true, true, {"instwater"}},
        {true, false, {"instrument"}},
        {false, false, {}},
        {true, true, {"instwater"}},
        {false, true, {"underwater"}},
        {true, false, {"instrument"}},
        {false, true, {"underwater"}},
        {false, false, {}},
    };
    Player player;
    m_context.Initialize();
    m_context.RegisterSoundAgent(&player);
    m_context.SetCameraHeightQuery(&CameraHeight);
    for (size_t i = 0; i < std::size(steps); ++i) {
        player.playing = steps[i].instrument;
        s_cameraHeight = steps[i].underWater ? 5.0f : -100.0f;
        m_context.Advance(0.016f);
        // The context knows this as soon as Advance returns, while the snapshots have to pass
        // through the engine and are waited for below.
        EXPECT_EQ(m_context.IsUnderWater(), steps[i].underWater) << "step " << i;
        std::vector<std::string> seen;
        // The assignment inside the condition keeps the last list seen, so a timeout can print it.
        EXPECT_TRUE(Until([&] { return (seen = ActiveSnapshots()) == steps[i].active; }))
            << "step " << i << ": " << testing::PrintToString(seen);
        // Left out for step 0, where the camera has not yet gone under water.
        if (i > 0) {
            float property = -1.0f;
            EXPECT_TRUE(AudioContext().GetPropertyFloat(Au::AU_PROPERTY_UNDER_WATER, &property)) << "step " << i;
            EXPECT_EQ(property, steps[i].underWater ? 1.0f : 0.0f) << "step " << i;
        }
    }
    // No world shown: the camera is not under water.
    s_cameraHeight = 5.0f;
    // Under water first, so the false below is a real change. The height stays at 5; what makes
    // the difference is the query being taken away.
    m_context.Advance(0.016f);
    EXPECT_TRUE(m_context.IsUnderWater());
    m_context.SetCameraHeightQuery(nullptr);
    player.playing = false;
    m_context.Advance(0.016f);
    EXPECT_FALSE(m_context.IsUnderWater());
    // player is a local and TearDown shuts the context down after it is gone, so it has to be
    // unregistered here.
    m_context.UnregisterSoundAgent(&player);
}

TEST_F(AuVaraContextTest, TheScenesStateAndSnapshotsFollowTheScreens) {
    using Op = void (Au::CVaraContext::*)();
    struct Step {
        const char* what;
        Op op;
        int state;
        std::vector<std::string> active;
    };
    // One sequence, each step starting from what the last one left. The map snapshot stays beside
    // gameplay until the pause, and entering the same state twice or leaving twice changes
    // nothing. Coming back from the pause keeps paused beside gameplay, whereas the story replaces
    // both.
    const Step steps[] = {
        {"login", &Au::CVaraContext::EnterLogin, 0, {}},
        {"character select", &Au::CVaraContext::EnterCharacterSelect, 0, {}},
        {"map load", &Au::CVaraContext::BeginMapLoad, 0, {"loading"}},
        {"map loaded", &Au::CVaraContext::EndMapLoad, 0, {"map"}},
        {"the game", &Au::CVaraContext::EnterStateOne, 1, {"gameplay", "map"}},
        {"the game again", &Au::CVaraContext::EnterStateOne, 1, {"gameplay", "map"}},
        {"paused", &Au::CVaraContext::EnterStateTwo, 2, {"paused"}},
        {"back in the game", &Au::CVaraContext::EnterStateOne, 1, {"gameplay", "paused"}},
        {"a story scene", &Au::CVaraContext::EnterStateThree, 3, {"story"}},
        {"the story ends", &Au::CVaraContext::LeaveStateThree, 0, {}},
        {"the game after it", &Au::CVaraContext::EnterStateOne, 1, {"gameplay"}},
        {"leaving the map", &Au::CVaraContext::LeaveState, 0, {}},
        {"left twice", &Au::CVaraContext::LeaveState, 0, {}},
        {"a second map load", &Au::CVaraContext::BeginMapLoad, 0, {"loading"}},
    };
    m_context.Initialize();
    for (const Step& step : steps) {
        (m_context.*step.op)();
        // The state number changes within the call; the snapshots and the property are given
        // engine frames to follow.
        EXPECT_EQ(m_context.GetSceneState(), step.state) << step.what;
        EXPECT_TRUE(Until([&] { return ActiveSnapshots() == step.active; })) << step.what;
        Token64 value;
        // The property must both exist and hold the token listed for the step's state, which
        // serves as the index into the values.
        EXPECT_TRUE(Until([&] {
            return AudioContext().GetPropertyToken(Au::AU_PROPERTY_SCENE_STATE, &value) &&
                   value == Au::AU_SCENE_STATE_VALUES[step.state];
        })) << step.what;
    }
}

TEST_F(AuVaraContextTest, TheGamesHourReachesTheTimeOfDayProperty) {
    m_context.Initialize();
    TimeOfDayClient::CContext clock;
    // The context is not handed the clock directly; it finds it through this slot.
    PropSet(PROP_SLOT_TIME_OF_DAY_CLIENT, &clock);
    for (uint32_t ms : {0u, 1234567u, 5400000u}) {
        clock.SetClock(ms, 1.0f, true);
        m_context.Advance(0.016f);
        float hours = -1.0f;
        EXPECT_TRUE(AudioContext().GetPropertyFloat(Au::AU_PROPERTY_TIME_OF_DAY, &hours)) << ms;
        // The expected hour comes from the clock's own time of day through the content's
        // conversion, so the check covers the way into the property and not how long a day lasts.
        EXPECT_FLOAT_EQ(hours, ContentTimeOfDayToHours(clock.GetTimeOfDay())) << ms;
        EXPECT_GE(hours, 0.0f);
        EXPECT_LT(hours, 24.0f);
    }
    // The slot points at a local, so it is emptied before the clock goes away.
    PropSet(PROP_SLOT_TIME_OF_DAY_CLIENT, nullptr);
}

TEST_F(AuVaraContextTest, TheWorldVersusWorldMapsHaveTheirOwnMapIdAndOthersNone) {
    m_context.Initialize();
    // Types 9, 12, 14 and 15 share the id 912, and the others listed give 0. Zeros follow a 912 in
    // the list, so an id left over from the previous map would show.
    const struct {
        uint32_t type, id;
    } cases[] = {{9, 912}, {2, 0}, {12, 912}, {13, 0}, {14, 912}, {15, 912}, {16, 0}, {8, 0}};
    for (const auto& c : cases) {
        m_context.ApplyMapKind(c.type);
        EXPECT_EQ(AudioContext().GetMapId(), c.id) << c.type;
    }
}

}  // namespace

namespace {

// The content's two audio definitions, or none (the world's missing).
constinit bool s_haveAudioDefs = true;
// out is written only for one of the two known GUIDs, and the result says whether it was.
bool TestAudioDefs(const Guid& guid, Au::AuAudioDef* out) {
    if (!s_haveAudioDefs)
        return false;
    const bool world = std::memcmp(&guid, &ContentSchema::AUDIO_DEF_GLOBAL_GUID, sizeof guid) == 0;
    const bool story = std::memcmp(&guid, &ContentSchema::AUDIO_DEF_STORY_GUID, sizeof guid) == 0;
    if (world)
        *out = {Token64("worldaudio"), u"Script\\world.amx"};
    else if (story)
        *out = {Token64("storyaudio"), u"Script\\story.amx"};
    return world || story;
}

TEST_F(AuVaraContextTest, TheWorldsScriptPlaysFromMapEntryToTheNextLoadAndTheStorysInItsScenes) {
    // An empty script will do: the test asks only whether a script lives under its handle, not
    // what it plays.
    ScriptFileData empty{};
    empty.volume = 1.0f;
    m_assets->Put(u"Script\\world.amx", AuTest::WriteScript(empty));
    m_assets->Put(u"Script\\story.amx", AuTest::WriteScript(empty));
    s_haveAudioDefs = true;
    m_context.SetAudioDefQuery(&TestAudioDefs);
    m_context.Initialize();
    const std::vector<const char*> handles = {"worldaudio", "storyaudio"};
    using Playing = std::vector<std::string>;

    m_context.BeginMapLoad();
    EXPECT_EQ(ScriptsPlaying(handles), Playing{});
    m_context.EndMapLoad();
    EXPECT_EQ(ScriptsPlaying(handles), Playing{"worldaudio"});
    // The story's script joins the world's and does not replace it; leaving the scene ends the
    // story's alone.
    m_context.EnterStateThree();
    EXPECT_EQ(ScriptsPlaying(handles), (Playing{"worldaudio", "storyaudio"}));
    m_context.LeaveStateThree();
    EXPECT_EQ(ScriptsPlaying(handles), Playing{"worldaudio"});
    m_context.EnterStateThree();
    m_context.BeginMapLoad();  // a load ends the story too
    EXPECT_EQ(ScriptsPlaying(handles), Playing{});

    // Without the world's definition the maps play on without its script,
    // and the content's fault is logged once.
    s_haveAudioDefs = false;
    // The capture starts before the first of the two map loads that end without a definition, so
    // both are covered by the count.
    CLogCapture log;
    m_context.EndMapLoad();
    m_context.BeginMapLoad();
    m_context.EndMapLoad();
    EXPECT_EQ(ScriptsPlaying(handles), Playing{});
    unsigned missing = 0;
    for (const std::string& line : log.Take())
        missing += line.find("no global audio definition") != std::string::npos;
    // EndMapLoad ran twice without the definition, so a count of 1 shows that the second one
    // stayed silent. Each match adds a bool, which counts as 1.
    EXPECT_EQ(missing, 1u);
    m_context.SetAudioDefQuery(&Au::AuContentAudioDef);
    // The flag outlives the test, so it is put back for whichever test runs next.
    s_haveAudioDefs = true;
}

}  // namespace

namespace {

// A map definition in the content arena with its audio scripts (handle and
// file; an empty handle is a record's damaged entry).
struct MapScript {
    const char* handle;
    const char16_t* file;
};
// Lays out a record that holds an arena offset to an array of entries. An entry is three 32-bit
// words: the low half of the handle, its high half, and the offset of the UTF-16 file name. count
// is passed apart from scripts, so that a record can claim more entries than it has.
const void* ArenaMapDef(std::vector<MapScript> scripts, uint32_t count) {
    using namespace ContentSchema;
    const uint32_t map = ContentArenaAlloc(MAP_RECORD_BYTES);
    // With an empty list the four extra bytes keep the allocation from being of size zero.
    const uint32_t entries = ContentArenaAlloc(MAP_AUDIO_SCRIPT_BYTES * scripts.size() + 4);
    // This pointer is used again after further allocations, so it relies on the arena not moving
    // what it has handed out.
    uint8_t* record = ContentArenaRange(map, MAP_RECORD_BYTES);
    for (size_t i = 0; i < scripts.size(); ++i) {
        // The terminator is counted in, and each character takes two bytes in the copy below.
        const size_t chars = StrLen(scripts[i].file) + 1;
        const uint32_t text = ContentArenaAlloc(chars * 2);
        std::memcpy(ContentArenaRange(text, static_cast<uint32_t>(chars * 2)), scripts[i].file, chars * 2);
        // An empty handle is written as zero bits, which is what marks the entry as unusable.
        const uint64_t handle = scripts[i].handle[0] ? Token64(scripts[i].handle).Bits() : 0;
        const uint32_t words[3] = {static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32), text};
        std::memcpy(ContentArenaRange(entries, static_cast<uint32_t>(MAP_AUDIO_SCRIPT_BYTES * scripts.size())) +
                        i * MAP_AUDIO_SCRIPT_BYTES,
                    words, sizeof words);
    }
    std::memcpy(record + MAP_AUDIO_SCRIPTS, &entries, 4);
    std::memcpy(record + MAP_AUDIO_SCRIPT_COUNT, &count, 4);
    return record;
}

TEST_F(AuVaraContextTest, AMapsOwnScriptsReplaceThePreviousMapsAndTheWorldsPlaysOn) {
    ASSERT_TRUE(ContentArenaStartup());
    // The records and their names come from the arena; rolling back to this mark at the end
    // returns them all at once.
    const uint32_t mark = ContentArenaMark();
    ScriptFileData empty{};
    empty.volume = 1.0f;
    for (const char16_t* name : {u"Script\\world.amx", u"Script\\a.amx", u"Script\\b.amx"})
        m_assets->Put(name, AuTest::WriteScript(empty));
    s_haveAudioDefs = true;
    m_context.SetAudioDefQuery(&TestAudioDefs);
    m_context.Initialize();
    // The middle entry has no handle. It must be skipped without stopping the list, so maptwo
    // after it still plays.
    const void* first = ArenaMapDef({{"mapone", u"Script\\a.amx"}, {"", u"Script\\b.amx"}, {"maptwo", u"Script\\b.amx"}}, 3);
    const void* second = ArenaMapDef({{"mapthree", u"Script\\a.amx"}}, 1);
    // Claims 5000 entries where one is present. The list has to be refused as a whole, so even its
    // one good entry, mapfour, must not play.
    const void* damaged = ArenaMapDef({{"mapfour", u"Script\\a.amx"}}, 5000);
    const std::vector<const char*> handles = {"worldaudio", "mapone", "maptwo", "mapthree", "mapfour"};
    using Playing = std::vector<std::string>;

    m_context.BeginMapLoad();
    m_context.EndMapLoad();
    m_context.ApplyMapAudio(first);
    EXPECT_EQ(ScriptsPlaying(handles), (Playing{"worldaudio", "mapone", "maptwo"}));
    m_context.EnterStateOne();  // cues the map's scripts
    m_context.BeginMapLoad();
    m_context.EndMapLoad();
    m_context.ApplyMapAudio(second);
    // The new load ended mapone and maptwo, although their scripts had been cued, while the
    // world's script is playing again after EndMapLoad.
    EXPECT_EQ(ScriptsPlaying(handles), (Playing{"worldaudio", "mapthree"}));
    // Refusing the list still replaces the previous one: mapthree ends although nothing new
    // starts.
    m_context.ApplyMapAudio(damaged);
    EXPECT_EQ(ScriptsPlaying(handles), Playing{"worldaudio"});
    // Applied again so that the null definition after it has a playing script to take away.
    m_context.ApplyMapAudio(second);
    m_context.ApplyMapAudio(nullptr);  // no map definition: none of a map's own
    EXPECT_EQ(ScriptsPlaying(handles), Playing{"worldaudio"});
    m_context.SetAudioDefQuery(&Au::AuContentAudioDef);
    // Comes last, because the three map pointers no longer refer to valid records after it.
    ContentArenaRollback(mark);
}

}  // namespace
