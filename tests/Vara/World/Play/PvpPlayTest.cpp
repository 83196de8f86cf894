// vl2-charplay's PvP script against the loopback game peer: the game the
// server builds (configuration, teams, players, states, countdown, stats,
// custom values, victor) and the requests 248 to 258 byte for byte.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class PvpPlayTool : public TestDataHome {};

TEST_F(PvpPlayTool, TheScriptsGameReachesTheClientAndItsRequestsThePeerAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("pvp.txt", "pvp.txt", {"  pvp: ", "  log: ", "expect "});
}

}  // namespace
