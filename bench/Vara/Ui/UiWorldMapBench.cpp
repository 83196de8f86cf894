// One frame of the open world map with 2,000 items on the continent: the
// map's update (its springs, momentum, view and transition), its content
// built again (the sea, three maps with their grids, every item in view,
// the player) and the frame drawn, against the floor of the same frame
// with an empty frame of the same size in the map's place (the frame
// system's update and draw, which any panel costs). The ratio is the map's
// own work each frame.

#include <benchmark/benchmark.h>

#include "Core/Common/Prop.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

constexpr auto MAP_BENCH_TREE = static_cast<FrameBenchTree>(0x574D);
constexpr auto EMPTY_BENCH_TREE = static_cast<FrameBenchTree>(0x574E);
constexpr unsigned ITEMS = 2000;

class CBenchEnv final : public IWorldMapEnv {
public:
    CBenchEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 41};
        maps[2] = WorldMapData{{-1000, -1000, 1000, 1000}, {9792, 6912, 11072, 8704}, nullptr, 0, 42};
        floor.maps = maps;
        floor.mapCount = 3;
        floor.floorId = 1;
        continent = {1, &floor};
        // Items spread over the played map: most in view.
        for (unsigned i = 0; i < ITEMS; ++i)
            items.Add({{8192.0f + float(i * 37 % 1536), 8192.0f + float(i * 91 % 1536)}, int32_t(i % 14),
                       0xFF40C0F0, 10});
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = {8960, 8960};
        return true;
    }
    void GetItems(int32_t, TArray<WmDrawItem>* out) override {
        for (const WmDrawItem& item : items)
            out->Add(item);
    }
    bool HasPlayer() override { return true; }

    WorldMapData maps[3];
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    TArray<WmDrawItem> items;
};

// The map's progress panels decode their texts (from an empty source).
// Other benchmarks of the program make property contexts and text sources
// of their own current: each run makes the map's current again.
void TextStartupOnce() {
    static CTextMemorySource s_source;
    static PropContext* const s_context = [] {
        TextStartup();
        if (!PropContextGet()) {
            static PropContext* made = PropContextCreate(0);
            PropContextSet(made);
        }
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        return PropContextGet();
    }();
    PropContextSet(s_context);
    TextSetSource(&s_source);
}

void MapFrame(benchmark::State& state) {
    FrameBenchDevice();
    TextStartupOnce();
    static CBenchEnv env;
    static uint32_t map = 0;
    if (FrameBenchUseTree(MAP_BENCH_TREE)) {
        if (!Ui::DialogManagerGet()->IsStarted())
            Ui::DialogManagerGet()->StartUp();
        WorldMapSetEnv(&env);
        map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
        FrameSetPosSize(map, {0, 0}, {1024, 768});
        // Open and settled.
        for (int i = 0; i < 120; ++i)
            FrameUpdate(0.016f, 0.016f, 0.016f);
    }
    auto* widget = static_cast<CWorldMap*>(FrameGetInstance(map));
    if (!widget || widget->GetTransition().GetState() != WM_TRANSITION_OPEN) {
        state.SkipWithError("the map did not open");
        return;
    }
    for (auto _ : state) {
        FrameUpdate(0.016f, 0.016f, 0.016f);
        FrameRender();
        benchmark::DoNotOptimize(widget->GetDrawnQuads());
    }
    state.counters["quads"] = double(widget->GetDrawnQuads());
}

void EmptyFrame(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t frame = 0;
    if (FrameBenchUseTree(EMPTY_BENCH_TREE)) {
        frame = FrameCreate(FrameGetRootId(), 0, 46, FrameDefaultProc, nullptr);
        FrameSetPosSize(frame, {0, 0}, {1024, 768});
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        FrameInvalidate(frame);
        FrameUpdate(0.016f, 0.016f, 0.016f);
        FrameRender();
        benchmark::DoNotOptimize(frame);
    }
}

}  // namespace

BENCHMARK(MapFrame)->Name("Ui/WorldMapUpdate2000Items/VsEmptyFrame/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyFrame)->Name("Ui/WorldMapUpdate2000Items/VsEmptyFrame/Peer")->Unit(benchmark::kMicrosecond);
