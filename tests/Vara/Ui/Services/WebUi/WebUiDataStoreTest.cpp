// The pages' shared data store: entries every bound page sees as module
// properties, "changed" and "removed" for every page, and the persistent
// entries kept in local file 19 from one run to the next.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/JobManager/JobManager.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTimeScale.h"

using namespace Ui;

namespace web_ui_data_store_test {

// Runs the data store against real test archives and small in-memory pages that note each property
// as JSON text and each event as one string. A test builds a CStorePage, which binds a module to
// the shared store, lets WaitLoaded poll until the file has been read, and then talks to the
// module through Call. Because one WuDataStore serves all pages, a change made through one page is
// checked on another. File contents are compared through FileText, since writes land later on
// other threads. Restart stands for the next run and has to settle those writes before it destroys
// the store.
std::string StoreNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// The page sees names qualified by the module's.
std::string StoreName(const char16_t* name) {
    const std::string full = StoreNarrow(name);
    const std::string prefix = "vl2/datastore::";
    // For example "vl2/datastore::coins" becomes "coins"; a name without the prefix passes through
    // unchanged.
    return full.rfind(prefix, 0) == 0 ? full.substr(prefix.size()) : full;
}

// The text is compact, without spaces between tokens, and expected strings have to be written that
// way. When the writer leaves nothing, the result is an empty string and Str() is not called.
std::string StoreJson(const TwWebValue* value) {
    TString<char> text;
    TwWebWriteJson(value, &text);
    return text.Length() ? text.Str() : "";
}

// One page's view of the module: its properties and the events it heard.
struct CStorePage {
    // The backend takes plain functions, so the page travels as the user pointer and is cast back
    // here. Setting a property again replaces its earlier text.
    static void SetProperty(void* user, const char16_t* name, TwWebValue* value) {
        static_cast<CStorePage*>(user)->properties[StoreName(name)] = StoreJson(value);
    }
    static void UnsetProperty(void* user, const char16_t* name) {
        static_cast<CStorePage*>(user)->properties.erase(StoreName(name));
    }
    // Name and arguments are joined into one string, so "changed" with the single argument "coins"
    // is kept as changed["coins"].
    static void TriggerEvent(void* user, const char16_t* name, TwWebArray* args) {
        TRef<TwWebValue> value = TwWebNewArrayValue(args);
        static_cast<CStorePage*>(user)->events.push_back(StoreName(name) + StoreJson(value.Get()));
    }
    // The backend holds this object's address, so a page must stay where it was built and not be
    // copied or moved. Binding is the last step, because it can already publish held entries
    // through the callbacks.
    CStorePage() {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = SetProperty;
        backend.unsetProperty = UnsetProperty;
        backend.triggerEvent = TriggerEvent;
        binder = std::make_unique<TwWebBinder>(backend, u"vl2/datastore");
        module = TRef<WuModuleDataStore>(new WuModuleDataStore);
        module->Bind(binder.get());
    }
    ~CStorePage() { Close(); }
    // May run more than once: the reset module makes the second call do nothing, which the
    // destructor relies on after a test has closed its page early.
    void Close() {
        if (module)
            module->Unbind(binder.get());
        module.Reset();
    }
    // Declared ahead of the binder, so that they are destroyed after it and its callbacks never
    // write into dead containers.
    std::map<std::string, std::string> properties;
    std::vector<std::string> events;
    std::unique_ptr<TwWebBinder> binder;
    TRef<WuModuleDataStore> module;
};

// Counts the resolutions instead of keeping a flag, so that a promise answered twice would show up
// as 2.
struct CStorePromise final : IWebPromise {
    void Resolve(TwWebValue*) override { ++resolved; }
    // A rejection without a string is noted as "?", so it still counts as a rejection for Call,
    // which looks for non-empty text.
    void Reject(TwWebValue* value) override { rejected = value && value->IsString() ? StoreNarrow(value->GetStringPtr()) : "?"; }
    int resolved = 0;
    std::string rejected;
};

class WebUiDataStoreTest : public AssetTestArchives {
protected:
    // The archives are built before the old store is dropped, so the next store to come up reads
    // from this test's archive and holds nothing from an earlier test.
    void SetUp() override {
        AssetTestArchives::SetUp();
        Build(0, 0);
        WuDataStore::Destroy();
    }
    // Pending writes have to land while the archive is still open, and the store has to go before
    // the archives it writes to.
    void TearDown() override {
        Settle();
        WuDataStore::Destroy();
        AssetTestArchives::TearDown();
    }

    // "ok" or the rejection text.
    static std::string Call(CStorePage& page, const char16_t* name, const std::string& json,
                            TRef<CStorePromise>* kept = nullptr) {
        // The arguments come as the text of a JSON array, as a page would send them; any other
        // JSON would break the GetArray use below.
        TRef<TwWebValue> args;
        EXPECT_TRUE(TwWebDecodeMessage(json.c_str(), json.size(), &args)) << json;
        TRef<CStorePromise> promise(new CStorePromise);
        page.binder->Invoke(name, args->GetArray().Get(), promise.Get());
        // Hands the promise to callers that expect "pending", so they can look at it again once
        // the file has been read.
        if (kept)
            *kept = promise;
        // A rejection is reported ahead of a resolution; "pending" means that neither has happened
        // by the time Invoke returns.
        if (!promise->rejected.empty())
            return promise->rejected;
        return promise->resolved ? "ok" : "pending";
    }

    std::u16string StorePath() const { return AssetTestPath(WEB_UI_DATA_STORE_FILE_ID); }

    // The store file's text now.
    std::string ReadFile() {
        MultiArchiveFlush(m_local, true);
        Drain();
        const std::u16string path = StorePath();
        uint64_t size = 0;
        if (!AssetGetInfo(path.c_str(), &size, nullptr))
            return "<none>";
        std::string text(size, '\0');
        CLoadHandle* handle = nullptr;
        AssetLoad(path.c_str(), static_cast<uint32_t>(size), text.data(), nullptr, &handle, LOAD_PRIORITY_IMMEDIATE,
                  nullptr, nullptr);
        AssetLoadFinish(path.c_str(), nullptr, &handle);
        if (handle)
            handle->Release();
        return text;
    }
    // Archive writes land later, from the archive's own writer: the file's
    // text once it holds the expected one, else at the deadline.
    // With `part` set, once it holds the expected text anywhere.
    std::string FileText(const std::string& expected, bool part = false) {
        // The steady clock keeps the limit correct when the system time changes, and the scale
        // stretches it for slow test runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
        std::string text = ReadFile();
        while (text != expected && !(part && text.find(expected) != std::string::npos) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            text = ReadFile();
        }
        // At the deadline the last text read is returned as it is, so the caller's comparison
        // fails and shows what the file really held.
        return text;
    }
    void PutFile(const std::string& text) {
        const std::u16string path = StorePath();
        ASSERT_TRUE(AssetWrite(path.c_str(), static_cast<uint32_t>(text.size()), text.data()));
        // Waits until the text can be read back; otherwise a store started right after could still
        // find the file as it was before.
        ASSERT_EQ(FileText(text), text);
    }

    // The pages' writes have landed: each is compressed on a job thread,
    // then handed to the archive's writer, and two writes of one file may
    // finish in either order.
    void Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
        // Asks for three idle rounds in a row, because a job that has just ended may have handed
        // over a write after this round's flush. A busy round starts the count again: idle, idle,
        // busy gives 1, 2, 0. At the deadline it returns without failing the test.
        for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < deadline;) {
            MultiArchiveFlush(m_local, true);
            Drain();
            quiet = JmGetIdleThreadCount() == JmGetThreadCount() ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The next run: the store starts again from the file.
    void Restart() {
        // A write of the old run still under way could otherwise land after the new store has read
        // the file.
        Settle();
        WuDataStore::Destroy();
    }

    // Polls the store by hand, since no frame drives it in these tests. An ASSERT that fails here
    // ends only this helper, not the calling test.
    static void WaitLoaded() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestScaledMs(10000));
        while (!WuDataStore::Get()->IsLoaded() && std::chrono::steady_clock::now() < deadline) {
            WuDataStore::Get()->Poll();
            if (!WuDataStore::Get()->IsLoaded())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(WuDataStore::Get()->IsLoaded());
    }
};

}  // namespace web_ui_data_store_test

using web_ui_data_store_test::CStorePage;
using web_ui_data_store_test::StoreNarrow;
using web_ui_data_store_test::CStorePromise;
using web_ui_data_store_test::WebUiDataStoreTest;

TEST_F(WebUiDataStoreTest, PersistentEntriesComeBackInTheNextRunAndOthersDoNot) {
    {
        // The inner scope ends the page, and with it the module's binding, before the file is
        // looked at.
        CStorePage page;
        WaitLoaded();  // no file yet: loaded at once
        EXPECT_EQ(Call(page, u"store", R"(["kept", [{"hero": "Ayla"}, 7, [1, null, true]], {"persist": true}])"), "ok");
        EXPECT_EQ(Call(page, u"store", R"(["run", 5])"), "ok");
        EXPECT_EQ(Call(page, u"store", R"(["off", 1, {"persist": false}])"), "ok");
        EXPECT_EQ(Call(page, u"store", R"(["odd", 2, "yes"])"), "ok");  // options that are no object: not kept
        EXPECT_EQ(page.properties["run"], "5");
        EXPECT_EQ(page.events.back(), R"(changed["odd"])");
    }
    // Only the entry stored with persist true is expected, in compact form: the spaces of the
    // stored JSON are gone.
    const std::string kept = R"({"kept":[{"hero":"Ayla"},7,[1,null,true]]})";
    EXPECT_EQ(FileText(kept), kept);

    Restart();
    CStorePage next;
    // Uses count because reading a missing key with operator[] would insert it and spoil later
    // checks.
    EXPECT_EQ(next.properties.count("kept"), 0u);  // not before the file is read
    WaitLoaded();
    EXPECT_EQ(next.properties["kept"], R"([{"hero":"Ayla"},7,[1,null,true]])");
    EXPECT_EQ(next.properties.count("run"), 0u);
    EXPECT_EQ(next.properties.count("off"), 0u);
    // Entries read from the file stay persistent.
    next.Close();
    EXPECT_EQ(FileText(kept), kept);
}

TEST_F(WebUiDataStoreTest, WhatPagesStoreBeforeTheFileIsReadWinsAndTheFileKeepsTheRest) {
    // The spaces after the colons matter: the searches below look for "mine":2 without one, which
    // this text cannot match by itself.
    PutFile(R"({"mine": 1, "theirs": "file"})");
    {
        CStorePage page;
        TRef<CStorePromise> first, second;
        // Before the read has ended prepare stays open. Each waiting promise is then resolved
        // exactly once by the load, and a prepare made afterwards answers at once.
        EXPECT_EQ(Call(page, u"prepare", "[]", &first), "pending");
        EXPECT_EQ(Call(page, u"prepare", "[]", &second), "pending");
        EXPECT_EQ(Call(page, u"store", R"(["mine", 2, {"persist": true}])"), "ok");
        WaitLoaded();
        EXPECT_EQ(first->resolved, 1);
        EXPECT_EQ(second->resolved, 1);
        EXPECT_EQ(Call(page, u"prepare", "[]"), "ok");
        EXPECT_EQ(page.properties["mine"], "2");
        EXPECT_EQ(page.properties["theirs"], "\"file\"");
    }
    // Searches for a part of the text, since the entry taken from the file stands beside this one
    // and the order of keys is left open.
    EXPECT_NE(FileText(R"("mine":2)", true).find(R"("mine":2)"), std::string::npos);
    // A page that goes before the first read has ended: its write waits
    // for the read and keeps the file's entries.
    Restart();
    {
        // WaitLoaded is left out on purpose, so that the page stores and goes while the read is
        // still open.
        CStorePage early;
        EXPECT_EQ(Call(early, u"store", R"(["new", [true], {"persist": true}])"), "ok");
    }
    // Waits for the new entry only and then looks for all three in that same text, so a single
    // write must have carried the merged entries.
    const std::string text = FileText(R"("new":[true])", true);
    EXPECT_NE(text.find(R"("mine":2)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("theirs":"file")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("new":[true])"), std::string::npos) << text;
}

TEST_F(WebUiDataStoreTest, PagesThatGoAfterTheShutdownLeaveTheFileAsItWas) {
    PutFile(R"({"kept": 1})");
    {
        CStorePage page;
        WaitLoaded();
        EXPECT_EQ(Call(page, u"store", R"(["more", 2, {"persist": true}])"), "ok");
        // Shuts the store down while the page is still bound; the end of the scope then unbinds it
        // from a store that has already closed. Find gives null even for the entry that came from
        // the file.
        WuDataStore::Get()->Shutdown();
        EXPECT_EQ(WuDataStore::Get()->Find(u"kept"), nullptr);
    }
    // FileText returns as soon as the text matches, so a late write has to be given time to land
    // first, or it would go unnoticed.
    Settle();
    EXPECT_EQ(FileText(R"({"kept": 1})"), R"({"kept": 1})");
}

// On the client the store hears the frames and the quit through the event
// context, and the exit list lets it go after that context has ended: the
// store then goes without touching the context.
TEST_F(WebUiDataStoreTest, AStoreLetGoAfterTheEventContextEndedGoesQuietly) {
    // The function-local static runs the two startups once per process, however often this test is
    // repeated.
    static const bool started = [] {
        TimeEventStartup();
        EvtStartup();
        return true;
    }();
    (void)started;
    EvtContext* context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    // Made current before the page is built, so that the store comes up with a live event context.
    PropContextSet(EvtContextGetPropContext(context));
    {
        CStorePage page;
        WaitLoaded();
        EXPECT_EQ(Call(page, u"store", R"(["seen", 1])"), "ok");
    }
    // The context is destroyed and no longer current before the store is let go, which is the
    // order under test. TearDown calls Destroy once more, so Destroy has to accept that no store
    // is left.
    PropContextDestroy(EvtContextGetPropContext(context));
    PropContextSet(nullptr);
    WuDataStore::Destroy();
}

TEST_F(WebUiDataStoreTest, EveryPageHearsEveryStoreAndRemoval) {
    // Two modules bound to the one store: each step below acts through one page and is checked on
    // the other.
    CStorePage a, b;
    WaitLoaded();
    EXPECT_EQ(Call(a, u"store", R"(["coins", 12])"), "ok");
    EXPECT_EQ(b.properties["coins"], "12");
    EXPECT_EQ(b.events.back(), R"(changed["coins"])");
    EXPECT_EQ(Call(b, u"remove", R"(["coins"])"), "ok");
    EXPECT_EQ(a.properties.count("coins"), 0u);
    EXPECT_EQ(a.events.back(), R"(removed["coins"])");
    // A key nobody stored is still announced as removed.
    EXPECT_EQ(Call(a, u"remove", R"(["never"])"), "ok");
    EXPECT_EQ(b.events.back(), R"(removed["never"])");
    // A page bound later sees what is held.
    EXPECT_EQ(Call(a, u"store", R"(["late", "x"])"), "ok");
    CStorePage c;
    EXPECT_EQ(c.properties["late"], "\"x\"");
}

TEST_F(WebUiDataStoreTest, AKeyNamedLikeAFunctionIsStoredButNoProperty) {
    // Opened ahead of the page so that nothing logged while binding or storing is missed.
    CLogCapture log;
    CStorePage page;
    WaitLoaded();
    for (const char16_t* name : {u"store", u"prepare", u"remove"}) {
        const std::string key = StoreNarrow(name);
        EXPECT_EQ(Call(page, u"store", "[\"" + key + "\", 1, {\"persist\": true}]"), "ok") << key;
        EXPECT_EQ(page.events.back(), "changed[\"" + key + "\"]");
        EXPECT_EQ(page.properties.count(key), 0u);
        // The entry is held by the store even though the page gets no property of that name, so
        // the two checks together pin down both sides.
        ASSERT_NE(WuDataStore::Get()->Find(name), nullptr);
    }
    // The functions still answer, and a page bound later is not stopped by them.
    EXPECT_EQ(Call(page, u"remove", R"(["remove"])"), "ok");
    // Bound while "store" and "prepare" are still held, so publishing the held entries has to step
    // over these names as well.
    CStorePage later;
    EXPECT_EQ(later.properties.count("store"), 0u);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("named like a function") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(WebUiDataStoreTest, ArgumentsThatAreWrongReject) {
    CStorePage page;
    WaitLoaded();
    struct Case {
        const char16_t* function;
        const char* args;
        const char* answer;
    };
    // The rows share one page and run in order. An explicit null is a value and is stored, while
    // ["k"] alone has none and is rejected. For remove the count is checked before the type: two
    // strings are refused for their number, a single 3 for its type.
    const Case cases[] = {
        {u"store", "[]", "invalid key"},
        {u"store", "[5, 1]", "invalid key"},
        {u"store", R"(["k"])", "invalid value"},
        {u"store", R"(["k", null])", "ok"},
        {u"remove", "[]", "Invalid parameter count. Expected 1, got 0."},
        {u"remove", R"(["a", "b"])", "Invalid parameter count. Expected 1, got 2."},
        {u"remove", "[3]", "Invalid parameter at index #0: Expected string type"},
        {u"prepare", "[1]", "Invalid parameter count. Expected 0, got 1."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(page, c.function, c.args), c.answer) << StoreNarrow(c.function) << c.args;
    // Had the null not been stored, operator[] would give an empty text here instead of "null".
    EXPECT_EQ(page.properties["k"], "null");
}

TEST_F(WebUiDataStoreTest, AFileThatIsNoObjectIsLoggedAndLeavesTheStoreEmpty) {
    // Here the nesting is one array beyond the limit, while the text below nests exactly the limit
    // and has to load. The enclosing object therefore does not use up a level.
    std::string deep = "{\"d\":";
    deep += std::string(WEB_UI_DATA_STORE_MAX_DEPTH + 1, '[') + std::string(WEB_UI_DATA_STORE_MAX_DEPTH + 1, ']') + "}";
    const std::string fits =
        "{\"d\":" + std::string(WEB_UI_DATA_STORE_MAX_DEPTH, '[') + std::string(WEB_UI_DATA_STORE_MAX_DEPTH, ']') + "}";
    // The x characters alone fill the byte limit, and the 8 characters of key, quotes and braces
    // push the file over it.
    const std::string big = "{\"b\":\"" + std::string(WEB_UI_DATA_STORE_MAX_BYTES, 'x') + "\"}";
    struct Case {
        std::string text;
        bool published;
    };
    const Case cases[] = {
        {"[1, 2]", false}, {"\"text\"", false}, {"{\"a\": 1,", false}, {"{\"a\" 1}", false},
        {"", false},       {deep, false},       {big, false},          {fits, true},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        // The store of the previous case has to be gone before the file is replaced, so that its
        // pending writes cannot land on top of the new text.
        Restart();
        PutFile(c.text);
        CStorePage page;
        WaitLoaded();
        EXPECT_EQ(Call(page, u"prepare", "[]"), "ok");
        // Only the accepted text publishes anything, its one key "d". The message is cut to 40
        // characters because one of the texts is as long as the byte limit.
        EXPECT_EQ(page.properties.size(), c.published ? 1u : 0u) << c.text.substr(0, 40);
        bool logged = false;
        for (const std::string& line : log.Take())
            logged |= line.find("Failed to parse vl2/datastore data") != std::string::npos;
        // Ties the two outcomes together: a text is either published or logged as unreadable, so a
        // silent refusal fails too.
        EXPECT_EQ(logged, !c.published) << c.text.substr(0, 40);
    }
}
