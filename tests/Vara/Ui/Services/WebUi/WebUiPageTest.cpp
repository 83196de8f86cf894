// The web UI over the page kit, with the generated build's add-ons in a test
// archive: the archive's list loads the shipped add-ons, and the add-on
// reader serves the Assembly dialog's page by its file address to a real
// page, which draws; frames' pages use the game's modules.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Services/Clipboard/Clipboard.h"
#include "Services/JobManager/JobManager.h"
#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTimeScale.h"
#include "tools/DataGen/DataGenWeb.h"

using namespace Ui;

namespace {

class CPageWatch final : public IWebBrowserNotify {
public:
    void OnWebDraw(IWebBrowser*) override { ++draws; }
    void OnWebLoad(IWebBrowser*, bool finished) override { loaded = loaded || finished; }
    int draws = 0;
    bool loaded = false;
};

class WebUiPageTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
        std::filesystem::create_directories(m_root + "/cache");
        Build(0, 0);
        for (const DataGenWebFile& file : DataGenWebFiles()) {
            const std::u16string path = AssetTestPath(file.id);
            ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(file.bytes.size()), file.bytes.data()));
        }
        // Archive writes land later, from the archive's own writer.
        const std::u16string last = AssetTestPath(DATAGEN_WEB_UPGRADES_PAGE);
        uint64_t size = 0;
        const auto landed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!AssetGetInfo(last.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(size, 0u);
        // The pages' coded texts (the HUD page resolves its own as it loads,
        // in whichever test it is shown) decode from a table of the test's.
        static const bool textStarted = (TextStartup(), true);
        (void)textStarted;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
    }
    // Writes an archive file and waits for the archive's writer to land it.
    static bool Put(uint32_t id, const std::string& bytes) {
        const std::u16string path = AssetTestPath(id);
        if (!AssetWrite(path.c_str(), static_cast<uint32_t>(bytes.size()), bytes.data()))
            return false;
        uint64_t size = 0;
        const auto landed = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
        while (!(AssetGetInfo(path.c_str(), &size, nullptr) && size == bytes.size()) &&
               std::chrono::steady_clock::now() < landed) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return size == bytes.size();
    }
    void TearDown() override {
        TextFrameEnd();
        TextSetSource(nullptr);
        // A folder that lists nothing: the shipped add-ons go with the archive.
        WebUiContextGet()->SetAddOnsDirectory(u"/nonexistent-addons");
        WebUiContextGet()->ReloadAddOns();
        WebUiContextGet()->SetAddOnsDirectory(nullptr);
        AssetTestArchives::TearDown();
    }

    CTestStrings m_strings;
};

}  // namespace

TEST_F(WebUiPageTest, TheShippedAddOnsLoadAndTheirPagesDraw) {
    CWebUiContext* context = WebUiContextGet();
    context->ReloadAddOns();
    ASSERT_EQ(context->AddOnCount(), 2u);
    CWebUiAddOn* hud = context->FindAddOn(u"ui_Hud");
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->ViewCount(), 1u);
    EXPECT_EQ(hud->ViewAt(0)->GetType(), WEB_UI_VIEW_WIDGET);
    IWebUiView* assembly = context->FindView(WebUiViewKey(u"UI_GUILDHALL", u"assembly"));
    ASSERT_NE(assembly, nullptr);
    EXPECT_TRUE(context->HasView(WebUiViewKey(u"ui_GuildHall", u"Upgrades")));
    TString<char16_t> url;
    assembly->GetPath().GetUrl(&url);
    TString<char> address;
    address.AssignToUtf8(url.Str());
    EXPECT_STREQ(address.Str(), "coui://file/605683.html");

    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    ASSERT_EQ(web->GetBackend(), WEB_BACKEND_COHERENT);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    CPageWatch watch;
    WebBrowserSettings settings;
    settings.width = 480;
    settings.height = 320;
    settings.url = address.Str();
    settings.notify = &watch;
    IWebBrowser* browser = web->CreateBrowser(settings);
    ASSERT_NE(browser, nullptr);
    // The title band (#2c3a50) on top, the body (#1c2430) below; the
    // surface is BGRA.
    std::vector<uint8_t> pixels(480 * 320 * 4);
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * 480 + x) * 4]; };
    bool drawn = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!drawn && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        if (watch.loaded && watch.draws && browser->CopySurface(pixels.data(), 480 * 4, 480, 320))
            drawn = at(5, 5)[0] == 0x50 && at(5, 5)[1] == 0x3a && at(5, 5)[2] == 0x2c;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(drawn);
    const uint8_t* body = at(5, 310);
    EXPECT_EQ(body[0], 0x30);
    EXPECT_EQ(body[1], 0x24);
    EXPECT_EQ(body[2], 0x1c);
    web->DestroyBrowser(browser);
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
}

// The shipped list naming an add-on that is no JSON object, one without
// views, one the archive lacks and entries that name no file: each is logged
// and skipped, and the add-ons listed after them load. A list that is no
// JSON object loads nothing.
TEST_F(WebUiPageTest, UnreadableShippedAddOnsAreLoggedAndSkipped) {
    ASSERT_TRUE(Put(605692, "{ not json"));
    ASSERT_TRUE(Put(605693, R"({"views": []})"));
    ASSERT_TRUE(Put(DATAGEN_WEB_ADDONS_FILE, R"({"addons": {"broken": 605692, "empty": 605693, "missing": 605694,
        "named": "605680", "zero": 0, "ui_Hud": 605680, "ui_GuildHall": 605682}})"));
    CWebUiContext* context = WebUiContextGet();
    CLogCapture capture;
    context->ReloadAddOns();
    EXPECT_EQ(context->AddOnCount(), 2u);
    EXPECT_TRUE(context->HasAddOn(u"ui_Hud"));
    EXPECT_TRUE(context->HasView(WebUiViewKey(u"ui_GuildHall", u"Assembly")));
    std::string logged;
    for (const std::string& line : CLogCapture::Take())
        logged += line + "\n";
    for (const char* line : {"Failed to load AddOn (6): broken", "Failed to load AddOn (6): empty",
                             "Failed to load AddOn (2): missing", "\"named\" names no file", "\"zero\" names no file"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;

    ASSERT_TRUE(Put(DATAGEN_WEB_ADDONS_FILE, "[605680]"));
    context->ReloadAddOns();
    EXPECT_EQ(context->AddOnCount(), 0u);
    logged.clear();
    for (const std::string& line : CLogCapture::Take())
        logged += line + "\n";
    EXPECT_NE(logged.find("Failed to read AddOns config [0x90267]"), std::string::npos) << logged;
}

// The play widget's page: a panel on its right half, nothing on its left.
// Over the panel the web frame takes the mouse; over the empty half the
// click goes through to the frames below.
TEST_F(WebUiPageTest, AClickOnTheWidgetsEmptyHalfFallsThrough) {
    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605681.html", 360, 64);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 460, 164});
    FrameUpdate(0, 0, 0);
    IWebBrowser* browser = WebUiFrameGetBrowser(frame);
    ASSERT_NE(browser, nullptr);
    // The pointer is over the frame before its page has loaded.
    browser->MouseEvent(TwKitMouse{TW_KIT_MOUSE_MOVE, 0, 300, 30, 0, 0});
    VaraWebUpdate();
    // The page answers what lies under the pointer at the next updates.
    auto settle = [&](int x, bool empty) {
        browser->MouseEvent(TwKitMouse{TW_KIT_MOUSE_MOVE, 0, x, 30, 0, 0});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (browser->IsMouseOverEmpty() != empty && std::chrono::steady_clock::now() < end) {
            VaraWebUpdate();
            FrameUpdate(0.01f, 0, 0);
            browser->MouseEvent(TwKitMouse{TW_KIT_MOUSE_MOVE, 0, x, 30, 0, 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return browser->IsMouseOverEmpty() == empty;
    };
    Frame* f = FrameFromId(frame);
    ASSERT_TRUE(settle(60, true));
    EXPECT_EQ(FramePlaceAskHit(f, Coord2f{160, 130}), 0u);
    ASSERT_TRUE(settle(300, false));
    EXPECT_EQ(FramePlaceAskHit(f, Coord2f{400, 130}), 1u);
    FrameDestroy(frame);
    FrameUpdate(0, 0, 0);
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();
}

// A press of a button the frames do not name (the undefined one, or one
// past the five they know) is no press to the web frame: nothing is held,
// and a click on the page's empty half still goes through. A real press
// holds the mouse until its release.
TEST_F(WebUiPageTest, AButtonTheFramesDoNotNameIsNoPress) {
    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605681.html", 360, 64);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 460, 164});
    FrameUpdate(0, 0, 0);
    IWebBrowser* browser = WebUiFrameGetBrowser(frame);
    ASSERT_NE(browser, nullptr);
    // The pointer rests over the empty half until the page says so.
    bool empty = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
    while (!empty && std::chrono::steady_clock::now() < end) {
        browser->MouseEvent(TwKitMouse{TW_KIT_MOUSE_MOVE, 0, 60, 30, 0, 0});
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        empty = browser->IsMouseOverEmpty();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(empty);
    Frame* f = FrameFromId(frame);
    ASSERT_EQ(FramePlaceAskHit(f, Coord2f{160, 130}), 0u);
    struct Case {
        uint32_t button;
        bool holds;
    } cases[] = {{0xFFFFFFFFu, false}, {FRAME_MOUSE_BUTTONS, false}, {77, false}, {0, true}, {4, true}};
    for (const Case& c : cases) {
        FrameMouseRecord press{c.button, 0, 60, 34, 1, 0, 0};
        FrameMsgSend(f, FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        EXPECT_EQ(FramePlaceAskHit(f, Coord2f{160, 130}), c.holds ? 1u : 0u) << c.button;
        FrameMsgSend(f, FRAME_MSG_MOUSE_UP, &press, nullptr);
        EXPECT_EQ(FramePlaceAskHit(f, Coord2f{160, 130}), 0u) << c.button;
    }
    FrameDestroy(frame);
    FrameUpdate(0, 0, 0);
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();
}

// A widget whose page closes it and, in the same breath, calls into the view
// module again and repaints: what the kit still delivers for the page after
// the close must not reach the frame that is gone.
TEST_F(WebUiPageTest, AWidgetThatClosesItselfHearsNothingAfterwards) {
    constexpr uint32_t PAGE = 605690;
    constexpr char HTML[] = R"HTML(<!DOCTYPE html><html><body style="background: #203040">
<script>
engine.whenReady.then(function () { return engine.import('vl2/ui/view'); }).then(function () {
  engine.call('vl2/ui/view::close');
  engine.call('vl2/ui/view::setTitleBar', 'closed', 7);
  engine.call('vl2/ui/view::setDragTargets', [{id: 1, rect: [0, 0, 10, 10]}]);
  document.body.style.background = '#c04020';
});
</script></body></html>)HTML";
    const std::u16string path = AssetTestPath(PAGE);
    ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(std::strlen(HTML)), HTML));
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!AssetGetInfo(path.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(size, 0u);

    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605690.html", 200, 80);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 300, 180});
    FrameUpdate(0, 0, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FrameIsValid(frame) && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(FrameIsValid(frame));
    // The browser ends after the update that closed it; later updates find
    // nothing of it.
    for (int i = 0; i < 20; ++i) {
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();
}

// A web UI frame binds the text and services modules: the page's coded
// words are checked before the text engine sees them, and its text reaches
// the clipboard. The page closes its frame once both calls have settled.
TEST_F(WebUiPageTest, AFramesPageDecodesTextAndWritesTheClipboard) {
    constexpr uint32_t PAGE = 605691;
    constexpr char HTML[] = R"HTML(<!DOCTYPE html><html><body>
<script>
engine.whenReady.then(function () { return engine.import('vl2/ui/view', 'vl2/text', 'vl2/services'); }).then(function () {
  var decode = engine.call('vl2/text::decode', 'not coded').then(function () { return 'decoded'; },
                                                                  function (e) { return e; });
  return Promise.all([decode, engine.call('vl2/services::copyToClipboard', 'from the page')]);
}).then(function (r) { if (r[0] === 'Invalid coded string') engine.call('vl2/ui/view::close'); });
</script></body></html>)HTML";
    ClipboardSetText(u"before");
    const std::u16string path = AssetTestPath(PAGE);
    ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(std::strlen(HTML)), HTML));
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
    while (!AssetGetInfo(path.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(size, 0u);

    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605691.html", 200, 80);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 300, 180});
    FrameUpdate(0, 0, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
    while (FrameIsValid(frame) && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(FrameIsValid(frame));
    TArray<char16_t> text;
    ClipboardGetText(64, &text);
    TString<char> utf8;
    utf8.AssignToUtf8(text.Data());
    EXPECT_STREQ(utf8.Str(), "from the page");
    ClipboardSetText(u"");
    for (int i = 0; i < 5; ++i)
        VaraWebUpdate();
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();
}

// Keys that type no character reach the page as keys, with their
// modifiers: the page closes its frame once it has seen Left, then
// Shift+Delete.
TEST_F(WebUiPageTest, KeysThatTypeNoCharacterReachThePage) {
    constexpr uint32_t PAGE = 605691;
    constexpr char HTML[] = R"HTML(<!DOCTYPE html><html><body>
<script>
var seen = [];
engine.whenReady.then(function () { return engine.import('vl2/ui/view'); }).then(function () {
  document.addEventListener('keydown', function (e) {
    seen.push(e.key + (e.shiftKey ? '+shift' : ''));
    if (seen.slice(-2).join() === 'ArrowLeft,Delete+shift') engine.call('vl2/ui/view::close');
  });
});
</script></body></html>)HTML";
    const std::u16string path = AssetTestPath(PAGE);
    ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(std::strlen(HTML)), HTML));
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!AssetGetInfo(path.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(size, 0u);

    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605691.html", 200, 80);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 300, 180});
    FrameUpdate(0, 0, 0);
    // Until the page listens, keys are lost: the pair goes again and again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int round = 0;
    while (FrameIsValid(frame) && std::chrono::steady_clock::now() < end) {
        if (++round % 20 == 0) {
            FrameKeyRecord left{INPUT_KEY_LEFT, 0, 0, 0}, del{INPUT_KEY_DELETE, 0, 0, 0x4};
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_KEYCODE_DOWN, &left, nullptr);
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_KEYCODE_UP, &left, nullptr);
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_KEYCODE_DOWN, &del, nullptr);
            FrameMsgSend(FrameFromId(frame), FRAME_MSG_KEYCODE_UP, &del, nullptr);
        }
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(FrameIsValid(frame));
    for (int i = 0; i < 20; ++i) {
        VaraWebUpdate();
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();
}

// A frame's page imports the game's player, inventory, input and data store
// modules, stores a value with persist and closes: the frame's module goes,
// and the value is in the store file.
TEST_F(WebUiPageTest, AFramesPageKeepsAValueInTheDataStoreFile) {
    constexpr uint32_t PAGE = 605691;
    constexpr char HTML[] = R"HTML(<!DOCTYPE html><html><body>
<script>
engine.whenReady.then(function () {
  return engine.import('vl2/ui/view', 'vl2/player', 'vl2/inventory', 'vl2/input', 'vl2/datastore');
}).then(function (modules) {
  if (modules.some(function (m) { return !m; })) return;
  if (engine.property('vl2/inventory', 'coins') !== null) return;  // no player in this test
  return engine.call('vl2/datastore::prepare').then(function () {
    return engine.call('vl2/datastore::store', 'fromPage', [1, 'two'], { persist: true });
  }).then(function () { engine.call('vl2/ui/view::close'); });
});
</script></body></html>)HTML";
    WuDataStore::Destroy();
    const std::u16string path = AssetTestPath(PAGE);
    ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(std::strlen(HTML)), HTML));
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
    while (!AssetGetInfo(path.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(size, 0u);

    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERT_NE(web, nullptr);
    TRef<CWebUiReader> reader(new CWebUiReader);
    web->AddFileReader(reader.Get());
    WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605691.html", 200, 80);
    const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
    ASSERT_NE(frame, 0u);
    FrameSetRect(frame, Rect2f{100, 100, 300, 180});
    FrameUpdate(0, 0, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
    while (FrameIsValid(frame) && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        WuDataStore::Get()->Poll();  // the client's frame event does it in the game
        FrameUpdate(0.01f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(FrameIsValid(frame));
    for (int i = 0; i < 5; ++i)
        VaraWebUpdate();
    web->RemoveFileReader(reader.Get());
    VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    FrameShutdown();

    // The page's module went with its frame and wrote the store file.
    const std::u16string store = AssetTestPath(WEB_UI_DATA_STORE_FILE_ID);
    std::string text;
    const auto written = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
    while (text.find("fromPage") == std::string::npos && std::chrono::steady_clock::now() < written) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!AssetGetInfo(store.c_str(), &size, nullptr) || !size)
            continue;
        text.assign(size, '\0');
        CLoadHandle* handle = nullptr;
        AssetLoad(store.c_str(), static_cast<uint32_t>(size), text.data(), nullptr, &handle, LOAD_PRIORITY_IMMEDIATE,
                  nullptr, nullptr);
        AssetLoadFinish(store.c_str(), nullptr, &handle);
        if (handle)
            handle->Release();
    }
    EXPECT_EQ(text, R"({"fromPage":[1,"two"]})");
    // Its compression job runs before the archive goes.
    for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < written;) {
        Drain();
        quiet = JmGetIdleThreadCount() == JmGetThreadCount() ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    WuDataStore::Destroy();
}

// A frame's page opens web dialogs through "vl2/ui/dialog": the Assembly
// page by its address and a second one hidden, which it shows; it hears
// its dialogs hide, show and close, and other addresses, foreign ids and
// a stack split without room are refused; its prompt is the frame's, one
// at a time. When the page goes, the dialog it still had goes with it.
TEST_F(WebUiPageTest, AFramesPageOpensItsOwnDialogsAndNothingElse) {
    constexpr uint32_t PAGE = 605692;
    constexpr char HTML[] = R"HTML(<!DOCTYPE html><html><body>
<script>
var say = function (t) { console.log('dialogs: ' + t); };
var ids = [];
var which = function (id) { var i = ids.indexOf(id); return i < 0 ? 'unknown' : ['first', 'second', 'third'][i]; };
var call = function () {
  return engine.call.apply(engine, arguments).then(function (v) { return 'ok ' + JSON.stringify(v); },
                                                   function (e) { return 'no ' + e; });
};
var waitFor = function (event) {
  return new Promise(function (resolve) {
    var done = function (id) { resolve(); };
    engine.on('vl2/ui/dialog::' + event, done);
  });
};
engine.whenReady.then(function () { return engine.import('vl2/ui/dialog'); }).then(async function (modules) {
  if (!modules[0]) { say('no module'); return; }
  ['hidden', 'shown', 'closed'].forEach(function (event) {
    engine.on('vl2/ui/dialog::' + event, function (id) { say(event + ' ' + which(id)); });
  });
  ids.push(await engine.call('vl2/ui/dialog::create', 'coui://file/605683.html'));
  ids.push(await engine.call('vl2/ui/dialog::create', { url: 'coui://file/605683.html', hidden: true, title: 'Hall',
                                                        size: { width: 300, height: 200 }, tabs: [{ name: 'One' }] }));
  say('created ' + ids.length + (ids[0] !== ids[1] ? ' apart' : ' alike'));
  say('show ' + await call('vl2/ui/dialog::show', ids[1]));
  say('hide ' + await call('vl2/ui/dialog::hide', ids[0]));
  say('toggle ' + await call('vl2/ui/dialog::toggle', ids[0]));
  var refused = ['file:///etc/passwd', 'http://example.com/x.html', 'javascript:alert(1)',
                 'coui://addon/../../etc/passwd', { title: 'no url' }, 17];
  for (var i = 0; i < refused.length; ++i)
    say('create ' + await call('vl2/ui/dialog::create', refused[i]));
  say('destroy ' + await call('vl2/ui/dialog::destroy', 4242));
  say('destroy ' + await call('vl2/ui/dialog::destroy', ids[0]));
  say('destroy ' + await call('vl2/ui/dialog::destroy', ids[0]));
  say('split ' + await call('vl2/ui/dialog::showStackSplit', { max: 3, min: 5 }));
  say('native ' + await call('vl2/ui/dialog::showNative', 7, { delay: false }));
  say('native ' + await call('vl2/ui/dialog::showNative', 95));
  say('native ' + await call('vl2/ui/dialog::showNative', true));
  say('ready');
  await waitFor('closed');
  ids.push(await engine.call('vl2/ui/dialog::create', 'coui://file/605684.html'));
  say('third open');
  var first = call('vl2/ui/dialog::showPrompt', { body: 'Leave the hall?', accept: 'Leave', cancel: 'Stay' });
  say('prompt again ' + await call('vl2/ui/dialog::showPrompt', 'Again?'));
  say('prompt ' + await first);
  say('split ' + await call('vl2/ui/dialog::showStackSplit', 9));
});
</script></body></html>)HTML";
    const std::u16string path = AssetTestPath(PAGE);
    ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(std::strlen(HTML)), HTML));
    uint64_t size = 0;
    const auto landed = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
    while (!AssetGetInfo(path.c_str(), &size, nullptr) && std::chrono::steady_clock::now() < landed) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(size, 0u);

    // The dialogs' titles are coded texts, from the fixture's table.
    // The dialogs draw their art with the null device.
    TestExitMark exits;
    exits.Take();
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
    D3d9SelectBackEnd("null");
    D3d9NullSettings nullSettings;
    D3d9NullGetDefaultSettings(&nullSettings);
    D3d9NullSetSettings(nullSettings);
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrSceneStartup();
    const uint32_t deviceSize[2] = {1024, 768};
    uint32_t deviceError = 0;
    CGrDevice* device = GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &deviceError, DDI_OPEN_NO_RENDER_THREAD, deviceSize);
    ASSERT_TRUE(device);
    FrameTestLoadFonts();
    FrameStartForClient(1024, 768);
    CLogCapture log;
    std::vector<std::string> said;
    auto heard = [&](const std::string& what) {
        for (const std::string& line : CLogCapture::Take())
            if (const size_t at = line.find("): dialogs: "); at != std::string::npos)
                said.push_back(line.substr(at + 12));
        return std::find(said.begin(), said.end(), what) != said.end();
    };
    {
        ScnDialogManager scene;
        scene.Initialize(FrameGetRootId(), 300050, 400050, 0);
        scene.SetDialogArea(Rect2f{0, 0, 1024, 768});
        IWebContext* web = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
        ASSERT_NE(web, nullptr);
        TRef<CWebUiReader> reader(new CWebUiReader);
        web->AddFileReader(reader.Get());
        WebUiFrameParams params(u"ui_Hud", nullptr, u"coui://file/605692.html", 200, 80);
        const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 11, WebUiFrameProc, &params);
        ASSERT_NE(frame, 0u);
        FrameSetRect(frame, Rect2f{100, 100, 300, 180});
        // The scene's dynamic dialogs (the first of them).
        auto liveDialogs = [] {
            std::vector<uint32_t> frames;
            for (uint32_t code = 300050 + CHILD_DIALOG_DYNAMIC_FIRST; code < 300050 + CHILD_DIALOG_DYNAMIC_FIRST + 16;
                 ++code)
                if (const uint32_t dialog = FrameGetChild(FrameGetRootId(), code); dialog && !FrameIsDestroying(dialog))
                    frames.push_back(dialog);
            return frames;
        };
        auto pumpUntil = [&](auto done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(30000));
            while (!done() && std::chrono::steady_clock::now() < end) {
                VaraWebUpdate();
                FrameUpdate(0.01f, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return done();
        };
        ASSERT_TRUE(pumpUntil([&] { return heard("ready") || heard("no module"); }));
        EXPECT_EQ(said, (std::vector<std::string>{
                            "created 2 apart",
                            "shown second",
                            "show ok null",
                            "hidden first",
                            "hide ok null",
                            "shown first",
                            "toggle ok null",
                            "create no Invalid parameter at index #0: Invalid url; only coui:// pages open in a dialog",
                            "create no Invalid parameter at index #0: Invalid url; only coui:// pages open in a dialog",
                            "create no Invalid parameter at index #0: Invalid url; only coui:// pages open in a dialog",
                            "create no Invalid parameter at index #0: Invalid url; only coui:// pages open in a dialog",
                            "create no Invalid parameter at index #0: Invalid or missing url; expected string",
                            "create no Invalid parameter at index #0: Invalid or missing url; expected string",
                            "destroy no Invalid dialog id",
                            "destroy ok null",
                            "destroy no Invalid dialog id",
                            "split no Invalid parameter at index #0: 'min' must be less than 'max'",
                            "native no The specified dialog is unsupported",
                            "native no Invalid parameter at index #0: Value error; unsupported dialog.",
                            "native no Invalid parameter at index #0: Type error; expected string",
                            "ready",
                        }));
        // The refused addresses made no dialog: the second is the one left,
        // shown.
        ASSERT_EQ(liveDialogs().size(), 1u);
        const uint32_t second = liveDialogs()[0];
        EXPECT_TRUE(FrameIsShown(second));
        ASSERT_NE(WebUiDialogGet(CtlDialogGetPageFrame(second)), nullptr);
        // The player closes it: the page hears it and opens a third.
        FrameClose(second);
        EXPECT_TRUE(pumpUntil([&] { return heard("third open"); })) << ::testing::PrintToString(said);
        EXPECT_TRUE(heard("closed second"));
        EXPECT_EQ(liveDialogs().size(), 1u);
        // The page's prompt is the frame's; one at a time. Its accept
        // button settles the page's call.
        ASSERT_TRUE(pumpUntil([&] { return heard("prompt again no Prompt is already in use."); }))
            << ::testing::PrintToString(said);
        const uint32_t popup = FrameGetChild(frame, 3);
        ASSERT_TRUE(popup && FrameHasClass(popup, CtlPromptProc));
        FrameNotify(static_cast<CtlPrompt*>(FrameGetInstance(popup))->GetButtonFrame(0), CTL_BTN_NOTIFY_CLICKED, 0,
                    nullptr);
        EXPECT_TRUE(pumpUntil([&] { return heard("split no Stack split is not available"); }))
            << ::testing::PrintToString(said);
        EXPECT_TRUE(heard("prompt ok null"));
        // The page goes: its dialog goes with it.
        FrameDestroy(frame);
        EXPECT_TRUE(pumpUntil([&] { return liveDialogs().empty(); }));
        for (int i = 0; i < 5; ++i)
            VaraWebUpdate();
        web->RemoveFileReader(reader.Get());
        VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
    }
    FrameShutdown();
    GrMaterialPurgeShaders(true);
    GrDeviceRelease(device);
    D3d9SelectBackEnd("gl");
    exits.Run();
}
