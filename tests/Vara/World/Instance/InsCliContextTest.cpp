// The instance context through the world dispatcher: the server's joinable
// group and the join prompt, the party's joinable, the pending vote, the
// leave predicate, the requests refused off the right kind of map, the
// choice of the custom manager and the infinite dungeon's values.

#include <gtest/gtest.h>

#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Vote/VoteCli.h"
#include "tests/Vara/World/Instance/InsTestSupport.h"

namespace InsTest {
namespace {

using InsCliContextTest = InstanceTest;

// A joinable group needs two things before it is offered: message 679 to say that its list is
// complete, and the player facing its entrance. Here the list completes first and the facing comes
// later, so the offer has to come from InsCheckJoinPrompt.
TEST_F(InsCliContextTest, AJoinableGroupIsOfferedOnceItsListIsCompleteAndThePlayerFacesIt) {
    EnterInstance(MAP_OPEN, {});
    // Entering the instance leaves lines of its own in the recorder. Taking them here keeps the
    // exact comparisons below to what this test causes.
    m_recorder.Take();
    m_world.view = true;
    m_world.characterAt = {0, 0, 0, 0};
    m_world.camera = {0, 0, 0, 0};
    m_world.cameraTarget = {0, -1, 0, 0};  // looking away from the entrance at y = 50
    // The group has to come first in the stream, because entries and the completion are matched
    // against the index of the group held at that moment, here 3.
    ASSERT_TRUE(Feed(Group(3, 0, 50, G(2), u"Crypt") + Entry(3, 1, u"Story") + Entry(3, 2, u"Explore") + Byte(679, 3)));
    ASSERT_NE(Context()->GetServerJoinable(), nullptr);
    EXPECT_EQ(Context()->GetServerJoinable()->entries.Count(), 2u);
    EXPECT_EQ(std::u16string(Context()->GetServerJoinable()->entries[1].name), u"Explore");
    Context()->InsCheckJoinPrompt();
    EXPECT_TRUE(m_recorder.Take().empty());

    // Now the camera looks along +y, towards the entrance. The check runs twice and one line is
    // expected, so a prompt called again and again does not repeat its offer.
    m_world.cameraTarget = {0, 1, 0, 0};
    Context()->InsCheckJoinPrompt();
    Context()->InsCheckJoinPrompt();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"joinable 3 entries 2"}));

    // Ended for another group: the listeners hear it, the group stays.
    ASSERT_TRUE(Feed(Byte(681, 4)));
    EXPECT_NE(Context()->GetServerJoinable(), nullptr);
    ASSERT_TRUE(Feed(Byte(681, 3)));
    EXPECT_EQ(Context()->GetServerJoinable(), nullptr);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"ended 4", "ended 3"}));
}

// The reverse order of the test above: the player is ahead before the list is complete. The
// completion message then makes the offer itself, with no further call of InsCheckJoinPrompt.
TEST_F(InsCliContextTest, AGroupAlreadyAheadIsOfferedWhenItsListCompletes) {
    EnterInstance(MAP_OPEN, {});
    m_recorder.Take();
    ASSERT_TRUE(Feed(Group(1, 0, 50, G(2), u"Crypt") + Entry(1, 1, u"Story")));
    Context()->InsCheckJoinPrompt();  // no world view: ahead at once
    EXPECT_TRUE(m_recorder.Take().empty());
    // Compared as a whole value, so this also proves that the list-complete bit is still clear.
    // Being ahead is remembered on its own until message 679 supplies the other half.
    EXPECT_EQ(Context()->GetJoinState(), CContext::JOIN_AHEAD);
    ASSERT_TRUE(Feed(Byte(679, 1)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"joinable 1 entries 1"}));
}

TEST_F(InsCliContextTest, EntriesAndCompletionsForAnotherGroupAreDroppedWithADataCheckLine) {
    EnterInstance(MAP_OPEN, {});
    ASSERT_TRUE(Feed(Group(1, 0, 50, G(2), u"Crypt")));
    m_log.Take();
    // Two of the three messages name group 2 and are dropped. Feed still succeeds and the entry
    // behind them is stored, so a dropped message does not stop the ones that follow it in the
    // stream.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Entry(2, 1, u"Stray") + Byte(679, 2) + Entry(1, 5, u"Own"))); }),
              2u);
    EXPECT_TRUE(Logged("world message 677 dropped: m_instanceJoinable.instanceEntryGroupIndex"));
    ASSERT_NE(Context()->GetServerJoinable(), nullptr);
    ASSERT_EQ(Context()->GetServerJoinable()->entries.Count(), 1u);
    EXPECT_EQ(Context()->GetServerJoinable()->entries[0].entryIndex, 5u);
    // Message 679 did arrive, but for group 2. Had it been taken for group 1, a half-filled list
    // could be offered to the player.
    EXPECT_EQ(Context()->GetJoinState() & CContext::JOIN_LIST_COMPLETE, 0u);
    // Without any group every entry is another group's.
    ASSERT_TRUE(Feed(Byte(681, 1)));
    // With the group ended, index 255 is refused like another, so it cannot pass as a match for
    // having no group at all.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Entry(255, 1, u"None") + Byte(679, 255))); }), 2u);
}

// The party's joinable is kept apart from the server's group: it has its own getter and is
// reported to the listeners under the index -2. Its source is the party list, which is looked
// through when the map is entered and when the party changes.
TEST_F(InsCliContextTest, APartyMembersInstanceEnteredFromThisMapBecomesThePartyJoinable) {
    EnterMap(MAP_OPEN);
    m_world.groupKind = 4;
    // The first is entered elsewhere, the second carries flag 25 (not for
    // kind 4), the third fits.
    m_world.party = {{MAP_INSTANCE, 30, 1, G(30)}, {MAP_OPEN, 31, 1 | (1u << 25), G(31)}, {MAP_OPEN, 32, 1, G(32)}};
    // The party was filled after EnterMap, so this call is what makes the context look at it. The
    // recorder has not been emptied since the map was entered, so the comparison also shows that
    // entering without a party offers nothing.
    Context()->OnMapEntered();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"joinable -2 entries 1"}));
    const InstanceJoinable* party = Context()->GetPartyJoinable();
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->entries[0].value, 32u);
    EXPECT_EQ(party->value, 77u);
    // The same instance again changes nothing; its end tells the group index.
    Context()->OnPartyChanged();
    EXPECT_TRUE(m_recorder.Take().empty());
    m_world.party.clear();
    Context()->OnPartyChanged();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"ended -2"}));
    EXPECT_EQ(Context()->GetPartyJoinable(), nullptr);
}

// One vote can be pending at a time. The first stays until it ends, and a second one neither
// replaces it nor waits in a queue behind it.
TEST_F(InsCliContextTest, ASecondVoteWhilstOneIsPendingIsIgnored) {
    EnterInstance(MAP_INSTANCE, {});
    m_recorder.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(703).Packed(7).Packed(4).Packed(60)));
    ASSERT_TRUE(Feed(MsgPeerWriter(703).Packed(8).Packed(4).Packed(61)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"vote 7"}));
    uint32_t vote = 0;
    ASSERT_TRUE(Context()->GetPendingVote(&vote));
    EXPECT_EQ(vote, 7u);
    // The value is 60 and not 61, so the ignored message changed nothing of the pending vote. The
    // 444 below is not part of the message; it belongs to entry 4.
    EXPECT_EQ(Context()->GetPendingVoteValue(), 60u);
    EXPECT_EQ(Context()->GetPendingVoteEntryValue(), 444u);
    Context()->OnVoteEnded(7);
    EXPECT_FALSE(Context()->GetPendingVote(&vote));
    // A vote the vote context lacks, or an entry without a definition, is dropped.
    m_log.Take();
    ASSERT_TRUE(Feed(Vote(200, 4) + Vote(9, 5)));
    EXPECT_FALSE(Context()->GetPendingVote(&vote));
    // The recorder was last emptied before vote 7 ended, so this covers that end as well: it
    // clears the pending vote without a line for the listeners.
    EXPECT_TRUE(m_recorder.Take().empty());
    // Vote 9 was refused above with entry 5 and is accepted here with entry 4, which shows that
    // the entry was at fault and that a refused vote leaves nothing behind to block the next.
    ASSERT_TRUE(Feed(MsgPeerWriter(703).Packed(9).Packed(4).Packed(1)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"vote 9"}));
}

// The test calls no OnVoteEnded itself. The vote context has to pass the news on, whether the
// server ends the vote, a reset discards it or a different vote ends.
TEST_F(InsCliContextTest, ThePendingVoteEndsWhenTheVoteContextEndsItOrLetsItGo) {
    EnterInstance(MAP_INSTANCE, {});
    // Builds the message that makes the vote known to the vote context. It must be fed before the
    // matching Vote, because a pending vote which that context lacks is dropped.
    const auto start = [](uint32_t id) {
        return std::string(MsgPeerWriter(1002).Packed(id).Packed(3).Packed(1).Byte(2).Packed(1).Packed(2));
    };
    uint32_t vote = 0;
    // Ended by the server: the instance hears it at once.
    ASSERT_TRUE(Feed(start(12) + Vote(12, 4)));
    ASSERT_TRUE(Context()->GetPendingVote(&vote));
    EXPECT_EQ(vote, 12u);
    ASSERT_TRUE(Feed(MsgPeerWriter(1004).Packed(12).Packed(1)));
    EXPECT_FALSE(Context()->GetPendingVote(&vote));
    VoteClientContext()->Advance();  // the ended vote goes: nothing more to hear
    // Let go without an end (the game state went).
    ASSERT_TRUE(Feed(start(13) + Vote(13, 4)));
    ASSERT_TRUE(Context()->GetPendingVote(&vote));
    VoteClientContext()->Reset();
    EXPECT_FALSE(Context()->GetPendingVote(&vote));
    // Another vote's end leaves the pending one.
    ASSERT_TRUE(Feed(start(14) + start(15) + Vote(14, 4) + std::string(MsgPeerWriter(1004).Packed(15).Packed(0))));
    ASSERT_TRUE(Context()->GetPendingVote(&vote));
    EXPECT_EQ(vote, 14u);
    VoteClientContext()->Reset();
    EXPECT_FALSE(Context()->GetPendingVote(&vote));
}

// Leaving takes an instance map, whereas exiting is also allowed on an activity map. An open map
// refuses both.
TEST_F(InsCliContextTest, LeaveAndExitAreRefusedOnTheWrongKindOfMap) {
    const struct {
        uint32_t map;
        bool leave, exit;
    } cases[] = {
        {MAP_INSTANCE, true, true},
        {MAP_ACTIVITY, false, true},
        {MAP_OPEN, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        EnterMap(c.map);
        // The log is emptied for each map. Otherwise the refusal logged on the activity map would
        // still be found on the open map and hide a missing one there.
        m_log.Take();
        // No game connection here: an allowed request still sends nothing,
        // but only a refused one says so.
        EXPECT_FALSE(Context()->Leave());
        EXPECT_EQ(Logged("instance leave refused"), !c.leave);
        EXPECT_FALSE(Context()->Exit());
        EXPECT_EQ(Logged("instance exit refused"), !c.exit);
    }
}

// The map picks the manager, but the guild hall and Tumblewick also need an owner: with owner 0
// they get none. The two dungeon maps get theirs without an owner, and a plain instance map gets
// none even with one.
TEST_F(InsCliContextTest, TheMapKindAndTheOwnerChooseTheCustomManager) {
    const struct {
        uint32_t map;
        uint32_t owner;
        const char* manager;
    } cases[] = {
        {MAP_GUILD_HALL, 5, "guild hall"}, {MAP_GUILD_HALL, 0, "none"},     {MAP_TUMBLEWICK, 5, "tumblewick"},
        {MAP_TUMBLEWICK, 0, "none"},       {MAP_DUNGEON, 0, "dungeon"},     {MAP_DUNGEON, 5, "dungeon"},
        {MAP_INSTANCE, 5, "none"},         {MAP_DUNGEON_HUB, 0, "dungeon hub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + " " + c.manager);
        EnterInstance(c.map, c.owner ? G(c.owner) : Guid{});
        ICustomInstanceManager* manager = Context()->GetCustomManager();
        std::string kind = "none";
        // The guild hall is asked about before AsTumblewickOrGuildHall. A manager that answers to
        // both would otherwise be labelled tumblewick and the first row would fail.
        if (manager && manager->AsGuildHall())
            kind = "guild hall";
        else if (manager && manager->AsInfiniteDungeon())
            kind = Context()->IsInfiniteDungeonHubMap() ? "dungeon hub" : "dungeon";
        else if (manager && manager->AsTumblewickOrGuildHall())
            kind = "tumblewick";
        EXPECT_EQ(kind, c.manager);
        // Leaving the map gives up the manager. A manager that stayed would also be found by the
        // rows after it that expect none.
        Context()->OnMapLeft();
        EXPECT_EQ(Context()->GetCustomManager(), nullptr);
    }
}

// These messages are meant for a custom manager, and a plain instance map has none even though it
// has an owner. Each of the five is dropped with its own data-check failure, while Feed still
// succeeds.
TEST_F(InsCliContextTest, ManagerMessagesWithoutTheirManagerAreDropped) {
    EnterInstance(MAP_INSTANCE, G(5));
    m_recorder.Take();
    m_log.Take();
    EXPECT_EQ(DropsDuring([&] {
                  EXPECT_TRUE(Feed(Packed(693, 1) + Byte(700, 1) + Packed(686, 3) + Packed(692, 1) +
                                   std::string(MsgPeerWriter(685).Byte(1).Byte(0))));
              }),
              5u);
    EXPECT_TRUE(Logged("world message 693 dropped: infiniteDungeonManager"));
    EXPECT_TRUE(m_recorder.Take().empty());
    // With no manager to ask, the getters still answer: A reads as 2 and the owner as null.
    // Callers have to allow for both outside the infinite dungeon.
    EXPECT_EQ(Context()->GetInfiniteDungeonA(), 2u);
    EXPECT_EQ(Context()->GetInfiniteDungeonOwner(), nullptr);
}

// Each message stores its value and then tells the listeners, in the order of arrival. Value B
// also has a known state, which starts out false and turns true with message 693.
TEST_F(InsCliContextTest, TheInfiniteDungeonStoresAndReportsTheServersValues) {
    EnterInstance(MAP_DUNGEON, {});
    m_recorder.Take();
    EXPECT_FALSE(Context()->IsInfiniteDungeonValueBKnown());
    ASSERT_TRUE(Feed(Packed(693, 40) + Packed(694, 41) + Byte(695, 42) +
                     std::string(MsgPeerWriter(696).Raw(GuidBytes(G(6))).Packed(43)) + Packed(697, 44) +
                     std::string(MsgPeerWriter(699).Byte(1).Packed(2).Packed(3).Packed(4)) + Byte(700, 9)));
    // The owner's line names the previous owner, which was still empty, and not the one just
    // received.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"B 40", "C 41", "D 42", "owner was 0/0", "E 44", "699 1 3 2",
                                                           "A 9"}));
    EXPECT_TRUE(Context()->IsInfiniteDungeonValueBKnown());
    EXPECT_TRUE(Context()->IsInfiniteDungeonValueBDifferent());
    // The reference is read when the question is asked: B stays 40 and no message arrives, yet the
    // answer turns from different to equal.
    m_world.reference = 40;
    EXPECT_FALSE(Context()->IsInfiniteDungeonValueBDifferent());
    // Message 697 set E to 44, but 699 came after it and carries an E of its own, the 3. The later
    // message wins, so the order of the stream matters here.
    EXPECT_EQ(Context()->GetInfiniteDungeonE(), 3u);
    EXPECT_EQ(Context()->GetInfiniteDungeonOwner()->value, 43u);

    MsgPeerWriter breakdown(698);
    breakdown.Byte(2).Packed(1).Packed(2).Byte(2).Packed(7).Packed(8).Packed(3).Packed(4).Byte(0);
    // The message closes with five totals, sent without a count before them. The line below
    // reports them in the order in which they were sent.
    for (uint32_t total : {10u, 11u, 12u, 13u, 14u})
        breakdown.Packed(total);
    ASSERT_TRUE(Feed(breakdown));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"breakdown [1,2,7,8] [3,4] 10 11 12 13 14"}));
    // Besides telling the listeners, the breakdown asks the world for a dialog. The world's lines
    // are taken here for the first time in this test, so the earlier value messages opened none.
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"dialog 49"}));
}

// The listeners hear about the predicate when its answer turns, not each time one of its inputs is
// set. Both sides of that are checked by sending message 705 twice.
TEST_F(InsCliContextTest, TheLeavePredicateNotifiesOnlyWhenItChanges) {
    // With the player failing the world's test, flag 3 is what can turn the answer to yes, so the
    // steps below depend on that flag alone.
    m_world.failsPlayer = true;
    EnterInstance(MAP_INSTANCE, {});
    m_recorder.Take();
    EXPECT_FALSE(Context()->InsCanLeave());
    ASSERT_TRUE(Feed(Empty(705)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flag3 on", "can-leave yes"}));
    ASSERT_TRUE(Feed(Empty(705)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flag3 on"}));
    // The character going clears flag 3.
    Context()->OnCharacterGone();
    // Flag 3 goes without a line of its own. What the listeners hear is the predicate turning back
    // to no.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"can-leave no"}));
    // With instance flag 0 the predicate is flag 3 alone.
    m_world.failsPlayer = false;
    Context()->OnMapLeft();
    EnterInstance(MAP_INSTANCE, {}, 1);
    Context()->OnLeaveStateChanged();
    // The player passes the world's test now and flag 3 is clear. Under flag 0 passing is not
    // enough, so the answer stays no.
    EXPECT_FALSE(Context()->InsCanLeave());
    EXPECT_TRUE(Context()->HasFlag0());
}

TEST_F(InsCliContextTest, FlagMessagesSetTheirBitsAndTellTheListeners) {
    EnterInstance(MAP_INSTANCE, {}, 0x1F);
    // Only the low four bits are compared. Bit 4 was sent as well, but this line says nothing
    // about it.
    EXPECT_EQ(Context()->GetFlags() & 0xF, 0xFu);
    m_recorder.Take();
    // Two pairs are nested in this stream: 675 and 674 turn flag 7 on and off, 676 and 680 do the
    // same for flag 4. The other four are passed on under their own numbers, and 684 brings its
    // value along.
    ASSERT_TRUE(Feed(Empty(675) + Empty(676) + Empty(682) + Byte(684, 6) + Empty(680) + Empty(674) + Empty(702) +
                     Empty(704)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flag7 on", "flag4 on", "682", "684 6", "flag4 off",
                                                           "flag7 off", "702", "704"}));
    // These two are answered with a dialog asked of the world, and 688 hands its value 12 on to
    // it.
    ASSERT_TRUE(Feed(Packed(688, 12) + Empty(689)));
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"dialog 73 12", "dialog 74"}));
}

TEST_F(InsCliContextTest, TheOwnersGuildIsTrackedOnceOrAskedForAndUntrackedWhenTheMapIsLeft) {
    m_world.guilds = {G(5), G(6)};
    m_world.playerGuilds = {G(6), G(5)};
    m_world.portalGuilds = {G(5)};
    EnterInstance(MAP_INSTANCE, G(5));
    // Guild 5 is one of the player's guilds, the owner and known to the portal, yet it is tracked
    // once. The player's guilds come in their own order, 6 and then 5.
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"track 6", "track 5"}));
    EXPECT_EQ(Context()->GetTrackedGuildCount(), 2u);
    Context()->OnMapLeft();
    // Untracking runs in the reverse order of tracking, and nothing stays tracked after the map is
    // left.
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"untrack 5", "untrack 6"}));

    // An owner the portal does not know yet is asked for once.
    m_world.guilds = {G(7)};
    m_world.playerGuilds.clear();
    EnterInstance(MAP_INSTANCE, G(7));
    // The owner is named twice, on entering and again in the information, but the line below
    // allows a single request.
    ASSERT_TRUE(Feed(Info(0, {{1, 2}}, G(7))));
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"request guild 7"}));
    EXPECT_TRUE(Context()->HasMapPoints());
    // A guild that nobody asked for arrives first and tracks nothing. The owner's arrival after it
    // is what completes the request.
    Context()->OnPortalGuild(G(8));
    Context()->OnPortalGuild(G(7));
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"track 7"}));
}

// The information's map points are the boundary's corners in whole
// continent units, in order; two points bound nothing, and leaving the map
// takes them.
TEST_F(InsCliContextTest, TheMapPointsAreTheBoundarysCornersUntilTheMapIsLeft) {
    EnterInstance(MAP_INSTANCE, {});
    // 4000000000 is above the largest signed 32-bit value, so a signed conversion on the way would
    // turn it negative. As a multiple of 256 it is also exact in a float, which makes the equality
    // test below sound.
    ASSERT_TRUE(Feed(Info(0, {{8660, 8787}, {8960, 8614}, {4000000000u, 9133}}, {})));
    TArray<Coord2f> corners;
    Context()->GetBoundary(&corners);
    ASSERT_EQ(corners.Count(), 3u);
    EXPECT_EQ(corners[0].x, 8660.0f);
    EXPECT_EQ(corners[0].y, 8787.0f);
    EXPECT_EQ(corners[2].x, 4000000000.0f);
    EXPECT_EQ(corners[2].y, 9133.0f);

    ASSERT_TRUE(Feed(Info(0, {{1, 2}, {3, 4}}, {})));
    // The array still holds the three corners from before, so GetBoundary must empty it even when
    // there is no boundary to give.
    Context()->GetBoundary(&corners);
    EXPECT_EQ(corners.Count(), 0u);
    // Having points and having a boundary are separate questions: two points count here although
    // they enclose nothing.
    EXPECT_TRUE(Context()->HasMapPoints());

    // A third point makes a boundary again, so that leaving the map has one to remove.
    ASSERT_TRUE(Feed(Info(0, {{1, 2}, {3, 4}, {5, 6}}, {})));
    Context()->OnMapLeft();
    Context()->GetBoundary(&corners);
    EXPECT_EQ(corners.Count(), 0u);
    EXPECT_FALSE(Context()->HasMapPoints());
}

}  // namespace
}  // namespace InsTest

namespace InsTest {
namespace {

// A world that supplies the level scales and leaves the rest of the interface at its defaults.
class CScaleWorld final : public IInstanceWorld {
public:
    const InstanceClient::InsScaleEntry* GetInfiniteDungeonScales(unsigned* count) override {
        *count = 3;
        return scales;
    }
    // The second number is the highest level an entry covers, itself included, and the entries
    // rise by it. Level 10 still finds the first, 11 the second, and 41 lies beyond the last and
    // finds none.
    InstanceClient::InsScaleEntry scales[3] = {{1, 10}, {2, 20}, {3, 40}};
};

TEST(InsConstTest, ScaleEntriesByLevelAndTheMapsOfAnAlias) {
    CScaleWorld world;
    InstanceClient::InstanceClientSetWorld(&world);
    const struct {
        uint32_t level;
        uint32_t value;  // 0: none
    } cases[] = {{0, 1}, {10, 1}, {11, 2}, {40, 3}, {41, 0}};
    for (const auto& c : cases) {
        const InstanceClient::InsScaleEntry* entry = InstanceClient::InsFindScaleDef(c.level);
        EXPECT_EQ(entry ? entry->value : 0, c.value) << c.level;
    }
    // The world is a local object, so the global pointer to it has to be cleared before the test
    // ends. With no world set the lookup answers null.
    InstanceClient::InstanceClientSetWorld(nullptr);
    EXPECT_EQ(InstanceClient::InsFindScaleDef(1), nullptr);

    const uint32_t maps[] = {30, 31};
    const InstanceClient::InsMapAlias list{InstanceClient::MAP_ALIAS_TYPE_LIST, maps, 2};
    EXPECT_EQ(InstanceClient::InsMapAliasCount(list), 2u);
    EXPECT_EQ(InstanceClient::InsMapAliasGetMap(list, 1), 31u);
    // Index 2 is one past the two maps and yields 0, so a caller has to treat map 0 as none.
    EXPECT_EQ(InstanceClient::InsMapAliasGetMap(list, 2), 0u);
    // Another alias type lists no maps: a data-check line, not an assertion.
    const unsigned before = DataCheckGetFailures();
    const InstanceClient::InsMapAlias other{3, maps, 2};
    EXPECT_EQ(InstanceClient::InsMapAliasCount(other), 0u);
    EXPECT_EQ(InstanceClient::InsMapAliasGetMap(other, 0), 0u);
    EXPECT_GE(DataCheckGetFailures(), before + 2);
}

}  // namespace
}  // namespace InsTest
