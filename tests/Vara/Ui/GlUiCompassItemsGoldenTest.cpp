// The compass over the world-map model drawn through the OpenGL back end
// with the generated interface art, read back and compared with a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again):
// gl-ui-compass-items at level 2, north up: the hero's arrow in the middle
// with the view cone turned to the camera's heading (north-east), another
// player's dot east of it, a shrine to the west and a ping's mark to the
// south drawn by its item frame.
// gl-ui-compass-tasks: three task regions around the hero, their icons
// filled to their tasks' progress (none, half) and the complete icon.
// gl-ui-compass-objective: a WvW objective east of the hero in its owner's
// colour, its sector's name as the tooltip of the pointer over it.
// gl-ui-compass-cameras: an observer's compass (no hero) with two cameras
// of the match; the one watched from (east) carries the view cone.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Time.h"

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmWvwObjective.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace GlUiCompassItemsTests {

using namespace Ui::Compass;
using Ui::CompassManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

// Map 10's position (x, y) is the continent's (8960 + x / 4, 8960 − y / 4).
class CGoldenEnv final : public Ui::WorldMap::IWorldMapEnv, public ICompassEnv, public ICpItemEnv {
public:
    CGoldenEnv() {
        map = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        floor.maps = &map;
        floor.mapCount = 1;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8960, 8960}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    WmmContext* GetModel() override { return model; }
    bool MapToContinent(Coord2f at, uint32_t mapId, Coord2f* out) override {
        if (mapId != 10)
            return false;
        *out = {8960 + at.x / 4, 8960 - at.y / 4};
        return true;
    }
    bool HasPlayer() override { return true; }
    bool IsKeyDown(uint32_t) override { return false; }
    // North-east on the continent, whose y grows southward (by default).
    float GetCameraHeading() override { return heading; }
    float heading = -0.7853982f;
    // The markers that stand for task regions, with their tasks' progress.
    bool GetTaskRegionProgress(const void* marker, int32_t* progress) override {
        for (const auto& [handle, value] : taskProgress)
            if (handle == marker)
                return *progress = value, true;
        return false;
    }
    std::vector<std::pair<const void*, int32_t>> taskProgress;
    TextCoded GetWvwSectorName(const void*, uint32_t) override { return TextEncodeStr(SECTOR_TEXT); }
    bool IsObservingMatch() override { return true; }
    const void* GetObservedCamera() override { return observed; }
    static constexpr uint32_t SECTOR_TEXT = 7001;
    const void* observed = nullptr;

    WorldMapData map{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    WmmContext* model = nullptr;
};

// The ping's pulse and fade follow its age: the picture holds it still.
uint32_t StillClockMs() { return 1000000; }

class GlUiCompassItemsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        static const bool s_agents = (AgentStartup(), true);
        (void)s_agents;
        m_client = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_client);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49789, u"Open country");
        PrefReset();
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), nullptr);
        m_env.model = &m_model.emplace(&m_game);
        Ui::WorldMap::WorldMapSetEnv(&m_env);
        CompassSetEnv(&m_env);
        CpItemsSetEnv(&m_env);
    }
    void StopArtUi() override {
        TimeSetOverride(nullptr, nullptr);
        FrameDestroyIfValid(m_compass);
        FrameUpdate(0, 0, 0);
        CpItemsSetEnv(nullptr);
        CompassSetEnv(nullptr);
        Ui::WorldMap::WorldMapSetEnv(nullptr);
        m_model.reset();
        m_world->Stop();
        PropContextSet(m_props);
        PropContextDestroy(m_client);
    }

    // The compass at level 2, north up, after two seconds of frames.
    TestImage Render() {
        TimeSetOverride(StillClockMs, nullptr);
        m_env.model->Start();
        CompassManager()->SetZoom(2);
        CompassManager()->SetRotate(0);
        m_compass = FrameCreate(FrameGetRootId(), 0, 11, CompassProc, nullptr);
        FrameSetPosSize(m_compass, {130, 50}, {220, 220});
        for (int i = 0; i < 40; ++i)
            FrameUpdate(0.05f, 0, 0);
        m_env.model->Advance(0.0f);
        if (m_before)
            m_before();
        GlUiGeneratedArt::Settle();
        TestImage frame = GlUiRenderFrame();
        CompassManager()->SetZoom(1);
        return frame;
    }
    uint32_t ItemFrame(const WmmModel* model) {
        return static_cast<CCompass*>(FrameGetInstance(m_compass))->GetManager()->GetItemFrame(model);
    }

    CGoldenEnv m_env;
    wmmtest::FakeGame m_game;
    std::function<void()> m_before;
    uint32_t m_compass = 0;

private:
    PropContext* m_client = nullptr;
    CAgentWorld* m_world = nullptr;
    std::optional<WmmContext> m_model;
};

TEST_F(GlUiCompassItemsGolden, TheHerosConeAPlayerAShrineAndAPing) {
    m_game.controlled = 1;
    m_game.facing = {0.7071f, 0.7071f};
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    m_game.characters[2] = {{240, 0, 0}, {0, false, 0}, false};
    const int shrine = 0;
    WmmShrineInfo info;
    info.floor = 1;
    info.hasRecord = true;
    info.position = {-240, 40, 0};
    info.map = m_game.currentMapInfo;
    m_game.currentMap = info.map.mapId;
    m_game.shrines[&shrine] = info;
    TimeSetOverride(StillClockMs, nullptr);
    WmmContext* model = m_env.model;
    model->Start();
    model->ShowAgentTemporarily(2, 60000);
    model->AddPing({40, -200}, WORLD_MAP_COORD_MAP, 1);
    CompassManager()->SetZoom(2);
    CompassManager()->SetRotate(0);
    m_compass = FrameCreate(FrameGetRootId(), 0, 11, CompassProc, nullptr);
    FrameSetPosSize(m_compass, {130, 50}, {220, 220});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    CompassManager()->SetZoom(1);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-compass-items"));
}

// gl-ui-compass-edge: the compass turned by 0.5 with the camera, markers
// far outside pinned to its rim (east, north and south-west of the hero,
// on the rectangle inside the frame's sides and the button column), each
// with its arrow up to floor 2, which they are on, beside its icon's
// upper right; a marker that may not pin (west) is not drawn; a marker
// inside the view stays where it is.
TEST_F(GlUiCompassItemsGolden, MarkersOutsideArePinnedToTheTurnedCompasssRimWithTheirFloorArrows) {
    m_game.controlled = 1;
    m_game.facing = {0.0f, 1.0f};
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    static const int handles[5] = {};
    const struct {
        Coord2f at;
        bool pinned;
    } markers[] = {{{3000, 0}, true}, {{0, 3000}, true}, {{-2500, -2500}, true}, {{-3000, 0}, false}, {{160, 120}, true}};
    for (unsigned i = 0; i < 5; ++i) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 197911 + i % 2;
        info.coordType = 1;
        info.position = {markers[i].at.x, markers[i].at.y, 0};
        info.floor = 2;
        info.flags = markers[i].pinned ? 0 : 0x10;
        m_game.markers[&handles[i]] = info;
    }
    m_env.heading = 0.5f + 1.5707964f;
    TimeSetOverride(StillClockMs, nullptr);
    WmmContext* model = m_env.model;
    model->Start();
    CompassManager()->SetZoom(2);
    CompassManager()->SetRotate(1);
    m_compass = FrameCreate(FrameGetRootId(), 0, 11, CompassProc, nullptr);
    FrameSetPosSize(m_compass, {130, 50}, {220, 220});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    CompassManager()->SetZoom(1);
    CompassManager()->SetRotate(0);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-compass-edge"));
}

TEST_F(GlUiCompassItemsGolden, TaskRegionsFillWithTheirTasksProgress) {
    m_game.controlled = 1;
    m_game.facing = {0.0f, 1.0f};
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    static const int handles[3] = {};
    const int32_t progress[3] = {0, 50, 100};
    for (unsigned i = 0; i < 3; ++i) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 197911;
        info.coordType = 1;
        info.position = {-240.0f + 240.0f * i, 160, 0};
        info.floor = 1;
        m_game.markers[&handles[i]] = info;
        m_env.taskProgress.emplace_back(&handles[i], progress[i]);
    }
    TimeSetOverride(StillClockMs, nullptr);
    WmmContext* model = m_env.model;
    model->Start();
    CompassManager()->SetZoom(2);
    CompassManager()->SetRotate(0);
    m_compass = FrameCreate(FrameGetRootId(), 0, 11, CompassProc, nullptr);
    FrameSetPosSize(m_compass, {130, 50}, {220, 220});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    CompassManager()->SetZoom(1);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-compass-tasks"));
}

TEST_F(GlUiCompassItemsGolden, AWvwObjectiveInItsOwnersColourNamesItsSector) {
    m_strings.Set(0, CGoldenEnv::SECTOR_TEXT, u"Overlook Keep");
    m_game.controlled = 1;
    m_game.facing = {0.0f, 1.0f};
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    const int keep = 0;
    m_game.wvw = true;
    m_game.objectives = {{&keep, 2}};
    m_game.objectivePosition = {9020, 8960};
    m_game.ownerColor = 0x3366CCu;
    m_game.typeIcon = 197911;
    m_before = [&] {
        const uint32_t frame = ItemFrame(m_env.model->FindWvwObjective(&keep, 2));
        ASSERT_TRUE(frame);
        const Rect2f r = FrameGetScreenRect(frame);
        const Coord2f screen = FrameGetScreenSize();
        FrameMouseEvent e{20, 0, (r.x0 + r.x1) / 2 / screen.x, (r.y0 + r.y1) / 2 / screen.y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof e);
        for (int i = 0; i < 10; ++i)
            FrameUpdate(0.05f, 0, 0);
        ASSERT_TRUE(FrameGetChild(frame, CP_WVW_CHILD_TOOLTIP));
    };
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-compass-objective"));
}

TEST_F(GlUiCompassItemsGolden, TheCameraWatchedFromCarriesTheViewCone) {
    const int east = 0, west = 0;
    m_game.matchView = m_game.matchDisplayed = true;
    m_game.cameras = {{&east, {240, 0}}, {&west, {-240, 80}}};
    m_env.observed = &east;
    m_env.heading = 1.5707964f;  // south on the continent
    EXPECT_TRUE(GlUiMatchesGolden(Render(), "gl-ui-compass-cameras"));
}

}  // namespace
}  // namespace GlUiCompassItemsTests
