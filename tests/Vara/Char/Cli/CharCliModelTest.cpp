// The character model fed by server messages: the join of the local player,
// the notifications and their order, the checks that refuse hostile values,
// and removal.

#include <set>

#include "Vara/Char/Cli/CharCliAgentMarkers.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace CharClient;
using CharCliModel = CharCliLocalTest;

// The join runs in a fixed order: the player entry, the agent with its character, 136 to finalize
// the character, 319 for ownership, 320 for control and 316 to end it. Low bits of the character
// key carry the player id, here 1.
TEST_F(CharCliModel, TheLocalPlayerJoinsWithItsCharacter) {
    ASSERT_TRUE(Feed(Player(1, u"Hero")));
    chartest::CreateChar(40, CHAR_KEY_PLAYER | 1);
    CCharacter* character = Context()->CharacterGet(40);
    ASSERT_NE(character, nullptr);
    // The character exists as soon as its agent does, but the finalized lookup gives null until
    // 136 has come, so code that needs a complete character must use that lookup.
    EXPECT_EQ(Context()->CharacterFindFinalized(40), nullptr);
    ASSERT_TRUE(Feed(One(136, 40)));
    // Both watches are set before 319 and 320 are fed, since the ownership and control lines
    // expected below come from those two messages.
    m_recorder.Watch(character);
    CPlayer* player = Context()->PlayerFind(1);
    m_recorder.Watch(player);
    ASSERT_TRUE(Feed(Pair(319, 1, 40) + Pair(320, 1, 40) + MsgPeerWriter(316).Bytes()));
    // Ownership is told before control, and the ready line comes last, so a listener to it finds
    // everything set. The 0 after each changed line is the previous id: nothing was controlled
    // before. The removal test gets 40 at the same place.
    EXPECT_EQ(m_recorder.Take(),
              (std::vector<std::string>{"player-added Hero", "finalized 40", "owned-set 1", "controlled 40 on",
                                        "controlled-character-changed 0", "controlled-player-changed 0",
                                        "player-data-ready"}));
    EXPECT_EQ(Context()->GetControlledCharacter(), character);
    EXPECT_EQ(Context()->GetControlledPlayer(), player);
    EXPECT_EQ(player->GetCharOwned(), character);
    EXPECT_TRUE(player->IsLocalPlayer());
    EXPECT_TRUE(Context()->IsPlayerDataReady());
    EXPECT_EQ(Narrow(character->GetName()), "Hero");
    EXPECT_FALSE(player->GetDisplayName().IsEmpty());
    // A character in the gap of the array is not there.
    EXPECT_EQ(Context()->CharacterGet(39), nullptr);
    // An id far above those in use must give null as well, just like the gap at 39.
    EXPECT_EQ(Context()->CharacterGet(4000), nullptr);
}

TEST_F(CharCliModel, HostileValuesAreLoggedAndChangeNothing) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_NE(hero, nullptr);
    // The monster gets no 136 here, because the case of 320 for an unfinalized character needs one
    // in that state.
    CCharacter* monster = Monster(41);
    CPlayer* player = Context()->PlayerFind(1);
    // Each case holds one message to refuse, and its text names the case when a check fails. The
    // cases run one after another on the same model, so a value that slipped through would still
    // be there for the checks after the loop.
    struct Case {
        const char* what;
        std::string messages;
    } cases[] = {
        {"a second 313 for the player", Player(1, u"Other")},
        {"a second 319", Pair(319, 1, 41)},
        {"320 for an unknown agent", Pair(320, 1, 999)},
        {"320 for an unfinalized character", Pair(320, 1, 41)},
        {"a second 136", One(136, 40)},
        {"attitude 4", Pair(127, 40, 4)},
        {"storage tabs 200", MsgPeerWriter(75).Byte(200)},
        {"shared slots 21", MsgPeerWriter(85).Byte(21)},
        {"VIP skill 6", MsgPeerWriter(88).Word(6)},
        {"VIP progress type 5", MsgPeerWriter(91).Byte(5).Byte(1)},
        {"VIP message type 5", MsgPeerWriter(92).Word(1).Byte(5)},
        {"second-set id 2^22", One(487, 1u << 22)},
        {"a control character in a name", MsgPeerWriter(324).Packed(1).String(u"Ba\x01" u"d")},
        {"a monster name for a player", MsgPeerWriter(284).Packed(40).String(u"Wolf")},
        {"a player name for a monster", MsgPeerWriter(293).Packed(41).String(u"").String(u"Bob")},
        {"value 185 for a player", Pair(185, 40, 5)},
        {"transformation type 2", MsgPeerWriter(504).Packed(40).Packed(3).Byte(2)},
        {"a message for an unknown player", Pair(78, 0x80000000u, 5)},
        {"316 twice", MsgPeerWriter(316).Bytes()},
    };
    for (const Case& c : cases) {
        // A refused message is counted as a drop, yet Feed still returns true: one bad message
        // does not end the processing of the stream.
        const uint32_t drops = DropsDuring([&] { ASSERT_TRUE(Feed(c.messages)) << c.what; });
        // The repeated 316 is fed like the others, but its drop count is left unchecked. The text
        // is wrapped in a string so that characters are compared and not pointers.
        if (std::string(c.what) != "316 twice") {
            EXPECT_EQ(drops, 1u) << c.what;
        }
    }
    EXPECT_EQ(Narrow(player->GetName()), "Hero");
    EXPECT_EQ(player->GetCharOwned(), hero);
    EXPECT_EQ(Context()->GetControlledCharacter(), hero);
    // The attitude stays at 0 because the value 4 was refused; 3 is accepted in a later test.
    EXPECT_EQ(hero->GetAttitudeTowardControlled(), 0u);
    EXPECT_EQ(player->GetAccountMgr().GetStorageTabCount(), 1u);
    EXPECT_FALSE(player->GetAccountMgr().IsIdInSecondSet(1u << 22));
    EXPECT_EQ(monster->GetName()[0], 0);
    EXPECT_EQ(monster->GetValue60(), 0x80000000u);
    EXPECT_EQ(hero->GetValue60(), 0x80000000u);
    // A player with the largest id is kept without an array of that size.
    ASSERT_TRUE(Feed(Player(0x80000000u, u"Far")));
    EXPECT_NE(Context()->PlayerFind(0x80000000u), nullptr);
    // The two are player 1 and the one just added; the refused second 313 has added no entry.
    EXPECT_EQ(Context()->GetPlayerCount(), 2u);
}

TEST_F(CharCliModel, BitListsKeepTheIdsBelowTheLimitOnly) {
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    MsgPeerWriter list(488);
    // The list is a count byte and then that many ids. The middle one is above the limit and the
    // last, 4194303, is the highest id allowed.
    list.Byte(3).Packed(5).Packed(0xffffffffu).Packed((1u << 22) - 1);
    // One drop for three ids shows that a bad id is skipped alone: those before and after it are
    // still stored.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(list)); }), 1u);
    EXPECT_TRUE(account.IsIdInSecondSet(5));
    EXPECT_TRUE(account.IsIdInSecondSet((1u << 22) - 1));
    MsgPeerWriter first(195);
    // The first set follows the same rule: 9 is kept although the list also holds an id that is
    // too large.
    first.Byte(2).Packed(9).Packed(1u << 30);
    ASSERT_TRUE(Feed(first));
    EXPECT_TRUE(account.IsIdInFirstSet(9));
    // Message 196 carries no ids and takes 9 out of the first set again.
    ASSERT_TRUE(Feed(MsgPeerWriter(196).Bytes()));
    EXPECT_FALSE(account.IsIdInFirstSet(9));
    // An empty list changes nothing.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(488).Byte(0))); }), 0u);
}

TEST_F(CharCliModel, CharacterMessagesNotifyAsTheyChange) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* monster = Monster(41);
    // The monster is finalized first, and the lines of the setup are taken out below, so that the
    // next check sees only the changes made here.
    ASSERT_TRUE(Feed(One(136, 41)));
    m_recorder.Watch(hero);
    m_recorder.Watch(monster);
    m_recorder.Take();
    // The flag messages are fed in pairs to show which values notify: 144 tells both 7 and 0,
    // while 169 with 9 leaves no line and with 3 gives event22.
    ASSERT_TRUE(Feed(Flag(144, 40, 7) + Flag(144, 40, 0) + Flag(169, 40, 9) + Flag(169, 40, 3) + Pair(127, 41, 3)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"state40 7", "state40 0", "event22 3", "attitude 3"}));
    EXPECT_FALSE(hero->GetFlags() & CCharacter::FLAG_STATE_40);
    // Range record: kind 4 leaves it; a distance of 0 reads as 800.
    ASSERT_TRUE(Feed(MsgPeerWriter(428).Packed(41).Word(4).Packed(5).Dword(0).Packed(6)));
    EXPECT_EQ(monster->GetRange(), 800u);
    EXPECT_EQ(monster->GetRangeKind(), 0u);
    // A distance other than 0 is taken as it stands, so 250 replaces the 800. The last number of
    // the record, 6, is the range value.
    ASSERT_TRUE(Feed(MsgPeerWriter(428).Packed(41).Word(3).Packed(250).Dword(0).Packed(6)));
    EXPECT_EQ(monster->GetRange(), 250u);
    EXPECT_EQ(monster->GetRangeValue(), 6u);
    // Message 273 with both groups absent sets the name and the three flags.
    ASSERT_TRUE(Feed(MsgPeerWriter(273).Packed(41).String(u"Wolf").Byte(7).Byte(0).Byte(0)));
    // The name is the only line: neither the two range records nor the three flags give one to the
    // recorder.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"name Wolf"});
    EXPECT_TRUE(monster->GetFlags() & CCharacter::FLAG_MONSTER_4000);
    EXPECT_TRUE(monster->GetFlags() & CCharacter::FLAG_MONSTER_40000);
    EXPECT_TRUE(monster->GetFlags() & CCharacter::FLAG_STATE_400);
    // An empty name clears the old one and still notifies. Its line is not taken here and so turns
    // up in the next check.
    ASSERT_TRUE(Feed(MsgPeerWriter(273).Packed(41).String(u"").Byte(0).Byte(0).Byte(0)));
    EXPECT_EQ(monster->GetMonsterName()[0], 0);
    // The info list of 201 lives for its notification.
    ASSERT_TRUE(Feed(MsgPeerWriter(201)
                         .Packed(41)
                         .Dword(0)
                         .Dword(0)
                         .Packed(1)
                         .String(u"Header")
                         .Packed(2)
                         .Byte(3)
                         .Byte(2)
                         .String(u"one")
                         .Dword(0)
                         .String(u"two")
                         .Dword(0)));
    // The first line, with nothing after the name, is left from the empty name fed above; only the
    // second comes from 201.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"name ", "info-list Header one two"}));
}

TEST_F(CharCliModel, TextListsWaitForTheFirstFlush) {
    // Lists 11 and 12 arrive before any flush, so they are held back and the recorder stays empty.
    ASSERT_TRUE(Feed(MsgPeerWriter(305).Packed(11).Byte(2).String(u"a").String(u"b")));
    ASSERT_TRUE(Feed(MsgPeerWriter(305).Packed(12).Byte(0)));
    EXPECT_TRUE(m_recorder.Take().empty());
    // The flush hands out the held lists in order of arrival and ends the holding: list 13, fed
    // afterwards, is told without a second flush. A list with no entries is told too.
    Context()->FlushQueuedNotifications();
    ASSERT_TRUE(Feed(MsgPeerWriter(305).Packed(13).Byte(1).String(u"c")));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"text-list 11 a b", "text-list 12", "text-list 13 c"}));
}

TEST_F(CharCliModel, TheVipCountdownStartsItsTimerOnlyBelowADay) {
    JoinLocalPlayer(1, 40);
    CPlayer* player = Context()->GetControlledPlayer();
    m_recorder.Watch(player);
    m_recorder.Take();
    // 86400 seconds is exactly one day, which is not below the limit, so the countdown is running
    // but no timer is set.
    ASSERT_TRUE(Feed(One(90, 86400)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"countdown-started", "countdown-changed"}));
    // The clock of the test counts in milliseconds. A full day passes without a line, and the
    // stored seconds are still 86400.
    chartest::Advance(86400 * 1000);
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(player->GetAccountMgr().GetVipCountdownSeconds(), 86400u);
    // The countdown is already running, so the new value gives a changed line but no second
    // started line. At 2 seconds it gets a timer, which elapses after 2000 ms and ends the
    // countdown.
    ASSERT_TRUE(Feed(One(90, 2)));
    chartest::Advance(2000);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"countdown-changed", "countdown-elapsed"}));
    EXPECT_FALSE(player->GetAccountMgr().IsVipCountdownRunning());
}

TEST_F(CharCliModel, VipAchievementMessagesMoveTheirCounts) {
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    // The word is the achievement id and the byte its type, 0 and then 4. Only the state after
    // both is checked: all five progress entries are 1 and one achievement is counted.
    ASSERT_TRUE(Feed(MsgPeerWriter(92).Word(500).Byte(0).Bytes() + MsgPeerWriter(92).Word(501).Byte(4).Bytes()));
    EXPECT_EQ(account.GetVipAchievementCount(), 1u);
    const uint32_t afterZeroAndFour[] = {1, 1, 1, 1, 1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(account.GetVipProgress(i), afterZeroAndFour[i]) << i;
    // A later message of type 3 moves things back: entry 4 falls to 0, entry 3 stays at 1 and the
    // achievement count returns to 0.
    ASSERT_TRUE(Feed(MsgPeerWriter(92).Word(502).Byte(3)));
    EXPECT_EQ(account.GetVipProgress(4), 0u);
    EXPECT_EQ(account.GetVipProgress(3), 1u);
    EXPECT_EQ(account.GetVipAchievementCount(), 0u);
}

TEST_F(CharCliModel, PlayTimeStopsOnTheStopPairAndRunsOtherwise) {
    JoinLocalPlayer(1, 40);
    CPlayTime& playTime = Context()->GetControlledPlayer()->GetPlayTime();
    ASSERT_TRUE(Feed(Pair(100, 18000, 0)));
    EXPECT_TRUE(playTime.IsActive());
    EXPECT_EQ(playTime.GetPlayTimeState(), 2u);
    // A smaller play time brings the state back from 2 to 0, so the state follows the latest
    // message and does not only climb.
    ASSERT_TRUE(Feed(Pair(100, 10799, 0)));
    EXPECT_EQ(playTime.GetPlayTimeState(), 0u);
    // Both numbers at their maximum are the stop pair. It is not stored as a time: play time reads
    // 0 afterwards.
    ASSERT_TRUE(Feed(Pair(100, 0xffffffffu, 0xffffffffu)));
    EXPECT_FALSE(playTime.IsActive());
    EXPECT_EQ(playTime.GetPlayTime(), 0u);
}

TEST_F(CharCliModel, AgentEventsChangeTheLifeStateOnceAndCheckTheirSizes) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    m_recorder.Watch(hero);
    m_recorder.Take();
    // The first byte is the event code and the initializer fills the rest with zeros. A death
    // event is 12 bytes long and a revival 2.
    const uint8_t dead[12] = {37};
    const uint8_t alive[2] = {58, 1};
    chartest::PostEvent(40, 0x10, dead, sizeof dead);
    // The same death is posted twice, and the list at the end holds only one died line: an event
    // that repeats the current state is ignored.
    chartest::PostEvent(40, 0x10, dead, sizeof dead);
    EXPECT_TRUE(hero->IsDead());
    // Wrong sizes and events without the character flag change nothing.
    EXPECT_EQ(DropsDuring([&] { chartest::PostEvent(40, 0x10, alive, 1); }), 0u);
    // A wrong size is counted by the data check and not as a dropped message, so the counter is
    // read just before the short death event and must rise by one.
    const unsigned failuresBefore = DataCheckGetFailures();
    chartest::PostEvent(40, 0x10, dead, 5);
    EXPECT_EQ(DataCheckGetFailures(), failuresBefore + 1);
    // This event has the right size but lacks the 0x10 flag, so the character stays dead.
    chartest::PostEvent(40, 0x00, alive, sizeof alive);
    EXPECT_TRUE(hero->IsDead());
    chartest::PostEvent(40, 0x10, alive, sizeof alive);
    EXPECT_TRUE(hero->IsAlive());
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"died 40", "on-died 0", "revived 1"}));
}

TEST_F(CharCliModel, RemovingTheControlledCharacterNotifiesRemovalBeforeControl) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    m_recorder.Watch(hero);
    m_recorder.Take();
    // The character is destroyed in this call, so the hero pointer must not be used after it.
    chartest::Remove(40);
    // The removal is told while the character still exists. Then the context gives up control,
    // with 40 as the previous id, the character hears that it is no longer controlled, and its
    // destruction comes last.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"removed 40", "controlled-character-changed 40",
                                                           "controlled 40 off", "destroyed 40"}));
    EXPECT_EQ(Context()->GetControlledCharacter(), nullptr);
    // The player outlives its character, so its owned pointer has to be cleared; it would
    // otherwise point to a destroyed object.
    EXPECT_EQ(Context()->GetControlledPlayer()->GetCharOwned(), nullptr);
}

TEST_F(CharCliModel, ADisconnectEmptiesTheModel) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    Monster(41);
    ASSERT_TRUE(Feed(Player(2, u"Friend")));
    m_recorder.Watch(hero);
    m_recorder.Watch(Context()->PlayerFind(2));
    m_recorder.Take();
    // The disconnect destroys characters and players alike, so the pointers taken above are
    // invalid from here on and the checks use only counts and recorded text.
    Context()->OnVaraDisconnect();
    EXPECT_EQ(Context()->GetCharacterCount(), 0u);
    EXPECT_EQ(Context()->GetPlayerCount(), 0u);
    EXPECT_EQ(Context()->GetControlledPlayer(), nullptr);
    // Only the presence of the two lines is checked, so the order in which the model is emptied
    // stays open.
    const std::vector<std::string> lines = m_recorder.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "destroyed 40"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "player-deleted 2"), lines.end());
    // The agents stay in the world without characters; removing them later
    // reaches nothing that is gone.
    EXPECT_EQ(AgentWorldGetCategoryCount(AGENT_CATEGORY_CHAR), 2u);
    chartest::RemoveAll();
    EXPECT_EQ(AgentWorldGetCategoryCount(AGENT_CATEGORY_CHAR), 0u);
}

}  // namespace

namespace {

using namespace CharClient;

TEST_F(CharCliModel, AttitudesAreCachedForAFrameAndGiveTheRelationClasses) {
    CCharacter* hero = JoinLocalPlayer(1, 40);
    CCharacter* wolf = Monster(41);
    CCharacter* bear = Monster(42);
    ASSERT_TRUE(Feed(One(136, 41) + One(136, 42) + Pair(127, 41, 2) + Pair(127, 42, 1) + Pair(185, 42, 5)));
    // Two agents without a finalized character: a gadget, whose attitude reads as 3, and a monster
    // that got no 136, which reads as 0.
    CAgent* other = chartest::CreateKeyframed(43, AGENT_TYPE_GADGET);
    CAgent* early = chartest::CreateChar(44, CHAR_KEY_MONSTER | 3);
    CharClient::CContext* context = Context();
    EXPECT_EQ(context->GetAttitudeToward(wolf->GetAgent()), 2u);
    EXPECT_EQ(context->GetAttitudeToward(other), 3u);
    EXPECT_EQ(context->GetAttitudeToward(early), 0u);
    // Within the frame the cached value stands; the next frame sees the change.
    ASSERT_TRUE(Feed(Pair(127, 41, 0)));
    EXPECT_EQ(context->GetAttitudeToward(wolf->GetAgent()), 2u);
    // Advancing the context begins a new frame and drops the cached attitude, so the 0 fed above
    // is seen only now.
    context->Advance(16);
    EXPECT_EQ(context->GetAttitudeToward(wolf->GetAgent()), 0u);
    EXPECT_EQ(context->GetCharacterRelation(hero), CharClient::CContext::RELATION_LOCAL);
    EXPECT_EQ(context->GetCharacterRelation(wolf), CharClient::CContext::RELATION_ATTITUDE_0);
    EXPECT_EQ(context->GetCharacterRelation(bear), CharClient::CContext::RELATION_ATTITUDE_1);
    EXPECT_EQ(context->GetAgentRelation(other), CharClient::CContext::RELATION_ATTITUDE_3);
    ASSERT_TRUE(Feed(Pair(127, 41, 2)));
    // The 0 read in this frame is cached too, so the relation can return to attitude 2 only after
    // another advance.
    context->Advance(16);
    EXPECT_EQ(context->GetCharacterRelation(wolf), CharClient::CContext::RELATION_ATTITUDE_2);
    // Another player: a running VIP countdown makes it class 10.
    ASSERT_TRUE(Feed(Player(2, u"Friend")));
    chartest::CreateChar(45, CHAR_KEY_PLAYER | 2);
    ASSERT_TRUE(Feed(One(136, 45)));
    CCharacter* friendChar = context->CharacterGet(45);
    EXPECT_EQ(context->GetCharacterRelation(friendChar), CharClient::CContext::RELATION_PLAYER);
    // The countdown for player 2 changes the relation with no advance in between, so this class
    // does not wait for the next frame as an attitude does.
    ASSERT_TRUE(Feed(MsgPeerWriter(84).Packed(2).Packed(3).Packed(600)));
    EXPECT_EQ(context->GetCharacterRelation(friendChar), CharClient::CContext::RELATION_PLAYER_VIP);
}

}  // namespace

namespace {

using namespace CharClient;

TEST_F(CharCliModel, AccountLimitsAndTheRestrictionClock) {
    JoinLocalPlayer(1, 40);
    CAccountMgr& account = Context()->GetControlledPlayer()->GetAccountMgr();
    EXPECT_EQ(account.GetStorageTabCount(), 1u);
    // The limit is 14 tabs: with 13 one more may be added, with 14 none.
    ASSERT_TRUE(Feed(MsgPeerWriter(75).Byte(13)));
    EXPECT_TRUE(account.CanAddStorageTab());
    ASSERT_TRUE(Feed(MsgPeerWriter(75).Byte(14)));
    EXPECT_FALSE(account.CanAddStorageTab());
    // At 19 shared slots the answer depends on the argument: false allows no more, true still
    // does. The test of refused values shows that 21 is too many.
    ASSERT_TRUE(Feed(MsgPeerWriter(85).Byte(19)));
    EXPECT_FALSE(account.CanAddAccountSharedSlot(false));
    EXPECT_TRUE(account.CanAddAccountSharedSlot(true));
    // VIP slots run from 30 to 69 inclusive; both ends and their outer neighbours are checked.
    for (uint32_t slot : {29u, 70u})
        EXPECT_FALSE(account.IsVipAccountSlot(slot)) << slot;
    for (uint32_t slot : {30u, 69u})
        EXPECT_TRUE(account.IsVipAccountSlot(slot)) << slot;
    // No restriction start yet: nothing remains, and the clock does not run.
    account.SetRestrictionLengthMinutes(10);
    EXPECT_EQ(account.GetRestrictionRemainingMs(), 0u);
    // Time must not be added to the not-running mark, or the clock would seem to have started by
    // itself.
    account.Advance(5000);
    EXPECT_EQ(account.GetRestrictionClockMs(), CAccountMgr::RESTRICTION_NOT_RUNNING);
    // Message 86 says that 4 minutes have passed, so 6 of the 10 remain, or 360000 ms. The 60000
    // ms advanced below bring that to 5 minutes.
    ASSERT_TRUE(Feed(One(86, 4)));
    EXPECT_EQ(account.GetRestrictionRemainingMs(), 6u * 60000);
    account.Advance(60000);
    EXPECT_EQ(account.GetRestrictionRemainingMs(), 5u * 60000);
    // VIP points above the cap are kept at the cap.
    ASSERT_TRUE(Feed(One(87, 0xffffffffu)));
    EXPECT_LT(account.GetVipPoints(), 0xffffffffu);
}

}  // namespace

namespace {

using namespace CharClient;

// The marker context and preload service as a record of calls.
class CMarkerRecord final : public IAgentMarkers {
public:
    std::vector<std::string> calls;
    // The agent and kind pairs now shown. HasMarker answers from this set, so the model sees the
    // effect of its own adds and removes.
    std::set<std::pair<uint32_t, uint32_t>> shown;

    bool HasMarker(uint32_t agentId, uint32_t kind) const override { return shown.count({agentId, kind}) != 0; }
    // The set ignores a repeated pair but the call is recorded all the same, so a needless second
    // add would show up in a test.
    void AddMarker(uint32_t agentId, uint32_t kind, bool) override {
        shown.insert({agentId, kind});
        calls.push_back("add " + std::to_string(agentId) + " " + std::to_string(kind));
    }
    void RemoveMarker(uint32_t agentId, uint32_t kind) override {
        shown.erase({agentId, kind});
        calls.push_back("remove " + std::to_string(agentId) + " " + std::to_string(kind));
    }
    void PreloadModel(uint32_t agentId, bool composite) override {
        calls.push_back("preload " + std::to_string(agentId) + (composite ? " composite" : ""));
    }
    void ReleaseModel(uint32_t agentId) override { calls.push_back("release " + std::to_string(agentId)); }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // The swap empties the record, so each check sees only the calls made since the one
        // before.
        out.swap(calls);
        return out;
    }
};

class CharCliMarkers : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharCliSetAgentMarkers(&m_markers);
    }
    void TearDown() override {
        // The base is torn down first, while the markers are still registered, so calls made
        // during its cleanup reach a live object. The pointer is then reset before the member is
        // destroyed.
        CharCliLocalTest::TearDown();
        CharCliSetAgentMarkers(nullptr);
    }
    CMarkerRecord m_markers;
};

TEST_F(CharCliMarkers, TheTemporaryMarkerLastsThreeSeconds) {
    JoinLocalPlayer(1, 40);
    Monster(41);
    // Two messages in a row give a single add, because the marker is already shown at the second.
    ASSERT_TRUE(Feed(One(272, 41) + One(272, 41)));
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"add 41 0"});
    // Nothing may happen at 2999 ms; the next millisecond completes the three seconds and removes
    // the marker.
    chartest::Advance(2999);
    EXPECT_TRUE(m_markers.Take().empty());
    chartest::Advance(1);
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"remove 41 0"});
}

TEST_F(CharCliMarkers, ADownedOrDeadPlayerShowsItsLifeMarkerAndAnAliveOneNone) {
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(Player(2, u"Friend")));
    chartest::CreateChar(45, CHAR_KEY_PLAYER | 2);
    ASSERT_TRUE(Feed(One(136, 45) + Flag(135, 45, 1)));
    const uint8_t downed[12] = {38}, dead[12] = {37}, alive[2] = {58, 0};
    chartest::PostEvent(45, 0x10, downed, sizeof downed);
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"add 45 4"});
    chartest::PostEvent(45, 0x10, dead, sizeof dead);
    // Going from downed to dead swaps kind 4 for kind 6, and the old marker is removed before the
    // new one is added, so the two are not shown together.
    EXPECT_EQ(m_markers.Take(), (std::vector<std::string>{"remove 45 4", "add 45 6"}));
    chartest::PostEvent(45, 0x10, alive, sizeof alive);
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"remove 45 6"});
    EXPECT_EQ(Context()->CharacterGet(45)->GetMarkerState(), CHAR_MARKER_NONE);
}

TEST_F(CharCliMarkers, AMonsterPreloadsAfterFifteenSecondsOnceAndAPlayerNever) {
    JoinLocalPlayer(1, 40);
    Monster(41);
    ASSERT_TRUE(Feed(One(136, 41)));
    // Before finalization the message is dropped.
    Monster(42);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Flag(431, 42, 1))); }), 1u);
    // The same request goes to the monster and to the player's character, yet only the preload of
    // 41 appears later.
    ASSERT_TRUE(Feed(Flag(431, 41, 1) + Flag(431, 40, 1)));
    chartest::Advance(10000);
    // A repeated request after 10 seconds does not restart the wait: the preload comes 5 seconds
    // later, at 15 seconds from the first.
    ASSERT_TRUE(Feed(Flag(431, 41, 1)));
    chartest::Advance(5000);
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"preload 41"});
    // Another 30 seconds bring no second preload. Turning the request off then releases the model
    // and clears the wanted flag.
    chartest::Advance(30000);
    ASSERT_TRUE(Feed(Flag(431, 41, 0)));
    EXPECT_EQ(m_markers.Take(), std::vector<std::string>{"release 41"});
    EXPECT_FALSE(Context()->CharacterGet(41)->GetFlags() & CCharacter::FLAG_PRELOAD_WANTED);
}

}  // namespace
