/*
 * Exercises the category registry, its lazily registered tree, the per-category counters and the
 * visitor walk. The registry belongs to the whole process and keeps its entries between tests, so
 * checks compare with a count taken earlier or need a category that nothing has registered yet.
 * CRecorder flattens a walk into a list to examine afterwards, and CTestCategory adds descriptors
 * whose parent and counters the test chooses. Ids follow the order of first access, which also
 * fixes the order of siblings in a walk.
 */
#include "Core/Platform/Common/MemCategory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/Support/TestDataHome.h"

namespace {

struct Visited {
    std::string name;
    int id;
    int parentId;
    unsigned depth;
};

class CRecorder final : public IMemCategoryVisitor {
public:
    void Visit(const char16_t* name, int id, int parentId, const MemStats*, unsigned depth) override {
        visited.push_back({TestNarrow(name), id, parentId, depth});
    }
    std::vector<Visited> visited;
};

// A descriptor of the test's own under a chosen parent, with or without counters.
class CTestCategory final : public MemCategory {
public:
    CTestCategory(const char16_t* name, MemCategory* parent, bool counted)
        : m_name(name), m_parent(parent), m_counted(counted) {}
    const char16_t* Name() const override { return m_name; }
    // Registers the parent before handing it out, so a caller can use the parent's id at once.
    // Registration thus climbs the tree only when someone asks for the parent.
    MemCategory* Parent() const override {
        if (m_parent)
            m_parent->Access();
        return m_parent;
    }
    // A null result marks a category without counters, which the walk skips along with everything
    // below it.
    MemStats* Stats() const override { return m_counted ? &m_stats : nullptr; }

private:
    const char16_t* m_name;
    MemCategory* m_parent;
    bool m_counted;
    mutable MemStats m_stats;
};

}  // namespace

TEST(MemCategory, GetterRegistersOnceAndKeepsItsId) {
    const int before = MemCategoryRegistryGet()->Count();
    const int id = MemCategoryGetWorldMap();
    EXPECT_EQ(MemCategoryGetWorldMap(), id);
    // An earlier test may have registered the category already, so the count grows by one or not
    // at all.
    EXPECT_LE(MemCategoryRegistryGet()->Count(), before + 1);
    EXPECT_EQ(MemCategoryRegistryGet()->Get(id), MemCategoryGetStatic(MEM_CATEGORY_STATIC_WorldMap));
    EXPECT_EQ(TestNarrow(MemCategoryRegistryGet()->Get(id)->Name()), "World Map");
    EXPECT_EQ(TestNarrow(MemCategoryGetStatic(MEM_CATEGORY_STATIC_IO)->Name()), "I/O");
}

TEST(MemCategory, ParentRegistersOnlyWhenAsked) {
    MemCategory* parent = MemCategoryGetStatic(MEM_CATEGORY_STATIC_CompositeTex);
    // Holds only while nothing earlier in the process has registered this category; the later
    // checks mean nothing otherwise.
    ASSERT_FALSE(parent->IsConstructed());
    const int child = MemCategoryGetCompositeTexPool();
    EXPECT_FALSE(parent->IsConstructed());
    EXPECT_EQ(parent->Id(), MEM_CATEGORY_INVALID);

    EXPECT_EQ(MemCategoryRegistryGet()->Get(child)->Parent(), parent);
    EXPECT_TRUE(parent->IsConstructed());
    // Ids follow registration order, so a parent registered after its child has the higher id.
    // Code must not assume that parents come first.
    EXPECT_GT(parent->Id(), child);
}

TEST(MemCategory, CountersAreThePairOfTheCategoryItselfOnly) {
    const int id = MemCategoryGetGrStreak();
    MemStats* stats = MemCategoryGetStatic(MEM_CATEGORY_STATIC_GrStreak)->Stats();
    MemStats* parent = MemCategoryGetStatic(MEM_CATEGORY_STATIC_Gr)->Stats();
    const uint32_t parentBytes = parent->Bytes();
    MemCategoryCountAlloc(100, id);
    MemCategoryCountAlloc(28, id);
    // 100 + 28 gives 128 bytes in 2 blocks. These are absolute values, so this category must start
    // at zero, unlike the parent.
    EXPECT_EQ(stats->Bytes(), 128u);
    EXPECT_EQ(stats->Blocks(), 2u);
    EXPECT_EQ(parent->Bytes(), parentBytes);
    MemCategoryCountFree(100, id);
    MemCategoryCountFree(28, id);
    EXPECT_EQ(stats->Bytes(), 0u);
    EXPECT_EQ(stats->Blocks(), 0u);

    MemStats sum;
    MemStats pair;
    pair.Add(5, 1);
    sum += pair;
    sum += pair;
    EXPECT_EQ(sum.Bytes(), 10u);
    EXPECT_EQ(sum.Blocks(), 2u);
}

TEST(MemCategory, WalkIsDepthFirstWithSiblingsInIdOrder) {
    MemStartup();
    CRecorder recorder;
    MemCategoryVisit(MemCategoryGetRoot(), &recorder, 0);
    ASSERT_FALSE(recorder.visited.empty());
    EXPECT_EQ(recorder.visited[0].name, "Root");
    EXPECT_EQ(recorder.visited[0].depth, 0u);
    EXPECT_EQ(recorder.visited[0].parentId, MEM_CATEGORY_INVALID);

    // Every entry hangs under the one open at the depth above it, and siblings
    // come in id order.
    std::vector<int> path;
    // Indexed by parent id; -1 lies below every registered id, so a parent's first child passes
    // the comparison.
    std::vector<int> lastChild(MemCategoryRegistryGet()->Count() + 1, -1);
    for (const Visited& v : recorder.visited) {
        ASSERT_LE(v.depth, path.size()) << v.name;
        // Cuts the path back to the ancestors of this entry. With three ids open and an entry at
        // depth 1, only the root's id stays and back() is the expected parent.
        path.resize(v.depth);
        if (v.depth) {
            EXPECT_EQ(v.parentId, path.back()) << v.name;
            EXPECT_GT(v.id, lastChild[path.back()]) << v.name;
            lastChild[path.back()] = v.id;
        }
        path.push_back(v.id);
    }

    // The whole "Art Assets" subtree comes before the next child of "Root".
    size_t art = 0;
    while (art < recorder.visited.size() && recorder.visited[art].name != "Art Assets")
        ++art;
    ASSERT_LT(art, recorder.visited.size());
    size_t end = art + 1;
    while (end < recorder.visited.size() && recorder.visited[end].depth > 1)
        ++end;
    bool sawTerrainTex = false;
    for (size_t i = art; i < end; ++i)
        sawTerrainTex |= recorder.visited[i].name == "Terrain Tex";
    EXPECT_TRUE(sawTerrainTex);
}

TEST(MemCategory, CategoryWithoutCountersIsHiddenWithItsChildren) {
    // Static, because the registry hands back pointers to registered descriptors and outlives this
    // test.
    static CTestCategory hidden(u"Test Hidden", MemCategoryGetStatic(MEM_CATEGORY_STATIC_Root), false);
    static CTestCategory below(u"Test Below Hidden", &hidden, true);
    static CTestCategory shown(u"Test Shown", MemCategoryGetStatic(MEM_CATEGORY_STATIC_Root), true);
    // Only the child is accessed here; the hidden parent registers when its child is asked for
    // Parent().
    below.Access();
    shown.Access();
    CRecorder recorder;
    MemCategoryVisitAll(&recorder);
    std::vector<std::string> names;
    for (const Visited& v : recorder.visited)
        names.push_back(v.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Test Shown"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Test Hidden"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Test Below Hidden"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "VRAM"), names.end());
}

TEST(MemCategory, StandardListRegistersEveryEntryOnce) {
    MemStartup();
    const int count = MemCategoryRegistryGet()->Count();
    MemStartup();
    EXPECT_EQ(MemCategoryRegistryGet()->Count(), count);
    for (MemCategoryStatic c : {MEM_CATEGORY_STATIC_Subheaps, MEM_CATEGORY_STATIC_PropPackfile,
                                MEM_CATEGORY_STATIC_IO, MEM_CATEGORY_STATIC_ModelProgrammer})
        EXPECT_TRUE(MemCategoryGetStatic(c)->IsConstructed()) << c;
}

TEST(MemCategoryDeathTest, UnregisteredIdIsAnAssertion) {
    EXPECT_EXIT(MemCategoryRegistryGet()->Get(MEM_CATEGORY_INVALID), testing::ExitedWithCode(1), "");
    // This id is below MEM_CATEGORIES but has no category registered, so a range check alone would
    // not catch it.
    EXPECT_EXIT(MemCategoryRegistryGet()->Get(CMemCategoryRegistry::MEM_CATEGORIES - 1), testing::ExitedWithCode(1),
                "");
}
