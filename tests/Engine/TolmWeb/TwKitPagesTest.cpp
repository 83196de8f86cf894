// Pages through the real page kit, off screen and without a display: a page
// from the archive over coui://, its pixels read back, a page call answered
// through the shim, and the network rule.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Engine/TolmWeb/TwKitLoad.h"
#include "Engine/TolmWeb/TwWebFiles.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestTimeScale.h"

namespace {

// The view's size in pixels. Surface() derives its buffers from these two, so a changed value also
// needs a golden image of the new size; one copied surface is 64 * 48 * 4 = 12288 bytes.
constexpr unsigned WIDTH = 64;
constexpr unsigned HEIGHT = 48;

// Serves coui://test/<name> from the archive file the test named.
class CArchiveReader final : public IWebFileReader {
public:
    CArchiveReader(std::u16string name, std::u16string path) : m_name(std::move(name)), m_path(std::move(path)) {
        m_loader = TRef<TwAssetLoader>(new TwAssetLoader);
    }
    // The loader is ended explicitly; the TRef member drops its reference only after this body.
    ~CArchiveReader() override { m_loader->Destroy(); }
    void Update() override { m_loader->Update(); }
    bool CanRead(const char16_t* address) override { return m_name == address; }
    // The address is ignored because CanRead accepts a single name, so there is one file to load.
    // The loader gets the response and answers it itself.
    void Read(const char16_t*, IWebLoadHandler* response) override {
        m_loader->Load(m_path.c_str(), response, LOAD_PRIORITY_NORMAL);
    }

private:
    std::u16string m_name, m_path;
    TRef<TwAssetLoader> m_loader;
};

// What the listener of Open collects. The kit gets its address as the user pointer, so it must
// outlive the view; TearDown destroys the view before the members go.
struct Messages {
    std::vector<TRef<TwWebValue>> seen;
    unsigned draws = 0;
    std::vector<int> errors;
    bool loaded = false;
};

// One kit context for the whole program, as the game has.
const TwKitOps* s_kit;
TwKitSystem* s_system;
// The file handler of the running test, null between tests. The kit takes its settings once per
// suite while the handler is new in each test, so onFileRead looks it up here.
TwCohFileHandler* s_files;
std::string s_folder;

// One kit system serves the suite; each test has its own handler, messages and view. A test calls
// Serve first, then Open, then pumps frames until the page has posted what it waits for.
class TwKitPages : public AssetTestArchives {
protected:
    static void SetUpTestSuite() {
        // Starts as true, so the check below passes only if TwKitAcquire itself wrote false.
        bool stub = true;
        s_kit = TwKitAcquire(&stub);
        ASSERT_FALSE(stub) << "the page kit module is built beside the tests";
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/vl-kit-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        s_folder = folder;
        // The top-level name "invalid" is reserved and never resolves, so a load the rule allows
        // still meets no real server.
        static const char* const HOSTS[] = {"store.invalid"};
        TwKitSettings settings{};
        std::string data = s_folder + "/data", cache = s_folder + "/cache";
        settings.dataFolder = data.c_str();
        settings.cacheFolder = cache.c_str();
        settings.allowedHosts = HOSTS;
        settings.allowedHostCount = 1;
        // A lambda without captures, so it can be a plain function pointer; that is why it works
        // on the statics. With no handler set, the request is failed at once rather than left
        // unanswered.
        settings.onFileRead = [](void*, const char* address, TwKitFileRequest* request) {
            if (s_files)
                s_files->Read(address, request);
            else
                s_kit->FileFail(request);
        };
        s_system = s_kit->Initialize(&settings);
        // A fatal assertion leaves only this function, so SetUp checks s_system again before a
        // test uses it.
        ASSERT_NE(s_system, nullptr);
    }
    // The order matters: the system is shut down through s_kit before TwKitRelease gives the kit
    // back, and the folder goes last because the kit's data and cache lie in it.
    static void TearDownTestSuite() {
        if (s_system)
            s_kit->Shutdown(s_system);
        s_system = nullptr;
        TwKitRelease();
        std::filesystem::remove_all(s_folder);
    }

    void SetUp() override {
        AssetTestArchives::SetUp();
        ASSERT_NE(s_system, nullptr);
        // A new handler for each test, so readers and pending requests of one test cannot show up
        // in the PendingCount checks of the next.
        m_files = std::make_unique<TwCohFileHandler>(s_kit);
        s_files = m_files.get();
    }
    // The view goes first, while the handler and the messages its callbacks use still exist.
    // s_files is cleared before the handler is freed, so a late read ends in FileFail and not in a
    // freed object.
    void TearDown() override {
        if (m_view)
            s_kit->DestroyView(m_view);
        s_files = nullptr;
        m_files.reset();
        AssetTestArchives::TearDown();
    }

    // The page goes into the archive and is served as coui://test/page.html.
    void Serve(const std::string& html) {
        // The page's bytes replace the content of this archive before Build writes it, so Serve
        // has to run before Open asks for the address.
        m_content[MAIN_FIRST].assign(html.begin(), html.end());
        Build(1, 0);
        TRef<IWebFileReader> reader(new CArchiveReader(u"test/page.html", AssetTestPath(MAIN_FIRST)));
        m_files->AddFileReader(reader.Get());
    }

    // Meant for one call per test, since m_view is overwritten. The callbacks find the fixture's
    // messages through the user pointer alone.
    void Open(const char* url) {
        TwKitViewListener listener{};
        listener.user = &m_messages;
        listener.onMessage = [](void* user, const char* json, size_t length) {
            TRef<TwWebValue> message;
            // A message that does not decode is dropped here; a test would notice it only as a
            // wait that runs out.
            if (TwWebDecodeMessage(json, length, &message))
                static_cast<Messages*>(user)->seen.push_back(message);
        };
        listener.onDraw = [](void* user, unsigned, unsigned) { ++static_cast<Messages*>(user)->draws; };
        listener.onError = [](void* user, int code, const char*) {
            static_cast<Messages*>(user)->errors.push_back(code);
        };
        listener.onLoad = [](void* user, int state, const char*) {
            // Only state 1 sets the flag and no other state clears it, so it means "has loaded at
            // least once".
            if (state == 1)
                static_cast<Messages*>(user)->loaded = true;
        };
        m_view = s_kit->CreateView(s_system, WIDTH, HEIGHT, url, nullptr, &listener);
    }

    // The kit goes first, so that a file it asks for during its update can move on in the
    // handler's update of the same frame. The sleep keeps the loop from spinning while other
    // threads and processes work.
    void Frame() {
        s_kit->Update(s_system);
        m_files->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Runs frames until the condition holds or the scaled limit has passed. The condition is
    // tested before the first frame, so one that holds already costs none, and the clock is read
    // only between frames, so the limit can be overrun by one frame.
    template <class F>
    bool PumpUntil(F condition, int limitMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(static_cast<uint32_t>(limitMs)));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Frame();
        }
        return true;
    }
    // The condition never holds, so this runs to its limit, which is scaled like the others; the
    // false result is expected and dropped.
    void PumpFor(int ms) {
        PumpUntil([] { return false; }, ms);
    }

    // The first message of the type the page posted, or null.
    TRef<TwWebObject> Find(const char16_t* type) const {
        // Messages are in order of arrival, so the first match is the oldest. Values that are no
        // objects, or have no string "type", are passed over; the chain of conditions stops before
        // a null object is used.
        for (const TRef<TwWebValue>& value : m_messages.seen) {
            TRef<TwWebObject> object;
            const char16_t* kind = nullptr;
            if (value->IsObject() && (object = value->GetObject()) && object->GetStringPtr(u"type", &kind) &&
                StrCmp(kind, type) == 0)
                return object;
        }
        return {};
    }

    TestImage Surface() const {
        // Rows are packed without padding: the pitch given below is 64 * 4 = 256 bytes.
        std::vector<uint8_t> argb(WIDTH * HEIGHT * 4);
        EXPECT_TRUE(s_kit->CopySurface(m_view, argb.data(), WIDTH * 4, WIDTH, HEIGHT));
        TestImage image;
        image.width = WIDTH;
        image.height = HEIGHT;
        image.rgb.resize(WIDTH * HEIGHT * 3);
        for (unsigned i = 0; i < WIDTH * HEIGHT; ++i) {
            // The surface holds blue, green, red, alpha in byte order, and the image wants red
            // first. The page colour #203060 arrives as 60 30 20 and is stored as 20 30 60; alpha
            // is dropped.
            image.rgb[i * 3] = argb[i * 4 + 2];
            image.rgb[i * 3 + 1] = argb[i * 4 + 1];
            image.rgb[i * 3 + 2] = argb[i * 4];
        }
        return image;
    }

    std::unique_ptr<TwCohFileHandler> m_files;
    // Null means there is nothing for TearDown to destroy, so a test that destroys the view itself
    // must reset it.
    TwKitView* m_view = nullptr;
    Messages m_messages;
};

// A red box at once; a call whose answer draws a green box of the width the
// game sent back.
const char CALL_PAGE[] = R"(<!doctype html><html><body style="margin:0;background:#203060">
<div style="position:absolute;left:4px;top:4px;width:16px;height:16px;background:#ff0000"></div>
<div id="answer" style="position:absolute;left:28px;top:4px;height:24px;background:#00ff00"></div>
<script>
engine.call('echo', 20, 'two', [true, null], {nested: {deep: 1.5}}).then(function (value) {
  document.getElementById('answer').style.width = value.width + 'px';
  requestAnimationFrame(function () { requestAnimationFrame(function () {
    engine._post({type: 'answered', value: value});
  }); });
});
</script></body></html>)";

}  // namespace

TEST_F(TwKitPages, APageFromTheArchiveCallsTheGameAndDrawsItsAnswer) {
    Serve(CALL_PAGE);
    Open("coui://test/page.html");
    ASSERT_TRUE(PumpUntil([&] { return bool(Find(u"internal_call")); })) << "no page call arrived";
    TRef<TwWebObject> call = Find(u"internal_call");
    const char16_t* name = nullptr;
    ASSERT_TRUE(call->GetStringPtr(u"name", &name));
    EXPECT_EQ(std::u16string(name), u"echo");
    TRef<TwWebArray> args;
    ASSERT_TRUE(call->GetArray(u"args", &args));
    TString<char> json;
    TwWebWriteJson(TwWebNewArrayValue(args.Get()).Get(), &json);
    // Comparing the written JSON checks order, nesting and types at once: 20 has to stay a whole
    // number and 1.5 a fraction.
    EXPECT_STREQ(json.Str(), R"([20,"two",[true,null],{"nested":{"deep":1.5}}])");

    // The answer carries a text that would end the literal and run as
    // script if it were spliced in: it must arrive as plain data.
    int32_t id = 0;
    // The page made the id for its call; the answer must repeat it to settle that call's promise.
    ASSERT_TRUE(call->GetInt(u"id", &id));
    TRef<TwWebObject> value = TwWebNewObject();
    // The green box has no width until this arrives; 24 makes it span x 28 to 52, inside the 64
    // pixels of the view.
    value->SetInt(u"width", 24);
    // U+2028 is a line separator, which JavaScript before ES2019 took as a line end inside a
    // string literal.
    value->SetString(u"text", u"\");engine._post({type:'escaped'});(\"</script>\u2028");
    TRef<TwWebObject> answer = TwWebNewObject();
    answer->SetString(u"type", u"internal_promise");
    answer->SetInt(u"id", id);
    answer->SetBool(u"success", true);
    answer->SetObject(u"value", value.Get());
    TString<char> script;
    TwWebWriteReceive(TwWebNewObjectValue(answer.Get()).Get(), &script);
    s_kit->RunScript(m_view, script.Str());

    // The page posts this two animation frames after it set the width. A post smuggled in with the
    // text would have run with the answer's script, so its absence is checked only afterwards.
    ASSERT_TRUE(PumpUntil([&] { return bool(Find(u"answered")); }));
    EXPECT_FALSE(Find(u"escaped"));
    TRef<TwWebObject> answered = Find(u"answered"), back;
    ASSERT_TRUE(answered->GetObject(u"value", &back));
    const char16_t* text = nullptr;
    ASSERT_TRUE(back->GetStringPtr(u"text", &text));
    EXPECT_EQ(std::u16string(text), u"\");engine._post({type:'escaped'});(\"</script>\u2028");

    // The surface follows the page after its answer: wait for a frame drawn
    // after the message, then compare.
    const unsigned draws = m_messages.draws;
    // The result is ignored on purpose: if the last change was drawn before the message came, no
    // further frame need follow and the wait just ends.
    PumpUntil([&] { return m_messages.draws > draws; }, 2000);
    EXPECT_EQ(m_files->PendingCount(), 0u);
    EXPECT_TRUE(TestMatchesGolden(Surface(), VL_SOURCE_DIR "/tests/Engine/TolmWeb/Golden/kit-call.png", 8, 0.01,
                                  "/tmp/kit-call-actual.png"));
}

TEST_F(TwKitPages, AnAddressNoReaderTakesFailsAndThePageGoesOn) {
    Serve(R"(<!doctype html><body><script>
fetch('coui://test/missing.css').then(function (r) { engine._post({type: 'fetched', ok: r.ok}); },
                                       function () { engine._post({type: 'failed'}); });
</script></body>)");
    Open("coui://test/page.html");
    // Waiting for either outcome lets a wrong one fail at the check below instead of running into
    // the time limit.
    ASSERT_TRUE(PumpUntil([&] { return Find(u"fetched") || Find(u"failed"); }));
    EXPECT_TRUE(Find(u"failed"));
    // The refused request must be finished as well, not left waiting in the handler.
    EXPECT_EQ(m_files->PendingCount(), 0u);
}

// Everything that leaves the game's own files is refused: the view's own
// addresses, and a page's image, fetch, XHR, new window and navigation to a
// server that listens on the loopback.
TEST_F(TwKitPages, PagesReachNothingOutsideCouiAndTheAllowedHosts) {
    // Non-blocking, so that the accept near the end returns -1 at once when nobody has connected.
    int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one; getsockname reads it back for
    // the page's script.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here the system completes connections by itself, so one made while frames are pumped
    // waits in the queue until accept looks for it.
    ASSERT_EQ(listen(server, 8), 0);
    socklen_t length = sizeof address;
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string peer = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    Serve(R"(<!doctype html><body><script>
var peer = ')" + peer + R"(';
var image = new Image(); image.src = peer + '/image.png';
fetch(peer + '/fetch').then(function () { engine._post({type: 'fetch-arrived'}); },
                            function () { engine._post({type: 'fetch-refused'}); });
var xhr = new XMLHttpRequest(); xhr.open('GET', peer + '/xhr'); xhr.send();
var opened = window.open(peer + '/window');
engine._post({type: 'ready', opened: opened === null});
setTimeout(function () { location.href = peer + '/navigate'; }, 50);
</script></body>)");
    Open("coui://test/page.html");
    ASSERT_TRUE(PumpUntil([&] { return bool(Find(u"ready")) && (Find(u"fetch-arrived") || Find(u"fetch-refused")); }));
    // Time for the navigation, which the page starts after 50 ms, and for the image and XHR, whose
    // outcome the page does not report.
    PumpFor(500);
    EXPECT_TRUE(Find(u"fetch-refused"));
    bool opened = false;
    EXPECT_TRUE(Find(u"ready")->GetBool(u"opened", &opened) && opened) << "window.open gave a window";
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "a page reached the loopback server";
    close(server);

    // Wrong schemes come first, plain http to the allowed host among them. The rest carry the
    // allowed name where it is not the host: as the start of a longer name, in the query, or as
    // the user name before the @.
    for (const char* refused : {"file:///etc/passwd", "javascript:engine._post({type:'ran'})", "http://store.invalid/",
                                "https://store.invalid.example/", "https://evil.example/?store.invalid", "data:text/html,x",
                                "https://store.invalid:x@evil.example/", "https://store.invalid:1@evil.example/",
                                "https://store.invalid:@evil.example/"})
        EXPECT_FALSE(s_kit->LoadUrl(m_view, refused)) << refused;
    // The allowed entry is a bare host name, so a path or another port does not matter as long as
    // the scheme is https.
    for (const char* allowed : {"coui://test/page.html", "https://store.invalid/shop", "https://store.invalid:8443/"})
        EXPECT_TRUE(s_kit->LoadUrl(m_view, allowed)) << allowed;
    // Gives the refused script address time to post, had it run after all.
    PumpFor(100);
    EXPECT_FALSE(Find(u"ran"));
}

// The game's input reaches the page: a click at a point and keys as keysyms.
TEST_F(TwKitPages, ClicksAndKeysReachThePage) {
    Serve(R"(<!doctype html><body style="margin:0"><script>
document.addEventListener('mousedown', function (e) { engine._post({type: 'down', x: e.clientX, y: e.clientY, b: e.button}); });
document.addEventListener('click', function (e) { engine._post({type: 'click', x: e.clientX, y: e.clientY}); });
document.addEventListener('keydown', function (e) { engine._post({type: 'key', key: e.key}); });
engine._post({type: 'ready'});
</script></body>)");
    Open("coui://test/page.html");
    ASSERT_TRUE(PumpUntil([&] { return m_messages.loaded && Find(u"ready"); }));
    // Waits for a first frame before the mouse is sent; the result is ignored, so a missing frame
    // alone does not fail the test.
    PumpUntil([&] { return m_messages.draws > 0; }, 2000);
    // The page makes its click out of the press and release at the same point. The array is a
    // temporary that lives until the call returns, which is just long enough for the pointer.
    for (int kind : {TW_KIT_MOUSE_MOVE, TW_KIT_MOUSE_DOWN, TW_KIT_MOUSE_UP})
        s_kit->MouseEvent(m_view, std::array<TwKitMouse, 1>{TwKitMouse{kind, 1, 12, 20, 0, 0}}.data());
    for (int kind : {TW_KIT_KEY_DOWN, TW_KIT_KEY_UP})
        s_kit->KeyEvent(m_view, std::array<TwKitKey, 1>{TwKitKey{kind, 0x71 /* XKB_KEY_q */, 0}}.data());
    // The browser sends mousedown before click, so once the click has been posted the "down"
    // message read below is there too.
    ASSERT_TRUE(PumpUntil([&] { return Find(u"click") && Find(u"key"); }));
    // Starts at -1 because 0 is the expected value, so a field that was never written cannot pass.
    // The kit's button 1 is the page's button 0.
    int32_t x = 0, y = 0, button = -1;
    EXPECT_TRUE(Find(u"down")->GetInt(u"x", &x) && Find(u"down")->GetInt(u"y", &y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(Find(u"down")->GetInt(u"b", &button));
    EXPECT_EQ(button, 0) << "the left button";
    const char16_t* key = nullptr;
    EXPECT_TRUE(Find(u"key")->GetStringPtr(u"key", &key));
    EXPECT_EQ(std::u16string(key ? key : u""), u"q");
}

// A view destroyed while a script of the game still runs in the page: the
// web view lives until the answer, and the frames it commits until then
// reach the game no more.
TEST_F(TwKitPages, AViewDestroyedWhileAScriptRunsDrawsNoMore) {
    Serve(R"(<!doctype html><body style="margin:0"><div id="box" style="width:8px;height:8px;background:#f00"></div>
<script>
var n = 0;
(function tick() { document.getElementById('box').style.width = (8 + (++n % 40)) + 'px'; requestAnimationFrame(tick); })();
</script></body>)");
    Open("coui://test/page.html");
    // More than three draws show that the animation runs, so the silence checked at the end means
    // something.
    ASSERT_TRUE(PumpUntil([&] { return m_messages.draws > 3; }));
    // Eight busy loops of 30 ms keep the page occupied for about 240 ms, well past the DestroyView
    // that follows.
    for (int i = 0; i < 8; ++i)
        s_kit->RunScript(m_view, "var until = Date.now() + 30; while (Date.now() < until) {}");
    s_kit->DestroyView(m_view);
    m_view = nullptr;
    // Counted after DestroyView has returned, so frames drawn up to then are allowed. The 800 ms
    // below outlast the scripts.
    const unsigned draws = m_messages.draws;
    PumpFor(800);
    EXPECT_EQ(m_messages.draws, draws);
}
