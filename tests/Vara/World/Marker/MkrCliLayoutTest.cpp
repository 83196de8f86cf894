// The markers the marker context makes from the layout: unlocked points of
// interest of type 3 when the player is ready and as the server unlocks
// more, none on instance maps, and which markers stand on the current map.

#include <gtest/gtest.h>

#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

using MarkerClient::CMarker;

const MarkerClient::MarkerDef s_poiDef = {25, nullptr, u"vista.tex", 0, 0, false};
const MarkerClient::MarkerDef* FindLayoutDef(uint32_t key) { return key == 25 ? &s_poiDef : nullptr; }

class CLayoutMarkerRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override {
        lines.push_back("added " + std::to_string(m->GetContentId()) + " at " +
                        std::to_string(static_cast<int>(m->GetPosition().x)) + " " +
                        std::to_string(static_cast<int>(m->GetPosition().y)) + " floor " +
                        std::to_string(m->GetFloor()));
    }
};

class MkrCliLayoutTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
        writer.AddMap(10, 1, 5);
        writer.AddMap(11, 1, 4);
        const uint32_t m10 = writer.AddLayoutMap(
            {10, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0, {{1, 100, 100}, {2, 300, 300}, {3, 500, 500}}});
        const uint32_t m11 = writer.AddLayoutMap({11, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}, 0, {{4, 10, 10}}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m10, m11})})});
        for (uint32_t id : {1u, 2u, 3u, 4u}) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, &guid, 0, id,
                                                                          nullptr, nullptr, PoiSchema::POI_BYTES));
            pack.SetU32(poi + PoiSchema::POI_TYPE, id == 3 ? PoiSchema::TYPE_RES_SHRINE : PoiSchema::TYPE_MARKED);
            pack.SetU32(poi + PoiSchema::POI_FLOOR, id);
            pack.SetLocalSlot(poi + PoiSchema::POI_MAP, writer.MapOffset(id == 4 ? 11 : 10));
        }
        Load(writer);
        MarkerClient::SetDefaultDefFinder(&FindLayoutDef);
        MarkerClientContext()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        MarkerClientContext()->RemoveNotify(&m_recorder);
        MarkerClientContext()->Reset();
        PoiClientContext()->Reset();
        MarkerClient::SetDefaultDefFinder(nullptr);
        MapLayoutTest::TearDown();
    }
    static std::string Unlock(uint32_t id) { return MsgPeerWriter(883).Byte(0).Packed(id); }
    CLayoutMarkerRecorder m_recorder;
};

TEST_F(MkrCliLayoutTest, UnlockedPointsOfTypeThreeGetOneMarkerEachAtPlayerReadyAndOnUnlock) {
    ASSERT_TRUE(Feed(MsgPeerWriter(881).Word(1).Packed((1u << 1) | (1u << 3) | (1u << 4))));
    EnterMap(10);
    MarkerClientContext()->OnPlayerReady();
    // Point 1 in continent coordinates (the y axis turns); the shrine and
    // the other map's point 4 (unlocked too) are not marked here.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 1 at 100 900 floor 1", "added 4 at 1010 990 floor 4"}));
    ASSERT_EQ(MarkerClientContext()->GetLayoutMarkerCount(), 2u);
    uint32_t cursor = 0;
    const CMarker* marker = MarkerClientContext()->NextMarker(&cursor);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetClientMarkerType(), 25u);
    EXPECT_EQ(marker->GetMarkerType(), uint32_t(MarkerClient::MARKER_TYPE_POI));
    EXPECT_EQ(marker->GetCoordType(), 0u);
    EXPECT_TRUE(MarkerClient::CContext::IsOnCurrentMap(marker));
    EXPECT_FALSE(MarkerClient::CContext::IsOnCurrentMap(MarkerClientContext()->NextMarker(&cursor)));

    // The server unlocks point 2: its marker comes; again, or the shrine, nothing.
    ASSERT_TRUE(Feed(Unlock(2) + Unlock(2) + Unlock(3) + Unlock(1)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 2 at 300 700 floor 2"}));
    // Ready again: no second listener, no second marker.
    MarkerClientContext()->OnPlayerReady();
    EXPECT_TRUE(m_recorder.Take().empty());
}

TEST_F(MkrCliLayoutTest, AnInstanceMapMakesNoPointMarkers) {
    ASSERT_TRUE(Feed(MsgPeerWriter(881).Word(1).Packed((1u << 1) | (1u << 4))));
    EnterMap(11);
    MarkerClientContext()->OnPlayerReady();
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(MarkerClientContext()->GetLayoutMarkerCount(), 0u);
}

}  // namespace
