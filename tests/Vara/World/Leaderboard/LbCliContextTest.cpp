// The leaderboard context over the game server's messages and the portal
// model: the ladder queries each board type makes, the board answers the
// model hands back (only the newest request's counts), the per-member
// values, and the messages about boards the content does not define.

#include "Vara/World/Leaderboard/LbCliContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace LbClient {
namespace {

// Drives the leaderboard context from both of its inputs, server messages and portal answers, and
// watches what leaves it. Requests end in a recorder that keeps each ladder query with its id. A
// test passes that id back as the tag of an answer, which travels through the portal's event
// packer and model before the context tells the board recorder. This user id is shared by the hook
// that names the client user, the user record one test delivers and the focus expected for
// personal boards, so they have to agree.
constexpr char LB_USER[] = "C0000000-0000-0000-0000-0000000000AA";

struct LadderSent {
    // The id ties an answer to its request: tests give it to Answer as the tag.
    uint32_t id;
    Guid board;
    std::string target, body;
};

// Only SendLadder records anything. The other overrides are empty because the interface requires
// them and these tests don't look at them.
class CLadderRequests final : public PortalClient::IPlCliAccountRequests {
public:
    void SendRecord(uint32_t, CInetMsgOut*) override {}
    void SendAccountRecord(uint32_t, const Guid&, CInetMsgOut*) override {}
    void ResendMail(uint32_t) override {}
    void ChangeLoginName(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) override {}
    void PhoneRegisterStart(uint32_t, const char16_t*, uint32_t) override {}
    void PhoneRegisterFinish(uint32_t, const char16_t*) override {}
    void GetOwnUserInfo() override {}
    void GetLoginInfo(uint32_t) override {}
    void PurchaseStoreItem(uint32_t, const Guid&, const Guid&, uint32_t, uint32_t, uint32_t) override {}
    void QueryStoreItems(uint32_t, uint32_t, bool) override {}
    void QueryStoreItem(uint32_t, const Guid&) override {}
    void ListChannels(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void SetGroupRole(const Guid&, const Guid&, const char16_t*) override {}
    void SendLadder(uint32_t id, const Guid& board, CInetMsgOut* msg) override {
        // The request as written: its header lines, then its body.
        TArray<uint8_t> bytes;
        // The bytes are copied out during the call, so nothing recorded refers to the message
        // afterwards.
        msg->CopyBytes(&bytes);
        const std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
        // The first blank line ends the headers. If there is none, the loop below does not run,
        // the body stays empty and the target gets the whole text.
        const size_t split = text.find("\r\n\r\n");
        std::string body;  // without its line breaks
        // Starts 4 past the split to skip the blank line itself. Dropping line breaks lets a test
        // search for a run of tags without knowing where the writer broke the lines.
        for (size_t i = split == std::string::npos ? text.size() : split + 4; i < text.size(); ++i)
            if (text[i] != '\n' && text[i] != '\r')
                body += text[i];
        sent.push_back({id, board, text.substr(0, split), body});
    }
    std::vector<LadderSent> sent;
};
// One recorder serves all the tests in the process, so SetUp has to clear it.
CLadderRequests s_ladder;

class CBoardRecorder final : public ILeaderboardContextNotify, public CTestLines {
public:
    void OnBoardReceived(CLeaderboard* board, uint32_t reason) override {
        // Gives lines such as "board 2 reason 0 entries 2". The ladder board is read here, so the
        // context must have taken it over before it notifies.
        lines.push_back("board " + std::to_string(board->GetDefGuid().data1) + " reason " + std::to_string(reason) +
                        " entries " + std::to_string(board->GetLadderBoard()->EntryCount()));
    }
};

void LbCollect(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    // Joins the fixed argument and the trailing bytes into one payload, the form in which the
    // portal context takes an event. The user pointer must be that context.
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}

class LbCliContextTest : public WorldContextTest {
protected:
    // Seeds for guids. The first three get leaderboard definitions, NOT_A_BOARD gets a record of
    // another content type, and UNKNOWN gets no record at all.
    static constexpr uint32_t PERSONAL = 1, GROUP = 2, OTHER = 3, NOT_A_BOARD = 4, UNKNOWN = 5;

    void SetUp() override {
        // A static initialiser runs once per process, so the start-up calls are not repeated for
        // each test.
        static const bool portal = [] {
            PortalClientContextStartup();
            // The portal client's start-up builds the ladder's name tables.
            PhCommonStartup();
            return true;
        }();
        (void)portal;
        PortalClient::ContextHooks hooks;
        hooks.account = &s_ladder;
        hooks.clientUserId = [] {
            Guid id = {};
            GuidFromStr(LB_USER, &id);
            return id;
        };
        PortalClientSetContextHooks(hooks);
        // Clears what an earlier test sent, since the tests index the requests from 0.
        s_ladder.sent.clear();
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(CONTENT_TYPE_LEADERBOARD);
        // The second type is needed for the record that is in the content but is not a
        // leaderboard.
        pack.SetStandardTypeInfo(25);
        const auto def = [&](uint32_t n, uint32_t ladderType) {
            const Guid guid = MakeGuid(n);
            // n serves both as the seed of the guid and as the record's data id.
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_LEADERBOARD, ns, &guid, 0, n,
                                                                         nullptr, nullptr, LEADERBOARD_DEF_BYTES));
            pack.SetU32(at + LEADERBOARD_DEF_LADDER_TYPE, ladderType);
        };
        def(PERSONAL, 0);
        def(GROUP, 1);
        // A ladder type that is neither 0 nor 1, to cover the request made when the board is
        // neither personal nor a group one.
        def(OTHER, 7);
        const Guid item = MakeGuid(NOT_A_BOARD);
        pack.AddStandardRecord(25, ns, &item, 0, 9, nullptr, nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        // Added only after the base SetUp and the load.
        Context()->AddNotify(&m_boards);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so it must be unregistered before the fixture
        // goes away.
        Context()->RemoveNotify(&m_boards);
        WorldContextTest::TearDown();
        // Puts the glue hooks back, so later tests in the process don't send through this file's
        // recorder.
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static CContext* Context() { return LbClientContext(); }
    static const void* Def(uint32_t n) { return ContentContext()->FindByGuid(MakeGuid(n)); }
    static std::string GuidText(uint32_t n) {
        char text[40];
        GuidToStr(MakeGuid(n), text, sizeof text);
        return text;
    }
    // The portal's answer to a ladder query: one window with the leaders.
    static void Answer(uint32_t board, uint32_t tag, unsigned leaders, uint32_t boardOfAnswer = 0) {
        // The leaders get group guids seeded from 100 and ranks from 1: two leaders are seeds 100
        // and 101 with ranks 1 and 2. With 0 leaders the window is still there but empty.
        std::string xml = "<Reply><Window><Id>" + GuidText(board) + "</Id><Session>1</Session>";
        for (unsigned i = 0; i < leaders; ++i)
            xml += "<Leader><Key>Group:" + GuidText(100 + i) + "</Key><Name>G</Name><Entry><Rank>" +
                   std::to_string(i + 1) + "</Rank></Entry></Leader>";
        xml += "</Window></Reply>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        // A boardOfAnswer of 0 means the same board as in the window. Any other value makes the
        // event name a different board while the tag and the XML stay right.
        PlEventPackLeaderboard(parser.Parse(xml.data()), MakeGuid(boardOfAnswer ? boardOfAnswer : board), &buffer,
                               &heap, 0, tag, &LbCollect, PortalClientContextGet());
    }
    static std::string Board(uint32_t n, uint8_t value) {
        const Guid guid = MakeGuid(n);
        // Message 730 is built as the board's raw guid bytes followed by a single value byte.
        return MsgPeerWriter(730).Raw(std::string(reinterpret_cast<const char*>(&guid), sizeof guid)).Byte(value);
    }
    static std::string Entries(uint32_t n, const std::vector<std::pair<uint32_t, uint8_t>>& entries, uint8_t reason) {
        const Guid guid = MakeGuid(n);
        // Message 731 is built as the board's guid, a one-byte entry count, the entries and then
        // the reason. The count is cast to a byte, so a test must stay at 255 entries or fewer.
        MsgPeerWriter writer(731);
        writer.Raw(std::string(reinterpret_cast<const char*>(&guid), sizeof guid))
            .Byte(static_cast<uint8_t>(entries.size()));
        for (const auto& [member, value] : entries) {
            const Guid id = MakeGuid(member);
            // Each entry is a member guid, a dword and the value byte. The tests check only the
            // value; the dword's content is not looked at.
            writer.Raw(std::string(reinterpret_cast<const char*>(&id), sizeof id)).Dword(0xDEADBEEF).Byte(value);
        }
        return writer.Byte(reason);
    }
    CBoardRecorder m_boards;
};

TEST_F(LbCliContextTest, EachBoardTypeAsksForItsWindowWithTheFourParts) {
    const std::string parts = "<Parts><Name/><RankGlobal/><Ratings/><EntryAppData/></Parts>";
    // A personal board centres on the local user.
    CLeaderboard* personal = Context()->RequestBoard(Def(PERSONAL), 0);
    ASSERT_TRUE(personal);
    // A group board without a key: the first ten.
    CLeaderboard* group = Context()->RequestBoard(Def(GROUP), 1);
    // Around a group key: the key and its sub id are the focus.
    Context()->RequestAround(Def(GROUP), MakeGuid(77), 4);
    CLeaderboard* other = Context()->RequestBoardDefault(Def(OTHER));
    // Stops here if a request is missing, as the checks below index all four.
    ASSERT_EQ(s_ladder.sent.size(), 4u);
    for (const LadderSent& sent : s_ladder.sent)
        EXPECT_NE(sent.body.find(parts), std::string::npos) << sent.body;
    EXPECT_NE(s_ladder.sent[0].body.find("User:" + std::string(LB_USER)), std::string::npos) << s_ladder.sent[0].body;
    // The window around the user: the top 5, then 3 before and 3 after.
    EXPECT_NE(s_ladder.sent[0].body.find("<IncludeTop>5</IncludeTop><IncludeBefore>3</IncludeBefore><IncludeAfter>3</IncludeAfter>"), std::string::npos) << s_ladder.sent[0].body;
    EXPECT_NE(s_ladder.sent[1].body.find("<Chunk type=\"Page\"><Offset>0</Offset><Limit>10</Limit></Chunk>"),
              std::string::npos)
        << s_ladder.sent[1].body;
    EXPECT_NE(s_ladder.sent[2].body.find("Group:" + GuidText(77)), std::string::npos) << s_ladder.sent[2].body;
    // The third kind of board sends no chunk at all, neither a page nor a window around a focus.
    EXPECT_EQ(s_ladder.sent[3].body.find("Chunk"), std::string::npos) << s_ladder.sent[3].body;
    EXPECT_NE(s_ladder.sent[3].target.find(GuidText(OTHER)), std::string::npos) << s_ladder.sent[3].target;
    Guid focus = {};
    // The focus is read after RequestAround, so it shows key 77 and sub id 4, not the empty focus
    // of the first group request.
    group->GetFocus(&focus);
    EXPECT_TRUE(GuidEqual(focus, MakeGuid(77)));
    EXPECT_EQ(group->GetFocusSubId(), 4u);
    personal->GetFocus(&focus);
    // The buffer is static because the lambda returns a pointer to it that is used after the call
    // ends.
    EXPECT_STREQ([&] { static char t[40]; GuidToStr(focus, t, sizeof t); return t; }(), LB_USER);
    other->GetFocus(&focus);
    EXPECT_TRUE(GuidIsZero(focus));
    // Four requests but three boards: both group requests share the one board kept for that
    // definition.
    EXPECT_EQ(Context()->BoardCount(), 3u);
}

TEST_F(LbCliContextTest, APersonalBoardIncludesTheUsersFriendsAndGroupsWhenAskedAndTheUserIsKnown) {
    // Cuts out each element from its opening tag up to, but not including, the closing one.
    // Searching with the type attribute keeps IncludeTop, IncludeBefore and IncludeAfter out of
    // the result.
    const auto includes = [](const LadderSent& sent) {
        std::vector<std::string> found;
        for (size_t at = sent.body.find("<Include type="); at != std::string::npos;
             at = sent.body.find("<Include type=", at + 1))
            found.push_back(sent.body.substr(at, sent.body.find("</Include>", at) - at));
        return found;
    };
    // The portal does not know the client user yet: no includes, a plain board.
    Context()->RequestBoard(Def(PERSONAL), 1);
    // The user's own record arrives with two groups.
    PortalClient::CContext* portal = PortalClientContextGet();
    portal->OnPortalNetEvent(91, nullptr, 0);
    // The group names carry the group's guid after a dollar sign and before the semicolon. The
    // same guids must turn up in the includes.
    std::string user = std::string("<Event><UserId>") + LB_USER +
                             "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/>"
                             "<Groups><Group><Name>$" + GuidText(300) + ";Night Watch</Name><Type>vl2:Guild</Type>"
                             "<Role>member</Role></Group><Group><Name>$" + GuidText(301) +
                             ";Dawn</Name><Type>vl2:Guild</Type><Role>leader</Role></Group></Groups></Event>";
    XParser parser(1 << 16, 1 << 16);
    TArray<uint8_t> buffer;
    PlEventPackUser(parser.Parse(user.data()), &buffer, 0, 0, &LbCollect, portal);
    // Checks the setup: unless the record and both groups arrived, the include checks below would
    // prove nothing.
    ASSERT_TRUE(portal->GetClientUser());
    ASSERT_EQ(portal->GetClientUser()->GroupCount(), 2u);
    Context()->RequestBoard(Def(PERSONAL), 0);  // not asked for
    // The default request asks for the includes by itself, in contrast to the explicit 0 just
    // before it.
    Context()->RequestBoardDefault(Def(PERSONAL));
    ASSERT_EQ(s_ladder.sent.size(), 3u);
    EXPECT_TRUE(includes(s_ladder.sent[0]).empty()) << s_ladder.sent[0].body;
    EXPECT_TRUE(includes(s_ladder.sent[1]).empty()) << s_ladder.sent[1].body;
    const std::vector<std::string> found = includes(s_ladder.sent[2]);
    // Two groups and one friends list make three, with the groups first in the order of the user's
    // record.
    ASSERT_EQ(found.size(), 3u) << s_ladder.sent[2].body;
    EXPECT_NE(found[0].find("\"Group\">$" + GuidText(300)), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("\"Group\">$" + GuidText(301)), std::string::npos) << found[1];
    // The friends list is named by the user's own id, not by the ids of the friends.
    EXPECT_NE(found[2].find(std::string("\"Friends\">$") + LB_USER), std::string::npos) << found[2];
    // Includes make the board a virtual one; the focus stays on the user.
    EXPECT_EQ(s_ladder.sent[1].target.find("Virtual"), std::string::npos) << s_ladder.sent[1].target;
    EXPECT_NE(s_ladder.sent[2].target.find("Virtual"), std::string::npos) << s_ladder.sent[2].target;
    EXPECT_NE(s_ladder.sent[2].body.find("User:" + std::string(LB_USER)), std::string::npos) << s_ladder.sent[2].body;
}

TEST_F(LbCliContextTest, OnlyTheNewestRequestsAnswerIsTakenAndAnotherBoardIsIgnored) {
    // Both requests go to the same client board, so the second one's id replaces the first as the
    // answer being waited for.
    CLeaderboard* board = Context()->RequestBoard(Def(GROUP), 0);
    Context()->RequestBoard(Def(GROUP), 0);
    ASSERT_EQ(s_ladder.sent.size(), 2u);
    // The first answer comes late: nobody hears it.
    Answer(GROUP, s_ladder.sent[0].id, 1);
    EXPECT_TRUE(m_boards.Take().empty());
    // The late answer is not merely silent: its ladder board is not stored either.
    EXPECT_EQ(board->GetLadderBoard(), nullptr);
    // An answer under the right tag that names another board is the portal's fault.
    Answer(GROUP, s_ladder.sent[1].id, 1, OTHER);
    EXPECT_TRUE(m_boards.Take().empty());
    // The mismatched answer doesn't use up the request. The transaction stays pending, so the
    // correct answer under the same tag is still accepted next.
    EXPECT_NE(board->GetPendingTransaction(), 0u);
    Answer(GROUP, s_ladder.sent[1].id, 2);
    // Two leaders were sent, and the reason is 0 for a board the client asked for itself.
    EXPECT_EQ(m_boards.Take(), (std::vector<std::string>{"board 2 reason 0 entries 2"}));
    // Zero means that no answer is awaited any more.
    EXPECT_EQ(board->GetPendingTransaction(), 0u);
    // The board stays with the client board after the model's sweep.
    PortalClientContextGet()->Sweep();
    // Checked after the sweep because the board must hold on to the ladder board itself, not rely
    // on the model to keep it.
    ASSERT_TRUE(board->GetLadderBoard());
    EXPECT_EQ(board->GetLadderBoard()->EntryCount(), 2u);
}

TEST_F(LbCliContextTest, TheServersValuesAreStoredAndTheBoardAskedForAgainWithTheirReason) {
    // Nothing has requested this board before, so the message alone has to create it, store the
    // value 9 and send a query.
    ASSERT_TRUE(Feed(Board(GROUP, 9)));
    CLeaderboard* board = Context()->FindBoard(MakeGuid(GROUP));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetValue(), 9u);
    ASSERT_EQ(s_ladder.sent.size(), 1u);
    Answer(GROUP, s_ladder.sent[0].id, 0);
    // The message about a board's value leads to reason 1, and an answer without leaders is still
    // reported.
    EXPECT_EQ(m_boards.Take(), (std::vector<std::string>{"board 2 reason 1 entries 0"}));

    ASSERT_TRUE(Feed(Entries(GROUP, {{50, 3}, {51, 4}, {50, 6}}, 12)));
    // Member 50 is listed twice, with 3 and then 6, and the later value wins.
    EXPECT_EQ(board->GetEntryValue(MakeGuid(50)), 6u);
    EXPECT_EQ(board->GetEntryValue(MakeGuid(51)), 4u);
    EXPECT_EQ(board->GetEntryValue(MakeGuid(52)), 0u);  // never named
    // No entries still asks again, with the message's reason.
    ASSERT_TRUE(Feed(Entries(GROUP, {}, 7)));
    // One query came from the board message and two from the entry messages, the empty one
    // included.
    ASSERT_EQ(s_ladder.sent.size(), 3u);
    Answer(GROUP, s_ladder.sent[1].id, 1);  // replaced by the third
    Answer(GROUP, s_ladder.sent[2].id, 1);
    // Reason 12 is not heard, because its request was replaced before the answer came. Only the
    // newest request's reason, 7, reaches the recorder.
    EXPECT_EQ(m_boards.Take(), (std::vector<std::string>{"board 2 reason 7 entries 1"}));
}

TEST_F(LbCliContextTest, AMessageAboutABoardTheContentDoesNotDefineIsDropped) {
    // Covers both ways to miss: a guid that is not in the content, and one that is there under
    // another type.
    for (const uint32_t n : {UNKNOWN, NOT_A_BOARD}) {
        SCOPED_TRACE(n);
        // Feed still succeeds, as the message itself is well formed. The rejection shows up as
        // exactly one counted drop.
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Board(n, 1))); }), 1u);
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Entries(n, {{50, 1}}, 0))); }), 1u);
    }
    // A dropped message must leave nothing behind, neither a client board nor a query to the
    // portal.
    EXPECT_EQ(Context()->BoardCount(), 0u);
    EXPECT_TRUE(s_ladder.sent.empty());
}

}  // namespace
}  // namespace LbClient
