// Web contexts over the page kit and the stub: views made and destroyed
// (also from their own callbacks), page messages and their limits, a web
// process that ends and a reload, the cache folder, and the kit's log.

#include "Engine/TolmWeb/TwWebContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/TolmWeb/TwWebUtil.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Serves one page from memory, at once.
class CPageReader final : public IWebFileReader {
public:
    explicit CPageReader(std::string html) : m_html(std::move(html)) {}
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"ctx/page.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        response->OnData(m_html.data(), static_cast<uint32_t>(m_html.size()));
    }

private:
    std::string m_html;
};

class CRecorder final : public IWebBrowserNotify, public IWebBrowserContextNotify {
public:
    void OnWebMessage(IWebBrowser* browser, TwWebValue* message) override {
        TString<char> type;
        TRef<TwWebObject> object = message->IsObject() ? message->GetObject() : TRef<TwWebObject>();
        const char16_t* kind = nullptr;
        if (object && object->GetStringPtr(u"type", &kind))
            type.AssignToUtf8(kind);
        types.push_back(type.Count() ? type.Str() : "?");
        if (destroyOn == types.back()) {
            context->DestroyBrowser(browser);
            destroyed = true;
        }
    }
    void OnWebError(IWebBrowser*, int code, const char*) override { errors.push_back(code); }
    void OnWebContextReady() override { ++ready; }

    IWebContext* context = nullptr;
    std::string destroyOn;
    bool destroyed = false;
    std::vector<std::string> types;
    std::vector<int> errors;
    int ready = 0;
};

const char PAGE[] = R"(<!doctype html><body><script>
var handler = window.webkit.messageHandlers.vl2;
handler.postMessage('{');
handler.postMessage(new Array(70).join('[') + new Array(70).join(']'));
engine._post({type: 'hello'});
setTimeout(function () { engine._post({type: 'later'}); }, 100);
</script></body>)";

class TwWebContextTest : public TestPlatformFixture {
protected:
    template <class F>
    bool Pump(IWebContext* context, F condition, int limitMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            context->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

}  // namespace

TEST_F(TwWebContextTest, AKitContextRunsViewsAndSurvivesItsWebProcess) {
    CLogCapture log;
    WebSettings settings;
    const std::string out = m_root + "/web";
    settings.outputDir = out.c_str();
    IWebContext* context = WebContextCreate(settings);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    ASSERT_TRUE(context->IsReady());
    EXPECT_TRUE(std::filesystem::is_directory(out + "/user/Cache"));
    CRecorder recorder;
    recorder.context = context;
    context->RegisterNotify(&recorder);
    context->RegisterNotify(&recorder);
    EXPECT_EQ(recorder.ready, 1);
    context->AddFileReader(TRef<IWebFileReader>(new CPageReader(PAGE)).Get());

    WebBrowserSettings view;
    view.width = 32;
    view.height = 32;
    view.url = "coui://ctx/page.html";
    view.notify = &recorder;
    IWebBrowser* browser = context->CreateBrowser(view);
    ASSERT_TRUE(Pump(context, [&] { return recorder.types.size() >= 2; }));
    // The malformed and the too deep messages never reach the owner.
    EXPECT_EQ(recorder.types[0], "hello");
    EXPECT_EQ(recorder.types[1], "later");
    int refusals = 0;
    for (const std::string& line : CLogCapture::Take())
        refusals += line.find("page message") != std::string::npos;
    EXPECT_EQ(refusals, 2);

    // The web process ends: the owner hears error 10, the game goes on,
    // and a reload brings the page back.
    browser->KillProcess();
    ASSERT_TRUE(Pump(context, [&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(recorder.errors[0], TW_KIT_ERROR_PROCESS_CRASHED);
    recorder.types.clear();
    browser->Reload();
    ASSERT_TRUE(Pump(context, [&] { return !recorder.types.empty(); }));
    EXPECT_EQ(recorder.types[0], "hello");

    // Destroyed from its own callback: it goes after the kit's update, and
    // hears nothing more.
    recorder.types.clear();
    recorder.destroyOn = "hello";
    browser->Reload();
    ASSERT_TRUE(Pump(context, [&] { return recorder.destroyed; }));
    Pump(context, [] { return false; }, 300);
    EXPECT_EQ(recorder.types, std::vector<std::string>{"hello"});

    context->UnregisterNotify(&recorder);
    WebContextDestroy(context);
}

TEST_F(TwWebContextTest, StubAndDisabledBackendsAndTheCacheAndLogRules) {
    CLogCapture log;
    WebSettings settings;
    settings.backend = WEB_BACKEND_COHERENT_GT;
    EXPECT_EQ(WebContextCreate(settings), nullptr);
    EXPECT_NE(CLogCapture::Take(), std::vector<std::string>{});

    settings.backend = WEB_BACKEND_STUB;
    IWebContext* stub = WebContextCreate(settings);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->GetBackend(), WEB_BACKEND_STUB);
    EXPECT_FALSE(stub->IsReady());
    TRef<IWebFileReader> reader(new CPageReader(""));
    stub->AddFileReader(reader.Get());
    EXPECT_EQ(reader->GetRefCount(), 1u);
    IWebBrowser* inert = stub->CreateBrowser(WebBrowserSettings{});
    uint8_t pixel[4];
    EXPECT_FALSE(inert->LoadUrl("coui://x"));
    EXPECT_FALSE(inert->CopySurface(pixel, 4, 1, 1));
    stub->DestroyBrowser(inert);
    WebContextDestroy(stub);
    WebVersion version{1, 2, 3, 4};
    EXPECT_FALSE(WebGetVersion(WEB_BACKEND_STUB, &version));
    EXPECT_EQ(version.major + version.minor + version.build + version.revision, 0);

    // With the cache turned off, an old cache goes and the kit runs without.
    const std::string out = m_root + "/nocache";
    std::filesystem::create_directories(out + "/user/Cache/old");
    settings.backend = WEB_BACKEND_COHERENT;
    settings.outputDir = out.c_str();
    settings.clearCache = true;
    IWebContext* context = WebContextCreate(settings);
    EXPECT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    EXPECT_FALSE(std::filesystem::exists(out + "/user/Cache"));
    WebContextDestroy(context);

    // Unknown severities are errors rather than assertions; long lines are cut.
    CLogCapture::Take();
    TwWebKitLog(9, std::string(600, 'x').c_str());
    TwWebKitLog(3, "quiet");
    std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Error:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("WebKit Error: " + std::string(511, 'x')), std::string::npos);
    EXPECT_EQ(lines[0].find(std::string(512, 'x')), std::string::npos);
}

// The game runs its web layer on the client thread, not the program's
// first. The engine stays on the thread that first used it, so the check
// runs in a process of its own.
TEST_F(TwWebContextTest, AContextWorksOnAThreadOfItsOwn) {
    const std::string out = m_root + "/thread";
    EXPECT_EXIT(
        {
            std::string hello;
            std::thread client([&] {
                WebSettings settings;
                settings.outputDir = out.c_str();
                IWebContext* context = WebContextCreate(settings);
                if (!context || context->GetBackend() != WEB_BACKEND_COHERENT)
                    return;
                context->AddFileReader(TRef<IWebFileReader>(new CPageReader(PAGE)).Get());
                CRecorder recorder;
                WebBrowserSettings view;
                view.width = 16;
                view.height = 16;
                view.url = "coui://ctx/page.html";
                view.notify = &recorder;
                context->CreateBrowser(view);
                if (Pump(context, [&] { return !recorder.types.empty(); }))
                    hello = recorder.types[0];
                WebContextDestroy(context);
            });
            client.join();
            std::_Exit(hello == "hello" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
