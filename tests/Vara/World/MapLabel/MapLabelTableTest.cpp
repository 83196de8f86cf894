// The map label table through message 199: entries stored in order, one of
// an id already there replaced whole, empty lists and absent ids; the
// table's bound; and the movement events' dispatcher of each thread.

#include <bit>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Vara/World/MapLabel/MapLabelTable.h"
#include "Vara/World/MoveEvent/MoveEventSlot.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

struct SentLabel {
    uint32_t id;
    std::u16string name;
    float x, y;
    std::vector<uint32_t> a, b;
};

std::string Msg199(const std::vector<SentLabel>& labels) {
    MsgPeerWriter w(199);
    w.Byte(static_cast<uint8_t>(labels.size()));
    for (const SentLabel& l : labels) {
        w.Packed(l.id).String(l.name).Dword(std::bit_cast<uint32_t>(l.x)).Dword(std::bit_cast<uint32_t>(l.y));
        w.Byte(static_cast<uint8_t>(l.a.size()));
        for (uint32_t id : l.a)
            w.Packed(id);
        w.Byte(static_cast<uint8_t>(l.b.size()));
        for (uint32_t id : l.b)
            w.Packed(id);
    }
    return w;
}

std::vector<uint32_t> LabelListA(uint32_t id) {
    TArray<uint32_t> out;
    MapLabelTableGet()->GetListA(&out, id);
    return {out.begin(), out.end()};
}
std::vector<uint32_t> LabelListB(uint32_t id) {
    TArray<uint32_t> out;
    MapLabelTableGet()->GetListB(&out, id);
    return {out.begin(), out.end()};
}
std::u16string LabelName(uint32_t id) {
    const char16_t* name = MapLabelTableGet()->GetName(id);
    return name ? name : u"(null)";
}

using MapLabelTest = WorldContextTest;

TEST_F(MapLabelTest, EntriesAreStoredInOrderAndASecondOfAnIdReplacesNamePositionAndBothLists) {
    ASSERT_TRUE(Feed(Msg199({{7, u"Mill", 100.5f, -20.0f, {1, 2, 3}, {9}}, {8, u"Ford", 1, 2, {}, {}}})));
    EXPECT_EQ(LabelName(7), u"Mill");
    EXPECT_EQ(LabelListA(7), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(LabelListB(7), (std::vector<uint32_t>{9}));
    const float* at = MapLabelTableGet()->GetPosition(7);
    ASSERT_TRUE(at);
    EXPECT_EQ(at[0], 100.5f);
    EXPECT_EQ(at[1], -20.0f);
    // Empty lists as sent give empty lists.
    EXPECT_EQ(LabelName(8), u"Ford");
    EXPECT_TRUE(LabelListA(8).empty());
    EXPECT_TRUE(LabelListB(8).empty());

    // The same id twice in one message: the later one stands, and an empty
    // list now empties what was stored.
    ASSERT_TRUE(Feed(Msg199({{7, u"Old mill", 0, 0, {4}, {}}, {7, u"Burnt mill", 5, 6, {}, {1, 2, 3, 4, 5}}})));
    EXPECT_EQ(MapLabelTableGet()->Count(), 2u);
    EXPECT_EQ(LabelName(7), u"Burnt mill");
    EXPECT_TRUE(LabelListA(7).empty());
    EXPECT_EQ(LabelListB(7), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(MapLabelTableGet()->GetPosition(7)[0], 5.0f);
}

TEST_F(MapLabelTest, AnIdNotInTheTableHasNoNameNoPositionAndEmptyLists) {
    ASSERT_TRUE(Feed(Msg199({{7, u"Mill", 1, 2, {1}, {2}}})));
    EXPECT_EQ(LabelName(70), u"(null)");
    EXPECT_EQ(MapLabelTableGet()->GetPosition(70), nullptr);
    // The caller's array is emptied, not appended to.
    TArray<uint32_t> out;
    out.Add(5);
    MapLabelTableGet()->GetListA(&out, 70);
    EXPECT_EQ(out.Count(), 0u);
}

// The server can send new ids without end; the table keeps a bound and
// refuses only new ids past it (logged), still replacing those it has.
TEST_F(MapLabelTest, PastItsBoundTheTableRefusesNewIdsAndStillReplacesItsOwn) {
    CMapLabelTable* table = MapLabelTableGet();
    const float at[2] = {0, 0};
    for (uint32_t id = 1; id < MAP_LABEL_ENTRIES_MAX; ++id)
        ASSERT_TRUE(table->Set(id, u"x", at, 0, nullptr, 0, nullptr));
    const uint32_t drops = DropsDuring([&] {
        ASSERT_TRUE(Feed(Msg199({{MAP_LABEL_ENTRIES_MAX, u"last", 0, 0, {}, {}},
                                 {MAP_LABEL_ENTRIES_MAX + 1, u"over", 0, 0, {}, {}},
                                 {1, u"first again", 0, 0, {3}, {}}})));
    });
    EXPECT_EQ(drops, 1u);
    EXPECT_EQ(table->Count(), MAP_LABEL_ENTRIES_MAX);
    EXPECT_EQ(LabelName(MAP_LABEL_ENTRIES_MAX), u"last");
    EXPECT_EQ(LabelName(MAP_LABEL_ENTRIES_MAX + 1), u"(null)");
    EXPECT_EQ(LabelName(1), u"first again");
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("m_entries.Count() < MAP_LABEL_ENTRIES_MAX") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A thread's property context makes its own dispatcher; a context made
// without the creators has none.
TEST(MoveEventSlotTest, EachClientThreadsContextHasADispatcherOfItsOwn) {
    WorldContextTest::StartWorldContexts();
    PropContext* contexts[2] = {};
    CMovementEventDispatcher* dispatchers[2] = {};
    bool emptyBefore[2] = {};
    auto run = [&](unsigned i) {
        PropContext* bare = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
        PropContextSet(bare);
        emptyBefore[i] = MovementEventDispatcherGet() == nullptr;
        PropContextSet(nullptr);
        PropContextDestroy(bare);
        contexts[i] = PropContextCreate(0);
        PropContextSet(contexts[i]);
        dispatchers[i] = MovementEventDispatcherGet();
        PropContextSet(nullptr);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_TRUE(emptyBefore[i]);
        ASSERT_TRUE(dispatchers[i]);
    }
    EXPECT_NE(dispatchers[0], dispatchers[1]);
    EXPECT_NE(dispatchers[0]->GetDispatcher(), dispatchers[1]->GetDispatcher());
    for (PropContext* context : contexts)
        PropContextDestroy(context);
}

}  // namespace
