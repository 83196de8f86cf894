// vl2-charplay's world-map script against the loopback game peer: the
// hero's arrow once the client controls it, the agent the server shows for
// 5 s (257), another player's ping (260) and stroke (259) reaching the model
// as in the game, the trail's dots while the hero walks, and each item's
// expiry at its frame, against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class WorldMapPlayTool : public TestDataHome {};

TEST_F(WorldMapPlayTool, ServerShownAgentsPingsStrokesAndTheTrailComeAndGoAtTheirFramesAsTheGoldenTranscript) {
    PlayRunAgainstGolden("worldmap.txt", "worldmap.txt", {"  worldmap: "});
}

}  // namespace
