// The world map draws the world-map model's items with their art: the
// hero's arrow turned to its facing, other characters' dots by attitude,
// pings with their pulse and the trail; items out of view are hidden and
// those the model removes go. And the zoom bar: its buttons' steps, the
// held zoom's rate and the ticks' scales. Over the model on a started agent
// world and a continent of one map. The marker filter: its toggle, its
// categories' check buttons and the mask they keep. The progress views:
// their entries by category, the markers an entry highlights, their fade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmBoundary.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace WmItemsTests {

namespace {

using namespace Ui::WorldMap;
using Ui::UiMapCompletion;
using Ui::WorldMapManagers::CWmRenderManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

constexpr uint32_t HERO = 10, WOLF = 11, MILLER = 12, FAR_AWAY = 13;

// Map 10's position (x, y) is the continent's (8960 + x / 4, 8960 − y / 4);
// a wide map about it lets the view zoom out all the way.
class CModelEnv final : public IWorldMapEnv {
public:
    CModelEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-3072, -3072, 3072, 3072}, {0, 0, 32768, 32768}, nullptr, 0, 41};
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
    bool GetControlledWorldPosition(Coord3f* out) override { return *out = {0, 0, 0}, true; }
    void LinkPointOfInterest(uint32_t poiId, bool send) override { links.push_back({poiId, send}); }
    std::vector<std::pair<uint32_t, bool>> links;
    bool IsKeyDown(uint32_t) override { return false; }
    bool PanelsAllowed() override { return panels; }
    void GetMapCompletion(uint32_t mapId, UiMapCompletion* out) override {
        *out = mapId == 10 ? completion : UiMapCompletion{};
    }

    WorldMapData maps[2]{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    WmmContext* model = nullptr;
    bool panels = true;
    UiMapCompletion completion{};
};

class WmItemsTest : public CtlTest {
protected:
    static void SetUpTestSuite() {
        static const bool s_started = (AgentStartup(), true);
        (void)s_started;
    }
    void SetUp() override {
        CtlTest::SetUp();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        // Coded texts (the filter's titles) decode through the test's strings.
        static const bool s_text = (TextStartup(), true);
        (void)s_text;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), nullptr);
        m_env.model = &m_model.emplace(&game);
        WorldMapSetEnv(&m_env);
        game.controlled = HERO;
        game.facing = {0.0f, 1.0f};  // north
        game.characters[HERO] = {{0, 0, 0}, {0, true, 0}, true};
        game.characters[WOLF] = {{400, 0, 0}, {0, false, 0}, false};
        game.characters[MILLER] = {{-400, 200, 0}, {0, false, 1}, false};
        game.characters[FAR_AWAY] = {{3000, 3000, 0}, {0, false, 1}, false};
    }
    void TearDown() override {
        FrameDestroyIfValid(m_map);
        FrameUpdate(0, 0, 0);
        WorldMapSetEnv(nullptr);
        m_model.reset();
        m_world->Stop();
        CtlTest::TearDown();
        TextFrameEnd();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    CWorldMap* Open() {
        m_map = FrameCreate(m_parent, 0, 46, WorldMapProc, nullptr);
        FrameSetPosSize(m_map, {0, 0}, {800, 600});
        for (int i = 0; i < 40; ++i)
            FrameUpdate(0.05f, 0, 0);
        return static_cast<CWorldMap*>(FrameGetInstance(m_map));
    }
    // The art files the map drew in its last content.
    std::multiset<uint32_t> DrawnFiles() {
        FrameRender();
        std::multiset<uint32_t> files;
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(m_map, &count);
        for (uint32_t i = 0; i < count; ++i)
            files.insert(pieces[i].files[0]);
        return files;
    }
    // Steps the agent world (the model's timers) by ms.
    void Run(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += AGENT_TICK_MS) {
            ++m_tick;
            CFakeClock::AdvanceMs(AGENT_TICK_MS);
            m_world->Advance(AGENT_TICK_MS, m_tick);
            m_world->PostAdvance(AGENT_TICK_MS, m_tick);
        }
    }

    CFakeClock clock{1000};
    CTestStrings m_strings;
    wmmtest::FakeGame game;
    CModelEnv m_env;
    uint32_t m_map = 0;

private:
    PropContext* m_prop = nullptr;
    CAgentWorld* m_world = nullptr;
    std::optional<WmmContext> m_model;
    uint32_t m_tick = 0;
};

TEST_F(WmItemsTest, TheOpenMapDrawsTheModelsItemsWithTheirArtAndHidesThoseOutOfView) {
    m_env.model->Start();
    m_env.model->ShowAgentTemporarily(WOLF, 60000);
    m_env.model->ShowAgentTemporarily(MILLER, 60000);
    m_env.model->ShowAgentTemporarily(FAR_AWAY, 60000);
    m_env.model->AddPing({0, 400}, WORLD_MAP_COORD_MAP, 1);
    CWorldMap* map = Open();
    CWmRenderManager* manager = map->GetManager();
    ASSERT_EQ(manager->GetObjectCount(), 5u);  // the hero, three characters, the ping
    EXPECT_EQ(manager->GetShownObjectCount(), 4u) << "the far character lies out of view";
    const std::multiset<uint32_t> files = DrawnFiles();
    EXPECT_EQ(files.count(WMM_TEXTURE_AGENT_CONTROLLED), 1u);
    EXPECT_EQ(files.count(WMM_TEXTURE_AGENT_ATTITUDE_0), 1u);
    EXPECT_EQ(files.count(WMM_TEXTURE_AGENT_ATTITUDE_1), 1u) << "the far one's dot is not drawn";
    EXPECT_EQ(files.count(WMM_TEXTURE_PING), 1u);
    EXPECT_EQ(files.count(WMM_TEXTURE_PING_PULSE), 1u);
    // The hero's arrow, drawn last (its layer is the highest but the
    // ping's), points north: a quarter turn from the art's east.
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(m_map, &count);
    const CtlArtPiece* hero = nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (pieces[i].files[0] == WMM_TEXTURE_AGENT_CONTROLLED)
            hero = &pieces[i];
    ASSERT_TRUE(hero);
    EXPECT_NEAR(hero->rect.x1 - hero->rect.x0, 32.0f, 0.01f);
    EXPECT_NEAR((hero->rect.x0 + hero->rect.x1) / 2, 400.0f, 1.0f) << "the player is centred";
    EXPECT_NEAR((hero->rect.y0 + hero->rect.y1) / 2, 300.0f, 1.0f);

    // The ping's expiry removes it from the map, and the trail's dot the
    // model adds comes; a pan brings the far character into view.
    Run(20000);
    FrameUpdate(0.05f, 0, 0);
    ASSERT_EQ(m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_PING).Count(), 0u);
    EXPECT_EQ(manager->GetObjectCount(), m_env.model->GetModelCount());
    const std::multiset<uint32_t> later = DrawnFiles();
    EXPECT_EQ(later.count(WMM_TEXTURE_PING) + later.count(WMM_TEXTURE_PING_PULSE), 0u);
    EXPECT_EQ(later.count(WMM_TEXTURE_TRAIL_DOT), m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_TRAIL).Count());
    manager->FocusContinent({8960 + 750, 8960 - 750}, 4);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(DrawnFiles().count(WMM_TEXTURE_AGENT_ATTITUDE_1), 1u) << "only the far one is in view now";

    // Leaving the world clears the model: the map lets every item go and
    // takes the model again once it runs.
    m_env.model->Shutdown();
    EXPECT_EQ(manager->GetObjectCount(), 0u);
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u) << "every item gave its quads back";
    m_env.model->Start();
    manager->FocusPlayer(4);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(manager->GetObjectCount(), m_env.model->GetModelCount());
    EXPECT_EQ(DrawnFiles().count(WMM_TEXTURE_AGENT_CONTROLLED), 1u);
}

TEST_F(WmItemsTest, ANewSortKeyReordersTheDrawnItemsAfterTheyWereDrawnOnce) {
    m_env.model->Start();
    m_env.model->ShowAgentTemporarily(WOLF, 60000);
    m_env.model->ShowAgentTemporarily(MILLER, 60000);
    Open();
    WmmAgent* wolf = m_env.model->FindAgentItem(WOLF);
    WmmAgent* miller = m_env.model->FindAgentItem(MILLER);
    ASSERT_TRUE(wolf && miller);
    ASSERT_EQ(wolf->GetRendererCount(), 1u);
    IWmmRenderer* renderer = wolf->GetRenderer(0);
    const uint32_t wolfDot = wolf->GetRendererModel(renderer)->GetTextureFileId();
    const uint32_t millerDot = miller->GetRendererModel(renderer)->GetTextureFileId();
    ASSERT_NE(wolfDot, millerDot);
    // The index of the first piece drawn with the file.
    auto order = [&](uint32_t file) {
        FrameUpdate(0.0f, 0, 0);
        FrameRender();
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(m_map, &count);
        for (uint32_t i = 0; i < count; ++i)
            if (pieces[i].files[0] == file)
                return int(i);
        return -1;
    };
    // Each key change lands in the next draw, the order kept in between.
    for (const bool wolfOver : {true, false, true}) {
        wolf->SetRendererSortKey(renderer, wolfOver ? 900 : 100);
        miller->SetRendererSortKey(renderer, wolfOver ? 100 : 900);
        for (int draw = 0; draw < 2; ++draw) {
            const int w = order(wolfDot), m = order(millerDot);
            ASSERT_GE(w, 0);
            ASSERT_GE(m, 0);
            EXPECT_EQ(w > m, wolfOver) << "draw " << draw;
        }
    }
    // An item that goes and comes back takes its place by its key again.
    m_env.model->RemoveAgentItem(MILLER);
    EXPECT_EQ(order(millerDot), -1);
    m_env.model->ShowAgentTemporarily(MILLER, 60000);
    FrameUpdate(0.05f, 0, 0);
    miller = m_env.model->FindAgentItem(MILLER);
    ASSERT_TRUE(miller);
    miller->SetRendererSortKey(renderer, 50);
    EXPECT_GT(order(wolfDot), order(millerDot));
}

// A route as the map's renderer sees it: a map-sized item whose centre lies
// far off, its quad the chevron with three instances placed through the
// renderer's own map units (map x 0, 128 and 256 on its line y = 0), the
// first transparent, the second half faded, the last opaque.
class CRouteItem final : public WmmModel {
public:
    CRouteItem() : WmmModel(WORLD_MAP_MODEL_TYPE_NAVIGATION, 0) {}
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {12000, 12000}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {1536, 1536}; }

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override {
        CWmmQuad* quad = CWmmQuad::Create(WMM_NAVIGATION_CHEVRON_FILE, 64, 64);
        quad->SetInstanced(true);
        const uint32_t colors[] = {0x00FFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu};
        for (unsigned i = 0; i < 3; ++i) {
            const Coord2f at = renderer->FromMap({128.0f * float(i), 0.0f});
            quad->GetInstances().Add({at.x, at.y, 1.5707964f, 1.0f, colors[i]});  // heading east
        }
        return quad;
    }
};

TEST_F(WmItemsTest, ARoutesChevronsAreDrawnOnceEachWhereTheyLieWithTheirFade) {
    m_env.model->Start();
    m_env.model->AddItem(MemNew<CRouteItem>(MemCategoryGetWorldMap()));
    Open();
    FrameRender();
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(m_map, &count);
    std::vector<const CtlArtPiece*> chevrons;
    const CtlArtPiece* hero = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (pieces[i].files[0] == WMM_NAVIGATION_CHEVRON_FILE)
            chevrons.push_back(&pieces[i]);
        if (pieces[i].files[0] == WMM_TEXTURE_AGENT_CONTROLLED)
            hero = &pieces[i];
    }
    // Shown though its centre lies out of view; the transparent one is not drawn.
    ASSERT_EQ(chevrons.size(), 2u) << "one quad per visible chevron, not one for the route";
    ASSERT_TRUE(hero);
    EXPECT_EQ(chevrons[0]->color >> 24, 0x80u);
    EXPECT_EQ(chevrons[1]->color >> 24, 0xFFu);
    // Map x 128 is 32 continent units east of the hero's map origin, 256 is
    // 64: half a chevron's width and a whole one (64 units) at any zoom.
    const float width = chevrons[0]->rect.x1 - chevrons[0]->rect.x0;
    ASSERT_GT(width, 1.0f);
    const float heroX = (hero->rect.x0 + hero->rect.x1) / 2, heroY = (hero->rect.y0 + hero->rect.y1) / 2;
    EXPECT_NEAR((chevrons[0]->rect.x0 + chevrons[0]->rect.x1) / 2 - heroX, width / 2, 0.5f);
    EXPECT_NEAR((chevrons[1]->rect.x0 + chevrons[1]->rect.x1) / 2 - heroX, width, 0.5f);
    EXPECT_NEAR((chevrons[1]->rect.y0 + chevrons[1]->rect.y1) / 2, heroY, 0.5f);

    // A route without chevrons (no way found) draws nothing, not its quad.
    WmmModel* route = m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_NAVIGATION)[0];
    route->GetRendererModel(route->GetRenderer(0))->GetInstances().Clear();
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(DrawnFiles().count(WMM_NAVIGATION_CHEVRON_FILE), 0u);
}

// The instance's boundary is one mesh of its band's art around the
// polygon's centre, reaching past the polygon on every side; without a
// polygon there is none.
TEST_F(WmItemsTest, TheInstanceBoundaryIsOneMeshOfItsBandAroundThePolygon) {
    game.boundary = {{8940, 8940}, {8980, 8940}, {8980, 8980}, {8940, 8980}};
    m_env.model->Start();
    m_env.model->RebuildInstanceBoundary();
    Open();
    FrameRender();
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(m_map, &count);
    std::vector<const CtlArtPiece*> bands, heroes;
    for (uint32_t i = 0; i < count; ++i) {
        if (pieces[i].files[0] == WMM_BOUNDARY_MATERIAL)
            bands.push_back(&pieces[i]);
        if (pieces[i].files[0] == WMM_TEXTURE_AGENT_CONTROLLED)
            heroes.push_back(&pieces[i]);
    }
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(heroes.size(), 1u);
    // The hero stands at (8960, 8960), the square's centre.
    const Rect2f band = bands[0]->rect, hero = heroes[0]->rect;
    const float heroX = (hero.x0 + hero.x1) / 2, heroY = (hero.y0 + hero.y1) / 2;
    EXPECT_NEAR((band.x0 + band.x1) / 2, heroX, 1.0f);
    EXPECT_NEAR((band.y0 + band.y1) / 2, heroY, 1.0f);
    EXPECT_GT(band.x1 - band.x0, 10 * (hero.x1 - hero.x0)) << "the band reaches 500 units past the polygon";
    EXPECT_EQ(bands[0]->layer, CWmRenderManager::ITEM_LAYER);

    game.boundary = {{8940, 8940}, {8980, 8940}};
    m_env.model->RebuildInstanceBoundary();
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(DrawnFiles().count(WMM_BOUNDARY_MATERIAL), 0u);
}

// Over a floor with a size the open map draws its two cloud layers across
// the view, each in one or two quads (where its scroll wraps), at the
// renderer's cloud opacity; a floor without a size has none.
TEST_F(WmItemsTest, TheOpenMapsCloudsCoverTheViewInBothLayersAtTheirOpacity) {
    m_env.floor.width = m_env.floor.height = 32768;
    CWorldMap* map = Open();
    const uint32_t opacity = map->GetManager()->GetRenderer().GetCloudOpacity();
    ASSERT_GT(opacity, 0u);
    FrameRender();
    uint32_t count = 0;
    const CtlArtPiece* drawn = CtlArtGetPieces(m_map, &count);
    float widths[2] = {};
    unsigned layers[2] = {};
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t layer = 0; layer < 2; ++layer)
            if (drawn[i].files[0] == 198649u + layer) {
                ++layers[layer];
                widths[layer] += drawn[i].rect.x1 - drawn[i].rect.x0;
                EXPECT_EQ(drawn[i].color >> 24, opacity);
                EXPECT_NEAR(drawn[i].rect.y1 - drawn[i].rect.y0, 600.0f, 0.5f);
            }
    for (uint32_t layer = 0; layer < 2; ++layer) {
        EXPECT_GE(layers[layer], 1u) << layer;
        EXPECT_LE(layers[layer], 2u) << layer;
        EXPECT_NEAR(widths[layer], 800.0f, 0.5f) << layer;
    }
    m_env.floor.width = m_env.floor.height = 0;
}

TEST_F(WmItemsTest, AClosedMapsManagerLetsTheItemsGo) {
    m_env.model->Start();
    m_env.model->AddPing({0, 0}, WORLD_MAP_COORD_MAP, 1);
    Open();
    ASSERT_GT(CWmmQuad::GetLiveCount(), 0u);
    FrameDestroy(m_map);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CWmmQuad::GetLiveCount(), 0u);
    // The model goes on without the map.
    m_env.model->AddPing({0, 0}, WORLD_MAP_COORD_MAP, 1);
    Run(20000);
    EXPECT_EQ(m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_PING).Count(), 0u);
}

// ---- the marker filter ----

// An item of a filter category: a gathering node with its icon (a model
// of the marker type would have to be a marker, which the render manager
// reads as one).
class CCategoryItem final : public WmmModel {
public:
    explicit CCategoryItem(uint32_t category) : WmmModel(WORLD_MAP_MODEL_TYPE_RESOURCE_NODE, 0), m_category(category) {}
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {200, 200}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {32, 32}; }
    uint32_t GetFilterCategory() const override { return m_category; }

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer*) override { return CWmmQuad::Create(198614, 32, 32); }

private:
    uint32_t m_category;
};

class WmFilterTest : public WmItemsTest {
protected:
    void SetUp() override {
        WmItemsTest::SetUp();
        // The mask's keeper, a fresh one whose preferences' dirty marks are counted.
        UiStartup();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation location, unsigned) { g_accountDirty += location == PREF_LOCATION_ACCOUNT; };
        Ui::UiSetHooks(hooks);
        g_accountDirty = 0;
    }
    void TearDown() override {
        UiReset();
        WmItemsTest::TearDown();
    }
    static inline unsigned g_accountDirty = 0;
    CWmObjectFilter* Filter() {
        const uint32_t filter = FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER);
        return filter ? static_cast<CWmObjectFilter*>(FrameGetInstance(filter)) : nullptr;
    }
    void ClickFrame(uint32_t frame) {
        FrameUpdate(0, 0, 0);
        const Rect2f r = FrameGetScreenRect(frame);
        Down(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Up(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        FrameUpdate(0.05f, 0, 0);
    }
};

TEST_F(WmFilterTest, ACategoryClickedTwiceRestoresTheMaskAndItsMarkersHideMeanwhile) {
    m_env.model->Start();
    m_env.model->AddItem(MemNew<CCategoryItem>(MemCategoryGetWorldMap(), 3u));
    m_env.model->AddItem(MemNew<CCategoryItem>(MemCategoryGetWorldMap(), 5u));
    m_env.model->AddItem(MemNew<CCategoryItem>(MemCategoryGetWorldMap(), 8u));  // never filtered
    UiContextGet()->SetWorldMapFilterBits(0x40);  // category 6 hidden before
    CWorldMap* map = Open();
    CWmObjectFilter* filter = Filter();
    ASSERT_TRUE(filter);
    EXPECT_FALSE(filter->IsExpanded()) << "a map opens with its filter collapsed";
    EXPECT_EQ(DrawnFiles().count(198614), 3u);

    ClickFrame(FrameGetChild(FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER), WM_FILTER_CHILD_TOGGLE));
    ASSERT_TRUE(filter->IsExpanded());
    // The map gives the unfolded filter its size: every button lies inside it.
    const Rect2f unfolded = FrameGetScreenRect(FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER));
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type) {
        const Rect2f b = FrameGetScreenRect(FrameGetChild(FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER), type + 1));
        EXPECT_TRUE(b.x0 >= unfolded.x0 && b.x1 <= unfolded.x1 && b.y0 >= unfolded.y0 && b.y1 <= unfolded.y1) << type;
    }
    for (uint32_t type = 0; type < WM_FILTER_TYPES; ++type) {
        ASSERT_TRUE(filter->GetButton(type)) << type;
        EXPECT_EQ(filter->GetButton(type)->IsChecked(), type != 6) << "checked: shown, for " << type;
    }
    const uint32_t button3 = FrameGetChild(FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER), 3 + 1);
    const uint32_t check3 = FrameGetChild(button3, CWmObjectFilterButton::CHILD_CHECK);
    ClickFrame(check3);
    uint32_t mask = 0;
    UiContextGet()->GetWorldMapFilterBits(&mask);
    EXPECT_EQ(mask, 0x48u);
    EXPECT_EQ(DrawnFiles().count(198614), 2u) << "category 3's marker is hidden";
    EXPECT_EQ(map->GetManager()->GetShownObjectCount(), 3u);  // the hero and two markers
    ClickFrame(check3);
    UiContextGet()->GetWorldMapFilterBits(&mask);
    EXPECT_EQ(mask, 0x40u) << "the second click restores the mask exactly";
    EXPECT_GE(g_accountDirty, 3u) << "each change is kept in the account's preferences";
    EXPECT_EQ(DrawnFiles().count(198614), 3u);

    // Expanding again after a collapse makes one set of buttons; a second
    // expand makes none.
    filter->SetExpanded(false);
    EXPECT_FALSE(filter->GetButton(0));
    filter->SetExpanded(true);
    filter->SetExpanded(true);
    uint32_t children[64];
    EXPECT_EQ(FrameGetChildrenByCode(FrameGetChild(m_map, WORLD_MAP_CHILD_OBJECT_FILTER), 0, 64, false, children),
              1u + WM_FILTER_TYPES);
}

// ---- the zoom bar ----

class WmZoomTest : public WmItemsTest {
protected:
    CWmZoomChanger* Zoom() {
        const uint32_t zoom = FrameGetChild(m_map, WORLD_MAP_CHILD_ZOOM_CHANGER);
        return zoom ? static_cast<CWmZoomChanger*>(FrameGetInstance(zoom)) : nullptr;
    }
    void Click(uint32_t child) {
        FrameNotifyRecord notify{FrameGetChild(FrameGetChild(m_map, WORLD_MAP_CHILD_ZOOM_CHANGER), child), child,
                                 CTL_BTN_NOTIFY_CLICKED, 0, nullptr, 0};
        FrameMsgSend(FrameFromId(FrameGetChild(m_map, WORLD_MAP_CHILD_ZOOM_CHANGER)), FRAME_MSG_NOTIFY, &notify,
                     nullptr);
    }
};

TEST_F(WmZoomTest, LessDetailClicksStepAQuarterAndStopAtThreeMoreDetailClicksAtZero) {
    CWorldMap* map = Open();
    ASSERT_TRUE(Zoom());
    CWmRenderManager* manager = map->GetManager();
    ASSERT_FLOAT_EQ(manager->GetTargetLevel(), 0.0f);
    for (int i = 1; i <= 14; ++i) {
        Click(WM_ZOOM_CHILD_LESS_DETAIL);
        EXPECT_FLOAT_EQ(manager->GetTargetLevel(), std::min(3.0f, 0.25f * float(i))) << "click " << i;
    }
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(manager->GetZoomLevel(), 3.0f, 0.01f);
    Click(WM_ZOOM_CHILD_MORE_DETAIL);
    EXPECT_FLOAT_EQ(manager->GetTargetLevel(), 2.75f);
    EXPECT_FALSE(Zoom()->IsUpdating()) << "a click without holding zooms no further";
}

TEST_F(WmZoomTest, HoldingAButtonPastAFifthOfASecondZoomsFourLevelsASecond) {
    CWorldMap* map = Open();
    CWmRenderManager* manager = map->GetManager();
    const uint32_t bar = FrameGetChild(m_map, WORLD_MAP_CHILD_ZOOM_CHANGER);
    const uint32_t less = FrameGetChild(bar, WM_ZOOM_CHILD_LESS_DETAIL);
    // Press the button (it clicks as it is pressed) and keep it down.
    const Rect2f r = FrameGetScreenRect(less);
    Down(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    ASSERT_TRUE(CtlBtnIsPushed(less));
    EXPECT_FLOAT_EQ(manager->GetTargetLevel(), 0.25f);
    for (int i = 0; i < 4; ++i)
        FrameUpdate(0.05f, 0, 0);  // the 0.2 s timer
    ASSERT_TRUE(Zoom()->IsUpdating());
    const float before = manager->GetTargetLevel();
    for (int i = 0; i < 5; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(manager->GetTargetLevel() - before, 4.0f * 0.25f, 0.05f);
    Up(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(Zoom()->IsUpdating()) << "let go, the bar stops listening to frames";
}

TEST(WmZoomTickTest, TheTickUnderTheLevelIsLargestAndOneTwoStepsAwayKeepsItsSize) {
    struct Case {
        uint32_t tick;
        float level;
        bool hovered;
        float scale;
    };
    const Case cases[] = {
        {0, 0.0f, false, 1.75f},   {1, 0.25f, false, 1.75f},  {1, 0.125f, false, 1.375f},
        {1, 0.375f, false, 1.375f}, {3, 0.25f, false, 1.0f},  {0, 0.5f, false, 1.0f},
        {12, 3.0f, false, 1.75f},  {11, 3.0f, false, 1.0f},  {5, 0.0f, true, 1.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WmZoomTickScale(c.tick, c.level, c.hovered), c.scale)
            << "tick " << c.tick << " at level " << c.level;
}

// ---- the progress views ----

// The labels the map shows get frames over them: a map's name over its
// lines (with its text), a point of interest over its icon; they go with
// the labels once out of view. Resting the pointer on a point of the
// current map opens its tooltip with the distance; one of another map
// opens its name alone.
TEST_F(WmItemsTest, ShownLabelsGetFramesWhosePointsOfInterestOpenTheirTooltips) {
    m_strings.Set(0, 700, u"Saltmarsh");
    m_strings.Set(0, 701, u"Lighthouse");
    m_strings.Set(0, 702, u"Quarry");
    m_strings.Set(0, 703, u"Coast Quay");
    auto desc = [](int32_t type, uint32_t text, uint32_t x, uint32_t y, uint32_t mapId) {
        WmmLabelDesc d{};
        d.type = type;
        d.nameTextId = text;
        d.x = x, d.y = y;
        d.floor = 1;
        d.map.mapId = mapId;
        d.worldPosition = {160, 0, NAN};
        return d;
    };
    game.labels = {desc(WORLD_MAP_LABEL_TYPE_MAP, 700, 8960, 8900, 10),
                   desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 701, 9000, 8960, 10),
                   desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 702, 8900, 9000, 41),
                   desc(WORLD_MAP_LABEL_TYPE_SECTOR, 703, 8960, 9040, 10)};
    game.labels[1].poiId = 55;
    game.currentMap = 10;
    m_env.model->Start();
    CWorldMap* map = Open();
    game.Finish(u"Saltmarsh");
    game.Finish(u"Coast Quay");
    FrameUpdate(0.05f, 0, 0);
    FrameUpdate(0.05f, 0, 0);
    CWmRenderManager* manager = map->GetManager();
    const WmmLabel* name = m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_MAP, 700);
    const WmmLabel* here = m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 701);
    const WmmLabel* there = m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 702);
    ASSERT_TRUE(name && here && there);
    const uint32_t nameFrame = map->GetLabelFrame(name), hereFrame = map->GetLabelFrame(here),
                   thereFrame = map->GetLabelFrame(there);
    ASSERT_TRUE(nameFrame && hereFrame && thereFrame);
    EXPECT_TRUE(FrameHasClass(nameFrame, WmMapLabelProc));
    EXPECT_TRUE(FrameHasClass(hereFrame, WmPointOfInterestProc));
    TArray<char16_t> text;
    CtlTextGetPlainText(FrameGetChild(nameFrame, WM_MAP_LABEL_CHILD_TEXT), &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Saltmarsh");
    // A discovered sector's name is written too, in white, without a tooltip.
    const uint32_t sectorFrame = map->GetLabelFrame(m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_SECTOR, 703));
    ASSERT_TRUE(sectorFrame);
    CtlTextGetPlainText(FrameGetChild(sectorFrame, WM_MAP_LABEL_CHILD_TEXT), &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Coast Quay");
    // The point's frame is its icon's square about its view position (frame y upward).
    const Coord2f at = manager->ContinentToScreen({9000, 8960});
    const Rect2f rect = FrameGetScreenRect(hereFrame);
    EXPECT_NEAR((rect.x0 + rect.x1) / 2, at.x, 0.5f);
    EXPECT_NEAR((rect.y0 + rect.y1) / 2, 600 - at.y, 0.5f);
    EXPECT_GT(rect.x1 - rect.x0, 8.0f);

    auto hover = [&](uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        FrameUpdate(0.05f, 0, 0);
        FrameUpdate(0.05f, 0, 0);
    };
    hover(hereFrame);
    ASSERT_TRUE(FrameHasMouseFocus(hereFrame));
    const uint32_t tip = FrameGetChild(hereFrame, 0);
    ASSERT_TRUE(tip);
    const uint32_t content = CtlTooltipGetContentFrame(tip);
    ASSERT_TRUE(FrameHasClass(content, WmPoiTooltipProc));
    EXPECT_EQ(static_cast<CWmDistanceLine*>(FrameGetInstance(FrameGetChild(content, 1)))->GetShownDistance(), 160u);
    hover(thereFrame);
    EXPECT_FALSE(FrameIsValid(tip)) << "the first tooltip goes with the pointer";
    const uint32_t plain = FrameGetChild(thereFrame, 0);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(FrameHasClass(CtlTooltipGetContentFrame(plain), WmPoiTooltipProc));
    // A map's name opens its tooltip only when the map's progress has
    // something to show.
    hover(nameFrame);
    EXPECT_TRUE(FrameHasMouseFocus(nameFrame));
    EXPECT_FALSE(FrameGetChild(nameFrame, WM_MAP_LABEL_CHILD_TOOLTIP));
    m_env.completion = {2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12};
    hover(hereFrame);
    hover(nameFrame);
    EXPECT_TRUE(FrameGetChild(nameFrame, WM_MAP_LABEL_CHILD_TOOLTIP));

    // A press on the point with exactly Ctrl sends its link, with exactly
    // Shift puts it into the chat input; other modifiers (Alt, Ctrl and
    // Shift together) leave it to the map.
    const Rect2f local = FrameGetRect(hereFrame);
    for (const uint32_t modifiers : {2u, 4u, 1u, 6u, 0u}) {
        FrameMouseRecord press{0, 0, (local.x0 + local.x1) / 2, (local.y0 + local.y1) / 2, 1, 1, modifiers};
        FrameMsgSend(FrameFromId(m_map), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        press.buttonState = 0;
        FrameMsgSend(FrameFromId(m_map), FRAME_MSG_MOUSE_UP, &press, nullptr);
    }
    EXPECT_EQ(m_env.links, (std::vector<std::pair<uint32_t, bool>>{{55, true}, {55, false}}));

    // Far away, the frames go.
    manager->FocusContinent({20000, 20000}, 4);
    FrameUpdate(0.05f, 0, 0);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(map->GetLabelFrame(here));
    EXPECT_FALSE(FrameIsValid(hereFrame));
    EXPECT_FALSE(FrameIsValid(nameFrame));
}

using namespace Ui::Progress;

class PrWorldMapTest : public WmItemsTest {
protected:
    Ui::Progress::CPrWorldMap* View(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_map, code);
        return child ? static_cast<Ui::Progress::CPrWorldMap*>(FrameGetInstance(child)) : nullptr;
    }
    uint32_t Child(uint32_t code, uint32_t childCode) const { return FrameGetChild(FrameGetChild(m_map, code), childCode); }
    WmmMarker* AddMarker(uint32_t markerType, uint32_t subKind) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 5001;
        info.coordType = 1;
        info.floor = 1;
        info.markerType = markerType;
        info.subKind = subKind;
        const void* handle = &handles[next++];
        game.markers[handle] = info;
        m_env.model->OnMarkerAdded(handle);
        return m_env.model->FindMarker(handle);
    }
    int handles[8] = {};
    unsigned next = 0;
};

TEST_F(PrWorldMapTest, TheMapsViewShowsItsCategoriesInTwoColumnsAndKeepsThemForTheSameMap) {
    // Tasks 1 / 4, points of interest of kind 0 2 / 5, challenges 0 / 3.
    m_env.completion = {2, 5, 0, 3, 1, 4, 0, 0, 0, 0, 3, 12};
    Open();
    CPrWorldMap* view = View(WORLD_MAP_CHILD_PROGRESS);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->HasContent());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_map, WORLD_MAP_CHILD_PROGRESS)));
    const uint32_t tasks = Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_TASKS);
    const uint32_t poi0 = Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_POI0);
    const uint32_t challenges = Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_CHALLENGES);
    ASSERT_TRUE(tasks && poi0 && challenges);
    EXPECT_FALSE(Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_POI1)) << "a zero total gets no entry";
    EXPECT_FALSE(Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_POI3));
    // Three entries: two on the left (in child-code order), one on the right.
    const Rect2f a = FrameGetRect(tasks), b = FrameGetRect(poi0), c = FrameGetRect(challenges);
    EXPECT_EQ(a.x0, b.x0);
    EXPECT_LT(b.y1, a.y1) << "the second entry sits under the first";
    EXPECT_GT(c.x0, a.x1) << "the third one opens the right column";
    EXPECT_EQ(c.y1, a.y1);
    // The bar sums the map's categories under the map's name.
    const uint32_t bar = Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_BAR);
    ASSERT_TRUE(bar);
    auto* progress = static_cast<Ui::MapInfo::CMiProgressBar*>(FrameGetInstance(bar));
    EXPECT_EQ(progress->GetType(), Ui::MapInfo::MI_BAR_MAP_COMPLETION);
    EXPECT_EQ(progress->GetIcon(), Ui::MapInfo::MI_BAR_ICON_MAP);
    EXPECT_NEAR(progress->GetValue(), 3.0f / 12.0f, 1e-4f);
    EXPECT_TRUE(Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_NAME));

    // The same map again rebuilds nothing; another map rebuilds the view.
    view->SetMap(10);
    EXPECT_EQ(Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_TASKS), tasks);
    view->SetMap(41);
    EXPECT_FALSE(FrameIsValid(tasks));
    EXPECT_FALSE(view->HasContent()) << "map 41 has no category";
    EXPECT_TRUE(Child(WORLD_MAP_CHILD_PROGRESS, PR_CHILD_BAR));

    // A character held by the panels' level restriction has no content.
    view->SetMap(10);
    m_env.panels = false;
    EXPECT_FALSE(view->HasContent());
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_map, WORLD_MAP_CHILD_PROGRESS)));
}

TEST_F(PrWorldMapTest, WithoutCategoriesOnlyTheViewGivenNoMapShowsAndItFollowsThePanelsFade) {
    Open();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_map, WORLD_MAP_CHILD_PROGRESS)));
    CPrWorldMap* none = View(WORLD_MAP_CHILD_PROGRESS_NO_MAP);
    ASSERT_TRUE(none);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_map, WORLD_MAP_CHILD_PROGRESS_NO_MAP)));
    EXPECT_FALSE(Child(WORLD_MAP_CHILD_PROGRESS_NO_MAP, PR_CHILD_NAME)) << "no map, no name";
    auto* bar = static_cast<Ui::MapInfo::CMiProgressBar*>(
        FrameGetInstance(Child(WORLD_MAP_CHILD_PROGRESS_NO_MAP, PR_CHILD_BAR)));
    EXPECT_EQ(bar->GetType(), Ui::MapInfo::MI_BAR_MAP_COMPLETION_NO_MAP);
    EXPECT_EQ(bar->GetIcon(), Ui::MapInfo::MI_BAR_ICON_NO_MAP);
    // The panels fade to 0.75; the view's own fade goes to 0.3 with the
    // pointer away and back to 1 over it.
    const uint32_t frame = FrameGetChild(m_map, WORLD_MAP_CHILD_PROGRESS_NO_MAP);
    EXPECT_NEAR(FrameGetOpacity(frame), CWorldMap::FADE_SHOWN, 1e-4f);
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(0)), nullptr);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(none->GetFade(), PR_FADE_AWAY, 1e-3f);
    EXPECT_NEAR(FrameGetOpacity(frame), PR_FADE_AWAY * CWorldMap::FADE_SHOWN, 1e-3f);
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(FrameGetOpacity(frame), CWorldMap::FADE_SHOWN, 1e-3f);
}

TEST_F(PrWorldMapTest, PointingAtAnEntryHighlightsItsCategorysMarkersAndLeavingClearsThem) {
    m_env.model->Start();
    m_env.model->ShowAgentTemporarily(WOLF, 60000);  // an item that is no marker
    m_env.model->AddPing({0, 400}, WORLD_MAP_COORD_MAP, 1);
    // By kind (marker type) and category (sub-kind).
    WmmMarker* task = AddMarker(10, 0);
    WmmMarker* poi1 = AddMarker(20, 0);
    WmmMarker* poi0 = AddMarker(26, 0);
    WmmMarker* challenge = AddMarker(5, 20);
    WmmMarker* poi3 = AddMarker(23, 0);
    WmmMarker* poi3Other = AddMarker(23, 25);
    m_env.completion = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5};
    Open();
    const struct {
        uint32_t code;
        std::vector<WmmMarker*> lit;
    } cases[] = {
        {PR_CHILD_TASKS, {task}},         {PR_CHILD_POI1, {poi1}}, {PR_CHILD_POI0, {poi0}},
        {PR_CHILD_CHALLENGES, {challenge}}, {PR_CHILD_POI3, {poi3}},
    };
    const WmmMarker* all[] = {task, poi1, poi0, challenge, poi3, poi3Other};
    for (const auto& c : cases) {
        const uint32_t entry = Child(WORLD_MAP_CHILD_PROGRESS, c.code);
        ASSERT_TRUE(entry) << c.code;
        FrameMsgSend(FrameFromId(entry), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
        for (const WmmMarker* marker : all) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), marker) != c.lit.end();
            EXPECT_EQ((marker->GetState() & WMM_MARKER_STATE_HIGHLIGHT) != 0, lit) << "entry " << c.code;
        }
        EXPECT_TRUE(FrameGetChild(entry, 2)) << "the entry's tooltip opens";
        FrameMsgSend(FrameFromId(entry), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(0)), nullptr);
        for (const WmmMarker* marker : all)
            EXPECT_FALSE(marker->GetState() & WMM_MARKER_STATE_HIGHLIGHT) << "entry " << c.code;
        EXPECT_FALSE(FrameGetChild(entry, 2));
    }
    // A highlighted marker draws half as large again.
    ASSERT_EQ(task->GetRendererCount(), 1u);
    const IWmmRenderer* renderer = task->GetRenderer(0);
    const float plain = task->GetSize(renderer).x;
    WmmContext::HighlightMarker(task, true);
    EXPECT_NEAR(task->GetSize(renderer).x, plain * WmmMarker::HIGHLIGHT_SCALE, 1e-3f);
}


// The map-completion meters: a category with nothing to do hides its
// meter, a character too low for a category hides that one (the points of
// interest of kind 1 have no restriction; restriction 22 hides them all),
// and pointing at a meter pings the model's markers of its kind or
// category, only where the server allows pings.
inline bool g_meterPings = false;
inline std::set<uint32_t> g_meterRestricted;
inline bool g_meterCharacter = true;

class MiMeterTest : public PrWorldMapTest {
protected:
    void SetUp() override {
        PrWorldMapTest::SetUp();
        g_meterPings = false;
        g_meterRestricted.clear();
        g_meterCharacter = true;
        Ui::MapInfo::MiMeterSources sources;
        sources.pingsAllowed = [] { return g_meterPings; };
        sources.hasCharacter = [] { return g_meterCharacter; };
        sources.levelRestricted = [](uint32_t r) { return g_meterRestricted.count(r) != 0; };
        Ui::MapInfo::MiMeterSetSources(sources);
        m_strings.Set(0, Ui::MapInfo::MI_METER_TEXT, u"%num1% / %num2%");
        m_row = FrameCreate(m_parent, 0, 3, Ui::MapInfo::MiMeterRowProc, nullptr);
        FrameSetPosSize(m_row, {0, 0}, {700, 40});
    }
    void TearDown() override {
        FrameDestroyIfValid(m_row);
        Ui::MapInfo::MiMeterSetSources({});
        PrWorldMapTest::TearDown();
    }
    Ui::MapInfo::CMiMeterRow* Row() const { return static_cast<Ui::MapInfo::CMiMeterRow*>(FrameGetInstance(m_row)); }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (uint32_t code = 0; code < Ui::MapInfo::MI_METERS; ++code)
            shown.push_back(FrameIsShown(FrameGetChild(m_row, code)));
        return shown;
    }
    size_t Pings() const { return m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_PING).Count(); }
    uint32_t m_row = 0;
};

TEST_F(MiMeterTest, AZeroTotalOrALevelRestrictionHidesAMeterAndTheCountsShow) {
    // Tasks 1 / 4, points of interest of kind 0 2 / 5 and of kind 1 1 / 2,
    // challenges 0 / 3, none of kind 3.
    const UiMapCompletion completion{2, 5, 0, 3, 1, 4, 1, 2, 0, 0, 4, 14};
    const struct {
        std::set<uint32_t> restricted;
        bool character;
        std::vector<bool> shown;  // tasks, poi 1, poi 0, challenges, poi 3
    } cases[] = {
        {{}, true, {true, true, true, true, false}},
        {{23, 39, 41, 40}, true, {false, true, false, false, false}},
        {{22}, true, {false, false, false, false, false}},
        {{22, 23}, false, {true, true, true, true, false}},  // no character: nothing restricts
    };
    for (const auto& c : cases) {
        g_meterRestricted = c.restricted;
        g_meterCharacter = c.character;
        Row()->SetCompletion(UiMapCompletion{});
        Row()->SetCompletion(completion);
        EXPECT_EQ(Shown(), c.shown) << c.restricted.size();
    }
    for (int i = 0; i < 2; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    TArray<char16_t> text;
    CtlTextGetDecodedText(FrameGetChild(FrameGetChild(m_row, 2), Ui::MapInfo::MI_METER_CHILD_TEXT), &text);
    ASSERT_TRUE(text.Count());
    EXPECT_EQ(std::u16string(text.Data()), u"2 / 5");
    // The shown meters sit in a row, 16 apart.
    const Rect2f tasks = FrameGetRect(FrameGetChild(m_row, 0)), poi1 = FrameGetRect(FrameGetChild(m_row, 1));
    EXPECT_NEAR(poi1.x0 - tasks.x1, 16.0f, 1e-3f);
}

TEST_F(MiMeterTest, PointingAtAMeterPingsTheMarkersOfItsKindOrCategoryWherePingsAreAllowed) {
    m_env.model->Start();
    m_env.model->ShowAgentTemporarily(WOLF, 60000);  // an item that is no marker
    AddMarker(10, 0);   // a task
    AddMarker(26, 28);  // a point of interest of kind 0, of category 28
    AddMarker(5, 20);   // a challenge
    AddMarker(7, 3);    // none of the meters'
    Row()->SetCompletion(UiMapCompletion{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5});
    const uint32_t challenges = FrameGetChild(m_row, 3);
    FrameMsgSend(FrameFromId(challenges), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
    EXPECT_EQ(Pings(), 0u) << "\"WcmPings\" is 0";
    EXPECT_TRUE(FrameGetChild(challenges, Ui::MapInfo::MI_METER_CHILD_TOOLTIP)) << "the tooltip opens all the same";
    g_meterPings = true;
    const struct {
        uint32_t meter;
        uint32_t pings;
    } cases[] = {{3, 1}, {0, 2}, {2, 1}, {4, 1}, {1, 1}};
    for (const auto& c : cases) {
        const size_t before = Pings();
        EXPECT_EQ(Row()->PingCategory(c.meter), c.pings) << c.meter;
        EXPECT_EQ(Pings(), before + c.pings) << c.meter;
    }
}

}  // namespace

}  // namespace WmItemsTests
