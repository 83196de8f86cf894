// The requests of the WvW, big battle and claimable contexts against the
// loopback game peer, byte for byte: 365-367 (an answer only while a choice
// is pending, a decline only for a pending one), 21 from the "s" command in
// either case, and 167-169 (169 without an upgrade sends upgrade 0).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace WvwRequestTests {

// Starts from a copy of the general game schema and fills in the messages these tests expect. The
// lambda runs once, on the first call, and the reference stays valid for the fixture that takes
// it. An empty list, as for 366, describes a message that is a bare number without fields.
const MsgPeerSchema& CompetitivePeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD), dword(PEER_DWORD), packed(PEER_PACKED);
        const MsgPeerField id(PEER_BYTES, 16);
        s[21] = {packed};
        s[167] = {id};
        s[168] = {id, packed, byte};
        s[169] = {id, packed, packed, byte};
        s[365] = {dword};
        s[366] = {};
        s[367] = {word};
        return s;
    }();
    return schema;
}

// Answers no to every guild question, so the claim requests below go out without a guild, a
// permission or a character. Only the request numbers are live: the count starts at 40 and is
// raised before use, so the first one handed out is 41.
class CRequestNumbers : public ClaimableClient::IGuildAccess {
public:
    bool HasControlledCharacter() override { return false; }
    bool GetCharacterGuild(Guid*) override { return false; }
    uint32_t GetCharacterTeamId() override { return 0; }
    bool HasPermission(uint32_t) override { return false; }
    bool IsGuildKnown(const Guid&) override { return false; }
    bool GuildHasUpgrade(const Guid&, uint32_t) override { return false; }
    uint32_t NextRequestNumber() override { return ++number; }
    uint32_t number = 40;
};

class WvwRequestTest : public WorldRequestTest {
protected:
    WvwRequestTest() : WorldRequestTest(CompetitivePeerSchema()) {}
};

TEST_F(WvwRequestTest, TheWvwRequestsGoOutOnlyWithAPendingChoice) {
    const std::vector<std::string> sent = Sent([&] {
        WvwClient::CContext* wvw = WvwClientContext();
        // 70000 does not fit in 16 bits, so its arrival unchanged shows that the value travels as
        // a full dword.
        wvw->RequestWithValue(70000);
        wvw->AnswerChoice(3);   // nothing pending
        wvw->DeclineChoice();   // nothing to decline
        const uint16_t options[] = {4, 5};
        wvw->OfferChoice(12, 1, 2, options, 0, nullptr);
        // The options offered are 4 and 5, yet 65535 and 3 both go out: the answer is not checked
        // against them, and answering leaves the choice pending. Declining ends it, so the second
        // decline sends nothing.
        wvw->AnswerChoice(65535);
        wvw->AnswerChoice(3);
        wvw->DeclineChoice();
        wvw->DeclineChoice();
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"365 70000", "367 65535", "367 3", "366"}));
}

TEST_F(WvwRequestTest, TheMergeCommandSendsTwoInEitherCase) {
    const std::vector<std::string> sent = Sent([&] {
        EXPECT_TRUE(BigBattleContextGet()->HandleCommand(u"s"));
        EXPECT_TRUE(BigBattleContextGet()->HandleCommand(u"S"));
        EXPECT_FALSE(BigBattleContextGet()->HandleCommand(u"sx"));
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"21 2", "21 2"}));
}

TEST_F(WvwRequestTest, TheClaimRequestsCarryTheClaimableIdAndTheSlotByte) {
    CRequestNumbers numbers;
    // The context keeps a pointer to this local object, so it is set back to null below before the
    // object goes out of scope.
    ClaimableClient::ClmSetGuildAccess(&numbers);
    const uint8_t def[64] = {}, map[64] = {};
    // Each word goes out low byte first: 0x04030201 becomes 01 02 03 04, which makes the sixteen
    // bytes count from 01 to 10 in hex.
    const ClaimableCommon::ClaimableId id{{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}};
    const std::vector<std::string> sent = Sent([&] {
        ClaimableClient::CClaimableGuild claim(id, def, map);
        claim.RequestClaim();
        claim.RequestOptionFlag(true);
        claim.RequestOptionFlag(false);
        claim.RequestSlotUpgrade(ClaimableCommon::UpgradeSlotId::FromCell(2, 4, 4), nullptr);
        claim.RequestSlotUpgrade(ClaimableCommon::UpgradeSlotId(), nullptr);  // the invalid slot: nothing
    });
    ClaimableClient::ClmSetGuildAccess(nullptr);
    const std::string hex = "0102030405060708090a0b0c0d0e0f10";
    // In the 169 line, 41 is the request number, 0 stands for the null upgrade and 74 is the
    // slot's byte. That 41 is still the first number shows that the 167 and 168 requests before it
    // drew none.
    EXPECT_EQ(sent, (std::vector<std::string>{"167 " + hex, "168 " + hex + " 1 1", "168 " + hex + " 1 0",
                                              "169 " + hex + " 41 0 74"}));
}

}  // namespace WvwRequestTests
