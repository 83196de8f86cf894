// vl2-charplay's creation script against the loopback game peer: a seeded
// creation through the character creation context (the random start, race,
// sex and profession, the biography answers, the preset look with its
// colours, the dyes, the name's bounds) and the create request (280) the
// peer reads byte for byte, against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class CreatePlayTool : public TestDataHome {};

TEST_F(CreatePlayTool, ASeededCreationSendsTheGoldenRequest) {
    PlayRunAgainstGolden("create.txt", "create.txt", {"call create", "  create: ", "expect "});
}

}  // namespace
