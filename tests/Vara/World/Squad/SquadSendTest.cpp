// The squad requests against the loopback game peer: what each puts on the
// wire, and the account flags that gate them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Char/CharWorld.h"
#include "Vara/World/Squad/SquadSend.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

// Adds the field layouts of six squad requests to a copy of the game peer's schema, which the
// loopback peer needs to split them into fields. The static is built on the first call and then
// shared by the tests.
const MsgPeerSchema& SquadPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD), packed(PEER_PACKED), dword(PEER_DWORD);
        const MsgPeerField guid(PEER_BYTES, 16);
        s[322] = {word};
        s[324] = {guid, byte};
        s[325] = {guid, word, word};
        s[326] = {packed};
        s[327] = {dword, dword, dword, dword, word};
        // The first three dwords carry the mark's floats as bit patterns; the fourth carries its
        // integer member.
        s[328] = {packed, word};
        return s;
    }();
    return schema;
}

class CAccountFlags : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    // The two flags answer separately, so a test can clear one and leave the other set. Any other
    // flag reads as false.
    bool AccountConfigFlag(uint32_t flag) const override { return (flag == 32 && squads) || (flag == 33 && marks); }
    bool squads = true;
    bool marks = true;
};

class SquadSendTest : public WorldRequestTest {
protected:
    SquadSendTest() : WorldRequestTest(SquadPeerSchema()) {}
    // The query goes in after the base set-up and comes out before the base tear-down, in mirrored
    // order.
    void SetUp() override {
        WorldRequestTest::SetUp();
        m_worldQuery.Install(&m_flags);
    }
    void TearDown() override {
        m_worldQuery.Restore();
        WorldRequestTest::TearDown();
    }
    // Makes all seven calls in one capture. Returns go to results in call order and the wire lines
    // come back, so a refused call shows as false and as a missing line.
    std::vector<std::string> SendAll(std::vector<bool>* results) {
        return Sent([results] {
            Guid member{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
            results->push_back(SquadSendFlag(5));
            results->push_back(SquadSendMemberFlag(member, 0));
            results->push_back(SquadSendMemberValues(member, 65535, 7));
            results->push_back(SquadSendId(0x12345));
            results->push_back(SquadSendPositionMark({1.0f, 2.0f, 3.0f, 9}, 4));
            results->push_back(SquadSendAgentMark(0, 1));  // no agent: nothing
            results->push_back(SquadSendAgentMark(44, 2));
        });
    }
    CAccountFlags m_flags;
    // Declared after m_flags and so destroyed first: the flags outlive the scope that holds their
    // address.
    CCharWorldQueryScope m_worldQuery;
};

TEST_F(SquadSendTest, EachRequestCarriesItsFieldsWhenBothFlagsAreSet) {
    std::vector<bool> results;
    // The 5 goes out as 1. The Guid shows its memory bytes, so 0x01020304 reads 04030201. Floats
    // show their bits: 1.0f is 0x3F800000, or 1065353216.
    EXPECT_EQ(SendAll(&results),
              (std::vector<std::string>{"322 1", "324 0403020106050807090a0b0c0d0e0f10 0",
                                        "325 0403020106050807090a0b0c0d0e0f10 65535 7", "326 74565",
                                        "327 1065353216 1073741824 1077936128 9 4", "328 44 2"}));
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, false, true}));
}

TEST_F(SquadSendTest, WithoutFlag33OnlyTheMemberRequestsGo) {
    m_flags.marks = false;
    std::vector<bool> results;
    const std::vector<std::string> sent = SendAll(&results);
    // Requests 322, 324 and 325 need flag 32 alone; 326, 327 and 328 need flag 33 as well.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "322 1");
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, false, false, false, false}));
}

TEST_F(SquadSendTest, WithoutFlag32NothingGoesEvenWithFlag33) {
    m_flags.squads = false;
    std::vector<bool> results;
    EXPECT_TRUE(SendAll(&results).empty());
    EXPECT_EQ(results, std::vector<bool>(7, false));
}

TEST(SquadSendOffline, WithoutAGameConnectionNothingIsSent) {
    CAccountFlags flags;
    // Both flags are set here, so the refusals below come from the absent connection and not from
    // the account.
    CCharWorldQueryScope worldQuery(&flags);
    EXPECT_FALSE(SquadSendFlag(1));
    EXPECT_FALSE(SquadSendId(3));
}

}  // namespace
