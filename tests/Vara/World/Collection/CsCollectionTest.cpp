// The collection store over three small definitions: counts added and
// removed under each flag, the unlimited count, filled collections, and the
// text form with its faults.

#include <gtest/gtest.h>

#include <cstring>

#include "Vara/World/Collection/CsCollection.h"

namespace CsCollectionTests {
namespace {

constexpr uint32_t GUILD = 2;
const int ITEM_A = 0, ITEM_B = 0;
const CsCollectionSlotDef SLOTS[] = {{10, &ITEM_A}, {11, &ITEM_B}, {12, nullptr}};
const CsCollectionDef PLAIN = {5, GUILD, 0, SLOTS, 3};
const CsCollectionDef UNLIMITED = {6, GUILD, CS_COLLECTION_FLAG_UNLIMITED, SLOTS, 3};
const CsCollectionDef SINGLE = {7, GUILD, CS_COLLECTION_FLAG_SINGLE, SLOTS, 3};
const CsCollectionDef LOCKED = {8, GUILD, CS_COLLECTION_FLAG_LOCKED, SLOTS, 3};
const CsCollectionDef NO_ADD = {9, GUILD, CS_COLLECTION_FLAG_NO_ADD, SLOTS, 3};
const CsCollectionDef FILLED = {13, GUILD, CS_COLLECTION_FLAG_FILLED, SLOTS, 2};
const CsCollectionDef OTHER_OWNER = {14, 3, 0, SLOTS, 3};

const CsCollectionDef* Lookup(uint32_t id, void*) {
    for (const CsCollectionDef* def : {&PLAIN, &UNLIMITED, &SINGLE, &LOCKED, &NO_ADD, &FILLED, &OTHER_OWNER})
        if (def->id == id)
            return def;
    return nullptr;
}

TEST(CsCollectionTest, CountsFollowTheFlags) {
    CsCollection store(GUILD, 250);
    for (const CsCollectionDef* def : {&PLAIN, &UNLIMITED, &SINGLE, &LOCKED, &NO_ADD, &OTHER_OWNER})
        store.AddCollection(def);
    // Plain: counts add up to the unlimited count, the slot's own item only.
    EXPECT_TRUE(store.AddItem(&PLAIN, 10, 200));
    EXPECT_TRUE(store.AddItem(&PLAIN, 10, 50));
    EXPECT_FALSE(store.AddItem(&PLAIN, 10, 1));
    EXPECT_EQ(store.GetCount(&PLAIN, 10), 250);
    EXPECT_FALSE(store.CanAdd(&PLAIN, 11, &ITEM_A, 1));
    EXPECT_FALSE(store.AddItem(&PLAIN, 12, 1));  // a slot that takes no item
    EXPECT_FALSE(store.AddItem(&PLAIN, 99, 1));
    EXPECT_TRUE(store.AddItem(&PLAIN, 99, 0));   // nothing to add is done at once
    // Unlimited: any quantity sets the unlimited count, and removal keeps it.
    EXPECT_TRUE(store.AddItem(&UNLIMITED, 11, 3));
    EXPECT_EQ(store.GetCount(&UNLIMITED, 11), 250);
    EXPECT_EQ(store.GetCount(&UNLIMITED, 10), 250);
    EXPECT_TRUE(store.RemoveItem(&UNLIMITED, 11, 100));
    EXPECT_EQ(store.GetCount(&UNLIMITED, 11), 250);
    // Single: a slot that holds items takes no more.
    EXPECT_TRUE(store.AddItem(&SINGLE, 10, 2));
    EXPECT_FALSE(store.AddItem(&SINGLE, 10, 1));
    EXPECT_EQ(store.GetCount(&SINGLE, 10), 2);
    // Locked takes and gives nothing; no-add gives but takes nothing; another
    // owner's collection neither.
    EXPECT_FALSE(store.AddItem(&LOCKED, 10, 1));
    EXPECT_FALSE(store.CanRemove(&LOCKED, 10, 0, true));
    EXPECT_FALSE(store.AddItem(&NO_ADD, 10, 1));
    EXPECT_TRUE(store.CanRemove(&NO_ADD, 10, 0, false));
    EXPECT_FALSE(store.AddItem(&OTHER_OWNER, 10, 1));
    // Not held: nothing.
    EXPECT_FALSE(store.AddItem(&FILLED, 10, 1));
    EXPECT_EQ(store.GetSlotCount(&FILLED), 0u);
}

TEST(CsCollectionTest, RemovingTheWholeCountRemovesTheSlot) {
    CsCollection store(GUILD, 500);
    store.AddCollection(&PLAIN);
    ASSERT_TRUE(store.AddItem(&PLAIN, 10, 7));
    ASSERT_TRUE(store.AddItem(&PLAIN, 11, 1));
    EXPECT_FALSE(store.RemoveItem(&PLAIN, 10, 8));
    EXPECT_TRUE(store.RemoveItem(&PLAIN, 10, 3));
    EXPECT_EQ(store.GetCount(&PLAIN, 10), 4);
    EXPECT_EQ(store.GetSlotCount(&PLAIN), 2u);
    EXPECT_TRUE(store.RemoveItem(&PLAIN, 10, 4));
    EXPECT_EQ(store.GetCount(&PLAIN, 10), 0);
    EXPECT_EQ(store.GetSlotCount(&PLAIN), 1u);
    EXPECT_EQ(store.GetSlots(&PLAIN)->Get(10), nullptr);
    // A slot without an item may be asked about only when empty slots are allowed.
    EXPECT_FALSE(store.CanRemove(&PLAIN, 12, 0, false));
    EXPECT_TRUE(store.CanRemove(&PLAIN, 12, 0, true));
}

// Enough collections and slots that both levels of tables grow, then every
// other slot emptied: the rest keep their counts and the tables list them.
TEST(CsCollectionTest, CountsSurviveTablesGrowingAndSlotsLeaving) {
    static int item;
    static CsCollectionSlotDef slots[100];
    static CsCollectionDef defs[20];
    for (uint32_t s = 0; s < 100; ++s)
        slots[s] = {s * 65537u, &item};  // slot 0 and ids far apart
    CsCollection store(GUILD, 1000);
    for (uint32_t c = 0; c < 20; ++c) {
        defs[c] = {c << 20, GUILD, 0, slots, 100};
        store.AddCollection(&defs[c]);
        for (uint32_t s = 0; s < 100; ++s)
            ASSERT_TRUE(store.AddItem(&defs[c], slots[s].id, c + s + 1));
    }
    for (uint32_t c = 0; c < 20; ++c)
        for (uint32_t s = 0; s < 100; s += 2)
            ASSERT_TRUE(store.RemoveItem(&defs[c], slots[s].id, c + s + 1));
    for (uint32_t c = 0; c < 20; ++c) {
        ASSERT_EQ(store.GetCollectionDef(c << 20), &defs[c]);
        for (uint32_t s = 0; s < 100; ++s)
            EXPECT_EQ(store.GetCount(&defs[c], slots[s].id), s % 2 ? c + s + 1 : 0) << c << " " << s;
        uint32_t listed = 0, sum = 0;
        for (const auto& entry : *const_cast<CsCollection::SlotTable*>(store.GetSlots(&defs[c]))) {
            ++listed;
            sum += entry.value;
        }
        EXPECT_EQ(listed, 50u);
        EXPECT_EQ(sum, 50 * (c + 1) + 2500);  // the odd slots' s: 1 + 3 + ... + 99
    }
}

// Counts read from one collection, then another, then one that was absent
// when first asked for and added since: each reads its own table.
TEST(CsCollectionTest, CountsReadAcrossCollectionsFollowEachOne) {
    CsCollection store(GUILD, 1000);
    EXPECT_EQ(store.GetCount(&SINGLE, 10), 0);  // not held yet
    store.AddCollection(&PLAIN);
    ASSERT_TRUE(store.AddItem(&PLAIN, 10, 3));
    EXPECT_EQ(store.GetCount(&SINGLE, 10), 0);
    store.AddCollection(&SINGLE);
    ASSERT_TRUE(store.AddItem(&SINGLE, 10, 1));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(store.GetCount(&PLAIN, 10), 3);
        EXPECT_EQ(store.GetCount(&SINGLE, 10), 1);
        EXPECT_EQ(store.GetCount(&SINGLE, 11), 0);
    }
    ASSERT_TRUE(store.RemoveItem(&PLAIN, 10, 1));
    EXPECT_EQ(store.GetCount(&PLAIN, 10), 2);
}

TEST(CsCollectionTest, FilledCollectionsStartFull) {
    CsCollection store(GUILD, 40);
    CsCollection::SlotTable* slots = store.AddCollection(&FILLED);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(store.AddCollection(&FILLED), slots);  // the same table again
    EXPECT_EQ(store.GetCount(&FILLED, 10), 1);
    EXPECT_EQ(store.GetCount(&FILLED, 11), 1);
    EXPECT_EQ(store.GetSlotCount(&FILLED), 2u);
    const CsCollectionDef filledUnlimited = {15, GUILD, CS_COLLECTION_FLAG_FILLED | CS_COLLECTION_FLAG_UNLIMITED, SLOTS, 2};
    store.AddCollection(&filledUnlimited);
    EXPECT_EQ(store.GetSlots(&filledUnlimited)->Get(11) ? *store.GetSlots(&filledUnlimited)->Get(11) : 0, 40);
    EXPECT_EQ(store.GetCollectionDef(15), &filledUnlimited);
    EXPECT_EQ(store.GetCollectionDef(16), nullptr);
}

TEST(CsCollectionTest, TheTextFormRestoresCountsAndStopsAtItsFirstFault) {
    const struct {
        const char* text;
        CsParseResult result;
        size_t endOffset;
        uint16_t count10, count11;  // of PLAIN
        bool holdsPlain;
    } cases[] = {
        {"0", CS_PARSE_OK, 1, 0, 0, false},
        {"1;5;0", CS_PARSE_OK, 5, 0, 0, true},
        {"2;5;2;10;3;11;4;404;1;10;9", CS_PARSE_OK, 26, 3, 4, true},  // 404 names no collection: read past
        {"1;5;2;10;3,11;4", CS_PARSE_BAD_SEPARATOR, 10, 3, 0, true},  // a comma: the first pair stays
        {"1;5;2;10;70000;11;4", CS_PARSE_BAD_COUNT, 14, 0, 0, true},
        {"1;5;2;10;3", CS_PARSE_BAD_SEPARATOR, 10, 3, 0, true},       // the text ends early
        {"1;5;1;10;", CS_PARSE_BAD_NUMBER, 9, 0, 0, true},
        {"x", CS_PARSE_BAD_NUMBER, 0, 0, 0, false},
        {"1;99999999999;0", CS_PARSE_BAD_NUMBER, 2, 0, 0, false},
    };
    for (const auto& c : cases) {
        CsCollection store(GUILD, 1000);
        const char* end = nullptr;
        EXPECT_EQ(store.ParseCollections(c.text, Lookup, nullptr, &end), c.result) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.endOffset) << c.text;
        EXPECT_EQ(store.HasCollection(&PLAIN), c.holdsPlain) << c.text;
        EXPECT_EQ(store.GetCount(&PLAIN, 10), c.count10) << c.text;
        EXPECT_EQ(store.GetCount(&PLAIN, 11), c.count11) << c.text;
    }
    CsCollection store(GUILD, 1000);
    EXPECT_EQ(store.ParseCollections("1;6;1;10;2", Lookup, nullptr, nullptr), CS_PARSE_OK);
    EXPECT_EQ(store.GetCount(&UNLIMITED, 10), 1000);
}

}  // namespace
}  // namespace CsCollectionTests
