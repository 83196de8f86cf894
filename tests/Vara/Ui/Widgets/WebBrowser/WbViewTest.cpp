// The in-game web view over the page kit: addresses typed into the dialog
// load only when the web layer allows them, crashes reload the page six
// times within the window, the loading indicator waits 0.4 s, and the
// page's input-method calls clamp the selection and refuse what lacks
// arguments, and a game page files its text key; the page's character
// preview stands over the rectangle it names and takes its calls; the page
// reaches its six script modules, opens the store at a tab and shows its
// network errors; the dialog holds dialog 2, keeps its minimum size and
// goes with the world's events.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/Ui/Widgets/HeroDialog/HdPaperDoll.h"
#include "Vara/Ui/Widgets/WebBrowser/WbView.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace WbViewTestFile {

// coui://wbtest/NAME pages; a held page is answered only when released.
class CPages final : public IWebFileReader {
public:
    bool CanRead(const char16_t* address) override { return std::u16string(address).rfind(u"wbtest/", 0) == 0; }
    void Read(const char16_t* address, IWebLoadHandler* response) override {
        const std::u16string name(address + std::char_traits<char16_t>::length(u"coui://wbtest/"));
        if (name == held) {
            response->AddRef();
            waiting = response;
            return;
        }
        const auto it = pages.find(name);
        if (it == pages.end())
            return response->OnFailed();
        response->OnData(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Answer(const std::string& html) {
        if (!waiting)
            return;
        waiting->OnData(html.data(), static_cast<uint32_t>(html.size()));
        waiting->Release();
        waiting = nullptr;
    }
    std::map<std::u16string, std::string> pages;
    std::u16string held;
    IWebLoadHandler* waiting = nullptr;
};

constexpr char PLAIN_PAGE[] = "<!DOCTYPE html><html><body style='background:#305070'>page</body></html>";

class WbViewTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_cache = std::filesystem::temp_directory_path() / ("wbview-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_cache);
        setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
        // The views share the game's one web context; the test's pages are
        // read through the web UI's hold on it.
        m_web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
        ASSERT_NE(m_web, nullptr);
        m_pages = new CPages;
        m_pages->AddRef();
        m_pages->pages[u"plain.html"] = PLAIN_PAGE;
        m_web->AddFileReader(m_pages);
    }
    void TearDown() override {
        if (m_addOns) {
            Ui::WebUiContextGet()->SetAddOnsDirectory(nullptr);
            Ui::WebUiContextGet()->ReloadAddOns();
        }
        if (m_web) {
            m_web->RemoveFileReader(m_pages);
            VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
        }
        if (m_pages) {
            if (m_pages->waiting)
                m_pages->waiting->OnFailed(), m_pages->waiting->Release();
            m_pages->Release();
        }
        UiCtlTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_cache, ignored);
    }
    // The kit's work and the frames' (no time passes for the frames' timers).
    void Pump(float seconds = 0) {
        VaraWebUpdate();
        FrameUpdate(seconds, 0, 0);
    }
    template <class F>
    bool PumpUntil(F done, uint32_t ms = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(ms));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    uint32_t MakeView() {
        const uint32_t view = FrameCreate(m_parent, 0x30, 7, WbViewProc, nullptr);
        FrameSetPosSize(view, Coord2f{10, 10}, Coord2f{320, 200});
        return view;
    }
    // The page's "report" call: the last text it reported.
    static std::string& BindReport(uint32_t view) {
        static std::string s_report;
        s_report.clear();
        WbViewGetBrowser(view)->GetBinder()->BindCallback(
            u"report",
            [](void*, TwWebArray* args) {
                TString<char16_t> text;
                if (args && args->GetString(0, &text)) {
                    TString<char> utf8;
                    utf8.AssignToUtf8(text.Str());
                    s_report = utf8.Str();
                }
            },
            nullptr);
        return s_report;
    }
    bool Shows(uint32_t view, const char* url) {
        return PumpUntil([&] { return std::strcmp(WbViewGetUrl(view), url) == 0; });
    }
    std::filesystem::path m_cache;
    IWebContext* m_web = nullptr;
    CPages* m_pages = nullptr;
    bool m_addOns = false;  // the web UI reads the test's add-on folder
};

TEST_F(WbViewTest, TypedAddressesLoadOnlyWhenTheWebLayerAllowsThem) {
    const uint32_t dialog = FrameCreate(m_parent, 0, 5, WbDialogProc, nullptr);
    ASSERT_NE(dialog, 0u);
    const uint32_t view = FrameGetChild(dialog, WB_DIALOG_CHILD_VIEW);
    const uint32_t panel = FrameGetChild(dialog, WB_DIALOG_CHILD_ADDRESS);
    ASSERT_TRUE(view && panel);
    // Before the first arrange the view asks for 400 x 400, the dialog for
    // 700 x 600.
    EXPECT_EQ(FrameGetNativeSize(view).x, WB_VIEW_DEFAULT_SIDE);
    EXPECT_EQ(FrameGetNativeSize(view).y, WB_VIEW_DEFAULT_SIDE);
    EXPECT_EQ(FrameGetNativeSize(dialog).x, WB_DIALOG_WIDTH);
    FrameSetPosSize(dialog, Coord2f{0, 0}, Coord2f{700, 600});
    Pump();
    ASSERT_NE(WbViewGetBrowser(view), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return WbViewGetBrowser(view)->HasView(); }));

    const uint32_t box = FrameGetChild(panel, WB_ADDRESS_PANEL_CHILD_EDIT);
    const uint32_t go = FrameGetChild(panel, WB_ADDRESS_PANEL_CHILD_GO);
    auto type = [&](const char16_t* text) {
        CtlEditSetText(box, text);
        FrameSendMsg(go, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        for (int i = 0; i < 50; ++i)
            Pump();
    };
    for (const char16_t* refused :
         {u"file:///etc/hostname", u"javascript:location='coui://wbtest/plain.html'", u"FILE:/etc/passwd",
          u"data:text/html,<b>x</b>", u"www.example.test", u" coui://wbtest/plain.html"}) {
        SCOPED_TRACE(std::string(refused, refused + std::char_traits<char16_t>::length(refused)));
        type(refused);
        EXPECT_STREQ(WbViewGetUrl(view), "about:blank");
        // The refusal shows as a failed load.
        EXPECT_NE(FrameGetChild(view, WB_VIEW_CHILD_ERROR), 0u);
    }
    // A game page loads, and takes the error away.
    type(u"coui://wbtest/plain.html");
    EXPECT_TRUE(Shows(view, "coui://wbtest/plain.html"));
    EXPECT_EQ(FrameGetChild(view, WB_VIEW_CHILD_ERROR), 0u);
    FrameDestroy(dialog);
    Pump();
}

TEST_F(WbViewTest, SixCrashesWithinTenSecondsReloadThenTheCountStartsAgain) {
    const uint32_t view = MakeView();
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/plain.html"));
    ASSERT_TRUE(Shows(view, "coui://wbtest/plain.html"));
    IWebBrowser* browser = WbViewGetBrowser(view);
    VaraWeb::CBrowserBindings* bindings = WbViewGetBindings(view);
    for (uint32_t crash = 1; crash <= WB_VIEW_CRASH_RELOADS; ++crash) {
        browser->KillProcess();
        ASSERT_TRUE(PumpUntil([&] { return WbViewGetCrashCount(view) == crash; })) << crash;
        // Reloaded: the view comes back on its page.
        ASSERT_TRUE(PumpUntil([&] { return browser->HasView(); })) << crash;
        Pump(1);  // a second of the window goes by
    }
    ASSERT_NE(bindings, nullptr);
    // The seventh within the window gets no reload.
    browser->KillProcess();
    ASSERT_TRUE(PumpUntil([&] { return WbViewGetCrashCount(view) == WB_VIEW_CRASH_RELOADS + 1; }));
    for (int i = 0; i < 200; ++i)
        Pump();
    EXPECT_FALSE(browser->HasView());
    // Ten seconds after the last crash the count starts from 0 again, and
    // the next crash reloads once more.
    Pump(WB_VIEW_CRASH_WINDOW + 0.1f);
    Pump();
    EXPECT_EQ(WbViewGetCrashCount(view), 0u);
    WbViewNavigate(view, u"coui://wbtest/plain.html");
    ASSERT_TRUE(PumpUntil([&] { return browser->HasView(); }));
    browser->KillProcess();
    ASSERT_TRUE(PumpUntil([&] { return WbViewGetCrashCount(view) == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return browser->HasView(); }));
    FrameDestroy(view);
    Pump();
}

TEST_F(WbViewTest, TheLoadingIndicatorShowsOnlyForALoadLongerThanFourTenths) {
    const uint32_t view = MakeView();
    auto indicator = [&] {
        return FrameGetChild(view, WB_VIEW_CHILD_LOADING_ANIMATION) || FrameGetChild(view, WB_VIEW_CHILD_LOADING_TEXT);
    };
    // A quick page: the frames' clock stands still while it loads.
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/plain.html"));
    bool seen = false;
    ASSERT_TRUE(PumpUntil([&] {
        seen = seen || indicator();
        return std::strcmp(WbViewGetUrl(view), "coui://wbtest/plain.html") == 0 && FrameGetChild(view, 0) == 0;
    }));
    Pump(0.5f);
    EXPECT_FALSE(seen || indicator());

    // A page held past 0.4 s: the indicator, then gone when it arrives.
    m_pages->held = u"slow.html";
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/slow.html"));
    ASSERT_TRUE(PumpUntil([&] { return m_pages->waiting != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return std::strcmp(WbViewGetUrl(view), "coui://wbtest/slow.html") == 0; }));
    Pump(0.3f);
    EXPECT_FALSE(indicator());
    Pump(0.2f);
    Pump();
    EXPECT_NE(FrameGetChild(view, WB_VIEW_CHILD_LOADING_ANIMATION), 0u);
    EXPECT_NE(FrameGetChild(view, WB_VIEW_CHILD_LOADING_TEXT), 0u);
    m_pages->Answer(PLAIN_PAGE);
    EXPECT_TRUE(PumpUntil([&] { return !indicator(); }));
    FrameDestroy(view);
    Pump();
}

// The page reports each call's outcome through a test binding.
constexpr char IME_PAGE[] = R"HTML(<!DOCTYPE html><html><body><script>
(async function () {
  const out = [];
  const t = (p) => p.then(() => 'ok', () => 'refused');
  out.push(await t(engine.call('ImeSetRectDim', {left: 1, top: 2, width: 3})));
  out.push(await t(engine.call('ImeSetRectDim', 5)));
  out.push(await t(engine.call('ImeSetSelection', 1)));
  out.push(await t(engine.call('ImeSetSelection', 'a', 2)));
  out.push(await t(engine.call('ImeSetText')));
  out.push(await t(engine.call('ImeEnable', 1)));
  out.push(await t(engine.call('ImeSetRectDim', {left: 10, top: 20, width: 30, height: 8})));
  out.push(await t(engine.call('ImeSetText', 'hello')));
  out.push(await t(engine.call('ImeSetSelection', 9, -3)));
  await engine.call('SetTextEncryptionKey', 4242, '0x1234abcd');
  engine.call('report', out.join(','));
})();
</script></body></html>)HTML";

TEST_F(WbViewTest, ThePagesInputMethodCallsClampTheSelectionAndRefuseMissingArguments) {
    m_pages->pages[u"ime.html"] = IME_PAGE;
    const uint32_t view = MakeView();
    std::string& report = BindReport(view);
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/ime.html"));
    ASSERT_TRUE(PumpUntil([&] { return !report.empty(); }));
    EXPECT_EQ(report, "refused,refused,refused,refused,refused,refused,ok,ok,ok");
    // Start 9 past "hello" clamps to its end (5), -3 to 0: sent as the end
    // (0), then the smaller and the larger.
    int32_t caret = -1;
    uint32_t start = 99, end = 99;
    WbViewGetImeSelection(view, &caret, &start, &end);
    EXPECT_EQ(caret, 0);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    // A game page files its text key with the text service.
    EXPECT_EQ(TextGetStringKey(4242), 0x1234abcdu);
    TextSetStringKey(4242, 0);
    FrameDestroy(view);
    Pump();
}

TEST_F(WbViewTest, TheSessionGoesToThePageBindingsAsItIs) {
    const uint32_t view = MakeView();
    VaraWeb::CBrowserBindings* bindings = WbViewGetBindings(view);
    ASSERT_NE(bindings, nullptr);
    TRef<TwWebObject> before = TwWebNewObject();
    bindings->BuildStats(before.Get(), VaraWeb::STATS_SESSION_ID);
    const uint8_t id[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};
    WbBrowserSetSessionId(view, id);
    TRef<TwWebObject> after = TwWebNewObject();
    bindings->BuildStats(after.Get(), VaraWeb::STATS_SESSION_ID);
    TString<char16_t> was, now;
    before->GetString(u"sessionId", &was);
    ASSERT_TRUE(after->GetString(u"sessionId", &now));
    EXPECT_NE(std::u16string(now.Str()), std::u16string(was.Count() ? was.Str() : u""));
    // A frame that is no web view takes nothing.
    WbBrowserSetSessionId(m_parent, id);
    EXPECT_EQ(WbViewGetBrowser(m_parent), nullptr);
    FrameDestroy(view);
    Pump();
}

// The page's text-key call as the view's bindings hear it from whatever
// page the view shows: taken from a game page only, and never logged.
TEST_F(WbViewTest, OnlyAGamePageFilesATextKeyAndTheKeyIsNeverLogged) {
    struct CPromise final : IWebPromise {
        void Resolve(TwWebValue*) override { answered = true; }
        void Reject(TwWebValue*) override { answered = true; }
        bool answered = false;
    };
    constexpr uint32_t TEXT = 4243;
    const uint32_t view = MakeView();
    IWebBrowser* browser = WbViewGetBrowser(view);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return browser->HasView(); }));
    auto call = [&] {
        TRef<TwWebValue> args;
        const std::string json = "[4243,\"0x5EC12E7AB9\"]";
        ASSERT_TRUE(TwWebDecodeMessage(json.data(), json.size(), &args));
        TRef<CPromise> promise(new CPromise);
        browser->GetBinder()->Invoke(u"SetTextEncryptionKey", args->GetArray().Get(), promise.Get());
        EXPECT_TRUE(promise->answered);
    };
    TextSetStringKey(TEXT, 0);
    CLogCapture capture;
    // The empty page is no game page: the key is refused.
    ASSERT_STREQ(browser->GetUrl(), "about:blank");
    call();
    EXPECT_EQ(TextGetStringKey(TEXT), 0u);
    // A game page's key is filed.
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/plain.html"));
    ASSERT_TRUE(Shows(view, "coui://wbtest/plain.html"));
    call();
    EXPECT_EQ(TextGetStringKey(TEXT), 0x5EC12E7AB9u);
    std::string logged;
    for (const std::string& line : CLogCapture::Take())
        logged += line + "\n";
    EXPECT_NE(logged.find("a text key for text 4243 from a page outside the game was refused"), std::string::npos)
        << logged;
    for (const char* secret : {"5EC12E7AB9", "5ec12e7ab9", "406967974585"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
    TextSetStringKey(TEXT, 0);
    FrameDestroy(view);
    Pump();
}

// The preview over the page's rectangle (x, y, width, height in page
// pixels, y downward) in the frame's units (one far off the view stays
// within a frame's limits); a second show moves it; an
// unknown item is logged and dresses nothing; the outfit calls reach it
// (town clothes refused); hide destroys it.
constexpr char PREVIEW_PAGE[] = R"HTML(<!DOCTYPE html><html><body><script>
engine.call('CharacterShow', -9e6, 4e6, 9e6, 4e6);
engine.call('CharacterShow', 20, 30, 100, 150);
engine.call('CharacterShow', 40, 30, 100, 150);
engine.call('CharacterSetPreviewItem', 424242);
engine.call('CharacterSetPreviewOutfit', 'shapeshift');
engine.call('CharacterSetPreviewOutfit', 'clothing');
engine.on('hideNow', function () {
  engine.call('CharacterClearPreviewOutfit');
  engine.call('CharacterHide');
  engine.call('report', 'hidden');
});
engine.call('report', 'shown');
</script></body></html>)HTML";

TEST_F(WbViewTest, ThePagesCharacterPreviewStandsOverItsRectangleAndTakesItsCalls) {
    m_pages->pages[u"preview.html"] = PREVIEW_PAGE;
    const uint32_t view = MakeView();
    std::string& report = BindReport(view);
    CLogCapture log;
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/preview.html"));
    ASSERT_TRUE(PumpUntil([&] { return report == "shown"; }));
    const uint32_t frame = FrameGetChild(view, WB_VIEW_CHILD_CHARACTER);
    HdPaperDoll* doll = HdPaperDollGet(frame);
    ASSERT_NE(doll, nullptr);
    // The view is 320 x 200: page x 40 .. 140, y 30 .. 180 is UI y 20 .. 170.
    const Rect2f at = FrameGetRect(frame);
    EXPECT_FLOAT_EQ(at.x0, 40);
    EXPECT_FLOAT_EQ(at.x1, 140);
    EXPECT_FLOAT_EQ(at.y0, 20);
    EXPECT_FLOAT_EQ(at.y1, 170);
    EXPECT_EQ(doll->OutfitState(), 3u) << "shapeshift taken, clothing refused";
    bool unknown = false, refused = false;
    for (const std::string& line : CLogCapture::Take()) {
        unknown |= line.find("Could not find itemDef with itemDataId 424242. Cannot equip on character.") !=
                   std::string::npos;
        refused |= line.find("outfit state 1 refused") != std::string::npos;
    }
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(refused);
    // The view's new size keeps the preview on the page's rectangle.
    FrameSetPosSize(view, Coord2f{10, 10}, Coord2f{320, 300});
    Pump();
    EXPECT_FLOAT_EQ(FrameGetRect(frame).y0, 120);

    report.clear();
    TRef<TwWebArray> none = TwWebNewArray();
    WbViewGetBrowser(view)->GetBinder()->TriggerEvent(u"hideNow", none.Get());
    ASSERT_TRUE(PumpUntil([&] { return report == "hidden"; }));
    EXPECT_EQ(FrameGetChild(view, WB_VIEW_CHILD_CHARACTER), 0u);
    FrameDestroy(view);
    Pump();
}

// The dialog manager's open requests as the scene would get them.
struct CCommandRecorder final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        opened.push_back({slot, args.a});
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<std::pair<uint32_t, uint64_t>> opened;
};

// The modules the page imports (one it does not get), the dialog module's
// prompt and stack split answered with 0, the store asked for at a tab by
// name (an unknown name opens nothing) and a network error.
constexpr char MODULES_PAGE[] = R"HTML(<!DOCTYPE html><html><body><script>
engine.call('internal_import', ['vl2/datastore', 'vl2/environment', 'vl2/player', 'vl2/services',
                                'vl2/ui/dialog', 'vl2/ui/tooltip', 'vl2/party']).then(function (m) {
  var names = m.map(function (e) { return e ? 'ok' : 'none'; }).join(',');
  return Promise.all([engine.call('vl2/ui/dialog::showPrompt', {body: 'Leave?', accept: 'Yes'}),
                      engine.call('vl2/ui/dialog::showStackSplit', {min: 1, max: 4})])
      .then(function (r) { return names + ';' + r.join(','); });
}).then(function (text) {
  engine.call('ChangeTab', 'Nowhere');
  engine.call('ChangeTab', 'Exchange');
  engine.call('ShowNetErrorBasic', 7, 1, 2, 3);
  engine.call('report', text);
}, function (e) { engine.call('report', 'failed ' + e); });
</script></body></html>)HTML";

TEST_F(WbViewTest, ThePageReachesItsModulesOpensTheStoreAtItsTabAndShowsItsNetworkError) {
    m_pages->pages[u"modules.html"] = MODULES_PAGE;
    CCommandRecorder command;
    DialogManagerGet()->SetCommand(&command);
    const uint32_t view = MakeView();
    std::string& report = BindReport(view);
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/modules.html"));
    ASSERT_TRUE(PumpUntil([&] { return !report.empty(); }));
    EXPECT_EQ(report, "ok,ok,ok,ok,ok,ok,none;0,0");
    // "Exchange" is the store's tab 1.
    ASSERT_EQ(command.opened.size(), 1u);
    EXPECT_EQ(command.opened[0].first, 21u);
    EXPECT_EQ(command.opened[0].second, 1u);
    // The error box stands over the view.
    EXPECT_NE(FrameGetChild(view, WB_VIEW_CHILD_ERROR), 0u);
    DialogManagerGet()->SetCommand(nullptr);
    FrameDestroy(view);
    Pump();
}

// A language change the frame system broadcasts reaches the page as its
// stats event with the language.
constexpr char LANGUAGE_PAGE[] = R"HTML(<!DOCTYPE html><html><body><script>
engine.on('stats', function (s) { if (s.language !== undefined) engine.call('report', 'language ' + s.language); });
engine.call('report', 'ready');
</script></body></html>)HTML";

TEST_F(WbViewTest, ALanguageChangeReachesThePageAsItsStats) {
    m_pages->pages[u"language.html"] = LANGUAGE_PAGE;
    const uint32_t view = MakeView();
    std::string& report = BindReport(view);
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/language.html"));
    ASSERT_TRUE(PumpUntil([&] { return report == "ready"; }));
    FrameRefreshLanguage();
    ASSERT_TRUE(PumpUntil([&] { return report.rfind("language ", 0) == 0; })) << report;
    FrameDestroy(view);
    Pump();
}

// The dialog inside its window: holds dialog 2 while it stands, dresses
// the window, stops a resize at 400 x 300, and goes when the world's
// events go.
TEST_F(WbViewTest, TheDialogHoldsItsIdKeepsItsMinimumAndGoesWithTheWorldsEvents) {
    // The world's event context in this thread's slot for the test.
    EventClient::CContext events;
    void*& slot = PropContextGetSafe()->slots[PROP_SLOT_EVENT_CLIENT];
    void* const before = std::exchange(slot, &events);
    CDialogManager* dialogs = DialogManagerGet();
    const uint32_t window = CtlDialogCreate(m_parent, CTL_DIALOG_STYLE_TITLE, 5, 0, WbDialogProc, nullptr);
    ASSERT_NE(window, 0u);
    const uint32_t page = CtlDialogGetPageFrame(window);
    ASSERT_TRUE(page && FrameHasClass(page, WbDialogProc));
    EXPECT_TRUE(dialogs->IsDialogOpen(WB_DIALOG_ID));
    for (const auto& [asked, kept] : std::vector<std::pair<Coord2f, Coord2f>>{
             {{200, 100}, {400, 300}}, {{500, 250}, {500, 300}}, {{350, 700}, {400, 700}}, {{800, 640}, {800, 640}}}) {
        float size[2] = {asked.x, asked.y};
        FrameSendMsg(page, CTL_DIALOG_PAGE_MEASURE, nullptr, size);
        EXPECT_EQ(size[0], kept.x) << asked.x << " x " << asked.y;
        EXPECT_EQ(size[1], kept.y) << asked.x << " x " << asked.y;
    }
    events.Notify(&EventClient::IEventBroadcastNotify::OnContextDestroyed);
    EXPECT_FALSE(FrameIsValid(page));
    EXPECT_FALSE(FrameIsValid(window));
    EXPECT_FALSE(dialogs->IsDialogOpen(WB_DIALOG_ID));
    slot = before;
    Pump();
}

// A page's own tooltip: an add-on's view in a web frame of the size the
// view names; a view no add-on has shows nothing.
constexpr char VIEW_TOOLTIP_PAGE[] = R"HTML(<!DOCTYPE html><html><body><script>
engine.call('internal_import', ['vl2/ui/tooltip']).then(function () {
  return engine.call('vl2/ui/tooltip::showView', 'tips', 'nosuch');
}).then(function () {
  engine.call('report', 'none');
  return new Promise(function (resolve) { engine.on('again', resolve); });
}).then(function () {
  return engine.call('vl2/ui/tooltip::showView', 'tips', 'card');
}).then(function () { engine.call('report', 'shown'); });
</script></body></html>)HTML";

TEST_F(WbViewTest, APagesOwnTooltipIsItsAddOnsViewInAWebFrame) {
    const std::filesystem::path addOns = m_cache / "addons";
    std::filesystem::create_directories(addOns / "tips");
    std::ofstream(addOns / "addons.json") << R"({"*": {"addons": ["tips"]}})";
    std::ofstream(addOns / "tips" / "addon.json")
        << R"({"views": [{"type": "embedded", "id": "card", "width": 120, "height": 60}]})";
    Ui::CWebUiContext* context = Ui::WebUiContextGet();
    TString<char16_t> folder;
    folder.AssignUtf8(addOns.c_str());
    context->SetAddOnsDirectory(folder.Str());
    m_addOns = true;
    context->ReloadAddOns();
    ASSERT_TRUE(context->HasAddOn(u"tips"));

    m_pages->pages[u"tooltip.html"] = VIEW_TOOLTIP_PAGE;
    const uint32_t view = MakeView();
    std::string& report = BindReport(view);
    ASSERT_TRUE(WbViewNavigate(view, u"coui://wbtest/tooltip.html"));
    ASSERT_TRUE(PumpUntil([&] { return report == "none"; }));
    EXPECT_EQ(FrameGetChild(view, WB_VIEW_CHILD_TOOLTIP), 0u);
    TRef<TwWebArray> none = TwWebNewArray();
    WbViewGetBrowser(view)->GetBinder()->TriggerEvent(u"again", none.Get());
    ASSERT_TRUE(PumpUntil([&] { return report == "shown"; }));
    const uint32_t tooltip = FrameGetChild(view, WB_VIEW_CHILD_TOOLTIP);
    ASSERT_NE(tooltip, 0u);
    const uint32_t content = CtlTooltipGetContentFrame(tooltip);
    ASSERT_NE(content, 0u);
    EXPECT_TRUE(FrameHasClass(content, Ui::WebUiFrameProc));
    EXPECT_EQ(FrameGetNativeSize(content).x, 120);
    EXPECT_EQ(FrameGetNativeSize(content).y, 60);
    FrameDestroy(view);
    Pump();
}

}  // namespace WbViewTestFile
