// One UI frame of the compass over 200 map items (its update: the player
// followed, the springs, the reveal; then its map's and art's content built
// again), against a plain frame that only has the map's render manager draw
// the same view of the same items into it each frame (floor: the drawing
// every minimap costs). The ratio is the compass's own work. Printed after
// the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cmath>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

using Ui::WorldMapManagers::CWmRenderManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

constexpr unsigned ITEMS = 200;

class CBenchEnv final : public Ui::WorldMap::IWorldMapEnv, public Ui::Compass::ICompassEnv {
public:
    CBenchEnv() {
        map = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        floor.maps = &map;
        floor.mapCount = 1;
        floor.floorId = 1;
        continent = {1, &floor};
        for (unsigned i = 0; i < ITEMS; ++i)
            items.Add({{8960 + std::cos(float(i)) * float(i), 8960 + std::sin(float(i)) * float(i)}, int32_t(i % 13),
                       0xFF40C0F0, 12});
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = player;
        return true;
    }
    void GetItems(int32_t, TArray<WmDrawItem>* out) override {
        for (const WmDrawItem& item : items)
            out->Add(item);
    }

    WorldMapData map{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    TArray<WmDrawItem> items;
    Coord2f player{8960, 8960};
};

CBenchEnv s_env;

void Compass(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t compass = 0;
    if (FrameBenchUseTree(static_cast<FrameBenchTree>(0x4350))) {
        Ui::WorldMap::WorldMapSetEnv(&s_env);
        Ui::Compass::CompassSetEnv(&s_env);
        compass = FrameCreate(FrameGetRootId(), 0, 11, Ui::Compass::CompassProc, nullptr);
        FrameSetPosSize(compass, Coord2f{800, 37}, Coord2f{200, 200});
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        // The player walks: the compass follows each frame.
        s_env.player.x = 8960 + std::fmod(s_env.player.x + 1 - 8960, 100.0f);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(FrameDrawListGet().modelCount);
    }
    benchmark::DoNotOptimize(compass);
}

CWmRenderManager* s_manager = nullptr;
void DrawOnly(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT && in && s_manager)
        s_manager->Draw(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect, 1.0f);
    if (hdr->msgId == FRAME_MSG_UPDATE)
        FrameInvalidate(hdr->frameId);
    FrameDefaultProc(hdr, in, out);
}

void Floor(benchmark::State& state) {
    FrameBenchDevice();
    static CWmRenderManager manager(&s_env);
    if (FrameBenchUseTree(static_cast<FrameBenchTree>(0x4351))) {
        manager.Init(s_env.player, 0.75f, {200, 200});
        s_manager = &manager;
        const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, DrawOnly, nullptr);
        FrameSubscribeMsg(frame, FRAME_MSG_UPDATE);
        FrameSetPosSize(frame, Coord2f{800, 37}, Coord2f{200, 200});
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        s_env.player.x = 8960 + std::fmod(s_env.player.x + 1 - 8960, 100.0f);
        manager.FocusContinent(s_env.player, 4);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(FrameDrawListGet().modelCount);
    }
}

}  // namespace

BENCHMARK(Compass)->Name("Ui/CompassUpdate200/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor)->Name("Ui/CompassUpdate200/Peer")->Unit(benchmark::kMicrosecond);
