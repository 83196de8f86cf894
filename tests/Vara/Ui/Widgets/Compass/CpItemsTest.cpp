// The compass's item frames: the far-marker and ping-alpha rules, the
// shrine's double-click refusals and travel; on a compass over the
// world-map model (a started agent world, a continent of one map): which
// items get a frame, a frame switched off as its item leaves the view, the
// icons the frames draw instead of the manager, a fully faded ping, and the
// player's view cone that a turning compass leaves out, the commander
// menu that another player's commander's tag opens, the tracked party
// members' icons and tooltips, the WvW objectives' tooltips, links and
// information requests, the cameras of an observed match, the points of
// interest, what the compass's filter leaves out, the waypoint markers'
// press, the objective groups' highlight and the markers' emphases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "Vara/WorldMapModel/WmmWvwObjective.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace CpItemsTests {
namespace {

using namespace Ui::Compass;
using Ui::CompassManager;
using Ui::WorldMapManagers::CWmRenderManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

TEST(CpItemRules, FarMarkersOfTheDistantKindAndThePingsAlpha) {
    const struct {
        uint32_t type;
        float dx, dy;
        bool far;
    } markers[] = {
        {24, 10000, 0, true},      // exactly at the limit
        {24, 9999.9f, 0, false},
        {24, 6000, 8000, true},    // both axes count
        {24, -7000, -7000, false},
        {23, 50000, 0, false},     // other kinds are always drawn
    };
    for (const auto& c : markers)
        EXPECT_EQ(CpMarkerIsTooFar(c.type, c.dx, c.dy), c.far) << c.type << " " << c.dx << " " << c.dy;
    const struct {
        float fade;
        uint32_t alpha;
    } pings[] = {{1.0f, 255}, {0.5f, 127}, {0.999f, 254}, {0.002f, 0}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}, {3.0f, 255}};
    for (const auto& c : pings)
        EXPECT_EQ(CpPingAlpha(c.fade), c.alpha) << c.fade;
}

class CTravelEnv final : public Ui::ITtMapEnv, public ICpItemEnv {
public:
    uint32_t AgentSex(uint32_t) override { return 0; }
    bool MarkerOnCurrentMap(const MarkerClient::CMarker*) override { return true; }
    bool PoiOnCurrentMap(const void*) override { return true; }
    TextCoded CurrentMapName() override { return {}; }
    TextCoded PoiName(const void*) override { return {}; }
    bool PoiShrine(const void*, bool*) override { return false; }
    const void* ShrineMarkerPoi(const MarkerClient::CMarker*) override { return nullptr; }
    uint32_t TravelCost(const void*) override { return cost; }
    bool Coins(uint64_t* out) override { return hasPlayer && (*out = coins, true); }
    bool ControlledRefused() override { return refused; }
    bool CurrentMapSharesRefusal() override { return shares; }
    bool AnyPlayerRefused() override { return anyRefused; }
    void PostChatLine(uint32_t channel, uint32_t kind, uint32_t textId) override {
        lines.push_back({channel, kind, textId});
    }
    bool TravelTo(const void* poiDef) override {
        travels.push_back(poiDef);
        return true;
    }

    uint32_t cost = 50;
    uint64_t coins = 100;
    bool hasPlayer = true, refused = false, shares = false, anyRefused = false;
    struct Line {
        uint32_t channel, kind, text;
    };
    std::vector<Line> lines;
    std::vector<const void*> travels;
};

TEST(CpItemRules, AShrinesDoubleClickRefusesOrTravels) {
    const int poi = 0;
    const struct {
        const char* what;
        bool refused, shares, anyRefused, hasPlayer;
        uint64_t coins;
        uint32_t posted;
        bool travels;
    } cases[] = {
        {"free to go", false, false, false, true, 100, 0, true},
        {"exactly the cost", false, false, false, true, 50, 0, true},
        {"the character may not travel", true, false, false, true, 100, CP_TEXT_TRAVEL_REFUSED, false},
        {"a map that shares another's refusal", false, true, true, true, 100, CP_TEXT_TRAVEL_REFUSED, false},
        {"another's refusal elsewhere", false, false, true, true, 100, 0, true},
        {"a refusal before the coins", true, false, false, true, 0, CP_TEXT_TRAVEL_REFUSED, false},
        {"too few coins", false, false, false, true, 49, CP_TEXT_TRAVEL_COINS, false},
        {"no controlled player", false, false, false, false, 100, 0, false},
    };
    for (const auto& c : cases) {
        CTravelEnv env;
        env.refused = c.refused, env.shares = c.shares, env.anyRefused = c.anyRefused;
        env.hasPlayer = c.hasPlayer, env.coins = c.coins;
        Ui::TtMapSetEnv(&env);
        CpItemsSetEnv(&env);
        uint32_t posted = 1;
        EXPECT_EQ(CpShrineTravel(&poi, &posted), c.travels) << c.what;
        EXPECT_EQ(posted, c.posted) << c.what;
        ASSERT_EQ(env.lines.size(), c.posted ? 1u : 0u) << c.what;
        if (c.posted) {
            EXPECT_TRUE(env.lines[0].channel == 24 && env.lines[0].kind == 8 && env.lines[0].text == c.posted) << c.what;
        }
        EXPECT_EQ(env.travels.size(), c.travels ? 1u : 0u) << c.what;
        // No point: nothing at all.
        EXPECT_FALSE(CpShrineTravel(nullptr, &posted));
        EXPECT_EQ(posted, 0u);
        CpItemsSetEnv(nullptr);
        Ui::TtMapSetEnv(nullptr);
    }
}

constexpr uint32_t HERO = 10, WOLF = 11;

// Map 10's position (x, y) is the continent's (8960 + x / 4, 8960 − y / 4).
class CModelEnv final : public Ui::WorldMap::IWorldMapEnv, public ICompassEnv, public ICpItemEnv {
public:
    CModelEnv() {
        map = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        floor.maps = &map;
        floor.mapCount = 1;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = player, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    WmmContext* GetModel() override { return model; }
    bool MapToContinent(Coord2f at, uint32_t mapId, Coord2f* out) override {
        if (mapId != 10)
            return false;
        *out = {8960 + at.x / 4, 8960 - at.y / 4};
        return true;
    }
    bool IsKeyDown(uint32_t) override { return false; }
    float GetCameraHeading() override { return 0.0f; }
    uint32_t GetControlledAgentId() override { return HERO; }
    uint32_t GetSquadCommander() override { return commander; }
    const void* FindPoiDef(uint32_t) override { return poiDef; }
    bool TravelTo(const void* def) override {
        travels.push_back(def);
        return true;
    }
    const char16_t* GetPlayerName(uint32_t agentId) override {
        const auto found = playerNames.find(agentId);
        return found == playerNames.end() ? nullptr : found->second;
    }
    TextCoded GetGadgetName(uint32_t agentId) override {
        const auto found = gadgetNames.find(agentId);
        return found == gadgetNames.end() ? TextCoded() : TextEncodeStr(found->second);
    }
    void WatchSquad(PortalClient::ISquadNotify* listener, bool on) override {
        if (on)
            squadWatchers.push_back(listener);
        else
            std::erase(squadWatchers, listener);
    }
    // The squad changed: every watcher hears it, as the portal tells them.
    void SquadChanged(uint32_t newCommander) {
        commander = newCommander;
        for (PortalClient::ISquadNotify* watcher : std::vector(squadWatchers))
            watcher->OnClientJoined(nullptr, nullptr, 0);
    }

    uint32_t commander = 0;
    std::vector<PortalClient::ISquadNotify*> squadWatchers;
    std::map<uint32_t, const char16_t*> playerNames;
    std::map<uint32_t, uint32_t> gadgetNames;  // agent: name text
    bool GetTaskRegionProgress(const void* marker, int32_t* progress) override {
        const auto found = taskProgress.find(marker);
        return found != taskProgress.end() && (*progress = found->second, true);
    }
    TextCoded GetWvwSectorName(const void* objectiveDef, uint32_t wvwMap) override {
        const auto found = sectorNames.find({objectiveDef, wvwMap});
        return found == sectorNames.end() ? TextCoded() : TextEncodeStr(found->second);
    }
    void LinkWvwObjective(const void* objectiveDef, uint32_t wvwMap, bool send) override {
        links.push_back({objectiveDef, wvwMap, send});
    }
    bool IsWvwRestricted() override { return wvwRestricted; }
    bool IsOnWvwHub() override { return onWvwHub; }
    bool IsObservingMatch() override { return observing; }
    const void* GetObservedCamera() override { return observedCamera; }
    bool ObserveCamera(const void* cameraDef) override {
        observeAsked.push_back(cameraDef);
        return true;
    }

    bool ClearWaypoint(uint32_t type) override {
        clearedWaypoints.push_back(type);
        return true;
    }
    void GetObjectiveGroupMarkers(uint32_t group, TArray<const void*>* first, TArray<const void*>* second) override {
        const auto found = groups.find(group);
        if (found == groups.end())
            return;
        for (const void* handle : found->second.first)
            first->Add(handle);
        for (const void* handle : found->second.second)
            second->Add(handle);
    }
    bool CurrentMapHasFlag0() override { return mapFlag0; }
    void LinkPointOfInterest(uint32_t poiId, bool send) override { poiLinks.push_back({poiId, send}); }
    std::vector<std::pair<uint32_t, bool>> poiLinks;
    // The markers here are no marker records: the tooltip asked is noted.
    void ShowMarkerTip(CCpMarkerTip*, uint32_t frameId, const WmmModel* item) override { tips.push_back({frameId, item}); }

    std::vector<std::pair<uint32_t, const WmmModel*>> tips;
    std::vector<uint32_t> clearedWaypoints;
    std::map<uint32_t, std::pair<std::vector<const void*>, std::vector<const void*>>> groups;
    bool mapFlag0 = false;
    bool observing = false;
    const void* observedCamera = nullptr;
    std::vector<const void*> observeAsked;

    struct Link {
        const void* objectiveDef;
        uint32_t wvwMap;
        bool send;
        bool operator==(const Link&) const = default;
    };
    std::map<std::pair<const void*, uint32_t>, uint32_t> sectorNames;  // objective and map: name text
    std::vector<Link> links;
    bool wvwRestricted = false, onWvwHub = false;

    const void* poiDef = nullptr;
    std::vector<const void*> travels;
    std::map<const void*, int32_t> taskProgress;  // marker: its task's progress
    WorldMapData map{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    Coord2f player{8960, 8960};
    WmmContext* model = nullptr;
};

class CpItemsTest : public CtlTest {
protected:
    static void SetUpTestSuite() {
        // The emphases' attention animations start at a random phase.
        TestRandomStartup();
        WorldContextTest::StartWorldContexts();
        static const bool s_started = (AgentStartup(), true);
        (void)s_started;
    }
    void SetUp() override {
        CtlTest::SetUp();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        static const bool s_text = (TextStartup(), true);
        (void)s_text;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        PrefReset();
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), nullptr);
        m_env.model = &m_model.emplace(&game);
        Ui::WorldMap::WorldMapSetEnv(&m_env);
        CompassSetEnv(&m_env);
        CpItemsSetEnv(&m_env);
        CompassManager()->SetZoom(1);
        CompassManager()->SetRotate(0);
        game.controlled = HERO;
        game.characters[HERO] = {{0, 0, 0}, {0, true, 0}, true};
        game.characters[WOLF] = {{200, 0, 0}, {0, false, 0}, false};
    }
    void TearDown() override {
        FrameDestroyIfValid(m_compass);
        FrameUpdate(0, 0, 0);
        CompassManager()->SetRotate(0);
        CpItemsSetEnv(nullptr);
        CompassSetEnv(nullptr);
        Ui::WorldMap::WorldMapSetEnv(nullptr);
        m_model.reset();
        m_world->Stop();
        CtlTest::TearDown();
        TextFrameEnd();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    CCompass* Open() {
        m_compass = FrameCreate(m_parent, 0, 11, CompassProc, nullptr);
        FrameSetPosSize(m_compass, {800, 37}, {200, 200});
        Run(1.0f);
        return static_cast<CCompass*>(FrameGetInstance(m_compass));
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            FrameUpdate(0.05f, 0, 0);
    }
    template <class T>
    T* Item(const WmmModel* model) {
        const uint32_t frame = static_cast<CCompass*>(FrameGetInstance(m_compass))->GetManager()->GetItemFrame(model);
        return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
    }
    // The files a frame drew at its last content build.
    static std::vector<uint32_t> Drawn(uint32_t frameId) {
        std::vector<uint32_t> files;
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(frameId, &count);
        for (uint32_t i = 0; i < count; ++i)
            files.push_back(pieces[i].files[0]);
        return files;
    }
    static unsigned Count(const std::vector<uint32_t>& files, uint32_t file) {
        return unsigned(std::count(files.begin(), files.end(), file));
    }

    CFakeClock clock{1000};
    CTestStrings m_strings;
    wmmtest::FakeGame game;
    CModelEnv m_env;
    uint32_t m_compass = 0;

private:
    PropContext* m_prop = nullptr;
    CAgentWorld* m_world = nullptr;
    std::optional<WmmContext> m_model;
};

TEST_F(CpItemsTest, TheHeroAndPingsGetFramesOtherCharactersNone) {
    m_env.model->Start();
    m_env.model->ShowAgentTemporarily(WOLF, 60000);
    m_env.model->AddPing({0, 100}, WORLD_MAP_COORD_MAP, 1);
    CCompass* compass = Open();
    CWmRenderManager* manager = compass->GetManager();
    ASSERT_EQ(manager->GetObjectCount(), 3u);
    const WmmModel* hero = m_env.model->FindAgentItem(HERO);
    const WmmModel* wolf = m_env.model->FindAgentItem(WOLF);
    const WmmModel* ping = m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[0];
    ASSERT_TRUE(hero && wolf && ping);
    CCpPlayer* player = Item<CCpPlayer>(hero);
    CCpPing* mark = Item<CCpPing>(ping);
    ASSERT_TRUE(player && mark);
    EXPECT_EQ(manager->GetItemFrame(wolf), 0u);
    EXPECT_TRUE(player->IsActive() && mark->IsActive());
    // Each frame sits over its item: the ping 25 continent units north of
    // the hero, who is in the middle of the map.
    const uint32_t map = FrameGetChild(m_compass, COMPASS_CHILD_MAP);
    const Rect2f mapRect = FrameGetRect(map), heroRect = FrameGetRect(manager->GetItemFrame(hero));
    const Rect2f pingRect = FrameGetRect(manager->GetItemFrame(ping));
    EXPECT_NEAR((heroRect.x0 + heroRect.x1) * 0.5f, (mapRect.x1 - mapRect.x0) * 0.5f, 1.0f);
    EXPECT_NEAR((pingRect.x0 + pingRect.x1) * 0.5f, (heroRect.x0 + heroRect.x1) * 0.5f, 1.0f);
    EXPECT_GT((pingRect.y0 + pingRect.y1) * 0.5f, (heroRect.y0 + heroRect.y1) * 0.5f + 5.0f) << "north is up";
    // The ping's frame draws its mark; the map draws it no more (once only).
    FrameRender();
    EXPECT_EQ(Count(Drawn(manager->GetItemFrame(ping)), CP_PING_ART), 1u);
    EXPECT_EQ(Count(Drawn(FrameGetChild(m_compass, COMPASS_CHILD_CANVAS)), WMM_TEXTURE_PING), 0u);
    // The item goes: its frame goes with it.
    const uint32_t pingFrame = manager->GetItemFrame(ping);
    m_env.model->RemoveItem(const_cast<WmmModel*>(ping));
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(FrameIsValid(pingFrame));
}

// Another player's character gets a frame that draws nothing; the pointer
// over it shows the player's name until it leaves. A name that cannot be
// shown as it came shows nothing.
TEST_F(CpItemsTest, AnotherPlayersCharacterNamesItsPlayerUnderThePointer) {
    constexpr uint32_t ROOK = WOLF + 1, ODD = WOLF + 2;
    game.characters[ROOK] = {{-200, 0, 0}, {0, false, 0}, false};
    game.characters[ODD] = {{0, -200, 0}, {0, false, 0}, false};
    m_env.playerNames = {{ROOK, u"Rook"}, {ODD, u"Odd\x01"}};
    m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
    m_env.model->Start();
    for (uint32_t agent : {WOLF, ROOK, ODD})
        m_env.model->ShowAgentTemporarily(agent, 60000);
    CCompass* compass = Open();
    CWmRenderManager* manager = compass->GetManager();
    EXPECT_EQ(manager->GetItemFrame(m_env.model->FindAgentItem(WOLF)), 0u) << "not a player's";
    const uint32_t rook = manager->GetItemFrame(m_env.model->FindAgentItem(ROOK));
    const uint32_t odd = manager->GetItemFrame(m_env.model->FindAgentItem(ODD));
    ASSERT_TRUE(rook && odd);
    ASSERT_TRUE(Item<CCpAgent>(m_env.model->FindAgentItem(ROOK))->IsActive());
    EXPECT_EQ(FrameGetMouseInput(rook), CP_AGENT_MOUSE_MASK);
    EXPECT_TRUE(Drawn(rook).empty());
    const auto centre = [](uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    };
    const Coord2f at = centre(rook);
    MoveTo(at.x, at.y);
    Update();
    EXPECT_TRUE(FrameGetChild(rook, CP_AGENT_CHILD_TOOLTIP));
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(FrameGetChild(rook, CP_AGENT_CHILD_TOOLTIP), 0u);
    const Coord2f odd_at = centre(odd);
    MoveTo(odd_at.x, odd_at.y);
    Update();
    EXPECT_EQ(FrameGetChild(odd, CP_AGENT_CHILD_TOOLTIP), 0u);
}

// A resource node takes the pointer only while it can be gathered, and
// follows the node as that changes; the pointer over it names its gadget.
// The map draws the node's icon, not the item.
TEST_F(CpItemsTest, AResourceNodeTakesThePointerWhileGatherableAndNamesItsGadget) {
    constexpr uint32_t ORE = 40;
    const void* handle = reinterpret_cast<const void*>(uintptr_t(ORE));
    WmmResourceNodeInfo info;
    info.position = {0, 80, 0};
    info.gadgetActive = true;
    game.nodes[handle] = info;
    constexpr uint32_t ORE_NAME = 4100;
    m_strings.Set(0, ORE_NAME, u"Copper Vein");
    m_env.gadgetNames[ORE] = ORE_NAME;
    m_env.model->Start();
    CCompass* compass = Open();
    const WmmModel* node = m_env.model->FindResourceNode(handle);
    ASSERT_TRUE(node);
    CCpResourceNode* item = Item<CCpResourceNode>(node);
    ASSERT_TRUE(item && item->IsActive());
    const uint32_t frame = compass->GetManager()->GetItemFrame(node);
    EXPECT_EQ(FrameGetMouseInput(frame), CP_NODE_MOUSE_MASK);
    FrameRender();
    EXPECT_TRUE(Drawn(frame).empty());
    const Rect2f r = FrameGetScreenRect(frame);
    MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Update();
    EXPECT_TRUE(FrameGetChild(frame, CP_NODE_CHILD_TOOLTIP));
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(FrameGetChild(frame, CP_NODE_CHILD_TOOLTIP), 0u);
    // Gathered out: no pointer, no name.
    game.nodes[handle].gadgetActive = false;
    m_env.model->OnResourceNodeChanged(handle);
    Run(0.1f);
    EXPECT_EQ(FrameGetMouseInput(frame), 0u);
    MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Update();
    EXPECT_EQ(FrameGetChild(frame, CP_NODE_CHILD_TOOLTIP), 0u);
    // Back: the pointer again.
    game.nodes[handle].gadgetActive = true;
    m_env.model->OnResourceNodeChanged(handle);
    Run(0.1f);
    EXPECT_EQ(FrameGetMouseInput(frame), CP_NODE_MOUSE_MASK);
}

TEST_F(CpItemsTest, AnItemOutOfViewIsSwitchedOffAndStopsRedrawingAndTakingInput) {
    const int handle = 0;
    WmmShrineInfo shrineInfo;
    shrineInfo.floor = 1;
    shrineInfo.hasRecord = true;
    shrineInfo.position = {40, 0, 0};
    shrineInfo.map = game.currentMapInfo;
    game.shrines[&handle] = shrineInfo;
    game.currentMap = game.currentMapInfo.mapId;
    m_env.model->Start();
    CCompass* compass = Open();
    const WmmModel* hero = m_env.model->FindAgentItem(HERO);
    CCpPlayer* player = Item<CCpPlayer>(hero);
    ASSERT_TRUE(player && player->IsActive());
    const WmmModel* shrine = m_env.model->FindShrine(&handle);
    ASSERT_TRUE(shrine);
    CCpResShrine* waypoint = Item<CCpResShrine>(shrine);
    ASSERT_TRUE(waypoint && waypoint->IsActive());
    const uint32_t shrineFrame = compass->GetManager()->GetItemFrame(shrine);
    EXPECT_EQ(FrameGetMouseInput(shrineFrame), CCpResShrine::MOUSE_MASK);
    const uint32_t frame = compass->GetManager()->GetItemFrame(hero);
    FrameRender();
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 1u);
    // The view moves far from the hero (a pan with no return: standing).
    compass->Pan({-2000, 2000});
    Run(0.2f);
    EXPECT_FALSE(player->IsActive() || waypoint->IsActive());
    EXPECT_EQ(FrameGetMouseInput(shrineFrame), 0u);
    FrameRender();
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 0u);
}

// A click on a shrine asks for its point's travel confirmation 0.2 s
// later, unless the button is still down by then or the confirmation
// shows already; a double-click travels at once (no confirmation asked)
// and closes a confirmation that shows.
TEST_F(CpItemsTest, AShrinesClickAsksForItsTravelConfirmationAndADoubleClickTravels) {
    struct : IScnDialogCommand {
        bool Open(uint32_t slot, const ScnDialogArgs& args) override {
            asked.push_back({slot, args.a});
            return true;
        }
        void CloseDialog(uint32_t dialogId) override { closed.push_back(dialogId); }
        void ShowDialog(uint32_t, bool) override {}
        void DestroyDialog(uint32_t) override {}
        std::vector<std::pair<uint32_t, uint64_t>> asked;
        std::vector<uint32_t> closed;
    } dialogs;
    Ui::DialogManagerGet()->SetCommand(&dialogs);
    CTravelEnv travel;
    Ui::TtMapSetEnv(&travel);
    const int handle = 0, point = 0;
    m_env.poiDef = &point;
    WmmShrineInfo shrineInfo;
    shrineInfo.floor = 1;
    shrineInfo.hasRecord = true;
    shrineInfo.position = {40, 0, 0};
    shrineInfo.map = game.currentMapInfo;
    game.shrines[&handle] = shrineInfo;
    game.currentMap = game.currentMapInfo.mapId;
    m_env.model->Start();
    CCompass* compass = Open();
    const uint32_t frame = compass->GetManager()->GetItemFrame(m_env.model->FindShrine(&handle));
    ASSERT_TRUE(frame);
    const Rect2f r = FrameGetScreenRect(frame);
    const Coord2f at{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    const std::vector<std::pair<uint32_t, uint64_t>> confirmation{
        {CP_SHRINE_WAYPOINT_SLOT, reinterpret_cast<uintptr_t>(&point)}};

    Click(at.x, at.y);
    Run(0.1f);
    EXPECT_TRUE(dialogs.asked.empty()) << "not before 0.2 s";
    Run(0.2f);
    EXPECT_EQ(dialogs.asked, confirmation);
    dialogs.asked.clear();
    // Held past the delay: a press, not a click.
    Down(0, at.x, at.y);
    Run(0.4f);
    Up(0, at.x, at.y);
    Run(0.4f);
    EXPECT_TRUE(dialogs.asked.empty());
    // The confirmation shows already.
    Ui::DialogManagerGet()->HoldDialog(CP_SHRINE_WAYPOINT_DIALOG);
    Click(at.x, at.y);
    Run(0.4f);
    EXPECT_TRUE(dialogs.asked.empty());
    // A double-click travels and closes it.
    Click(at.x, at.y);
    Mouse(EVENT_MOUSE_DOWN, 0, at.x, at.y, 1);
    Mouse(EVENT_MOUSE_UP, 0, at.x, at.y);
    Run(0.4f);
    EXPECT_EQ(m_env.travels, std::vector<const void*>{&point});
    EXPECT_EQ(dialogs.closed, std::vector<uint32_t>{CP_SHRINE_WAYPOINT_DIALOG});
    Ui::DialogManagerGet()->ReleaseDialog(CP_SHRINE_WAYPOINT_DIALOG);
    EXPECT_TRUE(dialogs.asked.empty());
    Ui::DialogManagerGet()->SetCommand(nullptr);
    Ui::TtMapSetEnv(nullptr);
}

TEST(CpItemRules, AMembersIconByItsSquadFlags) {
    using P = WmmTrackedPlayer;
    const struct {
        uint32_t flags, art;
    } cases[] = {
        {P::FLAG_MEMBER, CP_MEMBER_ART_PARTY},
        {P::FLAG_LOCAL_ID, CP_MEMBER_ART_PARTY},
        {P::FLAG_SQUAD | P::FLAG_MEMBER, CP_MEMBER_ART_SQUAD},
        {P::FLAG_SQUAD | P::FLAG_SQUAD_FIRST, CP_MEMBER_ART_SQUAD_FIRST},
        {P::FLAG_SQUAD_FIRST, CP_MEMBER_ART_PARTY},  // the squad bit decides
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpMemberArt(c.flags), c.art) << c.flags;
}

// A party member the model tracks gets a frame that draws the member's icon
// in place of the map's and takes no pointer; the pointer over it makes the
// compass show the name, and the second line only while the member is on
// this map; the squad's changes redraw it; a member the model hides draws
// nothing and opens no tooltip; the item gone, its frame and its squad
// watch go too.
TEST_F(CpItemsTest, ATrackedMemberDrawsItsIconNamesItselfAndGoesWithItsItem) {
    m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
    m_strings.Set(0, CP_MEMBER_TEXT_HERE, u"Here");
    const int handle = 0;
    WmmTrackedPlayerInfo info;
    info.member = true, info.mapKnown = true, info.mapType = 3, info.onCurrentMap = true;
    info.hasAgent = info.hasAgentPosition = true;
    info.position = {0, 80, 0};
    game.tracked[&handle] = info;
    game.trackedNames[&handle] = u"Moss.2718";
    m_env.model->Start();
    CCompass* compass = Open();
    const WmmModel* tracked = m_env.model->FindTrackedPlayer(&handle);
    ASSERT_TRUE(tracked);
    CCpPartyMember* member = Item<CCpPartyMember>(tracked);
    ASSERT_TRUE(member && member->IsActive());
    const uint32_t frame = compass->GetManager()->GetItemFrame(tracked);
    EXPECT_EQ(FrameGetMouseInput(frame), 0u);
    FrameRender();
    EXPECT_EQ(Drawn(frame), std::vector<uint32_t>{CP_MEMBER_ART_PARTY});
    EXPECT_EQ(Count(Drawn(FrameGetChild(m_compass, COMPASS_CHILD_CANVAS)), 129914), 0u) << "the map leaves it out";

    const auto hover = [&] {
        const Rect2f r = FrameGetScreenRect(frame);
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
        return FrameGetChild(m_compass, COMPASS_CHILD_TOOLTIP);
    };
    const auto leave = [&] {
        MoveTo(100, 600);
        Update();
    };
    uint32_t tip = hover();
    ASSERT_TRUE(tip);
    const uint32_t content = CtlTooltipGetContentFrame(tip);
    ASSERT_TRUE(FrameGetChild(content, 0) && FrameGetChild(content, 1));
    const Rect2f name = FrameGetRect(FrameGetChild(content, 0)), here = FrameGetRect(FrameGetChild(content, 1));
    EXPECT_NEAR(name.y0 - here.y1, CP_MEMBER_TIP_GAP, 0.5f) << "the second line below the name";
    leave();
    EXPECT_EQ(FrameGetChild(m_compass, COMPASS_CHILD_TOOLTIP), 0u);
    // Elsewhere on the map's ground (a map shown to all, no character):
    // the name alone.
    game.tracked[&handle].onCurrentMap = false;
    game.tracked[&handle].mapType = 5;
    auto* polled = static_cast<WmmTrackedPlayer*>(const_cast<WmmModel*>(tracked));
    polled->Refresh();
    Run(0.1f);
    tip = hover();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(FrameGetChild(CtlTooltipGetContentFrame(tip), 0));
    EXPECT_EQ(FrameGetChild(CtlTooltipGetContentFrame(tip), 1), 0u);
    leave();

    // The squad's joins and leaves reach it.
    ASSERT_EQ(std::count(m_env.squadWatchers.begin(), m_env.squadWatchers.end(), member), 1);
    m_env.SquadChanged(0);
    EXPECT_EQ(member->GetSquadRedraws(), 1u);
    // No longer related: the model hides it, the frame draws nothing and
    // the compass opens no tooltip for it.
    game.tracked[&handle].member = false;
    polled->Refresh();
    Run(0.1f);
    FrameRender();
    EXPECT_EQ(member->GetDrawnArt(), 0u);
    EXPECT_TRUE(Drawn(frame).empty());
    EXPECT_EQ(hover(), 0u);
    leave();

    m_env.model->OnTrackedPlayerRemoved(&handle);
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(FrameIsValid(frame));
    EXPECT_TRUE(m_env.squadWatchers.empty());
}

TEST_F(CpItemsTest, AFullyFadedPingDrawsNothingThoughItsFrameStays) {
    m_env.model->Start();
    m_env.model->AddPing({0, 100}, WORLD_MAP_COORD_MAP, 1);
    CCompass* compass = Open();
    const WmmModel* ping = m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[0];
    CCpPing* mark = Item<CCpPing>(ping);
    ASSERT_TRUE(mark);
    const uint32_t frame = compass->GetManager()->GetItemFrame(ping);
    EXPECT_EQ(mark->GetAlpha(), 255u);
    // 2999 ms old: its fade is 1 − 0.999², an alpha under 1.
    CFakeClock::AdvanceMs(2999);
    FrameUpdate(0.0f, 0, 0);
    EXPECT_EQ(mark->GetAlpha(), 0u);
    FrameRender();
    EXPECT_TRUE(FrameIsValid(frame));
    EXPECT_EQ(Count(Drawn(frame), CP_PING_ART), 0u);
}

TEST_F(CpItemsTest, ThePlayersViewConeIsLeftOutWhileTheCompassTurns) {
    m_env.model->Start();
    CCompass* compass = Open();
    const WmmModel* hero = m_env.model->FindAgentItem(HERO);
    CCpPlayer* player = Item<CCpPlayer>(hero);
    ASSERT_TRUE(player);
    const uint32_t frame = compass->GetManager()->GetItemFrame(hero);
    FrameRender();
    EXPECT_TRUE(player->IsConeShown());
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 1u);
    CompassManager()->SetRotate(1);
    Run(0.5f);
    EXPECT_FALSE(player->IsConeShown());
    FrameRender();
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 0u);
}

// A camera of the observed match: it takes the pointer only while
// the player observes, shows highlighted under the pointer, asks to watch
// from it on a left press (hiding the world map), and the one watched from
// draws the view cone, not while the compass turns.
TEST_F(CpItemsTest, ACameraTakesThePointerWhileObservingAndTheWatchedOneDrawsTheCone) {
    const int record = 0, other = 0;
    game.matchView = game.matchDisplayed = true;
    game.cameras = {{&record, {80, 0}}, {&other, {-80, 0}}};
    m_env.observing = true;
    m_env.model->Start();
    CCompass* compass = Open();
    ASSERT_EQ(m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_CAMERA).Count(), 2u);
    auto* model = static_cast<WmmCamera*>(m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_CAMERA)[0]);
    ASSERT_EQ(model->GetRecord(), &record);
    CCpCamera* camera = Item<CCpCamera>(model);
    ASSERT_TRUE(camera && camera->IsActive());
    const uint32_t frame = compass->GetManager()->GetItemFrame(model);
    EXPECT_EQ(FrameGetMouseInput(frame), CP_CAMERA_MOUSE_MASK);
    FrameRender();
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 0u) << "not watched from";

    const Rect2f r = FrameGetScreenRect(frame);
    const Coord2f at{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    MoveTo(at.x, at.y);
    Update();
    EXPECT_TRUE(model->IsSelected());
    Click(at.x, at.y);
    Update();
    EXPECT_EQ(m_env.observeAsked, std::vector<const void*>{&record});
    MoveTo(100, 600);
    Update();
    EXPECT_FALSE(model->IsSelected());

    m_env.observedCamera = &record;
    Run(0.1f);
    FrameRender();
    EXPECT_TRUE(camera->IsConeShown());
    EXPECT_EQ(Count(Drawn(frame), CP_VIEW_CONE_ART), 1u);
    auto* otherModel = static_cast<WmmCamera*>(m_env.model->GetTable(WORLD_MAP_MODEL_TYPE_CAMERA)[1]);
    EXPECT_FALSE(Item<CCpCamera>(otherModel)->IsConeShown());
    CompassManager()->SetRotate(1);
    Run(0.5f);
    EXPECT_FALSE(camera->IsConeShown());
    CompassManager()->SetRotate(0);

    // No longer observing: the camera lets the pointer go.
    m_env.observing = false;
    Run(0.1f);
    EXPECT_EQ(FrameGetMouseInput(frame), 0u);
    m_env.observeAsked.clear();
    Click(at.x, at.y);
    Update();
    EXPECT_TRUE(m_env.observeAsked.empty());
}

// A task's marker shows the task region icon filling with the task's
// progress (its own icon file left aside, or none at all), the complete
// icon at 100; any other marker its icon.
TEST_F(CpItemsTest, ATaskRegionsMarkerShowsItsTasksProgressAndOtherMarkersTheirIcon) {
    const auto marker = [](float x, uint32_t icon) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = icon;
        info.coordType = 1;
        info.position = {x, 0, 0};
        info.floor = 1;
        return info;
    };
    const int handles[3] = {};
    game.markers[&handles[0]] = marker(80, 777);
    game.markers[&handles[1]] = marker(-80, 0);
    game.markers[&handles[2]] = marker(0, 778);
    m_env.taskProgress[&handles[0]] = 0;
    m_env.taskProgress[&handles[1]] = 50;
    m_env.model->Start();
    CCompass* compass = Open();
    uint32_t frames[3];
    for (int i = 0; i < 3; ++i) {
        frames[i] = compass->GetManager()->GetItemFrame(m_env.model->FindMarker(&handles[i]));
        ASSERT_TRUE(frames[i]) << i;
    }
    const auto pieces = [](uint32_t frame) {
        uint32_t count = 0;
        const CtlArtPiece* first = CtlArtGetPieces(frame, &count);
        return std::vector<CtlArtPiece>(first, first + count);
    };
    const struct {
        int32_t progress;
        uint32_t kind, file;
    } cases[] = {{0, Ui::TASK_REGION_ICON_FILL_SHADER, 349086}, {99, Ui::TASK_REGION_ICON_FILL_SHADER, 349086},
                 {100, 2, 129816}, {-20, Ui::TASK_REGION_ICON_FILL_SHADER, 349086}};
    for (const auto& c : cases) {
        m_env.taskProgress[&handles[0]] = c.progress;
        Run(0.1f);
        FrameRender();
        const std::vector<CtlArtPiece> drawn = pieces(frames[0]);
        ASSERT_EQ(drawn.size(), 1u) << c.progress;
        EXPECT_EQ(drawn[0].kind, c.kind) << c.progress;
        EXPECT_EQ(drawn[0].files[0], c.file) << c.progress;
        const Coord2f size = FrameGetSize(frames[0]);
        EXPECT_FLOAT_EQ(drawn[0].rect.x1 - drawn[0].rect.x0, size.x) << c.progress;
        EXPECT_FLOAT_EQ(drawn[0].rect.y1 - drawn[0].rect.y0, size.y) << c.progress;
    }
    const std::vector<CtlArtPiece> iconless = pieces(frames[1]);
    ASSERT_EQ(iconless.size(), 1u);
    EXPECT_EQ(iconless[0].files[1], 129817u);
    EXPECT_EQ(Drawn(frames[2]), std::vector<uint32_t>{778});
}

// Only another player's commander's tag takes the pointer; the left
// button's release on it opens the commander menu as its child beside the
// pointer (a second release replaces it), whose entry asks to join that
// commander's squad. The player's own tag and a plain agent marker open
// nothing, nor does the right button.
TEST_F(CpItemsTest, AnotherPlayersCommanderTagOpensTheCommanderMenuOnTheLeftRelease) {
    m_strings.Set(0, Ui::CM_COMMANDER_TEXT, u"Join squad");
    static std::vector<uint32_t> joined;
    joined.clear();
    Ui::CmCommanderSetServices({nullptr, [](uint32_t agent) { joined.push_back(agent); }});
    const auto tag = [](float x, float y, uint32_t agent, bool commander) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.coordType = 1;
        info.position = {x, y, 0};
        info.floor = 1;
        info.agentId = agent;
        info.squadCommander = commander;
        return info;
    };
    const int handles[3] = {};
    game.markers[&handles[0]] = tag(80, 0, WOLF, true);
    game.markers[&handles[1]] = tag(0, 80, HERO, true);
    game.markers[&handles[2]] = tag(-80, 0, WOLF + 1, false);
    m_env.model->Start();
    CCompass* compass = Open();
    uint32_t frames[3];
    for (int i = 0; i < 3; ++i) {
        frames[i] = compass->GetManager()->GetItemFrame(m_env.model->FindMarker(&handles[i]));
        ASSERT_TRUE(frames[i]) << i;
        ASSERT_TRUE(Item<CCpMarker>(m_env.model->FindMarker(&handles[i]))->IsActive()) << i;
    }
    EXPECT_EQ(FrameGetMouseInput(frames[0]), CP_MARKER_MOUSE_INTERACTIVE);
    EXPECT_EQ(FrameGetMouseInput(frames[1]), 0u);
    EXPECT_EQ(FrameGetMouseInput(frames[2]), 0u);
    EXPECT_EQ(CpFindAgentMarker(FrameGetChild(m_compass, COMPASS_CHILD_MAP), WOLF), frames[0]);

    const Rect2f r = FrameGetScreenRect(frames[0]);
    const Coord2f at{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    Down(2, at.x, at.y);
    Up(2, at.x, at.y);
    Update();
    EXPECT_EQ(FrameGetChild(frames[0], CP_MARKER_CHILD_COMMANDER_MENU), 0u) << "the right button opens nothing";
    Click(at.x, at.y);
    Update();
    const uint32_t menu = FrameGetChild(frames[0], CP_MARKER_CHILD_COMMANDER_MENU);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(Ui::CmCommanderGet(menu));
    EXPECT_EQ(Ui::CmCommanderGet(menu)->GetCommander(), WOLF);
    // Beside the pointer: its left edge 20 to the right of the release, or
    // kept on the screen at its right edge.
    Update();
    const Rect2f m = FrameGetScreenRect(menu);
    const float right = FrameGetScreenRect(FrameGetRootId()).x1;
    EXPECT_NEAR(m.x0, std::min(at.x + CP_MARKER_MENU_OFFSET, right - (m.x1 - m.x0)), 1.0f);
    EXPECT_GT(m.x1 - m.x0, 100.0f);
    Click(at.x, at.y);
    Update();
    const uint32_t again = FrameGetChild(frames[0], CP_MARKER_CHILD_COMMANDER_MENU);
    EXPECT_TRUE(again && again != menu && !FrameIsValid(menu)) << "one menu at a time";
    Update();
    Update();
    const uint32_t entry = FrameGetChild(again, 0);
    ASSERT_TRUE(entry);
    const Rect2f e = FrameGetScreenRect(entry);
    Click((e.x0 + e.x1) / 2, (e.y0 + e.y1) / 2);
    Update();
    EXPECT_EQ(joined, std::vector<uint32_t>{WOLF});
    Ui::CmCommanderSetServices({});
}

// A commander's tag follows the player's squad: the tags of a commander
// whose squad the player is not in carry the other-squad bit, those of
// the player's own commander lose it as the player joins and gain it
// again as the squad changes. The pointer over the own commander's tag
// highlights every tag of that commander, and only until it leaves; over
// another commander's tag it highlights nothing. Tags stop listening as
// their frames go.
TEST_F(CpItemsTest, CommanderTagsFollowThePlayersSquadAndTheOwnCommandersTagsLightTogether) {
    const auto tag = [](float x, float y, uint32_t agent) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.coordType = 1;
        info.position = {x, y, 0};
        info.floor = 1;
        info.agentId = agent;
        info.squadCommander = true;
        return info;
    };
    const int handles[4] = {};
    game.markers[&handles[0]] = tag(80, 0, WOLF);
    game.markers[&handles[1]] = tag(0, -80, WOLF);
    game.markers[&handles[2]] = tag(-80, 0, WOLF + 1);
    game.markers[&handles[3]] = tag(0, 80, WOLF + 2);
    game.markers[&handles[3]].squadCommander = false;
    m_env.model->Start();
    CCompass* compass = Open();
    WmmMarker* markers[4];
    uint32_t frames[4];
    for (int i = 0; i < 4; ++i) {
        markers[i] = m_env.model->FindMarker(&handles[i]);
        ASSERT_TRUE(markers[i]) << i;
        frames[i] = compass->GetManager()->GetItemFrame(markers[i]);
        ASSERT_TRUE(frames[i]) << i;
    }
    const auto bits = [&](uint32_t bit) {
        std::vector<bool> out;
        for (const WmmMarker* marker : markers)
            out.push_back((marker->GetState() & bit) != 0);
        return out;
    };
    EXPECT_EQ(m_env.squadWatchers.size(), 3u) << "only commanders' tags listen";
    EXPECT_EQ(bits(CP_MARKER_STATE_OTHER_SQUAD), (std::vector<bool>{true, true, true, false}));
    m_env.SquadChanged(WOLF);
    EXPECT_EQ(bits(CP_MARKER_STATE_OTHER_SQUAD), (std::vector<bool>{false, false, true, false}));

    const auto centre = [](uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    };
    const Coord2f own = centre(frames[0]), other = centre(frames[2]);
    MoveTo(own.x, own.y);
    Update();
    EXPECT_EQ(bits(WMM_MARKER_STATE_HIGHLIGHT), (std::vector<bool>{true, true, false, false}));
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(bits(WMM_MARKER_STATE_HIGHLIGHT), (std::vector<bool>{false, false, false, false}));
    MoveTo(other.x, other.y);
    Update();
    EXPECT_EQ(bits(WMM_MARKER_STATE_HIGHLIGHT), (std::vector<bool>{false, false, false, false}));

    // The player leaves the squad: the own commander's tags are others' again.
    m_env.SquadChanged(0);
    EXPECT_EQ(bits(CP_MARKER_STATE_OTHER_SQUAD), (std::vector<bool>{true, true, true, false}));
    // The env is cleared before the frames go (the world stops at quit): the
    // tags still unregister from the env they registered with.
    CpItemsSetEnv(nullptr);
    FrameDestroy(m_compass);
    m_compass = 0;
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(m_env.squadWatchers.empty());
}

// An item frame without its item (a server-announced item its factory
// could not read) stays inert: switched on it neither redraws nor takes
// input, and the miss is logged once.
// A WvW objective: its sector's name under the pointer; Ctrl and Shift
// clicks link it into chat, a plain click asks the dialog manager for its
// information (the objective and its map) unless the player may not or
// stands on the hub, a drag off it is no click, and every click hides the
// world map. With no dialog to show it the click is said once.
TEST_F(CpItemsTest, AWvwObjectiveNamesItsSectorLinksItselfAndAsksForItsInformation) {
    struct : IScnDialogCommand {
        bool Open(uint32_t slot, const ScnDialogArgs& args) override {
            asked.push_back({slot, args.a, args.b});
            return opens;
        }
        void CloseDialog(uint32_t) override {}
        void ShowDialog(uint32_t, bool) override {}
        void DestroyDialog(uint32_t) override {}
        std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> asked;
        bool opens = true;
    } dialogs;
    Ui::DialogManagerGet()->SetCommand(&dialogs);
    const uint32_t hides = FrameCreate(m_parent, 0, 95, [](const FrameMsgHeader* hdr, void* in, void*) {
        if (hdr->msgId == CP_MSG_WORLD_MAP && in && *static_cast<const uint32_t*>(in) == 0)
            ++*static_cast<unsigned*>(FrameGetUserData(hdr->frameId));
    }, nullptr);
    unsigned hidden = 0;
    FrameSetUserData(hides, &hidden);
    FrameSubscribeMsg(hides, CP_MSG_WORLD_MAP);

    const int keep = 0;
    constexpr uint32_t MAP = 2, SECTOR_TEXT = 7001;
    m_strings.Set(0, SECTOR_TEXT, u"Overlook");
    m_env.sectorNames[{&keep, MAP}] = SECTOR_TEXT;
    game.wvw = true;
    game.objectives = {{&keep, MAP}};
    game.objectivePosition = {8980, 8960};
    m_env.model->Start();
    CCompass* compass = Open();
    const WmmModel* model = m_env.model->FindWvwObjective(&keep, MAP);
    ASSERT_TRUE(model);
    auto* objective = Item<CCpWvwObjective>(model);
    ASSERT_TRUE(objective && objective->IsActive());
    const uint32_t frame = compass->GetManager()->GetItemFrame(model);
    EXPECT_EQ(FrameGetMouseInput(frame), CP_WVW_MOUSE_MASK);
    const Rect2f r = FrameGetScreenRect(frame);
    const Coord2f at{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};

    MoveTo(at.x, at.y);
    Update();
    const uint32_t tip = FrameGetChild(frame, CP_WVW_CHILD_TOOLTIP);
    ASSERT_TRUE(tip);
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(FrameGetChild(frame, CP_WVW_CHILD_TOOLTIP), 0u);
    // A placement that names no sector: no tooltip.
    m_env.sectorNames.clear();
    MoveTo(at.x, at.y);
    Update();
    EXPECT_EQ(FrameGetChild(frame, CP_WVW_CHILD_TOOLTIP), 0u);
    MoveTo(100, 600);
    Update();

    const auto click = [&](uint32_t modifiers, Coord2f release) {
        FrameMouseEvent down{0, 0, at.x / 1024.0f, at.y / 768.0f, 1, modifiers};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameMouseEvent up{0, 0, release.x / 1024.0f, release.y / 768.0f, 0, modifiers};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    };
    const std::tuple<uint32_t, uint64_t, uint64_t> info{CP_WVW_INFO_SLOT, reinterpret_cast<uintptr_t>(&keep), MAP};
    click(CP_WVW_CLICK_LINK, at);
    click(CP_WVW_CLICK_SEND, at);
    EXPECT_EQ(m_env.links, (std::vector<CModelEnv::Link>{{&keep, MAP, false}, {&keep, MAP, true}}));
    EXPECT_TRUE(dialogs.asked.empty());
    click(0, at);
    EXPECT_EQ(dialogs.asked, decltype(dialogs.asked){info});
    EXPECT_EQ(hidden, 3u);
    dialogs.asked.clear();
    click(0, {100, 600});
    EXPECT_TRUE(dialogs.asked.empty()) << "a drag off the objective";
    m_env.wvwRestricted = true;
    click(0, at);
    m_env.wvwRestricted = false, m_env.onWvwHub = true;
    click(0, at);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(hidden, 5u);
    m_env.onWvwHub = false;

    // No dialog registered for it: nothing opens, one line says so.
    dialogs.opens = false;
    CLogCapture log;
    EXPECT_FALSE(objective->Click(0));
    EXPECT_FALSE(objective->Click(0));
    EXPECT_EQ(dialogs.asked.size(), 2u);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("WvW objective") != std::string::npos; }),
              1);
    Ui::DialogManagerGet()->SetCommand(nullptr);
    FrameDestroy(hides);
}

TEST_F(CpItemsTest, AnItemFrameWithoutItsItemStaysInert) {
    const unsigned failures = DataCheckGetFailures();
    Ui::WorldMapManagers::WmItemCreateParam wrong{nullptr, nullptr};
    const uint32_t frames[] = {FrameCreate(m_parent, 0, 90, CpResShrineProc, nullptr),
                               FrameCreate(m_parent, 0, 91, CpResShrineProc, &wrong)};
    for (uint32_t frame : frames) {
        ASSERT_TRUE(frame);
        // Switched on with the factory's mouse input, as the manager does.
        FrameSetMouseInput(frame, 0x101);
        bool on = true;
        FrameSendMsg(frame, Ui::WorldMapManagers::WM_ITEM_MSG_ACTIVE, &on, nullptr);
        EXPECT_FALSE(static_cast<CCpResShrine*>(FrameGetInstance(frame))->IsActive());
        EXPECT_EQ(FrameGetMouseInput(frame), 0u);
        FrameDestroy(frame);
    }
    EXPECT_LE(DataCheckGetFailures() - failures, 1u);
}

// Of the content's names the compass shows the points of interest of this
// map and of instance maps only, each with the world map's item over it
// (its codes and its pointer): resting the pointer on one opens its
// tooltip, a press with Ctrl or Shift links it. A point without its record
// gets no frame; one refused gets its frame once the filter takes it.
TEST_F(CpItemsTest, PointsOfInterestOfThisMapAndOfInstancesGetTheWorldMapsItem) {
    m_strings.Set(0, 701, u"Lighthouse");
    m_strings.Set(0, 702, u"Crypt");
    const auto desc = [](int32_t type, uint32_t text, uint32_t x, uint32_t mapId, uint32_t mapType) {
        WmmLabelDesc d{};
        d.type = type;
        d.nameTextId = text;
        d.x = x, d.y = 8960;
        d.floor = 1;
        d.map.mapId = mapId;
        d.map.mapType = mapType;
        d.worldPosition = {160, 0, NAN};
        return d;
    };
    const struct {
        const char* what;
        WmmLabelDesc desc;
        bool shown, framed;
    } cases[] = {
        {"a point of this map", desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 701, 9060, 10, 0), true, true},
        {"a point of an instance map", desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 702, 8860, 41, 4), true, true},
        {"a point of another map", desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 703, 9010, 42, 5), false, false},
        {"a point without its record", desc(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 0, 8910, 10, 0), true, false},
        {"the map's name", desc(WORLD_MAP_LABEL_TYPE_MAP, 704, 8960, 10, 0), false, false},
    };
    for (const auto& c : cases)
        game.labels.push_back(c.desc);
    game.labels[0].poiId = 55;
    game.currentMap = 10;
    m_env.model->Start();
    CCompass* compass = Open();
    CWmRenderManager* manager = compass->GetManager();
    TArray<WmmModel*> shown;
    manager->GetShownObjects(&shown);
    uint32_t here = 0;
    for (const auto& c : cases) {
        const WmmLabel* label = m_env.model->FindLabel(c.desc.type, c.desc.nameTextId);
        ASSERT_TRUE(label) << c.what;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), label) == 1, c.shown) << c.what;
        const uint32_t frame = manager->GetItemFrame(label);
        ASSERT_EQ(frame != 0, c.framed) << c.what;
        if (!frame)
            continue;
        EXPECT_TRUE(FrameHasClass(frame, Ui::WorldMap::WmPointOfInterestProc)) << c.what;
        EXPECT_GE(FrameGetChildCode(frame), 0x4010207u) << c.what;
        EXPECT_LT(FrameGetChildCode(frame), 0x5010207u) << c.what;
        EXPECT_EQ(FrameGetMouseInput(frame), 0x101u) << c.what;
        if (c.desc.nameTextId == 701)
            here = frame;
    }
    ASSERT_TRUE(here);
    const Rect2f r = FrameGetScreenRect(here);
    MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Update();
    Update();
    EXPECT_TRUE(FrameGetChild(here, 0)) << "the point's tooltip";
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(FrameGetChild(here, 0), 0u);
    // A left press with exactly Ctrl sends its link, with exactly Shift
    // puts it into the chat input; others link nothing.
    const Rect2f local = FrameGetRect(here);
    for (const uint32_t modifiers : {2u, 4u, 1u, 6u, 0u}) {
        FrameMouseRecord press{0, 0, (local.x0 + local.x1) / 2, (local.y0 + local.y1) / 2, 1, 1, modifiers};
        FrameMsgSend(FrameFromId(here), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
    }
    EXPECT_EQ(m_env.poiLinks, (std::vector<std::pair<uint32_t, bool>>{{55, true}, {55, false}}));
    // The filter is asked every frame: on map 42 its point shows and gets
    // its frame then, this map's point is switched off.
    const WmmLabel* other = m_env.model->FindLabel(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST, 703);
    game.currentMap = 42;
    Run(0.2f);
    const uint32_t otherFrame = manager->GetItemFrame(other);
    ASSERT_TRUE(otherFrame);
    EXPECT_EQ(FrameGetMouseInput(otherFrame), 0x101u);
    EXPECT_EQ(FrameGetMouseInput(here), 0u);
    game.currentMap = 10;
    Run(0.2f);
    EXPECT_EQ(FrameGetMouseInput(here), 0x101u);
    EXPECT_EQ(FrameGetMouseInput(otherFrame), 0u);
    // Out of view: no pointer.
    compass->Pan({-2000, 2000});
    Run(0.2f);
    EXPECT_EQ(FrameGetMouseInput(here), 0u);
}

// The compass leaves out the markers their definition keeps off it, the
// trail and the shrines of other maps; a marker shown by its first show
// bit alone gets no frame (the map draws it), nor one of its second show
// bit on a map of flag bit 0.
TEST_F(CpItemsTest, TheFilterAndTheShowBitsDecideWhatTheCompassShowsAndFrames) {
    const auto marker = [](float x, float y, bool hidden, bool bit2, bool bit3) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 777;
        info.coordType = 1;
        info.position = {x, y, 0};
        info.floor = 1;
        info.compassHidden = hidden;
        info.showBit2 = bit2, info.showBit3 = bit3;
        return info;
    };
    const struct {
        const char* what;
        WmmMarkerInfo info;
        bool shown, framed, framedOnFlag0;
    } cases[] = {
        {"a plain marker", marker(0, 80, false, false, false), true, true, true},
        {"kept off the compass", marker(80, 0, true, false, false), false, false, false},
        {"the first show bit alone", marker(-80, 0, false, true, false), true, false, false},
        {"both show bits", marker(0, -80, false, true, true), true, true, false},
        {"the second show bit", marker(80, 80, false, false, true), true, true, false},
    };
    const int handles[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i)
        game.markers[&handles[i]] = cases[i].info;
    // Shrines of this map only.
    const int here = 0, there = 0;
    WmmShrineInfo shrine;
    shrine.floor = 1;
    shrine.hasRecord = true;
    shrine.position = {-400, 0, 0};
    shrine.map = game.currentMapInfo;
    game.shrines[&here] = shrine;
    shrine.map.mapId = game.currentMapInfo.mapId + 1;
    game.shrines[&there] = shrine;
    game.currentMap = game.currentMapInfo.mapId;
    m_env.model->Start();
    for (const bool flag0 : {false, true}) {
        m_env.mapFlag0 = flag0;
        CCompass* compass = Open();
        TArray<WmmModel*> shown;
        compass->GetManager()->GetShownObjects(&shown);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const WmmModel* item = m_env.model->FindMarker(&handles[i]);
            ASSERT_TRUE(item) << cases[i].what;
            EXPECT_EQ(std::count(shown.begin(), shown.end(), item) == 1, cases[i].shown) << cases[i].what;
            EXPECT_EQ(compass->GetManager()->GetItemFrame(item) != 0, flag0 ? cases[i].framedOnFlag0 : cases[i].framed)
                << cases[i].what << (flag0 ? " on a map of flag 0" : "");
        }
        EXPECT_TRUE(compass->GetManager()->GetItemFrame(m_env.model->FindShrine(&here)));
        EXPECT_EQ(compass->GetManager()->GetItemFrame(m_env.model->FindShrine(&there)), 0u);
        FrameDestroy(m_compass);
        m_compass = 0;
    }
    // No trail.
    CCpItemFactory factory;
    const WmmTrail trail({0, 0}, 1);
    EXPECT_FALSE(factory.IsItemShown(&trail));
}

// The player's waypoint markers (kinds 8 to 11) take the left press, which
// takes that waypoint back; other markers take none.
TEST_F(CpItemsTest, APressOnAWaypointMarkerTakesThatWaypointBack) {
    const struct {
        uint32_t kind;
        Coord2f at;
        std::vector<uint32_t> cleared;
    } cases[] = {{8, {400, 0}, {0}},   {9, {-400, 0}, {1}},  {10, {0, 400}, {2}},
                 {11, {0, -400}, {3}}, {7, {400, 400}, {}}, {12, {-400, -400}, {}}};
    const int handles[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 777;
        info.coordType = 1;
        info.position = {cases[i].at.x, cases[i].at.y, 0};
        info.floor = 1;
        info.subKind = cases[i].kind;
        game.markers[&handles[i]] = info;
    }
    m_env.model->Start();
    CCompass* compass = Open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const uint32_t frame = compass->GetManager()->GetItemFrame(m_env.model->FindMarker(&handles[i]));
        ASSERT_TRUE(frame) << c.kind;
        EXPECT_EQ(FrameGetMouseInput(frame), c.cleared.empty() ? 0u : CP_MARKER_MOUSE_CLICK) << c.kind;
        m_env.clearedWaypoints.clear();
        const Rect2f r = FrameGetScreenRect(frame);
        Down(2, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Up(2, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
        EXPECT_EQ(m_env.clearedWaypoints, c.cleared) << c.kind;
    }
}

// The pointer on a marker of an objective group lights every marker of
// the group's two lists, and only until it leaves; a marker of no group takes no pointer (the compass's tooltip).
TEST_F(CpItemsTest, HoveringOneMarkerOfAnObjectiveGroupHighlightsBothLists) {
    const auto marker = [](float x, float y, uint32_t group) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 777;
        info.coordType = 1;
        info.position = {x, y, 0};
        info.floor = 1;
        info.objectiveGroup = group;
        return info;
    };
    const int handles[5] = {};
    game.markers[&handles[0]] = marker(400, 0, 3);
    game.markers[&handles[1]] = marker(-400, 0, 3);
    game.markers[&handles[2]] = marker(0, 400, 3);
    game.markers[&handles[3]] = marker(0, -400, 0);
    game.markers[&handles[4]] = marker(400, 400, 0);
    m_env.groups[3] = {{&handles[0], &handles[1]}, {&handles[2]}};
    m_env.model->Start();
    CCompass* compass = Open();
    WmmMarker* markers[5];
    uint32_t frames[5];
    for (int i = 0; i < 5; ++i) {
        markers[i] = m_env.model->FindMarker(&handles[i]);
        ASSERT_TRUE(markers[i]) << i;
        frames[i] = compass->GetManager()->GetItemFrame(markers[i]);
        ASSERT_TRUE(frames[i]) << i;
    }
    const auto lit = [&] {
        std::vector<bool> out;
        for (const WmmMarker* m : markers)
            out.push_back((m->GetState() & WMM_MARKER_STATE_HIGHLIGHT) != 0);
        return out;
    };
    EXPECT_EQ(FrameGetMouseInput(frames[0]), CP_MARKER_MOUSE_HOVER);
    EXPECT_EQ(FrameGetMouseInput(frames[4]), 0u);
    const auto at = [&](int i) {
        const Rect2f r = FrameGetScreenRect(frames[i]);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    };
    MoveTo(at(0).x, at(0).y);
    Update();
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(Item<CCpMarker>(markers[0])->GetGroupLit(), 3u);
    // The compass hears no pointer over the marker: the marker opens its tooltip.
    ASSERT_FALSE(m_env.tips.empty());
    EXPECT_EQ(m_env.tips.back(), std::make_pair(frames[0], static_cast<const WmmModel*>(markers[0])));
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(lit(), (std::vector<bool>(5, false)));
    EXPECT_EQ(m_env.tips.back(), std::make_pair(frames[0], static_cast<const WmmModel*>(nullptr)));
    // Another of the group lights the same.
    MoveTo(at(2).x, at(2).y);
    Update();
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    MoveTo(100, 600);
    Update();
    EXPECT_EQ(lit(), (std::vector<bool>(5, false)));
}

// Each emphasis of a marker runs its attention animation as the item's
// child at its centre: A and B until they go (A fades out, B at once), C
// for a minute; an emphasis the marker has when its item is made shows
// from the start.
TEST_F(CpItemsTest, AMarkersEmphasesRunTheirAttentionAnimations) {
    const int handles[2] = {};
    WmmMarkerInfo info;
    info.hasDef = true;
    info.def.iconFileId = 777;
    info.coordType = 1;
    info.position = {60, 0, 0};
    info.floor = 1;
    game.markers[&handles[0]] = info;
    info.position = {-60, 0, 0};
    game.markers[&handles[1]] = info;
    m_env.model->Start();
    WmmMarker* early = m_env.model->FindMarker(&handles[1]);
    ASSERT_TRUE(early);
    early->SetStateBit(WMM_MARKER_STATE_EMPHASIS_B, true);
    CCompass* compass = Open();
    WmmMarker* marker = m_env.model->FindMarker(&handles[0]);
    const uint32_t frame = compass->GetManager()->GetItemFrame(marker);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(FrameGetChild(compass->GetManager()->GetItemFrame(early), CP_MARKER_CHILD_EMPHASIS_B));
    const struct {
        uint32_t bit, child, style;
        bool persistent;
    } cases[] = {
        {WMM_MARKER_STATE_EMPHASIS_A, CP_MARKER_CHILD_EMPHASIS_A, 0x50010, true},
        {WMM_MARKER_STATE_EMPHASIS_B, CP_MARKER_CHILD_EMPHASIS_B, 0x51210, true},
        {WMM_MARKER_STATE_EMPHASIS_C, CP_MARKER_CHILD_EMPHASIS_C, 0x8410, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameGetChild(frame, c.child), 0u) << c.child;
        marker->SetStateBit(c.bit, true);
        Run(0.1f);
        const uint32_t child = FrameGetChild(frame, c.child);
        ASSERT_TRUE(child && FrameHasClass(child, Ui::AttentionAnimationProc)) << c.child;
        EXPECT_EQ(FrameTestStyles(child, c.style), c.style) << c.child;
        EXPECT_EQ(static_cast<Ui::AttentionAnimation*>(FrameGetInstance(child))->IsPersistent(), c.persistent);
        // At the item's centre, 1 x 1.
        const Rect2f item = FrameGetScreenRect(frame), burst = FrameGetScreenRect(child);
        EXPECT_NEAR((burst.x0 + burst.x1) / 2, (item.x0 + item.x1) / 2, 1.0f) << c.child;
        EXPECT_NEAR((burst.y0 + burst.y1) / 2, (item.y0 + item.y1) / 2, 1.0f) << c.child;
        marker->SetStateBit(c.bit, false);
        if (c.child == CP_MARKER_CHILD_EMPHASIS_A) {
            ASSERT_TRUE(FrameGetChild(frame, c.child)) << "A fades out";
            EXPECT_FALSE(static_cast<Ui::AttentionAnimation*>(FrameGetInstance(child))->IsPersistent());
        } else {
            EXPECT_EQ(FrameGetChild(frame, c.child), 0u) << c.child;
        }
    }
}

}  // namespace
}  // namespace CpItemsTests
