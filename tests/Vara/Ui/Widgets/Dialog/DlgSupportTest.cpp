// The support dialog opened through the dialog manager's slot 96 on a
// scene: the report tab only in play, the form's sub-categories and its
// Submit rule, the report handed to the quality-assurance side (subject,
// billing line, screenshot), the screenshot status, the notice that follows
// whether the report went, and the form made anew once it went.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/Ui/Widgets/Dialog/DlgSupport.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgSupportTestFile {

std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += *c < 128 ? static_cast<char>(*c) : '?';
    return out;
}

struct Report {
    std::string subject, description, text3, billing;
    std::vector<uint8_t> screenshot;
};
inline std::vector<Report> g_reports;
inline std::vector<std::string> g_urls;
inline bool g_inPlay = true;
inline void (*g_captureDone)(TArray<uint8_t>*, void*) = nullptr;
inline void* g_captureUser = nullptr;
inline unsigned g_captures = 0;
// Who hears how the last report ended.
inline QaClient::IBugReportNotify* g_notify = nullptr;

class DlgSupportTest : public DlgSceneTest {
protected:
    void SetUp() override {
        TestRandomStartup();  // the dialog's place
        DlgSceneTest::SetUp();
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {DLG_SUPPORT_TEXT_SCREENSHOT_TAKEN, u"Screenshot taken"},
                 {DLG_SUPPORT_TEXT_SCREENSHOT_AGAIN, u"Screenshot taken again"},
                 {DLG_SUPPORT_TEXT_SCREENSHOT_NONE, u"No screenshot"}})
            m_strings.Set(0, id, text);
        g_reports.clear(), g_urls.clear();
        g_inPlay = true;
        g_captureDone = nullptr, g_captureUser = nullptr, g_captures = 0;
        g_notify = nullptr;
        DlgSupportSetHooks(Hooks());
        ScnDialogKindSetPanel(DLG_SUPPORT_SLOT, ScnDialogPanel{DlgSupportProc});
        Play();
    }
    static DlgSupportHooks Hooks() {
        DlgSupportHooks hooks{};
        hooks.submit = [](const QaClient::BugReportTexts& t, const TArray<uint8_t>& shot,
                          QaClient::IBugReportNotify* notify) {
            g_reports.push_back({Narrow(t.subject), Narrow(t.description), Narrow(t.text3), Narrow(t.text4),
                                 std::vector<uint8_t>(shot.Data(), shot.Data() + shot.Count())});
            g_notify = notify;
        };
        hooks.capture = [](void (*done)(TArray<uint8_t>*, void*), void* user) {
            if (g_captureDone)
                return false;  // one at a time
            g_captureDone = done, g_captureUser = user, ++g_captures;
            return true;
        };
        hooks.openUrlById = [](unsigned id) { return g_urls.push_back("id " + std::to_string(id)), true; };
        hooks.openUrl = [](const char16_t* url) { return g_urls.push_back(Narrow(url)), true; };
        hooks.reportAllowed = [] { return g_inPlay; };
        hooks.inGameplay = [] { return g_inPlay; };
        hooks.userType = [] { return 2u; };
        hooks.languageCode = [] { return u"en"; };
        return hooks;
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(DLG_SUPPORT_DIALOG));
        Step(0);
        DlgSupportSetHooks({});
        DlgSceneTest::TearDown();
    }
    uint32_t Open() {
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(DLG_SUPPORT_SLOT));
        Settle();
        return Page(DLG_SUPPORT_DIALOG);
    }
    uint32_t Form() const { return FrameGetChild(Page(DLG_SUPPORT_DIALOG), DLG_SUPPORT_PAGE_REPORT); }
    uint32_t Form(uint32_t code) const { return FrameGetChild(Form(), code); }
    void ShowForm() {
        CtlDialogSelectTab(Dialog(DLG_SUPPORT_DIALOG), DLG_SUPPORT_PAGE_REPORT);
        Settle();
    }
    // The screenshot service answers the capture it was asked for.
    void Deliver(std::vector<uint8_t> bytes) {
        ASSERT_NE(g_captureDone, nullptr);
        TArray<uint8_t> shot;
        for (uint8_t b : bytes)
            shot.Add(b);
        std::exchange(g_captureDone, nullptr)(&shot, g_captureUser);
        Settle();
    }
    void Choose(uint32_t code, int32_t value) {
        CtlDropListSetSelection(Form(code), value);
        FrameNotify(Form(code), 3, 0, nullptr);
        Step(0);
    }
    void Type(uint32_t code, const char16_t* text) {
        CtlEditSetText(Form(code), text);
        FrameNotify(Form(code), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
        Step(0);
    }
    bool SubmitOn() const { return FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUBMIT)); }
    // The report's end as the quality-assurance side tells it.
    void Ended(bool sent) {
        ASSERT_NE(g_notify, nullptr);
        std::exchange(g_notify, nullptr)->OnBugReportEnded(sent);
        Settle();
    }
    // The notice's words, or empty without one.
    std::u16string NoticeText() const {
        const uint32_t notice = Form(DLG_SUPPORT_FORM_NOTICE);
        if (!notice)
            return {};
        TArray<char16_t> text;
        CtlTextGetCodedText(FrameGetChild(CtlDialogGetPageFrame(notice), Ui::POPUP_NOTICE_CHILD_TEXT), &text);
        return text.Count() ? text.Data() : u"";
    }
    static std::u16string Coded(uint32_t id) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, id);
        return text.Data();
    }
    unsigned SubEntries() const {
        unsigned n = 0;
        while (CtlDropListHasEntry(Form(DLG_SUPPORT_FORM_SUBCATEGORY), static_cast<int32_t>(n)))
            ++n;
        return n;
    }
    void Fill() {
        Choose(DLG_SUPPORT_FORM_CATEGORY, 2);                                // User Interface
        Choose(DLG_SUPPORT_FORM_SUBCATEGORY, 4);                             // Guild
        Type(DLG_SUPPORT_FORM_SUMMARY, u"Roster is empty");
        Type(DLG_SUPPORT_FORM_DESCRIPTION, u"The guild roster shows nobody.");
    }
};

// Outside play the dialog opens on help with the report tab off and the
// forum button disabled; a press on the report tab shows nothing else.
TEST_F(DlgSupportTest, OutsidePlayOnlyTheHelpPageOpens) {
    g_inPlay = false;
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(page, DLG_SUPPORT_PAGE_HELP)));
    const uint32_t help = FrameGetChild(page, DLG_SUPPORT_PAGE_HELP);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(help, 5)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(help, 2)));
    ShowForm();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(page, DLG_SUPPORT_PAGE_HELP)));
    EXPECT_FALSE(FrameIsShown(Form()));
    EXPECT_EQ(g_captures, 0u);
    // The help buttons open their addresses.
    for (uint32_t button : {2u, 8u})
        FrameNotify(FrameGetChild(help, button), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(g_urls, (std::vector<std::string>{"id 6", "id 18"}));
}

// The sub-categories follow the category; Submit waits for both lists, the
// summary and the description, and goes off again when a choice is undone.
TEST_F(DlgSupportTest, SubmitWaitsForACompleteForm) {
    Open();
    ShowForm();
    ASSERT_NE(Form(), 0u);
    EXPECT_EQ(SubEntries(), 1u);
    EXPECT_FALSE(SubmitOn());
    Choose(DLG_SUPPORT_FORM_CATEGORY, 2);
    EXPECT_EQ(SubEntries(), 1u + DlgSupportCategoryGet(1).subCount);
    Choose(DLG_SUPPORT_FORM_CATEGORY, 3);
    EXPECT_EQ(SubEntries(), 1u + DlgSupportCategoryGet(2).subCount);
    Fill();
    EXPECT_TRUE(SubmitOn());
    Type(DLG_SUPPORT_FORM_DESCRIPTION, u"");
    EXPECT_FALSE(SubmitOn());
    Type(DLG_SUPPORT_FORM_DESCRIPTION, u"Still empty.");
    EXPECT_TRUE(SubmitOn());
    Choose(DLG_SUPPORT_FORM_CATEGORY, 5);  // the sub-category starts over
    EXPECT_FALSE(SubmitOn());
}

// A report with nowhere to go (no quality-assurance context) is not said to
// have gone: no notice, and the form stays as the player left it. The
// context is taken out of the test's property context for the test (a test
// before it in the program may have registered the world contexts).
TEST_F(DlgSupportTest, AReportWithNowhereToGoLeavesTheFormAndClaimsNothing) {
    struct WithoutQa {
        QaClient::CContext* kept = QaClientContext();
        WithoutQa() { PropSet(PROP_SLOT_QA_CLIENT, nullptr); }
        ~WithoutQa() { PropSet(PROP_SLOT_QA_CLIENT, kept); }
    } withoutQa;
    DlgSupportHooks hooks = Hooks();
    hooks.submit = nullptr;
    DlgSupportSetHooks(hooks);
    ASSERT_EQ(QaClientContext(), nullptr);
    Open();
    ShowForm();
    Fill();
    ASSERT_TRUE(SubmitOn());
    FrameNotify(Form(DLG_SUPPORT_FORM_SUBMIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Settle();
    EXPECT_EQ(Form(DLG_SUPPORT_FORM_NOTICE), 0u);
    EXPECT_TRUE(SubmitOn());
    EXPECT_TRUE(FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUMMARY)));
}

// The report's subject tags the category, sub-category and language, then
// the flags (blocking before exploit); the billing line names the user
// type; the screenshot goes with it. The form is read-only until the
// notice closes, which opens the forum and makes the form anew.
TEST_F(DlgSupportTest, ASubmissionCarriesTheTaggedSubjectAndTheScreenshot) {
    struct Case {
        bool blocking, exploit;
        const char* subject;
    };
    for (const Case& c : {Case{false, false, "[User Interface:Guild:en] Roster is empty"},
                          Case{true, true, "[User Interface:Guild:en] [Blocking] [Exploit] Roster is empty"}}) {
        SCOPED_TRACE(c.subject);
        g_reports.clear(), g_urls.clear();
        Open();
        ShowForm();
        Deliver({1, 2, 3});
        Fill();
        CtlBtnSetChecked(Form(DLG_SUPPORT_FORM_BLOCKING), c.blocking);
        CtlBtnSetChecked(Form(DLG_SUPPORT_FORM_EXPLOIT), c.exploit);
        FrameNotify(Form(DLG_SUPPORT_FORM_SUBMIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        Settle();
        Ended(true);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0].subject, c.subject);
        EXPECT_EQ(g_reports[0].description, "The guild roster shows nobody.");
        EXPECT_EQ(g_reports[0].text3, "");
        EXPECT_EQ(g_reports[0].billing, "Billing Info: RetailUser");
        EXPECT_EQ(g_reports[0].screenshot, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_FALSE(SubmitOn());
        EXPECT_FALSE(FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUMMARY)));
        const uint32_t notice = Form(DLG_SUPPORT_FORM_NOTICE);
        ASSERT_NE(notice, 0u);
        FrameDestroy(notice);
        Settle();
        EXPECT_EQ(g_urls, (std::vector<std::string>{Narrow(DLG_SUPPORT_FORUM_THREAD)}));
        EXPECT_TRUE(FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUMMARY)));
        EXPECT_EQ(CtlEditGetTextLength(Form(DLG_SUPPORT_FORM_SUMMARY)), 0u);
        EXPECT_NE(g_captureDone, nullptr);  // a new picture for the new form
        g_captureDone = nullptr;
        FrameDestroy(Dialog(DLG_SUPPORT_DIALOG));
        Settle();
    }
}

// The dialog hides while a capture runs; a second picture says so, and a
// capture that brings nothing leaves no screenshot for the report.
// The notice waits for the report's end and says what became of it: a
// report that did not go says so and leaves the form as it was, to be sent
// again; one that went thanks the player and makes the form anew.
TEST_F(DlgSupportTest, TheNoticeFollowsWhetherTheReportWent) {
    Open();
    ShowForm();
    Fill();
    FrameNotify(Form(DLG_SUPPORT_FORM_SUBMIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Settle();
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(Form(DLG_SUPPORT_FORM_NOTICE), 0u) << "nothing is known yet";
    EXPECT_FALSE(FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUMMARY)));

    Ended(false);
    EXPECT_EQ(NoticeText(), Coded(DLG_SUPPORT_TEXT_NOT_SENT));
    EXPECT_TRUE(FrameIsEnabled(Form(DLG_SUPPORT_FORM_SUMMARY)));
    EXPECT_TRUE(SubmitOn());
    FrameDestroy(Form(DLG_SUPPORT_FORM_NOTICE));
    Settle();
    EXPECT_TRUE(g_urls.empty()) << "no forum for a report that did not go";
    EXPECT_EQ(CtlEditGetTextLength(Form(DLG_SUPPORT_FORM_SUMMARY)), 15u) << "the form stays";

    FrameNotify(Form(DLG_SUPPORT_FORM_SUBMIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Settle();
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[1].subject, g_reports[0].subject);
    Ended(true);
    EXPECT_EQ(NoticeText(), Coded(DLG_SUPPORT_TEXT_SUBMITTED));
    EXPECT_FALSE(SubmitOn());
    FrameDestroy(Form(DLG_SUPPORT_FORM_NOTICE));
    Settle();
    EXPECT_EQ(g_urls, (std::vector<std::string>{Narrow(DLG_SUPPORT_FORUM_THREAD)}));
    EXPECT_EQ(CtlEditGetTextLength(Form(DLG_SUPPORT_FORM_SUMMARY)), 0u);
}

TEST_F(DlgSupportTest, TheScreenshotStatusFollowsEachCapture) {
    Open();
    ShowForm();
    ASSERT_NE(g_captureDone, nullptr);
    EXPECT_FALSE(FrameIsShown(Dialog(DLG_SUPPORT_DIALOG)));
    Deliver({9});
    EXPECT_TRUE(FrameIsShown(Dialog(DLG_SUPPORT_DIALOG)));
    Decode();
    EXPECT_EQ(Decoded(Form(DLG_SUPPORT_FORM_STATUS)), "Screenshot taken");
    FrameNotify(Form(DLG_SUPPORT_FORM_SCREENSHOT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Deliver({8, 7});
    Decode();
    EXPECT_EQ(Decoded(Form(DLG_SUPPORT_FORM_STATUS)), "Screenshot taken again");
    FrameNotify(Form(DLG_SUPPORT_FORM_SCREENSHOT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Deliver({});
    Decode();
    EXPECT_EQ(Decoded(Form(DLG_SUPPORT_FORM_STATUS)), "No screenshot");
    Fill();
    FrameNotify(Form(DLG_SUPPORT_FORM_SUBMIT), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_TRUE(g_reports[0].screenshot.empty());
}

// A picture that comes after the dialog went reaches nothing.
TEST_F(DlgSupportTest, APictureAfterTheDialogWentIsDropped) {
    Open();
    ShowForm();
    ASSERT_NE(g_captureDone, nullptr);
    FrameDestroy(Dialog(DLG_SUPPORT_DIALOG));
    Settle();
    Deliver({1});
    EXPECT_EQ(Dialog(DLG_SUPPORT_DIALOG), 0u);
}

}  // namespace DlgSupportTestFile
