// The scene context through message 944 on a fake clock with a seeded
// generator: chatter pacing per line type, speakers, the chat copy and the
// hint voice.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Common/Random.h"
#include "Vara/World/Scene/ScnCliContext.h"
#include "Vara/World/Scene/ScnCliMsg.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace SceneClient;
using Lines = std::vector<std::string>;

class CFakeSceneHost : public ISceneHost {
public:
    uint32_t GetControlledAgent() override { return player; }
    bool CharacterExists(uint32_t agent) override { return agent == player || agent == npc; }
    bool IsCharacterDown(uint32_t agent) override { return agent == npc && npcDown; }
    const char16_t* GetCharacterName(uint32_t) override { return u"\x0105\x0001"; }
    void Speak(uint32_t agent, const SceneLine& line, uint64_t code) override {
        log.push_back("speak " + std::to_string(agent) + " voice " + std::to_string(line.voiceFile) +
                      (code == SCENE_NAME_CODE_SECOND ? " second" : ""));
    }
    void PlayAt(const float at[3], uint32_t voice, uint32_t, uint64_t) override {
        log.push_back("at " + std::to_string(int(at[0])) + " voice " + std::to_string(voice));
    }
    void ChatSpeech(const char16_t*, const char16_t*) override { log.push_back("chat"); }
    bool EchoEveryLine() override { return echoAll; }
    void AddVoiceKey(uint32_t file, const uint8_t* key) override {
        log.push_back("key " + std::to_string(file) + (key ? " " + std::to_string(key[0]) : ""));
    }
    const SceneChatterEntry* GetChatterSet(uint32_t, unsigned* count) override {
        *count = 3;
        return chatter;
    }
    uint64_t Play2D(uint32_t voice, uint32_t) override { return voice; }
    bool IsSoundPlaying(uint64_t) override { return true; }
    void StopSound(uint64_t sound) override { log.push_back("stop " + std::to_string(sound)); }
    float RandomFloat01() override { return static_cast<float>(RandomMwcNext(&rng) >> 8) / 16777216.0f; }
    uint32_t RandomUnsigned() override { return RandomMwcNext(&rng); }

    uint32_t player = 1, npc = 2;
    bool npcDown = false, echoAll = false;
    SceneChatterEntry chatter[3] = {{u"\x0106\x0001", 500, 132}, {u"\x0107\x0001", 501, 132}, {u"\x0108\x0001", 502, 9}};
    Lines log;
    RandomMwc rng = [] {
        RandomMwc pair;
        RandomMwcInit(&pair, 1234, 5678);
        return pair;
    }();
};

class ScnCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        Context()->SetHost(&m_host);
    }
    void TearDown() override {
        Context()->StopVoices();
        Context()->SetHost(nullptr);
        WorldContextTest::TearDown();
    }
    static SceneClient::CContext* Context() { return SceneClientContext(); }
    static std::string Line(uint8_t kind, uint8_t flags, uint32_t voice, uint32_t speaker, uint32_t lineType,
                            float duration = 1.0f, const std::u16string& text = u"\x0101\x0001") {
        uint32_t bits = 0;
        std::memcpy(&bits, &duration, 4);
        return MsgPeerWriter(944)
            .Byte(kind)
            .Byte(flags)
            .Packed(voice)
            .Packed(0)
            .Qword(0x09)
            .Qword(0)
            .Dword(bits)
            .Packed(speaker)
            .Dword(0x42C80000)  // x = 100
            .Dword(0)
            .Dword(0)
            .Dword(0)
            .String(text)
            .String(u"\x0102\x0001")
            .Packed(lineType)
            .Byte(0)
            .Packed(0);
    }

    CFakeClock m_clock{10000};
    CFakeSceneHost m_host;
};

TEST_F(ScnCliContextTest, ChatterIsPacedByAGlobalPauseAndAPausePerVoiceFile) {
    // Type 9 always passes the chance; the first line sets both pauses.
    ASSERT_TRUE(Feed(Line(3, 0, 40, 2, 9, 1.5f)));
    EXPECT_EQ(Context()->GetNextChatterTime(), 10000u + 1500 + 5000);
    EXPECT_EQ(Context()->GetVoicePause(40), 10000u + 60000);
    // Another file within the global pause is dropped, as is the same file later.
    CFakeClock::AdvanceMs(3000);
    ASSERT_TRUE(Feed(Line(3, 0, 41, 2, 9)));
    CFakeClock::AdvanceMs(4000);
    ASSERT_TRUE(Feed(Line(3, 0, 40, 2, 9) + Line(4, 0, 41, 2, 9)));
    EXPECT_EQ(m_host.log, (Lines{"key 40 9", "speak 2 voice 40", "key 41 9", "key 40 9", "key 41 9", "speak 2 voice 41"}));
    // Types 98 to 199 ignore both pauses but still set them.
    m_host.log.clear();
    ASSERT_TRUE(Feed(Line(3, 0, 41, 2, 150)));
    EXPECT_EQ(m_host.log, (Lines{"key 41 9", "speak 2 voice 41"}));
    // A quick line (type 7) pauses its file for 30 s and the others for 0.5 s past its length.
    CFakeClock::AdvanceMs(60000);
    ASSERT_TRUE(Feed(Line(3, 0, 42, 1, 7, 2.0f)));
    EXPECT_EQ(Context()->GetVoicePause(42), CFakeClock::Ms() + 30000);
    EXPECT_EQ(Context()->GetNextChatterTime(), CFakeClock::Ms() + 2500);
}

// How often each line type is spoken, by the player's own character and by
// another, over many draws of the seeded generator (pauses kept out of the
// way by moving the clock on).
TEST_F(ScnCliContextTest, TheChanceOfEachLineTypeFollowsItsTable) {
    struct Case {
        uint32_t type;
        double own, other;
    };
    const Case cases[] = {{0, 0.2, 0.2}, {1, 0.25, 0.25}, {4, 0.2, 0.2}, {6, 0.3, 0.3},
                          {7, 1.0, 0.5}, {8, 1.0, 1.0},   {199, 1.0, 1.0}, {200, 0, 0}};
    for (const Case& c : cases) {
        for (const uint32_t speaker : {1u, 2u}) {
            unsigned spoken = 0;
            constexpr unsigned DRAWS = 2000;
            for (unsigned i = 0; i < DRAWS; ++i) {
                CFakeClock::AdvanceMs(100000);
                m_host.log.clear();
                ASSERT_TRUE(Feed(Line(3, 0, 1000 + i, speaker, c.type)));
                spoken += m_host.log.size() == 2;
            }
            const double expected = speaker == 1 ? c.own : c.other;
            EXPECT_NEAR(spoken / double(DRAWS), expected, 0.04) << "type " << c.type << " speaker " << speaker;
        }
    }
}

TEST_F(ScnCliContextTest, ALineTypePastTheTableIsSpokenWithoutPacingAndLogged) {
    m_log.Take();
    ASSERT_TRUE(Feed(Line(3, 0, 40, 2, 9) + Line(3, 0, 41, 2, 202) + Line(3, 0, 42, 2, 201)));
    EXPECT_EQ(m_host.log, (Lines{"key 40 9", "speak 2 voice 40", "key 41 9", "speak 2 voice 41", "key 42 9",
                                 "speak 2 voice 42"}));
    EXPECT_EQ(Context()->GetVoicePause(41), 0u);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("chatter line type 202 past 201, spoken without pacing") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ScnCliContextTest, SpeakersChatCopiesAndTheEchoFlag) {
    const std::pair<std::string, Lines> cases[] = {
        // No speaker, no voice, copy flag: only the chat.
        {Line(0, SCENE_FLAG_COPY_TO_CHAT, 0, 0, 0), {"chat"}},
        // A speaker that is down says nothing unless the line allows it.
        {Line(1, SCENE_FLAG_COPY_TO_CHAT, 30, 2, 0), {"key 30 9"}},
        {Line(1, SCENE_FLAG_SPEAK_WHEN_DOWN | SCENE_FLAG_SECOND_NAME_CODE, 30, 2, 0),
         {"key 30 9", "speak 2 voice 30 second"}},
        // No character of that agent: the voice plays at the position.
        {Line(2, 0, 31, 77, 0), {"key 31 9", "at 100 voice 31"}},
        {Line(2, SCENE_FLAG_SPEAK_AS_PLAYER, 32, 77, 0), {"key 32 9", "speak 1 voice 32"}},
        // Chatter kinds are never copied by the flag.
        {Line(4, SCENE_FLAG_COPY_TO_CHAT, 0, 0, 150), {}},
    };
    m_host.npcDown = true;
    for (const auto& [message, expected] : cases) {
        m_host.log.clear();
        ASSERT_TRUE(Feed(message));
        EXPECT_EQ(m_host.log, expected);
    }
    m_host.echoAll = true;
    m_host.log.clear();
    ASSERT_TRUE(Feed(Line(4, 0, 0, 0, 150)));
    EXPECT_EQ(m_host.log, (Lines{"chat"}));
}

TEST_F(ScnCliContextTest, CharacterChatterPicksAnUnpausedLineOfItsType) {
    Context()->PlayCharacterChatter(1, 132);
    ASSERT_EQ(m_host.log.size(), 2u);
    const std::string first = m_host.log[1];
    EXPECT_TRUE(first == "speak 1 voice 500" || first == "speak 1 voice 501") << first;
    // The global pause holds the next one back; past it, the paused file is skipped.
    m_host.log.clear();
    CFakeClock::AdvanceMs(8000);
    Context()->PlayCharacterChatter(1, 132);
    ASSERT_EQ(m_host.log.size(), 2u);
    EXPECT_NE(m_host.log[1], first);
    m_host.log.clear();
    Context()->PlayCharacterChatter(1, 55);  // no line of that type
    EXPECT_TRUE(m_host.log.empty());
}

TEST_F(ScnCliContextTest, TheHintVoiceIsReplacedAndStopped) {
    Context()->PlayHintVoice(70, 0);
    Context()->PlayHintVoice(71, 0);
    EXPECT_EQ(Context()->GetHintVoice(), 71u);
    Context()->StopVoices();
    EXPECT_EQ(Context()->GetHintVoice(), 0u);
    Context()->PlayHintVoice(0, 0);
    EXPECT_EQ(m_host.log, (Lines{"stop 70", "stop 71"}));
    EXPECT_TRUE(ScnKindShowsBubble(0) && !ScnKindShowsBubble(1) && ScnKindShowsBubble(4) && !ScnKindShowsBubble(5));
}

}  // namespace
