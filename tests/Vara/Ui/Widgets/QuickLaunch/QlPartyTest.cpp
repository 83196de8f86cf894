// The party button, its popup and squad section, and the popup notice:
// which buttons the party role, the squad and the mentor state leave, whom
// a request names, what enter does, the squad section's modes and size
// rules, its subgroup menu, its refresh on the squad commander's role
// changes, and the notice's replacement and wrapping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtonParty.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartyPopup.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace QlPartyTests {

using namespace Ui;

namespace {

QlPartyFacts InParty(uint32_t role) {
    QlPartyFacts facts;
    facts.hasUser = facts.hasParty = true;
    facts.partyRole = role;
    return facts;
}

TEST(QlPartyRules, TheActionsFollowThePartyRoleTheSquadAndTheMentorState) {
    QlPartyFacts squad = InParty(4);
    squad.inSquad = true;
    squad.mentorState = 2;
    const struct {
        const char* what;
        QlPartyFacts facts;
        bool invite, join, leave, actions;
    } roles[] = {
        {"no party", QlPartyFacts{}, true, true, false, true},
        {"applied (1)", InParty(1), false, false, true, true},
        {"invited (3)", InParty(3), false, false, true, true},
        {"suggested (7)", InParty(7), false, false, true, true},
        {"member (4)", InParty(4), true, false, true, true},
        {"captain (2)", InParty(2), true, false, true, true},
        {"in a squad", squad, true, false, true, false},
    };
    for (const auto& c : roles) {
        const QlPartyPopupLook look = QlPartyPopupDecide(c.facts);
        EXPECT_EQ(look.invite, c.invite) << c.what;
        EXPECT_EQ(look.join, c.join) << c.what;
        EXPECT_EQ(look.leave, c.leave) << c.what;
        EXPECT_EQ(look.actionsShown, c.actions) << c.what;
    }
    // The mentor button: hidden in a squad whatever the state; else its
    // tooltip by the state, enabled only for 2; a state outside 0-2 (the
    // server's) hides it rather than stopping the game.
    const struct {
        bool inSquad;
        int32_t state;
        bool shown, enabled;
        uint32_t tooltip;
    } mentor[] = {
        {true, 2, false, false, 613443}, {false, 0, true, false, 614320}, {false, 1, true, false, 620920},
        {false, 2, true, true, 617292},  {false, 3, false, false, 0},     {false, -1, false, false, 0},
    };
    for (const auto& c : mentor) {
        QlPartyFacts facts;
        facts.inSquad = c.inSquad;
        facts.mentorState = c.state;
        const QlPartyPopupLook look = QlPartyPopupDecide(facts);
        EXPECT_EQ(look.mentorShown, c.shown) << c.state;
        EXPECT_EQ(look.mentorEnabled, c.enabled) << c.state;
        EXPECT_EQ(look.mentorTooltip, c.tooltip) << c.state;
    }
}

TEST(QlPartyRules, ARequestNamesTheTypedUserOrTheSelectedPlayer) {
    QlPartyFacts selected;
    StrCopy(selected.targetName, u"Tamsin", QL_POPUP_NAME_CHARS);
    selected.targetAccount.data1 = 0x1234;
    PromptUserRef target;
    // An empty field names the selected player by account.
    ASSERT_TRUE(QlPartyResolveTarget(u"", selected, &target));
    EXPECT_TRUE(GuidEqual(target.id, selected.targetAccount));
    EXPECT_EQ(target.name[0], 0);
    // A typed name wins over the selection and is qualified: a game name
    // takes the game's namespace, an account name (with a dot) a colon.
    ASSERT_TRUE(QlPartyResolveTarget(u"Orrin", selected, &target));
    EXPECT_EQ(std::u16string(target.name), u"vl2cn:Orrin");
    EXPECT_FALSE(target.HasUserId());
    ASSERT_TRUE(QlPartyResolveTarget(u"orrin.4417", QlPartyFacts{}, &target));
    EXPECT_EQ(std::u16string(target.name), u":orrin.4417");
    // Nothing typed and nobody selected: no request.
    EXPECT_FALSE(QlPartyResolveTarget(u"", QlPartyFacts{}, &target));
    EXPECT_FALSE(QlPartyResolveTarget(nullptr, QlPartyFacts{}, &target));
}

QlSquadFacts Squad(bool commands, uint32_t members) {
    QlSquadFacts facts;
    facts.inSquad = true;
    facts.commands = facts.hasCommander = commands;
    facts.members = members;
    facts.squadType = PORTAL_CHANNEL_TYPE_SQUAD2;
    facts.accountFlag32 = true;
    return facts;
}
constexpr uint32_t Bits(std::initializer_list<uint32_t> children) {
    uint32_t bits = 0;
    for (uint32_t c : children)
        bits |= 1u << c;
    return bits;
}

TEST(QlSquadRules, EachModeShowsItsTitleButtonsAndSettings) {
    QlSquadFacts leaderless = Squad(false, 3);
    leaderless.unlockStore = true;
    QlSquadFacts waiting = Squad(false, 3);
    waiting.hasCommander = true;
    waiting.roleToggle = true;
    QlSquadFacts plain = Squad(true, 2);
    plain.accountFlag32 = false;
    const struct {
        const char* what;
        QlSquadFacts facts;
        uint32_t mode, title, shown;
    } cases[] = {
        {"no squad", QlSquadFacts{}, QL_SQUAD_MODE_NONE, 29562, Bits({2, 3})},
        {"member, no commander, unlock store", leaderless, QL_SQUAD_MODE_MEMBER, 191811, Bits({2, 4, 5, 14})},
        {"member, toggle on", waiting, QL_SQUAD_MODE_MEMBER, 191811, Bits({2, 5, 13, 14})},
        {"commander", Squad(true, 5), QL_SQUAD_MODE_COMMANDER, 191812,
         Bits({0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14})},
        {"commander without flag 32", plain, QL_SQUAD_MODE_COMMANDER, 191812, Bits({0, 1, 2, 5, 13, 14})},
    };
    for (const auto& c : cases) {
        const QlSquadLook look = QlSquadPanelDecide(c.facts);
        EXPECT_EQ(look.mode, c.mode) << c.what;
        EXPECT_EQ(look.title, c.title) << c.what;
        EXPECT_EQ(look.shown, c.shown) << c.what;
    }
    // The role button stays off for a squad of one.
    EXPECT_FALSE(QlSquadPanelDecide(Squad(true, 1)).roleEnabled);
    EXPECT_TRUE(QlSquadPanelDecide(Squad(true, 2)).roleEnabled);
    EXPECT_EQ(QlSquadPanelDecide(Squad(true, 2)).roleText, 621937u);
    EXPECT_EQ(QlSquadPanelDecide(waiting).roleText, 630113u);
}

TEST(QlSquadRules, TheSizeListAndTheIconFollowTheMapAndTheSquad) {
    QlSquadFacts commander = Squad(true, 4);
    EXPECT_EQ(QlSquadSizeRequest(commander, 1), 10u);
    EXPECT_EQ(QlSquadSizeRequest(commander, 0), 0u);  // already 50
    QlSquadFacts member = Squad(false, 4);
    EXPECT_EQ(QlSquadSizeRequest(member, 1), 0u);
    // On a map with flag 25 only the small size is offered and 50 is refused.
    QlSquadFacts small = commander;
    small.mapFlag25 = true;
    small.size = 10;
    EXPECT_FALSE(QlSquadPanelDecide(small).largeSizeOffered);
    EXPECT_EQ(QlSquadPanelDecide(small).sizeEntry, 1);
    EXPECT_EQ(QlSquadSizeRequest(small, 0), 0u);
    // A squad that names no icon takes the default one.
    Guid expected{};
    ASSERT_TRUE(GuidFromStr(QL_SQUAD_DEFAULT_ICON, &expected));
    EXPECT_TRUE(GuidEqual(QlSquadIconGuid(Guid{}), expected));
    Guid named{};
    named.data1 = 7;
    EXPECT_TRUE(GuidEqual(QlSquadIconGuid(named), named));
}

class QlSquadIconTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
    }
    static const void* Record(uint32_t type, uint32_t uid) {
        const uint32_t at = ContentArenaAlloc(ContentSchema::RECORD_HEADER_BYTES);
        BytesStoreLe32(ContentArenaRange(at + ContentSchema::RECORD_TYPE, 4), type);
        BytesStoreLe32(ContentArenaRange(at + ContentSchema::RECORD_UID, 4), uid);
        return ContentArenaRange(at, ContentSchema::RECORD_HEADER_BYTES);
    }
};

// The server names the squad's icon: a record that is no icon (or none)
// gives the default icon, and without a default icon nothing is sent for it.
TEST_F(QlSquadIconTest, ARecordThatIsNoIconGivesTheDefaultIcon) {
    const void* icon = Record(QL_SQUAD_CONTENT_TYPE_ICON, 5);
    const void* fallback = Record(QL_SQUAD_CONTENT_TYPE_ICON, 9);
    const void* item = Record(25, 7);
    EXPECT_EQ(QlSquadIconChoose(icon, fallback), icon);
    EXPECT_EQ(QlSquadIconChoose(item, fallback), fallback);
    EXPECT_EQ(QlSquadIconChoose(nullptr, fallback), fallback);
    EXPECT_EQ(QlSquadIconChoose(item, item), nullptr);
    EXPECT_EQ(QlSquadIconValue(QlSquadIconChoose(item, fallback)), 9u);
    EXPECT_EQ(QlSquadIconValue(nullptr), 0u);
}

QlPartyFacts g_party;
QlSquadFacts g_squad;
std::vector<std::pair<uint32_t, std::u16string>> g_requests;
unsigned g_squadReads = 0;

class QlPartyFrameTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_party = QlPartyFacts{};
        g_party.hasUser = true;
        g_squad = QlSquadFacts{};
        g_requests.clear();
        QlPartySetFactsHook([](QlPartyFacts* facts) { *facts = g_party; });
        QlSquadSetFactsHook([](QlSquadFacts* facts) {
            *facts = g_squad;
            ++g_squadReads;
        });
        PromptManagerGet()->SetDisplay(nullptr);
        PromptServices services;
        services.userAction = [](uint32_t kind, const PromptUserRef& user) {
            g_requests.emplace_back(kind, user.HasUserId() ? u"#id" : std::u16string(user.name));
        };
        PromptManagerGet()->SetServices(services);
        m_button = FrameCreate(m_parent, 0x30, 20, QlButtonPartyProc, nullptr);
        FrameSetPosSize(m_button, Coord2f{0, 300}, Coord2f{QL_PARTY_WIDTH, QL_PARTY_HEIGHT});
        Update();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_button);
        QlPartySetFactsHook(nullptr);
        QlSquadSetFactsHook(nullptr);
        PromptManagerGet()->SetServices({});
        UiCtlTest::TearDown();
    }
    CQlButtonParty* Button() const { return QlButtonPartyGet(m_button); }
    CQlPartyPopup* Open() {
        Button()->Toggle();
        Update();
        const uint32_t dialog = Button()->GetPopup();
        const uint32_t page = dialog ? CtlDialogGetPageFrame(dialog) : 0;
        return page ? static_cast<CQlPartyPopup*>(FrameGetInstance(page)) : nullptr;
    }
    uint32_t m_button = 0;
};

TEST_F(QlPartyFrameTest, ThePopupOpensBesideTheButtonAndEnterClosesOrInvites) {
    CQlPartyPopup* popup = Open();
    ASSERT_TRUE(popup);
    const uint32_t icon = FrameGetChild(m_button, QL_PARTY_CHILD_ICON);
    EXPECT_FALSE(FrameIsEnabled(icon));
    // To the right of the button, the tops aligned (in the button's frame).
    const Rect2f dialog = FrameGetRect(Button()->GetPopup());
    EXPECT_FLOAT_EQ(dialog.x0, QL_PARTY_WIDTH);
    EXPECT_FLOAT_EQ(dialog.y1, QL_PARTY_HEIGHT);
    EXPECT_GT(dialog.y1 - dialog.y0, QL_PARTY_HEIGHT);
    // Enter in an empty field closes the popup and gives the icon back.
    popup->Enter();
    Update();
    EXPECT_FALSE(Button()->GetPopup());
    EXPECT_TRUE(FrameIsEnabled(icon));
    EXPECT_TRUE(g_requests.empty());

    // With a name, enter invites (prompt kind 6) and closes.
    popup = Open();
    ASSERT_TRUE(popup);
    CtlEditSetText(FrameGetChild(popup->m_frameId, QL_POPUP_CHILD_NAME), u"Orrin");
    popup->Enter();
    Update();
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].first, uint32_t{PROMPT_USER_6});
    EXPECT_EQ(g_requests[0].second, u"vl2cn:Orrin");
    EXPECT_FALSE(Button()->GetPopup());

    // Invited only (role 3): invite is off, so enter does nothing and the
    // popup stays.
    g_party = InParty(3);
    popup = Open();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(popup->m_frameId, QL_POPUP_CHILD_INVITE)));
    CtlEditSetText(FrameGetChild(popup->m_frameId, QL_POPUP_CHILD_NAME), u"Orrin");
    popup->Enter();
    Update();
    EXPECT_EQ(g_requests.size(), 1u);
    EXPECT_TRUE(Button()->GetPopup());
    // Leave asks kind 9; a second click on the icon would close it too.
    popup->Leave();
    Update();
    ASSERT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(g_requests[1].first, uint32_t{PROMPT_ACTION_9});
}

TEST_F(QlPartyFrameTest, ASelectedPlayerIsInvitedAndASquadHidesTheActions) {
    StrCopy(g_party.targetName, u"Tamsin", QL_POPUP_NAME_CHARS);
    g_party.targetAccount.data1 = 0x99;
    CQlPartyPopup* popup = Open();
    ASSERT_TRUE(popup);
    popup->Invite();
    Update();
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].second, u"#id");

    g_party = InParty(4);
    g_party.inSquad = true;
    g_squad = Squad(false, 3);
    popup = Open();
    ASSERT_TRUE(popup);
    for (uint32_t code : {QL_POPUP_CHILD_INVITE, QL_POPUP_CHILD_JOIN, QL_POPUP_CHILD_LEAVE, QL_POPUP_CHILD_NAME,
                          QL_POPUP_CHILD_MENTOR})
        EXPECT_FALSE(FrameIsShown(FrameGetChild(popup->m_frameId, code))) << code;
    CQlPartySquadPanel* squad = QlPartySquadPanelGet(FrameGetChild(popup->m_frameId, QL_POPUP_CHILD_SQUAD));
    ASSERT_TRUE(squad);
    EXPECT_EQ(squad->GetMode(), uint32_t{QL_SQUAD_MODE_MEMBER});
    EXPECT_TRUE(FrameIsShown(FrameGetChild(squad->m_frameId, QL_SQUAD_CHILD_LEAVE)));
    // The commander takes over: the section rebuilds into its settings.
    g_squad = Squad(true, 3);
    squad->Update();
    EXPECT_EQ(squad->GetMode(), uint32_t{QL_SQUAD_MODE_COMMANDER});
    EXPECT_TRUE(FrameIsShown(FrameGetChild(squad->m_frameId, QL_SQUAD_CHILD_SIZE)));
    // Without a squad of the game server's kind the subgroup menu has no
    // entry and is gone at once.
    EXPECT_EQ(squad->OpenSubgroupMenu(Coord2f{20, 20}), 0u);
    EXPECT_FALSE(FrameGetChild(squad->m_frameId, QL_SQUAD_CHILD_SUBGROUP_MENU));
}

constexpr char PARTY_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char PARTY_MATE_ID[] = "07000000-0000-0000-0000-000000000000";

// The popup over the portal model: the squad channel and its members as
// the portal announces them.
class QlPartyPortalTest : public QlPartyFrameTest {
protected:
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] {
            Guid id{};
            GuidFromStr(PARTY_CLIENT_ID, &id);
            return id;
        };
        PortalClientSetContextHooks(hooks);
        QlPartyFrameTest::SetUp();
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
    }
    void TearDown() override {
        QlPartyFrameTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static std::string Member(const char* id, const char* role) {
        return std::string("<User><UserId>") + id + "</UserId><Role>" + role + "</Role></User>";
    }
    void SquadEvent(const std::string& members) {
        std::string xml = "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Members>" +
                          members + "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    // A user's own news of its role in the squad: no full channel update.
    void UserRole(const char* id, const char* role) {
        std::string xml = std::string("<Event><UserId>") + id + "</UserId><UserName>Mate.1234</UserName><Channels>"
                          "<Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type><Role>" + role +
                          "</Role></Channel></Channels></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        PlEventPackUser(parser.Parse(xml.data()), &buffer, 0, 0, &Apply, m_portal);
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    PortalClient::CContext* m_portal = nullptr;
};

TEST_F(QlPartyPortalTest, TheSquadSectionFollowsTheSquadsCommanderComingAndGoing) {
    SquadEvent(Member(PARTY_CLIENT_ID, "member") + Member(PARTY_MATE_ID, "member"));
    ASSERT_TRUE(m_portal->GetClientSquad());
    g_party = InParty(4);
    g_party.inSquad = true;
    ASSERT_TRUE(Open());
    struct Step {
        const char* role;
        bool refreshed;
    };
    // member -> captain touches no commander; -> admin makes one, and the
    // admin's step down unmakes him.
    for (const Step& step : {Step{"captain", false}, Step{"admin", true}, Step{"member", true}}) {
        const unsigned before = g_squadReads;
        UserRole(PARTY_MATE_ID, step.role);
        EXPECT_EQ(g_squadReads > before, step.refreshed) << step.role;
    }
}

class PopupNoticeTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
    }
};

TEST_F(PopupNoticeTest, ASecondNoticeReplacesTheFirstAndLongTextWrapsInsideIt) {
    TArray<char16_t> coded;
    UiLiteral(&coded, u"short");
    const uint32_t first = PopupNoticeCreate(m_parent, 7, 0, coded.Data());
    ASSERT_TRUE(first);
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"wrapping words ";
    UiLiteral(&coded, text.c_str());
    const uint32_t second = PopupNoticeCreate(m_parent, 7, 1, coded.Data());
    ASSERT_TRUE(second);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_EQ(FrameGetChild(m_parent, 7), second);
    const uint32_t page = CtlDialogGetPageFrame(second);
    ASSERT_TRUE(page);
    // A second build leaves the children as they are.
    const uint32_t label = FrameGetChild(page, POPUP_NOTICE_CHILD_TEXT);
    ASSERT_TRUE(label);
    ASSERT_TRUE(FrameGetChild(page, POPUP_NOTICE_CHILD_BUTTON));
    static_cast<CPopupNotice*>(FrameGetInstance(page))->Build(PopupNoticeBuild{0, coded.Data()});
    EXPECT_EQ(FrameGetChild(page, POPUP_NOTICE_CHILD_TEXT), label);
    Decode();
    TArray<char16_t> plain;
    CtlTextGetPlainText(label, &plain);
    EXPECT_EQ(std::u16string(plain.Data()), text);
    const Coord2f size = FrameMeasure(page, Coord2f{2000, 2000});
    EXPECT_FLOAT_EQ(size.x, POPUP_NOTICE_WIDTH);
    const Coord2f line = FrameMeasure(label, Coord2f{20000, 2000});
    const Coord2f wrapped = FrameMeasure(label, Coord2f{273, 2000});
    EXPECT_LE(wrapped.x, 273.0f);
    EXPECT_GT(wrapped.y, 2 * line.y);
    EXPECT_GE(size.y, wrapped.y);
    // Laid out at its width, the text keeps to what the icon and the gap
    // leave: 325 - 32 - 20.
    FrameSetPosSize(second, Coord2f{100, 100}, Coord2f{POPUP_NOTICE_WIDTH + 40, 300});
    Update();
    Update();
    const Rect2f page_ = FrameGetRect(page), textRect = FrameGetRect(label), icon = FrameGetRect(FrameGetChild(page, POPUP_NOTICE_CHILD_ICON));
    EXPECT_LE(textRect.x1 - textRect.x0, 273.0f + 0.01f);
    EXPECT_GE(textRect.x0, icon.x1 + POPUP_NOTICE_GAP - 0.01f);
    EXPECT_LE(textRect.x1, page_.x1 - page_.x0 + 0.01f);
    // The button closes the notice with its dialog.
    FrameNotify(FrameGetChild(page, POPUP_NOTICE_CHILD_BUTTON), 3, 0, nullptr);
    Update();
    EXPECT_FALSE(FrameIsValid(second));
}

}  // namespace

}  // namespace QlPartyTests
