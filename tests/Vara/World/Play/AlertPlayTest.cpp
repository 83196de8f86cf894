// vl2-charplay's alert script against the loopback game peer: the server's
// records and text lists, the account bonuses, the PvP game's stats and the
// WvW state reach the alert context while it is active, and its lines and
// the refused reason and state match the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class AlertPlayTool : public TestDataHome {};

TEST_F(AlertPlayTool, TheSourcesAnnounceWhatTheServerSendsWhileTheAlertsAreActive) {
    PlayRunAgainstGolden("alerts.txt", "alerts.txt", {"  alert: ", "  log: ", "call alerts"});
}

}  // namespace
