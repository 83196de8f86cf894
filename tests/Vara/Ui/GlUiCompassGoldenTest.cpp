// The compass drawn through the OpenGL back end with the generated
// interface art, read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again), over a continent of two maps
// with the player, another player, a marker and a ping:
// - gl-ui-compass: on the left at level 0 (far out: both maps, the grid,
//   the player's yellow diamond, only the outer strips round it); on the
//   right at level 3 under the pointer (the frame art and the buttons
//   faded in, the map shrunk 25 units from the top, the items close up).
// - gl-ui-compass-top-turned: at the top of the screen, turned with the
//   camera (the map at an angle, the north marker), under the pointer with
//   the grip at its bottom-left corner.
// - gl-ui-compass-bars and gl-ui-compass-bars-top: the four option bars
//   (the season's coordinator at a quarter, its second value at 0.4, the
//   WvW track's and meter's tiers at a quarter) along the top edge at the
//   bottom of the screen and along the bottom edge at the top, the map and
//   its art inside them.

#include "Engine/Frame/FrameInt.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmTypes.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

#include <utility>
#include <vector>

namespace GlUiCompassTests {

using namespace Ui::Compass;
using Ui::CompassManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

class CGoldenEnv final : public Ui::WorldMap::IWorldMapEnv, public ICompassEnv {
public:
    CGoldenEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 41};
        floor.maps = maps;
        floor.mapCount = 2;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = {8900, 8960};
        return true;
    }
    float GetPlayerFacing() override { return 0.4f; }
    void GetItems(int32_t, TArray<WmDrawItem>* out) override {
        out->Add({{8960, 8900}, WORLD_MAP_MODEL_TYPE_AGENT, 0xFFE04030, 10});
        out->Add({{8860, 9010}, WORLD_MAP_MODEL_TYPE_MARKER, 0xFF40C0F0, 14});
        out->Add({{8940, 9040}, WORLD_MAP_MODEL_TYPE_PING, 0xFFFFFFFF, 16});
    }
    float GetCameraHeading() override { return 0.9f; }

    WorldMapData maps[2];
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
};

class GlUiCompassGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        // The placement and rotation setters mark the account's preferences.
        PrefReset();
        // The caption without a sector context: the text for no sector.
        m_strings.Set(0, 49789, u"Open country");
        Ui::WorldMap::WorldMapSetEnv(&m_env);
        CompassSetEnv(&m_env);
    }
    void StopArtUi() override {
        for (uint32_t& compass : m_compasses)
            FrameDestroyIfValid(compass);
        FrameUpdate(0, 0, 0);
        CompassSetEnv(nullptr);
        Ui::WorldMap::WorldMapSetEnv(nullptr);
    }
    uint32_t Make(Rect2f rect, uint32_t level) {
        const uint32_t compass = FrameCreate(FrameGetRootId(), 0, 11, CompassProc, nullptr);
        FrameSetPosSize(compass, {rect.x0, rect.y0}, {rect.x1 - rect.x0, rect.y1 - rect.y0});
        static_cast<CCompass*>(FrameGetInstance(compass))->ApplyZoom(level);
        m_compasses.push_back(compass);
        return compass;
    }
    static void Hover(uint32_t compass) {
        FrameFocusMovedRecord focus{compass, 0};
        FrameMsgSend(FrameFromId(compass), FRAME_MSG_MOUSE_FOCUS_MOVED, &focus, nullptr);
    }
    static void Run() {
        for (int i = 0; i < 40; ++i)
            FrameUpdate(0.05f, 0, 0);
    }
    CGoldenEnv m_env;
    std::vector<uint32_t> m_compasses;
};

// Both compasses hear the mouse-focus broadcast: only the one it names
// reveals its art.
TEST_F(GlUiCompassGolden, FarOutAndCloseUpUnderThePointer) {
    Make({20, 60, 220, 260}, 0);
    const uint32_t close = Make({260, 60, 460, 260}, 3);
    FrameUpdate(0, 0, 0);
    Hover(close);
    Run();
    GlUiGeneratedArt::Settle();
    EXPECT_EQ(static_cast<CCompass*>(FrameGetInstance(close))->GetReveal(), 1.0f);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-compass"));
}

TEST_F(GlUiCompassGolden, AtTheTopTurnedWithTheCamera) {
    CompassManager()->SetAtBottom(1);
    CompassManager()->SetRotate(1);
    const uint32_t compass = Make({200, 90, 440, 310}, 2);
    FrameUpdate(0, 0, 0);
    Hover(compass);
    Run();
    GlUiGeneratedArt::Settle();
    EXPECT_NEAR(static_cast<CCompass*>(FrameGetInstance(compass))->GetMapRotation(), 0.9f - 1.5707964f, 1e-5f);
    const TestImage frame = GlUiRenderFrame();
    CompassManager()->SetAtBottom(0);
    CompassManager()->SetRotate(0);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-compass-top-turned"));
}


alignas(8) uint8_t g_coordinator[8] = {};

TEST_F(GlUiCompassGolden, TheOptionBarsAlongTheInnerEdge) {
    CtlUiSetFlagSource([](uint32_t flag) { return flag == 48 || flag == 49 || flag == 52 || flag == 53; });
    Ui::MapInfo::MiInfoSources info;
    info.coordinator = [](Ui::MapInfo::MiCoordinatorInfo* out) {
        out->record = g_coordinator;
        out->progress = 50, out->maximum = 200, out->second = 40;
        return true;
    };
    info.mapIsWvw = [] { return true; };
    Ui::MapInfo::MiInfoSetSources(info);
    Ui::MapInfo::MiBarSources bars;
    bars.track = [](Ui::MapInfo::MiTrackState* out) {
        out->track = g_coordinator;
        out->points = 150;
        out->thresholds.Add(100);
        out->thresholds.Add(300);
        return true;
    };
    bars.meter = [](float* value, uint32_t* msLeft) {
        *value = 30, *msLeft = 45000;
        return true;
    };
    bars.tiers = [](Ui::MapInfo::MiParticipationTiers* out) {
        out->thresholds.Add(20);
        out->thresholds.Add(60);
        return true;
    };
    Ui::MapInfo::MiBarSetSources(bars);
    // Each nearer the screen's edge it keeps to (where it is put is where it
    // stores itself).
    for (const auto& [top, golden] : {std::pair{false, "gl-ui-compass-bars"}, std::pair{true, "gl-ui-compass-bars-top"}}) {
        CompassManager()->SetAtBottom(top ? 1 : 0);
        const uint32_t compass = Make(top ? Rect2f{120, 80, 340, 300} : Rect2f{120, 20, 340, 240}, 1);
        FrameUpdate(0, 0, 0);
        Hover(compass);
        Run();
        GlUiGeneratedArt::Settle();
        EXPECT_EQ(static_cast<CCompass*>(FrameGetInstance(compass))->GetBars().Height(), 16.0f);
        const TestImage frame = GlUiRenderFrame();
        EXPECT_TRUE(GlUiMatchesGolden(frame, golden)) << golden;
        FrameDestroyIfValid(compass);
        m_compasses.clear();
    }
    CompassManager()->SetAtBottom(0);
    Ui::MapInfo::MiBarSetSources({});
    Ui::MapInfo::MiInfoSetSources({});
    CtlUiSetFlagSource(nullptr);
}

}  // namespace
}  // namespace GlUiCompassTests
