// vl2-webplay --page OUT.png: one view of the page kit on a generated page,
// in a web context of its own made as the game makes its own (backend 0,
// the game's page support as prologue). The page imports "web/perf" and the
// tool's module "webplay/test", calls, awaits and reads what the game sets,
// then draws boxes and a line of text in a font it reads over coui://
// (DejaVu Serif; without it the text would fall back to a monospace face). The
// tool prints, in the order they happen, what the game's side hears and
// sends ("game <-", "game ->") and what the page's side sends and hears
// ("page ->", "page <-", reported by the page as messages), and writes the
// drawn view as a PNG.
//
// The figures of "web/perf" (memory, durations) change from run to run:
// the page prints their kinds, not their values.

#include "tools/WebPlay/WebPlayPage.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestTimeScale.h"
#include "tools/DataGen/DataGenWeb.h"

namespace {

// The view, the row stride of the copied surface and the PNG all use this size, so it is changed
// in one place.
constexpr unsigned WIDTH = 320;
constexpr unsigned HEIGHT = 120;
// Without this file the tool stops with code 2 before any view is made, so a drawn picture never
// silently shows the fallback face.
constexpr char FONT_FILE[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string Json(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}
// The temporary value lives until the end of the full expression, so the writer above still reads
// a live one.
std::string Json(TwWebArray* args) { return Json(TwWebNewArrayValue(args).Get()); }

// Encodes real UTF-8, so text outside ASCII sent by the page reaches the transcript intact. Null
// gives an empty string.
std::string Narrow(const char16_t* text) {
    TString<char> out;
    out.AssignToUtf8(text ? text : u"");
    return out.Count() ? out.Str() : "";
}

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The page: every step waits for the one before, so the transcript's order
// is the same in every run.
const char PAGE[] = R"HTML(<!doctype html><html><head><style>
@font-face { font-family: Play; src: url(coui://webplay/font.ttf); }
body { margin: 0; background: #182030; font: 16px Play, monospace; color: #f0f0e0; }
.box { position: absolute; top: 12px; width: 40px; height: 40px; }
#text { position: absolute; left: 12px; top: 72px; }
</style></head><body>
<div class="box" style="left:12px;background:#e04040"></div>
<div class="box" style="left:64px;background:#40c060"></div>
<div class="box" id="sum" style="left:116px;background:#4070e0;width:0"></div>
<div id="text"></div>
<script>
var say = function (line) { engine._post({ type: 'transcript', line: line }); };
var shape = function (entry) {
  if (!entry) return null;
  return { functions: Object.keys(entry.functions), properties: Object.keys(entry.properties) };
};
var kinds = function (object) {
  var out = {};
  Object.keys(object).sort().forEach(function (key) { out[key] = typeof object[key]; });
  return out;
};
var step = function (name) {
  var args = Array.prototype.slice.call(arguments, 1);
  say('page -> call ' + name + ' ' + JSON.stringify(args));
  return engine.call.apply(engine, [name].concat(args)).then(function (value) {
    say('page <- resolve ' + name + ' ' + JSON.stringify(name === 'internal_import' ? value.map(shape) : value));
    return value;
  }, function (error) {
    say('page <- reject ' + name + ' ' + JSON.stringify(error));
    return null;
  });
};
engine.on('webplay/test::greeted', function (name) {
  say('page <- event webplay/test::greeted ' + JSON.stringify([name]));
});
var advanced = new Promise(function (resolve) {
  engine.on('web/perf::advance', function (duration) { resolve(duration); });
});
document.fonts.load('16px Play').then(async function (faces) {
  say('page: font Play ' + (faces.length ? 'loaded' : 'missing'));
  await step('webplay/test::add', 1, 2);
  await step('internal_import', ['web/perf', 'webplay/test', 'webplay/none']);
  await step('internal_import', ['webplay/test']);
  var sum = await step('webplay/test::add', 2, 3, 0.5);
  await step('webplay/test::echo', 7, 'seven', true, false, null, [1, [2, [3]]], { a: { b: ['c'] } });
  await step('webplay/test::greet', 'Ada');
  say('page <- property webplay/test::greeting ' + JSON.stringify(engine.property('webplay/test', 'greeting')));
  var later = await step('webplay/test::later');
  await step('webplay/test::fail');
  await step('webplay/test::nothing');
  await step('webplay/none::anything');
  await step('setTitle', 'Web play');
  var duration = await advanced;
  say('page <- event web/perf::advance [' + typeof duration + ']');
  var memory = engine.property('web/perf', 'memory');
  say('page <- property web/perf::memory ' + JSON.stringify(kinds(memory)) +
      (memory.maxBytes >= memory.currentBytes && memory.maxCount >= memory.currentCount ? ' peaks held' : ' peaks lost'));
  document.getElementById('sum').style.width = (sum * 20) + 'px';
  document.getElementById('text').textContent =
      engine.property('webplay/test', 'greeting') + ' \u00b7 ' + sum + ' \u00b7 ' + later.frames;
  requestAnimationFrame(function () { requestAnimationFrame(function () {
    say('page: drawn');
    engine._post({ type: 'done' });
  }); });
});
</script></body></html>)HTML";

// Serves the page and the font, each answered in the frame after its read
// (as the game's own readers answer).
class CFiles final : public IWebFileReader {
public:
    explicit CFiles(std::vector<uint8_t> font) : m_font(std::move(font)) {}
    void Update() override {
        std::vector<Pending> pending;
        // Answering a read may make the view ask for another file. Swapping the queue out first
        // sends such a read to the next frame and keeps the loop's list from changing under it.
        pending.swap(m_pending);
        for (Pending& read : pending) {
            // The page's length leaves out the terminating zero of the literal, which isn't part
            // of the document. Any other name under "webplay/" is answered as failed, so no read
            // is left waiting.
            if (read.name == "webplay/page.html")
                read.response->OnData(PAGE, sizeof PAGE - 1);
            else if (read.name == "webplay/font.ttf")
                read.response->OnData(m_font.data(), static_cast<uint32_t>(m_font.size()));
            else
                read.response->OnFailed();
        }
    }
    // Claims everything under "webplay/", known or not; whether the file exists is settled in
    // Update. The address comes without its scheme here, while Read gets it with the scheme.
    bool CanRead(const char16_t* address) override {
        const std::string name = Narrow(address);
        return name.rfind("webplay/", 0) == 0;
    }
    void Read(const char16_t* address, IWebLoadHandler* response) override {
        const std::string name = Narrow(address).substr(7);
        Say("game <- read coui://" + name);
        // Queues the read together with a reference to its handler, which keeps the handler alive
        // until the answer in a later Update.
        m_pending.push_back(Pending{name, TRef<IWebLoadHandler>(response)});
    }

private:
    struct Pending {
        std::string name;
        TRef<IWebLoadHandler> response;
    };
    std::vector<uint8_t> m_font;
    std::vector<Pending> m_pending;
};

// "webplay/test": a sum, an echo, a greeting that sets a property and raises
// an event, an answer kept for the next frame, and a refusal.
class CTestModule final : public IWebModule {
public:
    // Must match the name the page's script imports and puts before "::" in its calls.
    static constexpr const char16_t* NAME = u"webplay/test";

    void Bind(TwWebBinder* binder) override {
        Say("game: webplay/test bound");
        // Kept for Greet, which sets a property and raises an event outside the promise it was
        // given.
        m_binder = binder;
        // The module passes itself as the user pointer without handing over a reference, so it
        // must outlive these bindings; WebPlayPage holds one until the context is destroyed. Greet
        // and Later use the pointer, the others ignore it.
        binder->BindPromise(u"add", &Add, this);
        binder->BindPromise(u"echo", &Echo, this);
        binder->BindPromise(u"greet", &Greet, this);
        binder->BindPromise(u"later", &Later, this);
        binder->BindPromise(u"fail", &Fail, this);
    }
    void Unbind(TwWebBinder* binder) override {
        // Forgets the binder only if it is the one in use, so unbinding another one doesn't cut
        // off the current.
        if (binder == m_binder)
            m_binder = nullptr;
        Say("game: webplay/test unbound");
    }
    // Once a frame: the kept answer goes out.
    void Update() {
        // Most frames have nothing kept, as the page calls "later" once.
        if (!m_later)
            return;
        TRef<TwWebObject> value = TwWebNewObject();
        // The page reads this field back as later.frames and draws it at the end of its text line.
        value->SetInt(u"frames", 1);
        TRef<TwWebValue> answer = TwWebNewObjectValue(value.Get());
        Say("game -> resolve webplay/test::later " + Json(answer.Get()));
        // Moved out before it is settled, so the slot is already free if the answer leads straight
        // to another call of "later".
        TRef<IWebPromise> promise = std::move(m_later);
        promise->Resolve(answer.Get());
    }

private:
    // Written before the arguments are looked at, so a call that is then refused still shows up in
    // the transcript.
    static void Heard(const char* name, TwWebArray* args) {
        Say(std::string("game <- call webplay/test::") + name + " " + Json(args));
    }
    // Prints before it settles the promise, so the "game ->" line stands ahead of the page's
    // matching "page <-" line.
    static void Settle(const char* name, IWebPromise* promise, TRef<TwWebValue> value, bool success = true) {
        Say(std::string("game -> ") + (success ? "resolve" : "reject") + " webplay/test::" + name + " " +
            Json(value.Get()));
        if (success)
            promise->Resolve(value.Get());
        else
            promise->Reject(value.Get());
    }
    // Adds up any number of arguments, and none give 0. The first one that isn't a number rejects
    // the call and ends it, so the promise is settled once. The page's add(2, 3, 0.5) gives 5.5,
    // which it then uses to make its third box 110 pixels wide.
    static void Add(void*, TwWebArray* args, IWebPromise* promise) {
        Heard("add", args);
        double sum = 0;
        for (unsigned i = 0; i < args->Count(); ++i) {
            double value = 0;
            if (!args->GetDouble(i, &value)) {
                Settle("add", promise, TwWebNewString(u"Invalid type; expected number"), false);
                return;
            }
            sum += value;
        }
        Settle("add", promise, TwWebNewNumber(sum));
    }
    // Sends the arguments back as one array, nested values included, which shows in one call how
    // each kind of value survives the trip both ways.
    static void Echo(void*, TwWebArray* args, IWebPromise* promise) {
        Heard("echo", args);
        Settle("echo", promise, TwWebNewArrayValue(args));
    }
    static void Greet(void* user, TwWebArray* args, IWebPromise* promise) {
        auto* self = static_cast<CTestModule*>(user);
        Heard("greet", args);
        TString<char16_t> name;
        // A missing or non-string name is refused before anything is set or raised, so a rejected
        // greeting leaves the property as it was.
        if (!args->GetString(0, &name)) {
            Settle("greet", promise, TwWebNewString(u"Invalid type; expected string"), false);
            return;
        }
        TString<char16_t> greeting;
        greeting.Printf(u"Hello, %s", name.Str());
        TRef<TwWebValue> text = TwWebNewString(greeting.Str());
        Say("game -> property webplay/test::greeting " + Json(text.Get()));
        // The order is part of the transcript: property, then event, then answer. The page reads
        // the property after its call resolves, so it has to be set before the Settle below.
        self->m_binder->SetProperty(u"greeting", text.Get());
        TRef<TwWebArray> event = TwWebNewArray();
        // TW_WEB_END puts the name at the end of the list, here as the event's one argument.
        event->InsertString(name.Str(), TW_WEB_END);
        Say("game -> event webplay/test::greeted " + Json(event.Get()));
        self->m_binder->TriggerEvent(u"greeted", event.Get());
        Settle("greet", promise, TwWebNewBool(true));
    }
    static void Later(void* user, TwWebArray* args, IWebPromise* promise) {
        Heard("later", args);
        Say("game: webplay/test::later kept until the kit's update is over");
        // Takes a reference of its own, since the promise has to outlast this call. There is one
        // slot, which is enough because the page waits for each step before it starts the next.
        static_cast<CTestModule*>(user)->m_later = TRef<IWebPromise>(promise);
    }
    // Rejects whatever it is given, so the page's error path is played as well.
    static void Fail(void*, TwWebArray* args, IWebPromise* promise) {
        Heard("fail", args);
        Settle("fail", promise, TwWebNewString(u"Nothing to fail at"), false);
    }

    // Not owned; null before Bind and after Unbind.
    TwWebBinder* m_binder = nullptr;
    TRef<IWebPromise> m_later;
};

// What the view tells: the page's transcript lines, its end, its errors.
class CNotify final : public IWebBrowserNotify {
public:
    // Messages that aren't objects or have no text under "type" are ignored, as are types other
    // than the two known ones. The local reference keeps the object alive while type and line are
    // read from it.
    void OnWebMessage(IWebBrowser*, TwWebValue* message) override {
        TRef<TwWebObject> object = message->IsObject() ? message->GetObject() : TRef<TwWebObject>();
        const char16_t* type = nullptr;
        const char16_t* line = nullptr;
        if (!object || !object->GetStringPtr(u"type", &type))
            return;
        if (StrCmp(type, u"transcript") == 0 && object->GetStringPtr(u"line", &line))
            Say(Narrow(line));
        else if (StrCmp(type, u"done") == 0)
            done = true;
    }
    // One error is enough to end the waiting loops, which look at this flag before each further
    // frame.
    void OnWebError(IWebBrowser*, int code, const char* text) override {
        Say("game <- view error " + std::to_string(code) + ": " + text);
        failed = true;
    }
    // Counts frames so that WebPlayPage can tell whether the view was drawn again after the page's
    // last change.
    void OnWebDraw(IWebBrowser*) override { ++draws; }
    bool done = false, failed = false;
    unsigned draws = 0;
};

// Bound as a plain callback on the view's own binder and not on the module's, so it has no promise
// to settle and belongs to no module name.
void SetTitle(void*, TwWebArray* args) { Say("game <- call setTitle " + Json(args)); }

// An empty file counts as unreadable, just like a missing one. The stream buffer iterators copy
// raw bytes and skip no white space, which a font needs.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !out->empty();
}

}  // namespace

// Returns 0 when the picture was written, 1 when the kit is missing, the page doesn't finish or
// the view drew nothing, and 2 when the font, the work folder or the PNG can't be handled.
int WebPlayPage(const char* pngPath) {
    std::vector<uint8_t> font;
    if (!ReadFile(FONT_FILE, &font)) {
        std::fprintf(stderr, "vl2-webplay: cannot read the font %s\n", FONT_FILE);
        return 2;
    }
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    // It also outlives the context, which uses it as its output folder.
    char folder[] = "/tmp/vl2-webplay-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "vl2-webplay: cannot make a folder for the page kit\n");
        return 2;
    }
    int status = 0;
    {
        WebSettings settings;
        settings.backend = WEB_BACKEND_COHERENT;
        settings.outputDir = folder;
        settings.prologue = DATAGEN_WEB_PROLOGUE;
        IWebContext* context = WebContextCreate(settings);
        // A context with a different backend is treated like none at all, since the page needs
        // this one. It is destroyed before the folder it was given is removed.
        if (!context || context->GetBackend() != WEB_BACKEND_COHERENT) {
            Say("the page kit is not installed beside the program");
            if (context)
                WebContextDestroy(context);
            std::filesystem::remove_all(folder);
            return 1;
        }
        TRef<CFiles> files(new CFiles(std::move(font)));
        // The reader has to be known before the view is created, because the view's address leads
        // straight to it.
        context->AddFileReader(files.Get());
        TRef<CTestModule> module(new CTestModule);
        // The view gets only its address, so it is declared outside the frame loop and lives until
        // after DestroyBrowser.
        CNotify notify;
        WebBrowserSettings view;
        view.width = WIDTH;
        view.height = HEIGHT;
        view.url = "coui://webplay/page.html";
        view.notify = &notify;
        Say("game: view " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " on " + view.url);
        IWebBrowser* browser = context->CreateBrowser(view);
        // Done before the first frame is pumped. The page's text is handed out in CFiles::Update,
        // so the module and setTitle are in place before its script can call them.
        browser->GetModules()->RegisterModule(CTestModule::NAME, module.Get());
        browser->GetBinder()->BindCallback(u"setTitle", &SetTitle, nullptr);

        // One frame: the kit first, then the module. A "later" call heard during the kit's update
        // is thus answered in the same frame, but after that update is over.
        const auto frame = [&] {
            context->Update();
            module->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        };
        // Pumps frames until the condition holds, an error is reported or the time runs out. The
        // limit goes through TestScaledMs, so it can differ from the plain number. After an error
        // the condition is tested once more, so a page that had already finished still counts as
        // finished.
        const auto until = [&](auto condition, uint32_t ms) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(ms));
            while (!condition() && !notify.failed) {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                frame();
            }
            return condition();
        };
        if (!until([&] { return notify.done; }, 60000)) {
            Say("the page did not finish");
            status = 1;
        } else {
            // A frame drawn after the page's last change.
            const unsigned draws = notify.draws;
            // The result is ignored on purpose of the flow: if no new frame comes within the
            // limit, the surface is taken as it was last drawn.
            until([&] { return notify.draws > draws; }, 2000);
            // Four bytes a pixel, 320 * 120 * 4 = 153600 in all, with rows of 1280 bytes; the
            // picture below takes three bytes a pixel and drops the alpha.
            std::vector<uint8_t> argb(WIDTH * HEIGHT * 4);
            TestImage image;
            image.width = WIDTH;
            image.height = HEIGHT;
            image.rgb.resize(WIDTH * HEIGHT * 3);
            // On failure the loop below merely converts the zeroed buffer, and the status keeps it
            // from being written.
            if (!browser->CopySurface(argb.data(), WIDTH * 4, WIDTH, HEIGHT)) {
                Say("the view drew nothing");
                status = 1;
            }
            // The surface holds its pixels as blue, green, red, alpha in memory, so red is read
            // from offset 2 and blue from 0. The page's background #182030 lies there as 30 20 18
            // FF and becomes 18 20 30.
            for (unsigned i = 0; i < WIDTH * HEIGHT; ++i) {
                image.rgb[i * 3] = argb[i * 4 + 2];
                image.rgb[i * 3 + 1] = argb[i * 4 + 1];
                image.rgb[i * 3 + 2] = argb[i * 4];
            }
            if (status == 0 && !TestWritePng(pngPath, image)) {
                std::fprintf(stderr, "vl2-webplay: cannot write %s\n", pngPath);
                status = 2;
            }
            if (status == 0)
                Say("game: the view written as a picture");
        }
        // The view goes first, while the reader, the module and the notify object it was given
        // still exist; then the reader is taken out, and the context that owned them both is
        // destroyed last.
        context->DestroyBrowser(browser);
        context->RemoveFileReader(files.Get());
        WebContextDestroy(context);
    }
    // Runs after the block, when the context that used the folder is gone, and for a failed page
    // as well as a good one.
    std::filesystem::remove_all(folder);
    return status;
}
