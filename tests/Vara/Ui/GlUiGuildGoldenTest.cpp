// The guild window and the guild vault drawn through the OpenGL back end,
// compared with PNG goldens: the window's tab strip beside the overview of
// Night Watch (its name, tag, the edit button and the message of the day),
// and the vault's bag rows with their coins and buttons and the status line
// after a withdrawal; the donation dialog with the common pool's need and a
// staged stack, and the teams page with two teams; the missions page and
// the upgrade dialog's actions.

#include "Engine/Controls/CtlBtn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldFormat.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_guild_golden {

using namespace Ui;

// The id of the one guild these tests use: all zero bytes but the first, which is 7. Each call
// builds an equal value, so set-up, tests and tear-down can find the same guild without keeping
// the id, and it differs from the empty Guid{} the player is created with.
Guid NightWatch() {
    Guid id{};
    reinterpret_cast<uint8_t*>(&id)[0] = 7;
    return id;
}

constexpr uint32_t VAULT_BAG_TEXT = 5000;  // the bags' upgrade's name

class GlUiGuildGolden : public GlUiArtGoldenTest {
protected:
    // Large enough for the dialogs: Open places them at (20, 20) with 960 x 700, which leaves 20
    // on each side (20 + 960 + 20 = 1000, 20 + 700 + 20 = 740). GlUiRenderFrame defaults to the
    // base fixture's 480 x 320, so each call here has to pass W and H.
    static constexpr uint32_t W = 1000, H = 740;
    // The base SetUp asks for this once and uses it for the hidden device, the frame system and
    // the interface size, so the three agree.
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    // Starts the portal, guild and character contexts before the interface, then fills in the
    // strings, the guild and its player. The context start-ups come before the m_started check, so
    // they also run where the test is going to skip.
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        GldCliContextStartup();
        // The static's initialiser runs once in the process, although the fixture is set up again
        // for each test; the three start-ups above run each time.
        static const bool started = (CharCliContextStartup(), true);
        (void)started;
        GlUiArtGoldenTest::SetUp();
        // A GTEST_SKIP in the base SetUp returns from that function only, so control still arrives
        // here; m_started tells whether the interface is up.
        if (!m_started)
            return;
        const struct {
            uint32_t id;
            const char16_t* text;
        } texts[] = {{GUILD_TEXT_TITLE, u"Guild"},        {340353, u"Overview"},
                     {GDM_TEXT_LITERAL, u"%str1%"},       {GDM_TEXT_TAG, u"[%str1%]"},
                     {GDM_TEXT_EDIT_MOTD, u"Edit message"}, {GDB_TEXT_TITLE, u"Guild Vault"},
                     {GDB_TEXT_TAB_VAULT, u"Vault"},      {GDB_TEXT_TAB_LOG, u"Log"},
                     {GDB_TEXT_COINS, u"%num1% coins"},   {GDB_TEXT_DEPOSIT, u"Deposit 100"},
                     {GDB_TEXT_WITHDRAW, u"Withdraw 100"}, {GDB_TEXT_SENT, u"Request sent: %num1% coins."},
                     {VAULT_BAG_TEXT, u"Guild Chest"},    {GuildClient::BANK_TEXT_NAME_SEPARATOR, u": "},
                     {GuildClient::BANK_TEXT_CUSTOM_NAME, u"%str1%"}};
        for (const auto& t : texts)
            m_strings.Set(0, t.id, t.text);
        m_guilds = GuildClientContext();
        m_characters = CharClientContext();
        m_player = m_characters->PlayerCreate(1, u"Hero", Guid{}, 0);
        m_characters->SetControlledPlayer(m_player);
        GuildClient::CGuild* guild = m_guilds->FindOrCreateGuild(NightWatch());
        guild->SetNameAndTag(u"Night Watch", u"NW");
        // The same id the guild was created under, which ties the player to Night Watch.
        m_player->SetSecondId(NightWatch());
        // Stands in for the connection: it accepts each request and sends nothing, so a click on a
        // vault button can go through without a server.
        GuildClient::GldSetBankRequestSender([](const GuildClient::BankRequest&) { return true; });
        GuildClient::BankPlayerSide side;
        side.hasControlledPlayer = [] { return true; };
        // The comma expression writes 0 to the caller's coins and then returns true: the wallet
        // can be read and is empty.
        side.walletCoins = [](uint64_t* coins) { return *coins = 0, true; };
        GuildClient::GldSetBankPlayerSide(side);
    }
    // Runs from the fixture's StopUi, while the frame system and the material cache are still up.
    // The dialog goes first, before the session, guild and player behind it; the player stops
    // being the controlled one before it is removed. The sender and the player side are reset
    // last, so that they don't carry over into a later test.
    void StopArtUi() override {
        FrameDestroyIfValid(m_dialog);
        m_guilds->CloseBankSession();
        m_guilds->RemoveGuild(NightWatch());
        m_characters->SetControlledPlayer(nullptr);
        m_characters->PlayerRemove(m_player);
        GuildClient::GldSetBankRequestSender(nullptr);
        GuildClient::GldSetBankPlayerSide({});
    }
    // Shows one dialog at a time, destroying the one before. The result is the page frame inside
    // the dialog, which the row counts and page operations take; the dialog's own frame stays in
    // m_dialog for destruction.
    uint32_t Open(FrameProc proc) {
        FrameDestroyIfValid(m_dialog);
        m_dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 40, 0, proc, nullptr);
        FrameSetPosSize(m_dialog, Coord2f{20, 20}, Coord2f{960, 700});
        return CtlDialogGetPageFrame(m_dialog);
    }
    GuildClient::CContext* m_guilds = nullptr;
    CharClient::CContext* m_characters = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    // Both vault bags are added with a pointer to this definition. As a member it outlives the
    // test body and is still there when StopArtUi closes the session.
    GuildClient::BankBagDef m_bag;
    uint32_t m_dialog = 0;
};

TEST_F(GlUiGuildGolden, TheOverviewAndTheVault) {
    if (!m_started)
        GTEST_SKIP();
    Open(GuildDialogProc);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-overview"));

    m_bag.maxCoins = 100000;
    m_bag.nameText = VAULT_BAG_TEXT;
    GuildClient::CBankSession* session = m_guilds->OpenBankSession(true);
    ASSERT_TRUE(session);
    session->AddBag(1, &m_bag, u"Ore for the forge", 0);
    session->SetBagCoins(1, 2500);
    session->AddBag(2, &m_bag, u"Tithes", 0);
    session->SetBagCoins(2, 40);
    m_guilds->FinalizeBankSession(0);
    const uint32_t page = Open(GuildBankProc);
    const uint32_t vault = FrameGetChild(page, 0);
    ASSERT_EQ(GdbVaultRowCount(vault), 2u);
    // Clicks the first row's withdraw button by message, with no pointer involved. The row count
    // is asserted before this, so the row's child exists. The request ends in the set-up's sender,
    // and the settling frames after it let the status line's text decode before the picture is
    // taken.
    FrameSendMsg(FrameGetChild(vault, GdbRowChild(0, GDB_ROW_WITHDRAW)), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-vault"));
}

// Upgrade 7 pays 12 of item 4100 from the common pool.
class CPoolContent final : public GuildClient::IGuildContent {
public:
    CPoolContent() {
        upgrade.id = 7;
        upgrade.commonPool = true;
        upgrade.itemCosts.Add({4100, 12});
    }
    unsigned PermissionCount() const override { return 0; }
    const GuildClient::PermissionDef* PermissionAt(unsigned) const override { return nullptr; }
    const GuildClient::PermissionDef* PermissionByBit(uint32_t) const override { return nullptr; }
    // Hands out the address of a member, so the object has to stay alive for as long as it is
    // registered with GldSetContent; any id but 7 gives null.
    const GuildClient::UpgradeDef* FindUpgrade(uint32_t id) const override { return id == 7 ? &upgrade : nullptr; }
    const GuildClient::GuildSettings* GetSettings() const override { return &settings; }
    GuildClient::UpgradeDef upgrade;
    GuildClient::GuildSettings settings{3, 6};
};
// Each callback ignores the item and returns a constant, so a bare CItem is enough. The last one's
// 4100 is the item upgrade 7 asks for, and the 30 is the number the donation test stages.
const GuildClient::EscrowItemAccess ORE_STACK{
    [](const ItemClient::CItem*) { return 3u; }, [](const ItemClient::CItem*) { return 5u; },
    [](const ItemClient::CItem*) { return 30u; }, [](const ItemClient::CItem*) { return 4100u; }};

// Delivers one key of a team's data. Entries on the same channel build up one team, so a type and
// a name for each of "Team3" and "Team5", four calls, give the two rows the teams page is checked
// for.
void SetTeam(GuildClient::CGuild* guild, const char* channel, uint32_t key, const char* value) {
    CRadEntry entry;
    entry.keyId = key;
    entry.value.Assign(value);
    guild->GetTeams().OnTeamDataSet(channel, entry);
}

TEST_F(GlUiGuildGolden, TheDonationDialogAndTheTeamsPage) {
    if (!m_started)
        GTEST_SKIP();
    const struct {
        uint32_t id;
        const char16_t* text;
    } texts[] = {{GDD_TEXT_TITLE, u"Guild Donation"},
                 {GDD_TEXT_NEEDED, u"The treasury still needs"},
                 {GDD_TEXT_STAGED, u"Items to donate"},
                 {GDD_TEXT_NEEDED_ITEM, u"Item %num1%: %num2% of %num3%"},
                 {GDD_TEXT_STAGED_ITEM, u"%num1% of item %num2%"},
                 {GLT_TEXT_CREATE, u"Create team"},
                 {GLT_TEXT_COUNT, u"%num1% / %num2%"},
                 {GLT_TEXT_DELETE, u"Delete"},
                 {GLT_TEXT_TYPE_FIRST, u"Arena team"},
                 {GLT_TEXT_TYPE_FIRST + 1, u"Delve team"},
                 {GLT_TEXT_TYPE_MEMBERS, u"%str1%, %num1% members"},
                 {GDD_TEXT_CARRIED, u"Your items the treasury takes"},
                 {GLT_TEXT_MEMBERS, u"Members"},
                 {619254, u"Teams"}};
    for (const auto& t : texts)
        m_strings.Set(0, t.id, t.text);
    CPoolContent content;
    GuildClient::GldSetContent(&content);
    GuildClient::GldSetEscrowItemAccess(&ORE_STACK);
    GuildClient::CGuild* guild = m_guilds->FindGuild(NightWatch());
    ASSERT_TRUE(guild);
    GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
    upgrades.BeginQueueUpdate();
    // The 7 is the upgrade id CPoolContent answers for, which leads the dialog to its cost of 12
    // of item 4100.
    upgrades.UpdateQueueItem(0, 0, 7, 0, 1000);
    upgrades.EndQueueUpdate();
    ItemClient::CItem stack(1, nullptr);
    ASSERT_TRUE(guild->GetEscrow().StageItem(&stack, 30));

    const uint32_t donation = Open(GuildDonationDialogProc);
    // The page operation takes the guild id by address, cast to an integer, so it needs a named
    // variable and not the temporary NightWatch() returns.
    const Guid id = NightWatch();
    GuildDonationPageOp(donation, 1, reinterpret_cast<uintptr_t>(&id), 0);
    ASSERT_EQ(GddStagedCount(donation), 1u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-donation"));
    FrameDestroyIfValid(std::exchange(m_dialog, 0u));
    // Empties the escrow while the local stack still exists; the guild itself lives on until
    // StopArtUi.
    guild->GetEscrow().ClearStaged();

    SetTeam(guild, "Team3", GUILD_TEAM_KEY_TYPE, "Pvp");
    SetTeam(guild, "Team3", GUILD_TEAM_KEY_NAME, "Night Watch Reds");
    SetTeam(guild, "Team5", GUILD_TEAM_KEY_TYPE, "Delvane");
    SetTeam(guild, "Team5", GUILD_TEAM_KEY_NAME, "Blues");
    const uint32_t teams = Open(GltPageProc);
    ASSERT_EQ(GltRowCount(teams), 2u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-teams"));
    // StopArtUi runs only after the test body has returned, when the local content is gone, so the
    // dialog is destroyed here, before the content is unregistered. The exchange leaves 0 in
    // m_dialog, and the later FrameDestroyIfValid gets no stale id.
    FrameDestroyIfValid(std::exchange(m_dialog, 0u));
    GuildClient::GldSetEscrowItemAccess(nullptr);
    GuildClient::GldSetContent(nullptr);
}

// The missions page with two slots offered (the second held by a running
// mission), and the upgrade dialog with its costs above the four actions
// (a guild without the player's rank: none offered).
TEST_F(GlUiGuildGolden, TheMissionsPageAndTheUpgradeDialog) {
    if (!m_started)
        GTEST_SKIP();
    const struct {
        uint32_t id;
        const char16_t* text;
    } texts[] = {{GLM_TEXT_TITLE, u"Category %num1%: %num2% missions offered"},
                 {GLM_TEXT_SLOT, u"Slot %num1%: %num2% targets"},
                 {GLM_TEXT_SLOT_RUNNING, u"Slot %num1%: %num2% targets, running"},
                 {GLM_TEXT_START, u"Start"},
                 {GLM_TEXT_STOP, u"Stop"},
                 {GLM_TEXT_SELECT, u"Select"},
                 {GDU_TEXT_UPGRADE, u"Upgrade %num1%"},
                 {GDU_TEXT_COINS, u"%num1% coins"},
                 {GDU_TEXT_ITEM, u"%num1% of item %num2%"},
                 {GDU_TEXT_BUY, u"Buy"},
                 {GDU_TEXT_CRAFT, u"Craft"},
                 {GDU_TEXT_ACTIVATE, u"Activate"},
                 {GDU_TEXT_BOOST, u"Boost"}};
    for (const auto& t : texts)
        m_strings.Set(0, t.id, t.text);
    CPoolContent content;
    // Added to the 12 of item 4100, so the upgrade dialog has both a coin and an item cost to
    // show.
    content.upgrade.coinCost = 5000;
    GuildClient::GldSetContent(&content);
    m_guilds->ApplyGuildSettings();
    GuildClient::CGuild* guild = m_guilds->FindGuild(NightWatch());
    ASSERT_TRUE(guild);
    const uint8_t access[2] = {0, 0};
    guild->GetMissions().SetMissionTargets(access, 2, 2, 0, 1, 0);
    TArray<GuildClient::MissionSlot> offers;
    for (uint32_t targets : {2u, 1u}) {
        // The reference is good for this round only, since the next New may move the array's
        // elements. The first offer gets targets 10 and 11, the second only 10.
        GuildClient::MissionSlot& offer = offers.New();
        for (uint32_t i = 0; i < targets; ++i)
            offer.targetIds.Add(10 + i);
    }
    ASSERT_TRUE(m_guilds->SetMissionSlots(std::move(offers), 1, 0, 2, GuildClient::MISSION_SLOT_STATE_COMPLETE));
    guild->GetMissions().OnIndexedAppData(Guild::KEY_MISSION, 2, "v6,2,0,4000000000,0,1,0,,,1,10");
    const uint32_t missions = Open(GlmPageProc);
    ASSERT_EQ(GlmRowCount(missions), 2u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-missions"));

    GuildClient::GuildDialogRequest request;
    request.guild = NightWatch();
    // The request points into the local content, and the dialog is given the request's own
    // address; both locals outlast the dialog, which is destroyed at the end of the test before
    // the content is unregistered.
    request.upgrade = &content.upgrade;
    const uint32_t upgrade = Open(GuildUpgradeDialogProc);
    GuildUpgradePageOp(upgrade, 1, reinterpret_cast<uintptr_t>(&request), 0);
    ASSERT_EQ(GduLineCount(upgrade), 3u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-guild-upgrade"));
    FrameDestroyIfValid(std::exchange(m_dialog, 0u));
    GuildClient::GldSetContent(nullptr);
}

}  // namespace gl_guild_golden
