// vl2-charplay's world-map script against the loopback game peer: the
// labels of the maps the continent layout shows (a map type the layout
// should not hold left out with one log line), the hero's arrow once the
// client controls it, the agent the server shows for 5 s (257), another
// player's ping (260) and stroke (259) reaching the model as in the game,
// a marker, an event's marker while the event runs, the labels of
// sectors as they are discovered and lost, the instance's boundary as its
// information names it, a route over the map's graph losing a link at the
// node the hero passes and splicing one in where the hero turns off it
// (no new search), the trail's dots while
// the hero walks, a party member the portal names tracked at its agent and
// dropped once it leaves, and each item's expiry at its frame, against the golden
// transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class WorldMapPlayTool : public TestDataHome {};

TEST_F(WorldMapPlayTool, LabelsArrowsShownAgentsPingsStrokesMarkersAndTheTrailComeAndGoAtTheirFramesAsTheGoldenTranscript) {
    PlayRunAgainstGolden("worldmap.txt", "worldmap.txt", {"  worldmap: ", "  log: world map: ", "  log: Data check failed: instance"});
}

}  // namespace
