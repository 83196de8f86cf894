// vl2-charplay's world-versus-world script against the loopback game peer:
// the match messages 1006-1021, a merge set (74), the "teams names" and
// "merge names" lines and the claimable messages 524-534, with the
// requests 365-367, 21 and 167-169 byte for byte, against the golden
// transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class WvwPlayTool : public TestDataHome {};

TEST_F(WvwPlayTool, TheScriptsMatchMergeSetAndClaimableReachTheContextsAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("wvw.txt", "wvw.txt", {"  wvw: ", "expect "});
}

}  // namespace
