// The user menu: which entries the relation, the party, the squad, the WvW
// side and the creation options give (a table over the facts); and the
// menu on the portal model: oneself with nothing to show, a portal update
// for its user while it is open, news of another user, and a choice whose
// ground went before the click.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// The shift is done in 64 bits because entry ids go beyond 31, for example 38; a 32-bit one would
// be undefined for them.
constexpr uint64_t UserEntryBit(uint32_t id) { return uint64_t{1} << id; }

// Gives the ids in ascending order, whatever order the menu shows them in. This is why the table's
// lists are sorted before they are compared.
std::vector<uint32_t> UserEntryIds(uint64_t mask) {
    std::vector<uint32_t> out;
    for (uint32_t id = 0; id < CM_USER_ENTRIES; ++id)
        if (mask & UserEntryBit(id))
            out.push_back(id);
    return out;
}

// Another player met in the world, in neither party nor squad.
CmUserFacts StrangerFacts() {
    // The common starting point of the tables: each case copies it and switches on the facts it is
    // about, so a difference from the stranger's entries comes from those facts or from the style
    // flags.
    CmUserFacts f;
    f.inWorld = f.online = f.localPlayer = f.mailDialog = f.reportDialog = true;
    return f;
}

TEST(CmUserEntriesTest, TheRelationThePartyTheSquadTheSideAndTheOptionsDecideTheEntries) {
    constexpr uint32_t extras = CM_USER_STYLE_GROUP_EXTRAS, owner = CM_USER_STYLE_OWNER_ENTRY;
    struct Case {
        const char* name;
        CmUserFacts facts;
        uint32_t styles;
        std::vector<uint32_t> entries;
    };
    std::vector<Case> cases;
    cases.push_back({"a stranger", StrangerFacts(), 0, {0, 1, 5, 24, 26, 36}});
    {
        CmUserFacts f = StrangerFacts();
        // Only one entry changes against the stranger: 24 gives way to 25.
        f.blocked = true;
        cases.push_back({"blocked", f, 0, {0, 1, 5, 25, 26, 36}});
        f = StrangerFacts();
        // Friendship replaces 26 with 27, and 28 comes on top with the owner style. With noFriends
        // set as well, 27 and 28 go but 26 does not return.
        f.isFriend = true;
        cases.push_back({"a friend", f, owner, {0, 1, 5, 28, 27, 24, 36}});
        f.noFriends = true;  // command-line flag 10: no friend entries at all
        cases.push_back({"a friend, flag 10", f, owner, {0, 1, 5, 24, 36}});
        f = StrangerFacts();
        f.isFriend = true;
        // Against the plain friend, 0, 1 and 5 go. Entry 28 is missing too, as this case is run
        // without the owner style.
        f.wvwOther = true;  // another WvW side: no whisper, no add-friend; block and remove stay
        cases.push_back({"another side", f, 0, {27, 24, 36}});
    }
    {
        // In the client's party and squad, which the client leads.
        CmUserFacts f = StrangerFacts();
        f.userInParty = f.clientInParty = f.sameParty = f.clientInSquad = f.userInSquad = true;
        f.squad7 = f.clientLeads = f.squadLed = f.squadOn = f.squadFlagOn = f.squadFlagRoom = true;
        f.subgroupRoom = f.userPlayerPresent = true;
        cases.push_back({"a squad mate", f, extras, {0, 15, 38, 17, 18, 23, 20, 9, 37, 1, 26, 24, 36}});
        // The styles are 0 here as well, so several things change against the squad mate: 18 gives
        // way to 19 and 20 to 22, while 23, 37 and 38 are gone.
        f.userCaptain = true;
        f.userFlagged = true;
        cases.push_back({"a flagged captain", f, 0, {0, 15, 17, 19, 22, 9, 1, 26, 24, 36}});
    }
    {
        // Oneself: only 10, 21, 23, 37 and 38, the group ones with the option.
        CmUserFacts f = StrangerFacts();
        f.self = true;
        f.userInParty = f.clientInParty = f.sameParty = f.clientInSquad = f.userInSquad = f.groupQuery = true;
        f.squad7 = f.squadOn = f.userFlagged = f.subgroupRoom = true;
        cases.push_back({"oneself", f, extras | owner, {38, 21, 23, 37, 10}});
        cases.push_back({"oneself without the option", f, owner, {21}});
        // Entry 21 hung on this fact and was the only one left without the group option, so the
        // mask becomes empty. On the model, that is the case in which the menu does not stay open.
        f.userFlagged = false;
        cases.push_back({"oneself, nothing", f, owner, {}});
    }
    for (const Case& c : cases) {
        const CmUserMasks masks = CmUserEntries(c.facts, c.styles);
        std::vector<uint32_t> expected = c.entries;
        // The lists are written in reading order, while the ids from the mask come out ascending;
        // sorting makes the two comparable.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(UserEntryIds(masks.show), expected) << c.name;
        // Greying makes sense only for an entry that is shown, so no bit may be set in disable
        // without the same bit in show.
        EXPECT_EQ(masks.disable & ~masks.show, 0u) << c.name;
    }
}

TEST(CmUserEntriesTest, ASquadAtItsFlagLimitGreysTheFlagEntry) {
    CmUserFacts f = StrangerFacts();
    f.userInSquad = f.clientInSquad = f.squad7 = f.clientLeads = f.squadLed = f.squadOn = f.squadFlagOn = true;
    f.squadFlagRoom = false;
    const CmUserMasks masks = CmUserEntries(f, 0);
    EXPECT_TRUE(masks.show & UserEntryBit(20));
    // The whole disable mask is compared, so this also checks that no other entry is greyed along
    // with 20.
    EXPECT_EQ(masks.disable, UserEntryBit(20));
}

TEST(CmUserEntriesTest, ThePvpRosterEntriesNeedTheOtherModeAndTheirRules) {
    CmUserFacts f = StrangerFacts();
    f.ownPvp = f.rosterRecord = f.designated = f.ctxQuery = true;
    // Without otherMode none of 30 to 35 may appear, even with the other roster facts set.
    EXPECT_EQ(CmUserEntries(f, 0).show & (UserEntryBit(30) | UserEntryBit(31) | UserEntryBit(32) | UserEntryBit(33) | UserEntryBit(34) | UserEntryBit(35)), 0u);
    f.otherMode = true;
    const uint64_t roster = UserEntryBit(30) | UserEntryBit(31) | UserEntryBit(32) | UserEntryBit(33) | UserEntryBit(34) | UserEntryBit(35);
    // Entry 34 stays away even with the other mode on, so it needs more than the facts set here.
    EXPECT_EQ(CmUserEntries(f, 0).show & roster, UserEntryBit(30) | UserEntryBit(31) | UserEntryBit(32) | UserEntryBit(33) | UserEntryBit(35));
    f.q1 = true;  // the roster's first state: only 31 and 35
    EXPECT_EQ(CmUserEntries(f, 0).show & roster, UserEntryBit(31) | UserEntryBit(35));
}

// ---- on the portal model ----

constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char ROOK_ID[] = "70000000-0000-0000-0000-000000000007";
constexpr char WREN_ID[] = "70000000-0000-0000-0000-000000000008";

Guid TestUserId(const char* text) {
    Guid guid{};
    GuidFromStr(text, &guid);
    return guid;
}

// The recorder appends to both vectors on each call, so equal positions belong to the same
// request. They are globals because the lambda that fills them has no captures, and SetUp empties
// them.
std::vector<PromptUserRef> g_promptUsers;
std::vector<uint32_t> g_promptKinds;

class CmUserTest : public UiCtlTest {
protected:
    // The prompt service is replaced by a recorder, so a choice in the menu shows up as a kind and
    // a user instead of an open prompt. Hooks, then events, then resolving the client is the order
    // the model needs before a menu can gather its facts.
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return TestUserId(CLIENT_ID); };
        PortalClientSetContextHooks(hooks);
        UiCtlTest::SetUp();
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        PromptServices services;
        services.userAction = [](uint32_t kind, const PromptUserRef& user) {
            g_promptKinds.push_back(kind);
            g_promptUsers.push_back(user);
        };
        PromptManagerGet()->SetServices(services);
        PromptManagerGet()->SetDisplay(nullptr);
        g_promptKinds.clear();
        g_promptUsers.clear();
        // The client in its party, Rook followed and Wren blocked.
        User(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online</Status>"
             "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>admin"
             "</Role></Channel></Channels><Contacts><User><UserId>" + ROOK_ID + "</UserId><UserName>Rook</UserName>"
             "<Relation><Follow/></Relation></User><User><UserId>" + WREN_ID + "</UserId><UserName>Wren</UserName>"
             "<Relation><Block/></Relation></User></Contacts></Event>");
        m_portal->ResolveClientObjects();
        ASSERT_NE(m_portal->GetClientUser(), nullptr);
        // Comes after the client's own event, so the party that Rook joins is already known as the
        // client's.
        RookInParty(true);
    }
    // The recorder is removed before the base goes down, and the glue's hooks return last, so
    // later suites find neither this recorder nor this client id.
    void TearDown() override {
        PromptManagerGet()->SetServices({});
        UiCtlTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // Runs the XML through the portal's own packer and applies it to the model before returning.
    // The parser needs writable text, hence the cast; the callers pass temporaries that are not
    // read again.
    void User(const std::string& xml) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        PlEventPackUser(parser.Parse(const_cast<char*>(xml.c_str())), &buffer, 0, 0, &Apply, m_portal);
    }
    // With false the Channels element is sent empty after NewBeginning, which takes Rook out of
    // the party. Leaving the party is thus ordinary portal news that an open menu can hear.
    void RookInParty(bool in) {
        User(std::string("<Event><UserId>") + ROOK_ID + "</UserId><UserName>Rook</UserName><Status>online</Status>"
             "<NewBeginning/><Channels>" +
             (in ? "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>member</Role></Channel>" : "") +
             "</Channels></Event>");
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // Returns 0 when the menu has nothing to show. The menu hangs under m_parent with child code
    // 12, which the test on oneself uses to look for leftovers.
    uint32_t Open(const char* user, uint32_t options = 0) {
        return CmUserOpen(m_parent, 12, TestUserId(user), Coord2f{300, 600}, options, nullptr);
    }
    // Each entry is a child frame whose code is its entry id, so walking the children gives both
    // the entries and their order. Unlike the table above, comparisons with this result are not
    // sorted.
    static std::vector<uint32_t> Shown(uint32_t menu) {
        std::vector<uint32_t> out;
        for (uint32_t c = FrameGetRelated(menu, FRAME_REL_FIRST_CHILD, 0); c;
             c = FrameGetRelated(menu, FRAME_REL_NEXT_CHILD, c))
            out.push_back(FrameGetChildCode(c));
        return out;
    }

    PortalClient::CContext* m_portal = nullptr;
};

// Of the entries expected, 9 comes from the shared party, 27 from following Rook, and 24 from Rook
// not being blocked.
TEST_F(CmUserTest, TheMenuOnAFollowedPartyMateShowsItsEntriesInTableOrder) {
    const uint32_t menu = Open(ROOK_ID);
    ASSERT_NE(menu, 0u);
    // Not in the world (no view): no whisper, invite or report.
    EXPECT_EQ(Shown(menu), (std::vector<uint32_t>{9, 24, 27}));
    EXPECT_EQ(FrameGetMouseInput(menu), CM_MENU_MOUSE_INPUT);
    // The menu was opened at the point 300, 600, and its y1 edge must lie exactly on that point's
    // height.
    EXPECT_FLOAT_EQ(FrameGetRect(menu).y1, 600);
}

TEST_F(CmUserTest, OnOneselfWithNothingToShowTheMenuDoesNotStay) {
    EXPECT_EQ(Open(CLIENT_ID), 0u);
    // A result of 0 alone could hide a frame left behind, so the child code is looked up as well.
    EXPECT_EQ(FrameGetChild(m_parent, 12), 0u);
}

TEST_F(CmUserTest, APortalUpdateForItsUserRebuildsTheOpenMenuAndAnotherUsersNewsChangesNothing) {
    const uint32_t menu = Open(ROOK_ID);
    ASSERT_NE(menu, 0u);
    RookInParty(false);
    // The same frame must still be valid: the menu exchanges its entries in place, so an id held
    // by the caller stays good across the update.
    ASSERT_TRUE(FrameIsValid(menu));
    EXPECT_EQ(Shown(menu), (std::vector<uint32_t>{24, 27}));
    RookInParty(true);
    EXPECT_EQ(Shown(menu), (std::vector<uint32_t>{9, 24, 27}));
    // Wren's news (blocked, in no party) is not this menu's: still Rook's entries.
    User(std::string("<Event><UserId>") + WREN_ID + "</UserId><UserName>Wren</UserName><Status>online</Status>"
         "<NewBeginning/><Channels></Channels></Event>");
    EXPECT_EQ(CmUserGet(menu)->GetUser().data1, TestUserId(ROOK_ID).data1);
    EXPECT_EQ(Shown(menu), (std::vector<uint32_t>{9, 24, 27}));
}

TEST_F(CmUserTest, AChoiceIsTestedAgainAtTheClickAndActsOnlyOnTheMenusUser) {
    uint32_t menu = Open(ROOK_ID);
    ASSERT_NE(menu, 0u);
    // Rook leaves the party where the menu does not hear it: the removal
    // entry it still shows does nothing.
    PortalClient::CChannel* party = m_portal->GetClientParty();
    ASSERT_NE(party, nullptr);
    // Changes the membership directly in the model and not through an event. The open menu
    // therefore keeps entry 9 although its ground is gone, which is the state this test needs.
    m_portal->SetChannelMember(party, m_portal->FindUser(TestUserId(ROOK_ID)), PORTAL_CHANNEL_ROLE_NONE, 0);
    // The failure counter runs on across tests, so the check is for a rise of exactly one from
    // here.
    const unsigned failures = DataCheckGetFailures();
    CmUserGet(menu)->Choose(9);
    EXPECT_TRUE(g_promptKinds.empty());
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    // The menu closes even when the choice is refused.
    EXPECT_FALSE(FrameIsValid(menu));

    RookInParty(true);
    // A new menu is needed, as the refused choice closed the first one. With Rook back in the
    // party the same entry now goes through and is recorded once.
    menu = Open(ROOK_ID);
    ASSERT_NE(menu, 0u);
    CmUserGet(menu)->Choose(9);
    ASSERT_EQ(g_promptKinds, std::vector<uint32_t>{PROMPT_GUILD_TEAM});
    EXPECT_EQ(g_promptUsers[0].id.data1, TestUserId(ROOK_ID).data1);
    EXPECT_FALSE(FrameIsValid(menu));
}

// The Report entry is offered exactly while the game has the conduct
// report registered for the user slot.
TEST_F(CmUserTest, TheReportEntryFollowsTheConductReportsPanel) {
    // The panel registry is shared, so it is emptied first; a panel registered elsewhere would
    // make the check for an absent dialog fail.
    ScnDialogKindClearPanels();
    EXPECT_FALSE(CmUserGatherFacts(TestUserId(ROOK_ID), nullptr).reportDialog);
    ScnDialogKindSetPanel(DLG_CONDUCT_REPORT_SLOT_USER, ScnDialogPanel{DlgConductReportProc});
    // The facts are kept in a local so that the registry can be emptied again before the check;
    // the result does not change with it.
    const CmUserFacts facts = CmUserGatherFacts(TestUserId(ROOK_ID), nullptr);
    ScnDialogKindClearPanels();
    EXPECT_TRUE(facts.reportDialog);
}

// So is the Mail entry while the mail window is registered.
TEST_F(CmUserTest, TheMailEntryFollowsTheMailWindowsPanel) {
    ScnDialogKindClearPanels();
    // The facts are gathered without opening a menu. Only the registration changes between the two
    // calls, so it alone decides the answer.
    EXPECT_FALSE(CmUserGatherFacts(TestUserId(ROOK_ID), nullptr).mailDialog);
    ScnDialogKindSetPanel(Ui::MAIL_DIALOG_SLOT, ScnDialogPanel{Ui::MailDialogProc, Ui::MailDialogPageOp});
    const CmUserFacts facts = CmUserGatherFacts(TestUserId(ROOK_ID), nullptr);
    ScnDialogKindClearPanels();
    EXPECT_TRUE(facts.mailDialog);
}

}  // namespace
