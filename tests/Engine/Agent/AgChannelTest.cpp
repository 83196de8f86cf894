// The agent messages through the game channel's module 1: the channel
// unpacks them by the module's definitions and its handler runs them on the
// thread's world; the client's reports unpack by the module's send
// definitions byte for byte.

#include "Engine/Agent/AgChannel.h"

#include "Engine/Agent/AgMsg.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "tests/Engine/Agent/AgFixture.h"

namespace {

class AgentChannelTest : public agtest::AgentWorldTest {
protected:
    void SetUp() override {
        AgentWorldTest::SetUp();
        AgentMsgChannelStartup();
        channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override {
        MsgChannelRelease(channel);
        AgentWorldTest::TearDown();
    }
    // What a game connection does with received bytes.
    bool Receive(const std::vector<uint8_t>& bytes) {
        const uint32_t id = bytes[0] | (bytes[1] << 8);
        const MsgRecvEntry* entry = MsgChannelGetRecv(channel, id);
        if (!entry || !entry->defArray)
            return false;
        TArray<uint8_t> buffer;
        const void* record = MsgUnpackFromBuffer(&buffer, entry->defArray, uint32_t(bytes.size()), bytes.data());
        return record && entry->dispatch(nullptr, record);
    }
    MsgChannel* channel = nullptr;
    uint32_t maxSize = 0;
};

TEST_F(AgentChannelTest, ServerMessagesReachTheWorldThroughModuleOne) {
    Make(3);
    for (uint32_t id : {24u, 26u, 29u, 31u, 32u, 33u, 38u, 48u, 49u, 57u, 58u, 60u, 66u, 67u, 68u, 69u}) {
        const MsgRecvEntry* entry = MsgChannelGetRecv(channel, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->moduleId, AGENT_MSG_MODULE) << id;
    }
    journal.lines.clear();
    // An event for agent 3 (immediate), with three behaviour bytes.
    EXPECT_TRUE(Receive({69, 0, 3, 0, 0, 0, 0, 0, 0x80, 9, 0, 0, 0, 3, 1, 2, 3}));
    EXPECT_EQ(journal.Joined(), "3:event");
    // The delay estimator's second value.
    EXPECT_TRUE(Receive({60, 0, 0x34, 0x12}));
    EXPECT_EQ(world->GetEstimator().second, 0x1234u);
    // Short, and a behaviour over 120 bytes: the channel refuses them.
    EXPECT_FALSE(Receive({69, 0, 3, 0, 0, 0}));
    std::vector<uint8_t> big = {69, 0, 3, 0, 0, 0, 0, 0, 0x80, 9, 0, 0, 0, 121};
    big.resize(big.size() + 121);
    EXPECT_FALSE(Receive(big));
    EXPECT_EQ(journal.lines.size(), 1u);
}

TEST_F(AgentChannelTest, TheClientsReportsAreTheModulesSendForms) {
    agtest::TestAgent* agent = Make(3);
    AgentBehavior behavior;
    behavior.SetSize(2)[0] = 7;
    agent->IssueEvent(AGENT_COMMAND_FLAG_IMMEDIATE, &behavior);
    agent->IssueAction(AGENT_COMMAND_FLAG_IMMEDIATE, 120, &behavior);
    agent->IssueStop(AGENT_COMMAND_FLAG_IMMEDIATE);
    ASSERT_EQ(sender.sent.size(), 3u);
    for (const std::vector<uint8_t>& bytes : sender.sent) {
        const uint32_t id = bytes[0] | (bytes[1] << 8);
        const MsgSendEntry* entry = MsgChannelGetSend(channel, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->moduleId, AGENT_MSG_MODULE);
        TArray<uint8_t> unpacked, packed;
        const void* record = MsgUnpackFromBuffer(&unpacked, entry->defArray, uint32_t(bytes.size()), bytes.data());
        ASSERT_NE(record, nullptr) << id;
        uint32_t size = 0;
        const uint8_t* again = MsgPackToBuffer(&packed, entry->defArray, MsgDefGetSize(entry->defArray), record, &size);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(again, again + size), bytes) << id;
    }
}

}  // namespace
