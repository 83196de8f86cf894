// The account page of vl2-ui-dump --widgets: a character client of the
// tool's own over a local game connection, the generated content's reward
// tiers loaded (tools/DataGen/DataGenRewards.h), fed what the game peer
// tells the account at each join (tests/Peers/VaraGamePlayAnswers.h): the
// hero's wallet, its account bonuses, its achievement points and the
// reward tokens granted and unlocked. The page shows the gem and karma
// meters from the controlled player's wallet as the inventory reads it
// (the portal reports gems: 0 here), the bonus summary from its
// account bonuses and the tooltip of each reward tier, in point order,
// with the claimed mask the account gives it.

#include "tools/UiDump/UiDumpWidgets.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/Common/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/AchievementPointRewardTooltip/AchievementPointRewardTooltip.h"
#include "Vara/Ui/Widgets/Common/Meter/IconValueMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/KarmaMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/RecordNameBadge.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenRewards.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

constexpr uint32_t PACK_FILE = 7000;
constexpr uint32_t PLAYER = 1, HERO = 50;
constexpr uint32_t PLAYER_KEY = 3u << 28;

constexpr TextEntry TEXTS[] = {
    {49780, u"%num1%"},
    {49784, u"-%num1%"},
    {Ui::ACCOUNT_BONUS_NUMBER_TEXT, u"+%num1%%"},
    {260260, u"Magic find"},
    {260262, u"Karma gain"},
    {Ui::AP_REWARD_TEXT_BONUS_CAPTION, u"Account bonuses"},
    {Ui::AP_REWARD_TEXT_ITEMS_CAPTION, u"Unlocks"},
    {Ui::AP_REWARD_TEXT_MORE, u"%str1%"},  // a literal as it stands
    {Ui::RECORD_NAME_BADGE_TOOLTIP_TEXT, u"A title"},
    {DATAGEN_REWARD_TEXT_TITLE, u"Harbour Master"},
    {Ui::IS_TEXT_COLORED_NAME, u"%str2%"},
};

// The configuration's wallet entries, naming the generated content's
// currencies as its configuration records do.
class WalletConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        const uint32_t id = entry == DLG_SAMPLE_WALLET_COIN    ? CONTENT_SET_CURRENCY_COIN
                            : entry == DLG_SAMPLE_WALLET_KARMA ? CONTENT_SET_CURRENCY_KARMA
                            : entry == DLG_SAMPLE_WALLET_GEMS  ? CONTENT_SET_CURRENCY_GEM
                                                               : 0;
        if (!id)
            return nullptr;
        m_cell = ContentValueCell{Content::CONTENT_TYPE_INTEGER, 0, {}};
        std::memcpy(m_cell.payload, &id, sizeof id);
        return &m_cell;
    }

private:
    ContentValueCell m_cell{};
};

void Feed(CLocalCharClient& client, const std::string& messages, const char* what) {
    if (!client.Feed(messages))
        std::printf("the client refused %s\n", what);
}

}  // namespace

void UiDumpWidgetsAccountPage() {
    TextStartup();
    ContentStartup();
    char folder[] = "/tmp/vl2-ui-dump-widgets-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    CLocalCharClient client;
    if (!client.Start()) {
        std::printf("the local game connection did not start\n");
        return;
    }
    CTestContentArchive archive;
    {
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
        DataGenFillRewardTiers(&pack, global);
        if (!archive.Open(std::string(folder) + "/Rewards.dat") || !archive.Write(PACK_FILE, pack) ||
            !CTestContentArchive::Load(PACK_FILE)) {
            std::printf("the reward content did not load\n");
            client.Stop();
            return;
        }
    }
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    WalletConfig wallet;
    ContentConfigSetTable(&wallet);

    // The player and its controlled hero, then what the server tells the
    // account once the player is in.
    Feed(client, MsgPeerWriter(313).Packed(PLAYER).String(u"Hero").Raw(std::string(16, '\xA1')).Packed(77).Bytes(),
         "the player");
    chartest::CreateChar(HERO, PLAYER_KEY | PLAYER);
    Feed(client,
         MsgPeerWriter(136).Packed(HERO).Bytes() + MsgPeerWriter(319).Packed(PLAYER).Packed(HERO).Bytes() +
             MsgPeerWriter(320).Packed(PLAYER).Packed(HERO).Bytes(),
         "the hero's control");
    Feed(client, GamePlayPeerWallet() + GamePlayPeerAccountBonuses() + GamePlayPeerAchievementRewards(),
         "the account's wallet, bonuses and rewards");

    CharClient::CContext* chars = CharClientContext();
    CharClient::CPlayer* player = chars ? chars->GetControlledPlayer() : nullptr;
    if (!player) {
        std::printf("no controlled player\n");
    } else {
        const uint32_t page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetRect(page, Rect2f{0, 0, 1280, 720});
        // The wallet and the bonuses, along the top.
        const CharClient::CCurrencyMgr& purse = player->GetCurrencyMgr();
        const uint32_t gems = FrameCreate(page, 0x30 | Ui::ICON_NUMBER_STYLE_LARGE, 1, Ui::GemMeterProc, nullptr);
        FrameSendMsg(gems, Ui::MONEY_METER_MSG_SET_AMOUNT,
                     reinterpret_cast<void*>(uintptr_t{purse.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_GEMS)}), nullptr);
        const uint32_t karma = FrameCreate(page, 0x30, 2, Ui::KarmaMeterProc, nullptr);
        FrameSendMsg(karma, Ui::MONEY_METER_MSG_SET_AMOUNT,
                     reinterpret_cast<void*>(uintptr_t{purse.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_KARMA)}), nullptr);
        const CharClient::CAccountBonusMgr& bonuses = player->GetAccountBonusMgr();
        auto* summary = CtlInstanceCreateChild<Ui::AccountBonusSummary>(page, 0x30, 3, nullptr);
        summary->AddBonuses(bonuses.GetAccountBonus(85), bonuses.GetAccountBonus(73), bonuses.GetAccountBonus(80),
                            bonuses.GetAccountBonus(72));
        FrameSetPosSize(gems, Coord2f{20, 670}, FrameGetNativeSizeOrZero(gems));
        FrameSetPosSize(karma, Coord2f{160, 678}, FrameGetNativeSizeOrZero(karma));
        FrameSetPosSize(summary->m_frameId, Coord2f{300, 660}, FrameGetNativeSizeOrZero(summary->m_frameId));
        const CharClient::CAchievementMgr& achievements = player->GetAchievementMgr();
        std::printf("account: %u achievement points; wallet: %u gems, %u karma; bonuses: %u entries\n",
                    achievements.GetReportedTotal(), purse.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_GEMS),
                    purse.GetConfiguredCurrencyAmount(DLG_SAMPLE_WALLET_KARMA), summary->GetChildCount());

        // Each tier's tooltip, in point order from the left.
        static Ui::AchievementPointRewardTier read[2];
        float x = 20;
        uint32_t code = 10;
        for (const void* tier : chars->GetLookups().GetSortedContent()) {
            if (code - 10 >= 2 || !Ui::AchievementPointRewardRead(tier, &read[code - 10]))
                continue;
            const Ui::AchievementPointRewardTooltipParam param{&read[code - 10].reward,
                                                               Ui::AchievementPointRewardClaimedMask(tier)};
            const uint32_t tooltip = FrameCreate(page, 0x30, code, Ui::AchievementPointRewardTooltipProc,
                                                 const_cast<Ui::AchievementPointRewardTooltipParam*>(&param));
            const Coord2f size = FrameGetNativeSizeOrZero(tooltip);
            FrameSetPosSize(tooltip, Coord2f{x, 640 - size.y}, size);
            std::printf("tier %u (%u points): tooltip %u, claimed mask 0x%x, %u unlockable items listed\n",
                        CharClient::ProgressContentId(tier),
                        CharClient::ProgressContentU32(tier, CharAchieveSchema::REWARD_LIST_POINTS), tooltip,
                        param.claimedMask, read[code - 10].reward.itemCount);
            x += size.x + 20;
            ++code;
        }
        Step("the account page: the wallet's gems and karma and the account's bonuses as the game server tells "
             "them, and the reward tiers' tooltips (the first token granted, the third unlocked)");
        FrameDestroy(page);
    }
    ContentConfigSetTable(nullptr);
    client.Stop();
    ContentReleaseCommon();
    archive.Close();
    TextFrameEnd();
}
