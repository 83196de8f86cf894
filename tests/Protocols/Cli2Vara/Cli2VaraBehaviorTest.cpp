/*
 * Checks that the behaviour lookup returns one shared record, with no flags set, for message
 * numbers 0 and 140, and asserts on the first number past the table.
 */
#include "Protocols/Cli2Vara/Cli2VaraBehavior.h"

#include <gtest/gtest.h>

#include "tests/Support/TestAssertion.h"

namespace {

using Cli2VaraDeathTest = TestDataHome;

void PastTheTable() { Cli2VaraGetAgentMsgBehavior(AGENT_MSG_BEHAVIORS); }

}  // namespace

TEST_F(Cli2VaraDeathTest, EveryNumberHasTheSharedRecordAndNoneBeyond) {
    const AgentMsgBehavior* shared = Cli2VaraGetAgentMsgBehavior(0);
    EXPECT_EQ(Cli2VaraGetAgentMsgBehavior(140), shared);
    EXPECT_EQ(shared->flags, 0u);
    EXPECT_ASSERTION(PastTheTable(), "msg < AGENT_MSG_BEHAVIORS");
}
