// Sounds on the manual null sink: the state machine from loading to playing
// and stopping, the priority formula, suspension and resumption, held
// sounds and the voice-line request that the game answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuSound.h"
#include "Engine/Audio/AuSoundData.h"
#include "Engine/Audio/AuSoundSource.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTimeScale.h"

namespace {

using Audio::CSound;

class TestEmitter final : public Audio::IAuSoundEmitter {
public:
    float GetDistance(Token64) override { return distance; }
    AuVec3 GetPosition(Token64) override { return AuVec3{distance, 0.0f, 0.0f}; }
    float GetFocus() override { return 1.0f; }
    bool IsImportant() override { return important; }
    void AddSound() override { ++sounds; }
    void RemoveSound() override { --sounds; }
    float distance = 10.0f;
    bool important = false;
    int sounds = 0;
};

class TestParent final : public Audio::IAuSoundParent {
public:
    Token64 GetMemoryPool() override { return TOKEN64_INVALID; }
    bool MayUseFocusPool() override { return false; }
    float GetVolume(bool) override { return 1.0f; }
    float GetAudibilityReduction() override { return 0.0f; }
    bool IsAudibilityDisabled() override { return false; }
    float GetDistanceScale() override { return 1.0f; }
    float GetLowPass() override { return 0.0f; }
    float GetPitch() override { return 1.0f; }
    Audio::IAuSoundEmitter* GetEmitter() override { return emitter; }
    void OnLoopCancelled() override {}
    bool GetLoopCue(Token64*, uint32_t*) const override { return false; }
    void PostSoundCue(Token64) override {}
    AuPoolSound GetPoolSettings() override { return AuPoolSound{}; }
    Audio::IAuSoundEmitter* emitter = nullptr;
};

class NoHandler final : public Audio::IAuRequestHandler {
public:
    void Request(uint32_t, const uint32_t*, Audio::IAuRequestAnswer*) override {}
};

class AuSoundTest : public AuTest::MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        AudioCacheStartup();
        VolumeGroupsInitialize();
        m_settings.AddBuss("master", nullptr);
        m_settings.AddCategory("steps", "effects", 8, 1).outputBussName = Token64("master");
        // One audible voice: a sound waiting to come back must take it from another.
        m_settings.AddCategory("voices", "effects", 1, 1).outputBussName = Token64("master");
        m_settings.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)},
                                {AuTest::CategoryEntry("steps", 1.0f)}});
        m_settings.AddSnapshot({Token64("quiet"), 1, 0.05f, 0.05f, {AuTest::BussEntry("master", 1.0f)},
                                {AuTest::CategoryEntry("steps", 0.5f)}});
        const AudioSettingsData* settings = m_settings.Build("normal");
        AuCategoriesCreate(settings);
        MixerInitialize(settings);
        // One second of a sine, looping.
        m_vorbis = AuTest::EncodeVorbis(AuTest::Sine(48000, 2, 441.0, 48000), 2, 48000);
        m_assets.Put(u"Sound\\tone.snd", AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, 0));
        m_meta = MetaSoundData{};
        m_meta.category = Token64("steps");
        m_meta.volume.value = 1.0f;
        m_meta.pitch.value = 1.0f;
        m_meta.loopCount = 1;
        m_meta.channelPriority = 2;
        m_file = FileNameData{};
        m_file.fileName = u"Sound\\tone.snd";
        m_params.category = AuCategoryFind(Token64("steps"));
        m_params.metaSound = &m_meta;
        m_params.file = &m_file;
    }
    void TearDown() override {
        Audio::ContextGet().m_requestHandler.store(nullptr);
        MixerShutdown();
        AuCategoriesDestroy();
        AudioBankIndexUnload();
        AudioCacheFlush();
        VolumeGroupsShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    void Frame(CSound* sound, uint32_t ms = 100) {
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
        sound->Update();
        AudioCacheUpdate();
        Render(480);
    }
    // Frames until the state is reached: the device decodes in the
    // background, so frames wait for it (a generous bound, not a timing).
    bool RunUntil(CSound* sound, int state) {
        RunWhileNot(sound, [&] { return sound->GetState() == state; });
        EXPECT_EQ(sound->GetState(), state);
        return sound->GetState() == state;
    }
    // Frames until the sound has made its source: one frame may take it from
    // loading past the source's load (a busy machine decodes while the test
    // waits), so the state the source is made in need not be seen alone.
    bool RunUntilSourceMade(CSound* sound) {
        const auto made = [&] {
            const int state = sound->GetState();
            return state >= Audio::SOUND_STATE_CREATING_SOURCE && state <= Audio::SOUND_STATE_PLAYING;
        };
        RunWhileNot(sound, made);
        EXPECT_TRUE(made()) << "state " << sound->GetState();
        return made();
    }
    template <class F>
    void RunWhileNot(CSound* sound, F done) {
        TestWaitUntil(
            [&] {
                if (done())
                    return true;
                Frame(sound, 1);
                return false;
            },
            TestScaledMs(20000));
    }

    AuTest::FrameClock m_clock;
    AuTest::MemoryAssets m_assets;
    AuTest::SettingsBuilder m_settings;
    std::vector<uint8_t> m_vorbis;
    MetaSoundData m_meta;
    FileNameData m_file;
    Audio::AuSoundParams m_params;
    TestParent m_parent;
};

TEST_F(AuSoundTest, LoadsPlaysAndStopsWithItsFade) {
    m_meta.channelFadeOut = 0.2f;
    CSound* sound = CSound::Create();
    sound->Initialize(m_params, &m_parent, false);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_LOADING);
    sound->Play();
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    ASSERT_NE(sound->GetChannel(), nullptr);
    Frame(sound, 20);
    float peak = 0.0f;
    for (float v : Render(4800))
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f);
    EXPECT_TRUE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"Sound\\tone.snd", TOKEN64_INVALID, 0));
    TString<char16_t> table;
    AuCategoriesDumpCsv(&table);
    const std::u16string text(table.Str());
    EXPECT_EQ(text.find(u"MetaSound Name,Category Name,Master Volume,"), 0u);
    EXPECT_NE(text.find(u",steps,0.0 dB,0.0 dB,"), std::u16string::npos);
    EXPECT_NE(text.find(u"N/A,N/A,Sound\\tone.snd,\n"), std::u16string::npos);

    sound->Stop();
    EXPECT_TRUE(sound->GetFlags() & Audio::SOUND_FLAG_STOPPING);
    Frame(sound, 100);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_PLAYING);  // still fading
    for (int i = 0; i < 5 && sound->GetState() == Audio::SOUND_STATE_PLAYING; ++i)
        Frame(sound, 100);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_STOPPED);
    EXPECT_EQ(sound->GetChannel(), nullptr);
    EXPECT_TRUE(sound->CanRelease() || sound->GetRefCount() == 1);
    sound->Release();
}

// The states between data and sound: a source being made (3) and a channel
// made but not started (4). A sound waits in 4 until it is asked to play and
// is not paused; a DSP stream makes its source at once, so it starts in 3.
TEST_F(AuSoundTest, WaitsWithAReadyChannelUntilPlayedAndUnpaused) {
    struct Case {
        const char* name;
        uint8_t playbackMode;
        bool play;   // Play before the wait
        bool pause;  // Pause before the wait
        int first;   // the state after Initialize
    } cases[] = {
        {"file, not yet played", 0, false, false, Audio::SOUND_STATE_LOADING},
        {"file, played while paused", 0, true, true, Audio::SOUND_STATE_LOADING},
        {"DSP stream, not yet played", AU_PLAYBACK_MODE_DSP_STREAM, false, false, Audio::SOUND_STATE_CREATING_SOURCE},
        {"DSP stream, played while paused", AU_PLAYBACK_MODE_DSP_STREAM, true, true,
         Audio::SOUND_STATE_CREATING_SOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_meta.playbackMode = c.playbackMode;
        CSound* sound = CSound::Create();
        sound->Initialize(m_params, &m_parent, false);
        EXPECT_EQ(sound->GetState(), c.first);
        if (c.play)
            sound->Play();
        if (c.pause)
            sound->Pause();
        // Until the channel is made every state is one of 1-4, in order.
        int last = sound->GetState();
        TestWaitUntil([&] {
            if (sound->GetState() == Audio::SOUND_STATE_CHANNEL_READY)
                return true;
            Frame(sound, 1);
            EXPECT_GE(sound->GetState(), last);
            EXPECT_LE(sound->GetState(), Audio::SOUND_STATE_CHANNEL_READY);
            last = sound->GetState();
            return false;
        });
        ASSERT_EQ(sound->GetState(), Audio::SOUND_STATE_CHANNEL_READY);
        EXPECT_NE(sound->GetChannel(), nullptr);
        float peak = 0.0f;
        for (int i = 0; i < 5; ++i) {
            Frame(sound, 100);
            for (float v : Render(480))
                peak = std::max(peak, std::fabs(v));
        }
        EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_CHANNEL_READY);  // waits
        EXPECT_EQ(sound->GetPlayTime(), 0.0f);
        EXPECT_EQ(peak, 0.0f);
        if (c.pause)
            sound->Unpause();
        else
            sound->Play();
        Frame(sound, 20);
        EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_PLAYING);
        if (c.playbackMode == 0) {
            Frame(sound, 20);
            for (float v : Render(4800))
                peak = std::max(peak, std::fabs(v));
            EXPECT_GT(peak, 0.3f);
        }
        sound->Stop();
        EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_STOPPED);
        sound->Release();
    }
}

// A source that decodes its data's bytes where they lie holds the data: with
// only the cache and the source left holding them, idle eviction keeps the
// bytes until the source itself has gone, and only then frees them.
TEST_F(AuSoundTest, ASourceReadingInPlaceKeepsItsDataFromEviction) {
    m_assets.Put(u"Sound\\tone.mp3",
                 AuTest::WriteSoundFile(AuTest::EncodeMp3(AuTest::Sine(48000, 2, 441.0, 48000), 2, 48000),
                                        SOURCE_FORMAT_MP3, 0));
    Audio::CSoundData* data = Audio::CSoundData::Create();
    ASSERT_TRUE(data->Open(u"Sound\\tone.mp3", TOKEN64_INVALID, 0));
    AudioCacheAdd(data);
    TestWaitUntil([&] { return data->Poll() || data->HasFailed(); });
    ASSERT_TRUE(data->Poll());
    ASSERT_EQ(data->GetFormat(), SOURCE_FORMAT_MP3);
    AuSource* raw = nullptr;
    ASSERT_TRUE(m_device->CreateSource(u"Sound\\tone.mp3", data->GetWaveform(), data->GetDataSize(), 0,
                                       SOURCE_FORMAT_MP3, &raw));
    Audio::CSoundSource* source = Audio::CSoundSource::Create();
    source->Init(u"Sound\\tone.mp3", TOKEN64_INVALID, TOKEN64_INVALID, 0, 0, raw);
    source->HoldData(data);
    AudioCacheAdd(source);
    data->Release();  // the cache and the source are left
    EXPECT_EQ(data->GetRefCount(), 2u);
    ASSERT_EQ(m_device->WaitForSource(raw), SOURCE_STATUS_READY);
    AuChannel* channel = PlayPaused(raw);
    m_device->SetLoopMode(channel, 1);
    m_device->SetLoopCount(channel, -1);
    m_device->Play(channel);

    // Four idle seconds, twice the eviction time: the data stays, and the
    // looping source keeps decoding the tone from its bytes.
    auto Second = [this] {
        float peak = 0.0f;
        for (int i = 0; i < 10; ++i) {
            m_clock.Frame(100);
            AudioCacheUpdate();
            for (float v : Render(4800))
                peak = std::max(peak, std::fabs(v));
        }
        return peak;
    };
    for (int second = 0; second < 4; ++second) {
        EXPECT_GT(Second(), 0.3f) << second;
        EXPECT_TRUE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"Sound\\tone.mp3", TOKEN64_INVALID, 0));
    }
    EXPECT_EQ(data->GetRefCount(), 2u);

    // The channel stops and the source is let go. Both have idled for long:
    // the source goes at the next update, and its data only after it.
    m_device->Stop(channel);
    source->Release();
    int frames = 0;
    for (; frames < 50 && AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"Sound\\tone.mp3", TOKEN64_INVALID, 0);
         ++frames) {
        m_clock.Frame(100);
        AudioCacheUpdate();
        Render(480);
        if (AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"Sound\\tone.mp3", TOKEN64_INVALID, 0))
            continue;
        EXPECT_FALSE(AudioCacheContains(AU_CACHE_KIND_SOURCE, u"Sound\\tone.mp3", TOKEN64_INVALID, 0));
    }
    EXPECT_EQ(frames, 2);
}

// A source that decodes its data whole reads the bytes on the stream thread
// until its load ends: it holds the data that long, and no longer. A flush
// while the decode runs (the sound already let go) must not free the bytes
// under it.
TEST_F(AuSoundTest, ADecodingSourceHoldsItsDataUntilItsLoadEnds) {
    const std::vector<uint8_t> vorbis = AuTest::EncodeVorbis(AuTest::Sine(4 * 48000, 2, 441.0, 48000), 2, 48000);
    m_assets.Put(u"Sound\\long.snd", AuTest::WriteSoundFile(vorbis, SOURCE_FORMAT_VORBIS, 0));
    m_file.fileName = u"Sound\\long.snd";
    const auto Start = [&] {
        CSound* sound = CSound::Create();
        sound->Initialize(m_params, &m_parent, false);
        sound->Play();
        return sound;
    };

    CSound* sound = Start();
    ASSERT_TRUE(RunUntilSourceMade(sound));
    // Decoded whole, not streamed, so cached under its flags.
    auto* source = static_cast<Audio::CSoundSource*>(
        AudioCacheFindOwned(AU_CACHE_KIND_SOURCE, u"Sound\\long.snd", Token64("steps"), SOURCE_FLAG_UNCOMPRESSED));
    ASSERT_NE(source, nullptr);
    auto* data = static_cast<Audio::CSoundData*>(AudioCacheFind(AU_CACHE_KIND_SOUND_DATA, u"Sound\\long.snd", 0));
    ASSERT_NE(data, nullptr);
    // Only this thread ends the hold, so a load seen running is still held.
    if (m_device->GetStatus(source->GetSource()) == SOURCE_STATUS_LOADING) {
        EXPECT_EQ(data->GetRefCount(), 4u);  // the cache, the sound, the source and this test
    }
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    EXPECT_EQ(data->GetRefCount(), 3u);  // the decoded source has let go
    source->Release();
    data->Release();
    sound->Stop();
    sound->Release();
    AudioCacheFlush();

    // Anew, and flushed while the source decodes.
    sound = Start();
    ASSERT_TRUE(RunUntilSourceMade(sound));
    sound->Stop();
    sound->Release();
    AudioCacheFlush();
    EXPECT_FALSE(AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, u"Sound\\long.snd", TOKEN64_INVALID, 0));
}

TEST_F(AuSoundTest, PriorityFromChannelCategoryLevelAndImportance) {
    struct Case {
        float volume;
        uint8_t channelPriority;
        bool important;
        int want;
    } cases[] = {
        {0.85f, 2, false, 2},  // (2 + 1 + 8 + 1) / 5
        {0.85f, 2, true, 2},   // (2 + 1 + 8 + 3) / 5
        {0.1f, 0, false, 0},   // (0 + 1 + 0 + 1) / 5
        {0.5f, 4, true, 2},    // (4 + 1 + 4 + 3) / 5
        {1.0f, 30, true, 4},   // at most 4
    };
    TestEmitter emitter;
    m_parent.emitter = &emitter;
    for (const Case& c : cases) {
        m_meta.channelPriority = c.channelPriority;
        m_params.baseVolume = c.volume;
        emitter.important = c.important;
        CSound* sound = CSound::Create();
        sound->Initialize(m_params, &m_parent, true);
        sound->ComputeVolumes();
        EXPECT_EQ(sound->GetPriority(), c.want) << c.volume << " " << int(c.channelPriority);
        EXPECT_NEAR(sound->GetAudibleVolume(), c.volume, 1e-6f);
        sound->Release();
    }
    EXPECT_EQ(emitter.sounds, 5);  // each told the emitter
}

// Two looping sounds share a category of one voice. The second one goes out
// of range, is suspended, and comes back: it takes the voice from the first
// only when its emitter is an important one (it then outranks the first at
// the same audibility); a plain one waits.
TEST_F(AuSoundTest, AnImportantEmitterTakesTheVoiceThatAPlainOneWaitsFor) {
    m_meta.loopMode = 1;
    m_meta.flags = AU_METASOUND_LOOP_FOREVER;
    m_meta.playLength = RangeData{300.0f, 300.0f, 0};
    m_meta.channelPriority = 3;
    m_params.category = AuCategoryFind(Token64("voices"));
    m_params.baseVolume = 0.85f;
    for (const bool important : {false, true}) {
        SCOPED_TRACE(important ? "important" : "plain");
        Audio::CEmitter* first = Audio::AudioCreateEmitter(nullptr, true);
        Audio::CEmitter* second = Audio::AudioCreateEmitter(nullptr, true);
        const AuVec3 near{1.0f, 0.0f, 0.0f};
        first->SetAudioUnitPosition(near);
        second->SetAudioUnitPosition(near);
        second->SetImportant(important);
        TestParent firstParent, secondParent;
        firstParent.emitter = first;
        secondParent.emitter = second;
        CSound* a = CSound::Create();
        CSound* b = CSound::Create();
        a->Initialize(m_params, &firstParent, false);
        b->Initialize(m_params, &secondParent, false);
        a->Play();
        b->Play();
        auto frame = [&] {
            m_clock.Frame(100);
            VolumeGroupsUpdate();
            AuCategoriesUpdate();
            MixerUpdate();
            Audio::AuEmittersUpdate();
            a->Update();
            b->Update();
            AudioCacheUpdate();
            Render(480);
        };
        TestWaitUntil([&] {
            frame();
            return a->GetState() == Audio::SOUND_STATE_PLAYING && b->GetState() == Audio::SOUND_STATE_PLAYING;
        });
        ASSERT_EQ(b->GetState(), Audio::SOUND_STATE_PLAYING);
        EXPECT_EQ(second->IsImportant(), important);
        EXPECT_EQ(a->GetPriority(), 2);  // (3 + 1 + 8 + 1) / 5
        EXPECT_EQ(b->GetPriority(), important ? 3 : 2);  // (3 + 1 + 8 + 3) / 5

        second->SetAudioUnitPosition(AuVec3{1.2f * b->GetMaxDistance(), 0.0f, 0.0f});
        for (int i = 0; i < 80 && b->GetState() != Audio::SOUND_STATE_SUSPENDED; ++i)
            frame();
        ASSERT_EQ(b->GetState(), Audio::SOUND_STATE_SUSPENDED);
        second->SetAudioUnitPosition(near);
        for (int i = 0; i < 25; ++i)
            frame();
        if (important) {
            EXPECT_EQ(a->GetState(), Audio::SOUND_STATE_SUSPENDED);
            EXPECT_NE(b->GetState(), Audio::SOUND_STATE_SUSPENDED);
        } else {
            EXPECT_EQ(a->GetState(), Audio::SOUND_STATE_PLAYING);
            EXPECT_EQ(b->GetState(), Audio::SOUND_STATE_SUSPENDED);
        }
        for (CSound* sound : {a, b}) {
            sound->Stop();
            sound->Release();
        }
        first->Release();
        second->Release();
        Audio::AuEmittersShutdown();
    }
}

TEST_F(AuSoundTest, HeldSoundsRunTheirTimerWithoutAChannel) {
    CSound* sound = CSound::Create();
    sound->Initialize(m_params, &m_parent, true);
    sound->Play();
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    const float before = sound->GetPlayTime();
    for (int i = 0; i < 5; ++i)
        Frame(sound, 100);
    EXPECT_EQ(sound->GetChannel(), nullptr);
    EXPECT_NEAR(sound->GetPlayTime() - before, 0.5f, 1e-4f);
    sound->Release();
}

TEST_F(AuSoundTest, SuspendedAfterFiveSecondsOutOfRangeAndBackAfterTwo) {
    m_meta.loopMode = 1;
    m_meta.flags = AU_METASOUND_LOOP_FOREVER;
    m_meta.playLength = RangeData{300.0f, 300.0f, 0};
    TestEmitter emitter;
    m_parent.emitter = &emitter;
    CSound* sound = CSound::Create();
    sound->Initialize(m_params, &m_parent, false);
    sound->Play();
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    emitter.distance = 1.2f * sound->GetMaxDistance();
    while (sound->GetPlayTime() < 4.8f)
        Frame(sound, 100);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_PLAYING);  // not before 5 s
    for (int i = 0; i < 4 && sound->GetState() != Audio::SOUND_STATE_SUSPENDED; ++i)
        Frame(sound, 100);
    ASSERT_EQ(sound->GetState(), Audio::SOUND_STATE_SUSPENDED);
    EXPECT_GE(sound->GetPlayTime(), 5.0f);
    EXPECT_EQ(sound->GetChannel(), nullptr);

    emitter.distance = 10.0f;
    for (int i = 0; i < 19; ++i)
        Frame(sound, 100);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_SUSPENDED);  // 1.9 s
    for (int i = 0; i < 2; ++i)
        Frame(sound, 100);
    EXPECT_NE(sound->GetState(), Audio::SOUND_STATE_SUSPENDED);
    // Back with the default fade-in of 0.5 s.
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    Frame(sound, 100);
    EXPECT_GT(sound->GetChannelVolume(), 0.0f);
    EXPECT_LT(sound->GetChannelVolume(), 0.5f);
    for (int i = 0; i < 5; ++i)
        Frame(sound, 100);
    EXPECT_NEAR(sound->GetChannelVolume(), 1.0f, 1e-5f);
    sound->Stop();
    sound->Release();
}

TEST_F(AuSoundTest, AVoiceLineWaitsForTheGamesAnswer) {
    std::vector<std::vector<std::u16string>> rows(1);
    rows[0] = {u"Audio\\v0.bnk", u"Audio\\v1.bnk", u"Audio\\v2.bnk", u"Audio\\v3.bnk"};
    m_assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex(rows));
    const std::vector<uint8_t> line = AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, 0);
    m_assets.Put(u"Audio\\v3.bnk", AuTest::WriteBank({{37, 0, 1.0f, line}, {38, 0, 1.0f, line}}));
    AudioBankIndexLoad(u"Audio\\Banks.idx", nullptr);
    Audio::ContextGet().m_language.store(0);
    NoHandler handler;
    Audio::ContextGet().m_requestHandler.store(&handler);
    Audio::ContextGet().m_audioToGame.Clear();

    m_params.voice = true;
    m_params.voiceId = 37;
    CSound* sound = CSound::Create();
    sound->Initialize(m_params, &m_parent, false);
    sound->Play();
    ASSERT_EQ(sound->GetState(), Audio::SOUND_STATE_LOADING);
    Frame(sound);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_DATA_READY);
    EXPECT_TRUE(sound->GetFlags() & Audio::SOUND_FLAG_WAITING_ANSWER);
    EXPECT_EQ(sound->GetRefCount(), 2u);  // the request holds it
    uint32_t type = 0;
    AuMessageData* data = nullptr;
    ASSERT_TRUE(Audio::ContextGet().m_audioToGame.Pop(&type, &data, nullptr));
    EXPECT_EQ(type, Audio::VARA_NOTIFY_REQUEST);
    const Audio::AuRequestPayload request = *static_cast<Audio::AuRequestPayload*>(data->Payload());
    AuMessageDataDestroy(data);
    EXPECT_EQ(request.values[0], 37u);
    EXPECT_EQ(request.values[1], static_cast<uint32_t>(m_vorbis.size()));
    for (int i = 0; i < 3; ++i)
        Frame(sound);
    EXPECT_EQ(sound->GetState(), Audio::SOUND_STATE_DATA_READY);
    Audio::AuSoundAnswerRequest(request.values[2], true);
    EXPECT_EQ(sound->GetRefCount(), 1u);
    EXPECT_EQ(Audio::AuSoundPendingRequests(), 0u);
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    sound->Release();

    m_params.voiceId = 38;
    CSound* refused = CSound::Create();
    refused->Initialize(m_params, &m_parent, false);
    refused->Play();
    Frame(refused);
    ASSERT_TRUE(Audio::ContextGet().m_audioToGame.Pop(&type, &data, nullptr));
    const uint32_t serial = static_cast<Audio::AuRequestPayload*>(data->Payload())->values[2];
    AuMessageDataDestroy(data);
    Audio::AuSoundAnswerRequest(serial, false);
    EXPECT_EQ(refused->GetState(), Audio::SOUND_STATE_SUSPENDED);
    Audio::AuSoundAnswerRequest(serial, true);  // a second answer finds nothing
    refused->Release();
}

}  // namespace

// A playing sound rendered sample by sample against its own output at full
// category volume: every change of the category volume (script volume at
// once, the volume group's control, the duck, a snapshot blended in, mute)
// reaches the voice once, as the product the category reports.
TEST_F(AuSoundTest, TheCategoryVolumeReachesTheVoiceOnce) {
    m_meta.loopMode = 1;
    m_meta.flags = AU_METASOUND_LOOP_FOREVER;
    AuCategory* steps = AuCategoryFind(Token64("steps"));
    VolumeControl* effects = VolumeControlCreate(Token64("effects"));
    MixerSnapshotTracker quiet{Token64("quiet")};
    CSound* sound = CSound::Create();
    sound->Initialize(m_params, &m_parent, false);
    sound->Play();
    ASSERT_TRUE(RunUntil(sound, Audio::SOUND_STATE_PLAYING));
    for (int i = 0; i < 3; ++i)
        Frame(sound, 10);
    // One whole loop (one second) at full volume: later blocks that start a
    // whole number of loops after it are compared with it sample by sample.
    constexpr unsigned LOOP = 48000;
    constexpr unsigned MIDDLE = 24000;
    const std::vector<float> full = Render(LOOP);
    float peak = 0.0f;
    for (float v : full)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 0.3f);

    struct Step {
        const char* name;
        std::function<void()> change;
        float gain;
    } steps_[] = {
        {"script volume 0.5 at once", [steps] { steps->SetVolume(0.5f, 0.0f); }, 0.5f},
        {"volume group control 0.8", [effects] { VolumeControlSet(effects, 0.8f, 0.0f); }, 0.4f},
        {"duck 0.95", [] { AuCategorySetDuck(Token64("steps"), 0.9f); }, 0.38f},
        {"snapshot 0.5 over 50 ms", [&quiet] { MixerInsertTracker(&quiet); }, 0.19f},
        {"muted", [] { AuCategorySetMute(true, Token64("steps")); }, 0.0f},
        {"unmuted", [] { AuCategorySetMute(false, Token64("steps")); }, 0.19f},
        // The game's mute (a window in the background, ".audio mute").
        {"the game muted", [] { Audio::ContextGet().m_mute.store(true); }, 0.0f},
        {"the game unmuted", [] { Audio::ContextGet().m_mute.store(false); }, 0.19f},
    };
    for (const Step& step : steps_) {
        SCOPED_TRACE(step.name);
        step.change();
        unsigned rendered = 0;
        for (int i = 0; i < 8; ++i, rendered += 480)
            Frame(sound, 10);
        Render(LOOP - rendered + MIDDLE);  // the same place of the loop
        const std::vector<float> block = Render(4800);
        float worst = 0.0f;
        for (size_t i = 0; i < block.size(); ++i)
            worst = std::max(worst, std::fabs(block[i] - full[2 * MIDDLE + i] * step.gain));
        EXPECT_LT(worst, 1e-4f);
        Render(LOOP - 4800 - MIDDLE);
    }
    sound->Stop();
    sound->Release();
    effects->Release();
    MixerRemoveTracker(&quiet);
}
