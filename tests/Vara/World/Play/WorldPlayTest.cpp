// vl2-charplay's world script against the loopback game peer: what the
// world-event, dialog, hint and cinematic contexts report, line for line
// against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class WorldPlayTool : public TestDataHome {};

TEST_F(WorldPlayTool, TheWorldScriptPrintsTheGoldenTranscript) {
    PlayRunAgainstGolden("world.txt", "world.txt", {"  world: "});
}

}  // namespace
