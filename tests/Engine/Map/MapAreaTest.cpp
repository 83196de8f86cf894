#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Map/Area/AreaContext.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"

namespace {

using maptest::AREA_BOX;
using maptest::AREA_FLAGGED;
using maptest::AREA_SQUARE;

class MapAreaTest : public testing::Test {
protected:
    void SetUp() override {
        IPackFile* pack = maptest::OpenTestPack(maptest::WriteTestMap());
        ASSERT_NE(pack, nullptr);
        m_areas.LoadAreas(1, pack);
        pack->Release();
    }
    CAreaContext m_areas;
};

TEST_F(MapAreaTest, FindsPolygonsUnderFlagFilters) {
    struct Case {
        Coord3f point;
        uint32_t allowed;
        uint32_t excluded;
        uint64_t expected;
    };
    const Case cases[] = {
        {{50, 50, 0}, ~0u, 0, AREA_SQUARE},
        // Candidates come from the bounds (the outline extruded 50 up, z
        // negative) grown by the 10-unit query box; containment tests x and y.
        {{50, 50, -59}, ~0u, 0, AREA_SQUARE},
        {{50, 50, 9}, ~0u, 0, AREA_SQUARE},
        {{50, 50, -5000}, ~0u, 0, AREA_ID_INVALID},
        {{150, 50, 0}, ~0u, 0, AREA_ID_INVALID},  // between the areas
        {{250, 50, 0}, ~0u, 0, AREA_FLAGGED},
        {{250, 50, 0}, 0x1, 0, AREA_ID_INVALID},  // a flag outside allowed
        {{250, 50, 0}, ~0u, 0x4, AREA_ID_INVALID},
        {{50, 50, 0}, 0x1, 0x4, AREA_SQUARE},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, ~0u, 0, AREA_ID_INVALID},
        {{std::numeric_limits<float>::infinity(), 0, 0}, ~0u, 0, AREA_ID_INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_areas.FindAreaAt(c.point, c.allowed, c.excluded), c.expected)
            << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST_F(MapAreaTest, VolumesAreNeverFoundAndReportTheirBox) {
    // The volume's box covers (50, 50) as well; only the square answers.
    m_areas.RemoveArea(AREA_SQUARE);
    EXPECT_EQ(m_areas.FindAreaAt({50, 50, 0}, ~0u, 0), AREA_ID_INVALID);
    AreaDesc desc;
    m_areas.GetAreaDescById(AREA_BOX, &desc);
    EXPECT_EQ(desc.type, AREA_TYPE_VOLUME);
    EXPECT_EQ(desc.position.x, 50.0f);
    EXPECT_EQ(desc.extents.z, 10.0f);
    EXPECT_EQ(desc.exterior.y, 2.0f);
    ASSERT_EQ(desc.portals.Count(), 1u);
    EXPECT_EQ(desc.portals[0].position.x, 1.0f);
    EXPECT_EQ(desc.portals[0].extents.x, 4.0f);  // the file keeps extents before rotation
    EXPECT_EQ(desc.portals[0].rotation.x, 7.0f);

    TArray<uint64_t> ids;
    m_areas.GetAreaIds(&ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], AREA_BOX);
    EXPECT_EQ(ids[1], AREA_FLAGGED);
    TArray<AreaDesc> descs;
    m_areas.GetAreaDescs(&descs);
    ASSERT_EQ(descs.Count(), 2u);
    EXPECT_EQ(descs[1].points.Count(), 4u);
    EXPECT_EQ(descs[1].height, 10.0f);
}

TEST_F(MapAreaTest, RepeatedIdsAndOverlaps) {
    AreaDesc overlap;
    overlap.points.Add({0, 0, 0});
    overlap.points.Add({100, 0, 0});
    overlap.points.Add({0, 100, 0});
    // A second area with a valid id that exists is kept; either wins at a shared point.
    m_areas.AddArea(overlap, AREA_SQUARE);
    EXPECT_EQ(m_areas.GetAreaCount(), 4u);
    EXPECT_EQ(m_areas.FindAreaAt({10, 10, 0}, ~0u, 0), AREA_SQUARE);
    // One area may carry the invalid id.
    m_areas.AddArea(overlap, AREA_ID_INVALID);
    EXPECT_EQ(m_areas.GetAreaCount(), 5u);
}

TEST(MapAreaLoadTest, RecordsThatCannotMakeAnAreaAreDropped) {
    maptest::AreaFixture fixture;
    fixture.areas[0].token = AREA_ID_INVALID;
    fixture.areas[1].token = AREA_ID_INVALID;  // a second invalid id
    fixture.areas[2].type = 7;                 // no such type
    float nanPoint[1][3] = {{std::numeric_limits<float>::quiet_NaN(), 0, 0}};
    PackMapAreaV4 extra[4];
    for (unsigned i = 0; i < 3; ++i)
        extra[i] = fixture.areas[i];
    extra[3] = fixture.areas[0];
    extra[3].token = 0x4444;
    extra[3].polygon = {1, nanPoint, 1.0f};
    PackMapAreaToolV4 tool = {u"note", 1.0f};
    CMapWriter writer(1, 0);
    writer.WriteAreas({4, extra, 1, &tool});  // one tool record for four areas
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBuffer(&bytes));
    IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(pack, nullptr);

    CLogCapture log;
    CAreaContext areas;
    areas.LoadAreas(1, pack);
    pack->Release();
    TArray<uint64_t> ids;
    areas.GetAreaIds(&ids);
    ASSERT_EQ(ids.Count(), 1u);
    EXPECT_EQ(ids[0], AREA_ID_INVALID);
    unsigned reports = 0;
    for (const std::string& line : CLogCapture::Take())
        reports += line.find("area:") != std::string::npos;
    EXPECT_EQ(reports, 4u);  // tools, second invalid id, type, not finite
}

TEST(MapAreaPolygonTest, PointInPolygon) {
    AreaDesc square;
    square.points.Add({0, 0, 0});
    square.points.Add({10, 0, 0});
    square.points.Add({10, 10, 0});
    square.points.Add({0, 10, 0});
    const CAreaInst area(1, square);
    EXPECT_TRUE(area.ContainsPoint({5, 5, -5000}));  // height is not tested
    EXPECT_TRUE(area.ContainsPoint({5, 5, 5000}));

    const Coord3f concave[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 5, 0}, {0, 10, 0}};
    EXPECT_TRUE(AreaPolygonContainsPoint2D({2, 2, 0}, concave, 5));
    EXPECT_FALSE(AreaPolygonContainsPoint2D({5, 8, 0}, concave, 5));  // in the notch
    EXPECT_FALSE(AreaPolygonContainsPoint2D({11, 1, 0}, concave, 5));
    EXPECT_FALSE(AreaPolygonContainsPoint2D({1, 1, 0}, concave, 0));
}

}  // namespace
