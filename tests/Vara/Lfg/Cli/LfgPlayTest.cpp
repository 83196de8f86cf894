// vl2-charplay's group-finding script against the loopback game peer, the
// listings arriving through the portal model: a search, sixty listings
// (friends', guild mates' and the player's own party) on a page of fifty in
// order, a listing moving to another reason while shown, the party
// advertised, described and withdrawn, a join, and the server's offer and
// availability; the requests byte for byte and the context's lines against
// the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class LfgPlayTool : public TestDataHome {};

TEST_F(LfgPlayTool, TheScriptsSearchPagesAdvertisementAndJoinPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("lfg.txt", "lfg.txt", {"  lfg: ", "  portal: ", "expect "});
}

}  // namespace
