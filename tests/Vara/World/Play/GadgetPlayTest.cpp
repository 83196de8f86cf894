// vl2-charplay's gadget script against the loopback game peer: a container,
// a turret with its attack target, a resource node and a capture point made
// through the agent module, the turret's health, barrier and break bars,
// kind messages, the container looted through the loot requests, a JSON
// message in two fragments and a debug shape; the requests byte for byte
// and the gadget, loot, comm and debug lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class GadgetPlayTool : public TestDataHome {};

TEST_F(GadgetPlayTool, TheScriptsGadgetsHealthLootJsonAndShapeReachTheModelAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("gadgets.txt", "gadgets.txt", {"  gadget: ", "  loot: ", "  comm: ", "  debug: ", "expect "});
}

}  // namespace
