// The contacts widgets: the cells' comparisons and the note's character
// filter (tables); on the portal model, the list's filters and its following
// of the portal's contact news, the text filter (doubled and outer spaces
// among its cases), the name's colours and the note's editing; the header's
// add-by-name input and status selector; the dialog's tabs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Widgets/Contacts/CntCells.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"
#include "Vara/Ui/Widgets/Contacts/CntHeader.h"
#include "Vara/Ui/Widgets/Contacts/CntList.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace cnt_test {

using namespace Ui;

// A null pointer reads as empty text, so callers can pass a name or note straight from the model.
// The 256-byte buffer bounds the result, which suits the short names, notes and filter words used
// here.
std::string Narrow(const char16_t* text) {
    char out[256];
    StrConvertWideToUtf8(out, text ? text : u"", sizeof out);
    return out;
}

// Each row gives two texts and the sign expected of the comparison, with runs of digits read as
// whole numbers: Rook2 sorts before Rook10 because 2 < 10, although the character '2' is greater
// than '1'.
TEST(CntCompareTest, NamesCompareTheirNumbersAsNumbers) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"Rook2", u"Rook10", -1},  // by the numbers, not the characters
        {u"Rook10", u"Rook2", 1},
        {u"Rook7", u"Rook7", 0},
        {u"a7b", u"a7c", -1},       // equal numbers go on after them
        {u"a0x10", u"a15", 1},      // hexadecimal 16 after 15
        {u"a010", u"a9", -1},       // octal 8 before 9
        {u"Ab", u"ab", -1},         // elsewhere by code unit
        {u"Rook", u"Rook2", -1},    // a text ending first is the smaller
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        const int got = CntNaturalCompare(c.a, c.b);
        // Only the sign is compared, reduced to -1, 0 or 1, so the comparison may return a value
        // of any size: a result of -8 would count as -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << Narrow(c.a) << " / " << Narrow(c.b);
    }
}

TEST(CntCompareTest, StatusAndLocationOrders) {
    // The grid's question: does the first row belong after the second.
    EXPECT_TRUE(CntStatusAfter(0, 2)) << "offline after online";
    EXPECT_FALSE(CntStatusAfter(2, 0));
    // Equal rows must answer false. If both orders answered true, a sort would have no consistent
    // place for either row. The lines around it put 3 before 2 and 2 before 0.
    EXPECT_FALSE(CntStatusAfter(2, 2));
    EXPECT_TRUE(CntStatusAfter(2, 3));
    EXPECT_TRUE(CntLocationAfter(u"", u"Mill")) << "an empty location first";
    EXPECT_FALSE(CntLocationAfter(u"Mill", u""));
    EXPECT_FALSE(CntLocationAfter(u"", u""));
    // Locations use the number-aware comparison too: 10 belongs after 2, where plain characters
    // would put "Mill 10" first because '1' is less than '2'.
    EXPECT_TRUE(CntLocationAfter(u"Mill 10", u"Mill 2"));
}

// The filter judges one character by itself and the one before it, with 0 standing for the start
// of the text. A non-zero result accepts. A space needs a letter or digit before it, and a tab
// after a digit passes just as a space would.
TEST(CntCompareTest, TheNoteTakesLettersDigitsAndASpaceOnlyAfterOne) {
    struct Case {
        char16_t ch, prev;
        bool accepted;
    } cases[] = {
        {u'a', 0, true},   {u'7', 0, true},    {u'\u00E9', u' ', true},  // a letter of the supported scripts
        {u' ', 0, false},  // a leading space
        {u' ', u' ', false},  // a second space
        {u' ', u'k', true}, {u'\t', u'4', true}, {u'-', u'a', false}, {u'!', 0, false},
        {0xE001, u'a', false},  // a private-use character
    };
    for (const Case& c : cases)
        EXPECT_EQ(CntNoteFilter(c.ch, c.prev, 0) != 0, c.accepted) << int(c.ch) << " after " << int(c.prev);
}

// ---- on the portal model ----

constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char ILSE_ID[] = "70000000-0000-0000-0000-000000000001";
constexpr char FENN_ID[] = "70000000-0000-0000-0000-000000000002";
constexpr char ROOK_ID[] = "70000000-0000-0000-0000-000000000003";
constexpr char WREN_ID[] = "70000000-0000-0000-0000-000000000004";

// The text must be a well-formed id, since nothing here checks the outcome of the parse.
Guid IdOf(const char* text) {
    Guid guid{};
    GuidFromStr(text, &guid);
    return guid;
}

// The requests the portal model sends, as text.
class CRequests final : public PortalClient::IPlCliPortalRequests {
public:
    // The requests with empty bodies leave no trace in sent. A test that expects sent to be empty
    // or to hold an exact list therefore says nothing about these calls.
    void ChannelMember(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&,
                       uint32_t) override {}
    void ChannelInvite(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&,
                       const PortalClient::PlUserRef&) override {}
    void ChannelJoinExisting(uint32_t, const PortalClient::PortalChannelRef&, uint32_t,
                             const PortalClient::PlUserRef&) override {}
    void ChannelSetRole(uint32_t, const char16_t*, const Guid&, uint32_t) override {}
    void SetStatus(uint32_t, const Guid&, uint32_t status) override { sent.push_back("status " + std::to_string(status)); }
    // A target without a name is written as empty text, which leaves the entry ending in a space.
    // The add input's requests carry a leading colon in the name, as in "relation 8 :Bram.7000".
    void ContactRelation(uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef& target,
                         uint32_t relation) override {
        sent.push_back("relation " + std::to_string(relation) + " " + Narrow(target.name ? target.name : u""));
    }
    // The target is written by its id here, not by name, and the quotes make an empty note
    // visible: clearing Fenn's note is recorded as her id followed by ''.
    void ContactData(uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef& target,
                     const char16_t* note) override {
        char id[40];
        GuidToStr(target.id, id, sizeof id);
        sent.push_back(std::string("note ") + id + " '" + Narrow(note) + "'");
    }
    void GroupInvite(uint32_t, const Guid&, const PortalClient::PlUserRef&, uint32_t) override {}
    void GroupRoleData(uint32_t, const Guid&, const char16_t*, const char16_t*, uint32_t, uint32_t) override {}
    // Entries stand in the order the requests were made, so comparing the whole vector checks
    // their number and order as well as their text.
    std::vector<std::string> sent;
};
// The context hooks hold a plain pointer to this object, so it has to outlive each fixture. Being
// shared by the tests, it keeps its entries until SetUp clears them.
CRequests g_requests;

// The relation is raw XML placed inside the Relation element, for example <Follow/><Follower/>,
// and an empty string gives an element with no relation, which is how a test takes a contact away.
// Nothing is escaped, so names and notes must not contain markup characters such as < or &.
std::string Contact(const char* id, const char* name, const char* relation, const char* note = "") {
    return std::string("<User><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Relation>" + relation +
           "</Relation><Nickname>" + note + "</Nickname></User>";
}

// The fixture drives the real client context. A test describes a user as event XML, Event packs
// it, Apply hands the resulting pieces to the context, and the widgets created under m_parent
// react. What the model wants to send back ends up in g_requests instead of on a network.
class CntPortalTest : public UiCtlTest {
protected:
    // The hooks go in before any event, because clientUserId supplies the id under which the
    // events describe the client itself. A failed ASSERT in here ends SetUp, and gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return IdOf(CLIENT_ID); };
        hooks.requests = &g_requests;
        PortalClientSetContextHooks(hooks);
        UiCtlTest::SetUp();
        // Cleared after the base has started, so neither an earlier test's entries nor anything
        // recorded during start-up can count against the test.
        g_requests.sent.clear();
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        // Ilse and Fenn friends (Fenn with a note), Rook a follower, Wren blocked.
        Contacts(Contact(ILSE_ID, "Ilse.4821", "<Follow/><Follower/>") +
                 Contact(FENN_ID, "Fenn.1002", "<Follow/>", "old guild") + Contact(ROOK_ID, "Rook.5678", "<Follower/>") +
                 Contact(WREN_ID, "Wren.1234", "<Block/>"));
        // This has to follow the contacts event, which is what first tells the model about the
        // client's own user; the assertion below checks that the client user was found.
        m_portal->ResolveClientObjects();
        ASSERT_NE(m_portal->GetClientUser(), nullptr);
        // Ilse and Rook alone get a status. Fenn and Wren are known just as contacts, and the
        // tests rely on Fenn being offline until an event says otherwise.
        Status(ILSE_ID, "Ilse.4821", "online");
        Status(ROOK_ID, "Rook.5678", "away");
    }
    // The base is torn down while this fixture's hooks are still in place. Putting the glue's
    // hooks back afterwards keeps later suites from sending their requests into g_requests.
    void TearDown() override {
        UiCtlTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // RapidXml parses in place and so wants writable text, hence the cast. The callers pass
    // strings built for this one call, so nobody reads the text again after the parse. The model
    // has been updated by the time this returns, which lets tests check the widgets on the next
    // line.
    void Event(const std::string& xml) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        PlEventPackUser(parser.Parse(const_cast<char*>(xml.c_str())), &buffer, 0, 0, &Apply, m_portal);
    }
    // Contacts travel in an event about the client, not about the contact. Each call therefore
    // also reports the client as Hero and online, which matters to a test that has set another
    // status for the client before.
    void Contacts(const std::string& users) {
        Event(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online</Status>"
              "<Contacts>" + users + "</Contacts></Event>");
    }
    // The event is about the named user and has no Contacts element, so it brings news of the user
    // and not of the relation. The extra text is raw XML set after the status, used for channel
    // membership.
    void Status(const char* id, const char* name, const char* status, const std::string& more = "") {
        Event(std::string("<Event><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Status>" + status +
              "</Status>" + more + "</Event>");
    }
    // The reply is twelve bytes: the transaction id in the first four, copied in the machine's
    // byte order, and zeros in the rest. Passing the id that CntAddByNamePending returned is what
    // ties the reply to the waiting input.
    void Reply(uint32_t transactionId) {
        uint8_t payload[12] = {};
        std::memcpy(payload, &transactionId, 4);
        m_portal->OnPortalNetEvent(NET_EVENT_PORTAL_REPLY, payload, sizeof payload);
    }
    // Static, so that it can be handed to PlEventPackUser as a plain function pointer; the user
    // argument is the context that Event passes along with it. The fixed part and the trailing
    // bytes are joined into one payload because OnPortalNetEvent takes a single block.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // The code is the list's child code under m_parent. A test that opens several lists at once
    // gives each its own, as the filter test does with 20, 21 and 22.
    uint32_t List(uint32_t filter, uint32_t code = 20) {
        const uint32_t list = FrameCreate(m_parent, 0, code, CntListProc, nullptr);
        CntListSetFilter(list, filter);
        FrameSetPosSize(list, Coord2f{0, 0}, Coord2f{800, 400});
        return list;
    }
    // True for a row the list has, even while the text filter hides it. Use Shown to ask about
    // visibility.
    bool Holds(uint32_t list, const char* id) { return CntListFindRow(list, IdOf(id)) != CTL_GRID_VIEW_NO_ROW; }
    // The visibility is read from the row's frame, which is reached as the parent of the cell in
    // column 0. The row is tested first, so a contact that is not in the list answers false
    // without asking the grid for a cell.
    bool Shown(uint32_t list, const char* id) {
        const uint32_t row = CntListFindRow(list, IdOf(id));
        const CtlGridView* grid = CtlGridViewGet(FrameGetChild(list, CNT_LIST_CHILD_GRID));
        return row != CTL_GRID_VIEW_NO_ROW && FrameIsShown(FrameGetParent(grid->GetColumnFrame(row, 0)));
    }
    // Returns 0 when the contact has no row, so a frame id of 0 means no cell.
    uint32_t Cell(uint32_t list, const char* id, uint32_t column) {
        const uint32_t row = CntListFindRow(list, IdOf(id));
        return row == CTL_GRID_VIEW_NO_ROW ? 0
                                           : CtlGridViewGet(FrameGetChild(list, CNT_LIST_CHILD_GRID))->GetColumnFrame(row, column);
    }
    // The grid's rows in their order, by the names their cells show.
    std::vector<std::string> Order(uint32_t list) {
        const CtlGridView* grid = CtlGridViewGet(FrameGetChild(list, CNT_LIST_CHILD_GRID));
        std::vector<std::string> names;
        // CTL_GRID_VIEW_NO_ROW serves at both ends: passed in, it asks for the first row, and
        // returned, it ends the walk.
        for (uint32_t row = grid->GetNextRow(CTL_GRID_VIEW_NO_ROW); row != CTL_GRID_VIEW_NO_ROW; row = grid->GetNextRow(row)) {
            names.push_back(Narrow(CntCellGet(grid->GetColumnFrame(row, CNT_COLUMN_NAME))->SortText()));
        }
        return names;
    }

    PortalClient::CContext* m_portal = nullptr;
};

// All three lists exist before the relations change, so the second half tests that open lists
// follow the portal's events, not that a newly created list is filled correctly.
TEST_F(CntPortalTest, EachFilterListsItsContactsAndAStateChangeMovesARowBetweenLists) {
    const uint32_t friends = List(CNT_LIST_FRIENDS, 20);
    const uint32_t followers = List(CNT_LIST_FOLLOWERS, 21);
    const uint32_t blocked = List(CNT_LIST_BLOCKED, 22);
    EXPECT_TRUE(Holds(friends, ILSE_ID) && Holds(friends, FENN_ID));
    EXPECT_FALSE(Holds(friends, ROOK_ID) || Holds(friends, WREN_ID));
    EXPECT_TRUE(Holds(followers, ROOK_ID) && !Holds(followers, ILSE_ID));
    EXPECT_TRUE(Holds(blocked, WREN_ID) && !Holds(blocked, ROOK_ID));
    // The client follows Rook back (4 to 6): the followers lose him, the friends gain him.
    Contacts(Contact(ROOK_ID, "Rook.5678", "<Follow/><Follower/>"));
    EXPECT_FALSE(Holds(followers, ROOK_ID));
    EXPECT_TRUE(Holds(friends, ROOK_ID));
    // The portal removes Wren: the row goes at once.
    Contacts(Contact(WREN_ID, "Wren.1234", ""));
    EXPECT_FALSE(Holds(blocked, WREN_ID));
}

TEST_F(CntPortalTest, TheTextFilterNeedsEveryWordInTheNoteOrTheNamesAndSkipsEmptyWords) {
    const uint32_t friends = List(CNT_LIST_FRIENDS);
    struct Case {
        const char16_t* text;
        bool ilse, fenn;
    } cases[] = {
        {u"", true, true},
        {u"ilse", true, false},           // the name, ignoring case
        {u"old guild", false, true},      // two words, both in the note
        {u"old ilse", false, false},      // each word must match
        {u"fenn guild", false, true},     // one in the name, one in the note
        {u"  ilse  ", true, false},       // leading, trailing and doubled spaces make no word
        {u"ilse  4821", true, false},
        {u" ", true, true},
    };
    // The cases share one list and each text replaces the one before. As "old ilse" hides both
    // rows and the next case shows Fenn again, the run also proves that a hidden row comes back.
    for (const Case& c : cases) {
        // "ilse  4821" splits into "ilse" and "4821", both found in Ilse.4821. For "old ilse", the
        // first word is only in Fenn's note and the second only in Ilse's name, so neither contact
        // has both.
        CntListSetTextFilter(friends, c.text);
        EXPECT_EQ(Shown(friends, ILSE_ID), c.ilse) << Narrow(c.text);
        EXPECT_EQ(Shown(friends, FENN_ID), c.fenn) << Narrow(c.text);
    }
    // Rows held stay held: filtering only hides them.
    EXPECT_TRUE(Holds(friends, ILSE_ID) && Holds(friends, FENN_ID));
}

TEST_F(CntPortalTest, TheNameIsGreyOfflineAndBlueInTheClientsParty) {
    // The contact pointers are fetched once and fenn is used again after the party events, so the
    // last check also depends on the contact being updated in place.
    const PortalClient::CContact* fenn = m_portal->FindContact(IdOf(FENN_ID));
    const PortalClient::CContact* ilse = m_portal->FindContact(IdOf(ILSE_ID));
    const PortalClient::CContact* wren = m_portal->FindContact(IdOf(WREN_ID));
    ASSERT_TRUE(fenn && ilse && wren);
    EXPECT_EQ(CntNameColor(*m_portal, *fenn), CNT_NAME_COLOR_DIM) << "an offline friend";
    EXPECT_EQ(CntNameColor(*m_portal, *ilse), CNT_NAME_COLOR_NONE) << "an online friend";
    EXPECT_EQ(CntNameColor(*m_portal, *wren), CNT_NAME_COLOR_DIM) << "blocked";
    // Fenn joins the client's party.
    const std::string party = "<NewBeginning/><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                              "<Role>member</Role></Channel></Channels>";
    // Both events name the same channel, vl2cn:party. The client's own event gives the client a
    // party, and Fenn's event then puts Fenn in it.
    Event(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online</Status>" +
          party + "</Event>");
    // Fenn stays offline on purpose: the colour below must be the party's, which shows that
    // membership wins over the grey of an offline friend.
    Status(FENN_ID, "Fenn.1002", "offline", party);
    ASSERT_NE(m_portal->GetClientParty(), nullptr);
    EXPECT_EQ(CntNameColor(*m_portal, *fenn), CNT_NAME_COLOR_PARTY);
}

TEST_F(CntPortalTest, GoingLookingForGroupShowsTheCellAndResortsTheRows) {
    Status(FENN_ID, "Fenn.1002", "online");
    const uint32_t friends = List(CNT_LIST_FRIENDS);
    // The cell's frame is kept from before the event and read again after it, so the test relies
    // on sorting to move rows without rebuilding their cells.
    const uint32_t ilseLfg = Cell(friends, ILSE_ID, CNT_COLUMN_LFG);
    EXPECT_EQ(CntCellGet(ilseLfg)->SortValue(), 0);
    // Sorted by the group-finding column, then Ilse looks for a group.
    CtlGridViewGet(FrameGetChild(friends, CNT_LIST_CHILD_GRID))->SortByColumn(CNT_COLUMN_LFG, false);
    // Taken while both friends have the value 0 in this column, as the order to compare with once
    // Ilse's value becomes 1.
    const std::vector<std::string> before = Order(friends);
    Event(std::string("<Event><UserId>") + ILSE_ID + "</UserId><UserName>Ilse.4821</UserName><Status>online</Status>"
          "<AppData><LFG scope='vl2cn'>1</LFG></AppData></Event>");
    // The event still says online; it is the LFG entry in the application data that turns the
    // model's status into looking for group. Without this the cell checks below would have nothing
    // to show.
    ASSERT_EQ(m_portal->FindUser(IdOf(ILSE_ID))->GetStatus(), PORTAL_STATUS_LFG);
    EXPECT_EQ(CntCellGet(ilseLfg)->SortValue(), 1);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(ilseLfg, 0))) << "the group-finding mark";
    EXPECT_EQ(Order(friends).back(), "Ilse.4821") << "re-sorted: looking for a group after the others";
    // Guards the check above: had Ilse been last from the start, finding her last afterwards would
    // prove no re-sort.
    EXPECT_NE(Order(friends), before);
}

TEST_F(CntPortalTest, TheNoteEditSendsWhatIsTypedAndAnEmptyNoteToo) {
    const uint32_t friends = List(CNT_LIST_FRIENDS);
    const uint32_t name = Cell(friends, FENN_ID, CNT_COLUMN_NAME);
    CntListBeginEditNote(friends, IdOf(FENN_ID));
    // The edit box exists only while a note is being edited. It is a child of the name cell from
    // the begin call until Enter, after which the same lookup gives 0.
    uint32_t edit = FrameGetChild(name, CNT_NAME_CHILD_EDIT);
    ASSERT_NE(edit, 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(name, CNT_NAME_CHILD_TEXT))) << "the name hides under the box";
    CtlEditSetText(edit, u"mill road");
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    EXPECT_EQ(FrameGetChild(name, CNT_NAME_CHILD_EDIT), 0u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(name, CNT_NAME_CHILD_TEXT)));
    CntListBeginEditNote(friends, IdOf(FENN_ID));
    // The first box is gone after Enter, so its frame id is stale and the new box has to be looked
    // up.
    edit = FrameGetChild(name, CNT_NAME_CHILD_EDIT);
    ASSERT_NE(edit, 0u);
    CtlEditSetText(edit, u"");
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    // Both edits must arrive, in order. An empty note is a request like any other, unlike an empty
    // add-by-name box, which sends nothing.
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{std::string("note ") + FENN_ID + " 'mill road'",
                                                         std::string("note ") + FENN_ID + " ''"}));
}

TEST_F(CntPortalTest, TheAddInputSendsOnceAtATimeAndAnEmptyBoxSendsNothing) {
    const uint32_t header = FrameCreate(m_parent, 0, 30, CntHeaderProc, nullptr);
    const uint32_t add = FrameGetChild(header, CNT_HEADER_CHILD_ADD);
    const uint32_t edit = FrameGetChild(add, CNT_ADD_CHILD_EDIT);
    const uint32_t button = FrameGetChild(add, CNT_ADD_CHILD_BUTTON);
    EXPECT_FALSE(FrameIsEnabled(button));
    // The notification is delivered directly, bypassing the disabled button, so the input itself
    // has to refuse an empty box.
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(g_requests.sent.empty()) << "an empty box sends nothing";
    EXPECT_FALSE(FrameIsEnabled(button));
    CtlEditSetText(edit, u"Bram.7000");
    // The test sends the change notification itself after setting the text; the button's state is
    // expected to follow from it.
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    // Non-zero while a request is out, and it is the transaction id that Reply needs to answer it.
    const uint32_t pending = CntAddByNamePending(add);
    EXPECT_NE(pending, 0u);
    EXPECT_EQ(CtlEditGetTextLength(edit), 0u) << "the box empties";
    // A second click while the request is out is ignored.
    CtlEditSetText(edit, u"Bram.7000");
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    // One entry after two clicks: the second came before the reply. Comparing the whole list
    // catches a duplicate that looking at the last entry would miss.
    EXPECT_EQ(g_requests.sent, std::vector<std::string>{"relation 8 :Bram.7000"});
    Reply(pending);
    EXPECT_EQ(CntAddByNamePending(add), 0u);
    // The button is usable again because the box still holds the text set before the ignored
    // click, and there is no request out any more.
    EXPECT_TRUE(FrameIsEnabled(button));
    // On the block tab the same input blocks; Enter sends as the button
    // does and hands the keys back.
    CntHeaderSetAddMode(header, true);
    // Focus goes to the inner edit when the box has one, else to the box itself, so that the focus
    // check at the end starts from a state where the input really has the keys.
    const uint32_t inner = FrameGetChild(edit, CTL_EDIT_BOX_CHILD_EDIT);
    FrameSetFocus(inner ? inner : edit);
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    // The name is the one left over from the ignored second click, which did not empty the box.
    // Only the relation differs from the add: 4 in block mode, 8 otherwise.
    EXPECT_EQ(g_requests.sent.back(), "relation 4 :Bram.7000");
    // Zero means that no frame has the focus any longer.
    EXPECT_EQ(FrameGetFocus(), 0u);
}

TEST_F(CntPortalTest, TheStatusSelectorShowsLookingForGroupAsOnline) {
    Event(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>online</Status>"
          "<AppData><LFG scope='vl2cn'>1</LFG></AppData></Event>");
    // Makes sure the model really holds looking for group; otherwise the selector's answer of
    // online would prove nothing about the mapping.
    ASSERT_EQ(m_portal->GetClientUser()->GetStatus(), PORTAL_STATUS_LFG);
    const uint32_t header = FrameCreate(m_parent, 0, 30, CntHeaderProc, nullptr);
    const uint32_t selector = FrameGetChild(header, CNT_HEADER_CHILD_STATUS);
    EXPECT_EQ(CntStatusSelectorGetSelected(selector), int32_t{PORTAL_STATUS_ONLINE});
    Event(std::string("<Event><UserId>") + CLIENT_ID + "</UserId><UserName>Hero</UserName><Status>away</Status>"
          "</Event>");
    EXPECT_EQ(CntStatusSelectorGetSelected(selector), int32_t{PORTAL_STATUS_AWAY}) << "it follows the portal";
    // Following the portal must not look like a choice by the player. If it did, each status event
    // would send a request straight back.
    EXPECT_TRUE(g_requests.sent.empty()) << "and sends nothing for it";
    // The player's choices in the popup: online, then invisible (the
    // portal's status words: online 0, offline 1).
    const uint32_t list = FrameGetChild(selector, CNT_STATUS_CHILD_LIST);
    // Setting the selection and then notifying stands for the player's pick. Each pick must give
    // exactly one request, checked in order after the loop.
    for (int32_t status : {int32_t{PORTAL_STATUS_ONLINE}, int32_t{PORTAL_STATUS_OFFLINE}}) {
        CtlDropListSetSelection(list, status);
        FrameNotify(list, CTL_DROP_LIST_NOTIFY_SELECTION, 1, nullptr);
    }
    EXPECT_EQ(g_requests.sent, (std::vector<std::string>{"status 0", "status 1"}));
}

// Adds the contacts dialog on top of the same portal contacts. Tests use two frames: m_dialog for
// selecting and counting tabs, and the page returned by Open for the content and its children.
class CntDialogTest : public CntPortalTest {
protected:
    void TearDown() override {
        // The dialog's hooks outlive a test, so they are emptied before the rest is taken down;
        // otherwise the next test would open with this one's group-finding rules.
        CntDialogSetHooks({});
        CntPortalTest::TearDown();
    }
    uint32_t Open() {
        m_dialog = CtlDialogCreate(m_parent, CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 40, 0, CntDialogProc,
                                   nullptr);
        return CtlDialogGetPageFrame(m_dialog);
    }
    uint32_t m_dialog = 0;
};

TEST_F(CntDialogTest, TheBlockTabKeepsTheHeaderAndTurnsItsInputToBlocking) {
    const uint32_t page = Open();
    ASSERT_EQ(CntDialogGetTab(page), uint32_t{CNT_TAB_FRIENDS});
    EXPECT_EQ(CtlDialogGetTabCount(m_dialog), 4u) << "group finding listed, dimmed without its answer";
    const uint32_t header = FrameGetChild(page, CNT_DIALOG_CHILD_HEADER);
    ASSERT_NE(header, 0u);
    EXPECT_EQ(CntListGetFilter(FrameGetChild(page, CNT_DIALOG_CHILD_BODY)), uint32_t{CNT_LIST_FRIENDS});
    CtlDialogSelectTab(m_dialog, CNT_TAB_BLOCKED);
    // Comparing frame ids shows that the header survived the tab change and was not rebuilt. The
    // body is looked up anew after each change, so the test does not depend on whether its frame
    // stays the same.
    EXPECT_EQ(FrameGetChild(page, CNT_DIALOG_CHILD_HEADER), header) << "the same header";
    EXPECT_EQ(CntListGetFilter(FrameGetChild(page, CNT_DIALOG_CHILD_BODY)), uint32_t{CNT_LIST_BLOCKED});
    EXPECT_TRUE(CntAddByNameIsBlockMode(FrameGetChild(header, CNT_HEADER_CHILD_ADD)));
    CtlDialogSelectTab(m_dialog, CNT_TAB_FOLLOWERS);
    // Leaving the block tab must switch the input back, or a name typed on another tab would be
    // blocked instead of added.
    EXPECT_FALSE(CntAddByNameIsBlockMode(FrameGetChild(header, CNT_HEADER_CHILD_ADD)));
    // What is typed in the input filters the list.
    const uint32_t add = FrameGetChild(header, CNT_HEADER_CHILD_ADD);
    CtlEditSetText(FrameGetChild(add, CNT_ADD_CHILD_EDIT), u"nobody");
    FrameNotify(FrameGetChild(add, CNT_ADD_CHILD_EDIT), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_FALSE(Shown(FrameGetChild(page, CNT_DIALOG_CHILD_BODY), ROOK_ID));
}

TEST_F(CntDialogTest, GroupFindingFollowsTheRestrictionAndTheProgression) {
    // Static, so that the hook's lambda can read it without a capture and the test can change the
    // answer while the hooks are installed.
    static bool restricted = true;
    CntDialogHooks hooks;
    hooks.levelRestricted = [] { return restricted; };
    hooks.groupFindingAllowed = [] { return true; };
    hooks.groupFindingPanel = UiTestPageProc;
    CntDialogSetHooks(hooks);
    // A static keeps its value between runs in one process, and the test leaves it false, so a
    // repeated run needs it set again before the dialog opens.
    restricted = true;
    const uint32_t page = Open();
    EXPECT_EQ(CtlDialogGetTabCount(m_dialog), 3u) << "below level 20: no group-finding tab";
    CntDialogPageOp(page, 1, 0, 0);
    EXPECT_EQ(CntDialogGetTab(page), uint32_t{CNT_TAB_FRIENDS}) << "not opened while not allowed";
    restricted = false;
    // Nothing announces the changed flag, so the page is told to look again; the tab count then
    // goes from 3 to 4.
    CntDialogRefresh(page);
    EXPECT_EQ(CtlDialogGetTabCount(m_dialog), 4u);
    CntDialogPageOp(page, 1, 0, 0);
    ASSERT_EQ(CntDialogGetTab(page), uint32_t{CNT_TAB_GROUP_FINDING});
    EXPECT_EQ(FrameGetChild(page, CNT_DIALOG_CHILD_HEADER), 0u) << "the group-finding host alone";
    EXPECT_NE(FrameGetChild(FrameGetChild(page, CNT_DIALOG_CHILD_BODY), 0), 0u) << "the panel in its host";
    // A level change while group finding is open goes back to the friends.
    CntDialogRefresh(page);
    // The restriction is still off here and group finding still allowed, so it is the refresh
    // itself that leaves the tab. The header, missing while group finding was open, returns with
    // the friends.
    EXPECT_EQ(CntDialogGetTab(page), uint32_t{CNT_TAB_FRIENDS});
    EXPECT_NE(FrameGetChild(page, CNT_DIALOG_CHILD_HEADER), 0u);
    // Shrinking stops at the minimum.
    float size[2] = {100, 100};
    // The same array is both the proposed size and the answer. A proposal of 100 by 100 comes back
    // raised to the dialog's minimum in each direction.
    FrameSendMsg(page, CTL_DIALOG_PAGE_MEASURE, size, size);
    EXPECT_EQ(size[0], CNT_DIALOG_MIN_WIDTH);
    EXPECT_EQ(size[1], CNT_DIALOG_MIN_HEIGHT);
}

// The tray's contacts button counts the friends online (Ilse; Fenn is a
// friend offline, Rook an away follower) and follows their status.
TEST_F(CntPortalTest, TheTraysContactsButtonCountsTheFriendsOnline) {
    const uint32_t frame = FrameCreate(m_parent, 0x30, 2, Ui::QlButtonContactsProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{32, 32});
    Update();
    auto* button = static_cast<Ui::CQlButtonContacts*>(FrameGetInstance(frame));
    ASSERT_TRUE(button && button->GetBadge());
    EXPECT_EQ(button->GetOnlineFriends(), 1u);
    EXPECT_TRUE(FrameIsShown(button->GetBadge()));
    EXPECT_TRUE(FrameIsEnabled(button->GetIcon())) << "the portal has its client user";
    Status(FENN_ID, "Fenn.1002", "online");
    EXPECT_EQ(button->GetOnlineFriends(), 2u);
    Status(ROOK_ID, "Rook.5678", "online");
    EXPECT_EQ(button->GetOnlineFriends(), 2u) << "a follower is no friend";
    Status(ILSE_ID, "Ilse.4821", "offline");
    Status(FENN_ID, "Fenn.1002", "away");
    // Ilse is offline and Fenn away, so away does not count as online. Rook is still online at
    // this point and still leaves the count at 0, being a follower.
    EXPECT_EQ(button->GetOnlineFriends(), 0u);
    EXPECT_FALSE(FrameIsShown(button->GetBadge()));
    FrameDestroy(frame);
}

}  // namespace cnt_test
