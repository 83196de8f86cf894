// The in-game web view dialog drawn through the OpenGL back end with the
// generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On the dark blue clear: the address panel along the dialog's top (the
// typed game page's address and "GO"), under it the page itself (a
// slate body with a red and a green block) and, in the screen's corner,
// the game's text tooltip "Wolf Pelt" that the page asked for. Then the
// page asks for the item tooltip of the generated content's Wolf Pelt with
// a line of its own: the game's item tooltip (the pelt's icon and name, the
// page's line, its value of 12 coins) stands in the tooltip's place. The page's web process is then killed: the view reloads it and it
// draws again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/WebBrowser/WbView.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/UiDump/UiDumpTooltipsScene.h"

namespace gl_ui_web_view_golden {

constexpr char PAGE[] = R"HTML(<!DOCTYPE html><html><body style="margin:0;background:#283848">
<div style="position:absolute;left:20px;top:20px;width:120px;height:80px;background:#c03030"></div>
<div style="position:absolute;left:160px;top:20px;width:120px;height:80px;background:#30a050"></div>
<script>
engine.call('ImeSetText', 'hi');
engine.call('ImeSetSelection', 0, 2);
engine.call('ShowTextTooltip', 'Wolf Pelt');
engine.on('itemTooltip', function (id) { engine.call('ShowItemTooltip', id, 'Asked for by the page', ''); });
</script></body></html>)HTML";
constexpr uint32_t PACK_FILE = 7001;

class CPage final : public IWebFileReader {
public:
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"game/news.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        ++reads;
        response->OnData(PAGE, sizeof PAGE - 1);
    }
    int reads = 0;
};

class GlUiWebViewGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;
    Coord2u DeviceSize() const override { return Coord2u{SCREEN_WIDTH, SCREEN_HEIGHT}; }
    void SetUp() override {
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        // The generated content's items, with the texts their tooltips show.
        unsigned count = 0;
        const UiTooltipsText* texts = UiTooltipsSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        ASSERT_TRUE(m_content.Open(m_root + "/WebView.dat"));
        m_open = true;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        UiTooltipsSceneFillContent(&pack, global);
        ASSERT_TRUE(m_content.Write(PACK_FILE, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK_FILE));
        m_loaded = true;
        m_cache = std::filesystem::temp_directory_path() / ("vl-gl-ui-web-view-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_cache);
        setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
        // The literal line the tooltip's text is coded with.
        m_strings.Set(0, 49787, u"%str1%");
        m_web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
        m_page = new CPage;
        m_page->AddRef();
        if (m_web)
            m_web->AddFileReader(m_page);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_dialog);
        FrameUpdate(0, 0, 0);
        if (m_web) {
            m_web->RemoveFileReader(m_page);
            VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
        }
        m_page->Release();
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        if (m_loaded)
            ContentReleaseCommon();
        if (m_open)
            m_content.Close();
        std::error_code ignored;
        std::filesystem::remove_all(m_cache, ignored);
    }
    void Step() {
        VaraWebUpdate();
        FrameUpdate(0.02f, 0, 0);
    }
    template <class F>
    bool Pump(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The page's surface at a point, as RGB.
    bool PageShows(unsigned x, unsigned y, uint32_t rgb) {
        IWebBrowser* browser = WbViewGetBrowser(FrameGetChild(m_dialog, WB_DIALOG_CHILD_VIEW));
        const Rect2f r = FrameGetScreenRect(FrameGetChild(m_dialog, WB_DIALOG_CHILD_VIEW));
        const unsigned w = static_cast<unsigned>(r.x1 - r.x0), h = static_cast<unsigned>(r.y1 - r.y0);
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        if (!browser || !w || !h || !browser->CopySurface(pixels.data(), w * 4, w, h))
            return false;
        const uint8_t* at = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return at[2] == ((rgb >> 16) & 0xFF) && at[1] == ((rgb >> 8) & 0xFF) && at[0] == (rgb & 0xFF);
    }
    void Settle() {
        for (int i = 0; i < 30; ++i)
            Step();
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 10; ++i)
            Step();
    }
    std::filesystem::path m_cache;
    IWebContext* m_web = nullptr;
    CPage* m_page = nullptr;
    uint32_t m_dialog = 0;
    CTestContentArchive m_content;
    bool m_open = false, m_loaded = false;
};

TEST_F(GlUiWebViewGolden, TheAddressPanelOverTheGamePageAndItsTooltipThenAReload) {
    ASSERT_NE(m_web, nullptr);
    m_dialog = FrameCreate(FrameGetRootId(), 0, 5, WbDialogProc, nullptr);
    ASSERT_NE(m_dialog, 0u);
    FrameSetRect(m_dialog, Rect2f{40, 60, 560, 460});
    const uint32_t panel = FrameGetChild(m_dialog, WB_DIALOG_CHILD_ADDRESS);
    const uint32_t view = FrameGetChild(m_dialog, WB_DIALOG_CHILD_VIEW);
    ASSERT_TRUE(panel && view);
    CtlEditSetText(FrameGetChild(panel, WB_ADDRESS_PANEL_CHILD_EDIT), u"coui://game/news.html");
    FrameSendMsg(FrameGetChild(panel, WB_ADDRESS_PANEL_CHILD_GO), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    ASSERT_TRUE(Pump([&] { return PageShows(30, 30, 0xc03030) && PageShows(170, 30, 0x30a050); }));
    ASSERT_TRUE(Pump([&] { return FrameGetChild(view, WB_VIEW_CHILD_TOOLTIP) != 0; }));
    Settle();
    // The tooltip stands where the tooltips' own rule puts it with no
    // pointer over the screen: its bottom-left corner.
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(SCREEN_WIDTH, SCREEN_HEIGHT), "gl-ui-web-view"));

    // The page asks for the pelt's item tooltip: it takes the text
    // tooltip's place.
    const uint32_t textTooltip = FrameGetChild(view, WB_VIEW_CHILD_TOOLTIP);
    TRef<TwWebArray> pelt = TwWebNewArray();
    pelt->InsertInt(static_cast<int32_t>(CONTENT_SET_ITEM_PELT), TW_WEB_END);
    WbViewGetBrowser(view)->GetBinder()->TriggerEvent(u"itemTooltip", pelt.Get());
    ASSERT_TRUE(Pump([&] {
        const uint32_t now = FrameGetChild(view, WB_VIEW_CHILD_TOOLTIP);
        return now != 0 && now != textTooltip;
    }));
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(SCREEN_WIDTH, SCREEN_HEIGHT), "gl-ui-web-view-item"));

    // The web process ends: the view reloads the page, which draws again.
    IWebBrowser* browser = WbViewGetBrowser(view);
    const int reads = m_page->reads;
    browser->KillProcess();
    ASSERT_TRUE(Pump([&] { return WbViewGetCrashCount(view) == 1u; }));
    EXPECT_TRUE(Pump([&] { return m_page->reads > reads && PageShows(30, 30, 0xc03030); }));
}

}  // namespace gl_ui_web_view_golden
