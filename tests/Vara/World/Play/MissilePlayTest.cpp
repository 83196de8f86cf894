// vl2-charplay's missile script against the loopback game peer: six
// missiles made through module 33, one launched in each way and one from a
// launch point, their positions at fixed agent-world times, effects joined
// to another missile and to an agent, an effect's end, an impact, an orbit
// launched again, the server's bad ids and records dropped, and every
// missile destroyed; the missile lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class MissilePlayTool : public TestDataHome {};

TEST_F(MissilePlayTool, TheScriptsMissilesFlyLaunchAgainAndGoAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("missiles.txt", "missiles.txt", {"  missile: "});
}

}  // namespace
