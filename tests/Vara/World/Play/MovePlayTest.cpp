// vl2-charplay's movement script against the loopback game and login
// peers: the orders of the scripted keys reach the game peer byte for byte
// at the times the rate limits allow, and the rebind reaches the login
// peer; the tool's movement lines and the peer's readings against the
// golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class MovePlayTool : public TestDataHome {};

TEST_F(MovePlayTool, TheMoveScriptsOrdersReachThePeerAtTheirTimes) {
    PlayRunAgainstGolden("move.txt", "move.txt", {"  move: ", "expect "});
}

}  // namespace
