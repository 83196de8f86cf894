#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapParams.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"

namespace {

std::vector<std::string> g_markers;

using maptest::Identity;

// A quarter turn about z, then a shift.
Matrix43 QuarterTurn() {
    Matrix43 m = {{{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 0}}};
    return m;
}

class MapObjectTest : public testing::Test {
protected:
    void SetUp() override {
        maptest::RegisterTestModules();
        g_markers.clear();
        MapHooks hooks = {};
        hooks.perfBegin = [](const char* name) { g_markers.push_back(std::string("+") + name); };
        hooks.perfEnd = [](const char* name) { g_markers.push_back(std::string("-") + name); };
        MapHooksSet(&hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }

    // A map with Params (default rectangle) and AREA modules made without a file.
    CMap* MakeMap(unsigned project) {
        CMap* map = MapCreate(u"test.map", Identity(), 1, project);
        map->SetModuleCount(MapModulesGetMaxId());
        unsigned count = 0;
        const MapModuleInfo* list = MapModulesGet(1, &count);
        MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        for (unsigned i = 0; i < count; ++i)
            if (list[i].id == MAP_MODULE_PARAMS || list[i].id == MAP_MODULE_AREA)
                map->SetModule(list[i].id, list[i].loadProc(map, args, nullptr));
        return map;
    }
};

TEST_F(MapObjectTest, UpdateRunsPresentModulesInsideMarkers) {
    CMap* project0 = MakeMap(0);
    project0->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    EXPECT_EQ(g_markers, (std::vector<std::string>{"+MapUpdate", "+MapAreas", "-MapAreas", "-MapUpdate"}));
    MapDestroy(project0);

    // Areas advance only on project-0 maps; absent modules are skipped.
    g_markers.clear();
    CMap* project1 = MakeMap(1);
    project1->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    EXPECT_EQ(g_markers, (std::vector<std::string>{"+MapUpdate", "-MapUpdate"}));
    MapDestroy(project1);
}

TEST_F(MapObjectTest, SecondFramePositionIsCheckedOnce) {
    struct Case {
        float secondX;
        bool logs;
    };
    for (const Case& c : {Case{600.0f, false}, Case{600.5f, true}}) {
        CMap* map = MakeMap(1);
        CLogCapture log;
        map->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
        map->Update(0.1f, {c.secondX, 0, 0}, {1, 0, 0}, {0, 0, -1});
        std::vector<std::string> lines = CLogCapture::Take();
        const std::string message = "First and second frame positions reported to map are more than 50 feet apart.";
        unsigned found = 0;
        for (const std::string& line : lines)
            found += line.find(message) != std::string::npos;
        EXPECT_EQ(found, c.logs ? 1u : 0u) << c.secondX;

        // A restart is a first update for the modules but records nothing again.
        map->ReapplyStates();
        EXPECT_FALSE(map->GetFlags() & CMap::FLAG_ADVANCED);
        map->Update(0.1f, {5000, 0, 0}, {1, 0, 0}, {0, 0, -1});
        map->Update(0.1f, {9000, 0, 0}, {1, 0, 0}, {0, 0, -1});
        for (const std::string& line : CLogCapture::Take())
            EXPECT_EQ(line.find(message), std::string::npos);
        EXPECT_TRUE(map->GetFlags() & CMap::FLAG_ADVANCED);
        MapDestroy(map);
    }
}

TEST_F(MapObjectTest, ValuesAndProgress) {
    CMap* empty = MapCreate(u"empty", Identity(), 1, 0);
    EXPECT_TRUE(std::isnan(empty->GetLoadProgress()));
    empty->SetDetail(0.0f);
    EXPECT_FLOAT_EQ(empty->GetDetailScale(), 0.6f);
    empty->SetDetail(1.0f);
    EXPECT_FLOAT_EQ(empty->GetDetailScale(), 1.0f);
    EXPECT_EQ(empty->GetModeValue(), 2u);
    Coord3f position, target, up;
    empty->GetView(&position, &target, &up);
    EXPECT_EQ(target.x, 1.0f);
    EXPECT_EQ(up.z, -1.0f);
    EXPECT_FALSE(empty->HasModule(MAP_MODULE_PARAMS));  // no table yet
    EXPECT_EQ(empty->GetQuarterTurns(), 0u);
    MapDestroy(empty);

    CMap* turned = MapCreate(u"turned", QuarterTurn(), 1, 0);
    EXPECT_EQ(turned->GetQuarterTurns(), 1u);
    turned->SetModuleCount(MapModulesGetMaxId());
    maptest::CFakeModule half(0.5f), full(1.0f);
    turned->SetModule(3, &half);
    turned->SetModule(8, &full);
    EXPECT_FLOAT_EQ(turned->GetLoadProgress(), 0.75f);
    turned->SetModule(3, nullptr);
    turned->SetModule(8, nullptr);
    MapDestroy(turned);
}

TEST(MapParamsTest, RectanglesFlagsAndPlacement) {
    CMapParams params;
    const float dims[2] = {MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS};
    ASSERT_TRUE(params.LoadDefault(dims));
    const MapRect expected = {-3072, -3072, 3072, 3072};
    for (const MapRect& rect : {params.GetMapRect(), params.GetMapRectLocal()}) {
        EXPECT_EQ(rect.x0, expected.x0);
        EXPECT_EQ(rect.y0, expected.y0);
        EXPECT_EQ(rect.x1, expected.x1);
        EXPECT_EQ(rect.y1, expected.y1);
    }
    params.SetParamsFlags(6);
    params.ClearParamsFlags(2);
    EXPECT_EQ(params.GetParamsFlags(), 4u);

    MapRect rect = {0.4f, 1.6f, 100.2f, 50.7f};
    MapRectPlace(Identity(), &rect);
    EXPECT_EQ(rect.x0, 0.0f);
    EXPECT_EQ(rect.y0, 2.0f);
    EXPECT_EQ(rect.x1, 100.0f);
    EXPECT_EQ(rect.y1, 51.0f);

    // A quarter turn swaps width and height.
    MapRect wide = {0, 0, 300, 100};
    MapRectPlace(QuarterTurn(), &wide);
    EXPECT_EQ(wide.x1 - wide.x0, 100.0f);
    EXPECT_EQ(wide.y1 - wide.y0, 300.0f);
    EXPECT_EQ(wide.x0, -90.0f);
    EXPECT_EQ(wide.y0, 20.0f);
}

}  // namespace
