// The guild's escrow: contributions from the app data, what each pool still
// needs, and the items the player stages for the common pool.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldRequests.h"

namespace gld_escrow_test {

using namespace GuildClient;

// Tests the guild escrow by driving one CEscrow with fakes on every side: CCosts answers what
// upgrades and products need, s_items answers what an item is, CHeard writes down the
// notifications and Record keeps the requests sent. A test sets up costs and items, calls the
// escrow, then compares needs, heard lines or s_sent. The item table and the sent list are
// file-wide, and SetUp must empty them and install both hooks before a test touches the escrow;
// TearDown takes the hooks out again.
constexpr uint32_t ORE = 4100;
constexpr uint32_t HIDE = 4101;

// Items by address: location, slot, stack and definition.
struct ItemState {
    // Item() writes the same 3. The tests stage from locations 3 and 4, and expect 7 to be
    // refused.
    uint32_t location = 3;
    uint32_t slot = 0;
    uint32_t stack = 0;
    uint32_t defId = 0;
};
// Keyed by address, so entries left from an earlier test could be picked up by a new item
// allocated at the same place; SetUp clears the map for that reason. The lookups below use
// operator[], which gives an unregistered item the defaults above instead of failing.
std::map<const ItemClient::CItem*, ItemState> s_items;
const EscrowItemAccess s_access{
    [](const ItemClient::CItem* item) { return s_items[item].location; },
    [](const ItemClient::CItem* item) { return s_items[item].slot; },
    [](const ItemClient::CItem* item) { return s_items[item].stack; },
    [](const ItemClient::CItem* item) { return s_items[item].defId; },
};

// Requests in the order the escrow sent them, which lets the submit test match index 0 to the
// first item staged.
std::vector<GuildRequest> s_sent;
bool Record(const GuildRequest& request) {
    s_sent.push_back(request);
    return true;
}

class CCosts final : public IEscrowCosts {
public:
    // An unknown id returns false and leaves both outputs alone. On success *items points into the
    // map entry itself, so a test may edit a count in place, but the entry must not be erased
    // while the pointer is in use.
    bool GetUpgradeCost(uint32_t id, uint64_t* coins, const TArray<EscrowItemCost>** items) const override {
        auto found = upgrades.find(id);
        if (found == upgrades.end())
            return false;
        *coins = found->second.first;
        *items = &found->second.second;
        return true;
    }
    // Appends without clearing, so whatever the caller already had in the array stays.
    void CollectCommonUpgrades(TArray<uint32_t>* out) const override {
        for (uint32_t id : common)
            out->Add(id);
    }
    bool GetManufactureHeld(uint32_t id, uint32_t* held) const override {
        auto found = products.find(id);
        if (found == products.end())
            return false;
        *held = found->second;
        return true;
    }
    // Bumped by a test that changes the costs after a question.
    bool GetCostStamp(uint64_t* out) const override {
        *out = stamp;
        return true;
    }
    // Tests that change an upgrade do it before they first stage anything, so 0 can stand
    // throughout. The manufacture test changes products between questions under the same stamp and
    // still expects fresh answers.
    uint64_t stamp = 0;
    // By upgrade id: the coins first, then the item costs.
    std::map<uint32_t, std::pair<uint64_t, TArray<EscrowItemCost>>> upgrades;
    std::vector<uint32_t> common;
    std::map<uint32_t, uint32_t> products;
};

// Turns each notification into a short line of text, so that one vector comparison checks kind,
// order and counts together.
class CHeard final : public IEscrowNotify {
public:
    void OnContributionsChanged() override { lines.push_back("contributions"); }
    void OnItemStaged(ItemClient::CItem*, uint32_t count) override { lines.push_back("staged " + std::to_string(count)); }
    void OnItemUnstaged(ItemClient::CItem*, uint32_t count) override {
        lines.push_back("unstaged " + std::to_string(count));
    }
    void OnStagedCleared() override { lines.push_back("cleared"); }
    void OnStagedCountChanged(const StagedItem*, uint32_t previous, uint32_t now) override {
        lines.push_back("count " + std::to_string(previous) + ">" + std::to_string(now));
    }
    // Hands over the lines and leaves the list empty, so the next check sees just what happened
    // after this one. Some tests call it merely to drop the lines of their setup.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
};

// Partial-record codes: the type in the top byte, the id below.
uint32_t Partial(uint32_t type, uint32_t id) { return type << 24 | id; }
// Full-record codes: the type in the low four bits.
uint32_t Full(uint32_t type, uint32_t id) { return id << 4 | type; }

class GldEscrowTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_items.clear();
        s_sent.clear();
        // Both hooks are set outside the fixture object, so TearDown has to reset them to null or
        // they would outlive this test.
        GldSetEscrowItemAccess(&s_access);
        GldSetRequestSender(&Record);
        // Upgrades 7 and 8 share the common pool: 20 ore and 5 hides in all.
        m_costs.upgrades[7].first = 100;
        // Upgrade 7 alone asks for coins, which is why the common pool requires 100 of them.
        m_costs.upgrades[7].second.Add({ORE, 12});
        m_costs.upgrades[8].second.Add({ORE, 8});
        m_costs.upgrades[8].second.Add({HIDE, 5});
        m_costs.common = {7, 8};
        m_escrow.RegisterNotify(&m_heard);
    }
    void TearDown() override {
        m_escrow.UnregisterNotify(&m_heard);
        GldSetEscrowItemAccess(nullptr);
        GldSetRequestSender(nullptr);
    }
    // The fixture keeps ownership, so the pointer stays valid as a map key and as a staged item
    // until the test ends. The stack and definition live in s_items, not in the CItem.
    ItemClient::CItem* Item(unsigned n, uint32_t defId, uint32_t stack, uint32_t slot = 0) {
        auto* item = new ItemClient::CItem(n, nullptr);
        m_owned.emplace_back(item);
        s_items[item] = {3, slot, stack, defId};
        return item;
    }

    CCosts m_costs;
    Guid m_group = {};
    CHeard m_heard;
    std::vector<std::unique_ptr<ItemClient::CItem>> m_owned;
    // Declared last so that it is destroyed first, while the costs, the group and the items it was
    // given still exist.
    CEscrow m_escrow{&m_costs, &m_group};
};

TEST_F(GldEscrowTest, StagingStopsAtTheNeedAndASecondStackIsRefused) {
    ItemClient::CItem* first = Item(1, ORE, 30);
    ItemClient::CItem* second = Item(2, ORE, 30);
    EXPECT_TRUE(m_escrow.CanStageItem(first));
    // The pool needs 12 + 8 = 20 ore, so 20 of the 30 asked for are staged. That leaves 20 - 20 =
    // 0 for the second stack.
    EXPECT_TRUE(m_escrow.StageItem(first, 30));
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"staged 20"}));
    EXPECT_FALSE(m_escrow.CanStageItem(second));
    EXPECT_FALSE(m_escrow.StageItem(second, 30));
    EXPECT_FALSE(m_escrow.IsItemStaged(second));
    EXPECT_FALSE(m_escrow.CanStageItem(first)) << "its share already meets the need";

    // A coin-only upgrade's item need is 0, and an item in the bank stays.
    ItemClient::CItem* hide = Item(3, HIDE, 9);
    s_items[hide].location = 7;
    EXPECT_FALSE(m_escrow.CanStageItem(hide));
    EXPECT_FALSE(m_escrow.StageItem(hide, 1));
    s_items[hide].location = 4;
    EXPECT_TRUE(m_escrow.StageItem(hide, 2));
    EXPECT_TRUE(m_escrow.StageItem(hide, 9)) << "more of a staged item is trimmed to the need";
    // Raising an item that is already staged is heard as a count change, not as a second staging.
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"staged 2", "count 2>5"}));
}

TEST_F(GldEscrowTest, ItemEventsUnstageOrLowerTheCount) {
    ItemClient::CItem* ore = Item(1, ORE, 50);
    // Raises the ore need to 100 + 8 = 108, so the whole stack of 50 can be staged untrimmed.
    m_costs.upgrades[7].second[0].count = 100;
    ASSERT_TRUE(m_escrow.StageItem(ore, 50));
    m_heard.Take();
    // Split down to 10: lowered without a word.
    s_items[ore].stack = 10;
    // The call carries the old 50, not the new stack. The 10 has to be in s_items beforehand,
    // because the escrow reads it through the item access.
    m_escrow.OnItemQuantityChanged(ore, 50);
    unsigned index = 0;
    ItemClient::CItem* item = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(m_escrow.EnumStaged(&index, &item, &count));
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(m_heard.Take().empty());
    // Moved within the bags: stays; to the bank: unstaged.
    m_escrow.OnItemLocationChanged(ore, nullptr, 3, 0);
    EXPECT_TRUE(m_escrow.IsItemStaged(ore));
    s_items[ore].location = 7;
    // Same arguments as the call before, yet a different outcome: what decides is the location the
    // item has now, read through the item access.
    m_escrow.OnItemLocationChanged(ore, nullptr, 3, 0);
    EXPECT_FALSE(m_escrow.IsItemStaged(ore));
    // The count reported is the lowered 10, not the 50 first staged.
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"unstaged 10"}));
    // A staged item that goes away leaves the list.
    ItemClient::CItem* hide = Item(2, HIDE, 3);
    ASSERT_TRUE(m_escrow.StageItem(hide, 3));
    m_escrow.OnItemDestroyed(hide);
    EXPECT_EQ(m_escrow.StagedCount(), 0u);
}

TEST_F(GldEscrowTest, ContributionsFromBothRecordsAndTheirFaults) {
    const uint32_t common = Partial(ESCROW_POOL_TYPE_UPGRADE_COMMON, 0);
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, common, Partial(ESCROW_RESOURCE_TYPE_ITEM, ORE), "15");
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, common, Partial(ESCROW_RESOURCE_TYPE_ITEM, HIDE), "1");
    // 20 required less 15 given. The hide given above lowers the hide need alone.
    EXPECT_EQ(m_escrow.GetItemNeed(ORE), 5u);
    // Ignored: a pool or resource type of 3 or more.
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, Partial(3, 0), Partial(ESCROW_RESOURCE_TYPE_ITEM, ORE), "1");
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, common, Partial(3, ORE), "1");
    // Two accepted contributions, two notifications; the ignored pair is silent.
    EXPECT_EQ(m_heard.Take().size(), 2u);

    // An empty value takes back only its own resource.
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, common, Partial(ESCROW_RESOURCE_TYPE_ITEM, HIDE), "");
    EXPECT_EQ(m_escrow.GetItemNeed(ORE), 5u);
    EXPECT_EQ(m_escrow.GetItemNeed(HIDE), 5u);

    // More given than needed leaves no need, not one near 2^32.
    const uint32_t fullCommon = Full(ESCROW_POOL_TYPE_UPGRADE_COMMON, 0);
    m_escrow.OnContribution(ESCROW_KEY_FULL, fullCommon, Full(ESCROW_RESOURCE_TYPE_ITEM, ORE), "25");
    EXPECT_EQ(m_escrow.GetItemNeed(ORE), 0u);
    EXPECT_FALSE(m_escrow.StageItem(Item(1, ORE, 5), 5));
    // After the full record the partial one changes nothing.
    m_escrow.OnContribution(ESCROW_KEY_PARTIAL, common, Partial(ESCROW_RESOURCE_TYPE_ITEM, ORE), "0");
    // Had the partial 0 been taken, the need would be back at 20.
    EXPECT_EQ(m_escrow.GetItemNeed(ORE), 0u);

    unsigned index = 0;
    uint32_t defId = 0;
    uint64_t contributed = 0, required = 0;
    std::vector<std::string> needed;
    while (m_escrow.EnumNeededItems(&index, &defId, &contributed, &required))
        needed.push_back(std::to_string(defId) + " " + std::to_string(contributed) + "/" + std::to_string(required));
    // An item given in excess is still listed, with its real amounts, and one without
    // contributions shows 0.
    EXPECT_EQ(needed, (std::vector<std::string>{"4100 25/20", "4101 0/5"}));
    uint64_t coins = 0;
    // The last output is the required amount, so coins receives upgrade 7's 100 and not what was
    // given.
    m_escrow.GetContributed({ESCROW_POOL_TYPE_UPGRADE_COMMON, 0}, {ESCROW_RESOURCE_TYPE_COINS, 0}, &contributed,
                            &coins);
    EXPECT_EQ(coins, 100u);
}

TEST_F(GldEscrowTest, TheFullRecordReplacesThePartialOneUntilItIsAllTakenBack) {
    const uint32_t partialCommon = Partial(ESCROW_POOL_TYPE_UPGRADE_COMMON, 0);
    const uint32_t fullCommon = Full(ESCROW_POOL_TYPE_UPGRADE_COMMON, 0);
    const auto partial = [&](uint32_t item, const char* value) {
        m_escrow.OnContribution(ESCROW_KEY_PARTIAL, partialCommon, Partial(ESCROW_RESOURCE_TYPE_ITEM, item), value);
    };
    const auto full = [&](uint32_t item, const char* value) {
        m_escrow.OnContribution(ESCROW_KEY_FULL, fullCommon, Full(ESCROW_RESOURCE_TYPE_ITEM, item), value);
    };
    const auto needs = [&] { return std::make_pair(m_escrow.GetItemNeed(ORE), m_escrow.GetItemNeed(HIDE)); };
    partial(ORE, "15");
    partial(HIDE, "1");
    full(HIDE, "");
    // 20 - 15 = 5 ore and 5 - 1 = 4 hides, both still from the partial record.
    EXPECT_EQ(needs(), std::make_pair(5u, 4u)) << "taking back from no full record changes nothing";
    // The first full entry drops what the partial record said.
    full(ORE, "10");
    // The hide need returns to 5 although the full entry named ore alone: the partial record is
    // dropped as a whole, not resource by resource.
    EXPECT_EQ(needs(), std::make_pair(10u, 5u));
    partial(ORE, "19");
    EXPECT_EQ(needs(), std::make_pair(10u, 5u));
    // With the full record all taken back, partial updates count again.
    full(ORE, "");
    partial(ORE, "18");
    // 20 - 18 = 2 ore. The hide given at the start does not come back once the full record is
    // empty.
    EXPECT_EQ(needs(), std::make_pair(2u, 5u));
    // Seven updates were made, but taking back from no full record and the partial 19 changed
    // nothing and so were not announced.
    EXPECT_EQ(m_heard.Take().size(), 5u);
}

TEST_F(GldEscrowTest, AManufacturePoolNeedsRecipesUpTo250Held) {
    const struct {
        uint32_t held;
        uint64_t required;
    } cases[] = {{240, 10}, {250, 0}, {251, 0}, {0, 250}};
    for (const auto& c : cases) {
        m_costs.products[9] = c.held;
        EXPECT_EQ(m_escrow.GetRequiredAmount({ESCROW_POOL_TYPE_ITEM_MANUFACTURE, 9},
                                             {ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE, 9}),
                  c.required)
            << c.held;
    }
    // Without a product record the answer is 0, not the 250 that a held count of 0 would give.
    EXPECT_EQ(m_escrow.GetRequiredAmount({ESCROW_POOL_TYPE_ITEM_MANUFACTURE, 10},
                                         {ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE, 10}),
              0u)
        << "no record";
    m_costs.products[9] = 240;
    m_escrow.OnContribution(ESCROW_KEY_FULL, Full(ESCROW_POOL_TYPE_ITEM_MANUFACTURE, 9),
                            Full(ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE, 9), "4");
    unsigned index = 0;
    uint32_t record = 0;
    uint64_t contributed = 0, required = 0;
    ASSERT_TRUE(m_escrow.EnumManufacturePools(&index, &record, &contributed, &required));
    EXPECT_EQ(record, 9u);
    EXPECT_EQ(contributed, 4u);
    // Still 250 - 240 = 10: the 4 contributed are reported beside the requirement, not taken off
    // it.
    EXPECT_EQ(required, 10u);
    EXPECT_FALSE(m_escrow.EnumManufacturePools(&index, &record, &contributed, &required));
}

TEST_F(GldEscrowTest, SubmittingSendsEachStagedItemClampedToSixteenBitsAndClears) {
    // Lifts the ore need above 100000, so the need does not trim the stack and the clamp is what
    // the count below shows.
    m_costs.upgrades[7].second[0].count = 200000;
    ItemClient::CItem* big = Item(1, ORE, 100000, 4);
    ItemClient::CItem* hide = Item(2, HIDE, 5, 6);
    ASSERT_TRUE(m_escrow.StageItem(big, 100000));
    ASSERT_TRUE(m_escrow.StageItem(hide, 5));
    m_heard.Take();
    EXPECT_EQ(m_escrow.SubmitStaged(), 2u);
    ASSERT_EQ(s_sent.size(), 2u);
    EXPECT_EQ(s_sent[0].id, GUILD_REQUEST_ESCROW_CONTRIBUTE);
    EXPECT_EQ(s_sent[0].count, ESCROW_STAGE_MAX);
    EXPECT_EQ(s_sent[0].slot, 4u);
    EXPECT_EQ(s_sent[0].enable, 3u);
    EXPECT_EQ(s_sent[1].count, 5u);
    EXPECT_EQ(m_escrow.StagedCount(), 0u);
    // Submitting announces one clearing of the list, not an unstaging per item.
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"cleared"}));
}

}  // namespace gld_escrow_test
