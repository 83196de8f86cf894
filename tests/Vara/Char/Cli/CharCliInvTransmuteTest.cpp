// The transmutation request: what the inventory refuses before asking the
// server, and message 69's bytes when it asks.

#include "Vara/Char/Cli/CharCliInvItem.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"

namespace CharClient {
namespace {

// Skins 1 and 2 are given by content 11 and 12 (a skin and a skin unlock);
// skin 2 does not go onto greatswords.
class CTransmuteRules final : public ITransmuteRules {
public:
    // The address of an array element stands for the skin; the ints themselves are never read.
    // Content other than 11 and 12 gives null, which is how the test gets content without a skin.
    const void* GetChosenSkin(uint32_t contentId) const override {
        return contentId == 11 ? &skins[0] : contentId == 12 ? &skins[1] : nullptr;
    }
    bool TransmutesWell(const void* skin, const CInvItemDef* itemDef) const override {
        return !(skin == &skins[1] && itemDef->twoHanded);
    }
    int skins[2] = {};
};

class CInvTransmute : public CInvTest {
protected:
    // The rules object is a member of this fixture, so the global pointer to it is cleared before
    // the fixture goes; otherwise it would point at a dead object.
    void TearDown() override {
        InvSetTransmuteRules(nullptr);
        CInvTest::TearDown();
    }
    CTransmuteRules rules;
};

TEST_F(CInvTransmute, EveryEntryMustPassBeforeAnythingIsSent) {
    CInvItem* sword = Item(0x100, DEF_SWORD);
    CInvItem* greatsword = Item(0x101, DEF_GREATSWORD);
    const TransmuteChoice good[] = {{sword, 11, 5}, {greatsword, 11, 300}};
    EXPECT_FALSE(inv->RequestTransmute(good, 2));  // no rules: nothing can be checked
    InvSetTransmuteRules(&rules);

    // With skin 2 on the sword, content 12 offers what it already shows, while content 11 still
    // offers a change and keeps good[0] valid.
    sword->SetSkin(&rules.skins[1]);
    const struct {
        const char* what;
        TransmuteChoice choice;
    } refused[] = {
        {"no item", {nullptr, 11, 0}},
        {"content that gives no skin", {greatsword, 13, 0}},
        {"the skin it shows already", {sword, 12, 0}},
        {"a skin that does not go onto it", {greatsword, 12, 0}},
    };
    for (const auto& c : refused) {
        // The valid entry comes first, so the refusal has to come from the second one.
        const TransmuteChoice choices[] = {good[0], c.choice};
        EXPECT_FALSE(inv->RequestTransmute(choices, 2)) << c.what;
    }
    // One entry over the limit. The same array passes below with exactly the limit, so only the
    // count decides here.
    std::vector<TransmuteChoice> many(CHAR_TRANSMUTE_ENTRIES + 1, good[0]);
    EXPECT_FALSE(inv->RequestTransmute(many.data(), CHAR_TRANSMUTE_ENTRIES + 1));
    EXPECT_FALSE(inv->RequestTransmute(good, 0));
    owner.player = false;
    EXPECT_FALSE(inv->RequestTransmute(good, 2));
    owner.player = true;
    EXPECT_TRUE(sender.sent.empty());

    EXPECT_TRUE(inv->RequestTransmute(good, 2));
    EXPECT_TRUE(inv->RequestTransmute(many.data(), CHAR_TRANSMUTE_ENTRIES));
    ASSERT_EQ(sender.sent.size(), 2u);
    const std::string expected =
        MsgPeerWriter(69).Byte(2).Packed(0x100).Packed(11).Packed(5).Packed(0x101).Packed(11).Packed(300);
    EXPECT_EQ(std::string(sender.sent[0].begin(), sender.sent[0].end()), expected);
    // Index 2 holds the entry count, behind the two bytes of the message number.
    EXPECT_EQ(sender.sent[1][2], CHAR_TRANSMUTE_ENTRIES);
}

}  // namespace
}  // namespace CharClient
