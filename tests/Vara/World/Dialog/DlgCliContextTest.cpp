// The NPC dialogs through their server messages on a fake clock: line
// timing from the voice, arbitration by priority and queueing, replay
// delays, held dialogs, interrupts by distance, refused starts and the chat
// echo.

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>

#include "Core/Common/Random.h"
#include "Vara/World/Dialog/DlgCliContext.h"
#include "Vara/World/Dialog/DlgCliMsg.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace DialogClient;
using Lines = std::vector<std::string>;

// A voice that writes into the host's own log, so voice and host calls can be compared as one
// ordered list. It is made with new and deletes itself in Release, and the log it points to has to
// outlive it.
class CFakeVoice final : public IDialogVoice {
public:
    CFakeVoice(Lines* log, float length, bool ready) : m_log(log), m_length(length), m_ready(ready) {}
    bool IsReady() override { return m_ready; }
    float GetLengthSeconds() override { return m_length; }
    void Play() override {
        m_playing = true;
        m_log->push_back("play");
    }
    bool IsPlaying() override { return m_playing; }
    void Stop() override {
        m_playing = false;
        m_log->push_back("stop");
    }
    // The token is looked up in the table of four and logged by its name, so a test reads
    // "priority Battle" instead of a raw number. A token outside the table leaves no entry.
    void SetPriority(uint64_t token) override {
        for (unsigned i = 0; i < 4; ++i)
            if (token == DIALOG_PRIORITY_TOKENS[i])
                m_log->push_back(std::string("priority ") + DialogPriorityName(i));
    }
    void Release() override { delete this; }
    void Finish() { m_playing = false; }

private:
    Lines* m_log;
    float m_length;
    bool m_ready;
    bool m_playing = false;
};

// Answers from maps and switches that a test fills in, and keeps the calls that matter for order
// in one log. An agent without an entry counts as having no character or no position.
class CFakeDialogHost : public IDialogHost {
public:
    // The hidden set is asked first, so a test can take content away while the definition itself
    // stays in the map at the same address. Adding further definitions does not move the existing
    // ones either.
    const DialogDef* FindDialogDef(uint32_t id) override {
        if (hidden.count(id))
            return nullptr;
        auto it = defs.find(id);
        return it == defs.end() ? nullptr : &it->second;
    }
    EDialogCharacter GetCharacter(uint32_t agent) override {
        auto it = characters.find(agent);
        return it == characters.end() ? EDialogCharacter::NONE : it->second;
    }
    bool GetAgentPosition(uint32_t agent, DialogVec3* at) override {
        auto it = positions.find(agent);
        if (it == positions.end())
            return false;
        *at = it->second;
        return true;
    }
    bool GetPlayerPosition(DialogVec3* at) override { return GetAgentPosition(PLAYER, at); }
    float GetCategoryRange(uint64_t) override { return 10; }
    // Any non-zero number stands for a working emitter here; the 7 shows up again in the voice
    // entry, which proves it was passed on. Zero plays the failure.
    uint64_t CreateEmitter(const DialogVec3& at) override {
        log.push_back("emitter " + std::to_string(int(at.x)));
        return emitters ? 7 : 0;
    }
    // The entry is logged before the switch is looked at, so a creation that fails still shows in
    // the log. The key is added only when the first one is not zero, which is why most expected
    // entries end at the category.
    IDialogVoice* CreateVoice(uint32_t agent, uint64_t emitter, uint64_t category, const uint32_t* keys) override {
        log.push_back("voice agent " + std::to_string(agent) + " emitter " + std::to_string(emitter) + " " +
                      (category == DIALOG_CATEGORY_GLOBAL ? "global" : category == DIALOG_CATEGORY_LOCAL ? "local"
                                                                                                          : "narrative") +
                      (keys[0] ? " key " + std::to_string(keys[0]) : ""));
        if (!voices)
            return nullptr;
        last = new CFakeVoice(&log, voiceLength, voiceReady);
        return last;
    }
    void StopTalk(uint32_t agent) override { talkStops[agent]++; }
    void LookAt(uint32_t agent, uint32_t target) override {
        log.push_back("look " + std::to_string(agent) + " at " + std::to_string(target));
    }
    void PostChat(const char16_t* text, const char16_t* sender) override {
        chat.push_back(std::u16string(sender) + u": " + text);
    }
    void SendDialogEnded(uint32_t id) override { log.push_back("ended " + std::to_string(id)); }
    // Both ends can come up: bounds 0 and 30 give a remainder of 31, so 0 to 30. Equal bounds give
    // a remainder of 1, which leaves exactly the low one.
    uint32_t RandomRange(uint32_t low, uint32_t high) override { return low + RandomMwcNext(&rng) % (high - low + 1); }

    // Start closes its message with the same agent number, and the position and character maps
    // below are keyed by it.
    static constexpr uint32_t PLAYER = 1;
    std::map<uint32_t, DialogDef> defs;
    std::set<uint32_t> hidden;  // content that went (the records stay readable)
    std::map<uint32_t, EDialogCharacter> characters = {{PLAYER, EDialogCharacter::PRESENT}};
    std::map<uint32_t, DialogVec3> positions = {{PLAYER, {0, 0, 0}}};
    std::map<uint32_t, int> talkStops;
    Lines log;
    std::vector<std::u16string> chat;
    float voiceLength = 0;
    bool voiceReady = true;
    bool voices = true;
    bool emitters = true;
    CFakeVoice* last = nullptr;
    // Fixed seeds make the drawn numbers the same on each run, so a test that relies on a random
    // delay cannot pass one time and fail the next.
    RandomMwc rng = [] {
        RandomMwc pair;
        RandomMwcInit(&pair, 7, 11);
        return pair;
    }();
};

// Two selectors of one line each, both said by speaker 0, with lead-ins.
struct CTwoLines {
    // The third value is the lead-in in seconds. The first line begins half a second late and the
    // second at once, so without a voice length they last 5.5 s and 5 s.
    DialogVoiceVariant first[1] = {{0, 0, 0.5f}};
    DialogVoiceVariant second[1] = {{0, 0, 0.0f}};
    DialogLineDef lines[2];
    DialogSelectorDef selectors[2];
    // The selectors point at the lines and the lines at the variants of this same object. It has
    // to stay where it was built, because a copy would still point into the original.
    CTwoLines() {
        lines[0].text = u"\x0101\x0001";
        lines[0].variants = first;
        lines[0].variantCount = 1;
        lines[1].variants = second;
        lines[1].variantCount = 1;
        for (unsigned i = 0; i < 2; ++i) {
            selectors[i].lines = &lines[i];
            selectors[i].lineCount = 1;
        }
    }
};

// The tests share the one client context, so what a test leaves in it would be seen by the next.
// Setup and teardown bracket each test with the host and a reset.
class DlgCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        Context()->SetHost(&m_host);
        // Some tests send other server flags, so each one begins by putting the defaults back.
        Context()->SetServerFlags(DIALOG_FLAGS_DEFAULT);
    }
    void TearDown() override {
        // The reset comes while the host is still attached, because dialogs may hold voices that
        // write to its log. The host is a member of the fixture and dies after this, so the
        // context must let go of its pointer.
        Context()->Reset();
        Context()->SetHost(nullptr);
        WorldContextTest::TearDown();
    }
    static CDialogContext* Context() { return DialogClientContext(); }

    // The returned reference lets a test set further fields such as the replay bounds. Defining an
    // id again overwrites the fields below and leaves those others as they were. The definitions
    // share m_lines, so a change there reaches all of them.
    DialogDef& Define(uint32_t id, uint32_t priority, uint32_t flags = 0, unsigned selectors = 2) {
        DialogDef& def = m_host.defs[id];
        def.uniqueId = id;
        def.name = m_dialogNames.emplace_back("dialog" + std::to_string(id)).c_str();
        def.priority = priority;
        def.flags = flags;
        def.speakerCount = 1;
        def.selectors = m_lines.selectors;
        def.selectorCount = selectors;
        return def;
    }
    // A start for speaker agent `speaker` (with a fallback position at x),
    // one choice per selector.
    static std::string Start(uint32_t id, uint16_t speaker, uint8_t scope = DIALOG_SCOPE_LOCAL, uint8_t held = 0,
                             unsigned choices = 2, bool fallback = false, uint32_t key = 0) {
        MsgPeerWriter w(558);
        // One speaker is written, and the byte after its agent tells whether a name and position
        // follow. Flag and data have to agree, or the reader would take the dialog id from the
        // wrong place.
        w.Byte(1).Word(speaker).Byte(fallback ? 1 : 0);
        if (fallback)
            w.String(u"Guard").Dword(0x41200000).Dword(0).Dword(0);  // x = 10
        // The count has to cover the selectors of the definition. With two selectors and one
        // choice the start is refused, which the test of refused starts relies on.
        w.Packed(id).Byte(held).Byte(scope).Byte(static_cast<uint8_t>(choices));
        for (unsigned i = 0; i < choices; ++i) {
            w.Byte(0).Byte(0).Byte(key ? 1 : 0);
            if (key)
                w.Packed(key).Qword(0x1122334455667788ull);
            w.Byte(0).Byte(0);
        }
        return w.Word(CFakeDialogHost::PLAYER);
    }
    static std::string Stop(uint32_t id) { return MsgPeerWriter(559).Packed(id); }
    static std::string Flags(uint32_t flags) { return MsgPeerWriter(557).Packed(flags); }
    // Advances the dialogs by steps of 100 ms on the fake clock.
    void Run(unsigned ms) {
        // The clock moves before the dialogs do, so both the time they read and the step they are
        // given belong to the same frame. A time that is no multiple of 100 is rounded up: 250
        // makes three steps.
        for (unsigned t = 0; t < ms; t += 100) {
            CFakeClock::AdvanceMs(100);
            Context()->Advance(0.1f);
        }
    }
    uint32_t Status(uint32_t id) const {
        const CDialog* dialog = Context()->FindDialog(id);
        // 99 means the dialog is no longer in the table, which tells a collected dialog from one
        // that is complete but kept.
        return dialog ? dialog->GetStatus() : 99;
    }
    bool Logged(const std::string& text) {
        bool found = false;
        // Taking the lines also empties the log, so a second question about the same message would
        // find nothing. Tests take the log beforehand when older lines could answer for new ones.
        for (const std::string& line : m_log.Take())
            found |= line.find(text) != std::string::npos;
        return found;
    }

    CFakeClock m_clock{1000};
    CFakeDialogHost m_host;
    CTwoLines m_lines;
    // Definitions keep bare pointers to these names. A list never moves its elements, while a
    // growing vector would move the strings and leave the earlier pointers dangling.
    std::list<std::string> m_dialogNames;
};

TEST_F(DlgCliContextTest, ALineWithoutVoiceOverLastsFiveSecondsPlusItsLeadInAndCompletionIsReported) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    Define(5, 0);
    ASSERT_TRUE(Feed(Start(5, 20, DIALOG_SCOPE_LOCAL, 0, 2, false, 31)));
    EXPECT_EQ(Status(5), DIALOG_STATUS_PLAYING);
    // The voice is made while the start message is handled, before any frame has run, and it gets
    // the key of the first choice.
    EXPECT_EQ(m_host.log, (Lines{"voice agent 20 emitter 0 local key 31"}));
    m_host.log.clear();
    Run(5400);  // 0.5 s lead-in + 5 s
    EXPECT_EQ(Context()->FindDialog(5)->GetSelectIndex(), 0u);
    EXPECT_TRUE(Logged("VO load timeout for selector index '0'"));
    Run(400);
    // 5800 ms have passed, beyond the 5.5 s of the first line. The 5200 ms that follow cover the
    // second line, which has no lead-in.
    EXPECT_EQ(Context()->FindDialog(5)->GetSelectIndex(), 1u);
    Run(5200);
    EXPECT_EQ(Status(5), 99u);  // complete and collected at once (no replay delay)
    // The next line stops the one before; the last one is only released.
    EXPECT_EQ(m_host.log,
              (Lines{"look 20 at 0", "stop", "voice agent 20 emitter 0 local key 31", "look 20 at 0", "ended 5"}));
}

TEST_F(DlgCliContextTest, AVoiceIsTimedFromItsLengthAndANegativeNextLeadInShortensTheLine) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    m_host.voiceLength = 2.0f;
    m_lines.second[0].leadIn = -0.5f;
    Define(6, 2);
    ASSERT_TRUE(Feed(Start(6, 20)));
    Run(100);
    const CDialogLine* line = Context()->FindDialog(6)->GetActiveLine();
    // The line lasts 40 ms longer than its voice: 2000 + 40.
    EXPECT_EQ(line->lengthMs, 2040u);
    EXPECT_EQ(line->voiceKind, uint32_t(LINE_VOICE_LENGTH));
    // 2.04 s + 0.5 s lead-in + the first frame - the next line's 0.5 s overlap.
    EXPECT_NEAR(line->endTime, 2.04f + 0.5f + 0.1f - 0.5f, 1e-4f);
    Run(500);
    // After 600 ms the lead-in of 0.5 s and the first frame are over. The priority is set before
    // the voice plays, so it never sounds at the wrong one.
    EXPECT_EQ(m_host.log, (Lines{"voice agent 20 emitter 0 local", "look 20 at 0", "priority Battle", "play"}));
    // The next line overlaps: it starts while the voice still plays.
    Run(1600);
    // 2200 ms have passed and the end time was about 2.14 s. The voice began after roughly 0.6 s
    // and runs 2 s, so it is not finished yet.
    EXPECT_EQ(Context()->FindDialog(6)->GetSelectIndex(), 1u);
}

// Priority decides between two dialogs on one speaker: the louder one takes
// over, the quieter one waits when it may be queued and is refused otherwise.
TEST_F(DlgCliContextTest, TheArbitrationTable) {
    // Dialog 1 is already speaking when dialog 2 asks for the same agent. The two results are
    // their states right after the messages, and denied tells whether the refusal has to be
    // logged.
    struct Case {
        uint32_t activePriority;
        bool activeQueueable;
        uint32_t requestedPriority;
        bool requestedQueueable;
        uint32_t activeAfter, requestedAfter;
        bool denied;
    };
    const Case cases[] = {
        {0, true, 2, false, DIALOG_STATUS_QUEUED, DIALOG_STATUS_PLAYING, false},     // battle over queueable ambient
        {0, false, 2, false, DIALOG_STATUS_LINE_DONE, DIALOG_STATUS_PLAYING, false}, // ambient cut for good
        {1, false, 1, false, DIALOG_STATUS_LINE_DONE, DIALOG_STATUS_PLAYING, false}, // equal: the newer speaks
        {3, false, 0, true, DIALOG_STATUS_PLAYING, DIALOG_STATUS_QUEUED, false},     // ambient waits for the story
        {3, false, 0, false, DIALOG_STATUS_PLAYING, DIALOG_STATUS_LINE_DONE, true},  // and is refused otherwise
    };
    m_host.characters[20] = EDialogCharacter::PRESENT;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.activePriority) + " vs " + std::to_string(c.requestedPriority));
        // Without the reset, the dialogs of the row before would still hold the speaker and take
        // part in the next decision.
        Context()->Reset();
        Define(1, c.activePriority, c.activeQueueable ? uint32_t(DIALOG_DEF_FLAG_QUEUEABLE) : 0u);
        Define(2, c.requestedPriority, c.requestedQueueable ? uint32_t(DIALOG_DEF_FLAG_QUEUEABLE) : 0u);
        m_log.Take();
        // Both starts go in together with no frame between them, so the decision is made by the
        // message itself. A dialog that was cut is therefore still in the table and can be asked
        // for its status.
        ASSERT_TRUE(Feed(Start(1, 20) + Start(2, 20)));
        EXPECT_EQ(Status(1), c.activeAfter);
        EXPECT_EQ(Status(2), c.requestedAfter);
        // Comparing with the flag checks both directions: the refusal has to appear in the last
        // row and must be absent in the others.
        EXPECT_EQ(Logged("Dialog request to play 'dialog2' was denied due to lower priority of '" +
                         std::string(DialogPriorityName(c.requestedPriority)) +
                         "' where active dialog priority is '" + DialogPriorityName(c.activePriority) + "'"),
                  c.denied);
    }
}

TEST_F(DlgCliContextTest, AQueuedDialogPlaysWhenTheOneAheadOfItCompletes) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    Define(1, 0, DIALOG_DEF_FLAG_QUEUEABLE, 1);
    Define(2, 3, 0, 1);
    ASSERT_TRUE(Feed(Start(1, 20) + Start(2, 20)));
    EXPECT_EQ(Status(1), DIALOG_STATUS_QUEUED);
    // The speaking dialog carries the id of the one it pushed back, which is how the waiting one
    // can be found when it ends.
    EXPECT_EQ(Context()->FindDialog(2)->GetQueuedId(), 1u);
    // One selector lasts 5.5 s, so after 6 s dialog 2 is over and dialog 1 is still within its own
    // line.
    Run(6000);
    EXPECT_EQ(Status(2), 99u);  // complete and collected (no replay delay)
    EXPECT_EQ(Status(1), DIALOG_STATUS_PLAYING);
}

TEST_F(DlgCliContextTest, AReplayDelayBlocksARestartUntilTheServerLiftsIt) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    DialogDef& def = Define(3, 0, 0, 1);
    // Equal bounds leave nothing to chance: 60 s come out as exactly 60000 ms.
    def.replayMin = def.replayMax = 60;
    ASSERT_TRUE(Feed(Start(3, 20)));
    EXPECT_EQ(Context()->FindDialog(3)->GetReplayDelayMs(), 60000u);
    Run(6000);
    EXPECT_EQ(Status(3), DIALOG_STATUS_COMPLETE);  // kept for its delay
    m_log.Take();
    // The message itself is still accepted. A blocked start is logged and changes nothing, and it
    // does not count as a bad message.
    ASSERT_TRUE(Feed(Start(3, 20)));
    EXPECT_TRUE(Logged("Blocked by replay delay of 60000ms."));
    EXPECT_EQ(Status(3), DIALOG_STATUS_COMPLETE);
    // The flags message replaces the whole set, so sending one flag alone drops the replay delay.
    // The start behind it in the same feed already profits.
    ASSERT_TRUE(Feed(Flags(DIALOG_FLAG_REPORT_END) + Start(3, 20)));
    EXPECT_EQ(Status(3), DIALOG_STATUS_PLAYING);
    // Without the flag the delay no longer keeps it once it ends.
    Run(6000);
    EXPECT_EQ(Status(3), 99u);
}

TEST_F(DlgCliContextTest, AHeldDialogWaitsAndItsLinesDoNotMoveOnByThemselves) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    Define(4, 0);
    ASSERT_TRUE(Feed(Start(4, 20, DIALOG_SCOPE_LOCAL, 1)));
    EXPECT_EQ(Status(4), DIALOG_STATUS_QUEUED);
    Run(1000);
    EXPECT_EQ(Status(4), DIALOG_STATUS_QUEUED);
    // The dialog waits although nobody else is speaking, so neither frames nor a free speaker
    // release it, but this call does.
    Context()->StartQueued(4);
    EXPECT_EQ(Status(4), DIALOG_STATUS_PLAYING);
    // 8 s are well past the 5.5 s the first line would last in a dialog that is not held.
    Run(8000);
    EXPECT_EQ(Status(4), DIALOG_STATUS_PLAYING);
    EXPECT_EQ(Context()->FindDialog(4)->GetSelectIndex(), 0u);
}

TEST_F(DlgCliContextTest, StartsThatNameNoContentOrBreakTheDefinitionAreRefused) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    Define(8, 0);
    ASSERT_TRUE(Feed(Start(77, 20)));
    EXPECT_TRUE(Logged("Failed to start dialog with unique id 77 as it was not found"));
    EXPECT_EQ(Context()->FindDialog(77), nullptr);
    const std::pair<std::string, std::string> refused[] = {
        {Start(8, 20, DIALOG_SCOPE_UNSET), "does not fit its definition"},
        {Start(8, 20, 3), "does not fit its definition"},
        {Start(8, 20, DIALOG_SCOPE_LOCAL, 0, 1), "does not fit its definition"},  // a selector without choice
    };
    for (const auto& [message, log] : refused) {
        ASSERT_TRUE(Feed(message));
        EXPECT_TRUE(Logged(log));
        // The status is NONE and not 99: a refused dialog keeps its place in the table until a
        // frame collects it, whereas the unknown id 77 never got one.
        EXPECT_EQ(Status(8), DIALOG_STATUS_NONE);
    }
    // A dialog still in the table whose definition went is refused too.
    ASSERT_TRUE(Feed(Start(8, 20)));
    EXPECT_EQ(Status(8), DIALOG_STATUS_PLAYING);
    m_host.hidden.insert(8);
    ASSERT_TRUE(Feed(Start(8, 20)));
    EXPECT_EQ(Status(8), DIALOG_STATUS_NONE);
    Run(100);
    EXPECT_EQ(Context()->FindDialog(8), nullptr);
}

TEST_F(DlgCliContextTest, MissingSpeakersEndTheDialogOrSpeakFromTheirFallbackPosition) {
    Define(9, 0);
    // Agent 20 has no character here. A local dialog needs one, while a global dialog could speak
    // from a fallback position, but none is sent.
    const std::pair<std::string, std::string> ends[] = {
        {Start(9, 20, DIALOG_SCOPE_LOCAL), "Character not found for line at index 0."},
        {Start(9, 20, DIALOG_SCOPE_GLOBAL), "Fallback position not provided for speaker at index 0."},
    };
    for (const auto& [message, log] : ends) {
        Context()->Reset();
        ASSERT_TRUE(Feed(message));
        EXPECT_TRUE(Logged(log));
        EXPECT_EQ(Status(9), DIALOG_STATUS_LINE_DONE);
    }
    Context()->Reset();
    m_host.log.clear();
    ASSERT_TRUE(Feed(Start(9, 20, DIALOG_SCOPE_GLOBAL, 0, 2, true)));
    // With the fallback the voice belongs to no agent and sounds from the emitter placed at x =
    // 10.
    EXPECT_EQ(m_host.log, (Lines{"emitter 10", "voice agent 0 emitter 7 global"}));
    EXPECT_EQ(Status(9), DIALOG_STATUS_PLAYING);
    Context()->Reset();
    m_host.emitters = false;
    ASSERT_TRUE(Feed(Start(9, 20, DIALOG_SCOPE_GLOBAL, 0, 2, true)));
    EXPECT_TRUE(Logged("Failed to initialize emitter for line 0."));
    // Each failure is tried alone. The emitters work again and the character is present, so the
    // missing voice is what ends the dialog.
    m_host.emitters = true;
    m_host.voices = false;
    m_host.characters[20] = EDialogCharacter::PRESENT;
    Context()->Reset();
    ASSERT_TRUE(Feed(Start(9, 20)));
    EXPECT_TRUE(Logged("Failed to create audio script for character at index '0'."));
    m_host.voices = true;
    m_host.characters[20] = EDialogCharacter::TRANSFORMED;
    Context()->Reset();
    ASSERT_TRUE(Feed(Start(9, 20)));
    EXPECT_TRUE(Logged("Character at index '0' is in transform, which dialog does not support."));
    EXPECT_EQ(Status(9), DIALOG_STATUS_LINE_DONE);
}

TEST_F(DlgCliContextTest, AnInterruptStopsOnlyTheDialogsSpokenWithinItsRadius) {
    m_host.characters[20] = m_host.characters[21] = EDialogCharacter::PRESENT;
    m_host.positions[20] = {100, 0, 0};
    m_host.positions[21] = {300, 0, 0};
    Define(1, 0);
    Define(2, 0);
    // Two different speakers keep priority out of it, so both dialogs are playing when the
    // interrupt arrives. They stand 10 and 210 units from its centre.
    ASSERT_TRUE(Feed(Start(1, 20) + Start(2, 21)));
    // Position (90, 0, 0), radius 50.
    ASSERT_TRUE(Feed(MsgPeerWriter(560).Dword(0x42B40000).Dword(0).Dword(0).Dword(0).Dword(0x42480000)));
    EXPECT_EQ(Status(1), DIALOG_STATUS_LINE_DONE);
    EXPECT_EQ(Status(2), DIALOG_STATUS_PLAYING);
    ASSERT_TRUE(Feed(Stop(2)));
    EXPECT_EQ(Status(2), DIALOG_STATUS_LINE_DONE);
}

TEST_F(DlgCliContextTest, StopAllKeepsOnlyDialogsUnderTheirReplayDelayAndRestoresTheFlags) {
    m_host.characters[20] = m_host.characters[21] = EDialogCharacter::PRESENT;
    Define(1, 0).replayMax = 30;
    Define(2, 0);
    ASSERT_TRUE(Feed(Flags(DIALOG_FLAG_REPLAY_DELAY | DIALOG_FLAG_LOG_TIMING) + Start(1, 20) + Start(2, 21)));
    // Only the upper bound is set, so the delay is a drawn number and the test can check no more
    // than its limit.
    EXPECT_LE(Context()->FindDialog(1)->GetReplayDelayMs(), 30000u);
    Context()->StopAll();
    EXPECT_EQ(Context()->GetServerFlags(), uint32_t(DIALOG_FLAGS_DEFAULT));
    // The dialog with a delay stays, ready to be started again, so its delay is not forgotten. The
    // other has nothing to remember and is gone.
    EXPECT_EQ(Status(1), DIALOG_STATUS_READY);
    EXPECT_EQ(Status(2), 99u);
}

TEST_F(DlgCliContextTest, EchoedLinesReachTheChatOnlyWhenThePlayerCanHearALocalSpeaker) {
    m_host.characters[20] = EDialogCharacter::PRESENT;
    m_lines.lines[0].speakerName = u"\x0102\x0001";
    Define(1, 0, DIALOG_DEF_FLAG_CHAT_ECHO);
    // In range: 10 units of range x 0.75 x 39.37 is about 295 units.
    m_host.positions[20] = {200, 0, 0};
    ASSERT_TRUE(Feed(Start(1, 20)));
    // 700 ms take the dialog past the 0.5 s lead-in and leave it far from the second line, so one
    // echo at most can have arrived.
    Run(700);
    ASSERT_EQ(m_host.chat.size(), 1u);
    EXPECT_EQ(m_host.chat[0], std::u16string(u"\x0102\x0001: \x0101\x0001"));
    Context()->Reset();
    m_host.positions[20] = {400, 0, 0};
    ASSERT_TRUE(Feed(Start(1, 20)));
    Run(700);
    // At 400 units the speaker is beyond the 295 or so, and the count stays where the first run
    // left it.
    EXPECT_EQ(m_host.chat.size(), 1u);
    // A global dialog is heard everywhere.
    Context()->Reset();
    ASSERT_TRUE(Feed(Start(1, 20, DIALOG_SCOPE_GLOBAL)));
    Run(700);
    EXPECT_EQ(m_host.chat.size(), 2u);
}

}  // namespace
