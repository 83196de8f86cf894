// The instance requests against the loopback game peer: each join form,
// the hub adjustment, leave and exit reach the peer field by field as the
// peer's own reader decodes them, and values that do not fit their field
// are refused before anything is sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsCliMsg.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

const MsgPeerSchema& InstancePeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD), packed(PEER_PACKED), guid(PEER_BYTES, 16);
        s[220] = {word};
        s[222] = {packed};
        s[224] = {packed, byte, guid, packed};
        s[225] = {byte, word, packed, packed, byte, guid, byte, guid, packed};
        s[226] = {};
        s[227] = {};
        return s;
    }();
    return schema;
}

Guid InsGuid(uint32_t n) {
    Guid guid = {};
    guid.data1 = n;
    guid.data4[7] = 0xEE;
    return guid;
}

class InsCliRequestTest : public WorldRequestTest {
protected:
    InsCliRequestTest() : WorldRequestTest(InstancePeerSchema()) {}
};

TEST_F(InsCliRequestTest, EveryJoinFormLeaveAndExitReachThePeer) {
    InstanceClient::CContext* context = InstanceClientContext();
    ASSERT_NE(context, nullptr);
    context->StartJoinable(7, {}, {}, 0, 0, u"Crypt", u"");
    const Guid five = InsGuid(5), six = InsGuid(6);
    const std::string g5 = Hex(std::string(reinterpret_cast<const char*>(&five), 16));
    const std::string g6 = Hex(std::string(reinterpret_cast<const char*>(&six), 16));
    const std::string zero(32, '0');
    const std::vector<std::string> sent = Sent([&] {
        EXPECT_TRUE(context->Join(InstanceClient::JOINABLE_PARTY, 513));
        EXPECT_TRUE(context->Join(7, 2));
        EXPECT_TRUE(context->JoinWithValues(7, 3, 300, 4));
        EXPECT_TRUE(context->JoinWithGuid(7, 4, 1000000, 255, InsGuid(5)));
        EXPECT_TRUE(context->JoinWithOwnerRecord(7, 5, 70000, 9, {InsGuid(6), 128}));
        // Another group than the server's sends nothing.
        EXPECT_FALSE(context->Join(8, 1));
        EXPECT_FALSE(context->Join(InstanceClient::JOINABLE_NONE, 1));
        // A value past a byte is refused rather than cut.
        EXPECT_FALSE(context->JoinWithOwnerRecord(7, 5, 0, 256, {}));
        EXPECT_FALSE(InsSendEnterPartyInstance(0x10000));
        EXPECT_TRUE(context->HubAdjust(42, 3, {InsGuid(5), 0xFFFFFFFF}));
        EXPECT_TRUE(context->Send222(0x12345678));
        EXPECT_TRUE(InsSendLeave());
        EXPECT_TRUE(InsSendExit());
    });
    const std::vector<std::string> expected = {
        "220 513",
        "225 7 2 0 0 0 " + zero + " 0 " + zero + " 0",
        "225 7 3 0 300 4 " + zero + " 0 " + zero + " 0",
        "225 7 4 0 1000000 255 " + g5 + " 0 " + zero + " 0",
        "225 7 5 70000 0 0 " + zero + " 9 " + g6 + " 128",
        "224 42 3 " + g5 + " 4294967295",
        "222 305419896",
        "226",
        "227",
    };
    EXPECT_EQ(sent, expected);
    context->EndJoinable(7);
}

}  // namespace
