// The guild window and the guild vault over the real guild context: the
// window's tabs follow the player's guild and its main page shows the
// guild; the vault lists the session's bags, sends only the coin moves the
// session accepts (the account's weekly limit included), and ends the
// session exactly when the player closes it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldEscrow.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/Guild/GldGuild.h"
#include "Services/Guild/GuildTeam.h"
#include "Vara/Portal/Portal.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "Vara/Ui/Services/PromptManager/PromptOffers.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "tests/Vara/Guild/GldTestSupport.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace GuildDialogTestFile {

using namespace Ui;

constexpr uint32_t VAULT_BAG_TEXT = 5000;  // the bags' upgrade's name
using GuildClient::BankRequest;

Guid GuildId(uint8_t n) {
    Guid id{};
    reinterpret_cast<uint8_t*>(&id)[0] = n;
    return id;
}

std::vector<BankRequest>& Sent() {
    static std::vector<BankRequest> s_sent;
    return s_sent;
}
bool Record(const BankRequest& request) {
    Sent().push_back(request);
    return true;
}
uint64_t g_wallet = 0;
uint32_t g_accountReason = 3;  // 3: the account takes any coins
bool AccountAccepts(uint64_t, uint32_t* reason) {
    *reason = g_accountReason;
    return g_accountReason == 3;
}

class GuildDialogTest : public DlgSceneTest {
protected:
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        GldCliContextStartup();
        DlgSceneTest::SetUp();
        m_strings.Set(0, GDM_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, GDM_TEXT_TAG, u"[%str1%]");
        m_strings.Set(0, GDB_TEXT_COINS, u"%num1% coins");
        m_strings.Set(0, GDB_TEXT_SENT, u"sent %num1%");
        m_strings.Set(0, GDB_TEXT_REFUSED, u"refused %num1%");
        m_strings.Set(0, GDB_TEXT_WEEKLY_LIMIT, u"weekly limit");
        m_strings.Set(0, GDB_TEXT_UNKNOWN_USER, u"Someone");
        m_strings.Set(0, GDB_TEXT_NONE, u"-");
        m_strings.Set(0, VAULT_BAG_TEXT, u"Vault");
        m_strings.Set(0, GuildClient::BANK_TEXT_NAME_SEPARATOR, u": ");
        m_strings.Set(0, GuildClient::BANK_TEXT_CUSTOM_NAME, u"%str1%");
        for (uint32_t type = 0; type < GDB_LOG_EVENT_TYPES; ++type)
            m_strings.Set(0, GDB_TEXT_EVENT_FIRST + type, u"%str1% %str5% in %str3%");
        m_guilds = GuildClientContext();
        ASSERT_NE(m_guilds, nullptr);
        m_characters = CharClientContext();
        m_player = m_characters->PlayerCreate(1, u"Me", Guid{}, 0);
        m_characters->SetControlledPlayer(m_player);
        ScnDialogKindSetPanel(GUILD_DIALOG_SLOT, ScnDialogPanel{GuildDialogProc});
        ScnDialogKindSetPanel(GUILD_BANK_DIALOG_SLOT, ScnDialogPanel{GuildBankProc});
        GuildClient::GldSetBankRequestSender(Record);
        GuildClient::BankPlayerSide side;
        side.hasControlledPlayer = [] { return true; };
        side.walletCoins = [](uint64_t* coins) { return *coins = g_wallet, true; };
        side.accountAccepts = AccountAccepts;
        GuildClient::GldSetBankPlayerSide(side);
        g_wallet = 0;
        g_accountReason = 3;
        Sent().clear();
        Play();
    }
    void TearDown() override {
        m_guilds->CloseBankSession();
        // The dialogs let go of the player and the guild first.
        FrameDestroyIfValid(std::exchange(m_sceneFrame, 0u));
        Step(0);
        m_guilds->RemoveGuild(GuildId(1));
        m_characters->SetControlledPlayer(nullptr);
        m_characters->PlayerRemove(m_player);
        DlgSceneTest::TearDown();
        GuildClient::GldSetBankRequestSender(nullptr);
        GuildClient::GldSetBankPlayerSide({});
    }
    GuildClient::CGuild* JoinGuild() {
        GuildClient::CGuild* guild = m_guilds->FindOrCreateGuild(GuildId(1));
        guild->SetNameAndTag(u"Night Watch", u"NW");
        m_player->SetSecondId(GuildId(1));
        return guild;
    }
    uint32_t OpenWindow() {
        EXPECT_TRUE(DialogManagerGet()->Toggle(GUILD_DIALOG_ID));
        Settle();
        return Page(GUILD_DIALOG_ID);
    }
    // The vault of bags 1 (2,500 coins), 2 (locked and empty), 3 (locked,
    // with coins) and 4 (the fixed store's), complete and opened as the
    // scene opens it.
    GuildClient::CBankSession* OpenVault() {
        m_bag.maxCoins = 10000;
        m_bag.nameText = VAULT_BAG_TEXT;
        GuildClient::CBankSession* session = m_guilds->OpenBankSession(true);
        EXPECT_TRUE(session);
        if (!session)
            return nullptr;
        session->AddBag(1, &m_bag, u"Ore", 0);
        session->SetBagCoins(1, 2500);
        session->AddBag(2, &m_bag, u"Locked", 0x3);
        session->AddBag(3, &m_bag, u"Locked coins", 0x3);
        session->SetBagCoins(3, 40);
        session->AddBag(4, &m_bag, u"Store", GuildClient::BANK_BAG_FLAG_FIXED_STORE);
        m_guilds->FinalizeBankSession(0);
        EXPECT_TRUE(DialogManagerGet()->Open(GUILD_BANK_DIALOG_SLOT));
        Settle();
        return session;
    }
    uint32_t VaultPage() const { return FrameGetChild(Page(GUILD_BANK_DIALOG_ID), 0); }
    uint32_t RowChild(uint32_t row, uint32_t which) const { return FrameGetChild(VaultPage(), GdbRowChild(row, which)); }

    GuildClient::CContext* m_guilds = nullptr;
    CharClient::CContext* m_characters = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    GuildClient::BankBagDef m_bag;
};

// Without a guild only the join tab is open and it has no page here; the
// guild coming turns to the main page, which names the guild and its tag.
// The influence tab is never on the strip.
TEST_F(GuildDialogTest, TheWindowsTabsFollowThePlayersGuild) {
    const uint32_t page = OpenWindow();
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(DialogManagerGet()->IsDialogOpen(GUILD_DIALOG_ID));
    EXPECT_EQ(CtlDialogGetTabCount(Dialog(GUILD_DIALOG_ID)), 7u);
    EXPECT_EQ(GuildDialogGetActiveTab(page), GUILD_DIALOG_TAB_JOIN);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(page, GUILD_CHILD_PAGE), GljPageProc));

    JoinGuild();
    Settle();
    EXPECT_EQ(GuildDialogGetActiveTab(page), GUILD_DIALOG_TAB_MAIN);
    const uint32_t main = FrameGetChild(page, GUILD_CHILD_PAGE);
    ASSERT_NE(main, 0u);
    EXPECT_NE(Decoded(FrameGetChild(main, GDM_CHILD_NAME)).find("Night Watch"), std::string::npos);
    EXPECT_EQ(Decoded(FrameGetChild(main, GDM_CHILD_TAG)), "[NW]");

    // The edit button is live for the ranks that may set the message, and
    // its click opens the message editor over the page.
    const uint32_t edit = FrameGetChild(main, GDM_CHILD_EDIT_MOTD);
    EXPECT_EQ(FrameIsEnabled(edit), m_guilds->FindGuild(GuildId(1))->CanSetMotd());
    FrameNotify(edit, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t editor = FrameGetChild(main, GDM_CHILD_MOTD_EDITOR);
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(FrameHasClass(CtlDialogGetPageFrame(editor), DlgGuildMotdProc));
    // It is as large as its box and the save button under it need: both
    // stand inside its page, the button below the box.
    Settle();
    const uint32_t content = CtlDialogGetPageFrame(editor);
    const Rect2f inside = FrameGetScreenRect(content);
    const Rect2f box = FrameGetScreenRect(FrameGetChild(content, DLG_GUILD_MOTD_CHILD_EDIT));
    const Rect2f save = FrameGetScreenRect(FrameGetChild(content, DLG_GUILD_MOTD_CHILD_SAVE));
    for (const Rect2f& r : {box, save}) {
        EXPECT_GE(r.x0, inside.x0 - 0.5f);
        EXPECT_LE(r.x1, inside.x1 + 0.5f);
        EXPECT_GE(r.y0, inside.y0 - 0.5f);
        EXPECT_LE(r.y1, inside.y1 + 0.5f);
    }
    EXPECT_FLOAT_EQ(box.x1 - box.x0, 400);
    EXPECT_FLOAT_EQ(box.y1 - box.y0, 300);
    EXPECT_LE(save.y1, box.y0);

    // A tab that needs a guild shows nothing once the guild is gone.
    m_player->SetSecondId(Guid{});
    Settle();
    EXPECT_EQ(GuildDialogGetActiveTab(page), GUILD_DIALOG_TAB_JOIN);
    CtlDialogSelectTab(Dialog(GUILD_DIALOG_ID), GUILD_DIALOG_TAB_MAIN);
    Settle();
    EXPECT_EQ(FrameGetChild(page, GUILD_CHILD_PAGE), 0u);

    EXPECT_TRUE(DialogManagerGet()->Toggle(GUILD_DIALOG_ID));
    EXPECT_TRUE(Closed(GUILD_DIALOG_ID));
}

// Locked empty bags and the fixed store's are not listed; a locked bag
// with coins is.
TEST_F(GuildDialogTest, TheVaultListsTheBagsAPlayerMayUse) {
    GuildClient::CBankSession* session = OpenVault();
    ASSERT_TRUE(session);
    ASSERT_NE(Page(GUILD_BANK_DIALOG_ID), 0u);
    ASSERT_EQ(GdbVaultRowCount(VaultPage()), 2u);
    EXPECT_EQ(GdbVaultRowBag(VaultPage(), 0), 1u);
    EXPECT_EQ(GdbVaultRowBag(VaultPage(), 1), 3u);
    EXPECT_EQ(Decoded(RowChild(0, GDB_ROW_NAME)), "Vault: Ore");
    EXPECT_EQ(Decoded(RowChild(0, GDB_ROW_COINS)), "2,500 coins");
    session->SetBagCoins(1, 2600);
    EXPECT_EQ(Decoded(RowChild(0, GDB_ROW_COINS)), "2,600 coins");
    // The locked bag emptied goes, and comes back with an item.
    session->SetBagCoins(3, 0);
    EXPECT_EQ(GdbVaultRowCount(VaultPage()), 1u);
    session->SetItem(3, 0, 5, 1);
    EXPECT_EQ(GdbVaultRowCount(VaultPage()), 2u);
}

// A click sends the move only when the session accepts it; the account's
// weekly limit refuses a withdrawal before anything is sent.
TEST_F(GuildDialogTest, ACoinClickReachesTheSessionsChecks) {
    ASSERT_TRUE(OpenVault());
    const uint32_t status = FrameGetChild(VaultPage(), GDB_CHILD_STATUS);
    struct Case {
        uint32_t row, which;
        uint64_t wallet;
        uint32_t accountReason;
        uint16_t sent;  // 0: nothing sent
        const char* shown;
    };
    const Case cases[] = {
        {0, GDB_ROW_WITHDRAW, 0, 3, 192, "sent 100"},
        {0, GDB_ROW_WITHDRAW, 0, 1, 0, "weekly limit"},
        {0, GDB_ROW_WITHDRAW, 0, 0, 0, "refused 100"},
        {1, GDB_ROW_WITHDRAW, 0, 3, 0, "refused 100"},  // 40 coins only
        {0, GDB_ROW_WITHDRAW, GuildClient::BANK_WALLET_COIN_LIMIT - 99, 3, 0, "refused 100"},
        {0, GDB_ROW_DEPOSIT, 500, 3, 186, "sent 100"},
        {0, GDB_ROW_DEPOSIT, 99, 3, 0, "refused 100"},
        {1, GDB_ROW_DEPOSIT, 500, 3, 0, "refused 100"},  // a locked bag takes nothing
    };
    for (const Case& c : cases) {
        Sent().clear();
        g_wallet = c.wallet;
        g_accountReason = c.accountReason;
        ClickFrame(RowChild(c.row, c.which));
        if (c.sent) {
            ASSERT_EQ(Sent().size(), 1u) << c.shown;
            EXPECT_EQ(Sent()[0].id, c.sent);
            EXPECT_EQ(Sent()[0].amount, GDB_COIN_STEP);
            EXPECT_EQ(c.which == GDB_ROW_WITHDRAW ? Sent()[0].sourceBag : Sent()[0].destinationBag, 1u);
        } else {
            EXPECT_TRUE(Sent().empty()) << c.shown;
        }
        EXPECT_EQ(Decoded(status), c.shown);
    }
}

// Closed by the player the vault ends the session once; a session the
// server ends closes the vault without a request.
TEST_F(GuildDialogTest, TheVaultEndsTheSessionOnlyWhenThePlayerClosesIt) {
    ASSERT_TRUE(OpenVault());
    DialogManagerGet()->CloseDialog(GUILD_BANK_DIALOG_ID);
    EXPECT_TRUE(Closed(GUILD_BANK_DIALOG_ID));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, 188);
    m_guilds->CloseBankSession();

    Sent().clear();
    ASSERT_TRUE(OpenVault());
    ASSERT_NE(Page(GUILD_BANK_DIALOG_ID), 0u);
    m_guilds->CloseBankSession();
    EXPECT_TRUE(Closed(GUILD_BANK_DIALOG_ID));
    EXPECT_TRUE(Sent().empty());
}

// The log lists the newest event first (the later id first at one time)
// and leaves out the types it has no line for.
TEST_F(GuildDialogTest, TheLogListsTheNewestEventFirst) {
    GuildClient::CBankSession* session = OpenVault();
    ASSERT_TRUE(session);
    // Ages in seconds: the first is the oldest, the second and third
    // happened together, the fourth has a type without a line.
    struct Event {
        uint32_t age, id, type, coins;
    };
    for (const Event& e : {Event{300, 1, 3, 10}, Event{200, 2, 3, 20}, Event{200, 3, 4, 30}, Event{100, 4, 7, 40}})
        ASSERT_TRUE(session->AddEvent(e.age, e.id, e.type, Guid{}, 1, 0, 0, 0, e.coins));
    CtlDialogSelectTab(Dialog(GUILD_BANK_DIALOG_ID), GUILD_BANK_TAB_LOG);
    Settle();
    const uint32_t log = FrameGetChild(Page(GUILD_BANK_DIALOG_ID), 0);
    ASSERT_EQ(GdbLogLineCount(log), 3u);
    EXPECT_EQ(Decoded(FrameGetChild(log, 0)), "Someone 30 coins in Vault: Ore");
    EXPECT_EQ(Decoded(FrameGetChild(log, 1)), "Someone 20 coins in Vault: Ore");
    EXPECT_EQ(Decoded(FrameGetChild(log, 2)), "Someone 10 coins in Vault: Ore");
}

// ---- the guild server's donation and upgrade dialogs ----
// Upgrade 7 pays 12 of item 4100 from the common pool; the player's stack of
// 30 (slot 5) can give 12 of them.
constexpr uint32_t ORE = 4100;
std::vector<GuildClient::GuildRequest>& Donations() {
    static std::vector<GuildClient::GuildRequest> s_sent;
    return s_sent;
}
bool RecordDonation(const GuildClient::GuildRequest& request) {
    Donations().push_back(request);
    return true;
}
const GuildClient::EscrowItemAccess ORE_STACK{
    [](const ItemClient::CItem*) { return 3u; }, [](const ItemClient::CItem*) { return 5u; },
    [](const ItemClient::CItem*) { return 30u; }, [](const ItemClient::CItem*) { return ORE; }};

class GuildDonationTest : public GuildDialogTest {
protected:
    void SetUp() override {
        GuildDialogTest::SetUp();
        m_strings.Set(0, GDD_TEXT_NEEDED_ITEM, u"item %num1%: %num2% of %num3%");
        m_strings.Set(0, GDD_TEXT_STAGED_ITEM, u"%num1% of item %num2%");
        m_strings.Set(0, GDU_TEXT_UPGRADE, u"upgrade %num1%");
        m_strings.Set(0, GDU_TEXT_ITEM, u"%num1% of item %num2%");
        m_upgrade.id = 7;
        m_upgrade.commonPool = true;
        m_upgrade.itemCosts.Add({ORE, 12});
        m_content.upgrade = &m_upgrade;
        GuildClient::GldSetContent(&m_content);
        GuildClient::GldSetEscrowItemAccess(&ORE_STACK);
        GuildClient::GldSetRequestSender(RecordDonation);
        ScnDialogKindSetPanel(GUILD_DONATION_DIALOG_SLOT, ScnDialogPanel{GuildDonationDialogProc, GuildDonationPageOp});
        ScnDialogKindSetPanel(GUILD_UPGRADE_DIALOG_SLOT, ScnDialogPanel{GuildUpgradeDialogProc, GuildUpgradePageOp});
        Donations().clear();
    }
    void TearDown() override {
        GuildDialogTest::TearDown();
        GuildClient::GldSetRequestSender(nullptr);
        GuildClient::GldSetEscrowItemAccess(nullptr);
        GuildClient::GldSetContent(nullptr);
    }
    // The guild with upgrade 7 queued.
    GuildClient::CGuild* QueuedGuild() {
        GuildClient::CGuild* guild = JoinGuild();
        GuildClient::CUpgrades& upgrades = guild->GetUpgrades();
        upgrades.BeginQueueUpdate();
        upgrades.UpdateQueueItem(0, 0, 7, 0, 1000);
        upgrades.EndQueueUpdate();
        return guild;
    }
    uint32_t OpenDonation(const Guid& guild) {
        ScnDialogArgs args;
        args.a = reinterpret_cast<uintptr_t>(&guild);
        EXPECT_TRUE(DialogManagerGet()->Open(GUILD_DONATION_DIALOG_SLOT, args));
        Settle();
        return Page(GUILD_DONATION_DIALOG_ID);
    }

    class CContent final : public GuildClient::IGuildContent {
    public:
        unsigned PermissionCount() const override { return 0; }
        const GuildClient::PermissionDef* PermissionAt(unsigned) const override { return nullptr; }
        const GuildClient::PermissionDef* PermissionByBit(uint32_t) const override { return nullptr; }
        const GuildClient::UpgradeDef* FindUpgrade(uint32_t id) const override {
            return upgrade && upgrade->id == id ? upgrade : nullptr;
        }
        const GuildClient::UpgradeDef* upgrade = nullptr;
    };
    CContent m_content;
    GuildClient::UpgradeDef m_upgrade;
};

// The dialog lists the common pool's need and the staged stack; the
// button sends the stack (219: its location, slot and the staged count)
// and the list empties.
TEST_F(GuildDonationTest, TheDonationDialogSendsTheStagedItems) {
    GuildClient::CGuild* guild = QueuedGuild();
    ItemClient::CItem stack(1, nullptr);
    const uint32_t page = OpenDonation(GuildId(1));
    ASSERT_NE(page, 0u);
    EXPECT_EQ(GddNeededCount(page), 1u);
    EXPECT_EQ(Decoded(FrameGetChild(page, GDD_CHILD_NEEDED_FIRST)), "item 4,100: 0 of 12");
    const uint32_t confirm = FrameGetChild(page, GDD_CHILD_CONFIRM);
    EXPECT_FALSE(FrameIsEnabled(confirm)) << "nothing staged";

    ASSERT_TRUE(guild->GetEscrow().StageItem(&stack, 30));
    ASSERT_EQ(GddStagedCount(page), 1u);
    EXPECT_EQ(Decoded(FrameGetChild(page, GDD_CHILD_STAGED_FIRST)), "12 of item 4,100");
    const uint32_t button = FrameGetChild(page, GDD_CHILD_CONFIRM);
    ASSERT_TRUE(FrameIsEnabled(button));
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    ASSERT_EQ(Donations().size(), 1u);
    EXPECT_EQ(Donations()[0].id, GuildClient::GUILD_REQUEST_ESCROW_CONTRIBUTE);
    EXPECT_TRUE(GuidEqual(Donations()[0].groupId, GuildId(1)));
    EXPECT_EQ(Donations()[0].enable, 3u);
    EXPECT_EQ(Donations()[0].slot, 5u);
    EXPECT_EQ(Donations()[0].count, 12u);
    EXPECT_EQ(GddStagedCount(page), 0u);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, GDD_CHILD_CONFIRM)));
}

// A guild the context does not know opens an empty dialog; the guild
// going away while it is open leaves it empty too.
TEST_F(GuildDonationTest, TheDonationDialogOfAGuildThatIsNotThereIsEmpty) {
    QueuedGuild();
    uint32_t page = OpenDonation(GuildId(9));
    ASSERT_NE(page, 0u);
    EXPECT_EQ(GddNeededCount(page), 0u);
    FrameNotify(FrameGetChild(page, GDD_CHILD_CONFIRM), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(Donations().empty());
    FrameDestroyIfValid(Dialog(GUILD_DONATION_DIALOG_ID));
    Settle();

    page = OpenDonation(GuildId(1));
    ASSERT_EQ(GddNeededCount(page), 1u);
    m_player->SetSecondId(Guid{});
    m_guilds->RemoveGuild(GuildId(1));
    Settle();
    EXPECT_EQ(GddNeededCount(page), 0u);
}

// The upgrade dialog names the upgrade and lists its cost.
TEST_F(GuildDonationTest, TheUpgradeDialogShowsTheUpgradeItWasOpenedFor) {
    GuildClient::GuildDialogRequest request;
    request.kind = GuildClient::GUILD_OPEN_HALL_UPGRADE;
    request.guild = GuildId(1);
    request.upgrade = &m_upgrade;
    request.flags = 1;
    ScnDialogArgs args;
    args.a = reinterpret_cast<uintptr_t>(&request);
    ASSERT_TRUE(DialogManagerGet()->Open(GUILD_UPGRADE_DIALOG_SLOT, args));
    Settle();
    const uint32_t page = Page(GUILD_UPGRADE_DIALOG_ID);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(GduShownUpgrade(page), 7u);
    ASSERT_EQ(GduLineCount(page), 2u);
    EXPECT_EQ(Decoded(FrameGetChild(page, 0)), "upgrade 7");
    EXPECT_EQ(Decoded(FrameGetChild(page, 1)), "12 of item 4,100");
}

// ---- the teams page ----
// The guild comes from the portal's group, with the player as its leader;
// the leader's permissions (permission 29 among them: bit 29) let the page
// manage teams.
class GuildTeamsTest : public GuildDialogTest {
protected:
    void SetUp() override {
        gldtest::PortalHooksStartup();
        GuildDialogTest::SetUp();
        m_strings.Set(0, GLT_TEXT_COUNT, u"%num1% / %num2%");
        m_strings.Set(0, GLT_TEXT_TYPE_MEMBERS, u"%str1%, %num1% members");
        m_strings.Set(0, GLT_TEXT_DELETE_ASK, u"delete %str1%?");
        m_strings.Set(0, GLT_TEXT_TYPE_FIRST, u"Arena");
        m_strings.Set(0, GLT_TEXT_TYPE_FIRST + 1, u"Delve");
        m_strings.Set(0, GDM_TEXT_LITERAL, u"%str1%");
        GuildClient::GldSetContent(&m_content);
        GuildClient::GldSetRequestSender(&gldtest::RecordRequest);
        gldtest::Sent().clear();
        m_portal = PortalClientContextGet();
        m_guilds->Initialize();
    }
    void TearDown() override {
        FrameDestroyIfValid(std::exchange(m_sceneFrame, 0u));
        Step(0);
        m_guilds->Shutdown();
        GuildDialogTest::TearDown();
        GuildClient::GldSetRequestSender(nullptr);
        GuildClient::GldSetContent(nullptr);
    }
    // A group event; with permissions, the group anew with its leader's
    // role.
    void Group(const std::string& body, const char* permissions = nullptr) {
        std::string xml = "<Event><GroupId>" + gldtest::IdText(gldtest::GUILD) +
                          "</GroupId><GroupName>Night Watch</GroupName><Type>vl2:Guild</Type>";
        if (permissions)
            xml += std::string("<NewBeginning/><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank><Flags><Admin/>"
                               "</Flags><AppData><permissions scope='vl2cn'>") +
                   permissions + "</permissions></AppData></Role></Roles></Rules>";
        xml += body + "</Event>";
        XParser parser(1 << 18, 1 << 18);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 18);
        const IXmlNode* root = parser.Parse(xml.data());
        ASSERT_TRUE(root);
        PlEventPackGroup(root, &buffer, &heap, 0, &Apply, m_portal);
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // Team 3 (an arena team the player captains) and team 5 (a delve team
    // without the player).
    GuildClient::CGuild* GuildWithTeams(const char* permissions) {
        Group("<Members><User><UserId>" + gldtest::IdText(gldtest::CLIENT_USER) +
                  "</UserId><UserName>Me</UserName><UserRole>leader</UserRole><AppData><TeamRole "
                  "scope='vl2cn.Team3'>Captain</TeamRole></AppData></User></Members><AppData>"
                  "<TeamType scope='vl2cn.Team3'>Pvp</TeamType><TeamName scope='vl2cn.Team3'>Reds</TeamName>"
                  "<TeamState scope='vl2cn.Team3'>Active</TeamState><TeamType scope='vl2cn.Team5'>Delvane</TeamType>"
                  "<TeamName scope='vl2cn.Team5'>Blues</TeamName><TeamState scope='vl2cn.Team5'>Active</TeamState>"
                  "</AppData>",
              permissions);
        GuildClient::CGuild* guild = m_guilds->FindGuild(gldtest::IdOf(gldtest::GUILD));
        if (guild)
            m_player->SetSecondId(gldtest::IdOf(gldtest::GUILD));
        return guild;
    }
    uint32_t OpenTeams() {
        EXPECT_TRUE(DialogManagerGet()->Toggle(GUILD_DIALOG_ID));
        Settle();
        CtlDialogSelectTab(Dialog(GUILD_DIALOG_ID), GUILD_DIALOG_TAB_TEAMS);
        Settle();
        return FrameGetChild(Page(GUILD_DIALOG_ID), GUILD_CHILD_PAGE);
    }
    uint32_t Child(uint32_t page, uint32_t code) const { return FrameGetChild(page, code); }
    void Click(uint32_t frame) {
        ASSERT_NE(frame, 0u);
        FrameNotify(frame, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    }

    // The portal's app data straight into the guild's teams, with no
    // announcement: the teams stay new, and removing one tells nobody.
    static CRadEntry Entry(uint32_t key, const char* value) {
        CRadEntry entry;
        entry.keyId = key;
        entry.value.Assign(value);
        return entry;
    }
    static void QuietTeam(GuildClient::CGuild* guild, uint32_t number) {
        const std::string channel = "Team" + std::to_string(number);
        guild->GetTeams().OnTeamDataSet(channel.c_str(), Entry(GUILD_TEAM_KEY_TYPE, "Pvp"));
        guild->GetTeams().OnTeamDataSet(channel.c_str(), Entry(GUILD_TEAM_KEY_NAME, "Quiet"));
    }

    gldtest::CContentTable m_content;
    PortalClient::CContext* m_portal = nullptr;
};

// A user prompt of kind 8 outside a roster asks about a user whom the
// current instance's guild team does not hold, naming the team; a member,
// a user the portal does not know, or an instance of no guild team goes
// at once. The instance's guild team is set here: no message names it yet.
TEST_F(GuildTeamsTest, AKindEightRequestAsksAboutAUserTheInstancesGuildTeamDoesNotHold) {
    ASSERT_NE(GuildWithTeams("AAAAIA=="), nullptr);
    InstanceClient::CContext instance;
    SwapSlot(PROP_SLOT_INSTANCE_CLIENT, &instance);
    static std::vector<std::string> s_seen;
    s_seen.clear();
    Ui::PromptServices services;
    Ui::PromptGuildTeamFillServices(&services);
    services.userAction = [](uint32_t kind, const Ui::PromptUserRef&) { s_seen.push_back("action " + std::to_string(kind)); };
    Ui::CPromptManager prompts;
    prompts.SetServices(services);
    prompts.SetDisplay([](const Ui::PromptDisplayRecord& r) {
        s_seen.push_back("show " + std::to_string(r.kind) + " " + std::to_string(r.titleText) + "/" +
                         std::to_string(r.bodyText) + (r.detail.IsEmpty() ? "" : " named"));
    });
    Ui::PromptUserRef member, stranger;
    member.id = gldtest::IdOf(gldtest::CLIENT_USER);
    stranger.id = gldtest::IdOf(0x7E);
    struct Case {
        const char* what;
        uint32_t team;
        const Ui::PromptUserRef* user;
        const char* seen;
    } cases[] = {
        {"an instance of no guild team", 0, &member, "action 8"},
        {"a member of the instance's team 3", 3, &member, "action 8"},
        {"not in team 5", 5, &member, "show 8 48289/0 named"},
        {"a user the portal does not know", 5, &stranger, "action 8"},
    };
    for (const Case& c : cases) {
        s_seen.clear();
        instance.SetGuildTeamId(GuildTeamId{gldtest::IdOf(gldtest::GUILD), c.team});
        prompts.RequestGuildTeamAction8(*c.user);
        EXPECT_EQ(s_seen, std::vector<std::string>{c.seen}) << c.what;
        if (prompts.GetCurrentKind() != Ui::PROMPT_IDLE)
            prompts.Answer(Ui::PROMPT_GUILD_TEAM, false);
    }
    RestoreSlot(PROP_SLOT_INSTANCE_CLIENT);
}

// The page lists the teams with their type and members, the player's own
// team in white; the create form sends 214 with the name and the chosen
// type only once both are given; delete asks, then sends 215.
TEST_F(GuildTeamsTest, ThePageListsTheTeamsAndSendsTheTeamRequests) {
    GuildClient::CGuild* guild = GuildWithTeams("AAAAIA==");
    ASSERT_NE(guild, nullptr);
    ASSERT_TRUE(guild->HasPermission(GuildClient::GUILD_PERMISSION_MANAGE_TEAMS));
    const uint32_t page = OpenTeams();
    ASSERT_TRUE(page && FrameHasClass(page, GltPageProc));
    ASSERT_EQ(GltRowCount(page), 2u);
    EXPECT_EQ(GltRowTeam(page, 0), 3u);
    EXPECT_EQ(Decoded(Child(page, GLT_CHILD_COUNT)), "2 / 10");
    EXPECT_NE(Decoded(Child(page, GltRowChild(0, GLT_ROW_NAME))).find("Reds"), std::string::npos);
    EXPECT_EQ(Decoded(Child(page, GltRowChild(0, GLT_ROW_TYPE))), "Arena, 1 members");
    EXPECT_EQ(Decoded(Child(page, GltRowChild(1, GLT_ROW_TYPE))), "Delve, 0 members");

    Click(Child(page, GLT_CHILD_CREATE));
    const uint32_t accept = Child(page, GLT_CHILD_FORM_ACCEPT);
    ASSERT_NE(accept, 0u);
    EXPECT_FALSE(FrameIsEnabled(accept)) << "no name, no type";
    CtlEditSetText(Child(page, GLT_CHILD_FORM_NAME), u"Greens");
    FrameNotify(Child(page, GLT_CHILD_FORM_NAME), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_FALSE(FrameIsEnabled(accept)) << "no type";
    Click(Child(page, GLT_CHILD_FORM_TYPE_FIRST + 1));
    ASSERT_TRUE(FrameIsEnabled(accept));
    Click(accept);
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_TEAM_CREATE);
    EXPECT_EQ(gldtest::Sent()[0].enable, 1u);
    EXPECT_EQ(gldtest::Sent()[0].texts, (std::vector<std::string>{"Greens"}));
    EXPECT_EQ(Child(page, GLT_CHILD_FORM_NAME), 0u) << "the form closes once sent";

    // The first press asks; the second sends.
    Click(Child(page, GltRowChild(1, GLT_ROW_DELETE)));
    EXPECT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_NE(Decoded(Child(page, GLT_CHILD_STATUS)).find("Blues?"), std::string::npos);
    Click(Child(page, GltRowChild(1, GLT_ROW_DELETE)));
    ASSERT_EQ(gldtest::Sent().size(), 2u);
    EXPECT_EQ(gldtest::Sent()[1].id, GuildClient::GUILD_REQUEST_TEAM_DELETE);

    // The portal takes team 5 away: its row goes.
    Group("<AppData><TeamType scope='vl2cn.Team5'/></AppData>");
    EXPECT_EQ(GltRowCount(page), 1u);
    EXPECT_EQ(Decoded(Child(page, GLT_CHILD_COUNT)), "1 / 10");
}

// Without permission 29 nothing on the page manages teams.
TEST_F(GuildTeamsTest, WithoutTheTeamPermissionThePageOnlyShows) {
    ASSERT_NE(GuildWithTeams(""), nullptr);
    const uint32_t page = OpenTeams();
    ASSERT_EQ(GltRowCount(page), 2u);
    EXPECT_FALSE(FrameIsEnabled(Child(page, GLT_CHILD_CREATE)));
    EXPECT_FALSE(FrameIsEnabled(Child(page, GltRowChild(0, GLT_ROW_DELETE))));
    FrameNotify(Child(page, GltRowChild(0, GLT_ROW_DELETE)), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    FrameNotify(Child(page, GltRowChild(0, GLT_ROW_DELETE)), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(gldtest::Sent().empty());
}

// A team the collection lets go of without telling the page (a new team,
// never announced) leaves a row with no team: its delete sends nothing and
// the row goes.
TEST_F(GuildTeamsTest, ARowWhoseTeamWentQuietlyIsDroppedOnItsDelete) {
    GuildClient::CGuild* guild = GuildWithTeams("AAAAIA==");
    ASSERT_NE(guild, nullptr);
    const uint32_t page = OpenTeams();
    QuietTeam(guild, 7);
    // The player leaving team 3 rebuilds the page, which now shows team 7.
    guild->GetTeams().OnMemberDataRemoved("Team3", gldtest::IdOf(gldtest::CLIENT_USER),
                                          Entry(GUILD_TEAM_KEY_ROLE, "Captain"));
    ASSERT_EQ(GltRowCount(page), 3u);
    ASSERT_EQ(GltRowTeam(page, 2), 7u);
    guild->GetTeams().OnTeamDataRemoved("Team7", Entry(GUILD_TEAM_KEY_TYPE, ""));
    ASSERT_EQ(guild->GetTeams().FindTeam(7), nullptr);
    EXPECT_EQ(GltRowTeam(page, 2), 0u) << "the row's team is gone";
    Click(Child(page, GltRowChild(2, GLT_ROW_DELETE)));
    if (const uint32_t again = Child(page, GltRowChild(2, GLT_ROW_DELETE)))
        FrameNotify(again, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(gldtest::Sent().empty());
    EXPECT_EQ(GltRowCount(page), 2u);
    EXPECT_EQ(Child(page, GltRowChild(2, GLT_ROW_DELETE)), 0u);
    EXPECT_EQ(Decoded(Child(page, GLT_CHILD_COUNT)), "2 / 10");
}

// More teams than a guild may hold (the server's list is not bounded): the
// page shows the first ten and offers no new one.
TEST_F(GuildTeamsTest, ThePageShowsNoMoreThanTenTeams) {
    GuildClient::CGuild* guild = GuildWithTeams("AAAAIA==");
    ASSERT_NE(guild, nullptr);
    for (uint32_t number = 10; number < 20; ++number)
        QuietTeam(guild, number);
    ASSERT_EQ(guild->GetTeams().TeamCount(), 12u);
    const uint32_t page = OpenTeams();
    EXPECT_EQ(GltRowCount(page), GLT_TEAMS_MAX);
    EXPECT_EQ(GltRowTeam(page, GLT_TEAMS_MAX - 1), 17u) << "in number order";
    EXPECT_EQ(Child(page, GltRowChild(GLT_TEAMS_MAX, GLT_ROW_NAME)), 0u);
    EXPECT_EQ(Decoded(Child(page, GLT_CHILD_COUNT)), "10 / 10");
    EXPECT_FALSE(FrameIsEnabled(Child(page, GLT_CHILD_CREATE)));
}

// A team's members open below it; its captain manages it even without
// permission 29, and making itself a member (216: role 1, the user, the
// team) leaves it managing nothing.
TEST_F(GuildTeamsTest, TheOpenTeamsCaptainChangesARoleWithoutTheGuildsPermission) {
    m_strings.Set(0, GLT_TEXT_MEMBER_CAPTAIN, u"%str1%, captain");
    m_strings.Set(0, GLT_TEXT_MEMBER_MEMBER, u"%str1%, member");
    ASSERT_NE(GuildWithTeams(""), nullptr);
    const uint32_t page = OpenTeams();
    ASSERT_EQ(GltRowCount(page), 2u);
    Click(Child(page, GltRowChild(1, GLT_ROW_MEMBERS)));
    EXPECT_EQ(GltOpenTeam(page), 5u);
    EXPECT_EQ(GltMemberCount(page), 0u) << "team 5 has no members";
    Click(Child(page, GltRowChild(0, GLT_ROW_MEMBERS)));
    EXPECT_EQ(GltOpenTeam(page), 3u);
    ASSERT_EQ(GltMemberCount(page), 1u);
    EXPECT_EQ(Decoded(Child(page, GltMemberChild(0, GLT_MEMBER_TEXT))), "Me, captain");
    const uint32_t role = Child(page, GltMemberChild(0, GLT_MEMBER_ROLE));
    ASSERT_TRUE(FrameIsEnabled(role));
    Click(role);
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_TEAM_ROLE);
    EXPECT_EQ(gldtest::Sent()[0].enable, 1u);
    EXPECT_EQ(Decoded(Child(page, GltMemberChild(0, GLT_MEMBER_TEXT))), "Me, member");
    EXPECT_FALSE(FrameIsEnabled(Child(page, GltMemberChild(0, GLT_MEMBER_ROLE)))) << "no longer the captain";
    Click(Child(page, GltMemberChild(0, GLT_MEMBER_ROLE)));
    EXPECT_EQ(gldtest::Sent().size(), 1u);
    // The same button again closes the members.
    Click(Child(page, GltRowChild(0, GLT_ROW_MEMBERS)));
    EXPECT_EQ(GltOpenTeam(page), 0u);
    EXPECT_EQ(Child(page, GltMemberChild(0, GLT_MEMBER_TEXT)), 0u);
}

// The missions page lists the slots offered in the guild's category; a
// start goes for a slot below the settings' six, a stop only for a slot a
// mission holds, a selection with permission 20 and open access bits.
TEST_F(GuildTeamsTest, TheMissionsPageSendsTheRequestsTheMissionRulesAllow) {
    m_strings.Set(0, GLM_TEXT_SLOT, u"slot %num1%: %num2% targets");
    m_strings.Set(0, GLM_TEXT_SLOT_RUNNING, u"slot %num1%: %num2% targets, running");
    GuildClient::CGuild* guild = GuildWithTeams("AAAQIgAA");  // permissions 20, 25, 29
    ASSERT_NE(guild, nullptr);
    const uint8_t access[2] = {0, 2};
    guild->GetMissions().SetMissionTargets(access, 2, 2, 0, 1, 0);
    const auto slot = [](uint32_t targets) {
        GuildClient::MissionSlot offer;
        for (uint32_t i = 0; i < targets; ++i)
            offer.targetIds.Add(10 + i);
        return offer;
    };
    TArray<GuildClient::MissionSlot> offers;
    offers.Add(slot(2));
    offers.Add(slot(1));
    ASSERT_TRUE(m_guilds->SetMissionSlots(std::move(offers), 1, 0, 2, GuildClient::MISSION_SLOT_STATE_COMPLETE));
    EXPECT_TRUE(DialogManagerGet()->Toggle(GUILD_DIALOG_ID));
    Settle();
    CtlDialogSelectTab(Dialog(GUILD_DIALOG_ID), GUILD_DIALOG_TAB_MISSIONS);
    Settle();
    const uint32_t page = FrameGetChild(Page(GUILD_DIALOG_ID), GUILD_CHILD_PAGE);
    ASSERT_TRUE(page && FrameHasClass(page, GlmPageProc));
    ASSERT_EQ(GlmRowCount(page), 2u);
    EXPECT_EQ(Decoded(Child(page, GlmRowChild(0, GLM_ROW_TEXT))), "slot 0: 2 targets");

    // A mission of type 2 comes to hold slot 1.
    guild->GetMissions().OnIndexedAppData(Guild::KEY_MISSION, 2, "v6,2,0,4000000000,0,1,0,,,1,10");
    EXPECT_EQ(Decoded(Child(page, GlmRowChild(1, GLM_ROW_TEXT))), "slot 1: 1 targets, running");
    const struct {
        uint32_t row, which;
        bool sent;
    } cases[] = {
        {0, GLM_ROW_START, true},  {0, GLM_ROW_STOP, false},  {0, GLM_ROW_SELECT, true},
        {1, GLM_ROW_STOP, true},   {1, GLM_ROW_SELECT, false},  // slot 1's access bit 2 refuses
    };
    for (const auto& c : cases) {
        gldtest::Sent().clear();
        Click(Child(page, GlmRowChild(c.row, c.which)));
        ASSERT_EQ(gldtest::Sent().size(), c.sent ? 1u : 0u) << c.row << " " << c.which;
        if (c.sent) {
            EXPECT_EQ(gldtest::Sent()[0].id, c.which == GLM_ROW_START  ? GuildClient::GUILD_REQUEST_MISSION_START
                                             : c.which == GLM_ROW_STOP ? GuildClient::GUILD_REQUEST_MISSION_STOP
                                                                       : GuildClient::GUILD_REQUEST_MISSION_SELECT);
            EXPECT_EQ(gldtest::Sent()[0].slot, c.row);
        }
    }
}

// The upgrade dialog offers what the guild may do with the upgrade: buy
// it (permission 25, its prerequisites owned), craft it by its recipe (the
// queue's right), activate it once owned, boost its queued build; a click
// sends the request its test allowed.
TEST_F(GuildTeamsTest, TheUpgradeDialogsActionsFollowTheGuildsTests) {
    GuildClient::CGuild* guild = GuildWithTeams("AAAQIgAA");  // permissions 20, 25, 29
    ASSERT_NE(guild, nullptr);
    ScnDialogKindSetPanel(GUILD_UPGRADE_DIALOG_SLOT, ScnDialogPanel{GuildUpgradeDialogProc, GuildUpgradePageOp});
    m_content.m_upgrades[9].prerequisites.Add(8);
    m_content.m_upgrades[9].schematicId = 700;
    const auto open = [&](uint32_t upgrade) {
        FrameDestroyIfValid(Dialog(GUILD_UPGRADE_DIALOG_ID));
        Settle();
        GuildClient::GuildDialogRequest request;
        request.kind = GuildClient::GUILD_OPEN_HALL_UPGRADE;
        request.guild = gldtest::IdOf(gldtest::GUILD);
        request.upgrade = m_content.FindUpgrade(upgrade);
        ScnDialogArgs args;
        args.a = reinterpret_cast<uintptr_t>(&request);
        EXPECT_TRUE(DialogManagerGet()->Open(GUILD_UPGRADE_DIALOG_SLOT, args));
        Settle();
        return Page(GUILD_UPGRADE_DIALOG_ID);
    };
    const auto enabled = [&](uint32_t page) {
        std::string out;
        for (uint32_t code : {GDU_CHILD_BUY, GDU_CHILD_CRAFT, GDU_CHILD_ACTIVATE, GDU_CHILD_BOOST})
            out += FrameIsEnabled(Child(page, code)) ? "1" : "0";
        return out;
    };
    uint32_t page = open(9);
    ASSERT_EQ(GduShownUpgrade(page), 9u);
    EXPECT_EQ(enabled(page), "0000") << "8 not owned; crafting needs the queue's right";
    Click(Child(page, GDU_CHILD_BUY));
    EXPECT_TRUE(gldtest::Sent().empty());

    page = open(60);
    EXPECT_EQ(enabled(page), "1000");
    Click(Child(page, GDU_CHILD_BUY));
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_BUY_UPGRADE);
    EXPECT_EQ(gldtest::Sent()[0].value, 60u);
    // Permissions 16 (the queue, among others) and 30 (tech items); 60 owned.
    ASSERT_EQ(GuildWithTeams("AAABQAAA"), guild);
    Group("<AppData><tech_inventory_60 scope='vl2cn.65535'>1</tech_inventory_60></AppData>");
    page = open(60);
    EXPECT_EQ(enabled(page), "0010") << "no buying without 25; owned, so it may be activated";
    Click(Child(page, GDU_CHILD_ACTIVATE));
    ASSERT_EQ(gldtest::Sent().size(), 2u);
    EXPECT_EQ(gldtest::Sent()[1].id, GuildClient::GUILD_REQUEST_ACTIVATE_TECH_ITEM);
    EXPECT_EQ(gldtest::Sent()[1].value, 60u);
    page = open(9);
    EXPECT_EQ(enabled(page), "0100");
    Click(Child(page, GDU_CHILD_CRAFT));
    ASSERT_EQ(gldtest::Sent().size(), 3u);
    EXPECT_EQ(gldtest::Sent()[2].id, GuildClient::GUILD_REQUEST_CRAFT_UPGRADE);
    EXPECT_EQ(gldtest::Sent()[2].value, 700u);
}

// The join page founds a guild: the button waits for both the name and the
// tag, then 199 goes with them and the ranks' default names.
TEST_F(GuildTeamsTest, TheJoinPageAsksForANewGuildWithItsNameAndTag) {
    GuildClient::GldSetRankNameDecoder([](uint32_t id, void (*done)(void*, const char16_t*), void* param) {
        done(param, id == GuildClient::GetRoleDefaultName(0) ? u"Leader" : u"Member");
    });
    EXPECT_TRUE(DialogManagerGet()->Toggle(GUILD_DIALOG_ID));
    Settle();
    // Without a guild the window opens on the join page.
    const uint32_t page = FrameGetChild(Page(GUILD_DIALOG_ID), GUILD_CHILD_PAGE);
    ASSERT_TRUE(page && FrameHasClass(page, GljPageProc));
    const uint32_t create = Child(page, GLJ_CHILD_CREATE);
    const auto type = [&](uint32_t code, const char16_t* text) {
        CtlEditSetText(Child(page, code), text);
        FrameNotify(Child(page, code), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    };
    EXPECT_FALSE(FrameIsEnabled(create));
    type(GLJ_CHILD_NAME, u"Dawn Watch");
    EXPECT_FALSE(FrameIsEnabled(create)) << "no tag";
    type(GLJ_CHILD_TAG, u"DW");
    ASSERT_TRUE(FrameIsEnabled(create));
    Click(create);
    GuildClient::GldSetRankNameDecoder(nullptr);
    ASSERT_EQ(gldtest::Sent().size(), 1u);
    EXPECT_EQ(gldtest::Sent()[0].id, GuildClient::GUILD_REQUEST_CREATE);
    EXPECT_EQ(gldtest::Sent()[0].texts, (std::vector<std::string>{"Dawn Watch", "DW", "Leader", "Member", "Member 1"}));
    EXPECT_FALSE(FrameIsEnabled(create)) << "the form empties once sent";
}

}  // namespace GuildDialogTestFile
