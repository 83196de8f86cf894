// The quality-assurance browsers: toggling and restoring the pages with the
// open set kept in the development context, the selection sent to the page,
// the examine and detail answers of the loopback game peer formatted as
// JSON for the page function that asked (escaped, with the examine page's
// extra quoting), answers for a closed browser ignored, and page function
// names that are not identifiers refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

using QaContext = QaClient::CContext;

// Each UTF-16 unit becomes exactly one char, and anything from 0x80 up turns into '?', so recorded
// paths and scripts can be compared with plain literals. The text must not be null, because the
// loop reads its first unit at once.
std::string QaNarrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Writes into a list it borrows, so what a page executed can still be read after the page is gone,
// and scripts from several pages stay in one list in the order they ran.
class CRecordingPage : public QaClient::IQaPage {
public:
    explicit CRecordingPage(std::vector<std::string>* calls) : m_calls(calls) {}
    void Execute(const char16_t* script) override { m_calls->push_back(QaNarrow(script)); }

private:
    std::vector<std::string>* m_calls;
};

class CPanels : public QaClient::IQaHost {
public:
    QaClient::IQaPage* OpenPage(const char16_t* path, const char16_t*) override {
        opened.push_back(QaNarrow(path));
        // Only the path and the executed scripts are remembered here; the pointer to the page goes
        // to the caller and no copy is kept. The page refers to calls, so it must not execute
        // anything once this host is destroyed.
        return MemNew<CRecordingPage>(0, &calls);
    }
    // One known skill, with a backslash in its name so that escaping shows in the output. The
    // detail answer lists skills 5 and 6, and the null for 6 appears on the page as an empty name.
    const char16_t* GetSkillName(uint32_t id) override { return id == 5 ? u"Fire\\ball" : nullptr; }
    std::vector<std::string> opened;
    std::vector<std::string> calls;
};

// Bit n stands for browser n: with browsers 0 and 2 open the mask is 1 + 4 = 5.
uint32_t DevMask() {
    uint32_t mask = 0;
    DevelopmentContext()->GetValue1(&mask);
    return mask;
}

class QaCliContextTest : public testing::Test {
protected:
    void SetUp() override {
        PrefStartup();  // the development context marks its preferences dirty
        QaClient::QaSetHost(&m_panels);
        // The mask lives in the development context, outside this fixture, so it is cleared here;
        // bits left by an earlier test would spoil the exact values compared below.
        const uint32_t zero = 0;
        DevelopmentContext()->SetValue1(&zero);
    }
    void TearDown() override {
        // Browsers are closed while the host is still set and m_panels still exists, since their
        // pages write into its list.
        m_context.CloseAll();
        QaClient::QaSetHost(nullptr);
    }
    CPanels m_panels;
    // Declared after m_panels and therefore destroyed before it, which keeps the list the pages
    // point to alive for as long as the context.
    QaContext m_context;
};

TEST_F(QaCliContextTest, TogglingOpensAndClosesAPageAndTheDevelopmentContextKeepsTheSet) {
    m_context.ToggleBrowser(2);
    EXPECT_EQ(m_panels.opened, std::vector<std::string>{"QualityAssurance\\macros.html"});
    EXPECT_EQ(DevMask(), 4u);
    m_context.ToggleBrowser(0);
    EXPECT_EQ(DevMask(), 5u);
    m_context.ToggleBrowser(2);
    EXPECT_EQ(DevMask(), 1u);
    EXPECT_EQ(m_context.GetBrowser(2), nullptr);
    // A panel that closes by itself must clear its bit just as a toggle does: the mask goes from 1
    // to 0.
    m_context.OnPanelClosed(0);
    EXPECT_EQ(DevMask(), 0u);
    m_context.OnPanelClosed(0);  // again: nothing is open
    EXPECT_EQ(DevMask(), 0u);
}

TEST_F(QaCliContextTest, ASavedMaskOfFiveOpensTheExamineAndMacroPages) {
    // 5 is binary 101, so pages 0 and 2 open, in ascending order, and page 1 stays closed.
    const uint32_t mask = 5;
    DevelopmentContext()->SetValue1(&mask);
    m_context.RestoreBrowsers();
    EXPECT_EQ(m_panels.opened,
              (std::vector<std::string>{"QualityAssurance\\examine.html", "QualityAssurance\\macros.html"}));
    EXPECT_NE(m_context.GetBrowser(0), nullptr);
    EXPECT_EQ(m_context.GetBrowser(1), nullptr);
}

// A report tells its listener how it ended (here: not sent, there is no
// game connection), once; a listener forgotten first hears nothing.
TEST_F(QaCliContextTest, AReportTellsItsListenerHowItEndedUnlessTheListenerWent) {
    struct Ended final : QaClient::IBugReportNotify {
        void OnBugReportEnded(bool sent) override { told.push_back(sent); }
        std::vector<bool> told;
    } kept, gone;
    const QaClient::BugReportTexts texts{u"subject", u"description", u"", u""};
    m_context.SubmitBugReport(texts, nullptr, 0, &kept);
    m_context.SubmitBugReport(texts, nullptr, 0, &gone);
    // Has to come before the first Advance, which is where the outcome is told; the second Advance
    // then shows that the kept listener is not told again.
    m_context.ForgetBugReportNotify(&gone);
    m_context.Advance(16);
    m_context.Advance(16);
    EXPECT_EQ(kept.told, std::vector<bool>{false});
    EXPECT_TRUE(gone.told.empty());
    EXPECT_EQ(m_context.GetPendingSubmitters(), 0u);
}

TEST_F(QaCliContextTest, WithoutPanelsNoBrowserOpensAndTheSetStaysEmpty) {
    QaClient::QaSetHost(nullptr);
    m_context.ToggleBrowser(1);
    EXPECT_EQ(m_context.GetBrowser(1), nullptr);
    // A page that could not be opened must not leave its bit set, or a later restore would try to
    // open it.
    EXPECT_EQ(DevMask(), 0u);
}

TEST_F(QaCliContextTest, TheSelectionAndNotificationsReachThePagesThatRegistered) {
    m_context.ToggleBrowser(0);
    QaClient::CBrowser* browser = m_context.GetBrowser(0);
    m_context.OnSelectionChanged(9, QaClient::QA_AGENT_GADGET);  // no callback yet: nothing
    // The name is placed directly before the opening parenthesis of the script, so it has to be
    // identifiers joined by single dots. A quote or parenthesis is refused, and so is the empty
    // part in "a..b", while "page.onSelect" passes.
    EXPECT_FALSE(browser->SetSelectionCallback(u"alert('x');f"));
    EXPECT_FALSE(browser->SetSelectionCallback(u"a..b"));
    ASSERT_TRUE(browser->SetSelectionCallback(u"page.onSelect"));
    m_context.OnSelectionChanged(9, QaClient::QA_AGENT_ATTACK_TARGET);
    // Type 4 has no text of its own here and is reported as "Other"; the next call, with no agent,
    // leaves the type out altogether.
    m_context.OnSelectionChanged(3, 4);
    m_context.OnSelectionChanged(0, QaClient::QA_AGENT_NONE);
    ASSERT_TRUE(browser->AddNamedCallback(u"refresh", u"onRefresh"));
    // True means a page had registered that name. For "other" the result is false and no script
    // runs, which the exact list of four calls below confirms.
    EXPECT_TRUE(m_context.NotifyBrowsers(u"refresh"));
    EXPECT_FALSE(m_context.NotifyBrowsers(u"other"));
    EXPECT_EQ(m_panels.calls, (std::vector<std::string>{
                                  "page.onSelect({\"agentId\" : 9,\"agentType\" : \"Gadget (Attack Target)\"});",
                                  "page.onSelect({\"agentId\" : 3,\"agentType\" : \"Other\"});",
                                  "page.onSelect({\"agentId\" : 0});",
                                  "onRefresh({ 'name' : 'refresh' });",
                              }));
}

// The answers come from the loopback game peer in reply to the requests.
const MsgPeerSchema& QaAnswerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        // Both requests carry a request id and then an agent id. The peer reads them as U(0) and
        // U(1) and repeats them in its answer.
        s[315] = {MsgPeerField(PEER_PACKED), MsgPeerField(PEER_PACKED)};
        s[316] = {MsgPeerField(PEER_PACKED), MsgPeerField(PEER_PACKED)};
        return s;
    }();
    return schema;
}

std::string ExamineAnswer(uint32_t requestId, uint32_t agentId) {
    return MsgPeerWriter(935)
        .Packed(requestId).Packed(agentId)
        .String(u"Models\\Ogre").String(u"spawn \"A\"").String(u"pack").String(u"script").String(u"ogre")
        .Bytes();
}

// The skill list always has two entries; statuses sets only the length of the status list beside
// it. 2 makes a matching pair, and 1 makes the unequal lists that the client must drop.
std::string DetailAnswer(uint32_t requestId, uint32_t agentId, uint8_t statuses) {
    MsgPeerWriter writer(936);
    writer.Packed(requestId).Packed(agentId).Packed(12).String(u"Handler\\1");
    const float values[5] = {1.5f, -2.0f, 100.0f, 50.0f, 80.0f};
    for (float value : values) {
        uint32_t bits = 0;
        // Dword takes an integer, so the float's bits are copied unchanged; a numeric conversion
        // would turn 1.5 into 1. The five values are the three position coordinates, then current
        // and maximum health.
        std::memcpy(&bits, &value, sizeof bits);
        writer.Dword(bits);
    }
    writer.String(u"Red");
    for (uint32_t i = 0; i < 10; ++i)
        writer.Packed(i * 10);
    // A count byte, then that many skill ids; the statuses and the buffs that follow are laid out
    // the same way.
    writer.Byte(2).Packed(5).Packed(6);
    writer.Byte(statuses);
    for (uint8_t i = 0; i < statuses; ++i)
        writer.Byte(i);
    writer.Byte(1).Packed(5);
    return writer.Bytes();
}

class QaCliAnswerTest : public WorldRequestTest {
protected:
    QaCliAnswerTest() : WorldRequestTest(QaAnswerSchema()) {}
    void SetUp() override {
        WorldRequestTest::SetUp();
        PrefStartup();
        QaClient::QaSetHost(&m_panels);
    }
    void TearDown() override {
        // These tests use the shared context, which outlives the fixture. Browsers left open would
        // keep pages pointing into m_panels after it is destroyed.
        QaClientContext()->CloseAll();
        QaClient::QaSetHost(nullptr);
        WorldRequestTest::TearDown();
    }
    // Joins the peer that answers 315 and 316, runs the steps, pumps until
    // the condition holds, leaves.
    template <class F, class D>
    void Run(F steps, D done, uint8_t statuses = 2) {
        CMsgPeerScript script;
        script.Ignore(1).Ignore(2).Serve({
            {315, [](CMsgPeerSession& s, const MsgPeerMessage& m) { s.Send(ExamineAnswer(m.U(0), m.U(1))); }},
            {316, [statuses](CMsgPeerSession& s, const MsgPeerMessage& m) {
                 s.Send(DetailAnswer(m.U(0), m.U(1), statuses));
             }},
        });
        // The script is handed over before the login and join below, so the peer already knows how
        // to answer when the first request arrives.
        m_worldGame.AddScript(std::move(script));
        LogIn();
        NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
        // The steps send requests, so they must wait for the join. A failed ASSERT leaves only
        // Run; the calling test carries on.
        ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));
        steps();
        EXPECT_TRUE(Pump(done, 5000));
        // One more frame after the condition holds gives a surplus script the chance to show up in
        // the caller's checks.
        Frame();
        NetVaraClientLeaveVara();
        EXPECT_TRUE(m_worldGame.WaitFinished(1));
    }
    CPanels m_panels;
};

TEST_F(QaCliAnswerTest, ExamineAndDetailAnswersReachTheFunctionThatAsked) {
    Run(
        [] {
            QaContext* context = QaClientContext();
            context->ToggleBrowser(0);
            EXPECT_FALSE(context->RequestExamine(0, 7, u"x;alert(1)"));
            EXPECT_FALSE(context->RequestExamine(1, 7, u"onExamine"));  // no browser there
            EXPECT_TRUE(context->RequestExamine(0, 7, u"onExamine"));
            EXPECT_TRUE(context->RequestDetail(0, 8, u"onDetail"));
        },
        [this] { return m_panels.calls.size() >= 2; });
    ASSERT_EQ(m_panels.calls.size(), 2u);
    // Texts are JSON strings; the examine page gets its backslashes doubled.
    EXPECT_EQ(m_panels.calls[0],
              "onExamine({\"agentId\" : 7,\"appearance\" : \"Models\\\\\\\\Ogre\",\"spawn\" : \"spawn \\\\\"A\\\\\"\","
              "\"behaviorPackage\" : \"pack\",\"script\" : \"script\",\"species\" : \"ogre\"});");
    // Only JSON escaping applies here, so one backslash becomes two. Numbers lose trailing zeros,
    // as -2.0 becomes "-2", and statuses 0 and 1 become "Recharging" and "Fails Consider".
    EXPECT_EQ(m_panels.calls[1],
              "onDetail({\"agentId\" : 8,\"level\" : 12,\"handlerName\" : \"Handler\\\\1\",\"charPosition\" : \"1.5, -2, 100\","
              "\"currentHealth\" : \"50\",\"maximumHealth\" : \"80\",\"teamName\" : \"Red\","
              "\"attribute0\" : \"0\",\"attribute1\" : \"10\",\"attribute2\" : \"20\",\"attribute3\" : \"30\","
              "\"attribute4\" : \"40\",\"attribute5\" : \"50\",\"attribute6\" : \"60\",\"attribute7\" : \"70\","
              "\"attribute8\" : \"80\",\"attribute9\" : \"90\","
              "\"skills\" : [{ \"name\" : \"Fire\\\\ball\", \"status\" : \"Recharging\" }, "
              "{ \"name\" : \"\", \"status\" : \"Fails Consider\" }],"
              "\"buffs\" : [{ \"name\" : \"Fire\\\\ball\" }]});");
}

TEST_F(QaCliAnswerTest, AnAnswerForAClosedBrowserOrWithUnequalSkillListsIsIgnored) {
    // The drop counter is captured while the arguments are built, before anything is sent, so a
    // drop caused by these steps is enough to end the wait.
    Run(
        [] {
            QaContext* context = QaClientContext();
            context->ToggleBrowser(0);
            context->ToggleBrowser(1);
            ASSERT_TRUE(context->RequestExamine(0, 7, u"onExamine"));
            context->ToggleBrowser(0);  // closed before the answer comes
            ASSERT_TRUE(context->RequestDetail(1, 8, u"onDetail"));
        },
        // The detail answer, read after the examine answer, is dropped.
        [dropped = WldMsgGetDropped()] { return WldMsgGetDropped() > dropped; }, 1);
    EXPECT_TRUE(m_panels.calls.empty());
}

}  // namespace
