// Musicians and bands on the engine's own audio thread: the game posts, the
// instrument host (registered as the game's audio context starts) delivers
// and ticks, and the notes are heard by the instruments the test gives the
// musicians, with the audio clock's time of each.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Audio/AuUtil.h"
#include "Vara/Audio/AuBandLink.h"
#include "Vara/Audio/AuBandManager.h"
#include "Vara/Audio/AuVaraContext.h"
#include "tests/Vara/Audio/AuVaraFixture.h"

namespace {

struct Heard {
    uint32_t instrument;
    uint8_t note;
    float gain;
    bool on;
    int ms;  // the audio clock
};

std::mutex s_mutex;
std::vector<Heard> s_heard;

class Instrument final : public Au::IAuNotePlayer {
public:
    explicit Instrument(uint32_t id) : m_id(id) {}
    void PlayNote(uint8_t note, float gain) override { Add(note, gain, true); }
    void StopNote(uint8_t note) override { Add(note, 0.0f, false); }
    // A drum hit is heard as note 200 + the cue's number.
    void PlayCue(Token64 cue, float velocity) override {
        Add(static_cast<uint8_t>(200 + cue.Number()), velocity, true);
    }
    void Release() override { delete this; }

private:
    void Add(uint8_t note, float gain, bool on) {
        const int ms = static_cast<int>(AuTimeGetTotal() * 1000.0f + 0.5f);
        std::lock_guard<std::mutex> lock(s_mutex);
        s_heard.push_back({m_id, note, gain, on, ms});
    }
    uint32_t m_id;
};

Au::IAuNotePlayer* MakeInstrument(const Au::AuInstrumentDef& def) { return new Instrument(def.id); }

std::vector<Heard> HeardNotes() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_heard;
}

Au::AuInstrumentDef Def(uint32_t id, uint32_t partType) { return Au::AuInstrumentDef{id, partType, u"lute.txt"}; }

Au::AuSheetPart Part(uint32_t type, uint32_t resolution, std::vector<Au::AuSheetMeasure> measures) {
    Au::AuSheetPart part;
    part.type = type;
    part.resolution = resolution;
    for (Au::AuSheetMeasure& m : measures)
        part.measures.Add(std::move(m));
    return part;
}

Au::AuSheetMeasure Measure(uint32_t number, uint32_t beats, std::vector<Au::AuSheetNote> notes) {
    Au::AuSheetMeasure measure;
    measure.number = number;
    measure.beats = beats;
    for (const Au::AuSheetNote& n : notes)
        measure.notes.Add(n);
    return measure;
}

class AuBandTest : public AuVaraTest::EngineFixture {
protected:
    void SetUp() override {
        AuVaraTest::EngineFixture::SetUp();
        PrefStartup();
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_heard.clear();
        }
        // Before the host is registered: the audio thread reads it after.
        Au::AuBandManagerGet()->SetNotePlayerFactory(&MakeInstrument);
        m_context.Initialize();
        ASSERT_TRUE(Au::AuInstrumentHostGet()->IsStarted());
    }
    void TearDown() override {
        Au::AuBandManagerGet()->ClearNoteListener();
        m_context.Shutdown();
        AuVaraTest::EngineFixture::TearDown();
    }
    // One audio frame of 25 ms: the clock moves on and the test waits until
    // the audio thread's frame has taken it.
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
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    Au::CBandManager* Bands() { return Au::AuBandManagerGet(); }

    Au::CVaraContext m_context;
};

// Tempo 120: a beat is 500 ms; one tick is a quarter of the finest part's beat.
TEST(AuBandTick, TheTickIsOneSubdivisionOfTheFinestPart) {
    struct Case {
        uint32_t tempo, resolution, ms;
    };
    const Case cases[] = {{120, 4, 125}, {60, 1, 1000}, {90, 2, 333}, {200, 8, 37}};
    for (const Case& c : cases) {
        Au::AuSheetMusic music;
        music.tempoBpm = c.tempo;
        music.parts.Add(Part(0, 1, {}));
        music.parts.Add(Part(1, c.resolution, {}));
        Au::CMusician leader(nullptr, 1, Def(1, 0), nullptr);
        Au::CBand band(&leader, &music);
        EXPECT_EQ(band.TickMs(), c.ms) << c.tempo << " bpm, resolution " << c.resolution;
    }
}

TEST(AuBandTick, MusicABandCannotPlayIsNamed) {
    struct Case {
        const char* what;
        uint32_t tempo, type, resolution;
        bool fault;
    };
    const Case cases[] = {
        {"playable", 120, 0, 4, false}, {"drums", 120, 3, 4, false},    {"tempo 0", 0, 0, 4, true},
        {"resolution 0", 120, 0, 0, true}, {"type 4", 120, 4, 4, true},
    };
    for (const Case& c : cases) {
        Au::AuSheetMusic music;
        music.tempoBpm = c.tempo;
        music.parts.Add(Part(c.type, c.resolution, {}));
        EXPECT_EQ(Au::AuSheetMusicFault(music) != nullptr, c.fault) << c.what;
    }
    EXPECT_NE(Au::AuSheetMusicFault(Au::AuSheetMusic{120, {}}), nullptr);
}

// A queue that never runs empty: every note fires once, in time order,
// late-arriving earlier stamps before later ones.
TEST(AuNoteQueue, AStreamThatNeverRunsEmptyLosesAndRepeatsNothing) {
    Au::CTimeStampEventQueue queue;
    std::vector<int> fired;
    double now = 0.0;
    int next = 0;
    for (int frame = 0; frame < 400; ++frame) {
        // Five notes a frame, 5 ms apart, the second of each five a little
        // earlier than the first; always some still ahead.
        for (int i = 0; i < 5; ++i, ++next) {
            const int n = i == 1 ? next - 1 : i == 0 ? next + 1 : next;
            ASSERT_TRUE(queue.Push(n * 0.005, 60, 90, true, now)) << n;
        }
        now += 0.025;
        queue.Update(now, [&](const Au::CTimeStampEventQueue::Event& e) {
            // The clock starts with the first arrival, stamp 1.
            fired.push_back(static_cast<int>(std::lround(e.at / 0.005)) + 1);
        });
        ASSERT_LE(queue.Count(), 10u);
    }
    now += 1.0;
    queue.Update(now, [&](const Au::CTimeStampEventQueue::Event& e) {
        fired.push_back(static_cast<int>(std::lround(e.at / 0.005)) + 1);
    });
    ASSERT_EQ(fired.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(fired[static_cast<size_t>(i)], i);
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(AuBandTest, MembersTakeThePartsInTurnAndAMissingTypePlaysTheLowestOther) {
    // Two parts of type 1 (notes 61 and 62), one of type 2 (70); no type 0 or drums.
    Au::AuSheetMusic music;
    music.tempoBpm = 240;
    music.parts.Add(Part(1, 4, {Measure(1, 1, {{61, 0}})}));
    music.parts.Add(Part(1, 4, {Measure(1, 1, {{62, 0}})}));
    music.parts.Add(Part(2, 4, {Measure(1, 1, {{70, 0}})}));
    // Players 1-5 play type 1, 6 type 0, 7 drums, 8 type 2.
    const uint32_t types[] = {1, 1, 1, 1, 1, 0, 3, 2};
    for (uint32_t id = 1; id <= 8; ++id)
        Bands()->AddMusician(id, Def(id, types[id - 1]), false);
    Bands()->CreateBand(1, &music);
    for (uint32_t id = 2; id <= 8; ++id)
        Bands()->JoinBand(1, id);
    Bands()->StartBand(2);  // not the leader: nothing
    Frames(12);
    EXPECT_TRUE(HeardNotes().empty());
    Bands()->StartBand(1);
    Frames(12);
    std::map<uint32_t, std::set<int>> byPlayer;
    for (const Heard& h : HeardNotes())
        if (h.on)
            byPlayer[h.instrument].insert(h.note);
    const std::map<uint32_t, std::set<int>> expected = {
        {1, {61}}, {2, {62}}, {3, {61}}, {4, {62}}, {5, {61}}, {6, {62}}, {8, {70}},
    };
    EXPECT_EQ(byPlayer, expected);
}

TEST_F(AuBandTest, MeasuresFollowInTimeAndABeatCountOfZeroKeepsThePreviousOne) {
    // Tempo 120, resolution 4: a tick of 125 ms, a beat of 4 ticks.
    Au::AuSheetMusic music;
    music.tempoBpm = 120;
    music.parts.Add(Part(0, 4,
                         {Measure(1, 3, {{60, 0}, {61, 5}}), Measure(2, 0, {{62, 0}}), Measure(3, 0, {{64, 2}})}));
    Bands()->AddMusician(1, Def(1, 0), false);
    Bands()->CreateBand(1, &music);
    Bands()->StartBand(1);
    Frames(200);
    std::vector<Heard> heard = HeardNotes();
    ASSERT_EQ(heard.size(), 4u);
    const int start = heard[0].ms;
    // Three beats a measure throughout: measures start at ticks 0, 12 and 24.
    const std::pair<int, int> expected[] = {{60, 0}, {61, 5 * 125}, {62, 12 * 125}, {64, 26 * 125}};
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].note, expected[i].first) << i;
        EXPECT_NEAR(heard[i].ms - start, expected[i].second, 25) << "note " << i;
        EXPECT_EQ(heard[i].gain, 1.0f);
    }
    // The part has ended: the band stopped; starting it again plays it again.
    Bands()->StartBand(1);
    Frames(8);
    EXPECT_EQ(HeardNotes().size(), 5u);
}

TEST_F(AuBandTest, ADrummerPlaysHisGrooveInTheBandAndAloneWhenStarted) {
    Au::AuDrumDef kit;
    kit.id = 30;
    Au::AuGrooveTrack kick;
    kick.cue = Token64("kick").WithNumber(1);
    kick.seed = 3;
    for (uint8_t c : {100, 0, 0, 0})
        kick.chance.Add(c);
    kit.patterns[0].Add(kick);
    Au::AuSheetMusic music;
    music.tempoBpm = 240;
    music.parts.Add(Part(0, 4, {Measure(1, 2, {{60, 0}})}));
    music.parts.Add(Part(3, 4, {}));
    Bands()->AddMusician(1, Def(1, 0), false);
    Bands()->AddDrummer(2, &kit);
    Bands()->CreateBand(1, &music);
    Bands()->JoinBand(1, 2);
    Bands()->StartBand(1);
    Frames(10);
    EXPECT_TRUE(HeardNotes().size() == 1u) << "the groove waits for its mode";
    Bands()->SetGrooveMode(2, 1);
    Frames(20);
    unsigned kicks = 0;
    for (const Heard& h : HeardNotes())
        kicks += h.instrument == 30 && h.note == 201;
    EXPECT_GE(kicks, 1u);
    // Out of the band the host ticks the groove itself; mode 8 stops it.
    Bands()->LeaveBand(2);
    Frames(2);
    const size_t before = HeardNotes().size();
    Frames(20);
    EXPECT_GT(HeardNotes().size(), before);
    Bands()->SetGrooveMode(2, 8);
    Frames(2);
    const size_t stopped = HeardNotes().size();
    Frames(20);
    EXPECT_EQ(HeardNotes().size(), stopped);
}

TEST_F(AuBandTest, BandsThatCannotPlayAreRefusedAndJoiningMovesAPlayer) {
    Au::AuSheetMusic faulty[3];
    faulty[0].tempoBpm = 0;
    faulty[0].parts.Add(Part(0, 4, {Measure(1, 4, {{50, 0}})}));
    faulty[1].tempoBpm = 120;
    faulty[1].parts.Add(Part(0, 0, {Measure(1, 4, {{51, 0}})}));
    faulty[2].tempoBpm = 120;
    faulty[2].parts.Add(Part(5, 4, {Measure(1, 4, {{52, 0}})}));
    Au::AuSheetMusic first, second;
    first.tempoBpm = second.tempoBpm = 240;
    first.parts.Add(Part(0, 4, {Measure(1, 1, {{40, 0}, {40, 2}})}));
    second.parts.Add(Part(0, 4, {Measure(1, 1, {{45, 0}, {45, 2}})}));

    Bands()->CreateBand(9, &first);  // player 9 has no musician
    for (uint32_t id = 1; id <= 3; ++id)
        Bands()->AddMusician(id, Def(id, 0), false);
    for (Au::AuSheetMusic& music : faulty) {
        Bands()->CreateBand(1, &music);
        Bands()->StartBand(1);
        Frames(4);
    }
    EXPECT_TRUE(HeardNotes().empty());

    Bands()->CreateBand(1, &first);
    Bands()->CreateBand(1, &second);  // already in a band: kept
    Bands()->JoinBand(1, 2);
    Bands()->CreateBand(3, &second);
    Bands()->JoinBand(3, 2);  // moves from 1's band to 3's
    Bands()->StartBand(1);
    Bands()->StartBand(3);
    Frames(12);
    std::map<uint32_t, std::set<int>> byPlayer;
    for (const Heard& h : HeardNotes())
        byPlayer[h.instrument].insert(h.note);
    const std::map<uint32_t, std::set<int>> expected = {{1, {40}}, {2, {45}}, {3, {45}}};
    EXPECT_EQ(byPlayer, expected);

    // The leader leaves: his band, left empty, goes; removing a solo
    // musician and one in a band leaves nothing behind.
    Bands()->LeaveBand(1);
    Bands()->RemoveMusician(1);
    Bands()->RemoveMusician(2);
    Bands()->DisbandBand(3);
    Bands()->RemoveMusician(3);
    Frames(2);
}

TEST_F(AuBandTest, RelayedNotesPlayAtTheirStampsDistanceAndUnboundedStampsAreDropped) {
    Bands()->AddMusician(7, Def(7, 0), false);
    Bands()->AddMusician(8, Def(8, 0), false);
    Bands()->QueueNoteOn(7, 1.00, 60, 100);
    Bands()->QueueNoteOn(7, 1.25, 62, 5);     // velocity kept at 10 at least
    Bands()->QueueNoteOff(7, 1.50, 60);
    Bands()->QueueNoteOn(7, 12.0, 64, 100);   // 11 s ahead: dropped
    Bands()->QueueNoteOn(7, 1e9, 65, 100);
    for (int i = 0; i < 300; ++i)
        Bands()->QueueNoteOn(8, 2.0 + i * 0.001, 70, 127);
    Frames(40);
    std::vector<Heard> heard = HeardNotes();
    std::vector<Heard> seven, eight;
    for (const Heard& h : heard)
        (h.instrument == 7 ? seven : eight).push_back(h);
    ASSERT_EQ(seven.size(), 3u);
    EXPECT_EQ(seven[0].note, 60);
    EXPECT_FLOAT_EQ(seven[0].gain, 100.0f / 128.0f);
    EXPECT_EQ(seven[1].note, 62);
    EXPECT_FLOAT_EQ(seven[1].gain, 10.0f / 128.0f);
    EXPECT_NEAR(seven[1].ms - seven[0].ms, 250, 25);
    EXPECT_FALSE(seven[2].on);
    EXPECT_NEAR(seven[2].ms - seven[0].ms, 500, 25);
    // A queue holds 256 notes at most.
    ASSERT_EQ(eight.size(), 256u);
    EXPECT_FLOAT_EQ(eight[0].gain, 120.0f / 128.0f);
}

class Listener final : public Au::IAuNoteListener {
public:
    void OnNoteOn(uint64_t timestamp, uint8_t note, uint8_t velocity) override {
        lines.push_back("on " + std::to_string(timestamp) + " " + std::to_string(note) + " " + std::to_string(velocity));
    }
    void OnNoteOff(uint64_t timestamp, uint8_t note) override {
        lines.push_back("off " + std::to_string(timestamp) + " " + std::to_string(note));
    }
    std::vector<std::string> lines;
};

TEST_F(AuBandTest, TheLocalPlayersNotesSoundAndReachTheFirstListener) {
    Listener first, second;
    Bands()->SetNoteListener(&first);
    Bands()->SetNoteListener(&second);  // ignored while one is set
    Bands()->AddMusician(1, Def(1, 0), true);
    // A second local musician replaces the first.
    Bands()->AddMusician(2, Def(2, 0), true);
    Bands()->PlayLocalNote(100, 60, 200, true);
    Bands()->PlayLocalNote(180, 60, 0, false);
    Bands()->PlayLocalNote(200, 67, 1, true);
    Frames(4);
    const std::vector<std::string> expected = {"on 100 60 120", "off 180 60", "on 200 67 10"};
    EXPECT_EQ(first.lines, expected);
    EXPECT_TRUE(second.lines.empty());
    std::vector<Heard> heard = HeardNotes();
    ASSERT_EQ(heard.size(), 3u);
    for (const Heard& h : heard)
        EXPECT_EQ(h.instrument, 2u);
    EXPECT_FLOAT_EQ(heard[0].gain, 120.0f / 128.0f);
}

// What the character client's instrument play asks, through the link.
class Sender final : public CharClient::IInstrumentSender {
public:
    bool SendNotes(uint8_t, uint8_t, uint8_t, const uint32_t*, uint32_t) override { return true; }
    bool SendTiming(float time, uint8_t a, uint8_t b) override {
        lines.push_back("32 " + std::to_string(static_cast<int>(time * 1000.0f + 0.5f)) + " " + std::to_string(a) +
                        " " + std::to_string(b));
        return true;
    }
    bool SendTimingShort(float time, uint8_t a) override {
        lines.push_back("33 " + std::to_string(static_cast<int>(time * 1000.0f + 0.5f)) + " " + std::to_string(a));
        return true;
    }
    std::vector<std::string> lines;
};

TEST_F(AuBandTest, TheCharacterClientsPlayReachesTheMusiciansAndTheHerosNotesTheServer) {
    Au::CBandLink link;
    m_context.RegisterSoundAgent(&link);
    Bands()->SetNoteListener(&link);
    link.Equip(1, 5, true);
    link.Equip(2, 5, false);
    EXPECT_TRUE(link.IsPlayingInstrument());
    Sender sender;
    link.PlayNotes(1, 5, {64, 90, 0, 0}, true, &sender);
    link.PlayNotes(2, 5, {66, 90, 0, 0}, false, &sender);  // not the hero's: nothing
    link.RelayNote(2, 3.0f, 60, 80, true);
    link.RelayNote(2, 3.5f, 60, 0, false);
    link.RelayNote(2, 3.2f, 200, 80, true);  // past the keyboard: dropped
    link.RelayNote(2, 3.3f, 255, 0, false);
    Frames(30);
    ASSERT_EQ(sender.lines.size(), 1u);
    EXPECT_EQ(sender.lines[0].substr(0, 3), "32 ");
    EXPECT_NE(sender.lines[0].find(" 64 90"), std::string::npos) << sender.lines[0];
    std::vector<std::string> heard;
    for (const Heard& h : HeardNotes())
        heard.push_back(std::to_string(h.instrument) + (h.on ? " on " : " off ") + std::to_string(h.note));
    // Both players' musicians play instrument 5; the relayed notes come 500 ms apart.
    const std::vector<std::string> expected = {"5 on 64", "5 on 60", "5 off 60"};
    EXPECT_EQ(heard, expected);
    // The instrument snapshot follows the hero's instrument.
    link.ReleaseBand(1);
    EXPECT_FALSE(link.IsPlayingInstrument());
    link.ReleaseBand(2);
    Frames(2);
    Bands()->ClearNoteListener();
    m_context.UnregisterSoundAgent(&link);
}

}  // namespace
