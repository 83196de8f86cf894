// Web contexts over the page kit and the stub: views made and destroyed
// (also from their own callbacks), page messages and their limits, a web
// process that ends and a reload, the cache folder, the kit's log, and
// cookies kept off the disk.

#include "Engine/TolmWeb/TwWebContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwKit.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "tests/Peers/HttpPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTimeScale.h"

namespace {

// Serves one page from memory, at once.
class CPageReader final : public IWebFileReader {
public:
    explicit CPageReader(std::string html) : m_html(std::move(html)) {}
    // The address comes without its scheme. Any other name is declined, which is what makes
    // ctx/missing.html fail to load in the tests below.
    bool CanRead(const char16_t* address) override { return std::u16string(address) == u"ctx/page.html"; }
    void Read(const char16_t*, IWebLoadHandler* response) override {
        // One call delivers the whole page, so the load is answered before Read returns.
        response->OnData(m_html.data(), static_cast<uint32_t>(m_html.size()));
    }

private:
    std::string m_html;
};

// Notes what a browser and a context report, and can destroy the browser from inside either
// callback. A test that uses destroyOn or destroyOnError must set context first, as the callbacks
// go through it.
class CRecorder final : public IWebBrowserNotify, public IWebBrowserContextNotify {
public:
    void OnWebMessage(IWebBrowser* browser, TwWebValue* message) override {
        TString<char> type;
        TRef<TwWebObject> object = message->IsObject() ? message->GetObject() : TRef<TwWebObject>();
        const char16_t* kind = nullptr;
        if (object && object->GetStringPtr(u"type", &kind))
            type.AssignToUtf8(kind);
        // A message without a string "type" is noted as "?", so it still counts and shows up in
        // comparisons.
        types.push_back(type.Count() ? type.Str() : "?");
        if (destroyOn == types.back()) {
            context->DestroyBrowser(browser);
            destroyed = true;
        }
    }
    void OnWebError(IWebBrowser* browser, int code, const char*) override {
        errors.push_back(code);
        // Runs inside the kit's callback, or even inside CreateBrowser for a refused address. The
        // browser object therefore has to survive the call, and goes at a later update.
        if (destroyOnError) {
            context->DestroyBrowser(browser);
            destroyed = true;
        }
    }
    void OnWebContextReady() override { ++ready; }

    IWebContext* context = nullptr;
    std::string destroyOn;
    bool destroyOnError = false;
    bool destroyed = false;
    std::vector<std::string> types;
    std::vector<int> errors;
    int ready = 0;
};

// The first two posts go straight to the message handler, past the engine's shim: a text that is
// not JSON, then arrays nested 69 deep, since joining 70 empty slots yields 69 brackets. The
// delayed "later" shows that the page still runs after them.
const char PAGE[] = R"(<!doctype html><body><script>
var handler = window.webkit.messageHandlers.vl2;
handler.postMessage('{');
handler.postMessage(new Array(70).join('[') + new Array(70).join(']'));
engine._post({type: 'hello'});
setTimeout(function () { engine._post({type: 'later'}); }, 100);
</script></body>)";

class TwWebContextTest : public TestPlatformFixture {
protected:
    // Updates the context until the condition holds or the scaled limit has passed. A condition
    // that holds already returns without an update. Tests also pass one that never holds, to let
    // time go by, and then ignore the result.
    template <class F>
    bool Pump(IWebContext* context, F condition, int limitMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(static_cast<uint32_t>(limitMs)));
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
    // The capture has to exist before the context does, so that the refusals counted below are in
    // it.
    CLogCapture log;
    WebSettings settings;
    // Settings hold only a pointer to this text, so the string is a local of the test and stays
    // alive beside the context.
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
    // The context was ready before anyone registered, so the one call comes from registering; the
    // second registration of the same object adds none.
    EXPECT_EQ(recorder.ready, 1);
    // The temporary TRef ends with this statement; after it the reader lives on the reference the
    // context took.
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
    // One log line is expected for each of the two refused posts. Take also empties the capture.
    int refusals = 0;
    for (const std::string& line : CLogCapture::Take())
        refusals += line.find("page message") != std::string::npos;
    EXPECT_EQ(refusals, 2);

    // The web process ends: the owner hears error 10, the kit view goes
    // and the game goes on. An address given before a new view exists is
    // kept (the last one wins) and loads in the view it makes.
    browser->KillProcess();
    ASSERT_TRUE(Pump(context, [&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(recorder.errors[0], TW_KIT_ERROR_PROCESS_CRASHED);
    // The error is heard first; one more update gives the view time to go before HasView is asked.
    context->Update();
    EXPECT_FALSE(browser->HasView());
    recorder.types.clear();
    // Both calls succeed without a view. If the first address had won, no reader would take it and
    // no "hello" would come, so the wait below tells the two apart.
    EXPECT_TRUE(browser->LoadUrl("coui://ctx/missing.html"));
    EXPECT_TRUE(browser->LoadUrl("coui://ctx/page.html"));
    ASSERT_TRUE(Pump(context, [&] { return !recorder.types.empty(); }));
    EXPECT_EQ(recorder.types[0], "hello");
    EXPECT_TRUE(browser->HasView());
    EXPECT_STREQ(browser->GetUrl(), "coui://ctx/page.html");

    // RestoreView brings the last page back after another crash.
    browser->KillProcess();
    // Errors are never cleared, so the second crash makes two. Waiting for the view to be gone as
    // well makes sure that RestoreView has something to restore.
    ASSERT_TRUE(Pump(context, [&] { return recorder.errors.size() == 2 && !browser->HasView(); }));
    recorder.types.clear();
    browser->RestoreView();
    // Both of the restored page's messages, so that its later one cannot
    // land among the reloaded page's below.
    ASSERT_TRUE(Pump(context, [&] { return recorder.types.size() >= 2; }));
    EXPECT_EQ(recorder.types[0], "hello");

    // Destroyed from its own callback: it goes after the kit's update, and
    // hears nothing more.
    recorder.types.clear();
    recorder.destroyOn = "hello";
    browser->Reload();
    ASSERT_TRUE(Pump(context, [&] { return recorder.destroyed; }));
    // The page would post "later" after 100 ms; 300 ms leave it time to show up if the destroyed
    // browser were still heard.
    Pump(context, [] { return false; }, 300);
    EXPECT_EQ(recorder.types, std::vector<std::string>{"hello"});

    // A refused address is heard inside CreateBrowser; an owner that
    // destroys the browser there has it go at the next update.
    CRecorder refusing;
    refusing.context = context;
    refusing.destroyOnError = true;
    view.url = "file:///etc/passwd";
    view.notify = &refusing;
    // The pointer comes back valid although its owner has already asked for the destruction. It
    // must not be used after the next update.
    IWebBrowser* refused = context->CreateBrowser(view);
    EXPECT_EQ(refusing.errors, std::vector<int>{TW_KIT_ERROR_REFUSED});
    EXPECT_TRUE(refusing.destroyed);
    EXPECT_TRUE(refused->HasView()) << "still there until the update";
    context->Update();

    // The recorder is a local, so it is taken off the list while it and the context both still
    // exist.
    context->UnregisterNotify(&recorder);
    WebContextDestroy(context);
}

TEST_F(TwWebContextTest, StubAndDisabledBackendsAndTheCacheAndLogRules) {
    CLogCapture log;
    WebSettings settings;
    settings.backend = WEB_BACKEND_COHERENT_GT;
    // A backend that is not available gives no context at all, and a log line that says so, unlike
    // the stub below.
    EXPECT_EQ(WebContextCreate(settings), nullptr);
    EXPECT_NE(CLogCapture::Take(), std::vector<std::string>{});

    settings.backend = WEB_BACKEND_STUB;
    IWebContext* stub = WebContextCreate(settings);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->GetBackend(), WEB_BACKEND_STUB);
    // The stub is a real object but never reports itself ready here, so a caller can tell it from
    // a working kit without a null check.
    EXPECT_FALSE(stub->IsReady());
    TRef<IWebFileReader> reader(new CPageReader(""));
    stub->AddFileReader(reader.Get());
    // Still the test's own reference alone: the stub does not keep readers.
    EXPECT_EQ(reader->GetRefCount(), 1u);
    // The stub hands out a browser too, whose calls simply return false, so callers need no
    // special case for it.
    IWebBrowser* inert = stub->CreateBrowser(WebBrowserSettings{});
    uint8_t pixel[4];
    EXPECT_FALSE(inert->LoadUrl("coui://x"));
    EXPECT_FALSE(inert->CopySurface(pixel, 4, 1, 1));
    stub->DestroyBrowser(inert);
    WebContextDestroy(stub);
    // Filled with non-zero numbers, so that the zero sum below proves the failed call cleared all
    // four.
    WebVersion version{1, 2, 3, 4};
    EXPECT_FALSE(WebGetVersion(WEB_BACKEND_STUB, &version));
    EXPECT_EQ(version.major + version.minor + version.build + version.revision, 0);

    // With the cache turned off, an old cache goes and the kit runs without.
    const std::string out = m_root + "/nocache";
    // A leftover from an earlier run, with a folder inside, so the removal has to take the whole
    // tree.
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
    // 600 characters go in and 511 must remain: the search for 511 succeeds and the one for 512
    // fails.
    TwWebKitLog(9, std::string(600, 'x').c_str());
    TwWebKitLog(3, "quiet");
    // The kit's own errors and assertions keep their names.
    TwWebKitLog(TW_KIT_LOG_ERROR, "failed");
    TwWebKitLog(TW_KIT_LOG_ASSERT, "asserted");
    std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 4u);
    // rfind with position 0 tests whether the line starts with the word.
    EXPECT_EQ(lines[0].rfind("Error:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("WebKit Error: " + std::string(511, 'x')), std::string::npos);
    EXPECT_EQ(lines[0].find(std::string(512, 'x')), std::string::npos);
    EXPECT_NE(lines[2].find("WebKit Error: failed"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("WebKit AssertFailure: asserted"), std::string::npos) << lines[3];
}

// The game runs its web layer on the client thread, not the program's
// first. The engine stays on the thread that first used it, so the check
// runs in a process of its own.
TEST_F(TwWebContextTest, AContextWorksOnAThreadOfItsOwn) {
    const std::string out = m_root + "/thread";
    // The block runs in a child process, of which only the exit code comes back: 0 if the page's
    // "hello" arrived, 1 for any other end, including the early return when no kit context was
    // made.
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
                // Declared after the context but destroyed after it as well, because
                // WebContextDestroy is called before the scope ends. The browser is not kept and
                // goes with the context.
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

namespace {

// A script module as the game's are: binds on import, keeps its binder.
class CTestModule final : public IWebModule {
public:
    // Called once per view however often the page imports the module; the test counts it. The
    // binder is kept so that the test can raise events through it later.
    void Bind(TwWebBinder* binder) override {
        ++binds;
        this->binder = binder;
        // Settles at once with the first argument, or with null when there is none, so the page
        // gets back exactly what it sent.
        binder->BindPromise(u"echo", [](void*, TwWebArray* args, IWebPromise* promise) {
            TRef<TwWebValue> first;
            promise->Resolve(args->Count() ? args->Get(0).Get() : nullptr);
        }, nullptr);
        // Keeps its promise instead of settling it, so that the test can do so after the view has
        // gone. The trailing 3 is the number the import reports for this binding; "echo", bound
        // without one, reports 1.
        binder->BindPromise(u"later", [](void* user, TwWebArray*, IWebPromise* promise) {
            static_cast<CTestModule*>(user)->held = promise;
        }, this, 3);
        // Reaches the page as a property under the module's name, "vl2/test::level", once the
        // import has been answered.
        binder->SetProperty(u"level", TwWebNewNumber(3).Get());
    }
    // The kept binder belongs to the view, so the pointer is cleared here and not used after the
    // view goes.
    void Unbind(TwWebBinder*) override {
        ++unbinds;
        binder = nullptr;
    }
    int binds = 0, unbinds = 0;
    TwWebBinder* binder = nullptr;
    TRef<IWebPromise> held;
};

// "settle" turns a kept and a broken promise alike into a plain object, so one message can report
// all outcomes. The calls are awaited one by one because their order counts: "before" must come
// ahead of the first import. Names without "::" address the view's own bindings.
const char CALLS_PAGE[] = R"(<!doctype html><body><script>
var settle = function (p) { return p.then(function (v) { return {ok: true, v: v}; },
                                          function (e) { return {ok: false, v: e}; }); };
engine.on('vl2/test::changed', function (x) { engine._post({type: 'heard', x: x}); });
(async function () {
  var r = {};
  r.before = await settle(engine.call('vl2/test::echo', 1));
  r.unknownModule = await settle(engine.call('vl2/nothing::echo'));
  r.import1 = await settle(engine.call('internal_import', ['vl2/test', 'web/perf', 'web/none']));
  engine.on('web/perf::advance', function (d) {
    engine._post({type: 'perf', d: d, m: engine.properties['web/perf::memory']});
  });
  r.import2 = await settle(engine.call('internal_import', ['vl2/test']));
  r.echo = await settle(engine.call('vl2/test::echo', {a: [1, 'x', null, true, {b: -2.5}]}));
  r.missing = await settle(engine.call('vl2/test::missing'));
  r.own = await settle(engine.call('ping'));
  r.ownMissing = await settle(engine.call('nothing'));
  r.supports = await settle(engine.call('internal_getSupports'));
  r.level = engine.properties['vl2/test::level'];
  engine.call('vl2/test::later');
  engine._post({type: 'results', r: r});
})();
</script></body>)";

// Sorts the page's messages by type. It relies on each being an object with a string "type", which
// holds for all that CALLS_PAGE posts.
class CResults final : public IWebBrowserNotify {
public:
    void OnWebMessage(IWebBrowser*, TwWebValue* message) override {
        TRef<TwWebObject> object = message->GetObject();
        const char16_t* type = nullptr;
        object->GetStringPtr(u"type", &type);
        if (StrCmp(type, u"results") == 0)
            object->GetObject(u"r", &results);
        else if (StrCmp(type, u"heard") == 0)
            object->GetInt(u"x", &heard);
        else if (StrCmp(type, u"perf") == 0) {
            object->GetDouble(u"d", &advance);
            TRef<TwWebObject> memory;
            // Stays unset if the page saw no memory property with this event; the numbers then
            // keep their last values.
            if (object->GetObject(u"m", &memory)) {
                memory->GetDouble(u"currentBytes", &currentBytes);
                memory->GetDouble(u"maxBytes", &maxBytes);
            }
        }
    }
    TRef<TwWebObject> results;
    // Start at -1, a value no real duration or byte count has, so "nothing arrived yet" cannot
    // pass for a result.
    double advance = -1, currentBytes = -1, maxBytes = -1;
    int32_t heard = 0;
};

// An absent key gives the bare word missing, which differs from a stored null and from the string
// "missing", since that would be written with its quotes.
std::string JsonOf(TwWebObject* object, const char16_t* key) {
    TRef<TwWebValue> value;
    if (!object->Get(key, &value))
        return "missing";
    TString<char> out;
    TwWebWriteJson(value.Get(), &out);
    return out.Str();
}

}  // namespace

TEST_F(TwWebContextTest, PagesCallTheViewsBindingsAndImportedModulesThroughPromises) {
    WebSettings settings;
    const std::string out = m_root + "/calls";
    settings.outputDir = out.c_str();
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    context->AddFileReader(TRef<IWebFileReader>(new CPageReader(CALLS_PAGE)).Get());
    CResults results;
    WebBrowserSettings view;
    view.width = 16;
    view.height = 16;
    view.url = "coui://ctx/page.html";
    view.notify = &results;
    IWebBrowser* browser = context->CreateBrowser(view);
    TRef<CTestModule> module(new CTestModule);
    // Module and callback are registered after the browser is made but before the first update,
    // ahead of the page's calls.
    browser->GetModules()->RegisterModule(u"vl2/test", module.Get());
    int pings = 0;
    // A plain callback has no promise to settle, yet the page's call resolves with null; the "own"
    // row below checks that.
    browser->GetBinder()->BindCallback(u"ping", [](void* user, TwWebArray*) { ++*static_cast<int*>(user); }, &pings);

    // The page posts its results last, so when they are here all the awaited calls have settled.
    ASSERT_TRUE(Pump(context, [&] { return bool(results.results); }));
    TwWebObject* r = results.results.Get();
    // One row per key of the page's result. A module that is known but not imported, an unknown
    // module and an unknown binding each fail with a text of their own. "supports" lists the
    // view's own "ping" and nothing of the imported module.
    const struct {
        const char16_t* key;
        const char* json;
    } expected[] = {
        {u"before", R"({"ok":false,"v":"Module not yet loaded"})"},
        {u"unknownModule", R"({"ok":false,"v":"Invalid function name"})"},
        {u"echo", R"({"ok":true,"v":{"a":[1,"x",null,true,{"b":-2.5}]}})"},
        {u"missing", R"({"ok":false,"v":"Invalid binding name: missing"})"},
        {u"own", R"({"ok":true,"v":null})"},
        {u"ownMissing", R"({"ok":false,"v":"Invalid binding name: nothing"})"},
        {u"supports", R"({"ok":true,"v":{"ping":1}})"},
        {u"level", "3"},
    };
    for (const auto& e : expected) {
        std::string got = JsonOf(r, e.key);
        // The keys are plain ASCII, so copying them unit by unit gives a readable name.
        EXPECT_EQ(got, e.json) << std::string(e.key, e.key + StrLen(e.key));
    }
    // The two imports bind once and answer alike; the unknown name is null.
    for (const char16_t* key : {u"import1", u"import2"}) {
        const std::string got = JsonOf(r, key);
        EXPECT_NE(got.find(R"("functions":{)"), std::string::npos) << got;
        EXPECT_NE(got.find(R"("vl2/test::echo":1)"), std::string::npos) << got;
        EXPECT_NE(got.find(R"("vl2/test::later":3)"), std::string::npos) << got;
        EXPECT_NE(got.find(R"("properties":{"vl2/test::level":3})"), std::string::npos) << got;
    }
    // The first import asked for three names and gets three entries in that order: the module,
    // then "web/perf" with nothing to call or read yet, then null for "web/none".
    EXPECT_NE(JsonOf(r, u"import1").find(R"(,{"functions":{},"properties":{}},null]})"), std::string::npos);
    // Two imports and one binding: the second is answered from what the first set up.
    EXPECT_EQ(module->binds, 1);
    EXPECT_EQ(pings, 1);

    // Events reach the page's listeners under the module's name.
    ASSERT_NE(module->binder, nullptr);
    TRef<TwWebArray> args = TwWebNewArray();
    // TW_WEB_END as the position appends. The 5 differs from the starting value of "heard", so the
    // wait below cannot end early.
    args->InsertInt(5, TW_WEB_END);
    // The module names only "changed"; its binder adds the module's name, so the page's listener
    // for "vl2/test::changed" runs.
    module->binder->TriggerEvent(u"changed", args.Get());
    ASSERT_TRUE(Pump(context, [&] { return results.heard == 5; }));

    // "web/perf": each kit update's duration, and the kit's memory (the
    // drawn 16 x 16 surface at least) as a property refreshed before it.
    ASSERT_TRUE(Pump(context, [&] { return results.currentBytes >= 16 * 16 * 4; }));
    EXPECT_GT(results.advance, 0);
    EXPECT_GE(results.maxBytes, results.currentBytes);

    // A promise settled after its view went sends nothing and breaks nothing.
    ASSERT_TRUE(Pump(context, [&] { return bool(module->held); }));
    context->DestroyBrowser(browser);
    // Unbinding happens within DestroyBrowser itself, as no update has run since. The module's
    // binder is null from here on.
    EXPECT_EQ(module->unbinds, 1);
    module->held->Resolve(TwWebNewNumber(1).Get());
    // The last reference the test holds to the promise goes while the context still exists.
    module->held.Reset();
    context->Update();
    WebContextDestroy(context);
}

namespace {

// Each load of the page makes exactly one call, so the number of promises held tells how many
// documents have run.
const char HOLD_PAGE[] = R"(<!doctype html><body><script>
engine.call('hold').then(function (v) { engine._post({type: 'got', v: v}); });
</script></body>)";

// Keeps every call's promise; hears what the page's calls settled to.
class CHolder final : public IWebBrowserNotify {
public:
    void OnWebMessage(IWebBrowser*, TwWebValue* message) override {
        TRef<TwWebObject> object = message->GetObject();
        const char16_t* value = nullptr;
        // Only string answers are kept, which is what both Resolve calls of the test send.
        if (object && object->GetStringPtr(u"v", &value))
            got.emplace_back(value);
    }
    std::vector<TRef<IWebPromise>> held;
    std::vector<std::u16string> got;
};

}  // namespace

// A page's calls are numbered from 1 in each document: an answer to a call
// of the page before a reload goes nowhere, not to the new page's call.
TEST_F(TwWebContextTest, AnAnswerToThePageBeforeAReloadSettlesNothingOfTheNewPage) {
    WebSettings settings;
    const std::string out = m_root + "/hold";
    settings.outputDir = out.c_str();
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    context->AddFileReader(TRef<IWebFileReader>(new CPageReader(HOLD_PAGE)).Get());
    CHolder holder;
    WebBrowserSettings view;
    view.width = 16;
    view.height = 16;
    view.url = "coui://ctx/page.html";
    view.notify = &holder;
    IWebBrowser* browser = context->CreateBrowser(view);
    // Bound once on the browser and not again after the reload, so the binding has to outlast the
    // document.
    browser->GetBinder()->BindPromise(u"hold", [](void* user, TwWebArray*, IWebPromise* promise) {
        static_cast<CHolder*>(user)->held.emplace_back(promise);
    }, &holder);
    ASSERT_TRUE(Pump(context, [&] { return holder.held.size() == 1; }));
    browser->Reload();
    ASSERT_TRUE(Pump(context, [&] { return holder.held.size() == 2; }));
    // This promise belongs to the old document. Its call and the new one both have number 1, so
    // the number alone could not keep the two apart.
    holder.held[0]->Resolve(TwWebNewString(u"old").Get());
    // Time for a misdirected answer to come through before its absence is checked.
    Pump(context, [] { return false; }, 300);
    EXPECT_TRUE(holder.got.empty());
    holder.held[1]->Resolve(TwWebNewString(u"new").Get());
    ASSERT_TRUE(Pump(context, [&] { return !holder.got.empty(); }));
    EXPECT_EQ(holder.got, std::vector<std::u16string>{u"new"});
    // The holder outlives the context, so its promises are let go first.
    holder.held.clear();
    WebContextDestroy(context);
}

namespace {

// The box covers x 0 to 16 over the full height, the field x 20 to 28 from y 24 down. The root is
// transparent, so what lies beside them counts as empty. Focus is taken at once and given up after
// 50 ms.
const char SHIM_PAGE[] = R"(<!doctype html><html style='background:transparent'><body style='margin:0'>
<div style='width:16px;height:32px;background:rgba(255,0,0,0.5);cursor:pointer'></div>
<input id='field' style='position:absolute;left:20px;top:24px;width:8px;height:6px'>
<script>
console.log('hello', 7);
var field = document.getElementById('field');
field.focus();
setTimeout(function () { field.blur(); }, 50);
</script></body></html>)";

class CShimRecorder final : public IWebBrowserNotify {
public:
    void OnWebFocus(IWebBrowser*, bool focused) override { focus.push_back(focused); }
    void OnWebCursor(IWebBrowser*, unsigned cursor) override { cursors.push_back(cursor); }
    // Once set it stays set, whatever later load reports say.
    void OnWebLoad(IWebBrowser*, bool finished) override { loaded |= finished; }
    std::vector<bool> focus;
    std::vector<unsigned> cursors;
    bool loaded = false;
};

}  // namespace

TEST_F(TwWebContextTest, ThePageReportsConsoleLinesFocusCursorsAndWhatLiesUnderTheMouse) {
    CLogCapture log;
    WebSettings settings;
    const std::string out = m_root + "/shim";
    settings.outputDir = out.c_str();
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    context->AddFileReader(TRef<IWebFileReader>(new CPageReader(SHIM_PAGE)).Get());
    CShimRecorder recorder;
    WebBrowserSettings view;
    view.width = 32;
    view.height = 32;
    view.url = "coui://ctx/page.html";
    view.notify = &recorder;
    IWebBrowser* browser = context->CreateBrowser(view);

    // Two focus reports are expected, one for the field gaining it and one for losing it 50 ms
    // later.
    ASSERT_TRUE(Pump(context, [&] { return recorder.loaded && recorder.focus.size() == 2; }));
    EXPECT_EQ(recorder.focus, (std::vector<bool>{true, false}));
    bool logged = false;
    // The line must carry the page's name, a line number other than 0, and the two console
    // arguments joined by a space. The number itself is not fixed, so the page can be edited.
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Web Message (page.html:") != std::string::npos &&
                  line.find("): hello 7") != std::string::npos && line.find("(page.html:0)") == std::string::npos;
    EXPECT_TRUE(logged);

    // Over the half-transparent box: a hand, and content under the mouse;
    // beside it only the page's background.
    browser->SetMouseQueryEnabled(true);
    // The kind and position are set and the rest stays zero: a bare move with no button.
    auto moveTo = [&](int x, int y) {
        TwKitMouse mouse{};
        mouse.kind = TW_KIT_MOUSE_MOVE;
        mouse.x = x;
        mouse.y = y;
        browser->MouseEvent(mouse);
    };
    moveTo(4, 4);
    ASSERT_TRUE(Pump(context, [&] { return !recorder.cursors.empty(); }));
    EXPECT_EQ(recorder.cursors.back(), WEB_CURSOR_HAND);
    // False is also what the query gives while switched off, so the wait leaves time for a wrong
    // true to appear.
    Pump(context, [] { return false; }, 200);
    EXPECT_FALSE(browser->IsMouseOverEmpty());
    // Right of the box, which ends at 16, and above the field, which starts at 24.
    moveTo(28, 4);
    ASSERT_TRUE(Pump(context, [&] { return browser->IsMouseOverEmpty(); }));
    EXPECT_EQ(recorder.cursors.back(), WEB_CURSOR_ARROW);
    // Switching the query off resets the answer at once, without an update.
    browser->SetMouseQueryEnabled(false);
    EXPECT_FALSE(browser->IsMouseOverEmpty());

    EXPECT_EQ(WebCursorFromCss(u"text"), WEB_CURSOR_IBEAM);
    EXPECT_EQ(WebCursorFromCss(u"grab"), WEB_CURSOR_MOVE);
    EXPECT_EQ(WebCursorFromCss(u"progress"), WEB_CURSOR_WAIT);
    EXPECT_EQ(WebCursorFromCss(u"crosshair"), WEB_CURSOR_ARROW);
    context->DestroyBrowser(browser);
    WebContextDestroy(context);
}

// An origin the settings allow is reached by a page's image, fetch, XHR and
// navigation; another server on the loopback still hears nothing.
TEST_F(TwWebContextTest, AnAllowedOriginIsReachedAndNoOtherServer) {
    CHttpPeer allowedPeer, otherPeer;
    ASSERT_TRUE(allowedPeer.Valid() && otherPeer.Valid());
    HttpPeerRoute text;
    text.body = "served";
    // The page's origin is not the server's, so the fetch may read the body only because this
    // header permits it; without it the page would post "refused".
    text.headers = {"Access-Control-Allow-Origin: *", "Content-Type: text/plain"};
    // One answer serves all four paths. Even the image gets plain text, since only the arrival of
    // the request counts.
    for (const char* path : {"/fetch", "/xhr", "/image.png", "/navigate"})
        allowedPeer.SetRoute(path, text);
    // The allowed entry is a whole origin here, with scheme and port, so the second server on the
    // same loopback host is a different one.
    const std::string allowed = "http://" + allowedPeer.HostPort();
    const std::string other = "http://" + otherPeer.HostPort();
    const char* hosts[] = {allowed.c_str()};
    WebSettings settings;
    const std::string out = m_root + "/allowed";
    settings.outputDir = out.c_str();
    settings.allowedHosts = hosts;
    settings.allowedHostCount = 1;
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    // The navigation starts only after the fetch has delivered its body, so that it does not
    // replace the page before "fetched" is posted.
    context->AddFileReader(TRef<IWebFileReader>(new CPageReader(R"(<!doctype html><body><script>
var allowed = ')" + allowed + R"(', other = ')" + other + R"(';
new Image().src = allowed + '/image.png';
new Image().src = other + '/image.png';
fetch(other + '/fetch').catch(function () {});
var xhr = new XMLHttpRequest(); xhr.open('GET', allowed + '/xhr'); xhr.send();
fetch(allowed + '/fetch').then(function (r) { return r.text(); }).then(function (body) {
  engine._post({type: 'fetched', body: body});
  setTimeout(function () { location.href = allowed + '/navigate'; }, 50);
}, function (e) { engine._post({type: 'refused'}); });
</script></body>)")).Get());
    CRecorder recorder;
    WebBrowserSettings view;
    view.width = 8;
    view.height = 8;
    view.url = "coui://ctx/page.html";
    view.notify = &recorder;
    IWebBrowser* browser = context->CreateBrowser(view);
    auto asked = [&](const char* path) {
        // The space after the path makes the match exact, and position 0 ties it to the request
        // line.
        for (const std::string& head : allowedPeer.Heads())
            if (head.find(std::string("GET ") + path + " ") == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(Pump(context, [&] { return asked("/fetch") && asked("/xhr") && asked("/image.png") && asked("/navigate"); }));
    // The fetch's message is the first one the page can send; "refused" in its place would mean
    // the rule or the header failed.
    EXPECT_EQ(recorder.types.at(0), "fetched");
    Pump(context, [] { return false; }, 200);
    EXPECT_EQ(otherPeer.Requests(), 0u);
    // Connections are counted besides requests, so a connection opened and dropped without a
    // request would fail too.
    EXPECT_EQ(otherPeer.Connections(), 0u);
    context->DestroyBrowser(browser);
    WebContextDestroy(context);
}

// A page's cookies (a session cookie from the server, a long-lived one from
// the page's script) work while the kit runs, and none of them is written
// into the kit's folders: the kit keeps cookies in memory alone.
TEST_F(TwWebContextTest, CookiesOfAnAllowedPageNeverReachTheDiskInTheClear) {
    CHttpPeer peer;
    ASSERT_TRUE(peer.Valid());
    HttpPeerRoute page;
    // The second cookie is set by script before the fetch goes out, so that the one request can
    // carry both. The message follows the fetch and tells the test that the server has seen it.
    page.body = R"(<!doctype html><body><script>
document.cookie = 'remember=COOKIE-SECRET-2; max-age=86400; path=/';
fetch('/again').then(function () { engine._post({type: 'cookies', value: document.cookie}); });
</script></body>)";
    // A day's lifetime makes this a cookie that a store on disk would keep. The page may also be
    // cached for an hour, and both its header and its body hold a marked value, so a copy in plain
    // bytes would be found as well.
    page.headers = {"Content-Type: text/html", "Set-Cookie: session=COOKIE-SECRET-1; Max-Age=86400; Path=/",
                    "Cache-Control: max-age=3600"};
    peer.SetRoute("/page", page);
    HttpPeerRoute again;
    again.body = "again";
    peer.SetRoute("/again", again);
    const std::string origin = "http://" + peer.HostPort();
    const char* hosts[] = {origin.c_str()};
    WebSettings settings;
    const std::string out = m_root + "/cookies";
    settings.outputDir = out.c_str();
    settings.allowedHosts = hosts;
    settings.allowedHostCount = 1;
    IWebContext* context = WebContextCreate(settings);
    ASSERT_EQ(context->GetBackend(), WEB_BACKEND_COHERENT);
    CRecorder recorder;
    WebBrowserSettings view;
    view.width = 8;
    view.height = 8;
    const std::string url = origin + "/page";
    view.url = url.c_str();
    view.notify = &recorder;
    IWebBrowser* browser = context->CreateBrowser(view);
    ASSERT_TRUE(Pump(context, [&] { return !recorder.types.empty(); }));
    // The fetch carried both cookies back to the server.
    bool carried = false;
    // One and the same request must carry both values; finding them in separate requests is not
    // enough.
    for (const std::string& head : peer.Heads())
        carried = carried || (head.find("GET /again ") == 0 && head.find("COOKIE-SECRET-1") != std::string::npos &&
                              head.find("COOKIE-SECRET-2") != std::string::npos);
    EXPECT_TRUE(carried);
    context->DestroyBrowser(browser);
    // The kit is gone before its folders are searched, so what it writes while shutting down is
    // covered.
    WebContextDestroy(context);

    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The text searched for is the part both cookie values share, so either one is found.
        EXPECT_EQ(bytes.find("COOKIE-SECRET"), std::string::npos) << entry.path();
    }
}
