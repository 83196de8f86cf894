// A frame of vl2-mapgen's test map on the null device as the play draws it
// (the world view's frame link: the map updated from the camera, cleared,
// its scene gathered through the map's camera, queued, batched and drawn,
// the frame ended) against the same frame's device calls replayed straight
// into the null device: one frame's calls are recorded as they reach the
// device (states, shaders and constants, streams, textures, targets,
// clears, draws, the present, over the frame's own buffers and textures)
// and sent to it again, without the engine. The floor is the device's own
// work; the pair shows what the engine adds. The render half alone (no map
// update) is a pair too. The map modules' own per-frame update (ground
// cover fading and placing, the environment's sky, the terrain's view) is
// work every frame of the map must do, which the replay leaves out: the
// third pair's floor does it first through the map thunk, then replays the
// calls.

// The play's 4:3 frame, small: the null device clears and presents its
// surfaces byte by byte, which at the play's 640 x 480 is most of either
// half's time and says nothing of the engine's work.
#include <cstdint>

#define WORLD_FRAME_BACK_END "null"
constexpr uint32_t WORLD_FRAME_WIDTH = 128, WORLD_FRAME_HEIGHT = 96;
#include "bench/Vara/Main/MainWorldFrameBench.h"

BENCHMARK(WorldFrame_Vl)->Name("WorldFrameVsReplayedDraws/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayedDraws_Peer)->Name("WorldFrameVsReplayedDraws/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldRender_Vl)->Name("WorldRenderVsReplayedDraws/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayedDraws_Peer)->Name("WorldRenderVsReplayedDraws/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldFrame_Vl)->Name("WorldFrameVsMapUpdateAndReplayedDraws/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(MapUpdateAndReplayedDraws_Peer)
    ->Name("WorldFrameVsMapUpdateAndReplayedDraws/Peer")
    ->Unit(benchmark::kMicrosecond);
