// A frame of vl2-mapgen's map with its generated art on the OpenGL back end
// (Mesa's software rasteriser off screen, 1280 x 800) as the play draws it,
// against the same frame's device calls replayed straight into the OpenGL back
// end: the floor of the engine's own work over the device's. The pairs of
// MainWorldFrameBench.h; the Vl half's median is the frame time of the
// world on llvmpipe at that size.

#include <cstdint>

#define WORLD_FRAME_BACK_END "gl"
constexpr uint32_t WORLD_FRAME_WIDTH = 1280, WORLD_FRAME_HEIGHT = 800;
#include "bench/Vara/Main/MainWorldFrameBench.h"

BENCHMARK(WorldFrame_Vl)->Name("GlWorldFrameVsReplayedDraws/Vl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplayedDraws_Peer)->Name("GlWorldFrameVsReplayedDraws/Peer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorldRender_Vl)->Name("GlWorldRenderVsReplayedDraws/Vl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplayedDraws_Peer)->Name("GlWorldRenderVsReplayedDraws/Peer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorldFrame_Vl)
    ->Name("GlWorldFrameVsMapUpdateAndReplayedDraws/Vl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MapUpdateAndReplayedDraws_Peer)
    ->Name("GlWorldFrameVsMapUpdateAndReplayedDraws/Peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
