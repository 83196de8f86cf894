#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Audio/AuMapQuery.h"
#include "Vara/Audio/AuTest.h"
#include "tests/Vara/Audio/AuVaraFixture.h"

namespace {

// A wall across the x axis at x = 10: a segment that crosses it stops there.
class CWall final : public IMapCollide {
public:
    bool SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) override {
        lastStart = start;
        lastEnd = end;
        lastMask = mask;
        if ((start.x - 10) * (end.x - 10) > 0)
            return false;
        const float t = (10 - start.x) / (end.x - start.x);
        *hit = {};
        hit->kind = MapCollideHit::KIND_TERRAIN;
        hit->position = {10, start.y + t * (end.y - start.y), start.z + t * (end.z - start.z)};
        return true;
    }
    Coord3f lastStart = {}, lastEnd = {};
    uint32_t lastMask = 0;
};

// The wall as the loaded map's collision layer (the map does not own it).
void LoadMap(CWall* wall) {
    Matrix43 identity;
    identity.SetIdentity();
    CMap* map = MapCreate(u"wall", identity, 1, 0);
    map->SetModuleCount(MAP_MODULE_COLLIDE);
    map->SetModule(MAP_MODULE_COLLIDE, wall);
    MapThunkReset();
    MapThunkSetMap(map, 0);
}

class AuMapQueryTest : public testing::Test {
protected:
    void TearDown() override {
        if (CMap* map = MapThunkGetMap())
            map->SetModule(MAP_MODULE_COLLIDE, nullptr);
        MapThunkDestroy();
    }
    void LoadWall() { LoadMap(&m_wall); }
    static AuScanRequest Ray(float x0, float x1) { return {0, 7, {x0, 2, 3}, {x1, 2, 3}}; }
    static uint64_t Words(const uint32_t* w) { return w[0] | uint64_t{w[1]} << 32; }

    CWall m_wall;
    Au::CMapQuery m_query;
};

TEST_F(AuMapQueryTest, RaysAnswerWithTheMapsHitsAndLeaveLinesThatFade) {
    uint32_t answer[10];
    // No map: nothing is hit, the listener stands nowhere.
    std::memset(answer, 0xee, sizeof answer);
    m_query.CastRay(Ray(0, 20), answer);
    EXPECT_EQ(answer[0], 0u);
    EXPECT_EQ(Words(answer + 2), 0u);
    EXPECT_EQ(Words(answer + 8), 0u);
    const float position[3] = {1, 2, 3};
    EXPECT_EQ(m_query.QueryListener(position), Au::AU_TERRAIN_NOWHERE);

    LoadWall();
    EXPECT_EQ(m_query.QueryListener(position), 0u);  // a map without surfaces
    // Without the switch a ray leaves no line.
    m_query.CastRay(Ray(0, 20), answer);
    EXPECT_EQ(m_query.Lines().Count(), 0u);
    EXPECT_EQ(m_wall.lastMask, Au::AU_SOUND_RAY_MASK);

    EXPECT_FALSE(m_query.Advance(0.0f, true, false));
    m_query.CastRay(Ray(0, 20), answer);  // through the wall: its surface unnamed
    EXPECT_EQ(answer[0], 1u);
    float point[3];
    std::memcpy(point, answer + 4, sizeof point);
    EXPECT_EQ(point[0], 10.0f);
    EXPECT_EQ(point[1], 2.0f);
    EXPECT_EQ(point[2], 3.0f);
    m_query.CastRay(Ray(0, 5), answer);  // short of it
    EXPECT_EQ(answer[0], 0u);
    std::memcpy(point, answer + 4, sizeof point);
    EXPECT_EQ(point[0], 5.0f);

    ASSERT_EQ(m_query.Lines().Count(), 2u);
    EXPECT_EQ(m_query.Lines()[0].argb, Au::AU_LINE_UNNAMED);
    EXPECT_EQ(m_query.Lines()[0].end.x, 10.0f);
    EXPECT_EQ(m_query.Lines()[1].argb, Au::AU_LINE_CLEAR);
    EXPECT_EQ(m_query.Lines()[1].end.x, 5.0f);
    EXPECT_EQ(m_query.Lines()[1].Drawn(), 0xff0000ffu);

    // Half their life gone: half as opaque; the rest of it: gone.
    m_query.Advance(0.25f, true, false);
    ASSERT_EQ(m_query.Lines().Count(), 2u);
    EXPECT_NEAR(m_query.Lines()[0].opacity, 0.5f, 1e-6f);
    EXPECT_EQ(m_query.Lines()[1].Drawn() >> 24, 127u);
    m_query.Advance(0.125f, true, false);
    EXPECT_NEAR(m_query.Lines()[0].opacity, 0.25f, 1e-6f);
    m_query.Advance(0.125f, true, false);
    EXPECT_EQ(m_query.Lines().Count(), 0u);
}

TEST_F(AuMapQueryTest, TheProbeCastsFromBelowTheListenerAlongItsFacingFiveTimesASecond) {
    LoadWall();
    // Due at once, then not before 200 ms have passed.
    EXPECT_FALSE(m_query.Advance(0.05f, false, false));
    EXPECT_TRUE(m_query.Advance(0.05f, false, true));
    EXPECT_FALSE(m_query.Advance(0.1f, false, true));
    EXPECT_FALSE(m_query.Advance(0.05f, false, true));
    EXPECT_TRUE(m_query.Advance(0.05f, false, true));

    m_query.Probe({0, 1, 2}, {3, 0, 0});
    EXPECT_EQ(m_wall.lastStart.z, 42.0f);  // 40 below: the height axis points down
    EXPECT_EQ(m_wall.lastEnd.x, Au::AU_PROBE_LENGTH);
    EXPECT_STREQ(m_query.GetProbeText(), "collision: yes, terrain: (unset)");
    m_query.Probe({20, 1, 2}, {1, 0, 0});  // facing away from the wall
    EXPECT_STREQ(m_query.GetProbeText(), "collision: no, terrain: (unset)");
    ASSERT_EQ(m_query.Lines().Count(), 2u);
    EXPECT_EQ(m_query.Lines()[0].argb, Au::AU_LINE_HIT);
    EXPECT_EQ(m_query.Lines()[1].argb, Au::AU_LINE_CLEAR);
    EXPECT_EQ(m_query.Lines()[1].end.x, 20 + Au::AU_PROBE_LENGTH);
    m_query.Clear();
    EXPECT_EQ(m_query.Lines().Count(), 0u);
}

// The context hands the engine its map query while the sound runs, and with
// ".audio scan" reports the probe along the listener's facing.
class AuMapQueryContextTest : public AuVaraTest::EngineFixture {
protected:
    void TearDown() override {
        m_context.Shutdown();
        m_context.SetListenerQuery(nullptr);
        m_context.SetSceneReport(nullptr);
        if (CMap* map = MapThunkGetMap())
            map->SetModule(MAP_MODULE_COLLIDE, nullptr);
        MapThunkDestroy();
        AuVaraTest::EngineFixture::TearDown();
    }
    static inline std::vector<std::string> s_lines;
    CWall m_wall;
    Au::CVaraContext m_context;
};

TEST_F(AuMapQueryContextTest, TheEngineAsksTheContextAndTheScanSwitchReportsTheProbe) {
    m_context.Initialize();
    EXPECT_EQ(AudioContext().GetScanner(), m_context.GetMapQuery());
    s_lines.clear();
    m_context.SetSceneReport([](const char* text) { s_lines.push_back(text); });
    m_context.SetListenerQuery([](Coord3f* at, Coord3f* facing) {
        *at = {0, 0, 0};
        *facing = {1, 0, 0};
        return true;
    });
    LoadMap(&m_wall);

    m_context.Advance(0.05f);
    AuTestCommand(u"scan");
    const bool on = AuTestGetSwitches().scan != 0;
    for (int frame = 0; frame < 3; ++frame)
        m_context.Advance(0.25f);
    if (on)
        AuTestCommand(u"scan");
    ASSERT_TRUE(on);
    // The same text twice is reported once.
    int probes = 0;
    for (const std::string& line : s_lines)
        probes += line == "Vl2: audio terrain probe: collision: yes, terrain: (unset)";
    EXPECT_EQ(probes, 1);
    m_context.Shutdown();
    EXPECT_EQ(AudioContext().GetScanner(), nullptr);
}

}  // namespace
