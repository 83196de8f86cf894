// vl2-charplay's chat script against the loopback game peer and the
// loopback portal peer (the real portal client and its glue): a server line
// told in fragments, a typed line, commands for the server (with the
// target) and for the client, the portal's party, squad, guild and custom
// channel talk, the party's notices, a whisper to a name looked up and
// answered, a whisper received, refused while silenced and answered; the
// game requests byte for byte, the portal requests by their headers and
// bodies, and the chat's lines against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class ChatPlayTool : public TestDataHome {};

TEST_F(ChatPlayTool, TheScriptsLinesCommandsPortalTalkAndWhisperPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("chat.txt", "chat.txt", {"  chat: ", "  portal: ", "expect "});
}

}  // namespace
