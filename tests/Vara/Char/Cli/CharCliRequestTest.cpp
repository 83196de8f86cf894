// The character requests against the loopback game peer: what the senders
// refuse, and the bytes of what they send, written by hand from the field
// tables of the protocol.

#include "Services/Msg/MsgChannel.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

using CharCliRequests = CharCliRequestTest;

TEST_F(CharCliRequests, SendersRefuseWhatFailsTheirChecksAndSendTheRestInOrder) {
    std::vector<bool> results;
    const std::vector<std::string> sent = Sent([&] {
        const uint32_t three[] = {1, 2, 3}, four[] = {1, 2, 3, 4};
        const std::vector<uint8_t> prefs(8065, 0xAB);
        const CharRequestPoint points[256] = {};
        results = {
            CharRequestRewardIngredients(9, three, 3),   // refused: four are required
            CharRequestRewardIngredients(9, four, 4),
            CharRequestStorePreferences(prefs.data(), 8065),  // refused: over 8064 bytes
            CharRequestStorePreferences(prefs.data(), 2),
            CharRequestMapStroke(256, points, 1, 0),     // refused: stroke id
            CharRequestMapStroke(7, points, 256, 0),     // refused: points
            CharRequestMapPings(points, 11, 0),          // refused: pings
            CharRequestClearWaypoint(300),               // refused: does not fit its byte
            CharRequestSetEquipHidden(3, 1),
            CharRequestUseVipSkill(6),                   // refused
            CharRequestSetTarget(0x80),
            CharRequestTimedOut(),
        };
    });
    EXPECT_EQ(results, (std::vector<bool>{false, true, false, true, false, false, false, false, true, false, true,
                                          true}));
    // 114: var 9, four vars; 120: u16 length 2, two bytes; 58: two bytes;
    // 112: var 0x80 in two bytes; 156: the id alone.
    EXPECT_EQ(sent, (std::vector<std::string>{"72000901020304", "78000200abab", "3a000301", "70008001", "9c00"}));
}

TEST_F(CharCliRequests, CollectionRequestsCheckEveryFieldWidthAndPutTheWithdrawnQuantityLast) {
    std::vector<bool> results;
    const std::vector<std::string> sent = Sent([&] {
        results = {
            CharRequestCollectionTake(0x10000, 2, 9, 1),          // collection past its word
            CharRequestCollectionTake(1, 2, 0x1234, 256),         // quantity past its byte
            CharRequestCollectionTake(1, 2, 0x1234, 250),
            CharRequestCollectionStore(1, 0x10000, 0, 4, 1),      // collectible past its word
            CharRequestCollectionStore(1, 2, 0, 0x10000, 1),      // slot past its word
            CharRequestCollectionStore(1, 2, 256, 4, 1),          // bag value past its byte
            CharRequestCollectionStore(1, 2, 3, 0x0405, 250),
        };
    });
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, false, false, false, true}));
    // 35: two words, var 0x1234 in two bytes, quantity; 36: two words, bag
    // value 3, slot 0x0405, quantity 250 last.
    EXPECT_EQ(sent, (std::vector<std::string>{"230001000200b424fa", "240001000200030504fa"}));
}

TEST_F(CharCliRequests, TheLargestPreferenceBlockAndStrokeGoOut) {
    const std::vector<std::string> sent = Sent([] {
        const std::vector<uint8_t> prefs(PREF_DATA_MAX_BYTES, 0x01);
        CharRequestPoint points[STROKE_POINTS_MAX];
        for (uint32_t i = 0; i < STROKE_POINTS_MAX; ++i)
            points[i] = {float(i), 0.0f};
        EXPECT_TRUE(CharRequestStorePreferences(prefs.data(), PREF_DATA_MAX_BYTES));
        EXPECT_TRUE(CharRequestMapStroke(255, points, STROKE_POINTS_MAX, 1));
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(0, 8), "7800801f");  // 8064 = 0x1f80
    EXPECT_EQ(sent[0].size(), (4 + PREF_DATA_MAX_BYTES) * 2);
    EXPECT_EQ(sent[1].substr(0, 8), "5c00ffff");  // stroke 255, 255 points
    EXPECT_EQ(sent[1].size(), (4 + 255 * 8 + 1) * 2);
}

TEST_F(CharCliRequests, AccountRequestsGoOutWhenTheirStateAllows) {
    const std::vector<std::string> sent = Sent([] {
        CharClient::CPlayer player(3, u"Ann", Guid{}, 0);
        CharClient::CAccountMgr& account = player.GetAccountMgr();
        Guid key = {};
        key.data1 = 0x04030201;
        EXPECT_FALSE(account.SendRequest25(key));  // no VIP countdown yet
        account.SetVipCountdown(60);
        EXPECT_TRUE(account.SendRequest25(key));
        account.SendRequest24(0x10000);  // does not fit its word: nothing
        account.SendRequest24(0x1234);
        account.SendRequest53(300, 1);
        account.SendRequest54();
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"190001020304000000000000000000000000", "18003412", "3500ac0201",
                                              "3600"}));
}

// The inventory's requests leave on the game connection as the table packs
// them: here the container window, upgrade removal, stats choice and
// upgrade, each as the peer reads it.
TEST_F(CharCliRequests, InventoryRequestsReachThePeer) {
    class CGameSender final : public CharClient::IRequestSender {
    public:
        void SendRecord(const void* record, uint32_t bytes) override { EXPECT_TRUE(CharRequestSendRecord(record, bytes)); }
    };
    using namespace CharClient;
    const std::vector<std::string> sent = Sent([] {
        CFakeOwner owner;
        CInvItemStore items;
        CGameSender sender;
        CInventory inv(&owner, &items, &sender);
        CInvItemDef* chest = items.AddDef(0x81, ItemType::CONTAINER);
        chest->containerType = ItemContainerType::OPEN_UI;
        CInvItemDef* tool = items.AddDef(2, ItemType::CONSUMABLE);
        tool->consumableKind = ConsumableKind::UNTRANSMUTATION;
        tool->hasConsumableRecord = true;
        CInvItemDef* blade = items.AddDef(3, ItemType::WEAPON);
        blade->statSelectable = true;
        blade->upgradeSlotMask = 1;
        items.AddDef(4, ItemType::UPGRADE_COMPONENT);
        items.AddDef(5, ItemType::BAG)->bagSize = 20;
        ASSERT_TRUE(inv.SetBag(0, items.CreateItem(50, 5)));
        CInvItem* target = items.CreateItem(0x200, 3);
        CInvItem* gem = items.CreateItem(7, 4);
        ASSERT_TRUE(inv.AddToInventory(target, 0, 0) && inv.AddToInventory(gem, 1, 0));
        target->SetUpgrade(0, items.FindItemDef(4));
        EXPECT_TRUE(inv.RequestOpenContainerUi(chest));
        EXPECT_TRUE(inv.RequestRemoveUpgrades(items.CreateItem(6, 2), target));
        EXPECT_TRUE(inv.RequestSelectItemStats(target, 9));
        EXPECT_TRUE(inv.RequestApplyUpgrade(target, gem, 0));
        inv.RemoveItem(target);
        inv.RemoveItem(gem);
        inv.SetBag(0, nullptr);
    });
    // 60: var 0x81; 68: var 6, var 0x200; 76: var 0x200, var 9; 77: var
    // 0x200, var 7, var 0.
    EXPECT_EQ(sent, (std::vector<std::string>{"3c008101", "4400068004", "4c00800409", "4d0080040700"}));
}

// VIP skills: the countdown and each skill's cooldown decide; skills 1 and
// 4 open their dialog instead of asking the server, and not on a
// world-versus-world map; skill 5 needs the player's character down.
TEST_F(CharCliRequests, VipSkillsAskTheServerOnlyWhenTheyMayBeUsed) {
    static std::vector<uint32_t> dialogs;
    dialogs.clear();
    CTestWorld world;
    CCharWorldQueryScope worldQuery(&world);
    CharClient::CharCliSetVipSkillDialogOpener([](uint32_t skill, uint32_t) { dialogs.push_back(skill); });
    std::vector<bool> used;
    const std::vector<std::string> sent = Sent([&] {
        CharClient::CPlayer player(3, u"Ann", Guid{}, 0);
        CharClient::CAccountMgr& account = player.GetAccountMgr();
        used.push_back(account.UseVipSkill(0));  // no countdown yet
        account.SetVipCountdown(60);
        const uint32_t cooldowns[CharClient::VIP_SKILLS] = {0, 0, 30, 0, 0, 0};
        account.SetVipCooldowns(cooldowns);
        used.push_back(account.UseVipSkill(0));
        used.push_back(account.UseVipSkill(2));  // cooling down
        used.push_back(account.UseVipSkill(3));
        used.push_back(account.UseVipSkill(1));  // a dialog
        used.push_back(account.UseVipSkill(5));  // no character down
        world.wvw = true;
        used.push_back(account.UseVipSkill(4));
        used.push_back(account.UseVipSkill(0));
    });
    CharClient::CharCliSetVipSkillDialogOpener(nullptr);
    worldQuery.Restore();
    EXPECT_EQ(used, (std::vector<bool>{false, true, false, true, true, false, false, true}));
    EXPECT_EQ(dialogs, (std::vector<uint32_t>{1}));
    EXPECT_EQ(sent, (std::vector<std::string>{"160000", "160003", "160000"}));
}

TEST_F(CharCliRequests, WithoutAGameConnectionARequestIsDropped) {
    EXPECT_FALSE(CharRequestSetTarget(5));
    EXPECT_FALSE(CharRequestTimedOut());
}

}  // namespace
