// vl2-charplay's conversation script against the loopback game peer: the
// server's conversation messages (548-556) through the world's dispatcher
// into the conversation context, what a conversation window would show of
// them, and the choice (177) and the ends (178) the peer reads byte for
// byte, against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class ConversationPlayTool : public TestDataHome {};

TEST_F(ConversationPlayTool, PagesOptionsAndCountdownShowAndTheChoiceAndEndsGoBack) {
    PlayRunAgainstGolden("conversation.txt", "conversation.txt",
                         {"send 54", "send 55", "call conversation", "  conversation: ", "expect "});
}

}  // namespace
