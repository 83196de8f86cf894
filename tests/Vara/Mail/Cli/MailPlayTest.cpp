// vl2-charplay's mail script against the loopback game peer: parcels built
// and read, an item and coins taken, one returned, a letter with items in
// two of its slots answered, trading-post listings (one of an item not
// carried, which never leaves), the pickup box, and a store page's sales
// whose answers (a success, a refusal, an item not carried) settle the
// page's promises; the requests byte for byte and the mailbox's lines
// against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class MailPlayTool : public TestDataHome {};

TEST_F(MailPlayTool, TheScriptsParcelsLetterListingsAndPickupReachThePeerAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("mail.txt", "mail.txt", {"  mail: ", "expect "});
}

}  // namespace
