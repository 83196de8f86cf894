// vl2-charplay's bug-report script: a report whose screenshot goes to the
// loopback upload server in chunks under the identifiers the server names,
// then to the game peer in pieces of message 317 byte for byte; and one
// whose server names an identifier that could change the next request
// line, which ends the upload and sends the report without it. The upload
// requests and the pieces against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class BugReportPlayTool : public TestDataHome {};

TEST_F(BugReportPlayTool, TheUploadServersRequestsAndThePiecesThatReachTheGamePeerAreTheGoldenTranscript) {
    PlayRunAgainstGolden("bugs.txt", "bugs.txt", {"  bug: ", "  log: ", "expect "});
}

}  // namespace
