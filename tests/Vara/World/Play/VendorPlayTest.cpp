// vl2-charplay's vendor script against the loopback game peer: a vendor
// with two buy tabs and a buy-back tab, a purchase and a buy-back answered,
// the requests byte for byte and the vendor lines against the golden
// transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class VendorPlayTool : public TestDataHome {};

TEST_F(VendorPlayTool, TheVendorScriptsRequestsReachThePeerAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("vendor.txt", "vendor.txt", {"  vendor: ", "expect "});
}

}  // namespace
