// One UI frame of the gameplay scene with every panel and every part in
// place (the hosted parts in their slots over neutral environments),
// against a plain scene frame with the same children that does nothing
// itself (floor: the frame system's update and placement of the children
// is what every scene costs). The ratio is the scene's own work: its parts'
// updates, the action camera's blockers and the child checks. A second
// floor does on the plain frame what every gameplay update must: redraw the
// scene's content, hide the map info at opacity 0, set the map anchor's
// depth and read the blockers the action camera needs (the open dialogs,
// the reward and adventure children, the modal stack).
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr auto GAMEPLAY_BENCH_TREE = static_cast<FrameBenchTree>(0x4750);
constexpr auto FLOOR_BENCH_TREE = static_cast<FrameBenchTree>(0x4751);

void Panel(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{80, 30};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

CGpNeutralDownedEnv s_downed;
CGpNeutralGroundEnv s_ground;
CGpNeutralPvpEnv s_pvp;
CGpNeutralPexEnv s_pex;
// No tournament under way (state 3): no message box.
struct CIdleTournamentEnv final : CGpNeutralTournamentEnv {
    uint32_t State() override { return 3; }
} s_tournament;
CGpNeutralWvwEnv s_wvw;
CGpNeutralDebugPropEnv s_debugProp;

void Scene(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t scene = 0;
    if (FrameBenchUseTree(GAMEPLAY_BENCH_TREE)) {
        for (uint32_t code = 0; code < GP_PANELS; ++code)
            GameplaySetPanel(code, Panel);
        GpWorldTrimmingSetProcs(Panel, Panel);
        GpHostedEnvs envs;
        envs.downed = &s_downed;
        envs.ground = &s_ground;
        envs.pvp = &s_pvp;
        envs.pvpExternal = &s_pex;
        envs.tournament = &s_tournament;
        envs.wvw = &s_wvw;
        envs.debugProp = &s_debugProp;
        envs.agentDebug = true;
        GpHostedInstall(envs);
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        scene = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 10, GameplaySceneProc, nullptr);
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(GameplaySceneFlags());
    }
    benchmark::DoNotOptimize(scene);
}

void PlainScene(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

void Floor(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t scene = 0;
    if (FrameBenchUseTree(FLOOR_BENCH_TREE)) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        scene = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 10, PlainScene, nullptr);
        FrameSubscribeMsg(scene, FRAME_MSG_UPDATE);
        // As many children as the scene makes: its panels and the trims.
        for (uint32_t code = 0; code < 29; ++code)
            FrameSetPosSize(FrameCreate(scene, 0x10, code, Panel, nullptr), Coord2f{float(code), 0}, Coord2f{80, 30});
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(scene);
    }
}

// What the plain scene does each update in the second floor.
uint32_t s_forcedScene = 0;
void ForcedScene(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_UPDATE && s_forcedScene) {
        FrameInvalidate(s_forcedScene);
        const uint32_t info = FrameGetChild(s_forcedScene, GP_CHILD_MAP_INFO);
        FrameSetOpacity(info, 0);
        FrameShow(info, false);
        FrameSetDepth(FrameGetChild(s_forcedScene, GP_CHILD_MAP_INFO_ANCHOR),
                      FrameGetChild(s_forcedScene, GP_CHILD_WORLD_MAP) ? 300028 : 700042);
        uint64_t open[2];
        GameplayGame().OpenDialogs(open);
        benchmark::DoNotOptimize(open[0] | open[1] | FrameGetChild(s_forcedScene, GP_CHILD_REWARD) |
                                 FrameGetChild(s_forcedScene, GP_CHILD_ADVENTURE) | FrameGetModalCount());
    }
    FrameDefaultProc(hdr, in, out);
}

void Forced(benchmark::State& state) {
    FrameBenchDevice();
    if (FrameBenchUseTree(static_cast<FrameBenchTree>(0x4752))) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        s_forcedScene = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 10, ForcedScene, nullptr);
        FrameSubscribeMsg(s_forcedScene, FRAME_MSG_UPDATE);
        for (uint32_t code = 0; code < 29; ++code)
            FrameSetPosSize(FrameCreate(s_forcedScene, 0x10, code, Panel, nullptr), Coord2f{float(code), 0},
                            Coord2f{80, 30});
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(s_forcedScene);
    }
}

}  // namespace

BENCHMARK(Scene)->Name("Ui/GameplayUpdate/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor)->Name("Ui/GameplayUpdate/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(Scene)->Name("Ui/GameplayUpdateForced/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(Forced)->Name("Ui/GameplayUpdateForced/Peer")->Unit(benchmark::kMicrosecond);
