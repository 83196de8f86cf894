// A page's view at run time, over the page kit. A page call's round trip
// (the page calls a bound function, the game answers its promise, the page
// calls again) against the floor of a bare script run's round trip (the
// game runs a script that posts one message back). The copy of a drawn
// 1024 x 768 surface into a texture's rows against memcpy of the same bytes.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwKitLoad.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned WIDTH = 1024, HEIGHT = 768;

// Answers any path with the one page below. Its script passes next to then, so a new ping starts
// only when the promise of the last one is fulfilled, and one call is under way at a time.
class CPage final : public IWebFileReader {
public:
    bool CanRead(const char16_t*) override { return true; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        static const char HTML[] = R"(<!doctype html><body style="background:#246"><h1>Vorlane</h1><script>
var next = function () { engine.call('ping').then(next); };
next();
</script></body>)";
        response->OnData(HTML, sizeof HTML - 1);
    }
};

class CDrawn final : public IWebBrowserNotify {
public:
    void OnWebDraw(IWebBrowser*) override { ++draws; }
    int draws = 0;
};

// One context with one 1024 x 768 view whose page keeps calling "ping".
struct CWorld {
    IWebContext* context = nullptr;
    IWebBrowser* browser = nullptr;
    CDrawn drawn;
    uint64_t calls = 0;
    // Held as a member so that the characters settings.outputDir points to outlive the
    // constructor.
    std::string folder;

    CWorld() {
        BenchPlatformStartup();
        char path[] = "/tmp/vl-webbench-XXXXXX";
        folder = mkdtemp(path) ? path : "/tmp";
        WebSettings settings;
        settings.outputDir = folder.c_str();
        context = WebContextCreate(settings);
        // With another backend the browser stays null, so Ready is false and the benchmarks skip
        // instead of waiting on a page.
        if (context->GetBackend() != WEB_BACKEND_COHERENT)
            return;
        context->AddFileReader(TRef<IWebFileReader>(new CPage).Get());
        WebBrowserSettings view;
        view.width = WIDTH;
        view.height = HEIGHT;
        view.url = "coui://bench/page.html";
        view.notify = &drawn;
        browser = context->CreateBrowser(view);
        browser->GetBinder()->BindCallback(u"ping", [](void* user, TwWebArray*) { ++*static_cast<uint64_t*>(user); },
                                           &calls);
        // Stops once both a draw and a ping have been counted: SurfaceCopy needs a drawn surface,
        // PageCallRoundTrip a page that calls. The limit of 200000 updates ends the wait if either
        // fails to come, and Ready then reports it.
        for (int i = 0; i < 200000 && (drawn.draws == 0 || calls == 0); ++i)
            context->Update();
    }
    bool Ready() const { return browser && drawn.draws && calls; }
};

CWorld& World() {
    // Built at first use and shared by PageCallRoundTrip and SurfaceCopy, so starting the page
    // stays out of the timed loops.
    static CWorld world;
    return world;
}

void PageCallRoundTrip(benchmark::State& state) {
    CWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the page kit did not start");
        return;
    }
    for (auto _ : state) {
        // The count runs on between runs, so the target is relative to it: after 57 calls the loop
        // updates until the 58th. Between two counts the answer to one ping has to reach the page
        // and the next ping has to come back, which is one round trip.
        const uint64_t target = world.calls + 1;
        while (world.calls < target)
            world.context->Update();
    }
}

// The floor: the kit's bare script run and the message it posts back, on a
// view of its own in a kit system of its own.
void BareScriptRoundTrip(benchmark::State& state) {
    BenchPlatformStartup();
    bool stub = true;
    // The flag starts out true, so the kit counts as a stub unless TwKitAcquire clears it. Either
    // way the acquire is paired with a release.
    const TwKitOps* kit = TwKitAcquire(&stub);
    if (stub) {
        TwKitRelease();
        state.SkipWithError("the page kit did not start");
        return;
    }
    char path[] = "/tmp/vl-webbench-XXXXXX";
    const std::string folder = mkdtemp(path) ? path : "/tmp";
    // Named strings, because the settings keep raw pointers to their characters.
    const std::string data = folder + "/data", cache = folder + "/cache";
    TwKitSettings settings{};
    settings.dataFolder = data.c_str();
    settings.cacheFolder = cache.c_str();
    // The file callback captures nothing, so it gets the kit's function table through the user
    // pointer. The const taken off here is put back by the cast inside the callback.
    settings.user = const_cast<TwKitOps*>(kit);
    settings.onFileRead = [](void* user, const char*, TwKitFileRequest* request) {
        static const char HTML[] = "<!doctype html><body style=\"background:#246\"><h1>Vorlane</h1></body>";
        static_cast<const TwKitOps*>(user)->FileRespond(request, HTML, sizeof HTML - 1, "text/html");
    };
    TwKitSystem* system = kit->Initialize(&settings);
    uint64_t messages = 0;
    TwKitViewListener listener{};
    listener.user = &messages;
    listener.onMessage = [](void* user, const char*, size_t) { ++*static_cast<uint64_t*>(user); };
    TwKitView* view = system ? kit->CreateView(system, WIDTH, HEIGHT, "coui://bench/bare.html", "", &listener) : nullptr;
    const char* script = "window.webkit.messageHandlers.vl2.postMessage('{}')";
    if (view) {
        // The script is run again at every 1000th update, so a run that came too early for the
        // page to answer does not decide the outcome. The first message ends the loop.
        for (int i = 0; i < 200000 && messages == 0; ++i) {
            if (i % 1000 == 0)
                kit->RunScript(view, script);
            kit->Update(system);
        }
    }
    if (!messages) {
        state.SkipWithError("the bare page did not answer");
    } else {
        for (auto _ : state) {
            const uint64_t target = messages + 1;
            kit->RunScript(view, script);
            while (messages < target)
                kit->Update(system);
        }
    }
    // Taken down in the reverse order of creation: the view, its system, then the kit whose table
    // made both calls.
    if (view)
        kit->DestroyView(view);
    if (system)
        kit->Shutdown(system);
    TwKitRelease();
}

void SurfaceCopy(benchmark::State& state) {
    CWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the page kit did not start");
        return;
    }
    std::vector<uint8_t> texels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.browser->CopySurface(texels.data(), WIDTH * 4, WIDTH, HEIGHT));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texels.size()));
}

void SurfaceMemcpy(benchmark::State& state) {
    std::vector<uint8_t> source(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0x5a), texels(source.size());
    for (auto _ : state) {
        std::memcpy(texels.data(), source.data(), texels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texels.size()));
}

}  // namespace

// Real time, so that waiting and work outside this thread count towards the round trip too.
BENCHMARK(PageCallRoundTrip)->Name("TwWeb/PageCallRoundTrip/Vl")->UseRealTime();
BENCHMARK(BareScriptRoundTrip)->Name("TwWeb/PageCallRoundTrip/Peer")->UseRealTime();
BENCHMARK(SurfaceCopy)->Name("TwWeb/SurfaceCopy1024x768/Vl");
BENCHMARK(SurfaceMemcpy)->Name("TwWeb/SurfaceCopy1024x768/Peer");
