// The conduct report as the dialog manager opens it: the reasons each kind
// of target is offered, the reason sent with the report, the Report button
// that waits for a reason, the name of a reported user, the chat line and
// the close, a second request while one report is open, and the reported
// letter's sender and its mark.

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgConductReportTestFile {

std::vector<std::string> g_sent;
std::vector<std::u16string> g_lines;
std::u16string g_name;

std::string Hex(const Guid& id) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&id);
    for (size_t i = 0; i < sizeof id; ++i)
        out += std::to_string(bytes[i]) + (i + 1 < sizeof id ? "." : "");
    return out;
}

class DlgConductReportTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        m_strings.Set(0, DLG_CONDUCT_REPORT_TEXT_TARGET, u"Reporting %str1%");
        m_strings.Set(0, 49787, u"%str1%");
        g_sent.clear();
        g_lines.clear();
        g_name.clear();
        DlgConductReportSinks sinks;
        sinks.user = [](uint8_t reason, const Guid& id) {
            g_sent.push_back("user " + std::to_string(reason) + " " + Hex(id));
            return true;
        };
        sinks.parcel = [](uint8_t reason, uint32_t id) {
            g_sent.push_back("parcel " + std::to_string(reason) + " " + std::to_string(id));
            return true;
        };
        sinks.channel = [](uint8_t reason, const char* name) {
            g_sent.push_back("channel " + std::to_string(reason) + " " + name);
            return true;
        };
        sinks.server = [](uint8_t reason, const Guid& id) {
            g_sent.push_back("server " + std::to_string(reason) + " " + Hex(id));
            return true;
        };
        sinks.chatLine = [](const char16_t* coded) { g_lines.emplace_back(coded); };
        sinks.userName = [](const Guid&) { return g_name.empty() ? nullptr : g_name.c_str(); };
        DlgConductReportSetSinks(sinks);
        for (const uint32_t slot : {DLG_CONDUCT_REPORT_SLOT_PARCEL, DLG_CONDUCT_REPORT_SLOT_SERVER,
                                    DLG_CONDUCT_REPORT_SLOT_CHANNEL, DLG_CONDUCT_REPORT_SLOT_USER})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{DlgConductReportProc});
        Play();
    }
    void TearDown() override {
        DlgConductReportSetSinks({});
        DlgSceneTest::TearDown();
    }
    uint32_t OpenReport(uint32_t slot, ScnDialogArgs args) {
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(slot, args));
        Settle();
        return Page(DLG_CONDUCT_REPORT_DIALOG);
    }
    // The table rows the reason list offers, in its order.
    static std::vector<uint32_t> Offered(uint32_t page) {
        std::vector<uint32_t> rows;
        const uint32_t list = FrameGetChild(page, DLG_CONDUCT_REPORT_REASONS);
        for (uint32_t row = 0; row < DLG_CONDUCT_REPORT_REASONS_COUNT; ++row)
            if (CtlDropListHasEntry(list, static_cast<int32_t>(row + 1)))
                rows.push_back(row);
        return rows;
    }
    static void Choose(uint32_t page, uint32_t row) {
        CtlDropListSetSelection(FrameGetChild(page, DLG_CONDUCT_REPORT_REASONS), static_cast<int32_t>(row + 1));
        Step(0);
    }
    static bool SendEnabled(uint32_t page) { return FrameIsEnabled(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND)); }
    Guid m_user = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
};

struct TargetCase {
    uint32_t slot;
    std::vector<uint32_t> rows;
    uint32_t chosenRow;
    std::string sent;
};

// Each kind of target is offered the reasons of its mask; the reason sent is
// the chosen row's reason id, not its place in the list (rows 7 and 8 carry
// ids 8 and 7); a confirmation goes to the chat log and the dialog closes.
TEST_F(DlgConductReportTest, EachTargetOffersItsReasonsAndSendsTheChosenRowsReason) {
    const uint8_t server[16] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::string channel = "Looking for dungeon";
    const std::vector<TargetCase> cases = {
        {DLG_CONDUCT_REPORT_SLOT_PARCEL, {0, 1, 2, 3, 4, 5}, 3, "parcel 3 77"},
        {DLG_CONDUCT_REPORT_SLOT_USER, {0, 1, 2, 3, 4, 5, 8}, 8, "user 7 " + Hex(m_user)},
        {DLG_CONDUCT_REPORT_SLOT_CHANNEL, {1, 2, 4, 5, 8}, 1, "channel 1 " + channel},
        {DLG_CONDUCT_REPORT_SLOT_SERVER, {6, 7}, 7, "server 8 7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.slot);
        g_sent.clear();
        g_lines.clear();
        ScnDialogArgs args;
        if (c.slot == DLG_CONDUCT_REPORT_SLOT_PARCEL)
            args.a = 77;
        else if (c.slot == DLG_CONDUCT_REPORT_SLOT_USER)
            args.record = &m_user;
        else if (c.slot == DLG_CONDUCT_REPORT_SLOT_CHANNEL)
            args.record = channel.c_str();
        else
            args.record = server;
        const uint32_t page = OpenReport(c.slot, args);
        ASSERT_NE(page, 0u);
        EXPECT_EQ(Offered(page), c.rows);
        EXPECT_FALSE(SendEnabled(page));
        Choose(page, c.chosenRow);
        EXPECT_TRUE(SendEnabled(page));
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_CONDUCT_REPORT_EXPLANATION),
                          DLG_CONDUCT_REASONS[c.chosenRow].explanation));
        Press(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND));
        EXPECT_EQ(g_sent, std::vector<std::string>{c.sent});
        ASSERT_EQ(g_lines.size(), 1u);
        TArray<char16_t> sentText;
        TextSetBufferStr(&sentText, DLG_CONDUCT_REPORT_TEXT_SENT);
        EXPECT_EQ(g_lines[0], std::u16string(sentText.Data()));
        EXPECT_TRUE(Closed(DLG_CONDUCT_REPORT_DIALOG));
    }
}

// The button waits for a reason also once the user's name is known; the
// target line names the user when the record is known.
TEST_F(DlgConductReportTest, ReportWaitsForAReasonAndTheLineNamesTheUser) {
    g_name = u"Ann Smith";
    const uint32_t page = OpenReport(DLG_CONDUCT_REPORT_SLOT_USER, {0, 0, 0, 0, &m_user});
    ASSERT_NE(page, 0u);
    const uint32_t target = FrameGetChild(page, DLG_CONDUCT_REPORT_TARGET);
    EXPECT_TRUE(Leads(target, DLG_CONDUCT_REPORT_TEXT_TARGET));
    EXPECT_NE(Decoded(target).find("Ann Smith"), std::string::npos) << Decoded(target);
    EXPECT_FALSE(SendEnabled(page));
    Press(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND));  // a press without a reason sends nothing
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(Dialog(DLG_CONDUCT_REPORT_DIALOG) != 0, true);
}

// A second request while a report is open keeps the first target; a
// channel name that fills the record is still terminated.
TEST_F(DlgConductReportTest, ASecondRequestKeepsTheOpenReportsTarget) {
    const std::string channel(300, 'c');
    const uint32_t page = OpenReport(DLG_CONDUCT_REPORT_SLOT_CHANNEL, {0, 0, 0, 0, channel.c_str()});
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Ui::DialogManagerGet()->Open(DLG_CONDUCT_REPORT_SLOT_PARCEL, {77}) ||
                Dialog(DLG_CONDUCT_REPORT_DIALOG));
    Settle();
    ASSERT_EQ(Page(DLG_CONDUCT_REPORT_DIALOG), page);
    Choose(page, 2);
    Press(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], "channel 2 " + channel.substr(0, sizeof(ScnConductReport::channel) - 1));
}

// With the game's mailbox: the line names the letter's sender, and a sent
// report marks the letter (the mailbox tells its listeners); a letter the
// mailbox no longer holds is reported all the same.
class DlgConductReportMailTest : public DlgConductReportTest, private MailClient::IContextNotify {
protected:
    void SetUp() override {
        static const bool registered = (CMailContextSlot::Register(), true);
        (void)registered;
        DlgConductReportTest::SetUp();
        MailClientContext()->AddNotify(this);
    }
    void TearDown() override {
        MailClientContext()->Reset();
        DlgConductReportTest::TearDown();
    }
    void OnMailReset() override { MailClientContext()->RemoveNotify(this); }
    void OnParcelDeleted(MailClient::CParcel* parcel) override { m_deleted.push_back(parcel->GetId()); }
    std::vector<uint32_t> m_deleted;
};

TEST_F(DlgConductReportMailTest, TheLineNamesTheLettersSenderAndTheSentReportMarksIt) {
    MailClient::CContext* mail = MailClientContext();
    ASSERT_TRUE(mail && mail->IncomingParcelHeader(77, 0, 0, 0, u"Brannoc", u"Cheap gold"));
    uint32_t page = OpenReport(DLG_CONDUCT_REPORT_SLOT_PARCEL, {77});
    ASSERT_NE(page, 0u);
    EXPECT_NE(Decoded(FrameGetChild(page, DLG_CONDUCT_REPORT_TARGET)).find("Brannoc"), std::string::npos)
        << Decoded(FrameGetChild(page, DLG_CONDUCT_REPORT_TARGET));
    Choose(page, 3);
    Press(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND));
    EXPECT_EQ(g_sent, std::vector<std::string>{"parcel 3 77"});
    EXPECT_EQ(m_deleted, std::vector<uint32_t>{77});
    EXPECT_TRUE(mail->FindParcel(77)->GetFlags() & MailClient::PARCEL_FLAG_DELETED);
    Settle();

    g_sent.clear();
    page = OpenReport(DLG_CONDUCT_REPORT_SLOT_PARCEL, {78});
    ASSERT_NE(page, 0u);
    Choose(page, 3);
    Press(FrameGetChild(page, DLG_CONDUCT_REPORT_SEND));
    EXPECT_EQ(g_sent, std::vector<std::string>{"parcel 3 78"});
    EXPECT_EQ(m_deleted, std::vector<uint32_t>{77});
}

}  // namespace DlgConductReportTestFile
