// The audio context: start-up, commands and notifications, device resets,
// thread guards, the game-side interface, the console and property sets.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"
#include "tests/Engine/Audio/AuFakes.h"
#include "Engine/Audio/Platform/AuPlatform.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestTempFolder.h"

namespace {

using AuTest::EngineFixture;
using AuTest::FakeScript;

// A data object that counts its destruction.
class Counted final : public AuMessageData {
public:
    explicit Counted(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
    // The count is atomic because a posted message may be destroyed on the audio thread while the
    // test runs on the game thread.
    ~Counted() override { m_destroyed->fetch_add(1); }
    void* Payload() override { return this; }

private:
    std::atomic<int>* m_destroyed;
};

// The mixer with a start-up the test can fail and a count of starts.
class CountingDevice final : public CAuMixDevice {
public:
    // A start is counted and its arguments are kept before the result is decided, so a start that
    // is made to fail shows up too. In that case the real mixer is not touched.
    bool Initialize(const Guid& guid, int quality, bool profiler, int channels) override {
        starts.fetch_add(1);
        lastQuality.store(quality);
        lastChannels.store(channels);
        return fail ? false : CAuMixDevice::Initialize(guid, quality, profiler, channels);
    }
    std::atomic<int> starts{0};
    // The value -1 means that no start has been tried yet.
    std::atomic<int> lastQuality{-1};
    std::atomic<int> lastChannels{-1};
    // A plain bool is enough here, because the tests set it before they start the engine.
    bool fail = false;
};

class AuContextTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        AudioDeviceInstall(&m_device);
    }
    // The base class tears down first, while the device is still installed. The device is a member
    // of the fixture, so it outlives both steps.
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDeviceInstall(nullptr);
    }
    // Counts the messages waiting on their way from the game to the audio thread, which shows
    // whether a call has posted anything.
    unsigned Queued() { return Audio::ContextGet().m_gameToAudio.Count(); }

    CountingDevice m_device;
};

TEST_F(AuContextTest, StartUpRunsInOrderAndOptionsFlipSwitchesAfterLog) {
    // The word log turns the words after it into switches, and case does not matter. Reverb and
    // occlusion start out on, so naming them turns them off.
    Start(u"debug LOG Reverb occlusion occlusion", u"settings.bin");
    Audio::CContextVaraThread& game = AudioContext();
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(game.GetDebugFlag());
    EXPECT_EQ(game.GetLanguageMask(), 0x15u);
    EXPECT_EQ(game.GetOutputSpeakerMode(), SPEAKER_MODE_STEREO);
    const Audio::CContextAudioThread& audio = AudioContextAudioThread();
    EXPECT_FALSE(audio.GetReverb());
    EXPECT_FALSE(audio.GetOcclusion());  // each word is tested once
    // The options did not name this switch, so it keeps its default.
    EXPECT_TRUE(audio.GetBussDsp());
    EXPECT_TRUE(m_hooks.Called("SettingsLoad"));
    EXPECT_EQ(m_hooks.settingsPath, u"settings.bin");
    const std::vector<std::string> calls = m_hooks.Calls();
    // The assertion stops the test before calls[0] and calls[1] could read past the end of a short
    // list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "VolumeGroupsInitialize");
    EXPECT_EQ(calls[1], "DuckerInitialize");
}

TEST_F(AuContextTest, SoftwareChannelCountsAreClamped) {
    m_device.fail = false;
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    // Each pair is a requested count and the count expected from the device: 0 is raised to 10,
    // 1000 is cut to 500, and 64 lies in range and stays.
    for (const auto& c : {std::pair<int, int>{0, 10}, {1000, 500}, {64, 64}}) {
        AudioDeviceSetUpdateActive(true);
        IAudioDevice* device = AudioDeviceGet();
        ASSERT_TRUE(device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, c.first));
        EXPECT_EQ(device->GetSoftwareChannels(), c.second);
        device->ShutDown();
        // The update flag and the thread binding are undone in every round, so the next round and
        // the teardown do not inherit them.
        AudioDeviceSetUpdateActive(false);
        AudioDeviceUnbindThread();
    }
}

TEST_F(AuContextTest, ReverbWithoutLogStaysOn) {
    // The same word turns reverb off in the start-up test, where it follows log. Alone it has no
    // effect.
    Start(u"reverb");
    EXPECT_TRUE(AudioContextAudioThread().GetReverb());
}

TEST_F(AuContextTest, AFailedDeviceStartLeavesTheEngineSilentAndDestroysCommands) {
    m_device.fail = true;
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    EXPECT_FALSE(game.IsRunning());
    // The audio thread has shut down what it had set up before the start
    // returns: nothing of it runs on while the game goes on or tears down.
    EXPECT_TRUE(m_hooks.Called("VolumeGroupsShutdown"));
    std::atomic<int> destroyed{0};
    // Posting takes ownership of the data even when it fails. With the engine stopped it returns
    // false and destroys the data before returning, so the caller must not touch it again.
    EXPECT_FALSE(
        game.PostAudioCommand(Audio::AUDIO_CMD_SOUND_REPORT, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), 0));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(Queued(), 0u);
    game.Update();  // does nothing
    EXPECT_FALSE(m_hooks.Called("VolumeGroupsUpdate"));
}

TEST_F(AuContextTest, CommandsReachTheAudioThreadAndUnknownTypesOnlyDestroyTheirData) {
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    std::atomic<int> destroyed{0};
    // The post succeeds, because the type is not checked on the game side. The audio thread finds
    // no handler for 99 and just destroys the data.
    EXPECT_TRUE(game.PostAudioCommand(99, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), 0));
    // Setting a snapshot that is already active adds no tracker, so these three calls leave two:
    // combat and menu.
    game.SetMixerSnapshot(Token64("combat"));
    game.SetMixerSnapshot(Token64("combat"));
    game.SetMixerSnapshot(Token64("menu"));
    game.PlayMusic(Token64("theme"), 1);
    game.PlayMusic(Token64("theme"), 1);
    game.SetSoloCategory(Token64("voice"));
    RunFrame();
    EXPECT_EQ(destroyed.load(), 1);
    const Audio::CContextAudioThread& audio = AudioContextAudioThread();
    EXPECT_EQ(audio.GetSnapshotTrackers().Count(), 2u);
    EXPECT_EQ(audio.GetMusicRequestCount(), 2u);  // no duplicate check
    EXPECT_EQ(audio.GetSoloCategory(), Token64("voice"));
    // An invalid token stands for all snapshots. The trackers are switched off but stay in the
    // array, so count the active ones and not the array's size.
    game.RemoveMixerSnapshot(TOKEN64_INVALID);
    RunFrame();
    ASSERT_EQ(audio.GetSnapshotTrackers().Count(), 2u);  // kept for reuse
    for (const MixerSnapshotTracker* tracker : audio.GetSnapshotTrackers())
        EXPECT_FALSE(tracker->active);
}

TEST_F(AuContextTest, ResetsFollowConfigurationChangesAtMostOncePer100Ms) {
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    EXPECT_EQ(m_device.starts.load(), 1);
    Audio::DeviceConfig config;
    config.quality = AUDIO_QUALITY_HIGH;
    // The device starts again when the wanted configuration differs from the running one, which
    // brings the count from 1 to 2.
    game.SetDeviceConfig(config);
    RunFrame();
    EXPECT_EQ(m_device.starts.load(), 2);
    EXPECT_EQ(m_device.lastQuality.load(), AUDIO_QUALITY_HIGH);
    config.quality = AUDIO_QUALITY_HIGHEST;
    game.SetDeviceConfig(config);
    RunFrame();  // within 100 ms of the last check: no change seen
    EXPECT_EQ(m_device.starts.load(), 2);
    // Moving the fake clock past the 100 ms limit lets the next check run, and it then sees the
    // change to the highest quality.
    AuTest::FakeClockAdvance(200);
    game.SetDeviceConfig(config);
    RunFrame();
    EXPECT_EQ(m_device.starts.load(), 3);
    EXPECT_EQ(m_device.lastQuality.load(), AUDIO_QUALITY_HIGHEST);
    // This request comes right after a reset and still works in the next frame, so a forced reset
    // does not wait for the 100 ms to pass.
    game.SetSoftwareChannels(32);  // forces a reset with nothing changed
    RunFrame();
    EXPECT_EQ(m_device.starts.load(), 4);
    EXPECT_EQ(m_device.lastChannels.load(), 32);
}

TEST_F(AuContextTest, PropertyWritesPostOnlyWhatTheyMust) {
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    game.SetPropertyFloat(Token64("speed"), 2.0f);
    // The baseline is taken after the first write. From here an equal value posts nothing through
    // the IfChanged call, but one message through the plain one.
    const unsigned first = Queued();
    game.SetPropertyFloatIfChanged(Token64("speed"), 2.0f);
    EXPECT_EQ(Queued(), first);
    game.SetPropertyFloat(Token64("speed"), 2.0f);
    EXPECT_EQ(Queued(), first + 1);
    float value = 0;
    // The value is read back before a frame has run, so the answer comes from the game's own copy
    // and not from the audio thread.
    EXPECT_TRUE(game.GetPropertyFloat(Token64("speed"), &value));
    EXPECT_EQ(value, 2.0f);
    Token64 token;
    EXPECT_FALSE(game.GetPropertyToken(Token64("absent"), &token));
    game.SetStoredLevel(0.75f);
    // Muting makes the level read as 0 but keeps the stored 0.75, which comes back when the mute
    // ends.
    game.SetMute(true);
    EXPECT_EQ(game.GetStoredLevel(), 0.0f);
    game.SetMute(false);
    EXPECT_EQ(game.GetStoredLevel(), 0.75f);
    RunFrame();
    float audioValue = 0;
    PropertySetGetFloat(AudioContextAudioThread().GetPropertyManagerForTest(), Token64("speed"), &audioValue);
    EXPECT_EQ(audioValue, 2.0f);
}

TEST_F(AuContextTest, CategoryDistancesArriveAsNotifications) {
    // The volume falls from 1.0 at distance 0 to 0.0 at 750, so 750 is the category's distance.
    // The data is static because the structures hold pointers to each other and have to stay valid
    // while the engine uses them.
    static const EnvelopePointData points[] = {{0, 1.0f}, {750, 0.0f}};
    static const EnvelopeData env{TOKEN64_INVALID, 2, points, AU_OFFSET_DISTANCE};
    static AttenuationData attenuation{};
    attenuation.volumeA = {&env, nullptr, 0, AU_PARAM_ENVELOPE};
    m_hooks.categoryName = Token64("ambient");
    m_hooks.categoryAttenuation = &attenuation;
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    EXPECT_EQ(game.GetCategoryDistance(Token64("ambient")), 0.0f);
    RunFrame();  // the start-up sends them after it has set the running flag
    // The audio thread only queues the notification. The game sees the distance after its own
    // Update has taken it from the queue.
    game.Update();
    EXPECT_EQ(game.GetCategoryDistance(Token64("ambient")), 750.0f);
    TArray<AudioDriverInfo> drivers;
    EXPECT_EQ(game.GetDrivers(&drivers), 0u);
}

TEST_F(AuContextTest, ScriptsPlayStopAndFinishedOnesAreReaped) {
    Start();
    FakeScript script(7);
    // The hook hands this object to the engine as the next script it creates. It is a local, so
    // its count can still be read after it has dropped to 0.
    m_hooks.nextScript = &script;
    Audio::CContextVaraThread& game = AudioContext();
    game.PlayScriptFile(Token64("amb"), u"amb.txt");
    RunFrame();
    EXPECT_TRUE(script.started.load());
    EXPECT_EQ(script.GetRefCount(), 1u);  // the handle table's
    game.SendScriptEvent3(Token64("amb"), 1, 2, 3);
    game.SendScriptEvent3(Token64("none"), 1, 2, 3);  // unknown handles do nothing
    RunFrame();
    EXPECT_EQ(script.lastEvent.load(), 3);
    // Stopping a script also removes it from the handle table, and with that its last reference.
    game.StopScript(Token64("amb"));
    RunFrame();
    EXPECT_TRUE(script.stopped.load());
    EXPECT_EQ(script.GetRefCount(), 0u);

    // An adopted script lives until it reports itself finished.
    FakeScript adopted(8);
    // The pointer is stored as IAuScript* so that the message carries the interface type and not
    // FakeScript*.
    IAuScript* carried = &adopted;
    adopted.AddRef();  // the message's reference
    game.PostAudioCommand(Audio::AUDIO_CMD_ADOPT_SCRIPT, AuMessageDataCreate(carried), 0);
    adopted.Release();  // the creator lets go
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetLiveScriptCount(), 1u);
    EXPECT_EQ(adopted.GetRefCount(), 1u);
    // The next frame sees the flag, takes the script off the live list and drops the last
    // reference.
    adopted.finished = true;
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetLiveScriptCount(), 0u);
    EXPECT_EQ(adopted.GetRefCount(), 0u);
}

// An emitter whose creator starts with two references, its own and the
// emitters' list's, as the engine's do.
class ListedEmitter final : public IAuEmitter {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void DropDeviceObjects() override {}
    void Remove() override {}
    Audio::IAuScriptEmitter* GetScriptEmitter() override { return nullptr; }
    // The test is "at most", so it also holds when fewer references are left than the caller
    // names. With the creator, the emitters' list and the context there are 3. After the creator
    // lets go there are 2, and the context releases its own.
    bool IsHeldOnlyBy(unsigned held) const override { return refs.load() <= static_cast<int>(held); }
    std::atomic<int> refs{2};
};

// The context's list of linked emitters lets an emitter go once nothing
// else holds it, rather than keeping every emitter ever linked.
TEST_F(AuContextTest, LinkedEmittersGoWhenNothingElseHoldsThem) {
    Start();
    Audio::CContextVaraThread& game = AudioContext();
    ListedEmitter emitter;
    IAuEmitter* carried = &emitter;
    emitter.AddRef();  // the message's reference
    game.PostAudioCommand(Audio::AUDIO_CMD_ADD_SUB_EMITTER_OWNER, AuMessageDataCreate(carried), 0);
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetEmitterCount(), 1u);
    // The context has taken over the message's reference, so the count is still the initial 2 plus
    // 1.
    EXPECT_EQ(emitter.refs.load(), 3);
    // A second frame gives the clean-up a chance to drop the emitter too early.
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetEmitterCount(), 1u) << "its creator still holds it";
    emitter.Release();  // the creator lets go
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetEmitterCount(), 0u);
    EXPECT_EQ(emitter.refs.load(), 1);  // the emitters' own list's
}

TEST_F(AuContextTest, SoundFilesPlayWithConvertedLevels) {
    Start();
    FakeScript script(9);
    m_hooks.nextScript = &script;
    // The fake starts with one reference. This one brings it to 2, so that 1 is left for the check
    // below.
    script.AddRef();  // the call drops the creation reference
    // Volume is given in decibels and pitch in semitones: 10^(-6.0206 / 20) is about 0.5, and
    // 2^(12 / 12) is 2.
    AudioContext().PlaySoundFile(u"ui.ogg", 1, 2, -6.0206f, 12.0f, 0);
    EXPECT_NEAR(script.playedPitch, 2.0f, 1e-5f);
    EXPECT_NEAR(script.playedVolume, 0.5f, 1e-4f);
    EXPECT_EQ(script.GetRefCount(), 1u);
    EXPECT_EQ(AudioContext().CreateScriptFromFile(u"x.txt", nullptr, 0), &script);

    // Script text that loads is adopted by the audio thread and reaped when done.
    FakeScript text(10);
    m_hooks.nextScript = &text;
    EXPECT_EQ(AudioContext().CreateScriptFromMemory("play", 4, nullptr), &text);
    // The audio thread holds its own reference from the adoption, so the script stays alive until
    // it is finished and reaped.
    text.Release();  // the caller's
    RunFrame();
    EXPECT_EQ(AudioContextAudioThread().GetLiveScriptCount(), 1u);
    text.finished = true;
    RunFrame();
    EXPECT_EQ(text.GetRefCount(), 0u);
}

TEST_F(AuContextTest, MusicPlaylistsOfTheDocumentsFolderKeepTheFirstOfAName) {
    CTestTempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/Music");
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the folder is searched.
    std::ofstream(folder.Path() + "/Music/mine.m3u") << "a.ogg\n";
    std::ofstream(folder.Path() + "/Music/mine.pls") << "[playlist]\n";
    Start();
    // Both files have the base name mine. The result counts the commands posted and not the
    // playlists loaded, so it is 2 although only one playlist is kept.
    EXPECT_EQ(AudioContext().AddMusicPlaylists(TestWide(folder.Path()).c_str()), 2u);
    RunFrame();
    const std::vector<std::u16string> paths = m_hooks.PlaylistPaths();
    ASSERT_EQ(paths.size(), 1u);  // the second command of the name finds it present
    EXPECT_EQ(paths[0].substr(paths[0].size() - 8), u"mine.m3u");
    EXPECT_EQ(AudioContextAudioThread().GetPlaylist(Token64("mine")), &m_hooks.playlist);
    // The playlist table holds the only reference.
    EXPECT_EQ(m_hooks.playlist.refs.load(), 1u);
}

// Counts the game's device-list calls.
class DeviceListener final : public Audio::IAuDeviceListListener {
public:
    // A plain int will do, because the call arrives inside the game's own Update and not on the
    // audio thread.
    void OnDeviceListChanged(uint32_t) override { ++calls; }
    int calls = 0;
};

TEST_F(AuContextTest, ADefaultDeviceChangeResetsTheDeviceAndTellsTheGame) {
    Start();
    DeviceListener listener;
    AudioContext().SetDeviceListListener(&listener);
    AuPlatformNotifyDeviceChange(true);
    // The change passes through the audio thread first, and the game's Update then brings it to
    // the listener.
    RunFrame();
    AudioContext().Update();
    EXPECT_EQ(listener.calls, 1);
    AudioContext().Update();
    EXPECT_EQ(listener.calls, 1);  // once per change
    // The listener is a local, so the context must forget it before the test returns.
    AudioContext().ClearDeviceListListener();
}

TEST_F(AuContextTest, ChangeSettingsFileRestartsARunningEngine) {
    Start();
    // On a running engine the call shuts down, starts again with the new file and returns the
    // language mask. Before the first start, as in the next test, it returns 0.
    EXPECT_EQ(AudioContext().ChangeSettingsFile(u"other.bin"), 0x15u);
    EXPECT_TRUE(AudioContext().IsRunning());
    EXPECT_EQ(m_hooks.settingsPath, u"other.bin");
    EXPECT_EQ(m_device.starts.load(), 2);
    EXPECT_EQ(AudioContext().GetRequestHandler(), nullptr);
}

TEST_F(AuContextTest, ChangeSettingsFileBeforeStartOnlyStoresTheName) {
    EXPECT_EQ(AudioContext().ChangeSettingsFile(u"early.bin"), 0u);
    EXPECT_EQ(m_device.starts.load(), 0);
    // Start is given no file name here, so the name stored earlier is used.
    Start();
    EXPECT_EQ(m_hooks.settingsPath, u"early.bin");
}

TEST_F(AuContextTest, StopBeforeStartAndTwiceDoesNothing) {
    AudioContext().Shutdown();
    Start();
    AudioContext().Shutdown();
    AudioContext().Shutdown();
    EXPECT_FALSE(AudioContext().IsRunning());
    // The test has stopped the engine itself, so the fixture's own flag is brought into line
    // before TearDown.
    m_started = false;
    EXPECT_TRUE(m_hooks.Called("VolumeGroupsShutdown"));
}

class AuConsoleTest : public AuContextTest {
protected:
    void SetUp() override {
        AuContextTest::SetUp();
        AuConsoleSetSink(&m_console);
        AuConsoleSetEnabled(true);
    }
    // The sink goes first, so nothing written during the engine's teardown reaches m_console.
    void TearDown() override {
        AuConsoleSetSink(nullptr);
        AuConsoleSetEnabled(false);
        AuContextTest::TearDown();
    }
    // Sends a query on its full round trip: the game posts it, the audio thread answers in
    // RunFrame, and Update writes the answer to the console. Take empties the list, so each call
    // sees its own lines. Script 0 asks for the global properties.
    std::u16string Ask(const char16_t* text, uint32_t script = 0) {
        AudioContext().QueryScriptProperty(text, script);
        RunFrame();
        AudioContext().Update();
        const std::vector<std::u16string> lines = m_console.Take();
        return lines.empty() ? u"<none>" : lines.back();
    }
    AuTest::ConsoleLines m_console;
};

TEST_F(AuConsoleTest, QueriesAnswerByPath) {
    Start();
    AuTest::FakeContainer array;
    array.items.assign(20, 0.0f);
    // Index 16 is the one set value, so the answer 4.5 to arr.0x10 proves that the index was read
    // as hexadecimal.
    array.items[16] = 4.5f;
    AuTest::FakeContainer table;
    table.kind = IAuScriptContainer::KIND_TABLE;
    table.members.push_back({Token64("list"), &array});
    m_hooks.globalArray = &array;
    m_hooks.globalTable = &table;
    FakeScript script(3);
    IAuScript* carried = &script;
    script.AddRef();
    // The adoption is only queued here. The frame run by the first Ask completes it, before the
    // cases that use script id 3.
    AudioContext().PostAudioCommand(Audio::AUDIO_CMD_ADOPT_SCRIPT, AuMessageDataCreate(carried), 0);
    script.Release();
    AudioContext().SetPropertyFloat(Token64("zero"), 0.0f);
    AudioContext().SetPropertyFloat(Token64("gain"), 1.25f);
    AudioContext().SetPropertyToken(Token64("mode"), Token64("night"));
    struct Case {
        const char16_t* text;
        uint32_t script;
        const char16_t* answer;
    };
    // A path is walked part by part: tab.list.16 goes from the table to the nested array and then
    // to an element. Index 99 is past the 20 elements, a number is refused on a table, and id 4
    // belongs to no script. The property zero shows that a value of 0 is not taken for a missing
    // one.
    const Case cases[] = {
        {u"", 0, u"Error: Property Not Specified"},
        {u"zero", 0, u"0.0000"},
        {u"gain", 0, u"1.2500"},
        {u"mode", 0, u"night"},
        {u"arr.0x10", 0, u"4.5000"},
        {u"arr.99", 0, u"Error: Property not found on index 99 of array 99"},
        {u"tab.02", 0, u"Error: Index Specified But Property 02 is table"},
        {u"tab.nope", 0, u"Error: Property Not Found"},
        {u"tab.list.16", 0, u"4.5000"},
        {u"num", 3, u"2.5000"},
        {u"num", 4, u"Error: Invalid Script Id."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.text, c.script), c.answer) << std::string(c.text, c.text + StrLen(c.text));
    // The script is a local, so the engine has to reap it before the test returns.
    script.finished = true;
    RunFrame();
}

TEST_F(AuConsoleTest, AReportOfThreeLinesArrivesAsThreeLinesAndNothingWhileOff) {
    Start();
    // The report is made on the audio thread as one text, and its lines reach the console
    // separately through Update.
    AudioContext().WriteCacheReport();
    RunFrame();
    AudioContext().Update();
    EXPECT_EQ(m_console.Take(), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    AuConsoleSetEnabled(false);
    AuConsolePrintf(u"Playing voice id: %i", 5);
    EXPECT_TRUE(m_console.Take().empty());
}

// The case's child is the program run again, not a fork of it: in a whole
// run earlier tests leave threads behind, and a forked child that starts one
// (ThreadSanitizer refuses it) would die before the guard speaks. As a death
// test it also runs before the program's other tests.
class AuThreadGuardDeathTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // The style is a setting of the whole test program, so the old one is kept here and put
        // back in TearDown.
        m_style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override {
        GTEST_FLAG_SET(death_test_style, m_style);
        TestDataHome::TearDown();
    }
    std::string m_style;
};

TEST_F(AuThreadGuardDeathTest, WrongThreadCallsAreFatal) {
    // After the reset the first AudioContext call makes its caller the game thread. The same call
    // from a second thread then has to fail.
    EXPECT_ASSERTION(
        {
            AuResetThreads();
            AudioContext();
            std::thread other([] { AudioContext(); });
            other.join();
        },
        "This function is intended to be executed only in game thread. (File: ");
    EXPECT_ASSERTION(AuSendTextLines(u"x"), "This function is intended to be executed only in audio thread.");
}

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class AuPropertySetTest : public AuContextTest {};

TEST_F(AuPropertySetTest, ChangeRulesAndTheStoppedEngine) {
    Start();
    PropertySet* set = PropertySetCreate();
    // A new set has no references. This one is the only one, which is why the Release at the end
    // returns 0.
    set->AddRef();
    const Token64 a("alpha");
    // The setters return whether the value changed. From 1.0 a step to 1.0005 is too small to
    // count, while 1.002 is a change.
    EXPECT_TRUE(PropertySetSetFloat(set, a, 1.0f));
    EXPECT_FALSE(PropertySetSetFloat(set, a, 1.0005f));
    EXPECT_TRUE(PropertySetSetFloat(set, a, 1.002f));
    EXPECT_TRUE(PropertySetSetToken(set, a, Token64("tok")));  // a number becomes a token
    float number = -1;
    // Reading a token as a number succeeds and gives 0, so the result does not tell whether a
    // number is stored.
    EXPECT_TRUE(PropertySetGetFloat(set, a, &number));
    EXPECT_EQ(number, 0.0f);
    const Token64 b("beta");
    EXPECT_TRUE(PropertySetSetToken(set, b, TOKEN64_INVALID));  // added as the number 0
    EXPECT_TRUE(PropertySetGetFloat(set, b, &number));
    EXPECT_EQ(PropertySetCount(set), 2u);
    // The set has two entries, so index 2 is one past the end and gives the invalid token and no
    // failure.
    EXPECT_EQ(PropertySetGetNameAt(set, 2), TOKEN64_INVALID);
    EXPECT_NE(PropertySetGetNameAt(set, 1), TOKEN64_INVALID);
    AudioContext().Shutdown();
    m_started = false;
    EXPECT_FALSE(PropertySetGetFloat(set, a, &number));  // defaults while stopped
    EXPECT_EQ(number, 0.0f);
    EXPECT_FALSE(PropertySetSetFloat(set, a, 9.0f));
    // Stopping the engine does not empty the set. The name is still found, although reads give
    // defaults, writes are refused and the count reads 0.
    EXPECT_TRUE(PropertySetContains(set, a));
    EXPECT_EQ(PropertySetCount(set), 0u);
    EXPECT_EQ(set->Release(), 0u);
}

}  // namespace
