// vl2-charplay's special-event script against the loopback game peer: two
// events made through module 51, one with a directive set of three
// directives that follow the player's progress flags, one without; their
// texts, readiness, directive masks and removal, against the golden
// transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class EventPlayTool : public TestDataHome {};

TEST_F(EventPlayTool, TheScriptsEventsAndTheirDirectivesFollowTheProgressAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("events.txt", "events.txt", {"  event: ", "expect "});
}

}  // namespace
