// The votes: the per-type rules, the messages that start, change, shorten
// and end a vote (with what they may not do dropped), the frame that frees
// ended votes, and the local player's choice and cancel against the
// loopback game peer.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Vara/World/Instance/InsCliWorld.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteCliMsg.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace VoteConst;
using VoteClient::CVote;

// The clock the test sets; the platform's threads read it too.
std::atomic<uint32_t> s_voteNowMs{0};
// The relaxed load is enough because the number stands alone: no other data is handed between
// threads through it.
uint32_t VoteFakeNow() { return s_voteNowMs.load(std::memory_order_relaxed); }

// Each row holds what the per-type functions answer for one vote type. Types 0 to 5 have rules;
// type 6 turns up further down as a start message that is dropped.
TEST(VoteConst, EachTypeHasItsSelectionsOptionsDurationAndTexts) {
    const struct {
        uint32_t type;
        std::vector<uint32_t> selections;
        uint32_t options, durationMs, subtitle, firstText;
    } cases[] = {
        {0, {0, 1}, 7, 0, 0, 47921},       {1, {0, 1}, 0, 0, 216769, 47921}, {2, {0}, 0, 0, 216769, 171861},
        {3, {0, 1}, 7, 0, 216769, 47921},  {4, {0}, 0, 0, 216769, 171861},   {5, {0, 1}, 5, 15000, 0, 47921},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> selections;
        // ConstVoteNextSelection keeps its place in the cursor, so it has to start at 0 for each
        // type. The loop ends on VOTE_SELECTION_NONE, which is not itself a selection.
        uint32_t cursor = 0;
        for (uint32_t s; (s = ConstVoteNextSelection(c.type, &cursor)) != VOTE_SELECTION_NONE;)
            selections.push_back(s);
        EXPECT_EQ(selections, c.selections) << c.type;
        // Selection 1 is valid exactly where the row lists two selections: types 2 and 4 list only
        // 0, so 1 is refused there.
        EXPECT_EQ(ConstVoteValidateSelection(c.type, 1), c.selections.size() == 2) << c.type;
        EXPECT_FALSE(ConstVoteValidateSelection(c.type, 2)) << c.type;
        EXPECT_EQ(ConstVoteGetVoteOptionFlags(c.type), c.options) << c.type;
        EXPECT_EQ(ConstVoteGetDurationMs(c.type), c.durationMs) << c.type;
        EXPECT_EQ(ConstVoteGetSubtitleTextId(c.type), c.subtitle) << c.type;
        EXPECT_EQ(ConstVoteGetSelectionTextId(c.type, 0), c.firstText) << c.type;
        // The text of selection 1 is the same for all six types, even for types 2 and 4, which do
        // not accept that selection.
        EXPECT_EQ(ConstVoteGetSelectionTextId(c.type, 1), 49370u) << c.type;
    }
    EXPECT_EQ(ConstVoteGetTitleTextId(0), 216745u);
    EXPECT_EQ(ConstVoteGetTitleTextId(4), 171815u);
    // Room for the two characters of the icon name and the terminating zero, which the u16string
    // comparison below relies on.
    char16_t name[3];
    uint32_t dims[2];
    ASSERT_TRUE(ConstVoteGetSelectionIcon(2, name, dims));
    EXPECT_EQ(std::u16string(name), (std::u16string{0x02CF, 0x0103}));
    EXPECT_EQ(dims[0], 16u);
    ASSERT_TRUE(ConstVoteGetSelectionIcon(1, name, dims));
    EXPECT_EQ(name[0], 0x02A7);
    EXPECT_EQ(dims[1], 32u);
}

// What a vote's listeners hear, one line each.
class CVoteLog : public VoteClient::IVoteNotify, public VoteClient::IContextNotify {
public:
    // The log is registered with the context only, so it joins each vote here to hear the rest of
    // its life. Were the second registration counted, every later event would be logged twice and
    // the exact lists in the tests would fail.
    void VoteStarted(CVote* vote) override {
        lines.push_back("started " + std::to_string(vote->GetVoteId()));
        vote->AddVoteNotify(this);
        vote->AddVoteNotify(this);  // a second time: no effect
    }
    void VoterSelectionChanged(CVote* vote, uint32_t playerId, uint32_t selection) override {
        lines.push_back("selection " + std::to_string(vote->GetVoteId()) + " " + std::to_string(playerId) + " " +
                        std::to_string(selection));
    }
    void VoteEnded(CVote* vote, uint32_t result) override {
        lines.push_back("ended " + std::to_string(vote->GetVoteId()) + " " + std::to_string(result));
    }
    void VoterRemoved(CVote* vote, uint32_t playerId) override {
        lines.push_back("removed " + std::to_string(vote->GetVoteId()) + " " + std::to_string(playerId));
    }
    // Arrives through the vote's own listener list, so a log already removed from the context
    // still hears it. The log leaves the vote here, as its last contact with it.
    void VoteDestroyed(CVote* vote) override {
        lines.push_back("destroyed " + std::to_string(vote->GetVoteId()));
        vote->RemoveVoteNotify(this);
    }
    // Leaves the log empty, so each call returns only what was heard since the one before.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// Builds message 1002. The voter count goes ahead of the ids as a single byte, so a list may hold
// at most 255 voters.
std::string Start(uint32_t id, uint32_t type, uint32_t owner, const std::vector<uint32_t>& voters) {
    MsgPeerWriter w(1002);
    w.Packed(id).Packed(type).Packed(owner).Byte(static_cast<uint8_t>(voters.size()));
    for (uint32_t v : voters)
        w.Packed(v);
    return w;
}
std::string Choice(uint32_t id, uint32_t player, uint32_t selection) {
    return MsgPeerWriter(1003).Packed(id).Packed(player).Packed(selection);
}
std::string End(uint32_t id, uint32_t result) { return MsgPeerWriter(1004).Packed(id).Packed(result); }
std::string Left(uint32_t id, uint32_t player) { return MsgPeerWriter(1005).Packed(id).Packed(player); }

class VoteTest : public WorldContextTest {
protected:
    // The clock is set back to 50000 for every test, so time moved forward by one test does not
    // carry into the next.
    void SetUp() override {
        WorldContextTest::SetUp();
        TimeSetOverride(&VoteFakeNow, nullptr);
        s_voteNowMs = 50000;
        Context()->AddContextNotify(&m_log);
    }
    // Reset comes while the log is still registered and alive: votes left running report their
    // destruction to it, and it detaches from them. Only then are the log and the fake clock taken
    // away.
    void TearDown() override {
        Context()->Reset();
        Context()->RemoveContextNotify(&m_log);
        TimeSetOverride(nullptr, nullptr);
        WorldContextTest::TearDown();
    }
    static VoteClient::CContext* Context() { return VoteClientContext(); }
    CVoteLog m_log;
};

// Follows one vote from start to release. Messages change it at once, but an ended vote stays in
// the context until Advance, and the log at the end pins the order of all notifications.
TEST_F(VoteTest, MessagesStartChangeShortenAndEndAVoteWhichTheNextFrameFrees) {
    ASSERT_TRUE(Feed(Start(7, 1, 40, {40, 41, 42})));
    CVote* vote = Context()->FindVote(7);
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(Context()->GetVote(7), vote);
    EXPECT_EQ(vote->GetVoteType(), 1u);
    EXPECT_EQ(vote->GetOwnerPlayerId(), 40u);
    EXPECT_EQ(vote->GetVoterCount(), 3u);
    EXPECT_EQ(vote->GetVoterSelection(41), VOTE_SELECTION_NONE);
    EXPECT_EQ(vote->GetResult(), CVote::RESULT_NONE);
    // The instance context asks the vote context whether a vote exists.
    InstanceClient::IInstanceWorld* world = InstanceClient::InstanceClientGetWorld();
    EXPECT_TRUE(world->HasVote(7));
    EXPECT_FALSE(world->HasVote(8));

    // Player 41 sends the same choice twice; the repeat is accepted without a notification, so the
    // log holds a single "selection 7 41 1".
    ASSERT_TRUE(Feed(Choice(7, 41, 1) + Choice(7, 41, 1) + Choice(7, 42, 0) + Left(7, 40)));
    EXPECT_EQ(vote->GetVoterSelection(41), 1u);
    // The last voter took the leaver's place.
    ASSERT_EQ(vote->GetVoterCount(), 2u);
    // The voters were 40, 41, 42. Removing index 0 moves 42 into it and leaves 41 at index 1, so
    // an index is not stable across a removal.
    EXPECT_EQ(vote->GetVoterPlayerId(0), 42u);
    EXPECT_EQ(vote->GetVoterPlayerId(1), 41u);
    EXPECT_FALSE(vote->IsVoter(40));

    ASSERT_TRUE(Feed(End(7, 1)));
    // Until the next frame the ended vote can still be read.
    ASSERT_EQ(Context()->FindVote(7), vote);
    EXPECT_EQ(vote->GetResult(), 1u);
    // Advance frees the vote. The pointer must not be read after this call, so the checks below go
    // by id.
    Context()->Advance();
    EXPECT_EQ(Context()->FindVote(7), nullptr);
    EXPECT_FALSE(world->HasVote(7));
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"started 7", "selection 7 41 1", "selection 7 42 0",
                                                      "removed 7 40", "ended 7 1", "destroyed 7"}));
}

TEST_F(VoteTest, WhatNoRunningVoteCanTakeIsDroppedAndChangesNothing) {
    ASSERT_TRUE(Feed(Start(3, 0, 10, {10, 11})));
    CVote* vote = Context()->FindVote(3);
    ASSERT_NE(vote, nullptr);
    // Takes "started 3" out of the log, so the empty log after the cases proves that none of them
    // notified anyone.
    m_log.Take();
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"a type without rules", Start(4, 6, 10, {10})},
        {"a vote id already running", Start(3, 1, 12, {12})},
        {"a choice for an unknown vote", Choice(99, 10, 0)},
        {"a selection the type lacks", Choice(3, 10, 5)},
        {"a choice of a player who is no voter", Choice(3, 12, 0)},
        {"a voter leaving an unknown vote", Left(99, 10)},
        {"a player who is no voter leaving", Left(3, 12)},
        {"the end of an unknown vote", End(99, 0)},
    };
    // A refused message still counts as fed: Feed returns true and the drop counter rises by
    // exactly one for each case.
    for (const auto& c : cases)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)) << c.what; }), 1u) << c.what;
    EXPECT_EQ(Context()->GetVoteCount(), 1u);
    EXPECT_EQ(Context()->FindVote(3), vote);
    // The repeated start named owner 12 and a single voter. Owner 10 and two voters show that it
    // did not overwrite the running vote.
    EXPECT_EQ(vote->GetOwnerPlayerId(), 10u);
    EXPECT_EQ(vote->GetVoterCount(), 2u);
    EXPECT_TRUE(m_log.Take().empty());
    // A second end before the frame frees it is dropped; after it the vote
    // is unknown.
    ASSERT_TRUE(Feed(End(3, 0)));
    // The second end carries result 1, and the result stays 0 from the first: an ended vote keeps
    // its first result.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(End(3, 1))); }), 1u);
    EXPECT_EQ(vote->GetResult(), 0u);
    Context()->Advance();
    // The same message is dropped again, this time because id 3 is gone. From here on the vote
    // pointer is dangling.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(End(3, 1))); }), 1u);
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"ended 3 0", "destroyed 3"}));
}

TEST_F(VoteTest, AVoteWithoutVotersAnswersNoChoiceButTheOwnerWhereTheTypeSaysSo) {
    ASSERT_TRUE(Feed(Start(1, 0, 20, {}) + Start(2, 5, 20, {})));
    // Type 0 has option bit 1: the owner has chosen 0; type 5 has not.
    EXPECT_EQ(Context()->FindVote(1)->GetVoterCount(), 0u);
    // The option flags are 7 for type 0 and 5 for type 5. They differ only in the bit of value 2,
    // which lets the owner's choice read as 0 although the owner is not in the voter list.
    EXPECT_EQ(Context()->FindVote(1)->GetVoterSelection(20), 0u);
    // Player 21 is neither owner nor voter, so the flag gives no choice to just anybody.
    EXPECT_EQ(Context()->FindVote(1)->GetVoterSelection(21), VOTE_SELECTION_NONE);
    EXPECT_EQ(Context()->FindVote(2)->GetVoterSelection(20), VOTE_SELECTION_NONE);
}

TEST_F(VoteTest, OnlyATypeFiveVoteCountsDownItsFifteenSeconds) {
    // Type 3 has a duration of 0 in the rules, so its remaining time reads 0 from the start and
    // does not mean that the vote has run out.
    ASSERT_TRUE(Feed(Start(1, 5, 20, {20}) + Start(2, 3, 20, {20})));
    EXPECT_EQ(Context()->FindVote(1)->GetTimeRemainingMs(), 15000u);
    EXPECT_EQ(Context()->FindVote(2)->GetTimeRemainingMs(), 0u);
    s_voteNowMs += 14999;
    EXPECT_EQ(Context()->FindVote(1)->GetTimeRemainingMs(), 1u);
    // 14999 + 2 is 15001, one millisecond past the end. The remaining time has to stop at 0, where
    // a plain unsigned subtraction would wrap to a huge number.
    s_voteNowMs += 2;
    EXPECT_EQ(Context()->FindVote(1)->GetTimeRemainingMs(), 0u);
    s_voteNowMs += 600000;
    EXPECT_EQ(Context()->FindVote(1)->GetTimeRemainingMs(), 0u);
}

TEST_F(VoteTest, VotesEndedInOneFrameAreAllDestroyedByTheNextAndAResetTakesTheRest) {
    // Four votes start and three of them end before any frame runs, so a single Advance has
    // several votes to free and one to keep.
    ASSERT_TRUE(Feed(Start(1, 1, 5, {5}) + Start(2, 1, 5, {5}) + Start(3, 1, 5, {5}) + Start(4, 1, 5, {5})));
    ASSERT_TRUE(Feed(End(1, 0) + End(2, 1) + End(3, 0)));
    m_log.Take();
    Context()->Advance();
    std::vector<std::string> lines = m_log.Take();
    // The order in which one frame destroys its votes is not part of what is tested, so the lines
    // are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"destroyed 1", "destroyed 2", "destroyed 3"}));
    EXPECT_EQ(Context()->GetVoteCount(), 1u);
    // A second frame finds nothing left to free; a vote still queued from the first would be
    // destroyed twice.
    Context()->Advance();
    EXPECT_TRUE(m_log.Take().empty());
    // Reset destroys the running vote 4 without ending it: the log gets "destroyed 4" and no
    // "ended" line.
    Context()->Reset();
    EXPECT_EQ(m_log.Take(), (std::vector<std::string>{"destroyed 4"}));
    EXPECT_EQ(Context()->GetVoteCount(), 0u);
}

// The world start-up gives every property context a vote context of its
// own: the server's messages reach the calling thread's, and the votes still
// running go with their context.
TEST_F(VoteTest, EachPropertyContextMakesItsOwnVotesAndEndsThemWhenItGoes) {
    VoteClient::CContext* mine = Context();
    PropContext* other = PropContextCreate(0);
    // VoteClientContext answers for the property context that is current on this thread, so after
    // the switch the same call yields another object.
    PropContextSet(other);
    VoteClient::CContext* theirs = Context();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(other->slots[PROP_SLOT_VOTE_CLIENT], theirs);
    CVoteLog log;
    theirs->AddContextNotify(&log);
    ASSERT_TRUE(Feed(Start(3, 1, 40, {40, 41})));
    EXPECT_EQ(theirs->GetVoteCount(), 1u);
    // Takes the log off the context only. It joined vote 3 when that started, and so still hears
    // the vote being destroyed below.
    theirs->RemoveContextNotify(&log);
    // The fixture's context is made current again before the other one is destroyed, so the thread
    // is not left on a context that is gone.
    PropContextSet(m_context);
    EXPECT_EQ(mine->FindVote(3), nullptr);
    EXPECT_TRUE(m_log.Take().empty());
    // Destroying the property context destroys its vote context and vote 3 with it. The log must
    // still be alive at this point, since the vote calls it.
    PropContextDestroy(other);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"started 3", "destroyed 3"}));
    EXPECT_EQ(Context(), mine);
}

// ---- The local player's requests ----

const MsgPeerSchema& VotePeerSchema() {
    static const MsgPeerSchema schema = [] {
        // Starts from the shared game peer's messages and adds the two vote requests. The static
        // is built on first use and lasts for the process, so the returned reference stays valid.
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField packed(PEER_PACKED);
        // 363 carries the vote id and the selection, 364 the vote id alone, as in the sent lines
        // "363 9 1" and "364 9".
        s[363] = {packed, packed};
        s[364] = {packed};
        return s;
    }();
    return schema;
}

class VoteRequestTest : public WorldRequestTest {
protected:
    VoteRequestTest() : WorldRequestTest(VotePeerSchema()) {}
};

TEST_F(VoteRequestTest, AChoiceGoesOutWhenItChangesAndTheOwnersCancelOnce) {
    // Outside a map the local player's id is 0: the vote names it so.
    ASSERT_EQ(MissionCliGetPlayerId(), 0u);
    VoteClient::CContext* votes = VoteClientContext();
    const uint32_t voters[] = {0, 31};
    // Starts the vote by a direct call instead of a server message. Player 0 is both owner and
    // first voter, so the local player may choose as well as cancel.
    ASSERT_TRUE(votes->OnVoteStarted(9, 3, 0, voters, 2));
    CVote* vote = votes->FindVote(9);
    // No server message arrives between these calls, so what suppresses the repeats is the state
    // the vote itself stores as each request goes out.
    const std::vector<std::string> sent = Sent([&] {
        vote->CastVote(1);
        vote->CastVote(1);  // the stored choice again: nothing
        vote->CastVote(0);
        vote->CancelVote();
        vote->CancelVote();  // a second cancel: nothing
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"363 9 1", "363 9 0", "364 9"}));
    EXPECT_EQ(vote->GetVoterSelection(31), VOTE_SELECTION_NONE);
    // This fixture has no tear-down of its own for votes, so the test clears the context before it
    // ends.
    votes->Reset();
}

}  // namespace
