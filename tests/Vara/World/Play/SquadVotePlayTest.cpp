// vl2-charplay's squad and vote script against the loopback game peer: the
// server's squad markers (slot 8 dropped) and the squad requests; a
// vote cast, changed, cancelled, left and ended (the repeated and unknown
// ones dropped), a timed vote, two ended in one frame; the world's clock
// stopped and run again across the end of the characters' day; a custom
// server rented, listed, charged and its settings refused and kept; the
// requests byte for byte and the lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class SquadVotePlayTool : public TestDataHome {};

TEST_F(SquadVotePlayTool, TheScriptsVotesAndClockReachThePeerAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("squad-vote.txt", "squad-vote.txt",
                         {"  squad: ", "  vote: ", "  clock: ", "  tourn: ", "  log: ", "expect "});
}

}  // namespace
