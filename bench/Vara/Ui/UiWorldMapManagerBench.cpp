// The world map's render manager and its revealed-maps mask.
//
// UpdateObjects2000: one frame of the manager over 2,000 markers of the
// world-map model (the view advanced, every item's filter, view and edge
// test and its placement, the pins on the compass's rim), against a plain
// loop over the same items that only turns each position into the view's
// pixels and tests it against the view (floor: what any map showing the
// items must do). The ratio is the manager's own work.
//
// RevealOneMap: the mask of a floor of 40 maps after one more map is
// revealed (only that map drawn), against the mask drawn anew from the
// whole set. Below 1: revealing one map costs less than a rebuild.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

using Ui::WorldMapManagers::CWmRenderManager;
using Ui::WorldMapManagers::IWmRenderSource;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

constexpr unsigned ITEMS = 2000;

// 2,000 markers spread over the map, half inside a 400 × 300 view.
class CBenchGame final : public IWmmGame {
public:
    CBenchGame() {
        for (unsigned i = 0; i < ITEMS; ++i) {
            WmmMarkerInfo info;
            info.hasDef = true;
            info.def.iconFileId = 197911;
            const float r = float(i % 2 ? 150 : 3000) * float(i % 97) / 97.0f;
            info.position = {8192 + std::cos(float(i)) * r, 8192 + std::sin(float(i)) * r, 0};
            info.floor = 1;
            markers.push_back(info);
        }
    }
    uint32_t GetControlledAgentId() override { return 0; }
    bool GetAgentPosition(uint32_t, Coord3f*) override { return false; }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
    void GetMarkers(TArray<const void*>* out) override {
        for (const WmmMarkerInfo& info : markers)
            out->Add(&info);
    }
    bool GetMarker(const void* marker, WmmMarkerInfo* out) override {
        *out = *static_cast<const WmmMarkerInfo*>(marker);
        return true;
    }
    std::vector<WmmMarkerInfo> markers;
};

class CBenchSource final : public IWmRenderSource {
public:
    CBenchSource() {
        map = WorldMapData{{0, 0, 16384, 16384}, {0, 0, 16384, 16384}, nullptr, 0, 10};
        floor.maps = &map, floor.mapCount = 1, floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8192, 8192}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    bool MapToContinent(Coord2f at, uint32_t, Coord2f* out) override { return *out = at, true; }
    WorldMapData map{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
};

struct ManagerBench {
    ManagerBench() {
        static const bool s_agents = (AgentStartup(), true);
        (void)s_agents;
        prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), nullptr);
        model = std::make_unique<WmmContext>(&game);
        model->Start();
        manager = std::make_unique<CWmRenderManager>(&source);
        manager->Init({8192, 8192}, 0.0f, {400, 300});
        manager->SetHost(CWmRenderManager::HOST_KIND_COMPASS, {32, 32});
        manager->SetEdgeRectangle({16, 16, 384, 284});
        manager->AttachModel(model.get());
        // Every item taken.
        while (manager->IsInitializing())
            manager->Advance(0.0f);
    }
    CBenchGame game;
    CBenchSource source;
    PropContext* prop = nullptr;
    CAgentWorld* world = nullptr;
    std::unique_ptr<WmmContext> model;
    std::unique_ptr<CWmRenderManager> manager;
};

CWmRenderManager* s_drawn = nullptr;
void DrawOnce(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT && in && s_drawn)
        s_drawn->Draw(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect, 1.0f);
    FrameDefaultProc(hdr, in, out);
}

ManagerBench* Bench() {
    FrameBenchDevice();
    // Kept for the run: its items live in the agent world.
    static ManagerBench* s_bench = new ManagerBench;
    if (FrameBenchUseTree(static_cast<FrameBenchTree>(0x574F))) {
        // The view drawn once: the frames below place what it shows.
        s_drawn = s_bench->manager.get();
        const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, DrawOnce, nullptr);
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{400, 300});
        // The first update places the frame, the second draws it.
        FrameUpdate(0, 0, 0);
        FrameUpdate(0, 0, 0);
    }
    return s_bench;
}

void UpdateObjects(benchmark::State& state) {
    ManagerBench* bench = Bench();
    for (auto _ : state) {
        bench->manager->Advance(0.016f);
        benchmark::DoNotOptimize(bench->manager->GetShownObjectCount());
    }
}

void PlainLoop(benchmark::State& state) {
    ManagerBench* bench = Bench();
    const Ui::WorldMap::ViewRect view = bench->manager->GetBounds().GetCurrentBounds();
    for (auto _ : state) {
        unsigned shown = 0;
        unsigned index = 0;
        while (WmmModel* item = bench->model->EnumModels(&index)) {
            const Coord2f at = item->GetPosition();
            const float x = (at.x - view.x0) / view.Width() * 400.0f, y = (at.y - view.y0) / view.Height() * 300.0f;
            shown += x >= -64.0f && y >= -64.0f && x <= 464.0f && y <= 364.0f;
        }
        benchmark::DoNotOptimize(shown);
    }
}

// 40 maps in an 8 × 5 grid over a 16384 floor.
struct MaskBench {
    MaskBench() {
        polygons.SetCount(40);
        for (uint32_t i = 0; i < 40; ++i) {
            const float x0 = float(i % 8) * 2048.0f + 64.0f, y0 = float(i / 8) * 3276.0f + 64.0f;
            polygons[i].bit = i;
            for (const Coord2f& p : {Coord2f{x0, y0}, Coord2f{x0 + 1900, y0 + 200}, Coord2f{x0 + 1800, y0 + 3000},
                                     Coord2f{x0 + 100, y0 + 3100}})
                polygons[i].points.Add(p);
            if (i != 17)
                before.Set(i);
            after.Set(i);
        }
        Ui::WorldMap::ViewRect changed;
        mask.Update(floor, polygons.Data(), polygons.Count(), before, nullptr, &changed);
    }
    Coord2f floor{16384, 16384};
    TArray<Ui::WorldMap::WorldMapMaskPolygon> polygons;
    TBitArray before, after;
    Ui::WorldMap::WorldMapRevealMask mask;
};

void RevealOne(benchmark::State& state) {
    static MaskBench s_mask;
    Ui::WorldMap::ViewRect changed;
    for (auto _ : state) {
        // The one map revealed, then hidden again for the next round.
        benchmark::DoNotOptimize(
            s_mask.mask.Update(s_mask.floor, s_mask.polygons.Data(), 40, s_mask.after, &s_mask.before, &changed));
        state.PauseTiming();
        s_mask.mask.Update(s_mask.floor, s_mask.polygons.Data(), 40, s_mask.before, nullptr, &changed);
        state.ResumeTiming();
    }
}

void RebuildAll(benchmark::State& state) {
    static MaskBench s_mask;
    Ui::WorldMap::ViewRect changed;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s_mask.mask.Update(s_mask.floor, s_mask.polygons.Data(), 40, s_mask.after, nullptr, &changed));
}

}  // namespace

BENCHMARK(UpdateObjects)->Name("Ui/WorldMapManagerUpdateObjects2000/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("Ui/WorldMapManagerUpdateObjects2000/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(RevealOne)->Name("Ui/WorldMapRevealOneMap/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildAll)->Name("Ui/WorldMapRevealOneMap/Peer")->Unit(benchmark::kMicrosecond);
