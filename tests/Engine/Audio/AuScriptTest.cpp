// Audio script instances on the manual null sink: script files written by the
// pack writer, handler bytecode assembled for the context's machine, sounds
// made by the real sound layer and rendered by the engine's mixer. The test
// thread is the audio thread and moves the audio clock itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuFileList.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"
#include "tests/Engine/Audio/AuScriptFixture.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

using namespace Audio;
using AuTest::Code;
using AuTest::ScriptBuilder;

class AuScriptTest : public AuTest::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // Half a second and two seconds of a sine.
        m_assets.Put(u"Sound\\tone.snd", Tone(0.5f));
        m_assets.Put(u"Sound\\long.snd", Tone(2.0f));
        WarmUp();
    }
    static std::vector<uint8_t> Tone(float seconds) {
        const unsigned frames = static_cast<unsigned>(seconds * 48000.0f);
        return AuTest::WriteSoundFile(AuTest::EncodeVorbis(AuTest::Sine(frames, 2, 441.0, 48000), 2, 48000),
                                      SOURCE_FORMAT_VORBIS, 0, seconds);
    }
    // Decodes both files once: later sounds find their sources ready in the
    // cache (which this fixture never trims), so a play starts in the update
    // that asks for it.
    void WarmUp() {
        ScriptBuilder b;
        b.MetaSound(Token64("warm"), Token64("steps"), {u"Sound\\tone.snd", u"Sound\\long.snd"}).playbackMode = 1;
        CScript* s = Load(u"Script\\warm.amx", b);
        ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("warm"), 1.0f, 1.0f, 0.0f, false, false));
        Frame(10);
        // Each of the two sounds seen playing once (the short one may end
        // before the long one has decoded).
        std::set<const CSound*> playing;
        ASSERT_TRUE(TestWaitUntil([&] {
            Frame(1);
            for (unsigned i = 0; i < s->GetPlayingCount(); ++i)
                for (unsigned k = 0; k < s->GetPlaying(i)->GetSoundCount(); ++k)
                    if (s->GetPlaying(i)->GetSound(k)->GetState() == SOUND_STATE_PLAYING)
                        playing.insert(s->GetPlaying(i)->GetSound(k));
            return playing.size() >= 2;
        }));
        s->Release();
        AuScriptsShutdown();
    }
    void Frame(uint32_t ms = 100) {
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
        AuScriptsUpdate();
        m_last = Render(ms * 48);
    }
    void Frames(float seconds, uint32_t ms = 100) {
        for (float t = 0.0f; t < seconds - 0.0005f; t += static_cast<float>(ms) / 1000.0f)
            Frame(ms);
    }
    // A playing instance of the script, loaded and started.
    CScript* Load(const char16_t* path, ScriptBuilder& b) {
        m_assets.Put(path, b.Write());
        CScript* s = AudioPlayScript(path, nullptr, 0);
        Frame(10);
        EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE) << ScriptReasonText(s->GetReason());
        return s;
    }
    unsigned Sounds(CScript* s) {
        unsigned count = 0;
        for (unsigned i = 0; i < s->GetPlayingCount(); ++i)
            count += s->GetPlaying(i)->GetSoundCount();
        return count;
    }
};

// ---- Loading ----

TEST_F(AuScriptTest, AMissingFileOrSubscriptFailsTheTree) {
    CScript* missing = AudioPlayScript(u"Script\\none.amx", nullptr, 0);
    ScriptBuilder parent;
    parent.SubScript(Token64("child"), u"Script\\none.amx");
    m_assets.Put(u"Script\\parent.amx", parent.Write());
    CScript* tree = AudioPlayScript(u"Script\\parent.amx", nullptr, 0);
    for (int i = 0; i < 3; ++i)
        Frame(10);
    EXPECT_EQ(missing->GetStatus(), SCRIPT_STATUS_DESTROYED);  // reaped: the list destroyed it
    EXPECT_STREQ(ScriptReasonText(missing->GetReason()), "Failed to initialize script data from filename.");
    EXPECT_STREQ(ScriptReasonText(tree->GetReason()), "Subscript had an error.");
    EXPECT_EQ(tree->GetSubscriptCount(), 0u);  // destroyed with the tree
    missing->Release();
    tree->Release();
    EXPECT_EQ(AuScriptsCount(), 0u);
}

// A script that is its own subscript (directly or through a chain) would make
// instances without end: the tree fails instead.
TEST_F(AuScriptTest, ASubscriptCycleFailsTheTree) {
    ScriptBuilder self;
    self.SubScript(Token64("again"), u"Script\\loop.amx");
    m_assets.Put(u"Script\\loop.amx", self.Write());
    CScript* s = AudioPlayScript(u"Script\\LOOP.amx", nullptr, 0);
    for (int i = 0; i < 3; ++i)
        Frame(10);
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_DESTROYED);
    EXPECT_EQ(s->GetReason(), SCRIPT_REASON_SUBSCRIPT_INIT);
    EXPECT_EQ(AuScriptsCount(), 0u);
    s->Release();
}

// A handler that cues itself twice at once would run 2^20 times in one update.
TEST_F(AuScriptTest, HandlerRunsInOneUpdateAreBounded) {
    ScriptBuilder b;
    b.Handler(Token64("twice"), Code()
                                    .Count(Token64("runs"))
                                    .Float(0.0f)
                                    .Token(Token64("twice"))
                                    .Call(u"SetCue")
                                    .Float(0.0f)
                                    .Token(Token64("twice"))
                                    .Call(u"SetCue")
                                    .Bytes());
    CScript* s = Load(u"Script\\x.amx", b);
    s->RunHandlerByName(Token64("twice"));
    EXPECT_EQ(s->GetPropertyNumber(Token64("runs")), static_cast<float>(SCRIPT_HANDLER_RUNS_PER_UPDATE));
    Frame(10);
    EXPECT_TRUE(s->RunHandlerByName(Token64("twice")));  // a new update, a new allowance
    s->Release();
}

// The game may still hold an instance the audio thread has destroyed: what it
// posts then is dropped.
TEST_F(AuScriptTest, PostsToADestroyedInstanceAreDropped) {
    CScript* s = AudioPlayScript(u"Script\\none.amx", nullptr, 0);
    Frame(10);
    ASSERT_EQ(s->GetStatus(), SCRIPT_STATUS_DESTROYED);
    std::thread game([s] {
        s->SetScriptPropertyNumber(Token64("level"), 2.0f);
        s->PlayHandler(Token64("h"));
        EXPECT_FALSE(s->SetCue(Token64("c"), 0.5f, false));
        unsigned timed = 0;
        unsigned states = 0;
        EXPECT_FALSE(s->FireTriggerKey(&timed, &states, Token64("k"), 1.0f, 0.0f, 0.0f));
    });
    game.join();
    EXPECT_EQ(s->GetQueuedCount(), 0u);
    s->Release();
}

// A damaged image never loads: the instance fails instead of waiting for good.
TEST_F(AuScriptTest, ADamagedScriptFailsInsteadOfLoadingForever) {
    m_assets.Put(u"Script\\bad.amx", {'P', 'F', 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    CScript* s = AudioPlayScript(u"Script\\bad.amx", nullptr, 0);
    Frame(10);
    Frame(10);
    EXPECT_EQ(s->GetReason(), SCRIPT_REASON_FILE);
    s->Release();
    EXPECT_EQ(AuScriptsCount(), 0u);
}

TEST_F(AuScriptTest, InstancesOfOneFileShareItsData) {
    ScriptBuilder b;
    b.MetaSound(Token64("step"), Token64("steps"), {u"Sound\\tone.snd"});
    m_assets.Put(u"Script\\a.amx", b.Write());
    const unsigned before = CScriptData::GetLiveCount();
    CScript* one = AudioPlayScript(u"Script\\a.amx", nullptr, 0);
    CScript* two = AudioPlayScript(u"Script\\a.amx", nullptr, 0);
    Frame(10);
    EXPECT_EQ(one->GetStatus(), SCRIPT_STATUS_ACTIVE);
    EXPECT_EQ(two->GetStatus(), SCRIPT_STATUS_ACTIVE);
    EXPECT_EQ(one->GetData(), two->GetData());
    EXPECT_EQ(CScriptData::GetLiveCount(), before + 1);
    one->Release();
    two->Release();
}

// Start actions run once per play: a stopped instance is READY again, and
// the next Play starts it (start handler included) in the update that runs it.
TEST_F(AuScriptTest, StopReturnsToReadyAndPlayStartsAgain) {
    ScriptBuilder b;
    b.Handler(Token64("start"), Code().Count(Token64("starts")).Bytes(), AU_HANDLER_RUN_AT_START);
    b.Property(Token64("speed"), 2.5f);
    CScript* s = Load(u"Script\\s.amx", b);
    EXPECT_EQ(s->GetPropertyNumber(Token64("starts")), 1.0f);
    EXPECT_EQ(s->GetPropertyNumber(Token64("speed")), 2.5f);
    s->Stop();
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_READY);
    EXPECT_FALSE(s->IsPlaying());
    Frame();
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_READY);
    s->Play();
    Frame();
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_INACTIVE);  // started, nothing to play
    EXPECT_EQ(s->GetPropertyNumber(Token64("starts")), 2.0f);
    s->Release();
}

// ---- Handlers ----

TEST_F(AuScriptTest, HandlersNestTwentyDeepAndFailuresLeaveTheMachineUsable) {
    ScriptBuilder b;
    b.Handler(Token64("deep"), Code().Count(Token64("runs")).Token(Token64("deep")).Call(u"PlayHandler").Bytes());
    b.Handler(Token64("broken"), Code().Float(1.0f).Call(u"PlayHandler").Bytes());  // a number for a name
    b.Handler(Token64("junk"), {0xEE, 0x01});
    b.Handler(Token64("fine"), Code().Count(Token64("fine")).Bytes());
    CScript* s = Load(u"Script\\h.amx", b);
    EXPECT_TRUE(s->RunHandlerByName(Token64("deep")));
    EXPECT_EQ(s->GetPropertyNumber(Token64("runs")), 20.0f);
    EXPECT_EQ(s->GetHandlerStackCount(), 0u);
    EXPECT_EQ(s->GetHandlerDepth(), 0u);
    EXPECT_TRUE(s->RunHandlerByName(Token64("broken")));
    EXPECT_FALSE(s->RunHandlerByName(Token64("junk")));
    EXPECT_FALSE(s->RunHandlerByName(Token64("missing")));
    EXPECT_FALSE(s->RunHandlerByName(TOKEN64_INVALID));
    EXPECT_TRUE(s->RunHandlerByName(Token64("fine")));
    EXPECT_EQ(s->GetPropertyNumber(Token64("fine")), 1.0f);
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE);
    s->Release();
}

TEST_F(AuScriptTest, ACueRunsAHandlerAMetasoundOrASubscriptsHandler) {
    ScriptBuilder child;
    child.Handler(Token64("deep"), Code().Count(Token64("deep")).Bytes());
    m_assets.Put(u"Script\\child.amx", child.Write());
    ScriptBuilder b;
    b.Handler(Token64("own"), Code().Count(Token64("own")).Bytes());
    b.MetaSound(Token64("bell"), Token64("steps"), {u"Sound\\tone.snd"});
    b.SubScript(Token64("child"), u"Script\\child.amx");
    m_assets.Put(u"Script\\p.amx", b.Write());
    CScript* s = AudioPlayScript(u"Script\\p.amx", nullptr, 0);
    Frame(10);
    Frame(10);
    ASSERT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE);
    ASSERT_EQ(s->GetSubscriptCount(), 1u);
    EXPECT_TRUE(s->SetCue(Token64("own"), 0.0f, false));
    EXPECT_TRUE(s->SetCue(Token64("bell"), 0.0f, false));
    EXPECT_TRUE(s->SetCue(Token64("deep"), 0.0f, false));
    EXPECT_EQ(s->GetPropertyNumber(Token64("own")), 1.0f);
    EXPECT_TRUE(s->IsMetaSoundPlaying(Token64("bell")));
    // Subscripts share their root's properties.
    EXPECT_EQ(s->GetPropertyNumber(Token64("deep")), 1.0f);
    s->Release();
}

// The tree shares one property set: a subscript's initial values load
// first, so where parent and subscript (or subscript and its own
// subscript) name the same property, the one higher in the tree wins; a
// name only one of them has keeps that one's value.
TEST_F(AuScriptTest, AParentsInitialPropertiesWinOverItsSubscripts) {
    ScriptBuilder grandchild;
    grandchild.Property(Token64("mood"), 3.0f).Property(Token64("depth"), 3.0f).Property(Token64("leaf"), 3.0f);
    m_assets.Put(u"Script\\gc.amx", grandchild.Write());
    ScriptBuilder child;
    child.Property(Token64("mood"), 2.0f).Property(Token64("depth"), 2.0f);
    child.Property(Token64("kind"), 0.0f, Token64("child"));
    child.SubScript(Token64("gc"), u"Script\\gc.amx");
    m_assets.Put(u"Script\\c.amx", child.Write());
    ScriptBuilder parent;
    parent.Property(Token64("mood"), 1.0f).Property(Token64("kind"), 0.0f, Token64("parent"));
    parent.SubScript(Token64("c"), u"Script\\c.amx");
    m_assets.Put(u"Script\\pp.amx", parent.Write());
    CScript* s = AudioPlayScript(u"Script\\pp.amx", nullptr, 0);
    ASSERT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return s->GetStatus() == SCRIPT_STATUS_ACTIVE || s->GetStatus() == SCRIPT_STATUS_ERROR;
    }));
    ASSERT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE) << ScriptReasonText(s->GetReason());
    EXPECT_EQ(s->GetPropertyNumber(Token64("mood")), 1.0f);
    EXPECT_EQ(s->GetPropertyToken(Token64("kind")), Token64("parent"));
    EXPECT_EQ(s->GetPropertyNumber(Token64("depth")), 2.0f);
    EXPECT_EQ(s->GetPropertyNumber(Token64("leaf")), 3.0f);
    // A second play loads them again in the same order.
    s->Stop();
    Frame(10);
    s->SetScriptPropertyNumber(Token64("mood"), 7.0f);
    s->Play();
    Frame(10);
    Frame(10);
    EXPECT_EQ(s->GetPropertyNumber(Token64("mood")), 1.0f);
    EXPECT_EQ(s->GetPropertyNumber(Token64("depth")), 2.0f);
    s->Release();
}

// A script that plays itself as music (PlayAsMusic) is the music stack's
// playlist of that name: silent as soon as it asks, faded in over two
// seconds once it is the current music, and when it stops the playlist
// goes and the script hears its release cue.
TEST_F(AuScriptTest, AScriptPlayingAsMusicIsThePlaylistAndFadesWithIt) {
    AudioSettingsData settings{};
    MusicSetSettings(&settings);
    MusicSetFactory(Audio::AuMusicFactoryGet());
    ScriptBuilder b;
    b.Handler(Token64("theme"), Code().Float(1.0f).Token(Token64("theme")).Call(u"PlayAsMusic").Bytes());
    b.Handler(Token64("OnRelease"), Code().Count(Token64("released")).Bytes());
    MetaSoundData& hum = b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"});
    hum.loopMode = 1;
    hum.flags = AU_METASOUND_LOOP_FOREVER;
    hum.playLength = RangeData{30.0f, 30.0f, 0};
    CScript* s = Load(u"Script\\m.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 1.0f, 1.0f, 0.0f, false, false));
    const auto frame = [&] {
        Frame();
        MusicUpdate();
    };
    frame();
    frame();
    const float alone = Peak();
    ASSERT_GT(alone, 0.1f);
    EXPECT_TRUE(s->SetCue(Token64("theme"), 0.0f, false));
    frame();
    EXPECT_TRUE(MusicIsPlaying());
    EXPECT_EQ(MusicGetCue(), Token64("theme"));
    IAuMusicInstance* playlist = MusicFindPlaylist(Token64("theme"));
    ASSERT_NE(playlist, nullptr);
    EXPECT_TRUE(playlist->IsScriptMade());
    frame();
    EXPECT_LT(Peak(), 0.25f * alone);  // fading in from silence
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_NEAR(s->GetEffectiveVolume(), 1.0f, 0.01f);
    EXPECT_NEAR(Peak(), alone, 0.1f * alone);
    // The music is let go with the script.
    s->Stop();
    frame();
    EXPECT_EQ(MusicFindPlaylist(Token64("theme")), nullptr);
    EXPECT_FALSE(MusicIsPlaying());
    EXPECT_EQ(s->GetPropertyNumber(Token64("released")), 1.0f);
    s->Release();
    MusicClear();
    MusicSetFactory(nullptr);
    MusicSetSettings(nullptr);
}

// An emitter's occlusion is how much its sounds are held back: behind a
// wall (a hit in another area than the listener's on every ray) the
// sound's low-pass closes and a high tone loses most of its level; the
// wall taken away, it opens again.
TEST_F(AuScriptTest, ASoundBehindAWallIsLowPassedByItsEmittersOcclusion) {
    const unsigned frames = 48000 * 2;
    m_assets.Put(u"Sound\\high.snd", AuTest::WriteSoundFile(AuTest::EncodeVorbis(AuTest::Sine(frames, 2, 6000.0, 48000), 2, 48000),
                                                           SOURCE_FORMAT_VORBIS, 0, 2.0f));
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("high"), Token64("steps"), {u"Sound\\high.snd"});
    m.loopMode = 1;
    m.flags = AU_METASOUND_LOOP_FOREVER | AU_METASOUND_AUTO_PLAY;
    m.playLength = RangeData{30.0f, 30.0f, 0};
    m_assets.Put(u"Script\\wall.amx", b.Write());
    EmitterScanSetListenerAreaId(1);
    AudioSetUnitScale(1.0f);  // the emitter and the wall in the engine's own units
    AudioContextAudioThread().ResetSwitches();  // occlusion on, whatever options ran before
    CEmitter* emitter = AudioCreateEmitter(nullptr, true);
    emitter->SetPosition(AuVec3{20.0f, 0.0f, 3.5f});
    bool wall = false;
    // The game's rays: the wall is the plane x = 9.5, in area 7.
    const auto frame = [&] {
        m_clock.Frame(100);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
        AuEmittersUpdate();
        EmitterScanRequest r;
        while (EmitterScanPopRequest(&r)) {
            EmitterScanResult result{};
            result.serial = r.serial;
            if (wall && (r.start[0] - 9.5f) * (r.end[0] - 9.5f) < 0.0f) {
                const float t = (9.5f - r.start[0]) / (r.end[0] - r.start[0]);
                result.hit = 1;
                result.areaId = 7;
                for (int k = 0; k < 3; ++k)
                    result.point[k] = r.start[k] + (r.end[k] - r.start[k]) * t;
            }
            EmitterScanPushResult(result);
        }
        AuScriptsUpdate();
        m_last = Render(4800);
    };
    CScript* s = AudioPlayScript(u"Script\\wall.amx", emitter, 0);
    ASSERT_TRUE(TestWaitUntil([&] {
        frame();
        return Peak() > 0.0f;
    })) << ScriptReasonText(s->GetReason());
    for (int i = 0; i < 5; ++i)
        frame();
    const float open = Peak();
    ASSERT_GT(open, 0.1f);
    wall = true;
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_GT(emitter->GetOcclusion(TOKEN64_INVALID), 0.75f);
    EXPECT_LT(Peak(), 0.3f * open);
    wall = false;
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_NEAR(Peak(), open, 0.1f * open);
    s->Release();
    emitter->Release();
}

// ---- Messages and the queue ----

TEST_F(AuScriptTest, QueuedCuesRunByDueTimeAndEqualTimesInPostingOrder) {
    ScriptBuilder b;
    for (const char* name : {"a", "b", "c", "d"})
        b.Handler(Token64(name), Code().Token(Token64(name)).Token(Token64("last")).Call(u"SetScriptProperty").Bytes());
    CScript* s = Load(u"Script\\q.amx", b);
    EXPECT_TRUE(s->SetCue(Token64("a"), 0.15f, false));
    EXPECT_TRUE(s->SetCue(Token64("b"), 0.05f, false));
    EXPECT_EQ(s->GetQueuedCount(), 2u);
    Frame(100);
    EXPECT_EQ(s->GetPropertyToken(Token64("last")), Token64("b"));
    Frame(100);
    EXPECT_EQ(s->GetPropertyToken(Token64("last")), Token64("a"));
    s->SetCue(Token64("d"), 0.05f, false);
    s->SetCue(Token64("c"), 0.05f, false);
    Frame(100);
    EXPECT_EQ(s->GetPropertyToken(Token64("last")), Token64("c"));
    // The same cue twice without duplicates: one queued.
    EXPECT_TRUE(s->SetCue(Token64("a"), 0.5f, true));
    EXPECT_TRUE(s->SetCue(Token64("a"), 0.505f, true));
    EXPECT_EQ(s->GetQueuedCount(), 1u);
    s->StopScriptCues();
    EXPECT_EQ(s->GetQueuedCount(), 0u);
    // A delay that is not a number counts as none.
    EXPECT_TRUE(s->SetCue(Token64("d"), std::nanf(""), false));
    EXPECT_EQ(s->GetPropertyToken(Token64("last")), Token64("d"));
    s->Release();
}

TEST_F(AuScriptTest, QueuedMessagesWaitWhileTheInstanceLoads) {
    ScriptBuilder b;
    b.Handler(Token64("h"), Code().Count(Token64("h")).Bytes());
    m_assets.Put(u"Script\\w.amx", b.Write());
    CScript* s = CScript::Create();
    ASSERT_TRUE(s->InitFromFile(u"Script\\w.amx", nullptr, nullptr, 0));
    s->PlayHandler(Token64("h"));  // not ready: Play goes ahead of it in the queue
    EXPECT_EQ(s->GetQueuedCount(), 2u);
    Frame(10);
    EXPECT_EQ(s->GetQueuedCount(), 0u);
    EXPECT_EQ(s->GetPropertyNumber(Token64("h")), 1.0f);
    EXPECT_TRUE(s->GetFlags() & SCRIPT_FLAG_PLAYING);
    s->Release();
}

TEST_F(AuScriptTest, OnlyChangedPropertiesTravelFromTheGameThread) {
    ScriptBuilder b;
    CScript* s = Load(u"Script\\p.amx", b);
    std::thread game([s] {
        s->SetScriptPropertyNumber(Token64("level"), 1.0f);
        s->SetScriptPropertyNumber(Token64("level"), 1.0004f);
        s->SetScriptPropertyToken(Token64("mood"), Token64("calm"));
    });
    game.join();
    EXPECT_EQ(s->GetQueuedCount(), 2u);
    Frame(10);
    EXPECT_EQ(s->GetPropertyNumber(Token64("level")), 1.0f);
    EXPECT_EQ(s->GetPropertyToken(Token64("mood")), Token64("calm"));
    s->Release();
}

// Voice-over lines: the bank script's voice-over metasound plays the voice
// of a bank; a preferred id without a line falls back to the voice id.
TEST_F(AuScriptTest, AVoiceOverInstancePlaysItsLineOrFailsWithItsReason) {
    std::vector<std::vector<std::u16string>> rows(1);
    rows[0] = {u"Audio\\v0.bnk", u"Audio\\v1.bnk", u"Audio\\v2.bnk", u"Audio\\v3.bnk"};
    m_assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex(rows));
    const std::vector<uint8_t> line = Tone(0.5f);
    m_assets.Put(u"Audio\\v3.bnk", AuTest::WriteBank({{37, 0, 0.5f, line}}));
    ScriptBuilder b;
    b.MetaSound(AU_METASOUND_VOICE_OVER, Token64("steps"), {});
    m_assets.Put(u"Script\\vo.amx", b.Write());
    AudioBankIndexLoad(u"Audio\\Banks.idx", u"Script\\vo.amx");
    ContextGet().m_language.store(0);

    CScript* s = CScript::Create();
    ASSERT_TRUE(s->InitFromVoice(37, 38, nullptr, TOKEN64_INVALID));
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_VO_INIT);
    s->Play();
    ASSERT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return s->GetStatus() == SCRIPT_STATUS_ACTIVE || s->GetStatus() == SCRIPT_STATUS_ERROR;
    }));
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE) << ScriptReasonText(s->GetReason());
    EXPECT_EQ(s->GetVoiceId(), 37u);  // 38 has no line in its bank
    ASSERT_EQ(s->GetPlayingCount(), 1u);
    EXPECT_TRUE(s->GetPlaying(0)->IsVoice());
    EXPECT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return Peak() > 0.1f;
    }));
    s->Release();

    // Voice 39 has no line in its bank, 55 no bank; language 1 has no banks.
    const struct {
        uint32_t voice;
        uint32_t preferred;
        uint32_t language;
        uint8_t reason;
    } failures[] = {
        {0, 0, 0, SCRIPT_REASON_VOICE_ID},
        {55, 0, 0, SCRIPT_REASON_NO_BANK},
        {39, 0, 0, SCRIPT_REASON_NO_VOICE_INFO},
        {39, 38, 0, SCRIPT_REASON_NO_FALLBACK_INFO},
        {39, 55, 0, SCRIPT_REASON_NO_FALLBACK_INFO},
        {37, 0, 1, SCRIPT_REASON_NO_VOICE_LANGUAGE},
    };
    for (const auto& f : failures) {
        ContextGet().m_language.store(f.language);
        CScript* bad = CScript::Create();
        // A failed instance is reaped in the update that fails it.
        const auto failed = [bad] {
            return bad->GetStatus() == SCRIPT_STATUS_ERROR || bad->GetStatus() == SCRIPT_STATUS_DESTROYED;
        };
        if (bad->InitFromVoice(f.voice, f.preferred, nullptr, TOKEN64_INVALID))
            for (int i = 0; i < 10 && !failed(); ++i)
                Frame(10);
        EXPECT_TRUE(failed()) << f.voice << " " << f.preferred;
        EXPECT_EQ(bad->GetReason(), f.reason) << f.voice << " " << f.preferred;
        bad->Release();
    }
    ContextGet().m_language.store(0);
    AudioBankIndexUnload();
    // Without a bank index no language has voice lines.
    CScript* none = CScript::Create();
    ASSERT_TRUE(none->InitFromVoice(37, 0, nullptr, TOKEN64_INVALID));
    Frame(10);
    EXPECT_EQ(none->GetReason(), SCRIPT_REASON_NO_VOICE_LANGUAGE);
    none->Release();
}

// A bank that never finishes loading fails the line after five seconds.
TEST_F(AuScriptTest, AVoiceLineWhoseBankNeverLoadsTimesOutAfterFiveSeconds) {
    m_assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex({{u"Audio\\slow.bnk"}}));
    m_assets.Put(u"Audio\\slow.bnk", AuTest::WriteBank({{7, 0, 0.5f, Tone(0.5f)}}));
    m_assets.Hold(u"Audio\\slow.bnk");
    ScriptBuilder b;
    b.MetaSound(AU_METASOUND_VOICE_OVER, Token64("steps"), {});
    m_assets.Put(u"Script\\vo.amx", b.Write());
    AudioBankIndexLoad(u"Audio\\Banks.idx", u"Script\\vo.amx");
    ContextGet().m_language.store(0);
    CScript* s = CScript::Create();
    ASSERT_TRUE(s->InitFromVoice(7, 0, nullptr, TOKEN64_INVALID));
    s->Play();
    Frames(4.9f);
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_VO_INIT);
    Frames(0.2f);
    EXPECT_TRUE(s->GetStatus() == SCRIPT_STATUS_ERROR || s->GetStatus() == SCRIPT_STATUS_DESTROYED);
    EXPECT_EQ(s->GetReason(), SCRIPT_REASON_BANK_TIMEOUT);
    s->Release();
    AudioBankIndexUnload();
}

TEST_F(AuScriptTest, AReloadKeepsTheLoopingMetasoundsWithTheirParameters) {
    ScriptBuilder b;
    b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"}).loopMode = 1;
    b.MetaSound(Token64("tick"), Token64("steps"), {u"Sound\\tone.snd"});
    CScript* s = Load(u"Script\\reload.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 0.5f, 1.5f, 0.25f, false, false));
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("tick"), 1.0f, 1.0f, 0.0f, false, false));
    Frame(10);
    s->SaveLoopingMetaSounds();
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    EXPECT_EQ(s->GetSavedLoopCount(), 1u);
    s->RestoreLoopingMetaSounds();
    EXPECT_EQ(s->GetSavedLoopCount(), 0u);
    ASSERT_EQ(s->GetPlayingCount(), 1u);
    const CMetaSound* hum = s->GetPlaying(0);
    EXPECT_EQ(hum->GetName(), Token64("hum"));
    EXPECT_EQ(hum->GetPlayVolume(), 0.5f);
    EXPECT_EQ(hum->GetPlayPitch(), 1.5f);
    EXPECT_EQ(hum->GetStartOffset(), 0.25f);
    // A stopped instance keeps nothing to replay.
    s->SaveLoopingMetaSounds();
    s->Stop();
    Frame(10);
    s->RestoreLoopingMetaSounds();
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    EXPECT_EQ(s->GetSavedLoopCount(), 0u);
    s->Release();
}

// The audio context holds its scripts through links: a started link joins the
// live list, the context's reload saves the looping metasounds, loads the
// changed file and replays them, and the reap drops the link once the
// instance is done.
TEST_F(AuScriptTest, TheContextsReloadReplaysTheLoopsOfALiveScriptOnItsNewFile) {
    const auto write = [&](bool second) {
        ScriptBuilder b;
        b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"}).loopMode = 1;
        b.Handler(Token64("begin"), Code().Count(Token64("starts")).Bytes(), AU_HANDLER_RUN_AT_START);
        if (second)
            b.Handler(Token64("fresh"), Code().Count(Token64("fresh")).Bytes(), AU_HANDLER_RUN_AT_START);
        m_assets.Put(u"Script\\live.amx", b.Write());
    };
    write(false);
    CEmitter* emitter = AudioCreateEmitter(nullptr, true);
    CContextAudioThread& context = AudioContextAudioThread();
    const unsigned liveBefore = context.GetLiveScriptCount();
    IAuScript* link = AuScriptLinkCreate();
    // Without range tests: the emitter has no position yet.
    ASSERT_TRUE(link->LoadFromFile(u"Script\\live.amx", SCRIPT_INIT_NO_RANGE_TESTS, emitter));
    link->Start();
    EXPECT_EQ(context.GetLiveScriptCount(), liveBefore + 1);
    CScript* s = AuScriptLinkGetScript(link);
    EXPECT_EQ(s->GetEmitter(), static_cast<IAuScriptEmitter*>(emitter));
    Frame(10);
    ASSERT_EQ(s->GetStatus(), SCRIPT_STATUS_ACTIVE);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 0.5f, 1.5f, 0.25f, false, false));
    Frame(10);

    write(true);
    context.ReloadScripts();
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_LOADING);
    EXPECT_EQ(s->GetSavedLoopCount(), 1u);
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    ASSERT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return s->GetStatus() == SCRIPT_STATUS_ACTIVE;
    }));
    EXPECT_EQ(s->GetPropertyNumber(Token64("fresh")), 1.0f);
    EXPECT_EQ(s->GetPropertyNumber(Token64("starts")), 2.0f);
    ASSERT_EQ(s->GetPlayingCount(), 1u);
    EXPECT_EQ(s->GetPlaying(0)->GetPlayVolume(), 0.5f);
    EXPECT_EQ(s->GetPlaying(0)->GetPlayPitch(), 1.5f);
    EXPECT_EQ(s->GetPlaying(0)->GetStartOffset(), 0.25f);
    // The console's view of the instance's containers: named ones first,
    // then the script table, nested containers as views of their own.
    CScriptScope* scope = s->GetScope();
    CScriptArray* list = scope->CreateArray();
    list->Add(AuScriptValue::Number(7.0f));
    list->Add(AuScriptValue::Name(Token64("b")));
    scope->SetNamed(Token64("list"), list->GetHandle());
    scope->GetScriptTable()->Set(Token64("speed"), AuScriptValue::Number(2.5f));
    scope->GetScriptTable()->Set(Token64("inner"), AuScriptValue::Container(list->GetHandle()));
    IAuScriptContainer* variables = link->GetVariables();
    IAuScriptContainer::Value v;
    ASSERT_TRUE(variables->GetMember(Token64("speed"), &v));
    EXPECT_EQ(v.kind, IAuScriptContainer::VALUE_FLOAT);
    EXPECT_EQ(v.number, 2.5f);
    ASSERT_TRUE(variables->GetMember(Token64("inner"), &v));
    ASSERT_EQ(v.kind, IAuScriptContainer::VALUE_CONTAINER);
    ASSERT_EQ(v.container->GetKind(), IAuScriptContainer::KIND_ARRAY);
    ASSERT_TRUE(v.container->GetItem(1, &v));
    EXPECT_EQ(v.token, Token64("b"));
    ASSERT_TRUE(variables->GetMember(Token64("list"), &v));
    EXPECT_FALSE(v.container->GetItem(2, &v));
    EXPECT_FALSE(variables->GetMember(Token64("none"), &v));
    TString<char16_t> text;
    variables->GetText(&text);
    EXPECT_NE(StrStr(text.Str(), u"speed"), nullptr);

    // Instances made after the reload share the new file.
    CScript* other = AudioPlayScript(u"Script\\live.amx", nullptr, 0);
    Frame(10);
    EXPECT_EQ(other->GetPropertyNumber(Token64("fresh")), 1.0f);
    other->Release();

    // Stopped and let go by the game, the link is reaped with its instance.
    link->Stop();
    link->Release();
    ASSERT_TRUE(TestWaitUntil([&] {
        Frame(100);
        context.ReapScripts();
        return context.GetLiveScriptCount() == liveBefore;
    }));
    EXPECT_EQ(AuScriptLinkLiveCount(), 0u);
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_DESTROYED);
    emitter->Release();
}

// With the category's pool more than 0.6 full, a chosen file that is not
// cached gives way to the first of the metasound's files that is.
TEST_F(AuScriptTest, AFullPoolPlaysACachedFileInPlaceOfOneThatIsNot) {
    ScriptBuilder b;
    b.MetaSound(Token64("pick"), Token64("steps"), {u"Sound\\missing.snd", u"Sound\\tone.snd"}).fileIterateMode =
        AU_ITERATE_SEQUENTIAL;
    CScript* s = Load(u"Script\\pick.amx", b);
    AudioCacheUpdate();
    float fraction = 0.0f;
    float used = 0.0f;
    ASSERT_TRUE(AudioCacheGetPool(TOKEN64_INVALID, &fraction, &used));
    const float budget = AudioCacheGetBudgetMB();
    // The file the newest play of "pick" started.
    const auto play = [&] {
        EXPECT_TRUE(s->PlayMetaSoundWithParams(Token64("pick"), 1.0f, 1.0f, 0.0f, false, false));
        Frame(10);
        const CMetaSound* m = s->GetPlayingCount() ? s->GetPlaying(s->GetPlayingCount() - 1) : nullptr;
        EXPECT_TRUE(m && m->GetSoundCount() == 1);
        const std::u16string name = m && m->GetSoundCount() ? m->GetSound(0)->GetName() : u"";
        return name.substr(name.size() - std::min<size_t>(name.size(), 8));
    };
    EXPECT_EQ(play(), u"sing.snd");  // an emptier pool keeps the choice
    EXPECT_EQ(play(), u"tone.snd");  // in turn
    // The same bytes against a budget they fill to 0.8.
    AudioCacheSetBudgetMB(used / (0.8f * 0.95f * fraction) / (1024.0f * 1024.0f));
    ASSERT_GT(AudioCacheGetPoolFill(TOKEN64_INVALID), 0.6f);
    EXPECT_EQ(play(), u"tone.snd");  // the turn of the missing file
    AudioCacheSetBudgetMB(budget);
    s->Release();
}

// A metasound in stream mode plays one endless DSP stream and no file.
TEST_F(AuScriptTest, AStreamMetasoundPlaysOneStream) {
    ScriptBuilder b;
    b.MetaSound(Token64("wind"), Token64("steps"), {}).playbackMode = AU_PLAYBACK_MODE_DSP_STREAM;
    CScript* s = Load(u"Script\\wind.amx", b);
    EXPECT_TRUE(s->PlayMetaSoundWithParams(Token64("wind"), 1.0f, 1.0f, 0.0f, false, false));
    EXPECT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return Sounds(s) == 1 && s->GetPlaying(0)->GetSound(0)->GetState() == SOUND_STATE_PLAYING;
    }));
    s->Release();
}

// A metasound that names an external playlist plays the user's files from disk.
TEST_F(AuScriptTest, AMetasoundNamingAUsersPlaylistPlaysItsFiles) {
    CTestTempFolder folder;
    const std::vector<uint8_t> ogg = AuTest::EncodeVorbis(AuTest::Sine(24000, 2, 441.0, 48000), 2, 48000);
    std::ofstream(folder.Path() + "/one.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::ofstream(folder.Path() + "/mine.m3u") << "one.ogg\n";
    CMusicExternalPlaylist* mine = AuMusicAddExternal(folder.Wide("mine.m3u").c_str(), Token64("mine"));
    ASSERT_NE(mine, nullptr);
    mine->Release();  // the list of playlists keeps its own reference
    ScriptBuilder b;
    b.MetaSound(Token64("radio"), Token64("steps"), {}).playlistId = Token64("mine");
    CScript* s = Load(u"Script\\radio.amx", b);
    EXPECT_TRUE(s->PlayMetaSoundWithParams(Token64("radio"), 1.0f, 1.0f, 0.0f, false, false));
    Frame(10);
    ASSERT_EQ(Sounds(s), 1u);
    EXPECT_TRUE(s->GetPlaying(0)->IsExternal());
    const std::u16string name = s->GetPlaying(0)->GetSound(0)->GetName();
    EXPECT_EQ(name.substr(name.size() - 7), u"one.ogg");
    EXPECT_TRUE(TestWaitUntil([&] {
        Frame(10);
        return Peak() > 0.1f;
    }));
    s->Release();
    AuScriptsShutdown();
    AuMusicClearExternals();
}

// A handler still running on an instance that its update destroyed may ask
// for a generator: it goes with the instance.
TEST_F(AuScriptTest, TablesMadeAfterDestructionGoWithTheInstance) {
    ScriptBuilder b;
    CScript* asks = Load(u"Script\\late.amx", b);
    CScript* plain = Load(u"Script\\late.amx", b);
    AuScriptsShutdown();
    ASSERT_EQ(asks->GetStatus(), SCRIPT_STATUS_DESTROYED);
    MemStats* audio = MemCategoryRegistryGet()->Get(MemCategoryGetAudio())->Stats();
    EXPECT_NE(asks->GetRandomGenerator(Token64("late")), nullptr);
    // Releasing the instance that made a generator frees one block more.
    const int64_t before = audio->Blocks();
    asks->Release();
    const int64_t between = audio->Blocks();
    plain->Release();
    EXPECT_EQ(before - between, between - static_cast<int64_t>(audio->Blocks()) + 1);
}

TEST_F(AuScriptTest, AScriptsReverbZoneFollowsItsVolumeWhilePlaying) {
    ScriptBuilder b;
    b.Record().reverbOverride = Token64("hall");
    CScript* s = Load(u"Script\\zone.amx", b);
    const ReverbTracker& zone = s->GetReverbOverride();
    EXPECT_TRUE(zone.linked);
    EXPECT_EQ(zone.name, Token64("hall"));
    EXPECT_EQ(zone.weight, 1.0f);
    s->SetInheritedVolume(0.5f, 0.0f);
    Frame(10);
    EXPECT_EQ(zone.weight, 0.5f);
    s->Stop();
    Frame(10);
    EXPECT_FALSE(zone.linked);
    s->Play();
    Frame(10);
    EXPECT_TRUE(zone.linked);
    s->Release();
}

TEST_F(AuScriptTest, CopyingAPropertyKeepsItsKindAndTravelsToTheOtherAudioSide) {
    ScriptBuilder b;
    CScript* from = Load(u"Script\\from.amx", b);
    CScript* to = Load(u"Script\\to.amx", b);
    bool copied[3] = {};
    std::thread game([&] {
        from->SetScriptPropertyNumber(Token64("level"), 0.5f);
        from->SetScriptPropertyToken(Token64("mood"), Token64("calm"));
        copied[0] = from->CopyScriptProperty(Token64("level"), to);
        copied[1] = from->CopyScriptProperty(Token64("mood"), to);
        copied[2] = from->CopyScriptProperty(Token64("absent"), to);
        from->SetStoredValue(1.5f);
        from->SetStoredValue(2.5f);
    });
    game.join();
    EXPECT_TRUE(copied[0]);
    EXPECT_TRUE(copied[1]);
    EXPECT_FALSE(copied[2]);
    Frame(10);
    EXPECT_EQ(to->GetPropertyNumber(Token64("level")), 0.5f);
    EXPECT_EQ(to->GetPropertyToken(Token64("mood")), Token64("calm"));
    EXPECT_FALSE(to->DoesScriptPropertyExist(Token64("absent")));
    EXPECT_EQ(from->GetStoredValue(), 2.5f);
    EXPECT_EQ(from->GetPreviousStoredValue(), 1.5f);
    from->Release();
    to->Release();
}

// The game thread posts to many instances while audio frames run: every
// request arrives once (run under the thread sanitizer by tools/sanitize.sh).
TEST_F(AuScriptTest, TheGameThreadPostsWhileAudioFramesRun) {
    ScriptBuilder b;
    b.Handler(Token64("hit"), Code().Count(Token64("hits")).Bytes());
    m_assets.Put(u"Script\\t.amx", b.Write());
    std::vector<CScript*> scripts;
    for (int i = 0; i < 50; ++i)
        scripts.push_back(AudioPlayScript(u"Script\\t.amx", nullptr, 0));
    Frame(10);
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int round = 0; round < 40; ++round)
            for (CScript* s : scripts) {
                s->PlayHandler(Token64("hit"));
                s->SetScriptPropertyNumber(Token64("round"), static_cast<float>(round));
                s->SetCue(Token64("hit"), 0.0f, false);
            }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        Frame(10);
    game.join();
    Frame(10);
    for (CScript* s : scripts) {
        EXPECT_EQ(s->GetPropertyNumber(Token64("hits")), 80.0f);
        EXPECT_EQ(s->GetPropertyNumber(Token64("round")), 39.0f);
        EXPECT_EQ(s->GetQueuedCount(), 0u);
        s->Release();
    }
}

TEST_F(AuScriptTest, ThePlayBudgetRefusesTheFiftyFirstPlayInASecond) {
    ScriptBuilder b;
    b.MetaSound(Token64("ghost"), Token64("nowhere"), {u"Sound\\tone.snd"});
    CScript* s = Load(u"Script\\b.amx", b);
    unsigned played = 0;
    for (int i = 0; i < 300; ++i)
        played += s->PlayMetaSoundWithParams(Token64("ghost"), 1.0f, 1.0f, 0.0f, false, false);
    EXPECT_EQ(played, 50u);
    Frames(0.5f);
    EXPECT_FALSE(s->PlayMetaSoundWithParams(Token64("ghost"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(0.6f);
    EXPECT_TRUE(s->PlayMetaSoundWithParams(Token64("ghost"), 1.0f, 1.0f, 0.0f, false, false));
    s->Release();
}

// ---- Metasounds ----

TEST_F(AuScriptTest, AnInitialDelayOfOneSecondStartsTheSoundThen) {
    ScriptBuilder b;
    b.MetaSound(Token64("late"), Token64("steps"), {u"Sound\\long.snd"}).initialDelay = RangeData{1.0f, 1.0f, 0};
    CScript* s = Load(u"Script\\d.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("late"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(0.9f);
    EXPECT_EQ(Sounds(s), 0u);
    EXPECT_LT(Peak(), 0.001f);
    Frame();
    EXPECT_EQ(Sounds(s), 1u);
    Frame();
    EXPECT_GT(Peak(), 0.1f);
    s->Release();
}

TEST_F(AuScriptTest, ThreeRepeatsThenTheEndCue) {
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("knock"), Token64("steps"), {u"Sound\\tone.snd"});
    m.flags = AU_METASOUND_REPEAT;
    m.repeatCount = RangeData{3.0f, 3.0f, 0};
    m.repeatTime = RangeData{0.7f, 0.7f, 0};
    m.endCue = Token64("done");
    b.Handler(Token64("done"), Code().Count(Token64("done")).Bytes());
    CScript* s = Load(u"Script\\r.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("knock"), 1.0f, 1.0f, 0.0f, false, false));
    CMetaSound* knock = s->GetPlaying(0);
    knock->AddRef();
    unsigned maxSounds = 0;
    for (int i = 0; i < 40 && s->GetPropertyNumber(Token64("done")) == 0.0f; ++i) {
        Frame();
        maxSounds = std::max(maxSounds, knock->GetSoundCount());
    }
    EXPECT_EQ(knock->GetPlayCount(), 3u);
    EXPECT_EQ(maxSounds, 1u);  // each play ended before the next
    EXPECT_EQ(s->GetPropertyNumber(Token64("done")), 1.0f);
    EXPECT_TRUE(knock->HasEnded());
    knock->Release();
    Frame();
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    s->Release();
}

// With the sound cache full, a metasound of several files does not play, one
// that loops and keeps its suspended loops starts its sounds held (they ask
// for no voice), and a one-file metasound skips the test.
TEST_F(AuScriptTest, AFullCacheSuspendsAllButLoopsThatKeepTheirPlace) {
    ScriptBuilder b;
    b.MetaSound(Token64("pair"), Token64("steps"), {u"Sound\\tone.snd", u"Sound\\long.snd"}).playbackMode = 1;
    MetaSoundData& keep = b.MetaSound(Token64("keep"), Token64("steps"), {u"Sound\\tone.snd", u"Sound\\long.snd"});
    keep.playbackMode = 1;
    keep.loopMode = 1;
    keep.flags = AU_METASOUND_KEEP_SUSPENDED_LOOP;
    b.MetaSound(Token64("one"), Token64("steps"), {u"Sound\\tone.snd"});
    CScript* s = Load(u"Script\\full.amx", b);
    AudioCacheSetReserved(AudioGetMemoryBudget(), 0.0f);
    ASSERT_TRUE(AudioCacheIsOverBudget());
    const auto soundsOf = [s](Token64 name) {
        unsigned count = 0;
        for (unsigned i = 0; i < s->GetPlayingCount(); ++i)
            if (s->GetPlaying(i)->GetName() == name)
                count += s->GetPlaying(i)->GetSoundCount();
        return count;
    };
    for (const char* name : {"pair", "keep", "one"})
        ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64(name), 1.0f, 1.0f, 0.0f, false, false));
    Frame(10);
    EXPECT_EQ(soundsOf(Token64("pair")), 0u);
    EXPECT_EQ(soundsOf(Token64("keep")), 2u);
    EXPECT_EQ(soundsOf(Token64("one")), 1u);
    // (The one-file sound itself finds no room for its source and waits.)
    for (unsigned i = 0; i < s->GetPlayingCount(); ++i) {
        const CMetaSound* m = s->GetPlaying(i);
        for (unsigned k = 0; k < m->GetSoundCount(); ++k)
            EXPECT_EQ((m->GetSound(k)->GetFlags() & SOUND_FLAG_HELD) != 0, m->GetName() == Token64("keep"));
    }
    // Room again: the same metasound plays.
    AudioCacheSetReserved(0.0f, 0.0f);
    AudioCacheUpdate();
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("pair"), 1.0f, 1.0f, 0.0f, false, false));
    Frame(10);
    EXPECT_EQ(soundsOf(Token64("pair")), 2u);
    s->Release();
}

// A looping sound fires its metasound's loop cue each time it passes the cue's
// point; a metasound of several files, or one without a loop cue, fires none.
TEST_F(AuScriptTest, ALoopingSoundFiresItsLoopCueOncePerPass) {
    ScriptBuilder b;
    for (const char* name : {"hum", "pair", "plain"}) {
        MetaSoundData& m = b.MetaSound(Token64(name), Token64("steps"), {u"Sound\\tone.snd"});
        m.loopMode = 1;
        m.flags = AU_METASOUND_LOOP_FOREVER;
        m.playLength = RangeData{30.0f, 30.0f, 0};
        m.playbackMode = Token64(name) == Token64("pair") ? 1 : 0;
    }
    b.Handler(Token64("pass"), Code().Count(Token64("pass")).Bytes());
    CScript* s = Load(u"Script\\loop.amx", b);
    s->SetMetaSoundLoopCue(Token64("hum"), Token64("pass"), 0.25f);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(2.0f);
    // Passes at 0.25, 0.75, 1.25 and 1.75 s of a 0.5 s loop (the first
    // frames may start the channel late).
    const float passes = s->GetPropertyNumber(Token64("pass"));
    EXPECT_GE(passes, 3.0f);
    EXPECT_LE(passes, 4.0f);
    s->StopAll();
    Frames(0.5f);

    s->SetMetaSoundLoopCue(Token64("pair"), Token64("pass"), 0.25f);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("pair"), 1.0f, 1.0f, 0.0f, false, false));
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("plain"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(1.0f);
    EXPECT_TRUE(s->IsMetaSoundPlaying(Token64("pair")));
    EXPECT_EQ(s->GetPropertyNumber(Token64("pass")), passes);
    s->Release();
}

TEST_F(AuScriptTest, ChannelMaxKeepsTwoSoundsPlaying) {
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("rain"), Token64("steps"), {u"Sound\\long.snd"});
    m.flags = AU_METASOUND_REPEAT | AU_METASOUND_REPEAT_UNLIMITED | AU_METASOUND_CHANNEL_MAX;
    m.channelMax = 2;
    m.repeatCount = RangeData{100.0f, 100.0f, 0};
    m.repeatTime = RangeData{0.3f, 0.3f, 0};
    CScript* s = Load(u"Script\\c.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("rain"), 1.0f, 1.0f, 0.0f, false, false));
    unsigned most = 0;
    for (int i = 0; i < 20; ++i) {
        Frame();
        unsigned playing = 0;
        CMetaSound* rain = s->GetPlaying(0);
        for (unsigned k = 0; k < rain->GetSoundCount(); ++k)
            playing += rain->GetSound(k)->IsPlayRequested();
        most = std::max(most, playing);
    }
    EXPECT_EQ(most, 2u);
    EXPECT_GT(s->GetPlaying(0)->GetPlayCount(), 5u);
    s->Release();
}

TEST_F(AuScriptTest, AReplayDelayBlocksTheSameMetasoundForItsTime) {
    ScriptBuilder b;
    b.MetaSound(Token64("gong"), Token64("steps"), {u"Sound\\tone.snd"}).replayDelay = RangeData{1.0f, 1.0f, 0};
    CScript* s = Load(u"Script\\g.amx", b);
    auto play = [&] {
        EXPECT_TRUE(s->PlayMetaSoundWithParams(Token64("gong"), 1.0f, 1.0f, 0.0f, false, false));
        Frame();
        return Sounds(s);
    };
    EXPECT_EQ(play(), 1u);
    Frames(0.5f);
    EXPECT_EQ(play(), 0u);  // blocked: nothing to play
    Frames(0.5f);
    EXPECT_EQ(play(), 1u);
    s->Release();
}

// Stop with a fade override that is negative (script data) uses the
// metasound's own fade-out time; pause and resume keep the sounds.
TEST_F(AuScriptTest, StopFadePauseAndResume) {
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"});
    m.fadeOutTime = 0.4f;
    CScript* s = Load(u"Script\\f.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(0.3f);
    CMetaSound* hum = s->GetPlaying(0);
    ASSERT_EQ(hum->GetSoundCount(), 1u);
    CSound* sound = hum->GetSound(0);
    s->Pause();
    Frame();
    EXPECT_TRUE(hum->GetFlags() & METASOUND_PAUSED);
    EXPECT_EQ(hum->GetSound(0), sound);
    s->Resume();
    EXPECT_EQ(hum->GetFade(), 1.0f);
    Frame();
    EXPECT_EQ(hum->GetSound(0), sound);
    hum->Stop(true, -3.0f);
    Frame();
    EXPECT_NEAR(hum->GetFade(), 0.75f, 0.01f);
    Frames(0.4f);
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    s->Release();
}

// A stopped instance is back in READY, where its metasounds still fade out
// and end; the instance is then reaped once the game lets go of it.
TEST_F(AuScriptTest, AStoppedScriptFadesOutItsLoopAndIsReaped) {
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"});
    m.loopMode = 1;
    m.fadeOutTime = 0.4f;
    CScript* s = Load(u"Script\\stop.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 1.0f, 1.0f, 0.0f, false, false));
    Frames(0.3f);
    EXPECT_GT(Peak(), 0.1f);
    s->Stop();
    Frames(0.6f);
    EXPECT_EQ(s->GetStatus(), SCRIPT_STATUS_READY);
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    EXPECT_LT(Peak(), 0.001f);
    const unsigned listed = AuScriptsCount();
    s->Release();
    Frame();
    EXPECT_EQ(AuScriptsCount(), listed - 1);
}

// Fade times of the file that are not numbers play and stop without fades
// (a ramp of NaN seconds would never end).
TEST_F(AuScriptTest, FadeTimesThatAreNotNumbersMeanNoFade) {
    ScriptBuilder b;
    MetaSoundData& m = b.MetaSound(Token64("odd"), Token64("steps"), {u"Sound\\tone.snd"});
    m.fadeInTime = std::nanf("");
    m.fadeOutTime = std::nanf("");
    m.initialDelay = RangeData{std::nanf(""), std::nanf(""), 0};
    CScript* s = Load(u"Script\\n.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("odd"), 1.0f, 1.0f, 0.0f, false, false));
    Frame();
    Frame();
    EXPECT_EQ(Sounds(s), 1u);
    EXPECT_EQ(s->GetPlaying(0)->GetFade(), 1.0f);
    s->StopAll();
    Frame();
    EXPECT_EQ(s->GetPlayingCount(), 0u);
    s->Release();
}

TEST_F(AuScriptTest, ACategorySoloStopsOtherCategories) {
    ScriptBuilder b;
    b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\long.snd"});
    CScript* s = Load(u"Script\\o.amx", b);
    ASSERT_TRUE(s->PlayMetaSoundWithParams(Token64("hum"), 1.0f, 1.0f, 0.0f, false, false));
    Frame();
    EXPECT_EQ(Sounds(s), 1u);
    MetaSoundEngine().soloCategory = Token64("music");
    Frame();
    EXPECT_EQ(Sounds(s), 0u);
    s->Release();
}

}  // namespace
