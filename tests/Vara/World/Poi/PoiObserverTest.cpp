// The shrine markers: the observers a map's load makes from its
// continent's layout (a god shrine and two unlock points), their states as
// the unlock set, the shrine's registration and its active flag change, the
// markers they keep, and what another map of the same or another continent
// does to them.

#include <gtest/gtest.h>

#include <bit>

#include "Vara/World/Config/CfgTableInt.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Poi/PoiObserver.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

namespace MS = MapLayoutSchema;
using MarkerClient::CMarker;

MarkerClient::MarkerDef s_shrineDefs[4] = {{500, nullptr, u"unlock0.tex", 0, 0, false},
                                     {501, nullptr, u"unlock1.tex", 0, 0, false},
                                     {600, nullptr, u"god0.tex", 0, 0, false},
                                     {601, nullptr, u"god1.tex", 0, 0, false}};
const MarkerClient::MarkerDef* FindShrineDef(uint32_t id) {
    for (const MarkerClient::MarkerDef& def : s_shrineDefs)
        if (def.id == id)
            return &def;
    return nullptr;
}

class CShrineMarkerRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override { lines.push_back("added " + Describe(m)); }
    void OnMarkerRemoved(CMarker* m) override { lines.push_back("removed " + Describe(m)); }
    static std::string Describe(const CMarker* m) {
        return std::to_string(m->GetMarkerDef()->id) + " at " + std::to_string(static_cast<int>(m->GetPosition().x)) + " " +
               std::to_string(static_cast<int>(m->GetPosition().y)) + (m->GetText() ? " with text" : "");
    }
};

// Maps 10 and 11 on one continent, 20 on another. Map 10's layout holds a
// god shrine of shrine 1 (texts 71 for state 1, 70 for state 0), unlock
// point 2 governed by shrine 1 (markers 500 and 501), and unlock point 3
// without an unlock record.
class PoiObserverTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        for (uint32_t type : {PoiSchema::CONTENT_TYPE_POI, PoiSchema::CONTENT_TYPE_TEAM, MARKER_TYPE})
            pack.SetStandardTypeInfo(type);
        for (uint32_t map : {10u, 11u, 20u})
            writer.AddMap(map, 1, 5);
        const uint32_t m10 = writer.AddLayoutMap({10, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0,
                                                  {{2, 200, 100}, {3, 300, 100}, {2, 250, 100}}});
        const uint32_t m11 = writer.AddLayoutMap({11, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}});
        const uint32_t m20 = writer.AddLayoutMap({20, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m10, m11})})});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m20})})});
        auto marker = [&](uint32_t dataId, const Guid* guid) {
            return pack.RecordOffset(pack.AddStandardRecord(MARKER_TYPE, 0, guid, 0, dataId, nullptr, nullptr));
        };
        const Guid god0 = CfgTableRowGuid(342), god1 = CfgTableRowGuid(343);
        marker(600, &god0);
        marker(601, &god1);
        const uint32_t unlock0 = marker(500, nullptr), unlock1 = marker(501, nullptr);
        uint32_t shrine = 0;
        for (uint32_t id : {1u, 2u, 3u}) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, &guid, 0, id,
                                                                          nullptr, nullptr, PoiSchema::POI_BYTES));
            pack.SetU32(poi + PoiSchema::POI_TYPE, id == 1 ? PoiSchema::TYPE_RES_SHRINE : PoiSchema::TYPE_UNLOCK);
            pack.SetLocalSlot(poi + PoiSchema::POI_MAP, writer.MapOffset(10));
            if (id == 1)
                shrine = poi;
            if (id == 2) {
                const uint32_t unlock = pack.AddBytes(PoiSchema::UNLOCK_BYTES);
                pack.SetLocalSlot(unlock + PoiSchema::UNLOCK_MARKER_0, unlock0);
                pack.SetLocalSlot(unlock + PoiSchema::UNLOCK_MARKER_1, unlock1);
                pack.SetLocalSlot(unlock + PoiSchema::UNLOCK_SHRINE, shrine);
                pack.SetLocalSlot(poi + PoiSchema::POI_UNLOCK, unlock);
            }
        }
        const Guid team = ContentArchiveTest::MakeGuid(0x3209);
        pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_TEAM, 0, &team, 9, 0, nullptr, nullptr);
        const uint32_t god = writer.AddLayoutList(m10, MS::MAP_GOD_SHRINES, MS::MAP_GOD_SHRINE_COUNT,
                                                  MS::GOD_SHRINE_BYTES, 2);
        for (uint32_t entry : {god, god + MS::GOD_SHRINE_BYTES}) {  // the second repeats the first
            const float at[3] = {100, 100, 5};
            writer.SetFloats(entry + MS::GOD_SHRINE_POSITION, at, 3);
            pack.SetLocalSlot(entry + MS::GOD_SHRINE_POI, shrine);
            pack.SetU32(entry + MS::GOD_SHRINE_TEXT_1, 71);
            pack.SetU32(entry + MS::GOD_SHRINE_TEXT_0, 70);
        }
        Load(writer);
        MkrCliSetDefFinder(&FindShrineDef);
        MarkerClientContext()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        MarkerClientContext()->RemoveNotify(&m_recorder);
        PoiClientContext()->SetMap(0);
        PoiClientContext()->Reset();
        MarkerClientContext()->Reset();
        MkrCliSetDefFinder(nullptr);
        MapLayoutTest::TearDown();
    }
    static constexpr uint32_t MARKER_TYPE = 241;
    static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
    static std::string Register(uint32_t id, uint8_t flags) {
        return MsgPeerWriter(880).Packed(id).Dword(Bits(100)).Dword(Bits(900)).Dword(Bits(0)).Dword(0).Packed(9).Byte(
            flags);
    }
    static std::string Unlocks(uint32_t word) { return MsgPeerWriter(881).Word(1).Packed(word); }
    static std::string Active(uint32_t id, uint8_t on) { return MsgPeerWriter(882).Packed(id).Byte(on); }
    static std::vector<uint32_t> States() {
        std::vector<uint32_t> states;
        for (unsigned i = 0; i < PoiClientContext()->GetObserverCount(); ++i)
            states.push_back(PoiClientContext()->GetObserver(i)->GetState());
        return states;
    }
    CShrineMarkerRecorder m_recorder;
};

TEST_F(PoiObserverTest, ShrineMarkersFollowTheUnlocksTheShrineAndItsActiveFlag) {
    EnterMap(10);
    PoiClientContext()->SetMap(10);
    // One god shrine and two unlock points (the repeated entries are one),
    // all locked: no marker.
    EXPECT_EQ(States(), (std::vector<uint32_t>{2, 2, 2}));
    EXPECT_TRUE(m_recorder.Take().empty());

    // Unlocked before the shrine is registered: the god shrine shows its
    // state-1 marker with its text, point 2 its state-0 marker; point 3 has
    // no unlock record, so no marker.
    ASSERT_TRUE(Feed(Unlocks((1u << 1) | (1u << 2) | (1u << 3))));
    EXPECT_EQ(States(), (std::vector<uint32_t>{1, 0, 0}));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 601 at 100 900 with text", "added 500 at 200 900"}));

    // The server registers the shrine usable: nothing changes; inactive: both markers change.
    ASSERT_TRUE(Feed(Register(1, 3)));
    EXPECT_TRUE(m_recorder.Take().empty());
    ASSERT_TRUE(Feed(Active(1, 0)));
    EXPECT_EQ(States(), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"removed 601 at 100 900 with text",
                                                           "added 600 at 100 900 with text", "removed 500 at 200 900",
                                                           "added 501 at 200 900"}));

    // Another map of the continent keeps the observers and their markers.
    const PointOfInterestClient::CResShrineObserver* first = PoiClientContext()->GetObserver(0);
    PoiClientContext()->SetMap(11);
    EXPECT_EQ(PoiClientContext()->GetObserver(0), first);
    EXPECT_TRUE(m_recorder.Take().empty());
    // A map of another continent takes them and their markers away.
    PoiClientContext()->SetMap(20);
    EXPECT_EQ(PoiClientContext()->GetObserverCount(), 0u);
    EXPECT_EQ(m_recorder.Take(),
              (std::vector<std::string>{"removed 600 at 100 900 with text", "removed 501 at 200 900"}));
}

TEST_F(PoiObserverTest, AResetForgetsTheStatesAndAMarkerResetLeavesNothingToRemove) {
    EnterMap(10);
    PoiClientContext()->SetMap(10);
    ASSERT_TRUE(Feed(Unlocks((1u << 1) | (1u << 2))));
    m_recorder.Take();
    // The marker context drops its markers; the observers' later changes
    // must not touch what they held.
    MarkerClientContext()->Reset();
    ASSERT_TRUE(Feed(Register(1, 1)));  // active, not available: not usable
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 600 at 100 900 with text", "added 501 at 200 900"}));
    PoiClientContext()->Reset();
    EXPECT_EQ(States(), (std::vector<uint32_t>{3, 3, 3}));
    PoiClientContext()->SetMap(10);  // the same continent: a refresh
    EXPECT_EQ(States(), (std::vector<uint32_t>{2, 2, 2}));
}

TEST_F(PoiObserverTest, PointNamesAskTheWvwContextForAnObjective) {
    const void* unlock = ContentContext()->GetPointOfInterestDef(2);
    ASSERT_NE(unlock, nullptr);
    const std::u16string plain(PoiClientContext()->GetPointOfInterestName(unlock).words);
    PointOfInterestClient::PoiClientSetWvwObjectiveNameProc(
        [](uint32_t dataId) { return dataId == 2 ? TextEncodeStr(12) : TextCoded(); });
    const std::u16string named(PoiClientContext()->GetPointOfInterestName(unlock).words);
    const std::u16string other(PoiClientContext()->GetPointOfInterestName(ContentContext()->GetPointOfInterestDef(3)).words);
    PointOfInterestClient::PoiClientSetWvwObjectiveNameProc(nullptr);
    EXPECT_NE(named, plain);
    EXPECT_EQ(named, std::u16string(TextEncodeCodedWithParams(TextCoded(plain.c_str()),
                                                              {TextParam::Coded(13, TextEncodeStr(12))})
                                        .words));
    EXPECT_EQ(other.size(), plain.size());
}

}  // namespace
