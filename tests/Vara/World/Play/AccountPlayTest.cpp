// vl2-charplay's account script against the loopback game peer: the
// configuration flags before and after the flags messages, features set,
// repeated and cleared, content keys and deciphering with them, the key
// requests of a missing key byte for byte, the server's counts, the boards
// asked for and received, reward progress and results, seasons and the
// licence agreement, against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class AccountPlayTool : public TestDataHome {};

TEST_F(AccountPlayTool, TheScriptsFlagsFeaturesKeysAndCountsReachTheContextsAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("account.txt", "account.txt", {"  account: ", "  portal: ", "expect "});
}

}  // namespace
