// The open world map drawn through the OpenGL back end with the generated
// interface art, read back and compared with a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again): the sea, a map's land and
// grid, the world-map model's items with their art (the hero's arrow
// pointing north-east, a hostile and a friendly character's dots, a ping
// and its pulse, a stroke), the marker filter's toggle at the top-left
// corner and the zoom bar at the right edge, its tick of level 0 the
// largest. A route's chevrons marching north-east from the hero, the first
// clear, the second and the last half faded. An instance's boundary band
// about the hero, fading outward. And the labels: a map's name over the land, the tooltip of the
// point of interest under the pointer with its distance, and the group
// waypoint popup of an Alt-click. The marker filter unfolded, the pointer
// on a category's button showing its legend.

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/MapInstanceRedirect/MapInstanceRedirectDlg.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Engine/Event/Evt.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "tests/Support/TestText.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace GlUiWorldMapTests {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

// Map 10's position (x, y) is the continent's (8960 + x / 4, 8960 − y / 4).
class CGoldenEnv final : public IWorldMapEnv {
public:
    CGoldenEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {9728, 8448, 10752, 9472}, nullptr, 0, 41};
        floor.maps = maps;
        floor.mapCount = 2;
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
    bool PanelsAllowed() override { return panels; }
    void GetMapCompletion(uint32_t mapId, Ui::UiMapCompletion* out) override {
        *out = mapId == 10 ? completion : Ui::UiMapCompletion{};
    }
    bool GetControlledWorldPosition(Coord3f* out) override { return *out = {0, 0, 0}, true; }
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        if (const auto found = legendIcons.find(configId); found != legendIcons.end()) {
            MarkerClient::MarkerDef& def = legendDefs[configId];
            def.id = configId;
            def.iconFileId = found->second;
            return &def;
        }
        for (unsigned i = 0; i < 4; ++i)
            if (configId == WM_MARKER_POPUP_CONFIGS[i]) {
                defs[i].id = configId;
                defs[i].iconFileId = ICONS[i];
                return &defs[i];
            }
        return nullptr;
    }
    TextCoded GetMapName(uint32_t mapId) override {
        return mapId == 10 ? TextEncodeStr(MAP_NAME_TEXT) : TextCoded{};
    }
    bool GetMapRewards(uint32_t mapId, WmMapRewards* out) override {
        if (mapId != 10 || rewards.empty())
            return false;
        for (const void* item : rewards)
            out->items.Add(item);
        out->next = 0;
        return true;
    }

    static constexpr uint32_t MAP_NAME_TEXT = 700001;
    static constexpr uint32_t ICONS[4] = {197911, 197912, 197916, 197917};
    MarkerClient::MarkerDef defs[4];
    // The marker filter legend's definitions: configuration, icon.
    std::map<uint32_t, uint32_t> legendIcons;
    std::map<uint32_t, MarkerClient::MarkerDef> legendDefs;
    bool panels = false;
    Ui::UiMapCompletion completion{};
    std::vector<const void*> rewards;  // the map's track, its first reward next
    WorldMapData maps[2]{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    WmmContext* model = nullptr;
};

// A route's five chevrons as a route lays them for a renderer: 32 of the
// renderer's units apart from the hero north-east (map steps of 128), each
// turned along its way, the first clear, the second and last half faded.
class CChevronRow final : public WmmModel {
public:
    CChevronRow() : WmmModel(WORLD_MAP_MODEL_TYPE_NAVIGATION, 0) {}
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {0, 0}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {1536, 1536}; }

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override {
        CWmmQuad* quad = CWmmQuad::Create(WMM_NAVIGATION_CHEVRON_FILE, 64, 64);
        quad->SetInstanced(true);
        const uint32_t alphas[5] = {0x00, 0x80, 0xFF, 0xFF, 0x80};
        for (unsigned i = 0; i < 5; ++i) {
            const Coord2f at = renderer->FromMap({128.0f * float(i + 1), 128.0f * float(i + 1)});
            const Coord2f next = renderer->FromMap({128.0f * float(i + 2), 128.0f * float(i + 2)});
            const float heading = std::atan2(next.y - at.y, next.x - at.x) - 1.5707964f;
            quad->GetInstances().Add({at.x, at.y, -heading, 1.0f, (alphas[i] << 24) | 0xFFFFFFu});
        }
        return quad;
    }
};

// The ping's pulse follows its age on the millisecond clock: the picture
// holds it still, as a ping just made.
uint32_t StillClockMs() { return 1000000; }

class GlUiWorldMapGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        // The content's slot, before the first property context: a map's
        // reward items are content records.
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        static const bool s_agents = (AgentStartup(), true);
        (void)s_agents;
        // The model's timers run on the agent world of a client context.
        m_client = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_client);
        // The progress panels' texts decode on this context too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), nullptr);
        m_env.model = &m_model.emplace(&m_game);
        WorldMapSetEnv(&m_env);
    }
    void StopArtUi() override {
        TimeSetOverride(nullptr, nullptr);
        FrameDestroyIfValid(m_map);
        FrameUpdate(0, 0, 0);
        WorldMapSetEnv(nullptr);
        m_model.reset();
        m_world->Stop();
        PropContextSet(m_props);
        PropContextDestroy(m_client);
    }

    CGoldenEnv m_env;
    wmmtest::FakeGame m_game;
    uint32_t m_map = 0;

private:
    PropContext* m_client = nullptr;
    CAgentWorld* m_world = nullptr;
    std::optional<WmmContext> m_model;
};

TEST_F(GlUiWorldMapGolden, TheOpenMapWithItsItemsAndZoomBar) {
    m_game.controlled = 1;
    m_game.facing = {0.7071f, 0.7071f};  // north-east
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    m_game.characters[2] = {{320, -160, 0}, {0, false, 0}, false};
    m_game.characters[3] = {{-360, 120, 0}, {0, false, 1}, false};
    TimeSetOverride(StillClockMs, nullptr);
    WmmContext* model = m_env.model;
    model->Start();
    model->ShowAgentTemporarily(2, 60000);
    model->ShowAgentTemporarily(3, 60000);
    model->AddPing({160, 280}, WORLD_MAP_COORD_MAP, 1);
    for (int i = 0; i < 6; ++i)
        model->AddStrokePoint(1, 700, {8900.0f + 12.0f * float(i), 9000.0f - 6.0f * float(i * i) / 2.0f}, 1, 0);
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map"));
}

TEST_F(GlUiWorldMapGolden, ARoutesChevronsMarchFromTheHero) {
    m_game.controlled = 1;
    m_game.facing = {0.7071f, 0.7071f};  // north-east
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    WmmContext* model = m_env.model;
    model->Start();
    model->AddItem(MemNew<CChevronRow>(MemCategoryGetWorldMap()));
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-route"));
}

// The instance's boundary around the hero: a hexagon of the instance
// information's corners, its band's art opaque along the edge and fading
// out toward its circle, nothing drawn inside.
TEST_F(GlUiWorldMapGolden, TheInstancesBoundaryBandFadesOutwardFromItsEdge) {
    m_game.controlled = 1;
    m_game.facing = {0.7071f, 0.7071f};
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    m_game.boundary = {{8900, 8925}, {8960, 8890}, {9020, 8925}, {9020, 8995}, {8960, 9030}, {8900, 8995}};
    WmmContext* model = m_env.model;
    model->Start();
    model->RebuildInstanceBoundary();
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-boundary"));
}

// The progress panels over the open map: the bar over the maps at the top
// right, under it the current map's name, its bar a quarter full and its
// three categories (tasks, points of interest, challenges) in two columns.
TEST_F(GlUiWorldMapGolden, TheProgressPanelsOfAMapWithThreeCategories) {
    m_strings.Set(0, CGoldenEnv::MAP_NAME_TEXT, u"Harbour Reach");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_MAP, u"%str1% Completion");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_NO_MAP, u"World Completion");
    m_strings.Set(0, Ui::Progress::PR_TEXT_COUNT, u"%num1% / %num2%");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_EMPTY, u"");
    m_env.panels = true;
    m_env.completion = {2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12};
    m_game.controlled = 1;
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    TimeSetOverride(StillClockMs, nullptr);
    m_env.model->Start();
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    m_env.model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-progress"));
}

// The map's name written over its land; the pointer on the point of
// interest north-east of the hero opens its tooltip: its name and its
// distance (160 units); an Alt-click's popup offers the four group
// waypoints at the top-left.
TEST_F(GlUiWorldMapGolden, LabelsAPointOfInterestsTooltipAndTheWaypointPopup) {
    m_strings.Set(0, 700, u"Harbour Reach");
    m_strings.Set(0, 701, u"Tidewatch Lighthouse");
    m_strings.Set(0, 49780, u"%num1%");
    m_strings.Set(0, WM_TEXT_SPACED, u"%str1%");
    m_strings.Set(0, WM_TEXT_DISTANCE_UNIT, u"units");
    auto desc = [](int32_t type, uint32_t text, uint32_t x, uint32_t y) {
        WmmLabelDesc d{};
        d.type = type;
        d.nameTextId = text;
        d.x = x, d.y = y;
        d.floor = 1;
        d.map.mapId = 10;
        d.worldPosition = {96, 128, NAN};
        return d;
    };
    m_game.labels = {desc(WORLD_MAP_LABEL_TYPE_MAP, 700, 8960, 9010),
                     desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 701, 8984, 8928)};
    m_game.currentMap = 10;
    m_game.controlled = 1;
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    TimeSetOverride(StillClockMs, nullptr);
    m_env.model->Start();
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
        while (m_game.Finish(u"Harbour Reach"))
            ;
    }
    auto* map = static_cast<CWorldMap*>(FrameGetInstance(m_map));
    const uint32_t poi =
        map->GetLabelFrame(m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 701));
    ASSERT_TRUE(poi);
    const Rect2f r = FrameGetScreenRect(poi);
    FrameMouseEvent e{20, 0, (r.x0 + r.x1) / 2 / float(WIDTH), (r.y0 + r.y1) / 2 / float(HEIGHT), 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
    map->OpenMarkerPopup({60, 60});
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    ASSERT_TRUE(FrameGetChild(poi, 0)) << "the tooltip";
    m_env.model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-labels"));
}

}  // namespace

// The loaded map's completion meters (tasks 1 / 4, points of interest
// 2 / 5, challenges 0 / 3: those of kinds 1 and 3 have none and hide) along
// the bottom, and the map instance's redirect dialog with its 65 s left,
// its buff and its two buttons.
TEST_F(GlUiWorldMapGolden, TheMapCompletionMetersAndTheRedirectDialog) {
    for (const auto& [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
             {Ui::MapInfo::MI_METER_TEXT, u"%num1% / %num2%"},
             {49177, u"%num1% %str1%"},
             {49779, u", "},
             {49789, u""},
             {47578, u"min"},
             {47687, u"sec"},
             {Ui::MapInstanceRedirect::MIR_TEXT_TITLE, u"Leaving the instance"},
             {Ui::MapInstanceRedirect::MIR_TEXT_TIME, u"You will be moved in %str1%."},
             {Ui::MapInstanceRedirect::MIR_TEXT_LEAVE, u"Leave now"},
             {Ui::MapInstanceRedirect::MIR_TEXT_HIDE, u"Stay"},
             {Ui::MapInstanceRedirect::MIR_TEXT_BUFF, u"Meanwhile:"}})
        m_strings.Set(0, id, text);
    TimeSetOverride(StillClockMs, [] { return TimeSecondsSince2001ToFileTime(800000000); });
    Ui::MapInfo::MiMeterSources sources;
    sources.hasCharacter = [] { return false; };
    Ui::MapInfo::MiMeterSetSources(sources);
    const uint32_t meters = FrameCreate(FrameGetRootId(), 0, 3, Ui::MapInfo::MiMeterRowProc, nullptr);
    FrameSetPosSize(meters, {0, 20}, {float(WIDTH), 40});
    static_cast<Ui::MapInfo::CMiMeterRow*>(FrameGetInstance(meters))
        ->SetCompletion(Ui::UiMapCompletion{2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12});
    Ui::MapInstanceRedirect::MirSinks sinks;
    sinks.chatLine = [](const char16_t*) {};
    sinks.interfaceHidden = [](bool) {};
    Ui::MapInstanceRedirect::MirSetSinks(sinks);
    const uint32_t redirect =
        CtlDialogCreate(FrameGetRootId(), 0x14, 58, 0, Ui::MapInstanceRedirect::MapInstanceRedirectProc, nullptr);
    Ui::MapInstanceRedirect::MapInstanceRedirectPageOp(CtlDialogGetPageFrame(redirect), 2, 65, 0);
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    const Coord2f size = FrameGetNativeSize(redirect);
    FrameSetPosSize(redirect, {(float(WIDTH) - size.x) / 2, 90}, size);
    for (int i = 0; i < 4; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-meters-redirect"));
    FrameDestroy(redirect);
    FrameDestroy(meters);
    Ui::MapInstanceRedirect::MirSetSinks({});
    Ui::MapInfo::MiMeterSetSources({});
}

// The map info anchor hovered (its image under the pointer at full opacity)
// and the map info frame it slid in: the map's name in the darkened title
// row with the close button, the backdrop and the black border, and the
// season's two bars: 20 of 60 points with the first of three tiers reached
// (its pips along the bar, the next tier's icon, the toggles), the second
// bar at 40 of 100.
TEST_F(GlUiWorldMapGolden, TheMapInfoAnchorHoveredAndItsFrame) {
    Ui::MapInfo::MiInfoSources sources;
    sources.coordinator = [](Ui::MapInfo::MiCoordinatorInfo* out) {
        static constexpr Ui::MapInfo::MiCoordinatorEntry TIERS[] = {{10, 1, 0, 1}, {20, 1, 0, 2}, {30, 1, 0, 3}};
        static const int token = 0;
        *out = {&token, 20, 60, 40, TIERS, 3};
        return true;
    };
    for (const auto& [id, text] : {std::pair{Ui::MapInfo::MI_FRAME_TEXT_COORDINATOR, u"Season Track"},
                                   {Ui::MapInfo::MI_FRAME_TEXT_TIER_TITLE, u"%str1%: tier %num1%"},
                                   {Ui::MapInfo::MI_FRAME_TEXT_SECOND, u"Season bonus"}})
        m_strings.Set(0, id, text);
    sources.mapIsWvw = [] { return false; };
    sources.mapIsWvwHub = [] { return false; };
    m_strings.Set(0, CGoldenEnv::MAP_NAME_TEXT, u"Harbour Reach");
    static TArray<char16_t> s_name;
    TextSetBufferStr(&s_name, CGoldenEnv::MAP_NAME_TEXT);
    sources.mapName = [] { return static_cast<const char16_t*>(s_name.Data()); };
    Ui::MapInfo::MiInfoSetSources(sources);
    TimeSetOverride(StillClockMs, nullptr);
    const uint32_t anchor = FrameCreate(FrameGetRootId(), 0x30, 27, Ui::MapInfo::MiAnchorProc, nullptr);
    FrameSetPosSize(anchor, {100, 40}, {300, 200});
    FrameMsgSend(FrameFromId(anchor), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-info-anchor"));
    FrameDestroy(anchor);
    Ui::MapInfo::MiInfoSetSources({});
}

// The map info frame on a world-versus-world map: the title of the
// battle maps, no season bars; the participation bar at 180 of its tiers
// 100, 250 and 400 (80 of the second tier's 150 filled, the two minutes left
// written inside it in its full orange), the tier reached and the match's
// 02:05 under it; the reward track's bar at 5 of its second tier's 20 with
// its header image on the bar's left end.
TEST_F(GlUiWorldMapGolden, TheMapInfoFrameOnAWvwMapWithParticipationAndItsTrack) {
    Ui::MapInfo::MiInfoSources info;
    info.mapIsWvw = [] { return true; };
    info.mapIsWvwHub = [] { return false; };
    info.wvwTrackActive = [] { return true; };
    Ui::MapInfo::MiInfoSetSources(info);
    Ui::MapInfo::MiBarSources bars;
    bars.meter = [](float* value, uint32_t* msLeft) {
        *value = 180;
        *msLeft = 120000;
        return true;
    };
    bars.tiers = [](Ui::MapInfo::MiParticipationTiers* out) {
        for (float t : {100.0f, 250.0f, 400.0f})
            out->thresholds.Add(t);
        out->maximum = 500;
        return true;
    };
    bars.timerMs = [](bool* frozen) {
        *frozen = false;
        return uint32_t{125000};
    };
    bars.onHub = [] { return false; };
    bars.track = [](Ui::MapInfo::MiTrackState* out) {
        static const int token = 0;
        out->track = &token;
        out->points = 15;
        for (uint32_t t : {10u, 30u, 60u}) {
            out->thresholds.Add(t);
            out->rewards.Add(nullptr);
        }
        return true;
    };
    Ui::MapInfo::MiBarSetSources(bars);
    for (const auto& [id, text] : {std::pair{Ui::MapInfo::MI_FRAME_TEXT_WVW, u"World War"},
                                   {Ui::MapInfo::MI_BAR_TEXT_PARTICIPATION, u"Participation"},
                                   {Ui::MapInfo::MI_BAR_TEXT_TRACK, u"War Track"},
                                   {Ui::MapInfo::MI_BAR_TEXT_TIER, u"Tier reached:"},
                                   {Ui::MapInfo::MI_BAR_TEXT_TIER_NUMBER, u" %num1%"},
                                   {Ui::MapInfo::MI_BAR_TEXT_TIMER, u"%str1%:%str2%"},
                                   {Ui::MapInfo::MI_BAR_TEXT_EMPTY, u""}})
        m_strings.Set(0, id, text);
    TimeSetOverride(StillClockMs, nullptr);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0x30, 26, Ui::MapInfo::MiFrameProc, nullptr);
    FrameSetPosSize(frame, {100, 40}, {300, 220});
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    const TestImage image = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(image, "gl-ui-world-map-info-wvw"));
    FrameDestroy(frame);
    Ui::MapInfo::MiBarSetSources({});
    Ui::MapInfo::MiInfoSetSources({});
}

// Two trophies of a content pack of the test's own, as a map's reward
// track hands them out: loaded from an archive in the test's folder.
class CTrophyContent {
public:
    static constexpr uint32_t PACK_FILE = 7102;
    static constexpr uint32_t PELT = 600, HORN = 601;
    static constexpr uint32_t NAME_TEXT = 700010;  // the pelt's name, the horn's after it
    explicit CTrophyContent(const std::string& root) {
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(root + "/GlTrophies.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        if (!m_archive)
            return;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        const std::pair<uint32_t, const char16_t*> trophies[] = {{PELT, u"Items.Wolf Pelt"}, {HORN, u"Items.Boar Horn"}};
        for (const auto& [id, name] : trophies) {
            using namespace ContentSchema;
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, id,
                                                                         name, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, 16);
            pack.SetU32(at + ITEM_RARITY, 1);
            pack.SetU32(at + ITEM_NAME_TEXT, NAME_TEXT + id - PELT);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, pack.AddBytes(4));
        }
        TArray<uint8_t> bytes;
        if (!pack.Write(&bytes, 0, nullptr))
            return;
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        m_loaded = ContentContext()->LoadCommonFrom(1, names, 0, nullptr);
    }
    ~CTrophyContent() {
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    bool Loaded() const { return m_loaded; }
    static const void* Def(uint32_t id) { return ContentContext()->GetItemDef(id); }

private:
    IFileSystem* m_archive = nullptr;
    bool m_loaded = false;
};

// The pointer on the map's name opens its tooltip: a section titled with the
// map's name over its completion bar and its two categories, then the map's
// rewards: the next one's card (the Wolf Pelt) and, under their heading, the
// track's other item (the Boar Horn; the pelt it gives again is the next's).
TEST_F(GlUiWorldMapGolden, AMapLabelsTooltipWithItsProgressAndItsRewards) {
    CTrophyContent content(m_root);
    ASSERT_TRUE(content.Loaded());
    m_strings.Set(0, 700, u"Harbour Reach");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_MAP, u"%str1% Completion");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_NO_MAP, u"World Completion");
    m_strings.Set(0, Ui::Progress::PR_TEXT_COUNT, u"%num1% / %num2%");
    m_strings.Set(0, Ui::MapInfo::MI_BAR_TEXT_EMPTY, u"");
    m_strings.Set(0, WM_TEXT_REWARDS_SECTION, u"Map rewards");
    m_strings.Set(0, WM_TEXT_REWARDS_NEXT, u"Next reward");
    m_strings.Set(0, WM_TEXT_REWARDS_OTHERS, u"Also on this track");
    m_strings.Set(0, 49787, u"%str1%");
    m_strings.Set(0, 49467, u"<c=%str1%>%str2%</c>");
    m_strings.Set(0, 183178, u"Trophy");
    m_strings.Set(0, CTrophyContent::NAME_TEXT, u"Wolf Pelt");
    m_strings.Set(0, CTrophyContent::NAME_TEXT + 1, u"Boar Horn");
    m_strings.Set(0, 49801, u"\n");
    m_env.panels = true;
    m_env.completion = {2, 5, 0, 0, 1, 4, 0, 0, 0, 0, 3, 9};
    using T = CTrophyContent;
    m_env.rewards = {T::Def(T::PELT), T::Def(T::HORN), T::Def(T::PELT)};
    WmmLabelDesc label{};
    label.type = WORLD_MAP_LABEL_TYPE_MAP;
    label.nameTextId = 700;
    label.x = 8960, label.y = 9010;
    label.floor = 1;
    label.map.mapId = 10;
    m_game.labels = {label};
    m_game.currentMap = 10;
    m_game.controlled = 1;
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    TimeSetOverride(StillClockMs, nullptr);
    m_env.model->Start();
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
        while (m_game.Finish(u"Harbour Reach"))
            ;
    }
    auto* map = static_cast<CWorldMap*>(FrameGetInstance(m_map));
    const uint32_t name = map->GetLabelFrame(m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 700));
    ASSERT_TRUE(name);
    const Rect2f r = FrameGetScreenRect(name);
    FrameMouseEvent e{20, 0, (r.x0 + r.x1) / 2 / float(WIDTH), (r.y0 + r.y1) / 2 / float(HEIGHT), 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    ASSERT_TRUE(FrameGetChild(name, WM_MAP_LABEL_CHILD_TOOLTIP)) << "the tooltip";
    m_env.model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-label-rewards"));
    // The cards go before their records.
    FrameDestroy(std::exchange(m_map, 0u));
    FrameUpdate(0, 0, 0);
}

// The filter unfolded into its eight categories at the top-left, the
// sixth hidden; the pointer on the seventh's button opens its legend: three
// marker icons and the point of interest's, each with its name (no
// character: no row waits for a level).
TEST_F(GlUiWorldMapGolden, TheMarkerFilterUnfoldedWithACategorysLegend) {
    const char16_t* titles[WM_FILTER_TYPES] = {u"Waypoints",   u"Vendors", u"Crafting", u"Services",
                                                u"Activities", u"Events",  u"Points",   u"Friends"};
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type)
        m_strings.Set(0, WM_FILTER_TITLES[type], titles[type]);
    m_strings.Set(0, 19742, u"Shrine");
    m_strings.Set(0, 572003, u"Ore vein");
    m_strings.Set(0, 19680, u"Timber");
    m_strings.Set(0, 19890, u"Point of interest");
    m_env.legendIcons = {{333, 198636}, {332, 198614}, {331, 198615}};
    m_game.controlled = 1;
    m_game.characters[1] = {{0, 0, 0}, {0, true, 0}, true};
    TimeSetOverride(StillClockMs, nullptr);
    m_env.model->Start();
    // The mask's keeper, whose preferences go nowhere.
    UiStartup();
    UiReset();
    const Ui::UiHooks saved = Ui::UiGetHooks();
    Ui::UiHooks hooks = saved;
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    Ui::UiSetHooks(hooks);
    UiContextGet()->SetWorldMapFilterBits(WmFilterBit(5));
    m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    const uint32_t filterFrame = FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER);
    auto* filter = static_cast<CWmObjectFilter*>(FrameGetInstance(filterFrame));
    ASSERT_TRUE(filter);
    filter->SetExpanded(true);
    FrameUpdate(0.05f, 0, 0);
    const uint32_t check = FrameGetChild(FrameGetChild(filterFrame, 6 + 1), CWmObjectFilterButton::CHILD_CHECK);
    ASSERT_TRUE(check);
    const Rect2f r = FrameGetScreenRect(check);
    FrameMouseEvent e{20, 0, (r.x0 + r.x1) / 2 / float(WIDTH), (r.y0 + r.y1) / 2 / float(HEIGHT), 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    const CWmObjectFilterLegend* legend = filter->GetButton(6)->GetOpenLegend();
    ASSERT_TRUE(legend) << "the legend";
    EXPECT_EQ(legend->GetRowCount(), 4u);
    EXPECT_FALSE(filter->GetButton(5)->IsChecked());
    m_env.model->Advance(0.0f);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-world-map-filter-legend"));
    FrameDestroy(std::exchange(m_map, 0u));
    FrameUpdate(0, 0, 0);
    UiReset();
    Ui::UiSetHooks(saved);
}

}  // namespace GlUiWorldMapTests
