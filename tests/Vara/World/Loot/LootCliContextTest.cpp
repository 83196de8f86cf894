// The loot context fed by the server's loot messages, and its loot-nearby
// search over the agent world: lootables of characters and containers in
// range, the spacing of requests and the full inventory.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "tests/Vara/World/Gadget/GdTestSupport.h"

namespace loottest {

using LootClient::CLootable;

// Feeds hand-packed server loot messages to the client's loot context and checks both the state it
// ends up with and what its listeners heard. The recorder turns each callback into one text line,
// so a test compares the order and the contents of the notifications as a single list. The fixture
// registers it with the shared context, and Join and Container then supply the controlled
// character and the lootables that a search needs. The search tests also step m_clock by hand,
// because an accepted request blocks the next one until a second has passed.
class CLootRecorder : public LootClient::IContextNotify, public CTestLines {
public:
    void OnLootableAdded(CLootable* l) override { Add("added", l); }
    void OnLootableRemoved(CLootable* l) override { Add("removed", l); }
    void OnLootItemAdded(CLootable* l, uint32_t item, uint32_t player) override {
        Add("item", l, std::to_string(item) + "/" + std::to_string(player));
    }
    void OnLootCurrencyAdded(CLootable* l, uint32_t currency, uint32_t amount) override {
        Add("currency", l, std::to_string(currency) + "x" + std::to_string(amount));
    }
    void OnLootOpened(CLootable* l) override { Add("opened", l, std::to_string(l->GetCoins())); }
    void OnLootClosed(CLootable* l) override { Add("closed", l); }
    // The line puts the status before the value, the reverse of the callback's arguments but the
    // same order as the Status helper, so Status(5, 2, 7) reads back as "status 5 2 7".
    void OnLootStatusChanged(CLootable* l, uint32_t value, uint32_t status) override {
        Add("status", l, std::to_string(status) + " " + std::to_string(value));
    }
    // Ownership is asked of the lootable during the callback, so the " other" suffix shows what a
    // listener would see at that moment, not what holds after the whole feed.
    void OnLootOwnerChanged(CLootable* l, uint32_t owner) override {
        Add("owner", l, std::to_string(owner) + (l->IsOwnedByOther() ? " other" : ""));
    }
    void OnLootItemRemoved(CLootable* l, LootClient::LootItem item) override {
        Add("item removed", l, std::to_string(item.itemId) + "/" + std::to_string(item.playerId));
    }
    void OnLootEntryUpdate(CLootable* l, uint32_t id, uint8_t value) override {
        Add("entry", l, std::to_string(id) + " " + std::to_string(value));
    }
    // No lootable comes with this callback, so the line is written directly instead of through
    // Add, which needs an id.
    void OnLootCleared() override { lines.push_back("cleared"); }
    void Add(const char* what, CLootable* l, const std::string& more = "") {
        lines.push_back(std::string(what) + " " + std::to_string(l->GetId()) + (more.empty() ? "" : " " + more));
    }
};

class LootCliContextTest : public GadgetTest {
protected:
    void SetUp() override {
        GadgetTest::SetUp();
        // The character messages go first on the game channel, as in the client.
        m_conn.reset();
        // The connection is dropped before the channel's registrations are, and a new one is made
        // only after both startup calls below, so it is set up with the character and world
        // messages in place.
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        WldMsgsStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        Loot()->RegisterNotify(&m_rec);
    }
    void TearDown() override {
        // The recorder is still registered here, so it hears the shutdown; it is a member of the
        // fixture and must be unregistered before it is destroyed, since the context is reached
        // through a global accessor and not owned by the test.
        Loot()->ShutDown();
        Loot()->UnregisterNotify(&m_rec);
        Gadgets()->DestroyAll();
        if (CharClientContext())
            CharClientContext()->RemoveAll();
        GadgetTest::TearDown();
    }
    static LootClient::CContext* Loot() { return LootClient::LootClientContext(); }
    // Builds a message whose fields are all packed integers. Messages with a byte, a string or raw
    // data need the writer itself, as in Lootable and Status.
    static std::string P(uint16_t id, std::initializer_list<uint32_t> values) {
        MsgPeerWriter w(id);
        for (uint32_t v : values)
            w.Packed(v);
        return w.Bytes();
    }
    static std::string Lootable(uint32_t id, uint32_t agentId, uint8_t type = 0) {
        return MsgPeerWriter(735).Packed(id).Packed(agentId).Byte(type).Bytes();
    }
    static std::string Status(uint32_t id, uint8_t status, uint32_t value = 0) {
        return MsgPeerWriter(742).Packed(id).Byte(status).Packed(value).Bytes();
    }
    // The controlled player 3 with its character agent 10 at the point.
    CharClient::CCharacter* Join(float x, float y) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failure
        // here does not stop the helper, so callers check the returned character for null.
        EXPECT_TRUE(Feed(MsgPeerWriter(313).Packed(3).String(u"Hero").Raw(std::string(16, '\x5A')).Packed(7).Bytes()));
        CAgent* agent = chartest::CreateChar(10, (3u << 28) | 3);  // player 3's character key
        // The agent has to exist before these messages name it as agent 10. The three are joined
        // into one feed and handled in this order.
        EXPECT_TRUE(Feed(P(136, {10}) + P(319, {3, 10}) + P(320, {3, 10})));
        chartest::SetPosition(agent, x, y);
        return CharClientContext()->GetControlledCharacter();
    }
    // A container gadget (or another type) at the origin with a lootable
    // that may be taken.
    void Container(uint32_t agentId, uint32_t lootableId, uint32_t type = GadgetClient::GADGET_TYPE_CONTAINER) {
        ASSERT_NE(MakeGadget(agentId, type), nullptr);
        // The gadget is made first so that the lootable's agent id already has an agent behind it.
        // The status of 1 is what makes the loot available; a later Status with 0 takes that away.
        ASSERT_TRUE(Feed(Lootable(lootableId, agentId) + Status(lootableId, 1)));
    }
    CLootRecorder m_rec;
};

TEST_F(LootCliContextTest, TheServerBuildsOpensAndClosesALootable) {
    // Item 100 is offered twice on purpose, to show later that a removal takes one entry and not
    // every entry with that id.
    ASSERT_TRUE(Feed(Lootable(5, 40) + P(738, {5, 100, 0}) + P(738, {5, 101, 9}) + P(738, {5, 100, 0}) +
                     P(739, {5, 1, 250}) + P(740, {5, 30})));
    CLootable* lootable = Loot()->GetLootable(5);
    ASSERT_NE(lootable, nullptr);
    EXPECT_EQ(Loot()->GetLootableByAgentId(40), lootable);
    EXPECT_EQ(Loot()->GetLootingLootable(), lootable);
    EXPECT_TRUE(lootable->IsLooting());
    EXPECT_TRUE(lootable->WasOpened());
    // Two of these leave no line in the record: the second status, because 2 is already the status
    // although the value goes from 7 to 8, and the removal of item 555, which was never offered.
    ASSERT_TRUE(Feed(Status(5, 2, 7) + Status(5, 2, 8) + P(743, {5, 44}) + P(744, {5, 100}) + P(744, {5, 555}) +
                     MsgPeerWriter(745).Packed(5).Packed(12).Byte(3).Bytes()));
    // The first of two equal items goes; the later ones move up.
    ASSERT_EQ(lootable->GetItemCount(), 2u);
    // The items were 100, 101, 100. Without the first they are 101, 100, so index 0 holds 101 and
    // index 2 is past the end, which gives null.
    EXPECT_EQ(lootable->GetItem(0)->itemId, 101u);
    EXPECT_EQ(lootable->GetItem(2), nullptr);
    // The repeated close is not reported again. Closing only ends the looting; the lootable stays
    // known until message 736 removes it.
    ASSERT_TRUE(Feed(P(741, {5}) + P(741, {5}) + P(736, {5})));
    EXPECT_EQ(Loot()->GetLootingLootable(), nullptr);
    EXPECT_EQ(Loot()->GetLootable(5), nullptr);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{
                                "added 5", "item 5 100/0", "item 5 101/9", "item 5 100/0", "currency 5 1x250",
                                "opened 5 30", "status 5 2 7", "owner 5 44 other", "item removed 5 100/0",
                                "entry 5 12 3", "closed 5", "removed 5"}));
}

TEST_F(LootCliContextTest, MessagesForUnknownOrRepeatedLootablesAreDropped) {
    ASSERT_TRUE(Feed(Lootable(5, 40)));
    // Take also empties the record, so the "added 5" line does not reach the comparison below.
    m_rec.Take();
    EXPECT_EQ(DropsDuring([&] {
                  // Eleven messages, eleven drops: a known id, an id of zero, and nine messages
                  // for lootable 6, which was never added. Feed still succeeds, since a drop is
                  // counted and is not a failed feed.
                  ASSERT_TRUE(Feed(Lootable(5, 41) + Lootable(0, 41) + P(736, {6}) + P(738, {6, 1, 1}) +
                                   P(739, {6, 1, 1}) + P(740, {6, 0}) + P(741, {6}) + Status(6, 1) + P(743, {6, 1}) +
                                   P(744, {6, 1}) + MsgPeerWriter(745).Packed(6).Packed(1).Byte(1).Bytes()));
              }),
              11u);
    EXPECT_EQ(m_rec.Take(), std::vector<std::string>{});
    // The repeated add named agent 41, but lootable 5 stays with agent 40 and no entry appears for
    // 41.
    EXPECT_EQ(Loot()->GetLootableByAgentId(40)->GetId(), 5u);
    EXPECT_EQ(Loot()->GetLootableByAgentId(41), nullptr);
    // Opening twice is dropped too.
    ASSERT_TRUE(Feed(P(740, {5, 1})));
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(P(740, {5, 2}))); }), 1u);
    EXPECT_EQ(Loot()->GetLootable(5)->GetCoins(), 1u);
}

TEST_F(LootCliContextTest, LootNearbyTakesLootableContainersAndCharactersInRangeOnceASecond) {
    ASSERT_NE(Join(100, 0), nullptr);
    Container(40, 5);
    Container(41, 6, 2);  // a capture point carries no loot
    Container(42, 7);
    ASSERT_TRUE(Feed(Status(7, 0)));  // status 0: nothing to take
    EXPECT_TRUE(Loot()->LootNearby(false, false));
    EXPECT_TRUE(Loot()->IsLootRequestPending());
    // Within a second: refused, and the pending request stays.
    m_clock.AdvanceMs(999);
    EXPECT_FALSE(Loot()->LootNearby(false, false));
    // Message 737 has no fields and ends the pending request.
    ASSERT_TRUE(Feed(MsgPeerWriter(737).Bytes()));
    EXPECT_FALSE(Loot()->IsLootRequestPending());
    // Out of the fixed range: nothing to ask for.
    m_clock.AdvanceMs(1);
    // 999 + 1 ms have passed since the accepted request, so the distance of 901 from the
    // containers at the origin is what refuses this search. The accepted 899 below puts the limit
    // between the two.
    chartest::SetPosition(chartest::Find(10), 901, 0);
    EXPECT_FALSE(Loot()->LootNearby(false, false));
    m_clock.AdvanceMs(1000);
    chartest::SetPosition(chartest::Find(10), 0, 899);
    EXPECT_TRUE(Loot()->LootNearby(false, false));
    // A lootable being looted is not asked for again.
    ASSERT_TRUE(Feed(P(740, {5, 0})));
    // Time and distance both allow a search again, but 5 is being looted, 6 sits on a capture
    // point and 7 has status 0, so nothing is left to ask for.
    m_clock.AdvanceMs(1000);
    EXPECT_FALSE(Loot()->LootNearby(false, false));
}

TEST_F(LootCliContextTest, AFullInventoryFindsLootButAsksForNothing) {
    CharClient::CCharacter* character = Join(0, 0);
    ASSERT_NE(character, nullptr);
    ItemCliInstallForInventory();
    // The inventory has to exist for it to count as full: the other searches here run without one
    // and still get their request.
    ASSERT_NE(character->CreateInventory(), nullptr);  // no bags: no free slot
    Container(40, 5);
    EXPECT_FALSE(Loot()->LootNearby(false, false));
    EXPECT_EQ(m_chat.Take(), std::vector<std::string>{});
    // Steps past the request spacing, so the forced search is judged by the inventory alone.
    m_clock.AdvanceMs(1000);
    // Forced (the area-loot action): the loot found is reported in the chat.
    EXPECT_FALSE(Loot()->LootNearby(true, false));
    EXPECT_EQ(m_chat.Take(), (std::vector<std::string>{"28/8 "}));
    EXPECT_FALSE(Loot()->IsLootRequestPending());
}

TEST_F(LootCliContextTest, TheAreaLootActionLootsAndInteractLootsOnlyWhenAllowed) {
    ASSERT_NE(Join(0, 0), nullptr);
    Container(40, 5);
    Loot()->OnActionActivate(LootClient::INPUT_ACTION_INTERACT);
    EXPECT_FALSE(Loot()->IsLootRequestPending());
    Loot()->SetInterfaceOptions(true, false);
    Loot()->OnActionActivate(LootClient::INPUT_ACTION_INTERACT);
    // The interface option is not enough by itself; SetInteractLoots must also be on.
    EXPECT_FALSE(Loot()->IsLootRequestPending());  // the interact action may not loot yet
    Loot()->SetInteractLoots(true);
    // The clock has not moved since the ignored activations, so they did not start the one-second
    // spacing.
    Loot()->OnActionActivate(LootClient::INPUT_ACTION_INTERACT);
    EXPECT_TRUE(Loot()->IsLootRequestPending());
    // Clears the pending request, so the last check can only pass through a new one.
    ASSERT_TRUE(Feed(MsgPeerWriter(737).Bytes()));
    m_clock.AdvanceMs(1000);
    Loot()->OnActionActivate(LootClient::INPUT_ACTION_AOE_LOOT);
    EXPECT_TRUE(Loot()->IsLootRequestPending());
}

TEST_F(LootCliContextTest, AContainerThatTracksLootStopsWhenItsLootIsClosed) {
    // The two records differ only in the byte 2 written at 69, which the chest has and the box
    // lacks.
    GadgetClient::CGadget* chest =
        MakeGadget(40, GadgetClient::GADGET_TYPE_CONTAINER, GdRecord(74).U32(9, GadgetClient::GADGET_FLAG_INTERACTIVE).U8(69, 2));
    GadgetClient::CGadget* box = MakeGadget(41, GadgetClient::GADGET_TYPE_CONTAINER,
                                            GdRecord(74).U32(9, GadgetClient::GADGET_FLAG_INTERACTIVE));
    ASSERT_TRUE(chest && box);
    GadgetClient::CContainer* container = chest->AsContainer();
    EXPECT_TRUE(container->TracksLoot());
    EXPECT_TRUE(chest->IsInteractive());
    EXPECT_FALSE(box->IsInteractive());  // no lootable of its own
    ASSERT_TRUE(Feed(Lootable(6, 41) + Status(6, 1)));
    EXPECT_TRUE(box->IsInteractive());  // empty and free, nothing being looted
    // Opening the chest's lootable makes it the one being looted, and that alone turns off the
    // box, whose own lootable is unchanged.
    ASSERT_TRUE(Feed(Lootable(5, 40) + Status(5, 1) + P(740, {5, 0})));
    EXPECT_FALSE(box->IsInteractive());
    ASSERT_TRUE(Feed(P(741, {5})));
    EXPECT_TRUE(container->IsLootClosed());
    // Closed: interaction follows the lootable, which still has a status.
    EXPECT_TRUE(chest->CanInteract());
    ASSERT_TRUE(Feed(Status(5, 0)));
    EXPECT_FALSE(chest->CanInteract());
}

TEST_F(LootCliContextTest, ShutDownTellsListenersAndForgetsEveryLootable) {
    // Lootable 5 is opened so that there is also a current looting to forget.
    ASSERT_TRUE(Feed(Lootable(5, 40) + Lootable(6, 41) + P(740, {5, 0})));
    m_rec.Take();
    Loot()->ShutDown();
    // One "cleared" stands for the whole shutdown; no closed or removed line comes for the single
    // lootables.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"cleared"}));
    EXPECT_EQ(Loot()->GetLootableCount(), 0u);
    EXPECT_EQ(Loot()->GetLootingLootable(), nullptr);
}

}  // namespace loottest
