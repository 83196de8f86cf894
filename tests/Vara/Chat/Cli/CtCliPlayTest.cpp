// vl2-charplay's chat script against the loopback game peer and the portal
// model: a server line told in fragments, a typed line, commands for the
// server (with the target) and for the client, the portal's party, squad
// and custom channel talk, the party's notices, a whisper received,
// refused while silenced and answered; the requests byte for byte and the
// chat's lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class ChatPlayTool : public TestDataHome {};

TEST_F(ChatPlayTool, TheScriptsLinesCommandsPortalTalkAndWhisperPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("chat.txt", "chat.txt", {"  chat: ", "  portal: ", "expect "});
}

}  // namespace
