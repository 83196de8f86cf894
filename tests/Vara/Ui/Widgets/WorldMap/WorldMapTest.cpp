// The world map: its opening and closing, the drag threshold and pans, the
// draw modifier's strokes, Alt-clicks with and without group rights, the
// under-attack notice, the panels' fade, the focus record, and what a view
// that never settles does to the closing. Over a continent of two maps and
// an env that records what the map asks of the game.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"
#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

class CTestEnv final : public IWorldMapEnv {
public:
    static MarkerClient::MarkerDef Def(uint32_t id, uint32_t iconFileId) {
        MarkerClient::MarkerDef def;
        def.id = id;
        def.iconFileId = iconFileId;
        return def;
    }
    CTestEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 41};
        floor.maps = maps;
        floor.mapCount = 2;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return mapId; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = player;
        return true;
    }
    void GetItems(int32_t, TArray<WmDrawItem>* out) override {
        for (const WmDrawItem& item : items)
            out->Add(item);
    }
    bool HasPlayer() override { return controlled; }
    bool IsAlive() override { return alive; }
    bool PanelsAllowed() override { return panels; }
    bool HasGroupWaypoints() override { return groupRights; }
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        for (const MarkerClient::MarkerDef& def : markerDefs)
            if (def.id == configId)
                return &def;
        return nullptr;
    }
    void SetWaypoint(Coord2f at, uint32_t type) override {
        calls.push_back("waypoint " + std::to_string(type) + " " + std::to_string(int(std::lround(at.x))) + " " +
                        std::to_string(int(std::lround(at.y))));
    }
    bool MapToContinent(Coord2f map, uint32_t mapId, Coord2f* out) override {
        if (mapId != 10)
            return false;
        *out = {8960 + map.x / 4, 8960 - map.y / 4};
        return true;
    }
    void HoldWorldView(bool hold) override { calls.push_back(hold ? "hold" : "release"); }
    void CanvasBegin(Coord2f, int32_t) override { calls.push_back("begin"); }
    void CanvasMove(Coord2f) override { calls.push_back("move"); }
    void CanvasEnd(Coord2f, int32_t) override { calls.push_back("end"); }
    void CanvasCancel() override { calls.push_back("cancel"); }
    bool IsKeyDown(uint32_t key) override { return key == 0 ? alt : key == 2 ? shift : false; }
    uint32_t GetTrimType() override { return trimType; }
    void Line(const char* text) override { lines.push_back(text); }

    WorldMapData maps[2];
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    Coord2f player{8960, 8960};
    std::vector<WmDrawItem> items;
    // The group waypoints' definitions: the content lacks the last type's.
    std::vector<MarkerClient::MarkerDef> markerDefs = {Def(361, 101), Def(355, 102), Def(356, 103)};
    uint32_t mapId = 10;
    bool controlled = true, alive = true, panels = false, groupRights = false, alt = false, shift = false;
    uint32_t trimType = 0;
    std::vector<std::string> calls;
    std::vector<std::string> lines;
};

// The text announcements asked of the scene's queue: their flags.
std::vector<uint32_t> g_notices;
void UnderAttackListenerProc(const FrameMsgHeader* hdr, void* in, void*) {
    const auto* record = static_cast<const GpAnnounceMsg*>(in);
    if (hdr->msgId == GP_MSG_ANNOUNCE && record && record->proc == Ui::AnnouncementTextProc &&
        record->anchor == Ui::ANCHOR_POINT_SCREEN_LOWER)
        g_notices.push_back(static_cast<const Ui::AnnouncementTextParam*>(record->param)->flags);
}

class WorldMapTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        WorldMapSetEnv(&m_env);
        g_notices.clear();
    }
    void TearDown() override {
        if (FrameIsValid(m_map))
            FrameDestroy(m_map);
        WorldMapSetEnv(nullptr);
        CtlCodedTextTest::TearDown();
    }
    CWorldMap* Open(Coord2f size = {800, 600}) {
        m_map = FrameCreate(m_parent, 0, 46, WorldMapProc, nullptr);
        FrameSetPosSize(m_map, {0, 0}, size);
        FrameUpdate(0, 0, 0);
        return Map();
    }
    CWorldMap* Map() const { return static_cast<CWorldMap*>(FrameGetInstance(m_map)); }
    // Until the opening ends (0.6 s) and the view settles.
    void Settle(float seconds = 2.0f) {
        for (float t = 0; t < seconds; t += 0.05f)
            FrameUpdate(0.05f, 0, 0);
    }
    void Mouse(uint32_t msg, uint32_t button, float x, float y, uint32_t state) {
        FrameMouseRecord record{button, 0, x, y, 1, state, 0};
        FrameMsgSend(FrameFromId(m_map), msg, &record, nullptr);
    }
    void Key(uint32_t code, bool down) {
        FrameKeyRecord key{code, 0, 0, 0};
        FrameMsgSend(FrameFromId(m_map), down ? FRAME_MSG_KEYCODE_DOWN : FRAME_MSG_KEYCODE_UP, &key, nullptr);
    }
    unsigned OpenNotices() const {
        unsigned n = 0;
        for (const CtlTestNotice& notice : g_ctlNotices)
            n += notice.childCode == 46 && notice.id == WORLD_MAP_NOTIFY_OPEN;
        return n;
    }
    CTestEnv m_env;
    uint32_t m_map = 0;
};

// It opens zooming in to level 0 over the player and holds the world view
// once open; the dialog reads open for its whole life; Escape closes it and
// the closing's end takes the frame.
TEST_F(WorldMapTest, OpensZoomingInOverThePlayerAndEscapeClosesItUntilItsFrameGoes) {
    CWorldMap* map = Open();
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(WORLD_MAP_DIALOG));
    EXPECT_EQ(map->GetTransition().GetState(), WM_TRANSITION_OPENING);
    // As far out as the continent's maps allow.
    EXPECT_GT(map->GetManager()->GetZoomLevel(), 1.0f);
    Settle();
    EXPECT_EQ(map->GetTransition().GetState(), WM_TRANSITION_OPEN);
    EXPECT_NEAR(map->GetManager()->GetZoomLevel(), 0.0f, 0.01f);
    EXPECT_NEAR(map->GetManager()->GetCurrentCentre().x, 8960, 1);
    EXPECT_EQ(m_env.calls, std::vector<std::string>{"hold"});
    EXPECT_GT(map->GetDrawnQuads(), 3u);
    Key(9, true);
    EXPECT_FALSE(map->IsOpen());
    Settle();
    EXPECT_FALSE(FrameIsValid(m_map));
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(WORLD_MAP_DIALOG));
    EXPECT_EQ(OpenNotices(), 2u);
}

TEST_F(WorldMapTest, OpeningAnOpenMapOrClosingAClosedOneTellsNobody) {
    CWorldMap* map = Open();
    Settle();
    EXPECT_EQ(OpenNotices(), 1u);
    WorldMapSetOpen(m_map, true);
    EXPECT_EQ(OpenNotices(), 1u);
    WorldMapSetOpen(m_map, false);
    WorldMapSetOpen(m_map, false);
    EXPECT_EQ(OpenNotices(), 2u);
    // Opened again while closing: it turns back.
    WorldMapSetOpen(m_map, true);
    EXPECT_EQ(OpenNotices(), 3u);
    Settle();
    EXPECT_TRUE(FrameIsValid(m_map));
    EXPECT_TRUE(map->IsOpen());
}

// Exactly 4 units (squared 16) is still a click; one more pans, and the map
// follows the pointer.
TEST_F(WorldMapTest, ADragOfFourUnitsDoesNotPanAFartherOneDoes) {
    CWorldMap* map = Open();
    Settle();
    const Coord2f before = map->GetManager()->GetCurrentCentre();
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 400, 300, 1);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 404, 300, 1);
    EXPECT_FALSE(map->GetFlags() & CWorldMap::FLAG_PANNING);
    EXPECT_EQ(map->GetManager()->GetCurrentCentre().x, before.x);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 404.5f, 300, 1);
    EXPECT_TRUE(map->GetFlags() & CWorldMap::FLAG_PANNING);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 454, 300, 1);
    // Dragged right: more of the west shows.
    EXPECT_LT(map->GetManager()->GetCurrentCentre().x, before.x - 40);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 454, 300, 0);
    EXPECT_FALSE(map->GetFlags() & CWorldMap::FLAG_PANNING);
}

// Shift down with the primary button held starts a stroke at the last
// pointer; Shift up with it still held cancels it and the drag pans on.
TEST_F(WorldMapTest, TheDrawModifierStartsAndCancelsAStrokeMidPress) {
    CWorldMap* map = Open();
    Settle();
    m_env.calls.clear();
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 400, 300, 1);
    Key(2, true);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 420, 300, 1);
    Key(2, false);
    EXPECT_TRUE(map->GetFlags() & CWorldMap::FLAG_PANNING);
    const Coord2f before = map->GetManager()->GetCurrentCentre();
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 460, 300, 1);
    EXPECT_LT(map->GetManager()->GetCurrentCentre().x, before.x);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 460, 300, 0);
    EXPECT_EQ(m_env.calls, (std::vector<std::string>{"begin", "move", "cancel"}));
    // A whole stroke: press, move and release with Shift held.
    m_env.calls.clear();
    Key(2, true);
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 400, 300, 1);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 430, 300, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 430, 300, 0);
    EXPECT_EQ(m_env.calls, (std::vector<std::string>{"begin", "move", "end"}));
}

// Alt-click without group rights sets waypoint 0 at the continent point
// under the pointer (the view's centre here); with them it offers the
// group's waypoints and sets none.
TEST_F(WorldMapTest, AltClickSetsTheWaypointUnlessTheGroupsWaypointsAreOffered) {
    Open();
    Settle();
    m_env.calls.clear();
    m_env.alt = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 400, 300, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 400, 300, 0);
    EXPECT_EQ(m_env.calls, std::vector<std::string>{"waypoint 0 8960 8960"});
    EXPECT_FALSE(FrameGetChild(m_map, WM_MARKER_POPUP_CODE));
    m_env.calls.clear();
    m_env.groupRights = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 400, 300, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 400, 300, 0);
    EXPECT_TRUE(m_env.calls.empty());
    const uint32_t first = FrameGetChild(m_map, WM_MARKER_POPUP_CODE);
    ASSERT_TRUE(first);
    // A second Alt-click replaces the popup, now for its own point.
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 500, 300, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 500, 300, 0);
    const uint32_t dialog = FrameGetChild(m_map, WM_MARKER_POPUP_CODE);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(FrameIsValid(first));
    FrameUpdate(0, 0, 0);
    // Its top-left corner at the click (frame y upward: 600 - 300).
    const Rect2f rect = FrameGetRect(dialog);
    EXPECT_NEAR(rect.x0, 500, 0.5f);
    EXPECT_NEAR(rect.y1, 300, 0.5f);
    EXPECT_TRUE(m_env.calls.empty());
    // A point far off the frame keeps the popup inside the map.
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1e9f, -1e9f, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 1e9f, -1e9f, 0);
    const uint32_t far = FrameGetChild(m_map, WM_MARKER_POPUP_CODE);
    ASSERT_TRUE(far);
    const Rect2f inside = FrameGetRect(far);
    EXPECT_GE(inside.x0, 0);
    EXPECT_LE(inside.x1, 800);
    EXPECT_GE(inside.y0, 0);
    // Content that defines none of the group waypoints opens no empty popup.
    m_env.markerDefs.clear();
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 300, 300, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 300, 300, 0);
    EXPECT_FALSE(FrameGetChild(m_map, WM_MARKER_POPUP_CODE));
    EXPECT_TRUE(m_env.calls.empty());
}

// The popup's buttons are the types whose marker the content defines, in a
// row 10 units apart; a click on one sets that type's waypoint at the
// popup's point and closes it.
TEST_F(WorldMapTest, TheMarkerPopupSetsTheChosenGroupWaypointAndCloses) {
    CWorldMap* map = Open();
    Settle();
    m_env.calls.clear();
    m_env.groupRights = true;
    map->OpenMarkerPopup({600, 300});
    const uint32_t dialog = FrameGetChild(m_map, WM_MARKER_POPUP_CODE);
    ASSERT_TRUE(dialog);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    ASSERT_TRUE(FrameHasClass(page, WmMarkerPopupProc));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(FrameGetChild(page, i)) << i;
    EXPECT_FALSE(FrameGetChild(page, 3));
    EXPECT_EQ(FrameGetNativeSize(page).x, 3 * 32 + 2 * 10);
    const Coord2f at = static_cast<CWmMarkerPopup*>(FrameGetInstance(page))->GetPosition();
    const Coord2f expected = map->GetManager()->ScreenToContinent({600, 300});
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    FrameNotify(FrameGetChild(page, 2), 3, 0, nullptr);
    FrameUpdate(0.05f, 0, 0);
    ASSERT_EQ(m_env.calls.size(), 1u);
    EXPECT_EQ(m_env.calls[0], "waypoint 2 " + std::to_string(int(std::lround(expected.x))) + " " +
                                  std::to_string(int(std::lround(expected.y))));
    for (int i = 0; i < 40 && FrameIsValid(dialog); ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(FrameIsValid(dialog));
}

// At most once in 3 s, only while not alive, never for 0 or the
// character's own damage.
TEST_F(WorldMapTest, TheUnderAttackNoticeComesAtMostEveryThreeSecondsWhileDefeated) {
    const uint32_t listener = FrameCreate(FrameGetRootId(), 0, 77, UnderAttackListenerProc, nullptr);
    FrameSubscribeMsg(listener, GP_MSG_ANNOUNCE);
    CWorldMap* map = Open();
    map->OnDamaged(10, false);
    EXPECT_TRUE(g_notices.empty());  // alive
    map->SetDefeated(true);
    map->OnDamaged(0, false);
    map->OnDamaged(10, true);
    EXPECT_TRUE(g_notices.empty());
    map->OnDamaged(10, false);
    map->OnDamaged(10, false);
    EXPECT_EQ(g_notices, std::vector<uint32_t>{WORLD_MAP_NOTICE_FLAGS});
    Settle(2.9f);
    map->OnDamaged(10, false);
    EXPECT_EQ(g_notices.size(), 1u);
    Settle(0.2f);
    map->OnDamaged(10, false);
    EXPECT_EQ(g_notices.size(), 2u);
    FrameDestroy(listener);
}

// The panels fade to 0.75 when allowed, else 0, and snap within 0.01.
TEST_F(WorldMapTest, ThePanelsFadeToTheirTargetAndSnapWithinOneHundredth) {
    m_env.panels = true;
    CWorldMap* map = Open();
    EXPECT_FLOAT_EQ(map->GetFade(), 0.75f);
    map->SetFadeTarget(0.0f);
    float last = map->GetFade();
    bool snapped = false;
    for (int i = 0; i < 200 && !snapped; ++i) {
        map->Update(0.02f);
        ASSERT_LE(map->GetFade(), last);
        snapped = map->GetFade() == 0.0f;
        if (!snapped) {
            EXPECT_GT(map->GetFade(), 0.01f);
        }
        last = map->GetFade();
    }
    EXPECT_TRUE(snapped);
    m_env.panels = false;
    FrameDestroy(m_map);
    EXPECT_FLOAT_EQ(Open()->GetFade(), 0.0f);
}

// The map cinematic opens the map while loading: without a controlled
// player or a current map there are no panels and no floor changer, and
// the map still opens and draws. A frame larger than the screen and partly
// off it (a resize or a UI scale the screen has not caught up with) draws too.
TEST_F(WorldMapTest, WithoutAPlayerOrACurrentMapItOpensWithoutPanelsOrFloorChanger) {
    WorldMapDataFloor floors[2] = {m_env.floor, m_env.floor};
    floors[1].floorId = 2;
    m_env.continent = {2, floors};
    m_env.panels = true;
    const struct {
        bool player;
        uint32_t mapId;
        bool changer;
    } cases[] = {{true, 10, true}, {false, 10, false}, {true, 0, false}, {false, 0, false}};
    for (const auto& c : cases) {
        m_env.controlled = c.player;
        m_env.mapId = c.mapId;
        CWorldMap* map = Open();
        EXPECT_EQ(FrameGetChild(m_map, WORLD_MAP_CHILD_FLOOR_CHANGER) != 0, c.changer) << c.player << c.mapId;
        EXPECT_EQ(map->GetFade() > 0, c.player) << c.player << c.mapId;
        Settle();
        EXPECT_EQ(map->GetTransition().GetState(), WM_TRANSITION_OPEN);
        EXPECT_GT(map->GetDrawnQuads(), 3u) << c.player << c.mapId;
        FrameDestroy(m_map);
    }
    CWorldMap* map = Open();
    Settle();
    for (const Coord2f& at : {Coord2f{-300, -200}, Coord2f{1200, 900}}) {
        FrameSetPosSize(m_map, at, {4000, 3000});
        FrameUpdate(0.05f, 0, 0);
        FrameUpdate(0.05f, 0, 0);
        EXPECT_GT(map->GetDrawnQuads(), 3u) << at.x;
    }
}

// Map coordinates go through the map's layout (the current map without a
// map definition); a continent position is taken as it is.
TEST_F(WorldMapTest, AFocusRecordCentresOnMapOrContinentPositions) {
    CWorldMap* map = Open();
    Settle();
    WorldMapFocusRecord record{1, nullptr, {400, -400}, 4, 0};
    FrameBroadcastMsg(WORLD_MAP_MSG_FOCUS, &record, nullptr);
    EXPECT_NEAR(map->GetManager()->GetCurrentCentre().x, 9060, 1);
    EXPECT_NEAR(map->GetManager()->GetCurrentCentre().y, 9060, 1);
    record = {0, nullptr, {8500, 8800}, 4, 0};
    FrameBroadcastMsg(WORLD_MAP_MSG_FOCUS, &record, nullptr);
    EXPECT_NEAR(map->GetManager()->GetCurrentCentre().x, 8500, 1);
}

// A map whose edge lies one pixel outside the view still has its border in
// the view but no land there: it draws the border alone (its land's
// rectangle, clipped to the view, has no area and is not drawn).
TEST_F(WorldMapTest, AMapJustOutsideTheViewDrawsItsBorderWithoutLand) {
    CWorldMap* map = Open();
    Settle();
    // Level 0 on 800 × 600 shows 800 units: the Fens' east edge (8128) one
    // unit left of the view's (8129).
    WorldMapFocusRecord record{0, nullptr, {8529, 8960}, 4, 0};
    FrameBroadcastMsg(WORLD_MAP_MSG_FOCUS, &record, nullptr);
    ASSERT_NEAR(map->GetManager()->ScreenToContinent({0, 300}).x, 8129, 0.5f);
    FrameUpdate(0.0f, 0, 0);
    FrameUpdate(0.0f, 0, 0);
    EXPECT_GT(map->GetDrawnQuads(), 3u);
}

// A map four billion units wide (the content's unsigned corners allow it):
// its grid is drawn over the part in view only, and the frame ends.
TEST_F(WorldMapTest, AHugeMapDrawsOnlyTheGridInView) {
    m_env.maps[1].continentRect = {0, 0, 4000000000u, 4000000000u};
    CWorldMap* map = Open();
    Settle();
    EXPECT_GT(map->GetDrawnQuads(), 3u);
    EXPECT_LT(map->GetDrawnQuads(), 100u);
}

// The wheel zooms about the pointer (the continent point under it stays);
// Shift-wheel on a single-floor continent changes nothing.
TEST_F(WorldMapTest, TheWheelZoomsAboutThePointer) {
    CWorldMap* map = Open();
    Settle();
    Ui::WorldMapManagers::CWmRenderManager* manager = map->GetManager();
    const Coord2f under = manager->ScreenToContinent({600, 150});
    Mouse(FRAME_MSG_MOUSE_WHEEL, uint32_t(-240), 600, 450, 0);
    Settle();
    EXPECT_NEAR(manager->GetZoomLevel(), 0.75f, 0.02f);
    const Coord2f after = manager->ScreenToContinent({600, 150});
    EXPECT_NEAR(after.x, under.x, 2);
    EXPECT_NEAR(after.y, under.y, 2);
    m_env.shift = true;
    Mouse(FRAME_MSG_MOUSE_WHEEL, 120, 600, 450, 0);
    Settle();
    EXPECT_NEAR(manager->GetZoomLevel(), 0.75f, 0.02f);
    EXPECT_EQ(manager->GetFloor(), 1);
}

// The transition's curve: alpha 0 for the first tenth, scale 1 from nine
// tenths; a closing waits for the view within 125 units, and one that never
// settles closes after the duration and a second more.
class CStuckView final : public IWmTransitionView, public IWmTransitionNotify {
public:
    float GetDistanceToTarget() const override { return distance; }
    void ReturnToPlayer() override { ++returns; }
    void OnTransitionAlpha(float) override {}
    void OnTransitionActiveChanged(bool active) override { changes.push_back(active); }
    void OnTransitionClosed() override { ++closed; }
    float distance = 0;
    int returns = 0, closed = 0;
    std::vector<bool> changes;
};

TEST(WmTransitionHelper, OpensOnItsCurveAndClosesOnceTheViewSettlesOrTheGraceEnds) {
    CStuckView view;
    WmTransitionHelper helper;
    helper.Init(&view, 0.6f, &view);
    helper.StartOpening();
    helper.Advance(0.06f);  // progress 0.1
    EXPECT_FLOAT_EQ(helper.GetAlpha(), 0.0f);
    EXPECT_NEAR(helper.GetScale(), 20.0f, 1e-4);
    helper.Advance(0.48f);  // 0.9
    EXPECT_NEAR(helper.GetScale(), 1.0f, 1e-4);
    EXPECT_NEAR(helper.GetAlpha(), 8.0f / 9.0f, 1e-4);
    helper.Advance(0.06f);
    EXPECT_EQ(helper.GetState(), WM_TRANSITION_OPEN);
    EXPECT_FLOAT_EQ(helper.GetAlpha(), 1.0f);
    view.distance = 126;
    helper.StartClosing();
    EXPECT_EQ(view.returns, 1);
    for (int i = 0; i < 15; ++i)
        helper.Advance(0.1f);  // 1.5 s: still waiting
    EXPECT_FLOAT_EQ(helper.GetProgress(), 1.0f);
    helper.Advance(0.1f);  // 1.6 s: the grace is over
    for (int i = 0; i < 7; ++i)
        helper.Advance(0.1f);
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(view.changes, (std::vector<bool>{true, false, true}));
}

}  // namespace

// A map narrower and shorter than its two edge insets keeps the edge its
// markers are pinned to a line at the inset, never an inverted rectangle.
TEST_F(WorldMapTest, AMapSmallerThanItsEdgeInsetsKeepsTheEdgeUninverted) {
    CWorldMap* map = Open({40, 30});
    Settle();
    const Ui::WorldMapManagers::MmRenderEdge& edge = map->GetManager()->GetEdge();
    ASSERT_EQ(edge.type, Ui::WorldMapManagers::RENDER_EDGE_TYPE_RECTANGLE);
    EXPECT_EQ(edge.rect.x0, 24.0f);
    EXPECT_EQ(edge.rect.x1, 24.0f);
    EXPECT_EQ(edge.rect.y0, 24.0f);
    EXPECT_EQ(edge.rect.y1, 24.0f);
}

// The edge trims span each whole edge of the map and reach 10 units into
// it, the rest of their band outside; the map's trim type reaches all four,
// which draw their bands.
TEST_F(WorldMapTest, TheEdgeTrimsSpanTheirEdgesAndReachTenUnitsIn) {
    // The trims draw their band at a random phase.
    RandomContext random{};
    RandomMinStdInit(&random.minStd, 1);
    RandomMwcInit(&random.mwc, 0x1F123BB5, 0x159A55E5);
    SwapSlot(PROP_SLOT_RANDOM, &random);
    m_env.trimType = 1;
    Open();
    Settle();
    const uint32_t trims = FrameGetChild(m_map, WORLD_MAP_CHILD_TRIMS);
    ASSERT_TRUE(trims);
    EXPECT_EQ(FrameGetMouseInput(trims), 0u);
    const Rect2f all = FrameGetRect(trims);
    EXPECT_EQ(all.x1 - all.x0, 800.0f);
    EXPECT_EQ(all.y1 - all.y0, 600.0f);
    const float band = Ui::GPN_WORLD_TRIM_BAND;
    const Rect2f expected[WM_TRIM_EDGES] = {
        {0, 10 - band, 800, 10}, {10 - band, 0, 10, 600}, {790, 0, 790 + band, 600}, {0, 590, 800, 590 + band}};
    for (uint32_t edge = 0; edge < WM_TRIM_EDGES; ++edge) {
        const uint32_t edgeFrame = FrameGetChild(trims, edge);
        ASSERT_TRUE(edgeFrame) << edge;
        const Rect2f r = FrameGetRect(edgeFrame);
        EXPECT_EQ(r.x0, expected[edge].x0) << edge;
        EXPECT_EQ(r.y0, expected[edge].y0) << edge;
        EXPECT_EQ(r.x1, expected[edge].x1) << edge;
        EXPECT_EQ(r.y1, expected[edge].y1) << edge;
        const auto* trim = static_cast<const Ui::CGpnWorldTrimming*>(FrameGetInstance(edgeFrame));
        EXPECT_EQ(trim->GetAnchorEdge(), edge);
        EXPECT_GT(trim->GetDrawnQuads(), 0u) << edge;
    }
    FrameDestroy(m_map);
    RestoreSlot(PROP_SLOT_RANDOM);
}
