// vl2-charplay's objective script against the loopback game peer: one
// objective of every kind made through module 36, the server's bad creates
// dropped, every objective held (a reference and a listener) while its
// updates arrive, timers firing and one paused on the agent world's clock,
// an objective hidden and removed while held, and the context cleared; the
// objective and data-check lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class ObjectivePlayTool : public TestDataHome {};

TEST_F(ObjectivePlayTool, EveryKindIsMadeUpdatedHiddenAndRemovedAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("objectives.txt", "objectives.txt", {"  objective: ", "  log: "});
}

}  // namespace
