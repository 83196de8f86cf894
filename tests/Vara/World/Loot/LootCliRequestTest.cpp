// The loot requests against the loopback game peer: opening, taking items
// and currencies, taking all, closing once, and the ids of a loot-nearby
// request.

#include <gtest/gtest.h>

#include "Vara/World/Loot/LootCliContext.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

// Extends a copy of the game peer's schema with the six loot requests, so the loopback peer can
// split what the loot context sends into fields. The tests drive lootables directly, without
// server messages, and compare the captured requests in order, as text of the message id followed
// by its fields. The fixture shuts the shared context down after each test so that no lootable
// reaches the next one.
const MsgPeerSchema& LootPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), packed(PEER_PACKED);
        s[233] = {packed};
        s[234] = {packed};
        s[235] = {packed, packed};
        s[236] = {packed, packed};
        s[237] = {packed, byte};
        // An array of at most 32 packed ids followed by a flags byte; the last test reads them as
        // fields 0 and 1.
        s[238] = {MsgPeerField(PEER_ARRAY8, 32, {packed}), byte};
        return s;
    }();
    return schema;
}

class LootCliRequestTest : public WorldRequestTest {
protected:
    LootCliRequestTest() : WorldRequestTest(LootPeerSchema()) {}
    void TearDown() override {
        LootClient::LootClientContext()->ShutDown();
        WorldRequestTest::TearDown();
    }
    static LootClient::CContext* Loot() { return LootClient::LootClientContext(); }
};

TEST_F(LootCliRequestTest, TakeAllAsksForTheLeadingOwnItemsEveryCurrencyAndCloses) {
    const std::vector<std::string> sent = Sent([&] {
        ASSERT_TRUE(Loot()->AddLootable(5, 40, 0));
        LootClient::CLootable* lootable = Loot()->GetLootable(5);
        // Without a controlled player the player's id is 0.
        lootable->AddItem(100, 0);
        lootable->AddItem(101, 9);
        lootable->AddItem(102, 0);
        lootable->AddCurrency(1, 30);
        lootable->AddCurrency(4, 2);
        lootable->TakeItem(101);  // another player's
        lootable->TakeItem(777);  // not offered
        lootable->TakeCurrency(4);
        lootable->TakeAll();
        lootable->Close();  // closed once only
        lootable->Refresh();
        EXPECT_EQ(lootable->GetItemCount(), 0u);
    });
    // The first "235 5 4" is the single TakeCurrency. TakeAll then asks for item 100 and stops at
    // 101, which belongs to player 9, so 102 is not requested although it is the player's own.
    // Currency 4 is asked for again, since asking does not remove it from the list.
    EXPECT_EQ(sent, (std::vector<std::string>{"235 5 4", "236 5 100", "235 5 1", "235 5 4", "234 5", "233 5"}));
}

TEST_F(LootCliRequestTest, LootTypeOneOpensAtOnceAndTheInterfaceOptionAddsFlagTwo) {
    const std::vector<std::string> sent = Sent([&] {
        ASSERT_TRUE(Loot()->AddLootable(5, 40, 1));
        ASSERT_TRUE(Loot()->AddLootable(6, 41, 2));  // stays closed
        Loot()->SetOpenOnArrival(true);
        ASSERT_TRUE(Loot()->AddLootable(7, 42, 2));
        Loot()->SetInterfaceOptions(false, true);
        // The caller's flag 1 and the option's flag 2 combine to 3. Lootable 7 was requested
        // before the option was set, so it carries only the 4 that comes with opening on arrival.
        Loot()->GetLootable(6)->RequestOpen(1);
        // Type 1 would open at once, but the refused add sends nothing, so the list below has
        // three requests and not four.
        EXPECT_FALSE(Loot()->AddLootable(7, 43, 1));  // a known id
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"237 5 0", "237 7 4", "237 6 3"}));
}

TEST_F(LootCliRequestTest, ALootNearbyRequestCarriesAtMostThirtyTwoIds) {
    std::vector<uint32_t> ids;
    // The ids are 10, 20 up to 330, one more than a request can hold.
    for (uint32_t i = 1; i <= 33; ++i)
        ids.push_back(i * 10);
    std::vector<std::vector<uint32_t>> carried;
    for (const MsgPeerMessage& message : SentTo(m_worldGame, [&] {
             ASSERT_TRUE(LootSendNearby(ids.data(), 33, LootClient::LOOT_REQUEST_INVENTORY_RANGE));
             ASSERT_TRUE(LootSendNearby(ids.data(), 2, 0));
         })) {
        ASSERT_EQ(message.id, 238);
        std::vector<uint32_t> got;
        for (const std::vector<MsgPeerValue>& item : message.fields[0].items)
            got.push_back(static_cast<uint32_t>(item[0].number));
        // The flags go in behind the ids, so one vector holds the whole request.
        got.push_back(message.U(1));
        carried.push_back(got);
    }
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[0].size(), 33u);  // 32 ids and the flags
    // Index 31 is the 32nd id, 32 * 10 = 320. The 33rd, 330, is left out, yet the send still
    // reports success and does not split into a second message.
    EXPECT_EQ(carried[0][31], 320u);
    EXPECT_EQ(carried[0][32], 8u);
    EXPECT_EQ(carried[1], (std::vector<uint32_t>{10, 20, 0}));
}

}  // namespace
