/*
 * Checks TArray and TSortedArray: capacity steps, element lifetimes, inserting, moving, sorting
 * and printing. Arrays are changed through their methods and then compared whole, with Values
 * copying the elements into a vector. Tracked counts constructions and destructions, so a lost or
 * doubly destroyed element shows up in the totals. Several cases use a source inside the array
 * itself, which has to survive both overlap and a move of the block.
 */
#include "Core/Collections/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"

TEST(ArrayCalcGrowAlloc, FollowsTheRule) {
    struct Case {
        unsigned needed, alloc, chunk, want, chunkAfter;
    };
    const Case cases[] = {
        {5, 0, 64, 5, 64},         // first allocation is exact
        {2, 1, 64, 2, 64},         // below the chunk: doubling
        {33, 32, 64, 64, 64},
        {65, 64, 64, 128, 64},     // then chunk steps
        {129, 128, 64, 192, 64},
        {300, 128, 64, 300, 64},   // at least twice: exact
        {200, 128, 64, 256, 64},   // a chunk or more past: rounded up to the chunk
        {1025, 1024, 64, 1152, 128},  // large for its chunk: the chunk doubles first
        {2, 1, ARRAY_CHUNK_DOUBLE, 2, ARRAY_CHUNK_DOUBLE},
        {1025, 1024, ARRAY_CHUNK_DOUBLE, 2048, ARRAY_CHUNK_DOUBLE},
        {1025, 1024, 0, 2048, 0},  // a zero chunk doubles too
        {0xFFFFFFF0u, 0xFFFFFF00u, 64, 0xFFFFFFFFu, 64},  // rounding never wraps
    };
    for (const Case& c : cases) {
        // The function may raise the chunk through this pointer, so each case works on a copy and
        // checks it afterwards.
        unsigned chunk = c.chunk;
        EXPECT_EQ(ArrayCalcGrowAlloc(c.needed, c.alloc, &chunk), c.want) << c.needed << " " << c.alloc;
        EXPECT_EQ(chunk, c.chunkAfter);
    }
}

TEST(Array, GrowsBySingleAddsThroughTheChunkSteps) {
    TArray<int> array(64);
    std::vector<unsigned> capacities;
    for (int i = 0; i < 2049; ++i) {
        array.Add(i);
        if (capacities.empty() || capacities.back() != array.Alloc())
            capacities.push_back(array.Alloc());
    }
    // Capacity doubles up to the chunk of 64 and then grows by 64. At 1024, 16 times the chunk,
    // the chunk becomes 128, and at 2048 it becomes 256, so the last step goes to 2048 + 256 =
    // 2304.
    std::vector<unsigned> want = {1, 2, 4, 8, 16, 32, 64};
    for (unsigned c = 128; c <= 1024; c += 64)
        want.push_back(c);
    for (unsigned c = 1152; c <= 2048; c += 128)
        want.push_back(c);
    want.push_back(2304);
    EXPECT_EQ(capacities, want);
    EXPECT_EQ(array.Chunk(), 256u);
    for (int i = 0; i < 2049; ++i)
        ASSERT_EQ(array[i], i);

    TArray<int> doubling(ARRAY_CHUNK_DOUBLE);
    capacities.clear();
    for (int i = 0; i < 300; ++i) {
        doubling.Add(i);
        if (capacities.empty() || capacities.back() != doubling.Alloc())
            capacities.push_back(doubling.Alloc());
    }
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512}));
}

TEST(Array, SetCountAndSetAlloc) {
    TArray<uint32_t> array(64);
    array.SetCount(100);
    EXPECT_EQ(array.Alloc(), 100u);
    EXPECT_EQ(array[99], 0u);  // new plain elements are zero
    array[5] = 7;
    array.SetCount(10);
    EXPECT_EQ(array.Alloc(), 100u);  // shrinking keeps the capacity
    // Only an explicit SetAlloc gives memory back, and the elements that remain keep their values.
    array.SetAlloc(10);
    EXPECT_EQ(array.Alloc(), 10u);
    EXPECT_EQ(array[5], 7u);
    array.Free();
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Alloc(), 0u);
    EXPECT_EQ(array.Data(), nullptr);
}

namespace {

// Counts live objects and records destruction order.
struct Tracked {
    static inline int s_live = 0;
    static inline std::string s_destroyed;
    // Negative values mark objects without content: -1 is default-constructed and -2 has been
    // moved from.
    int value = -1;
    Tracked() { ++s_live; }
    explicit Tracked(int v) : value(v) { ++s_live; }
    Tracked(const Tracked& o) : value(o.value) { ++s_live; }
    Tracked(Tracked&& o) noexcept : value(o.value) {
        o.value = -2;
        ++s_live;
    }
    // Assignment leaves the live count alone, because both objects exist before and after it.
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&& o) noexcept {
        value = o.value;
        o.value = -2;
        return *this;
    }
    ~Tracked() {
        --s_live;
        // Empty and moved-from objects leave no digit, so the string lists just the elements that
        // still held a value. Values must stay below 10 to give one digit each.
        if (value >= 0)
            s_destroyed += static_cast<char>('0' + value);
    }
};

template <class T>
std::vector<int> Values(const TArray<T>& a) {
    std::vector<int> v;
    for (const T& e : a) {
        // The choice has to be made at compile time, since a Tracked does not convert to int and
        // an int has no value member.
        if constexpr (std::is_same_v<T, Tracked>)
            v.push_back(e.value);
        else
            v.push_back(e);
    }
    return v;
}

}  // namespace

TEST(Array, ObjectElementsAreMovedAndDestroyedOnce) {
    Tracked::s_live = 0;
    Tracked::s_destroyed.clear();
    {
        // The small chunk makes the block move several times during the five adds, which would
        // upset the live count if old elements were left behind.
        TArray<Tracked> array(2);
        for (int i = 0; i < 5; ++i)
            array.Add(Tracked(i));
        EXPECT_EQ(Tracked::s_live, 5);
        EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3, 4}));
        // InsertAt returns the new element, giving 0 9 1 2 3 4, and removing index 3 then takes
        // out the 2.
        array.InsertAt(1).value = 9;
        array.RemoveAt(3);
        EXPECT_EQ(Values(array), (std::vector<int>{0, 9, 1, 3, 4}));
        EXPECT_EQ(array.Pop().value, 4);
        EXPECT_EQ(Tracked::s_live, 4);
        array.Add(array[0]);  // a copy of an element that moves as the block grows
        EXPECT_EQ(Values(array), (std::vector<int>{0, 9, 1, 3, 0}));
        array.Assign(array.Data() + 1, 3);  // source inside the array
        EXPECT_EQ(Values(array), (std::vector<int>{9, 1, 3}));
        // This leaves no spare room, so the append below has to move the block while its source is
        // in it.
        array.SetAlloc(3);
        array.Append(array.Data(), 2);  // copies of elements that move as the block grows
        EXPECT_EQ(Values(array), (std::vector<int>{9, 1, 3, 9, 1}));
        EXPECT_EQ(Tracked::s_live, 5);
        array.SetCount(3);
        // Earlier removals have already written digits, so the record is cleared to catch only
        // what Free destroys.
        Tracked::s_destroyed.clear();
        array.Free();
        EXPECT_EQ(Tracked::s_destroyed, "319");  // last to first
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(Array, InsertRemoveMoveAssignOnPlainData) {
    TArray<int> array;
    for (int v : {1, 2, 3, 4, 5})
        array.Add(v);
    array.InsertAt(0) = 10;
    array.InsertAt(99) = 11;  // past the end: appends
    EXPECT_EQ(Values(array), (std::vector<int>{10, 1, 2, 3, 4, 5, 11}));
    array.RemoveAt(0);
    // The arguments are target, source and count: in 1 2 3 4 5 11 the first three elements are
    // copied over indexes 2 to 4. The count of the array does not change.
    array.Move(2, 0, 3);  // overlapping, towards the end
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 1, 2, 3, 11}));
    array.Move(0, 3, 3);  // towards the start
    EXPECT_EQ(Values(array), (std::vector<int>{2, 3, 11, 2, 3, 11}));
    array.Assign(array.Data() + 2, 3);
    EXPECT_EQ(Values(array), (std::vector<int>{11, 2, 3}));
    const int fresh[] = {7, 8};
    array.Assign(fresh, 2);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 8}));
    EXPECT_EQ(array.Top(), 8);
    // Appending copies, also from inside the array while its block grows.
    array.Append(fresh, 0);
    array.Append(fresh, 2);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 8, 7, 8}));
    array.SetAlloc(array.Count());
    array.Append(array.Data() + 1, 3);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 8, 7, 8, 8, 7, 8}));
    array.SetCount(2);

    TArray<int> copy(array);
    copy.Add(9);
    // The copy has a block of its own, so adding to it leaves the source at two elements.
    EXPECT_EQ(array.Count(), 2u);
    TArray<int> moved(std::move(copy));
    EXPECT_EQ(Values(moved), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(copy.Count(), 0u);
}

TEST(Array, SortsUnsignedValues) {
    std::mt19937 random(7);
    for (unsigned count : {0u, 1u, 2u, 3u, 17u, 1000u, 5000u}) {
        // A range of 3 gives long runs of equal values, while the large range gives mostly
        // different ones.
        for (unsigned range : {3u, 1000000u}) {
            TArray<uint32_t> array;
            std::vector<uint32_t> expected;
            for (unsigned i = 0; i < count; ++i) {
                const uint32_t v = random() % range;
                array.Add(v);
                expected.push_back(v);
            }
            array.Sort();
            std::sort(expected.begin(), expected.end());
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), array.begin())) << count << " " << range;
        }
    }
    TArray<uint32_t> sorted;  // already ordered and reversed inputs
    for (uint32_t i = 0; i < 4096; ++i)
        sorted.Add(4096 - i);
    sorted.Sort();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(Array, SortedArrayFindsAndInserts) {
    TSortedArray<int> sorted;
    for (uint32_t key : {30u, 10u, 20u, 10u}) {
        unsigned index;
        // Find sets the index even when the key is missing. It is the place where the key has to
        // go, and inserting anywhere else would break the order that later searches rely on.
        sorted.Find(key, &index);
        // The right side of the assignment is evaluated before the insertion, so the value is the
        // old count: 30 gets 0, the first 10 gets 1, 20 gets 2 and the second 10 gets 3.
        sorted.InsertAt(index, key).value = static_cast<int>(sorted.Count());
    }
    ASSERT_EQ(sorted.Count(), 4u);
    EXPECT_EQ(sorted[0].key, 10u);
    EXPECT_EQ(sorted[0].value, 3);  // the later 10 goes before the earlier one
    EXPECT_EQ(sorted[3].key, 30u);
    unsigned index;
    EXPECT_EQ(sorted.Find(25, &index), nullptr);
    EXPECT_EQ(index, 3u);
    ASSERT_NE(sorted.Find(20), nullptr);
    EXPECT_EQ(sorted.Find(20)->value, 2);
    sorted.RemoveAt(0);
    EXPECT_EQ(sorted[0].value, 1);
}

TEST(Array, AppendPrintfKeepsATerminatorLast) {
    TArray<char> text;
    text.AppendPrintf("%s=%d", "a", 1);
    // The new text starts on the old terminator, so the two parts join into one string of five
    // characters and a single terminator.
    text.AppendPrintf(";%s", "b");
    EXPECT_STREQ(text.Data(), "a=1;b");
    EXPECT_EQ(text.Count(), 6u);
    EXPECT_EQ(text.Top(), 0);

    TArray<char16_t> wide;
    const std::u16string big(300, u'x');
    wide.AppendPrintf(u"%s", big.c_str());
    EXPECT_EQ(wide.Count(), 301u);
    EXPECT_EQ(wide.Alloc(), 512u);  // rooms of 128, 256, then 512
    wide.AppendPrintf(u"%.3s", wide.Data());  // an argument inside the array itself
    EXPECT_EQ(std::u16string(wide.Data()), big + u"xxx");
}

using ArrayDeathTest = TestDataHome;

TEST_F(ArrayDeathTest, IndexAndCountChecks) {
    TArray<int> array;
    // Pop and Top come before the Add because they need an empty array. With one element, index 1
    // is already out of range, the capacity cannot drop to 0, and a move from index 1 would read
    // past the end.
    EXPECT_ASSERTION(array.Pop(), "(this->m_count)");
    EXPECT_ASSERTION(array.Top(), "m_count");
    array.Add(1);
    EXPECT_ASSERTION(array[1], "index < m_count");
    EXPECT_ASSERTION(array.SetAlloc(0), "newAlloc >= m_count");
    EXPECT_ASSERTION(array.Move(0, 1, 1), "sourceIndex + count <= (this->m_count)");
}
