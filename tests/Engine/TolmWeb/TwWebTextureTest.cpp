// A page drawn into its view's texture: the kit's surface copied into an
// ARGB 8888 device texture of the view's size at each draw, a new texture
// after a resize, and none for a view made at a zero side.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/TolmWeb/TwWebContext.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestTimeScale.h"

namespace {

class CSolidPage final : public IWebFileReader {
public:
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"tex/page.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        static const char HTML[] =
            "<!doctype html><html style='margin:0;background:rgb(0,0,255)'><body style='margin:0'>"
            "<div style='width:8px;height:8px;background:rgb(255,0,0)'></div></body></html>";
        response->OnData(HTML, sizeof HTML - 1);
    }
};

class CDraws final : public IWebBrowserNotify {
public:
    void OnWebDraw(IWebBrowser*) override { ++draws; }
    int draws = 0;
};

class TwWebTextureTest : public GrDeviceTest {
protected:
    template <class F>
    bool Pump(IWebContext* context, F condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(20000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            context->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The texture's texels, or nothing when it has none of that size.
    static std::vector<uint32_t> Texels(GrTexture* texture, uint32_t width, uint32_t height) {
        CDxTexture* device = texture ? GrTextureGetDeviceTexture(texture) : nullptr;
        uint32_t w = 0, h = 0;
        if (device)
            DdiTextureGetDims(device, &w, &h);
        if (w != width || h != height)
            return {};
        std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
        void* dest[] = {texels.data()};
        EXPECT_TRUE(DdiTextureReadLevels(device, 1, dest));
        return texels;
    }
};

}  // namespace

TEST_F(TwWebTextureTest, APageIsDrawnIntoItsViewsTextureAndFollowsItsSize) {
    ASSERT_NE(Create(), nullptr);
    WebSettings settings;
    const std::string out = m_root + "/web";
    settings.outputDir = out.c_str();
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    context->AddFileReader(TRef<IWebFileReader>(new CSolidPage).Get());

    CDraws draws;
    WebBrowserSettings view;
    view.width = 24;
    view.height = 16;
    view.url = "coui://tex/page.html";
    view.notify = &draws;
    IWebBrowser* browser = context->CreateBrowser(view);
    ASSERT_NE(browser->GetTexture(), nullptr);
    // Red box at the corner, blue beyond it (opaque ARGB).
    auto drawn = [&](uint32_t width, uint32_t height) {
        std::vector<uint32_t> texels = Texels(browser->GetTexture(), width, height);
        return texels.size() == static_cast<size_t>(width) * height && texels[0] == 0xFFFF0000u &&
               texels[static_cast<size_t>(height - 1) * width + width - 1] == 0xFF0000FFu;
    };
    ASSERT_TRUE(Pump(context, [&] { return draws.draws > 0 && drawn(24, 16); }));
    EXPECT_EQ(Texels(browser->GetTexture(), 24, 16)[9 * 24 + 3], 0xFF0000FFu);

    browser->Resize(40, 30);
    ASSERT_TRUE(Pump(context, [&] { return drawn(40, 30); }));

    // Made at a zero side: no texture, and one resize makes none either.
    view.width = 0;
    IWebBrowser* flat = context->CreateBrowser(view);
    EXPECT_EQ(flat->GetTexture(), nullptr);
    flat->Resize(10, 10);
    EXPECT_EQ(flat->GetTexture(), nullptr);

    context->DestroyBrowser(flat);
    context->DestroyBrowser(browser);
    WebContextDestroy(context);
}
