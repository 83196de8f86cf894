// Material storage: stored counts from the server's two messages, the
// deposit and withdraw rules over capacity and the collection flags, and the
// requests against the loopback game peer.

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStorage.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

constexpr uint32_t ORE = 3, GEM = 5, BAG = 1;

// Collection 7 (plain: ore in collectibles 0 and 2, a gem in 1) and one
// collection of ore in collectible 0 for each flag.
class CStorageTestContent final : public ICollectionContent {
public:
    const CollectionDef* FindCollection(uint32_t id) override {
        for (const CollectionDef& def : defs)
            if (def.id == id)
                return &def;
        return nullptr;
    }
    const CollectionSlotDef plain[3] = {{ORE, 0}, {GEM, 1}, {ORE, 2}};
    const CollectionSlotDef ore[1] = {{ORE, 0}};
    const CollectionDef defs[6] = {{7, 0, plain, 3},
                                   {8, COLLECTION_FLAG_NO_LIMIT, ore, 1},
                                   {9, COLLECTION_FLAG_NO_TOP_UP, ore, 1},
                                   {10, COLLECTION_FLAG_SPECIAL_ACCESS, ore, 1},
                                   {11, COLLECTION_FLAG_NO_WITHDRAW, ore, 1},
                                   {12, COLLECTION_FLAG_NO_DEPOSIT, ore, 1}};
};

// Message 139: the present collectibles' bits, then their counts in order.
std::string Collection(uint16_t id, uint32_t bits, const std::vector<uint16_t>& counts) {
    MsgPeerWriter w(139);
    w.Word(id).Byte(1).Packed(bits).Word(static_cast<uint16_t>(counts.size()));
    for (uint16_t count : counts)
        w.Word(count);
    return w.Bytes();
}

class CharCliStorage : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharSetCollectionContent(&m_content);
        CharCliSetItemContext(&m_items);
        m_items.AddDef(BAG, ItemType::BAG)->bagSize = 20;
        m_items.AddDef(ORE, ItemType::CONSUMABLE)->stackable = true;
        m_items.AddDef(GEM, ItemType::TRINKET);
        CCharacter* hero = JoinLocalPlayer(1, 40);
        CInventory* inventory = hero->CreateInventory();
        ASSERT_TRUE(inventory->SetBag(0, m_items.CreateItem(900, BAG)));
        // One ore in slot 0: the inventory takes 249 more there.
        ASSERT_TRUE(inventory->AddToInventory(m_items.CreateItem(901, ORE), 0, 1));
        m_storage = &Context()->PlayerFind(1)->GetCollectionMgr();
        ASSERT_TRUE(Feed(Collection(7, 0x5, {240, 3}) + Collection(8, 0x1, {4000}) + Collection(9, 0x1, {1}) +
                         Collection(10, 0x0, {}) + Collection(11, 0x1, {9}) + Collection(12, 0x0, {})));
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharCliSetItemContext(nullptr);
        CharSetCollectionContent(nullptr);
    }

    CStorageTestContent m_content;
    CInvItemStore m_items;
    CCollectionMgr* m_storage = nullptr;
};

TEST_F(CharCliStorage, CountsArriveByBitsAndSingleUpdatesAndAZeroRemovesTheEntry) {
    EXPECT_EQ(m_storage->GetStoredCount(7, 0), 240u);
    EXPECT_EQ(m_storage->GetStoredCount(7, 2), 3u);
    EXPECT_EQ(m_storage->GetStoredSlotCount(7), 2u);
    // Only the first ore slot of each collection counts: 240 + 4000 + 1 + 9.
    EXPECT_EQ(m_storage->GetStoredCountOfItem(ORE), 4250u);
    ASSERT_TRUE(Feed(MsgPeerWriter(138).Word(7).Word(0).Word(0)));
    EXPECT_EQ(m_storage->GetStoredCount(7, 0), 0u);
    EXPECT_EQ(m_storage->GetStoredSlotCount(7), 1u);
    // A collection twice, or counts that miss the bits, are refused whole.
    for (const std::string& bad : {Collection(7, 0x1, {1}), Collection(20, 0x3, {1}), Collection(21, 0x1, {1, 2})})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(bad)); }), 1u) << VaraCharHex(bad);
    EXPECT_FALSE(m_storage->HasCollection(20));
    EXPECT_FALSE(m_storage->HasCollection(21));
}

TEST_F(CharCliStorage, DepositsFollowCapacityAndFlagsAndWithdrawalsNeedAStation) {
    struct Case {
        uint32_t collection, collectible, item, count;
        bool deposit;
    } deposits[] = {
        {7, 0, ORE, 10, true},     // 240 + 10 fills the slot
        {7, 0, ORE, 11, true},     // cut to the 10 that fit
        {7, 1, ORE, 1, false},     // the slot holds gems
        {7, 1, GEM, 1, true},
        {7, 5, ORE, 1, false},     // no such slot
        {8, 0, ORE, 5000, true},   // no limit
        {9, 0, ORE, 1, false},     // holds some already
        {10, 0, ORE, 1, false},    // deposits nothing
        {11, 0, ORE, 1, false},
        {12, 0, ORE, 1, false},
        {30, 0, ORE, 1, false},    // not held
    };
    for (const Case& c : deposits)
        EXPECT_EQ(m_storage->CanDeposit(c.collection, c.collectible, c.item, c.count), c.deposit)
            << c.collection << " " << c.collectible << " " << c.count;
    m_storage->SetCapacity(250);
    ASSERT_TRUE(Feed(MsgPeerWriter(138).Word(7).Word(0).Word(250)));
    EXPECT_FALSE(m_storage->CanDeposit(7, 0, ORE, 1));  // full
    m_storage->SetCapacity(4750);
    EXPECT_TRUE(m_storage->CanRaiseCapacity());
    m_storage->SetCapacity(4800);
    EXPECT_FALSE(m_storage->CanRaiseCapacity());

    CInteractionAgents& agents = Context()->PlayerFind(1)->GetInteractionAgents();
    EXPECT_FALSE(m_storage->CanWithdraw(7, 0, 1, ConstItem::LOCATION_INVENTORY, 0));  // no station open
    agents.SetInteractionAgent(COLLECTION_STATION_INTERACTION, nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(138).Word(8).Word(0).Word(5)));
    const Case withdrawals[] = {
        {7, 0, 0, 249, true},  {7, 0, 0, 250, false},  // the inventory takes 249
        {9, 0, 0, 2, false},                          // more than is stored
        {8, 0, 0, 200, true},                         // no limit: no stored-count check
        {11, 0, 0, 1, false},                         // withdraws nothing
        {10, 0, 0, 1, false},                         // only through interaction kind 11
    };
    for (const Case& c : withdrawals)
        EXPECT_EQ(m_storage->CanWithdraw(c.collection, c.collectible, c.count, ConstItem::LOCATION_INVENTORY, 0), c.deposit)
            << c.collection << " " << c.count;
    agents.SetInteractionAgent(COLLECTION_SPECIAL_INTERACTION, nullptr);
    EXPECT_FALSE(m_storage->CanWithdraw(10, 0, 1, ConstItem::LOCATION_INVENTORY, 0));  // nothing stored there
}

class CharCliStorageRequests : public CharCliRequestTest {};

TEST_F(CharCliStorageRequests, ADepositLeavesOnlyWhenAllowedAndAWithdrawalNeedsAnInventory) {
    CStorageTestContent content;
    CInvItemStore items;
    items.AddDef(ORE, ItemType::CONSUMABLE)->stackable = true;
    CharSetCollectionContent(&content);
    CharCliSetItemContext(&items);
    const std::vector<std::string> sent = Sent([&] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        CCollectionMgr& storage = player.GetCollectionMgr();
        const uint32_t present = 1;
        const uint16_t counts[1] = {4000};
        ASSERT_TRUE(storage.AddCollection(8, &present, 1, counts, 1));
        EXPECT_TRUE(storage.Deposit(8, 0, 0x1234, ORE, 7));
        EXPECT_FALSE(storage.Deposit(8, 0, 0x1234, GEM, 7));
        player.GetInteractionAgents().SetInteractionAgent(COLLECTION_STATION_INTERACTION, nullptr);
        // Without an owned character there is no inventory to take the stack.
        EXPECT_FALSE(storage.Withdraw(8, 0, 300, ConstItem::LOCATION_INVENTORY, 4));
    });
    CharCliSetItemContext(nullptr);
    CharSetCollectionContent(nullptr);
    // 35: collection 8, collectible 0, item 0x1234 packed, quantity 7.
    EXPECT_EQ(sent, (std::vector<std::string>{"230008000000b42407"}));
}

}  // namespace
