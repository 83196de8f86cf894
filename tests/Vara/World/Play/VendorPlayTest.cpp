// vl2-charplay's vendor script against the loopback game peer: items in a
// bag and in the world and a stack split, an instance's joinable group and
// a leave, a buff and a break bar on the player, and a vendor with two buy
// tabs and a buy-back tab, a purchase and a buy-back answered; the requests
// byte for byte and the item, instance, combat and vendor lines against the
// golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class VendorPlayTool : public TestDataHome {};

TEST_F(VendorPlayTool, TheScriptsItemsInstanceBuffsAndVendorReachThePeerAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("vendor.txt", "vendor.txt", {"  item: ", "  instance: ", "  combat: ", "  vendor: ", "expect "});
}

}  // namespace
