/*
 * Checks the hash functions and the tables built on them, THashTable, TDictionary and TSetBasic,
 * including growth, removal and the lifetime of stored values. A key's hash picks its home slot,
 * and collisions move it further along, so the tests crowd keys together to exercise those probe
 * runs. A stored hash of 0 marks an empty slot, and Find returns a slot index that has to be
 * checked with IsUsed before the entry is read. Some cases run the same changes on a second
 * container and compare the two.
 */
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>

#include "tests/Support/TestAssertion.h"

namespace {

// Keys of the same hundred share a home slot, so probe runs form on purpose;
// key 7 hashes to 0.
struct CrowdedKey {
    static uint32_t Hash(unsigned key) { return key == 7 ? 0 : key / 100; }
    static bool Equal(unsigned a, unsigned b) { return a == b; }
};

}  // namespace

TEST(HashBytes, FirstStepUsesTheGivenTableEntriesAndDwordFoldsIt) {
    const uint32_t seed = 0x325D1EAE;
    const uint32_t first[4] = {0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30};
    // One byte makes a single step, which adds the table entry combined with a constant to the
    // seed.
    for (uint8_t b = 0; b < 4; ++b)
        EXPECT_EQ(HashBytes(&b, 1), seed + (first[b] ^ 0x53B1BA41u));
    std::mt19937 random(11);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t v = random();
        // The fast path for a 32-bit value must agree with hashing its four bytes as they lie in
        // memory.
        EXPECT_EQ(HashDword(v), HashBytes(&v, 4));
    }
    EXPECT_EQ(HashBytes(nullptr, 0), seed);
    const uint64_t wide = 0x0123456789ABCDEFull;
    EXPECT_EQ(THashKey<uint64_t>::Hash(wide), HashBytes(&wide, 8));
}

TEST(HashTable, AZeroHashIsStoredAsTheReplacementAndFound) {
    TDictionary<unsigned, int, CrowdedKey> table;
    table.Add(7, 70);
    const unsigned index = table.Find(7);
    ASSERT_TRUE(table.IsUsed(index));
    // The key's own hash of 0 would make its slot look empty, so another value is stored in its
    // place, and lookups must apply the same replacement.
    EXPECT_EQ(table.HashAt(index), HASH_ZERO_REPLACEMENT);
    EXPECT_EQ(*table.Get(7), 70);
}

TEST(HashTable, GrowsWhenTheEleventhKeyOfSixteenSlotsArrives) {
    TSetBasic<unsigned> set(16);
    for (unsigned k = 0; k < 10; ++k)
        set.Add(k);
    EXPECT_EQ(set.Capacity(), 16u);
    set.Add(10);
    EXPECT_EQ(set.Capacity(), 32u);
    EXPECT_FALSE(set.Add(10));  // already there
    for (unsigned k = 0; k <= 10; ++k)
        EXPECT_TRUE(set.Contains(k));
    EXPECT_FALSE(set.Contains(11));
}

TEST(HashTable, ReserveMakesRoomForThatManyKeysWithoutGrowing) {
    // {reserved, keys already in, capacity after reserving}
    struct Case {
        // The reserved number is a total, not an addition: 40 with 30 keys present stays at 64
        // slots, which could not hold 70. A request below the present count changes nothing.
        unsigned reserve, before, capacity;
    } const cases[] = {{0, 0, 16}, {10, 0, 16}, {11, 0, 32}, {100, 0, 256}, {1000, 5, 2048}, {40, 30, 64}, {3, 30, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserve);
        TDictionary<unsigned, unsigned, CrowdedKey> table;
        for (unsigned k = 0; k < c.before; ++k)
            table.Add(k * 37, k);
        table.Reserve(c.reserve);
        EXPECT_EQ(table.Capacity(), c.capacity);
        for (unsigned k = 0; k < c.before; ++k)
            EXPECT_EQ(*table.Get(k * 37), k);
        // Filling up to the promised number must not grow the table again.
        for (unsigned k = c.before; k < c.reserve; ++k)
            table.Add(k * 37, k);
        EXPECT_EQ(table.Capacity(), c.capacity);
        for (unsigned k = 0; k < std::max(c.reserve, c.before); ++k)
            ASSERT_EQ(*table.Get(k * 37), k);
    }
}

TEST(HashTable, RemovalInsideAProbeRunKeepsTheRestFindable) {
    // Capacity 16: keys 1500..1505 all start at slot 15 and wrap to the front;
    // 100..102 start at slot 1 and are pushed behind them.
    TDictionary<unsigned, unsigned, CrowdedKey> table(16);
    const unsigned keys[] = {1500, 1501, 1502, 100, 101, 1503, 102};
    for (unsigned k : keys)
        table.Add(k, k * 2);
    EXPECT_EQ(table.Capacity(), 16u);
    // These take a key from inside the run, one that was pushed away from its home, and the one at
    // the start. A plain hole would end the search too early and hide the keys behind it.
    for (unsigned removed : {1501u, 100u, 1500u}) {
        EXPECT_TRUE(table.Remove(removed));
        EXPECT_FALSE(table.Remove(removed));
        EXPECT_EQ(table.Get(removed), nullptr);
    }
    for (unsigned k : {1502u, 101u, 1503u, 102u}) {
        ASSERT_NE(table.Get(k), nullptr) << k;
        EXPECT_EQ(*table.Get(k), k * 2);
    }
    EXPECT_EQ(table.Count(), 4u);
}

TEST(HashTable, MatchesAStandardMapUnderRandomChanges) {
    std::mt19937 random(5);
    // A small start capacity and only 600 different keys make growth, overwriting and removal of
    // present keys frequent. The fixed seed repeats the same sequence on each run.
    TDictionary<uint32_t, uint32_t> table(8);
    std::unordered_map<uint32_t, uint32_t> peer;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t key = random() % 600;
        if (random() % 3) {
            // Adding a key that is already there has to replace its value, as the assignment to
            // peer does.
            table.Add(key, step);
            peer[key] = step;
        } else {
            EXPECT_EQ(table.Remove(key), peer.erase(key) == 1);
        }
    }
    EXPECT_EQ(table.Count(), peer.size());
    for (const auto& [key, value] : peer) {
        ASSERT_NE(table.Get(key), nullptr);
        EXPECT_EQ(*table.Get(key), value);
    }
    unsigned visited = 0;
    for (auto& entry : table) {
        // at() throws for a key that peer does not have, and the visit count below shows that no
        // entry is missed or seen twice.
        EXPECT_EQ(peer.at(entry.key), entry.value);
        ++visited;
    }
    EXPECT_EQ(visited, peer.size());
}

// A table that keeps its first slots in itself lays its entries out as the
// plain table does (callers rely on the table order) while it grows out of
// them, after a Clear or a Free, with probe runs and removals on the way.
TEST(HashTable, OwnSlotsKeepThePlainTablesLayoutThroughGrowthClearAndFree) {
    using Entry = TDictionaryEntry<unsigned, int>;
    THashTableBase<Entry, CrowdedKey> plain(8);
    THashTableBase<Entry, CrowdedKey, MemCategoryGetDictionary, 16> own(8);
    // Entries are read only in used slots, because At asserts on an empty one. The slot-by-slot
    // compare is stricter than comparing contents, since the order of iteration must match too.
    auto same = [&](const char* when) {
        ASSERT_EQ(own.Count(), plain.Count()) << when;
        ASSERT_EQ(own.Capacity(), plain.Capacity()) << when;
        for (unsigned i = 0; i < plain.Capacity(); ++i) {
            ASSERT_EQ(own.IsUsed(i), plain.IsUsed(i)) << when << " slot " << i;
            if (plain.IsUsed(i)) {
                EXPECT_EQ(own.At(i).key, plain.At(i).key) << when << " slot " << i;
                EXPECT_EQ(own.At(i).value, plain.At(i).value) << when << " slot " << i;
            }
        }
    };
    std::mt19937 random(11);
    auto change = [&](unsigned steps, unsigned keys) {
        for (unsigned step = 0; step < steps; ++step) {
            // The remainder is taken first and then multiplied. Both tables get this one key, so
            // their histories, and with them their layouts, stay comparable.
            const unsigned key = random() % keys * 37;  // runs of the same home (key / 100)
            if (random() % 4) {
                own.At(own.FindOrAdd(key)).value = static_cast<int>(step);
                plain.At(plain.FindOrAdd(key)).value = static_cast<int>(step);
            } else {
                EXPECT_EQ(own.Remove(key), plain.Remove(key));
            }
        }
    };
    change(40, 12);  // within the own slots: capacity 8, then 16
    same("in the own slots");
    change(400, 80);  // grown out of them
    same("grown");
    own.Clear(), plain.Clear();
    change(30, 12);
    same("after Clear");
    own.Free(), plain.Free();
    // After Free there is no entry to find, and a lookup has to cope with that before anything is
    // added again.
    EXPECT_EQ(own.Lookup(0), nullptr);
    change(30, 12);
    same("after Free");

    THashTableBase<Entry, CrowdedKey, MemCategoryGetDictionary, 16> reserved(8);
    reserved.Reserve(10);  // capacity 16 before the first slot array: the own slots
    for (unsigned key = 0; key < 10; ++key)
        reserved.At(reserved.FindOrAdd(key * 100)).value = static_cast<int>(key);
    EXPECT_EQ(reserved.Capacity(), 16u);
    reserved.Reserve(40);  // moved out, still findable
    for (unsigned key = 0; key < 10; ++key) {
        ASSERT_NE(reserved.Lookup(key * 100), nullptr);
        EXPECT_EQ(reserved.Lookup(key * 100)->value, static_cast<int>(key));
    }
}

TEST(HashTable, ClearKeepsTheCapacityAndFreeReleasesTheSlots) {
    // THashKeyI ignores case in both hashing and comparing, so "alpha" finds "Alpha".
    TDictionary<const char*, std::string, THashKeyI<const char*>> table(4);
    table.Add("Alpha", "a");
    // The index operator adds a missing key and returns its value for writing.
    table["BETA"] = "b";
    EXPECT_EQ(*table.Get("alpha"), "a");
    EXPECT_EQ(*table.Get("beta"), "b");
    const unsigned capacity = table.Capacity();
    table.Clear();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Capacity(), capacity);
    EXPECT_EQ(table.Get("alpha"), nullptr);
    table.Add("gamma", "g");
    table.Free();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Get("gamma"), nullptr);
    EXPECT_EQ(table.begin().Index(), table.end().Index());
}

namespace {

struct Counted {
    static inline int s_live = 0;
    int v = 0;
    Counted() { ++s_live; }
    Counted(const Counted& o) : v(o.v) { ++s_live; }
    // A moved-from object still runs its destructor later, so the move constructor has to count as
    // well.
    Counted(Counted&& o) noexcept : v(o.v) { ++s_live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --s_live; }
};

}  // namespace

TEST(HashTable, ObjectValuesLiveExactlyAsLongAsTheirSlots) {
    Counted::s_live = 0;
    {
        TDictionary<uint64_t, Counted> table(2);
        // The factor puts k into both halves of the 64-bit key. Starting from capacity 2, the
        // table moves its values many times, and a live count of exactly 100 shows that empty
        // slots hold no constructed object.
        for (uint64_t k = 0; k < 100; ++k)
            table[k * 0x100000001ull].v = static_cast<int>(k);
        EXPECT_EQ(Counted::s_live, 100);
        for (uint64_t k = 0; k < 100; k += 2)
            table.Remove(k * 0x100000001ull);
        EXPECT_EQ(Counted::s_live, 50);
        EXPECT_EQ(table.Get(3 * 0x100000001ull)->v, 3);
    }
    EXPECT_EQ(Counted::s_live, 0);
}

TEST(HashTable, GuidKeysAndOwnerEntries) {
    Guid a{}, b{};
    // The two keys differ in their last byte only, so the comparison has to cover the whole Guid.
    b.data4[7] = 1;
    TSetBasic<Guid> set;
    EXPECT_TRUE(set.Add(a));
    EXPECT_TRUE(set.Add(b));
    EXPECT_FALSE(set.Add(b));
    EXPECT_EQ(set.Count(), 2u);

    struct Entry {
        void* key;
        unsigned uses;
    };
    THashTable<Entry> table(8);
    int x;
    bool existed;
    // FindOrAdd returns the slot of a new or existing entry and reports which it was. A new entry
    // starts with uses at 0, so two rounds give 2.
    table.At(table.FindOrAdd(&x, &existed)).uses++;
    EXPECT_FALSE(existed);
    table.At(table.FindOrAdd(&x, &existed)).uses++;
    EXPECT_TRUE(existed);
    EXPECT_EQ(table.Lookup(&x)->uses, 2u);
}

using HashTableDeathTest = TestDataHome;

TEST_F(HashTableDeathTest, AnEmptySlotHasNoEntry) {
    TSetBasic<unsigned> set;
    // Find returns an index even for a missing key, but the slot it names is empty and At refuses
    // it.
    const unsigned index = set.Find(5);
    EXPECT_ASSERTION(set.At(index), "m_table[index].hash != 0");
}
