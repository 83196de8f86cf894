// Sequence players on the context: keys reported with both ends of the
// frame included, blends between the keys around the clock (two keys at the
// same time blend fully to the later), players that finish and stop, and
// the running set kept at the front of the context's list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Vara/World/Sequence/SeqContext.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace Sequence;

class CSeqNotes final : public IPlayerNotify, public CTestLines {
public:
    void OnKey(uint32_t target, const uint8_t* payload, float value, float, float) override {
        char text[64];
        std::snprintf(text, sizeof text, "key %u %u %.2f", target, payload[0], static_cast<double>(value));
        lines.push_back(text);
    }
    void OnBlend(uint32_t target, const uint8_t* earlier, const uint8_t* later, float factor) override {
        char text[64];
        std::snprintf(text, sizeof text, "blend %u %u-%u %.3f", target, earlier[0], later[0],
                      static_cast<double>(factor));
        lines.push_back(text);
    }
};

SequenceKey SeqKey(float time, uint8_t tag) {
    SequenceKey key;
    key.time = time;
    key.value = time * 10;
    key.payload[0] = tag;
    return key;
}

class SeqContextTest : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
    void TearDown() override {
        for (Sequence::CPlayer* player : m_made) {
            player->RemoveListener(&m_notes);
            m_context.DestroyPlayer(player);
        }
    }
    Sequence::CPlayer* Make(const SequenceDef* sequence) {
        Sequence::CPlayer* player = m_context.CreatePlayer();
        if (sequence)
            player->AddSequence(sequence);
        player->AddListener(&m_notes);
        m_made.push_back(player);
        return player;
    }
    Sequence::CContext m_context;
    CSeqNotes m_notes;
    std::vector<Sequence::CPlayer*> m_made;
};

TEST_F(SeqContextTest, KeysAndBlendsAlongTheClock) {
    const SequenceKey keys[] = {SeqKey(0, 1), SeqKey(0.5f, 2), SeqKey(1, 3)};
    const SequenceTrack tracks[] = {{7, 0, keys, 3}, {0, 0, keys, 3}};
    const SequenceDef sequence = {1.5f, tracks, 2};
    Sequence::CPlayer* player = Make(&sequence);
    m_context.Play(player);
    m_context.Advance(250);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 1 0.00", "blend 7 1-2 0.500"}));
    // The key at the frame's end is reported again in the next frame.
    m_context.Advance(250);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 2 5.00", "blend 7 1-2 1.000"}));
    m_context.Advance(250);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 2 5.00", "blend 7 2-3 0.500"}));
    m_context.Advance(250);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 3 10.00", "blend 7 2-3 1.000"}));
    EXPECT_TRUE(m_context.IsRunning(player));
    // Past the last key nothing blends; past the duration the player stops.
    m_context.Advance(600);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 3 10.00"}));
    EXPECT_FALSE(m_context.IsRunning(player));
    EXPECT_NEAR(player->GetTime(), 1.6f, 1e-5);
    // Started again where it stood, or from where the caller sets it.
    player->SetTime(0.4f);
    m_context.Play(player);
    m_context.Advance(100);
    EXPECT_EQ(m_notes.Take(), (std::vector<std::string>{"key 7 2 5.00", "blend 7 1-2 1.000"}));
}

TEST_F(SeqContextTest, TwoKeysAtTheSameTimeBlendFullyToTheLaterOne) {
    const SequenceKey keys[] = {SeqKey(0.5f, 1), SeqKey(0.5f, 2), SeqKey(0.8f, 3)};
    const SequenceTrack tracks[] = {{9, 0, keys, 3}};
    const SequenceDef sequence = {2, tracks, 1};
    Sequence::CPlayer* player = Make(&sequence);
    m_context.Play(player);
    m_context.Advance(500);
    const std::vector<std::string> lines = m_notes.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "blend 9 1-2 1.000");
}

TEST_F(SeqContextTest, FinishedPlayersStopAndTheRestStillRunInTheSamePass) {
    const SequenceKey keys[] = {SeqKey(0, 1)};
    const SequenceTrack tracks[] = {{1, 0, keys, 1}};
    const SequenceDef shortOne = {0.01f, tracks, 1};
    const SequenceDef longOne = {10, tracks, 1};
    Sequence::CPlayer* empty = Make(nullptr);
    Sequence::CPlayer* brief = Make(&shortOne);
    Sequence::CPlayer* a = Make(&longOne);
    Sequence::CPlayer* b = Make(&longOne);
    for (Sequence::CPlayer* p : {empty, brief, a, b})
        m_context.Play(p);
    EXPECT_EQ(m_context.GetActiveCount(), 4u);
    m_context.Advance(100);
    // The empty player stopped at once and the brief one after its key; the
    // two long ones, swapped forward, each ran once.
    EXPECT_FALSE(m_context.IsRunning(empty));
    EXPECT_FALSE(m_context.IsRunning(brief));
    EXPECT_EQ(m_context.GetActiveCount(), 2u);
    EXPECT_NEAR(a->GetTime(), 0.1f, 1e-6);
    EXPECT_NEAR(b->GetTime(), 0.1f, 1e-6);
    EXPECT_NEAR(empty->GetTime(), 0.1f, 1e-6);
    EXPECT_EQ(m_notes.Take().size(), 3u);  // one key from each of the three with tracks
    m_context.Stop(a);
    EXPECT_FALSE(m_context.IsRunning(a));
    EXPECT_TRUE(m_context.IsRunning(b));
    // Destroying a running player leaves the others' state as it was.
    m_made.erase(m_made.begin() + 3);
    b->RemoveListener(&m_notes);
    m_context.DestroyPlayer(b);
    EXPECT_EQ(m_context.GetActiveCount(), 0u);
    EXPECT_EQ(m_context.GetPlayerCount(), 3u);
    // Removing a sequence it plays, the player has nothing left to play.
    brief->RemoveSequence(&shortOne);
    brief->SetTime(0);
    m_context.Play(brief);
    m_context.Advance(16);
    EXPECT_FALSE(m_context.IsRunning(brief));
}

}  // namespace
