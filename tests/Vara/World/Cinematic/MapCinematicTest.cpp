// Map cinematics through messages 767 and 768: the cache, its sectors
// against the reveal set, a second 767 of a cached id, and the end of a
// server-started cinematic.

#include <gtest/gtest.h>

#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Cinematic/MapCinematicMsg.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Besides id and value, a line keeps the group count and whether the sectors counted as known at
// the moment of the start.
class CCinematicRecorder : public MapCinematic::ICinematicNotify, public CTestLines {
public:
    void OnCinematicStarted(const MapCinematic::CCinematic* c, uint32_t value) override {
        lines.push_back("started " + std::to_string(c->GetId()) + " value " + std::to_string(value) + " groups " +
                        std::to_string(c->GetGroupCount()) + (c->AreSectorsKnown() ? " known" : " unknown"));
    }
};

// The pack holds sector records 12 and 40 alone. A cinematic that names another sector, such as
// 41, therefore meets one without a record.
class MapCinematicTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(46);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (uint32_t id : {12u, 40u}) {
            const Guid guid = MakeGuid(id);
            pack.AddStandardRecord(46, global, &guid, 0, id, u"Sector", nullptr);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        // Added after the load, and removed again in TearDown before the recorder is destroyed.
        MapCinematicContext()->AddListener(&m_recorder);
    }
    void TearDown() override {
        MapCinematicContext()->RemoveListener(&m_recorder);
        WorldContextTest::TearDown();
    }
    // One group "G" of one object at (1.5, -2) with key ids 0 and 9; the sectors.
    static std::string Cinematic(uint32_t id, uint32_t value, const std::vector<uint16_t>& sectors,
                                 uint16_t value2 = 3) {
        MsgPeerWriter w(767);
        w.Packed(id).Packed(value).Byte(1);
        // The ids 0 and 9 differ so that a mix-up of the two shows; the test expects 9 in keyIdB.
        w.String(u"G").Packed(0).Packed(9).Qword(0).Qword(0x0102030405060708ull).Byte(1);
        // The position goes out as raw float bits: 0x3FC00000 is 1.5 and 0xC0000000 is -2.
        w.Packed(4).Packed(5).String(u"Obj").Dword(0x3FC00000).Dword(0xC0000000);
        // The count is a single byte, so the list may hold 255 sectors at most.
        w.Byte(static_cast<uint8_t>(sectors.size()));
        for (uint16_t sector : sectors)
            w.Word(sector);
        return w.Word(value2);
    }
    CCinematicRecorder m_recorder;
};

// Follows server cinematics from message to end. Unlike a client's show, number 8 starts although
// 7 is still showing.
TEST_F(MapCinematicTest, AServerCinematicIsCachedStartedAndAnsweredWhenItEnds) {
    // Reveals sector 12 and leaves 40 hidden. So 7, which needs 12, is known, while 8, which needs
    // both, is not.
    ASSERT_TRUE(Feed(MsgPeerWriter(954).Byte(1).Packed(12)));
    ASSERT_TRUE(Feed(Cinematic(7, 100, {12}) + Cinematic(8, 0, {12, 40})));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"started 7 value 100 groups 1 known",
                                                          "started 8 value 0 groups 1 unknown"}));
    const MapCinematic::CCinematic* cinematic = MapCinematicContext()->FindCinematic(7);
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(cinematic->GetValue2(), 3u);
    const MapCinematic::CGroup* group = cinematic->GetGroup(0);
    EXPECT_EQ(std::u16string(group->name.Str()), u"G");
    EXPECT_EQ(group->keyIdB, 9u);
    ASSERT_EQ(group->objects.Count(), 1u);
    EXPECT_EQ(std::u16string(group->objects[0]->name.Str()), u"Obj");
    EXPECT_EQ(group->objects[0]->word2, 5u);
    EXPECT_FLOAT_EQ(group->objects[0]->continent[0], 1.5f);
    EXPECT_FLOAT_EQ(group->objects[0]->continent[1], -2.0f);
    // The second flag marks a start by the server; a client's show sets the first one alone.
    EXPECT_EQ(MapCinematicContext()->GetFlags(), uint32_t(MapCinematic::CINEMATIC_SHOWING |
                                                          MapCinematic::CINEMATIC_FROM_SERVER));
    // Clears both flags but keeps the cache, so the 768 below can still start 8 again.
    MapCinematicContext()->OnCinematicFinished(7);
    EXPECT_EQ(MapCinematicContext()->GetFlags(), 0u);
    // Repeated by id; an unknown id is dropped.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(768).Packed(8).Packed(2).Bytes() +
                                                  MsgPeerWriter(768).Packed(99).Packed(2).Bytes())); }),
              1u);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"started 8 value 2 groups 1 unknown"}));
    MapCinematicContext()->OnMapLeave();
    EXPECT_EQ(MapCinematicContext()->FindCinematic(8), nullptr);
}

// The second message differs from the first in value, sectors and last word, which shows what is
// taken from it: the value alone.
TEST_F(MapCinematicTest, ASecondCinematicOfACachedIdKeepsTheCachedOneAndALineSaysSo) {
    // An empty sector list counts as known, since nothing in it can be hidden.
    ASSERT_TRUE(Feed(Cinematic(7, 1, {}, 3)));
    const MapCinematic::CCinematic* cached = MapCinematicContext()->FindCinematic(7);
    // Throws away the lines so far, so that the search below sees what the second message logged.
    m_log.Take();
    ASSERT_TRUE(Feed(Cinematic(7, 2, {12}, 4)));
    EXPECT_EQ(MapCinematicContext()->FindCinematic(7), cached);
    EXPECT_EQ(cached->GetValue2(), 3u);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("map cinematic 7: already cached; the cached one is kept") != std::string::npos;
    EXPECT_TRUE(logged);
    // Sector 12 is not revealed in this test, so "known" in the second line proves that the empty
    // list of the cached cinematic stayed.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"started 7 value 1 groups 1 known",
                                                          "started 7 value 2 groups 1 known"}));
    // A sector without a record is dropped from the list with a data-check line.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Cinematic(9, 0, {41}))); }), 1u);
    // Losing its one sector does not turn this into the empty list of cinematic 7: the sectors
    // stay unknown.
    EXPECT_FALSE(MapCinematicContext()->FindCinematic(9)->AreSectorsKnown());
    MapCinematicContext()->OnMapLeave();
}

}  // namespace
