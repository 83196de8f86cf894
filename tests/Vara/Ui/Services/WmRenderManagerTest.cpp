// The render manager over the world-map model: a large model taken in a
// slice of items a frame, the layers a kind's items step through, items
// outside a compass pinned to its rim (and only those that may show
// there), the full map pinning only what asks, and the listeners that
// follow the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace WmRenderManagerTests {
namespace {

using Ui::WorldMapManagers::CWmRenderManager;
using Ui::WorldMapManagers::IRendererManagerNotify;
using Ui::WorldMapManagers::IWmRenderSource;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

// One map on floors 1 and 2; its positions are continent positions.
class CSource final : public IWmRenderSource {
public:
    // The floors point at this object's own map and the continent at its own floors, so a copy
    // would still refer to the original.
    CSource() {
        map = WorldMapData{{0, 0, 16384, 16384}, {0, 0, 16384, 16384}, nullptr, 0, 10};
        floors[0].maps = &map, floors[0].mapCount = 1, floors[0].floorId = 1;
        floors[1].maps = &map, floors[1].mapCount = 1, floors[1].floorId = 2;
        continent = {2, floors};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8192, 8192}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    bool MapToContinent(Coord2f at, uint32_t, Coord2f* out) override { return *out = at, true; }

    WorldMapData map{};
    WorldMapDataFloor floors[2]{};
    WorldMapDataContinent continent{};
};

// Every read of the clock is 31 ms on: one slice of items a frame. The
// device's timer thread reads it too, so the count is atomic.
std::atomic<uint32_t> s_ms{0};
// fetch_add returns the time before the step, so 31 is added once more to give the new one: the
// first two reads give 31 and 62.
uint32_t TickingClock() { return s_ms.fetch_add(31, std::memory_order_relaxed) + 31; }

class CListener final : public IRendererManagerNotify {
public:
    void OnLevelChanged(float before) override { levels.push_back(before); }
    void OnFloorChanged(int32_t before, int32_t after) override { floors.push_back({before, after}); }
    // Removes itself from inside the notification, so the manager has to bear a change of its
    // listener list while telling it.
    void OnManagerDestroyed(CWmRenderManager* manager) override {
        manager->RemoveListener(this);
        ++destroyed;
    }
    std::vector<float> levels;
    std::vector<std::pair<int32_t, int32_t>> floors;
    int destroyed = 0;
};

class WmRenderManagerTest : public CtlTest {
protected:
    static void SetUpTestSuite() {
        // The static makes AgentStartup run once in the process, even if the suite is set up again
        // for a repeated run.
        static const bool s_started = (AgentStartup(), true);
        (void)s_started;
    }
    void SetUp() override {
        CtlTest::SetUp();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), nullptr);
        // The model is created but not started: tests add their markers to the game first and then
        // call Start, which takes them in.
        model = &m_model.emplace(&game);
        m_map = FrameCreate(m_parent, 0, 5, FrameDefaultProc, nullptr);
        FrameSetPosSize(m_map, {0, 0}, {400, 300});
    }
    void TearDown() override {
        // TearDown runs after a failed assertion too, so the ticking clock cannot leak into the
        // next test. The manager goes before the model it may be attached to, and the model before
        // the world is stopped, the reverse of the set-up.
        TimeSetOverride(nullptr, nullptr);
        manager.reset();
        m_model.reset();
        m_world->Stop();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        CtlTest::TearDown();
    }
    // A marker at the continent position, pinned to the rim or not.
    const void* AddMarker(Coord2f at, bool pinned, int32_t floor = 1) {
        WmmMarkerInfo info;
        info.hasDef = true;
        info.def.iconFileId = 197911;
        info.position = {at.x, at.y, 0};
        info.floor = floor;
        info.flags = pinned ? 0 : 0x10;  // bit 4 turns the pin off
        // A heap int gives the marker a unique address as its handle, and that address stays the
        // same when the vector grows. For a marker added after Start the test must also call
        // OnMarkerAdded.
        handles.push_back(std::make_unique<int>(0));
        game.markers[handles.back().get()] = info;
        return handles.back().get();
    }
    // Walks the model's items, the index being moved on by EnumModels, and casts only after the
    // type check. The result is null for an unknown handle, and the tests use it unchecked, so the
    // model must hold the marker by then.
    WmmMarker* Marker(const void* handle) {
        unsigned index = 0;
        while (WmmModel* item = model->EnumModels(&index))
            if (item->GetModelType() == WORLD_MAP_MODEL_TYPE_MARKER &&
                static_cast<WmmMarker*>(item)->GetMarker() == handle)
                return static_cast<WmmMarker*>(item);
        return nullptr;
    }
    // The manager over a 400 × 300 view at level 0 centred on the map.
    CWmRenderManager& Open(uint32_t hostKind) {
        manager.emplace(&source);
        manager->Init({8192, 8192}, 0.0f, {400, 300});
        manager->SetHost(hostKind, {32, 32});
        // The rim lies 16 inside each side of the 400 × 300 view, whose middle is at (200, 150) on
        // the screen.
        manager->SetEdgeRectangle({16, 16, 384, 284});
        return *manager;
    }
    // A frame: the manager advances, then draws into the map's frame.
    void Frame() {
        // Advance settles which items are on the edge and Draw then uses that, so the order
        // matters.
        manager->Advance(0.05f);
        manager->Draw(m_map, {0, 0, 400, 300}, 1.0f);
    }

    CSource source;
    wmmtest::FakeGame game;
    WmmContext* model = nullptr;
    std::optional<CWmRenderManager> manager;
    std::vector<std::unique_ptr<int>> handles;
    uint32_t m_map = 0;

private:
    PropContext* m_prop = nullptr;
    CAgentWorld* m_world = nullptr;
    std::optional<WmmContext> m_model;
};

TEST_F(WmRenderManagerTest, AThousandItemsAreTakenFortyAFrameAndThoseWaitingAreNotUpdated) {
    for (int i = 0; i < 1000; ++i)
        AddMarker({8000.0f + float(i % 40), 8100.0f + float(i / 40)}, false);
    model->Start();
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_FULL_MAP);
    TimeSetOverride(TickingClock, nullptr);
    m.AttachModel(model);
    ASSERT_EQ(m.GetObjectCount(), 1000u);
    EXPECT_EQ(m.GetInitializedCount(), 0u);
    Frame();
    EXPECT_EQ(m.GetInitializedCount(), 40u);
    EXPECT_EQ(m.GetShownObjectCount(), 40u) << "only the items taken are shown";
    // One added while the others wait takes its turn at the end.
    const void* late = AddMarker({8100, 8100}, false);
    model->OnMarkerAdded(late);
    EXPECT_EQ(m.GetObjectCount(), 1001u);
    EXPECT_FALSE(Marker(late)->IsShownOn(m.AsRenderer()));
    unsigned frames = 1;
    // The bound of 100 keeps a manager that never finishes from hanging the test. The count starts
    // at 1 for the frame already run above.
    while (m.IsInitializing() && frames < 100) {
        const unsigned before = m.GetInitializedCount();
        Frame();
        ++frames;
        EXPECT_LE(m.GetInitializedCount() - before, CWmRenderManager::INIT_SLICE);
    }
    // 25 frames take 1000 items and the 26th takes the one left over, which is why the check in
    // the loop allows fewer than INIT_SLICE.
    EXPECT_EQ(frames, 26u) << "1001 items, 40 a frame";
    EXPECT_EQ(m.GetInitializedCount(), 1001u);
    // Once all are taken, a new item is taken at once.
    const void* after = AddMarker({8150, 8100}, false);
    model->OnMarkerAdded(after);
    EXPECT_EQ(m.GetInitializedCount(), 1002u);
    // Without the ticking clock, the budget holds the whole model in one frame.
    TimeSetOverride(nullptr, nullptr);
    // Detaching and attaching again starts the taking over. At one slice a frame the 1002 items
    // would need 26 frames; here a single frame must do.
    m.AttachModel(nullptr);
    m.AttachModel(model);
    Frame();
    EXPECT_FALSE(m.IsInitializing());
}

TEST_F(WmRenderManagerTest, AKindsItemsStepThroughItsLayersAndStartAgainAtTheFirst) {
    const void* plain = AddMarker({8192, 8192}, false);
    const void* typed = AddMarker({8192, 8192}, false);
    game.markers[typed].markerType = 8;
    model->Start();
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_FULL_MAP);
    WmmMarker* marker = Marker(plain);
    EXPECT_EQ(m.GetModelLayer(Marker(typed)), 3146996u) << "type 8 has its own layer";
    // Each call hands out the next layer, so merely asking has an effect: two calls in a row
    // differ by the step of 2.
    EXPECT_EQ(m.GetModelLayer(marker), 2098162u);
    EXPECT_EQ(m.GetModelLayer(marker), 2098164u);
    unsigned steps = 2;
    uint32_t layer = 0;
    uint32_t highest = 0;
    // The call that returns to the first layer ends the loop uncounted, so steps is the number of
    // layers in a round: 524288, from 2098162 to 3146736 in twos. The bound of 600000 only stops a
    // range that never wraps.
    while ((layer = m.GetModelLayer(marker)) != 2098162u && steps < 600000)
        ++steps, highest = std::max(highest, layer);
    EXPECT_EQ(highest, 3146736u) << "the last of the range";
    EXPECT_EQ(steps, (3146738u - 2098162u) / 2);
    marker->SetStateBit(WMM_MARKER_STATE_ON_TOP, true);
    EXPECT_EQ(m.GetModelLayer(marker), 3147257u) << "a marker on top over the rest";
}

TEST_F(WmRenderManagerTest, TheCompassPinsWhatMayShowOnItsRimAndHidesTheRest) {
    // An offset of 5000 lies far outside the view at level 0, while the 50 and 20 of the last
    // marker stay within it. Continent y grows downward, so north is minus.
    const void* east = AddMarker({8192 + 5000, 8192}, true);
    const void* north = AddMarker({8192, 8192 - 5000}, true);
    const void* hidden = AddMarker({8192 - 5000, 8192}, false);
    const void* inside = AddMarker({8192 + 50, 8192 + 20}, true);
    model->Start();
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_COMPASS);
    m.AttachModel(model);
    Frame();
    Frame();
    Coord2f centre, size;
    bool onEdge = false;
    ASSERT_TRUE(m.PlaceItem(Marker(east), &centre, &size, &onEdge));
    EXPECT_TRUE(onEdge);
    // The line from the middle (200, 150) to the marker runs level, so it meets the rim at (384,
    // 150). On the compass the icon's centre sits on the rim itself.
    EXPECT_NEAR(centre.x, 384.0f, 0.01f) << "on the rectangle's right side";
    EXPECT_NEAR(centre.y, 150.0f, 0.01f) << "along the line from the middle";
    EXPECT_TRUE(Marker(east)->IsShownOn(m.AsRenderer()));
    ASSERT_TRUE(m.PlaceItem(Marker(north), &centre, &size, &onEdge));
    EXPECT_TRUE(onEdge);
    EXPECT_NEAR(centre.y, 16.0f, 0.01f) << "north is up, y downward";
    EXPECT_TRUE(m.IsOnEdge(Marker(north)));
    EXPECT_FALSE(Marker(hidden)->IsShownOn(m.AsRenderer())) << "an item that may not pin stays hidden";
    ASSERT_TRUE(m.PlaceItem(Marker(inside), &centre, &size, &onEdge));
    EXPECT_FALSE(onEdge);
    EXPECT_TRUE(Marker(inside)->IsShownOn(m.AsRenderer()));
    EXPECT_GT(centre.x, 200.0f);
}

TEST_F(WmRenderManagerTest, TheFullMapPinsOnlyTheItemsThatAskForIt) {
    const void* east = AddMarker({8192 + 5000, 8192}, true);
    const void* followed = AddMarker({8192 - 5000, 8192}, true);
    model->Start();
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_FULL_MAP);
    m.AttachModel(model);
    Marker(followed)->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, true);
    Frame();
    Frame();
    Coord2f centre, size;
    // Starts true, so the check below fails unless PlaceItem writes false.
    bool onEdge = true;
    ASSERT_TRUE(m.PlaceItem(Marker(east), &centre, &size, &onEdge));
    EXPECT_FALSE(onEdge);
    EXPECT_GT(centre.x, 400.0f) << "left where the view puts it";
    ASSERT_TRUE(m.PlaceItem(Marker(followed), &centre, &size, &onEdge));
    EXPECT_TRUE(onEdge);
    // The left rim at 16 plus half of the 32 given to SetHost makes 32.
    EXPECT_NEAR(centre.x, 32.0f, 0.01f) << "the full map keeps a whole edge icon inside its rim";
    EXPECT_TRUE(Marker(followed)->IsShownOn(m.AsRenderer()));
}

// Where an item sat on the edge holds for the frame that put it there only:
// once it leaves the edge it is drawn where the view puts it (here just off
// the frame, so not at all), however many frames it sat there before.
TEST_F(WmRenderManagerTest, AnItemLeavingTheEdgeIsDrawnWhereTheViewPutsIt) {
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_FULL_MAP);
    // Asking the view itself for the position puts the marker 30 pixels right of the 400 wide
    // frame, whatever the scale at level 0.
    const Coord2f beyond = m.ScreenToContinent({430, 150});
    const void* handle = AddMarker(beyond, true);
    // Another stays on the edge throughout.
    const void* staying = AddMarker(m.ScreenToContinent({-2000, 150}), true);
    model->Start();
    m.AttachModel(model);
    WmmMarker* marker = Marker(handle);
    marker->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, true);
    // This second marker keeps the edge in use after the first has left, so a record left over
    // from the first cannot go unnoticed just because nothing is pinned any more.
    Marker(staying)->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, true);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(m.IsOnEdge(marker));
    ASSERT_TRUE(m.IsOnEdge(Marker(staying)));
    manager->Advance(0.05f);
    const unsigned pinned = m.Draw(m_map, {0, 0, 400, 300}, 1.0f);
    marker->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, false);
    manager->Advance(0.05f);
    ASSERT_FALSE(m.IsOnEdge(marker));
    EXPECT_TRUE(marker->IsShownOn(m.AsRenderer())) << "within the margin round the view";
    // The marker still counts as shown, so the drop by one must come from where it is placed and
    // not from its being hidden.
    EXPECT_EQ(m.Draw(m_map, {0, 0, 400, 300}, 1.0f), pinned - 1) << "its icon is not drawn on the rim any more";
    marker->SetStateBit(WMM_MARKER_STATE_EDGE_PINNED, true);
    manager->Advance(0.05f);
    EXPECT_EQ(m.Draw(m_map, {0, 0, 400, 300}, 1.0f), pinned) << "and is again once it is back there";
}

TEST_F(WmRenderManagerTest, ListenersHearTheLevelAndTheFloorChangeAndTheManagerGoing) {
    CWmRenderManager& m = Open(CWmRenderManager::HOST_KIND_FULL_MAP);
    CListener listener;
    m.AddListener(&listener);
    m.AddListener(&listener);
    Frame();
    // The step is heard in the frame that follows. A frame has already run, so a floor notice from
    // the start itself would show up as an extra entry.
    ASSERT_TRUE(m.StepFloor(1));
    Frame();
    ASSERT_EQ(listener.floors.size(), 1u) << "once for the one listener added twice";
    EXPECT_EQ(listener.floors[0], std::make_pair(1, 2));
    EXPECT_FALSE(m.StepFloor(1)) << "the top floor stays";
    // Ten frames of 0.05 give the zoom half a second to move. The first entry heard is then the 0
    // that Init set.
    m.ZoomToLevel(1.0f, m.GetCurrentCentre(), false);
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_FALSE(listener.levels.empty());
    EXPECT_EQ(listener.levels.front(), 0.0f) << "the level before";
    // The listener is still alive here, while m dangles from now on. The reset in TearDown then
    // finds the optional empty and does nothing.
    manager.reset();
    EXPECT_EQ(listener.destroyed, 1);
}

}  // namespace
}  // namespace WmRenderManagerTests
