// vl2-charplay's effect script against the loopback game peer: effects of
// the audio, model, compound, spawner and selecting kinds started by the
// server on the hero and at a section point, a tracked one replaced and
// killed, an agents' effect, an effect made as an agent view makes it, and
// the server's bad records, angles and sections dropped; every effect's
// life by frame against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class EffectPlayTool : public TestDataHome {};

TEST_F(EffectPlayTool, TheScriptsEffectsLiveAndEndAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("effects.txt", "effects.txt", {"  effect: ", "  log: Data check failed: world message 57"});
}

}  // namespace
