// vl2-charplay's targeting script against the loopback game peer: three
// enemies and an ally before a scripted camera and cursor; the soft target,
// the lock key pressed and released, Tab over the three enemies with one
// leaving between presses, the ally and nearest-enemy keys and the hover
// under a moved cursor; every change the selection tells and each request
// 163 byte for byte against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class TargetingPlayTool : public TestDataHome {};

TEST_F(TargetingPlayTool, TheScriptsTargetingActionsLockCycleAndHoverAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("targeting.txt", "targeting.txt", {"  target: ", "expect "});
}

}  // namespace
