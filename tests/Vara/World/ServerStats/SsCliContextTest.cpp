// The server statistics context over the game server's messages.

#include <gtest/gtest.h>

#include <string>

#include "Vara/World/ServerStats/SsCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

class SsCliContextTest : public WorldContextTest {};

// The server's counts for the performance overlay; its other statistics
// messages are taken whole and change nothing.
TEST_F(SsCliContextTest, TheServerStatisticsKeepTheLastCountsAndTakeTheOtherMessages) {
    ServerStatsClient::CContext* stats = ServerStatsClientContext();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->GetServerCharacterCount(), 0u);
    const std::string others =
        std::string(MsgPeerWriter(7).Byte(1).Word(2).Byte(3).Byte(1).Packed(4).Packed(5).Packed(6)) +
        std::string(MsgPeerWriter(8).Packed(1).Byte(2).Word(3).Byte(4).Packed(5)) +
        std::string(MsgPeerWriter(9).Packed(1).Word(2).Packed(3)) +
        std::string(MsgPeerWriter(10).Raw(std::string(16, 'x')).Byte(0));
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(std::string(MsgPeerWriter(6).Word(12).Word(340)) + others +
                                   std::string(MsgPeerWriter(6).Word(65535).Word(7))));
              }),
              0u);
    EXPECT_EQ(stats->GetServerCharacterCount(), 65535u);
    EXPECT_EQ(stats->GetServerGadgetCount(), 7u);
}

}  // namespace
