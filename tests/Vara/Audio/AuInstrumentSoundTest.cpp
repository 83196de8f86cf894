// A musician's notes are heard: the instrument plays them on its script
// from the audio settings (vl2-mapgen's lute, as the game's data holds it),
// through the engine's real mixer, and the samples the mixer renders are
// read back.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuUtil.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Vara/Audio/AuBandLink.h"
#include "Vara/Audio/AuBandManager.h"
#include "Vara/Pref/Pref.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Engine/Audio/AuVorbisEncode.h"
#include "tests/Vara/Audio/AuVaraFixture.h"
#include "tools/MapGen/MapGenSounds.h"

namespace {

constexpr double BASE_HZ = MAPGEN_LUTE_HZ;  // the sound's pitch, at its base note 60
constexpr unsigned BLOCK = 4800;   // 0.1 s at 48 kHz

class AuInstrumentSoundTest : public AuVaraTest::EngineFixture {
protected:
    void AddToSettings(AudioSettingsData* settings) override {
        m_assets->Put(m_sound.text, AuDemoSoundFile(MapGenLutePcm()));
        m_assets->Put(m_script.text, MapGenLuteScript());
        m_ref = {Au::AuInstrumentScriptName(1), m_script.text};
        settings->scriptRef = {1, &m_ref};
    }
    void SetUp() override {
        AuVaraTest::EngineFixture::SetUp();
        PrefStartup();
        Au::AuBandManagerGet()->SetNotePlayerFactory(&Au::AuBandLinkMakeInstrument);
        m_context.Initialize();
    }
    void TearDown() override {
        m_context.Shutdown();
        Au::AuBandManagerGet()->SetNotePlayerFactory(nullptr);
        AuVaraTest::EngineFixture::TearDown();
    }
    void Frame() {
        const float before = AuTimeGetTotalAnyThread();
        AuTest::FakeClockAdvance(25);
        ASSERT_TRUE(TestWaitUntil([&] {
            AudioContext().Wake();
            AudioContext().Update();
            return AuTimeGetTotalAnyThread() >= before + 0.024f;
        }));
        m_context.Advance(0.025f);
    }
    // The next tenth of a second of the mix: its level and the left
    // channel's upward zero crossings (its pitch in tenths of a hertz).
    struct Heard {
        double rms;
        unsigned crossings;
        unsigned blocks;  // listened to before this one
    };
    Heard Listen() {
        for (int i = 0; i < 4; ++i)
            Frame();
        std::vector<float> out(BLOCK * 2);
        AuOutputGetManual()->Render(out.data(), BLOCK);
        double sum = 0;
        unsigned crossings = 0;
        for (unsigned i = 0; i < BLOCK; ++i) {
            sum += static_cast<double>(out[i * 2]) * out[i * 2];
            if (i && out[(i - 1) * 2] < 0 && out[i * 2] >= 0)
                ++crossings;
        }
        return {std::sqrt(sum / BLOCK), crossings, 0};
    }
    // Listens until the mix is louder (or quieter) than the level, for at
    // most two seconds.
    Heard ListenUntilLouder(double level) {
        Heard heard{};
        unsigned blocks = 0;
        for (; blocks < 20 && heard.rms <= level; ++blocks)
            heard = Listen();
        heard.blocks = blocks - 1;
        return heard;
    }
    Heard ListenUntilQuieter(double level) {
        Heard heard{1.0, 0, 0};
        unsigned blocks = 0;
        for (; blocks < 20 && heard.rms >= level; ++blocks)
            heard = Listen();
        heard.blocks = blocks - 1;
        return heard;
    }

    const MapGenFilePath m_script{MAPGEN_LUTE_SCRIPT_ID};
    const MapGenFilePath m_sound{MAPGEN_LUTE_SOUND_ID};
    ScriptRefData m_ref{};
    Au::CVaraContext m_context;
};

TEST_F(AuInstrumentSoundTest, TheRelayedNoteSoundsAtItsPitchThroughTheMixerUntilItEnds) {
    Au::CBandManager* bands = Au::AuBandManagerGet();
    Au::AuInstrumentDef lute;
    lute.id = 1;
    bands->AddMusician(2, lute, false);
    Au::AuInstrumentDef silent;  // no script of its id in the settings
    silent.id = 3;
    bands->AddMusician(3, silent, false);
    EXPECT_LT(Listen().rms, 1e-4);

    // Note 60 is the sound's own pitch, at gain 100/128.
    bands->QueueNoteOn(2, 1.0, 60, 100);
    const Heard base = ListenUntilLouder(0.05);
    EXPECT_GT(base.rms, 0.05);
    EXPECT_NEAR(base.crossings, BASE_HZ / 10, 3);
    // The sound lasts two seconds; the note's end stops it within the
    // instrument host's pace and the stop's fade.
    bands->QueueNoteOff(2, 1.1, 60);
    const Heard ended = ListenUntilQuieter(1e-4);
    EXPECT_LT(ended.rms, 1e-4);
    EXPECT_LE(ended.blocks, 5u);
    EXPECT_LT(Listen().rms, 1e-4);

    // An octave up plays the same sound twice as fast; the instrument
    // without a script stays silent.
    bands->QueueNoteOn(3, 1.2, 72, 100);
    bands->QueueNoteOn(2, 1.3, 72, 100);
    const Heard octave = ListenUntilLouder(0.05);
    EXPECT_NEAR(octave.crossings, 2 * BASE_HZ / 10, 5);
    bands->QueueNoteOff(2, 1.4, 72);
    bands->QueueNoteOff(3, 1.4, 72);
    const Heard silence = ListenUntilQuieter(1e-4);
    EXPECT_LT(silence.rms, 1e-4);
    EXPECT_LE(silence.blocks, 5u);
}

}  // namespace
