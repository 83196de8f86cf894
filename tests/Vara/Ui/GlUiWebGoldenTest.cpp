// The web UI of the generated build drawn through the OpenGL back end, as
// the game shows it: the shipped add-ons loaded from the archive's list,
// the play widget in the screen's top right corner, the "Assembly" dialog
// dressed with the generated art and its two tabs, and the guild hall's
// embedded view, each page a real page of the kit. Their frame trees are
// checked against a text golden and the screen, read back, against a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuDialog.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/DataGen/DataGenWeb.h"

using namespace Ui;

namespace gl_ui_web_golden {

constexpr uint32_t ANY_COLOUR = 0x1000000;

class CRootHost final : public IWebUiHost {
public:
    uint32_t GetParentFrame() override { return FrameGetRootId(); }
    uint32_t AllocFrameCode() override { return m_next++; }

private:
    uint32_t m_next = 700;
};

// A page's surface at a point (BGRA) once it has drawn: the colour, or
// (rgb past 24 bits) any opaque one.
bool PageShows(uint32_t frame, unsigned width, unsigned height, unsigned x, unsigned y, uint32_t rgb) {
    IWebBrowser* browser = frame ? WebUiFrameGetBrowser(frame) : nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (!browser || !browser->CopySurface(pixels.data(), width * 4, width, height))
        return false;
    const uint8_t* at = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    if (rgb > 0xFFFFFF)
        return at[3] != 0;
    return at[2] == ((rgb >> 16) & 0xFF) && at[1] == ((rgb >> 8) & 0xFF) && at[0] == (rgb & 0xFF);
}

void AddLine(void* self, const char* line) { *static_cast<std::string*>(self) += std::string(line) + "\n"; }

class GlUiWebGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t PAGE_WIDTH = 800, PAGE_HEIGHT = 600;
    Coord2u DeviceSize() const override { return Coord2u{PAGE_WIDTH, PAGE_HEIGHT}; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_cache = std::filesystem::temp_directory_path() / ("vl-gl-ui-web-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_cache);
        setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
        // The generated build's web files, served by file id as the archive serves them.
        for (const DataGenWebFile& file : DataGenWebFiles())
            CTexAssets::s_files[GrTestIdPath(file.id)] = file.bytes;
        // The literal line the dialog's title is coded with, as the content has it.
        m_strings.Set(0, 49787, u"%str1%");
        WebUiContextGet()->Initialize(&m_host);
    }
    void StopArtUi() override {
        if (m_embedded)
            FrameDestroyIfValid(m_embedded);
        WebUiContextGet()->Shutdown();
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_cache, ignored);
    }
    // Web updates and frames until the check holds (at most 30 s).
    template <class F>
    bool Pump(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end) {
            VaraWebUpdate();
            FrameUpdate(0.02f, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    CRootHost m_host;
    std::filesystem::path m_cache;
    uint32_t m_embedded = 0;
};

}  // namespace gl_ui_web_golden

using namespace gl_ui_web_golden;

TEST_F(GlUiWebGolden, TheWidgetTheAssemblyDialogAndTheEmbeddedView) {
    CWebUiContext* context = WebUiContextGet();
    ASSERT_EQ(context->AddOnCount(), 2u);
    context->SetArea(WebUiRect{0, 0, PAGE_WIDTH, PAGE_HEIGHT});

    // The play widget: 260 x 160 in the top right corner, 8 from each edge,
    // its panel the page's top right 180 x 64.
    CWebUiAddOn* hud = context->FindAddOn(u"ui_Hud");
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->ViewCount(), 1u);
    auto* widget = static_cast<CWebUiWidgetView*>(hud->ViewAt(0));
    widget->Toggle();
    const uint32_t widgetFrame = widget->Frame();
    ASSERT_NE(widgetFrame, 0u);

    // The dialog, dressed from its description, a dialog of the root here.
    const WebUiViewKey assemblyKey(u"ui_GuildHall", u"Assembly");
    ASSERT_TRUE(context->OpenView(assemblyKey));
    auto* assembly = static_cast<CWebUiDialogView*>(context->FindView(assemblyKey));
    ASSERT_NE(assembly, nullptr);
    const uint32_t window = FrameGetChild(FrameGetRootId(), assembly->DialogId());
    ASSERT_NE(window, 0u);
    FrameSetRect(window, Rect2f{40, 120, 560, 520});
    const CWebUiDialog* dialog = WebUiDialogGet(CtlDialogGetPageFrame(window));
    ASSERT_NE(dialog, nullptr);

    // The embedded view in a frame of its own, bottom right (y upward).
    IWebUiView* upgrades = context->FindView(WebUiViewKey(u"ui_GuildHall", u"Upgrades"));
    ASSERT_NE(upgrades, nullptr);
    WebUiFrameParams params(u"ui_GuildHall", upgrades);
    m_embedded = FrameCreate(FrameGetRootId(), 0, 699, WebUiFrameProc, &params);
    ASSERT_NE(m_embedded, 0u);
    FrameSetRect(m_embedded, Rect2f{540, 20, 780, 140});
    FrameUpdate(0, 0, 0);

    // Each page has drawn its own colours: the widget's panel, the
    // dialog's title band, the embedded view's body.
    EXPECT_TRUE(Pump([&] { return PageShows(widgetFrame, 260, 160, 170, 32, ANY_COLOUR); })) << "widget";
    EXPECT_TRUE(Pump([&] { return PageShows(dialog->GetWebFrame(), 480, 320, 5, 5, 0x2c3a50); })) << "dialog";
    EXPECT_TRUE(Pump([&] { return PageShows(m_embedded, 240, 120, 5, 110, 0x20302a); })) << "embedded";
    // A little longer: the dialog's page reads its tab through the view
    // module, and the frames take the pages' last textures.
    for (int i = 0; i < 60; ++i) {
        VaraWebUpdate();
        FrameUpdate(0.02f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 10; ++i) {
        VaraWebUpdate();
        FrameUpdate(0.02f, 0, 0);
    }

    std::string tree;
    for (uint32_t frame : {widgetFrame, window, m_embedded})
        UiDumpFrameTree(frame, 0, &AddLine, &tree);
    const std::string goldenPath = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/gl-ui-web-frames.txt";
    if (std::getenv("VL_UPDATE_GOLDENS")) {
        std::ofstream(goldenPath) << tree;
    }
    std::ifstream golden(goldenPath);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(tree, expected.str());

    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(PAGE_WIDTH, PAGE_HEIGHT), "gl-ui-web"));
}
