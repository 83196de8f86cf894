#include "Services/TagMatching/TagMatching.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

using TagMatching::CTagSet;
using TagMatching::CTagSetIndex;

std::set<CTagSet*> SetsFor(CTagSetIndex& index, uint32_t tag) {
    std::set<CTagSet*> out;
    unsigned cursor = 0;
    while (CTagSet* s = index.NextSetForTag(tag, &cursor))
        out.insert(s);
    return out;
}

struct Counter : TagMatching::ITagSetNotify {
    std::vector<int> events;
    void OnTagAdded(CTagSet*, uint32_t tag) override { events.push_back(int(tag)); }
    void OnTagRemoved(CTagSet*, uint32_t tag) override { events.push_back(-int(tag)); }
};

TEST(TagMatching, IndexFollowsTheSets) {
    CTagSet a, b;
    a.AddTag(1);
    a.AddTag(2);
    b.AddTag(2);
    CTagSetIndex index;
    index.Register(&a);
    index.Register(&b);
    EXPECT_EQ(SetsFor(index, 2), (std::set<CTagSet*>{&a, &b}));
    EXPECT_EQ(SetsFor(index, 1), (std::set<CTagSet*>{&a}));
    EXPECT_TRUE(SetsFor(index, 99).empty());

    Counter counter;
    a.Listeners().Add(&counter);
    a.AddTag(1);  // already there: nobody hears of it
    a.AddTag(3);
    EXPECT_EQ(counter.events, std::vector<int>{3});
    EXPECT_EQ(SetsFor(index, 3), (std::set<CTagSet*>{&a}));

    // The last set of a tag leaves by losing the tag: the empty entry stays.
    a.RemoveTag(1);
    EXPECT_TRUE(SetsFor(index, 1).empty());
    EXPECT_EQ(index.TagCount(), 3u);
    index.Unregister(&a);
    EXPECT_EQ(index.TagCount(), 2u);  // tag 3 went, tag 2 still holds b, tag 1 stays empty
    EXPECT_EQ(SetsFor(index, 2), (std::set<CTagSet*>{&b}));
    a.AddTag(7);  // no longer indexed
    EXPECT_TRUE(SetsFor(index, 7).empty());
    index.Unregister(&b);
    a.Listeners().Remove(&counter);
}

TEST(TagMatching, AssignmentCopiesTagsAndTellsListeners) {
    CTagSet a, b;
    a.AddTag(1);
    a.AddTag(2);
    b.AddTag(2);
    b.AddTag(5);
    CTagSetIndex index;
    index.Register(&b);
    b = a;
    EXPECT_TRUE(b.HasTag(1) && b.HasTag(2) && !b.HasTag(5));
    EXPECT_EQ(SetsFor(index, 1), (std::set<CTagSet*>{&b}));
    EXPECT_TRUE(SetsFor(index, 5).empty());
    EXPECT_FALSE(a.Listeners().IsRegistered(&index));
    index.Unregister(&b);
}

TEST(TagMatching, ManySetsUnderOneTag) {
    std::vector<CTagSet> sets(40);
    CTagSetIndex index;
    for (CTagSet& s : sets) {
        s.AddTag(9);
        index.Register(&s);
    }
    EXPECT_EQ(SetsFor(index, 9).size(), 40u);
    for (CTagSet& s : sets)
        index.Unregister(&s);
    EXPECT_EQ(index.TagCount(), 0u);
}

class TagMatchingAssert : public TestDataHome {};

TEST_F(TagMatchingAssert, RegisteringTwiceIsAMistake) {
    EXPECT_ASSERTION(
        {
            CTagSet a;
            a.AddTag(1);
            CTagSetIndex index;
            index.Register(&a);
            index.Register(&a);
        },
        "!m_setsByTag[tag].Contains(tagSet)");
}

}  // namespace
