// The game's page functions on a browser view: the stats the page reads and
// the groups a change sends, item records by id, the host's operations and
// the arguments they refuse, and portal requests: who may send one, what a
// request may hold, and how the portal's answers settle the page's promise
// (on the loopback portal peer).

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/World/Account/AcctContext.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/WebBrowser/VaraWebPortalMsg.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Widgets/Common/WidgetTestSupport.h"

using namespace VaraWeb;

namespace web_ui_bindings_test {

// An empty result gives an empty string without touching the buffer. Promises and recorded events
// both go through here, so the tests compare plain JSON text.
std::string Json(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value; the
// offending text goes into the failure message.
TRef<TwWebValue> Parse(const std::string& text) {
    TRef<TwWebValue> value;
    EXPECT_TRUE(TwWebDecodeMessage(text.data(), text.size(), &value)) << text;
    return value;
}

// Records how a call was settled as text: "ok " or "no " followed by the JSON value. An empty
// answer means not settled yet, and both prefixes are three characters long, so tests drop them
// with substr(3).
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { answer = "ok " + Json(value); }
    void Reject(TwWebValue* value) override { answer = "no " + Json(value); }
    std::string answer;
};

// A browser view without a page: its binder records the events it raises.
class CTestBrowser final : public IWebBrowser {
public:
    // The backend's callbacks capture nothing and reach the browser through the user pointer set
    // here. Only events are recorded; property changes are ignored.
    CTestBrowser() {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        // Stores an event as its name, a space and the JSON of its argument array, for example
        // stats [{"coins":300}]. The tests match these strings whole or by their beginning.
        backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
            std::string text;
            for (const char16_t* c = name; *c; ++c)
                text += static_cast<char>(*c);
            TRef<TwWebValue> value = TwWebNewArrayValue(args);
            static_cast<CTestBrowser*>(user)->events.push_back(text + " " + Json(value.Get()));
        };
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = std::make_unique<TwWebBinder>(backend, u"");
    }
    // Loading only remembers the address. That is enough for the bindings, which decide by GetUrl
    // whether a page may send portal requests.
    bool LoadUrl(const char* url) override {
        m_url = url;
        return true;
    }
    const char* GetUrl() override { return m_url.c_str(); }
    void Reload() override {}
    bool HasView() override { return true; }
    void RestoreView() override {}
    void SetMouseQueryEnabled(bool) override {}
    bool IsMouseOverEmpty() override { return false; }
    void Resize(unsigned, unsigned) override {}
    void MouseEvent(const TwKitMouse&) override {}
    void KeyEvent(const TwKitKey&) override {}
    void SendMessage(const TwWebValue*) override {}
    bool CopySurface(uint8_t*, unsigned, unsigned, unsigned) override { return false; }
    void KillProcess() override {}
    GrTexture* GetTexture() override { return nullptr; }
    TwWebBinder* GetBinder() override { return m_binder.get(); }
    TwModuleHandler* GetModules() override { return nullptr; }
    void SetNotify(IWebBrowserNotify*) override {}

    // Plays the page calling a function with a JSON array of arguments. The answer is read right
    // after the call, so it is empty when the promise is still waiting; tests that have to wait
    // keep their own promise and invoke the binder directly.
    std::string Call(const char16_t* name, const std::string& args) {
        TRef<CPromise> promise(new CPromise);
        m_binder->Invoke(name, Parse(args)->GetArray().Get(), promise.Get());
        return promise->answer;
    }
    // Declared before the binder, so it is destroyed after it and an event raised while the binder
    // goes still has a list to land in.
    std::vector<std::string> events;

private:
    std::unique_ptr<TwWebBinder> m_binder;
    // The starting address is not one of the store's pages, so portal requests are refused until a
    // test loads another.
    std::string m_url = "coui://addon/Hud/index.html";
};

// Writes every operation that reaches the host as a short entry ending in a semicolon, so one
// string shows which operations ran and in what order. Floats are cut to whole numbers: 10.5 is
// logged as 10.
struct CHost final : IBrowserHost {
    void ShowItemContextMenu(IWebBrowser*, int32_t id, float x, float y) override {
        Log("menu " + std::to_string(id) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void HideItemContextMenu(IWebBrowser*) override { Log("hide menu"); }
    void ShowItemTooltip(IWebBrowser*, int32_t id, const char16_t*, const char16_t*) override {
        Log("item " + std::to_string(id));
    }
    void HideItemTooltip(IWebBrowser*) override { Log("hide item"); }
    void ShowTextTooltip(IWebBrowser*, const char16_t*) override { Log("text"); }
    void HideTextTooltip(IWebBrowser*) override { Log("hide text"); }
    void ShowNetErrorBasic(IWebBrowser*, uint16_t a, uint16_t b, uint16_t c, uint16_t d) override {
        Log("error " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
    }
    void HideCharacterPreview(IWebBrowser*) override { Log("hide preview"); }
    void ShowCharacterPreview(IWebBrowser*, float l, float t, float r, float b) override {
        Log("preview " + std::to_string(int(l)) + " " + std::to_string(int(t)) + " " + std::to_string(int(r)) + " " +
            std::to_string(int(b)));
    }
    void SetPreviewItem(IWebBrowser*, uint32_t id) override { Log("preview item " + std::to_string(id)); }
    void ClearPreviewItems(IWebBrowser*) override { Log("clear items"); }
    void SetPreviewOutfit(IWebBrowser*, unsigned outfit) override { Log("outfit " + std::to_string(outfit)); }
    void ClearPreviewOutfit(IWebBrowser*) override { Log("clear outfit"); }
    void ChangeTab(IWebBrowser*, unsigned tab) override { Log("tab " + std::to_string(tab)); }
    void SetLoading(IWebBrowser*, bool flag) override { Log(flag ? "loading" : "loaded"); }
    void SetTextKey(IWebBrowser*, uint32_t id, uint64_t key) override {
        Log("key " + std::to_string(id) + " " + std::to_string(key));
    }
    void Log(const std::string& line) { log += line + ";"; }
    std::string log;
};

// Installs itself as the content configuration table for its lifetime. GetValue returns a pointer
// into the map, which stays valid while other entries are added; an entry that was not set gives
// null.
class Config : public IContentConfigTable {
public:
    Config() { ContentConfigSetTable(this); }
    ~Config() { ContentConfigSetTable(nullptr); }
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

// What the bindings find when they ask for the player's wallet or inventory. Null means no player
// is attached; a test changes the pointer and then calls Update to have the bindings notice.
CharClient::CCurrencyMgr* g_currency = nullptr;
CharClient::CInventory* g_inventory = nullptr;
std::vector<std::string> g_opened;

class WebUiBindingsTest : public WidgetContentTest {
protected:
    void SetUp() override {
        // The chat context is one of the property context's, registered before it.
        static const bool registered = (ChatCliRegisterContext(), AcctCliContextStartup(), true);
        (void)registered;
        WidgetContentTest::SetUp();
        // These globals outlive a test, so a pointer to an earlier test's local wallet or
        // inventory must not reach the next bindings.
        g_currency = nullptr;
        g_inventory = nullptr;
        g_opened.clear();
        // Coins, gems and karma are currencies 1, 4 and 2.
        m_config.values[STATS_CURRENCY_COINS] = ContentValueInitInteger(1);
        m_config.values[STATS_CURRENCY_GEMS] = ContentValueInitInteger(4);
        m_config.values[STATS_CURRENCY_KARMA] = ContentValueInitInteger(2);
    }
    void TearDown() override {
        // The bindings go before the base class takes down the contexts they are joined to.
        m_bindings.reset();
        WidgetContentTest::TearDown();
    }
    // Called by each test rather than by SetUp, so that a test can put an inventory in place first
    // and have it found at construction.
    void Make() {
        BrowserBindingsSources sources;
        // The sources are functions, not pointers, so the bindings see the current value of the
        // globals each time they ask.
        sources.currencyMgr = [] { return g_currency; };
        sources.inventory = [] { return g_inventory; };
        sources.openUrl = [](const char* url) {
            g_opened.emplace_back(url);
            return true;
        };
        m_bindings = std::make_unique<CBrowserBindings>(&m_browser, sources);
        m_bindings->SetHost(&m_host);
        // Events raised while the bindings were being set up are dropped; the tests count only
        // what follows.
        m_browser.events.clear();
    }
    Config m_config;
    CTestBrowser m_browser;
    CHost m_host;
    // Declared last and so destroyed first: the bindings hold pointers to the browser and the host
    // above.
    std::unique_ptr<CBrowserBindings> m_bindings;
};

}  // namespace web_ui_bindings_test

using namespace web_ui_bindings_test;

TEST_F(WebUiBindingsTest, StatsAreEmptyUntilAttachedAndAChangeSendsOnlyItsGroup) {
    Make();
    const std::string before = m_browser.Call(u"GetStats", "[]");
    for (const char* part : {"\"coins\":0", "\"karma\":0", "\"gems\":0", "\"inventory\":[]", "\"equipment\":[]",
                             "\"bags\":[]", "\"earnedLevel\":0", "\"vip\":{}", "\"language\":"})
        EXPECT_NE(before.find(part), std::string::npos) << part << " in " << before;
    // Searching backwards from position 0 can match only at the start, so this reads as "begins
    // with". The same form is used throughout these tests.
    EXPECT_EQ(before.rfind("ok ", 0), 0u);

    CharClient::CCurrencyMgr wallet;
    wallet.SetCurrencyAmount(1, 250);
    g_currency = &wallet;
    m_bindings->Update();  // the wallet appears: every group is sent once
    ASSERT_EQ(m_browser.events.size(), 1u);
    EXPECT_NE(m_browser.events[0].find("\"coins\":250"), std::string::npos) << m_browser.events[0];
    m_browser.events.clear();

    // Changes reach the page at once, without an Update in between, because the bindings listen to
    // the attached wallet. Each followed currency raises its own event with just its own value;
    // currency 9 raises none.
    wallet.SetCurrencyAmount(1, 300);  // coins
    wallet.SetCurrencyAmount(4, 12);   // gems
    wallet.SetCurrencyAmount(9, 5);    // none the page follows
    EXPECT_EQ(m_browser.events, (std::vector<std::string>{"stats [{\"coins\":300}]", "stats [{\"gems\":12}]"}));

    // The same session id twice raises one event.
    m_browser.events.clear();
    // The bytes after the first three are zero. The second, equal id is compared with the one
    // already sent and raises nothing.
    uint8_t id[WEB_SESSION_ID_BYTES] = {1, 2, 3};
    m_bindings->OnSessionId(id);
    m_bindings->OnSessionId(id);
    ASSERT_EQ(m_browser.events.size(), 1u);
    EXPECT_EQ(m_browser.events[0].rfind("stats [{\"sessionId\":\"", 0), 0u) << m_browser.events[0];

    // The wallet goes: the page sees the emptied values, and no later change.
    g_currency = nullptr;
    // Detaching takes an Update, like attaching. It also ends the listening, so the change made to
    // the wallet afterwards raises no event.
    m_bindings->Update();
    EXPECT_NE(m_browser.events.back().find("\"coins\":0"), std::string::npos);
    m_browser.events.clear();
    wallet.SetCurrencyAmount(1, 1);
    EXPECT_TRUE(m_browser.events.empty());
}

TEST_F(WebUiBindingsTest, InventoryGroupsFollowTheCharactersInventoryUntilItGoes) {
    using namespace CharClient;
    CFakeOwner owner;
    CInvItemStore store;
    CPackingSender sender;
    store.AddDef(1, ItemType::BAG)->bagSize = 20;
    store.AddDef(2, ItemType::WEAPON);
    CInvItemDef* ore = store.AddDef(3, ItemType::CONSUMABLE);
    ore->stackable = true;
    // Held by a unique_ptr because the test destroys the inventory while the bindings still exist.
    auto inventory = std::make_unique<CInventory>(&owner, &store, &sender);
    owner.inventory = inventory.get();
    // The first bag is in place before the bindings are made, so only the second bag's change
    // shows up among the events.
    ASSERT_TRUE(inventory->SetBag(0, store.CreateItem(900, 1)));
    g_inventory = inventory.get();
    Make();

    // A bag's change sends equipment and bags; an item's, the inventory.
    ASSERT_TRUE(inventory->SetBag(1, store.CreateItem(901, 1)));
    // Each bag has 20 slots, so slot 21 lies in the second bag and this works only after that bag
    // was set. The definition is stackable, which lets the item carry a count of 7.
    ASSERT_TRUE(inventory->AddToInventory(store.CreateItem(10, 3, 7), 21, 0));
    ASSERT_EQ(m_browser.events.size(), 2u);
    // Equipment and bags travel in one event, and either may be written first.
    EXPECT_EQ(m_browser.events[0].rfind("stats [{\"equipment\":", 0) == 0 ||
                  m_browser.events[0].rfind("stats [{\"bags\":", 0) == 0,
              true)
        << m_browser.events[0];
    EXPECT_EQ(m_browser.events[1].rfind("stats [{\"inventory\":[{", 0), 0u) << m_browser.events[1];
    const std::string stats = m_browser.Call(u"GetStats", "[]");
    for (const char* part : {"\"itemId\":10", "\"dataId\":3", "\"count\":7", "\"slot\":21"})
        EXPECT_NE(stats.find(part), std::string::npos) << part << " in " << stats;
    const TRef<TwWebValue> all = Parse(stats.substr(3));
    TRef<TwWebArray> bags;
    ASSERT_TRUE(all->GetObject()->GetArray(u"bags", &bags));
    // The page gets one entry for each bag slot, filled or not, so an index in the array is the
    // bag's slot number.
    ASSERT_EQ(bags->Count(), inventory->GetBagSlotCount());
    TRef<TwWebObject> second, third;
    ASSERT_TRUE(bags->GetObject(1, &second));
    ASSERT_TRUE(bags->GetObject(2, &third));
    int32_t size = 0;
    EXPECT_TRUE(second->GetInt(u"size", &size));
    EXPECT_EQ(size, 20);
    EXPECT_EQ(third->Count(), 0u);  // an empty bag slot
    // Every feature under its id in decimal.
    TRef<TwWebObject> features;
    ASSERT_TRUE(all->GetObject()->GetObject(u"features", &features));
    // Ids start at 1: 0 is absent, 55 is present and 56 is not.
    EXPECT_EQ(features->Count(), STATS_FEATURE_IDS);
    for (const char16_t* id : {u"1", u"9", u"10", u"42", u"55"})
        EXPECT_TRUE(features->Contains(id)) << static_cast<int>(id[0]);
    EXPECT_FALSE(features->Contains(u"0"));
    EXPECT_FALSE(features->Contains(u"56"));

    // The whole inventory acknowledged: equipment and bags first, then the items.
    m_browser.events.clear();
    // Raises two events, not one for each item: the first must not contain the inventory, the
    // second begins with it.
    inventory->SendInventoryAck();
    ASSERT_EQ(m_browser.events.size(), 2u);
    EXPECT_EQ(m_browser.events[1].rfind("stats [{\"inventory\":", 0), 0u);
    EXPECT_EQ(m_browser.events[0].find("\"inventory\""), std::string::npos);

    // The character's inventory goes first: the page sees it empty, and the
    // inventory has no listener left behind.
    m_browser.events.clear();
    // The globals are cleared before the inventory is destroyed, so nothing asked during its end
    // can find it again.
    g_inventory = nullptr;
    owner.inventory = nullptr;
    // The destruction itself raises the event, without an Update. The Update at the end of the
    // test then runs with no inventory to attach to.
    inventory.reset();
    ASSERT_EQ(m_browser.events.size(), 1u);
    EXPECT_NE(m_browser.events[0].find("\"inventory\":[]"), std::string::npos) << m_browser.events[0];
    m_bindings->Update();
}

TEST_F(WebUiBindingsTest, ItemQueriesAnswerKnownItemsOnceTheirTextsArrive) {
    Make();
    // Ids that name no item are left out, so a list of only such ids is answered at once with an
    // empty object. A missing or wrongly typed list is refused with one and the same message.
    struct Case {
        const char* args;
        const char* answer;
    } cases[] = {
        {"[{\"items\":[]}]", "ok {}"},
        {"[{\"items\":[9999,0,-3]}]", "ok {}"},
        {"[{\"items\":5}]", "no \"Invalid parameter, QueryItemInfo expects object with \\\"items\\\" property of type array.\""},
        {"[{}]", "no \"Invalid parameter, QueryItemInfo expects object with \\\"items\\\" property of type array.\""},
        {"[7]", "no \"Invalid parameter, QueryItemInfo expects object with \\\"items\\\" property of type array.\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_browser.Call(u"QueryItemInfo", c.args), c.answer) << c.args;

    // Texts are decoded before the answer: the promise waits for them.
    TRef<CPromise> promise(new CPromise);
    // Invoked directly instead of through Call because the promise has to be kept until the texts
    // are decoded. The extra array level in the JSON is taken off again by Get(0).
    m_browser.GetBinder()->Invoke(u"QueryItemInfo",
                                  Parse("[[{\"items\":[41,\"41\",41.5,41,50]}]]")->GetArray()->Get(0)->GetArray().Get(),
                                  promise.Get());
    // Runs the pending text decoding. The answer is looked at only afterwards, since it needs the
    // items' names.
    Decode();
    ASSERT_EQ(promise->answer.rfind("ok ", 0), 0u) << promise->answer;
    const TRef<TwWebValue> answer = Parse(promise->answer.substr(3));
    TRef<TwWebArray> keys;
    ASSERT_TRUE(answer->GetObject()->GetKeys(&keys));
    // Five entries give two keys: the repeated 41 appears once, and keys are the ids written as
    // text.
    EXPECT_EQ(Json(TwWebNewArrayValue(keys.Get()).Get()), "[\"41\",\"50\"]");
    TRef<TwWebObject> trophy;
    ASSERT_TRUE(answer->GetObject()->GetObject(u"41", &trophy));
    TString<char16_t> name;
    ASSERT_TRUE(trophy->GetString(u"name", &name));
    EXPECT_EQ(std::u16string(name.Str()), u"Trophy");
    int32_t type = -1, rarity = -1;
    EXPECT_TRUE(trophy->GetInt(u"itemType", &type));
    EXPECT_TRUE(trophy->GetInt(u"rarity", &rarity));
    EXPECT_EQ(type, 16);
    EXPECT_EQ(rarity, 1);
    // The resolved query goes at the next update.
    EXPECT_EQ(m_bindings->PendingItemQueries(), 3u);  // the two empty answers and this one
    m_bindings->Update();
    EXPECT_EQ(m_bindings->PendingItemQueries(), 0u);

    // A list past the limit is cut: an item after the first 500 is not asked for.
    std::string many = "[{\"items\":[";
    // Fills the whole limit with an unknown id, so the known item 41 lands one place past it. An
    // empty answer shows it was cut; had it been read, the answer would have waited for its text.
    for (unsigned i = 0; i < ITEM_QUERY_MAX_ITEMS; ++i)
        many += "9999,";
    many += "41]}]";
    EXPECT_EQ(m_browser.Call(u"QueryItemInfo", many), "ok {}");

}

TEST_F(WebUiBindingsTest, PageEventsReachTheHostOrAreRefused) {
    Make();
    // Some rows convert their values. Preview arguments are position and size, so 10, 20, 30, 40
    // becomes the edges 10, 20, 40, 60. Error numbers are 16 bits wide, so 65537 arrives as 1.
    // Text keys follow C number prefixes: 0x10 is 16 and 010 is octal 8, up to the largest 64-bit
    // value.
    struct Case {
        const char16_t* name;
        const char* args;
        const char* host;
    } cases[] = {
        {u"ShowItemContextMenu", "[7,10.5,20]", "menu 7 10 20;"},
        {u"ShowItemContextMenu", "[7,\"x\",20]", ""},
        {u"ShowItemTooltip", "[41]", "item 41;"},
        {u"ShowTextTooltip", "[\"hello\"]", "text;"},
        {u"ShowTextTooltip", "[]", ""},
        {u"ShowNetErrorBasic", "[65537,2,3,4]", "error 1 2 3 4;"},
        {u"CharacterShow", "[10,20,30,40]", "preview 10 20 40 60;"},
        {u"CharacterSetPreviewItem", "[12]", "preview item 12;"},
        {u"CharacterSetPreviewItem", "[0]", "clear items;"},
        {u"CharacterSetPreviewOutfit", "[\"shapeshift\"]", "outfit 3;"},
        {u"CharacterSetPreviewOutfit", "[\"cape\"]", ""},
        {u"ChangeTab", "[\"RudiruvUzez\"]", "tab 2;"},
        {u"ChangeTab", "[\"Bank\"]", ""},
        {u"SetLoading", "[true]", "loading;"},
        {u"SetTextEncryptionKey", "[5,\"0x10\"]", "key 5 16;"},
        {u"SetTextEncryptionKey", "[5,\"010\"]", "key 5 8;"},
        {u"SetTextEncryptionKey", "[5,\"18446744073709551615\"]", "key 5 18446744073709551615;"},
        {u"SetTextEncryptionKey", "[5,\"12ab\"]", ""},
    };
    // The page gets the same "ok null" whether the call was carried out or refused, so only the
    // host's log tells the two apart. An empty log means the arguments were turned down.
    for (const Case& c : cases) {
        m_host.log.clear();
        EXPECT_EQ(m_browser.Call(c.name, c.args), "ok null");
        EXPECT_EQ(m_host.log, c.host) << c.args;
    }

    // Only web addresses leave the game.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", "https://store.example/a",
                            "http://store.example/b"})
        m_browser.Call(u"ShowInDefaultBrowser", std::string("[\"") + url + "\"]");
    // Of the five addresses only the http and https ones reach the opener, in the order they were
    // asked for.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://store.example/a", "http://store.example/b"}));

    // A new page hides the preview and the menu.
    m_host.log.clear();
    m_bindings->OnPageRequest();
    // Both are hidden even though nothing was shown since the log was cleared: the bindings do not
    // check first.
    EXPECT_EQ(m_host.log, "hide preview;hide menu;");
    const std::string urls = m_browser.Call(u"GetBillingUrls", "[]");
    // The language placeholder is still in the address the page receives; the bindings do not fill
    // it in.
    EXPECT_NE(urls.find("v1/{language}/codeRedemption.html?"), std::string::npos) << urls;
    EXPECT_NE(urls.find("\"upgrade\":\"https://"), std::string::npos) << urls;
}

// A page's text key is the host's alone: the log hears of a refused key,
// never of its text or value, nor of one that was taken.
TEST_F(WebUiBindingsTest, TextKeysNeverReachTheLog) {
    Make();
    // Capturing starts after the bindings were made, so the text searched below comes from the two
    // key calls.
    CLogCapture capture;
    EXPECT_EQ(m_browser.Call(u"SetTextEncryptionKey", "[7,\"0x5EC12E7AB9\"]"), "ok null");
    // The same key with letters after the digits. The whole text must be a number, so this one is
    // refused and the host hears only of the first.
    EXPECT_EQ(m_browser.Call(u"SetTextEncryptionKey", "[7,\"0x5EC12E7AB9zz\"]"), "ok null");
    EXPECT_EQ(m_host.log, "key 7 406967974585;");
    std::string logged;
    for (const std::string& line : CLogCapture::Take())
        logged += line + "\n";
    // Makes sure something was logged about the refusal; without it the searches below would pass
    // on an empty log.
    EXPECT_NE(logged.find("SetTextEncryptionKey"), std::string::npos) << logged;
    // The key is looked for in upper-case and lower-case hexadecimal and in decimal, since a log
    // line could have printed the page's text or the parsed number.
    for (const char* secret : {"5EC12E7AB9", "5ec12e7ab9", "406967974585"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
}

// A page's line in the feedback channel: its plain text as the literal of
// the line text (markup in it stays text), or, when the page says so, its
// own coded text; wrong arguments post nothing.
TEST_F(WebUiBindingsTest, ChatPostWrapsPlainTextAndPostsCodedTextAsItIs) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    Make();
    const std::u16string plain = u"Bought <c=#f00>10</c> gems";
    // The expected line is built with the text encoder itself: the page's text is the first
    // literal parameter of the channel's line text, so its colour tags are carried as characters
    // and not as markup.
    const std::u16string wrapped = TextEncodeStrWithParams(
        PAGE_CHAT_POST_TEXT, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(plain.c_str()))}).words;
    const std::u16string coded = TextEncodeStr(49780).words;
    // Coded text can hold units that may not stand raw in JSON, so each is written as a four-digit
    // escape. One escape is six characters and a terminator, which fits the buffer of eight.
    std::string codedJson = "[\"";
    for (char16_t c : coded) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        codedJson += escape;
    }
    // The second argument says that the text is already coded. It must be a boolean: the string
    // "yes" below posts nothing.
    codedJson += "\",true]";
    EXPECT_EQ(m_browser.Call(u"ChatPost", "[\"Bought <c=#f00>10</c> gems\"]"), "ok null");
    EXPECT_EQ(m_browser.Call(u"ChatPost", codedJson), "ok null");
    for (const char* wrong : {"[]", "[5]", "[\"x\",\"yes\"]"})
        EXPECT_EQ(m_browser.Call(u"ChatPost", wrong), "ok null");
    const ChatClient::CChannel* feedback = chat->GetChannel(CHAT_CHANNEL_FEEDBACK);
    ASSERT_NE(feedback, nullptr);
    // Five calls were made and all answered "ok null", but only the first two left a line.
    ASSERT_EQ(feedback->GetLineCount(), 2u);
    EXPECT_EQ(std::u16string(feedback->GetLine(0).text.Str()), wrapped);
    EXPECT_EQ(std::u16string(feedback->GetLine(1).text.Str()), coded);
    // The bindings are let go before the chat context stops, not left to TearDown, which would
    // come too late for that order.
    m_bindings.reset();
    chat->Stop();
}

// The browser may outlive its bindings (its end waits for the web update):
// the page's calls until then reach nothing of them.
TEST_F(WebUiBindingsTest, CallsAfterTheBindingsWentReachNothing) {
    Make();
    EXPECT_EQ(m_browser.Call(u"GetStats", "[]").rfind("ok ", 0), 0u);
    // The browser and its binder stay, with the functions still registered. Each call is now
    // rejected before its arguments are looked at, which is why the same empty list does for all
    // four names.
    m_bindings.reset();
    for (const char16_t* name : {u"GetStats", u"StsRequest", u"HideItemTooltip", u"SellItemWithOffers"})
        EXPECT_EQ(m_browser.Call(name, "[]"), "no \"The view is closing\"");
    EXPECT_EQ(m_host.log, "");
}

TEST_F(WebUiBindingsTest, SalesThatCannotGoOutAreRefusedWithTheirReason) {
    Make();
    // The rows follow the order of the checks: argument count, the type of the list, the type of
    // an entry, its properties, then the range of the count. 65535 passes them all and fails only
    // when the sale is attempted. Argument positions in the messages count from 0, so #1 is the
    // second.
    struct Case {
        const char16_t* name;
        const char* args;
        const char* answer;
    } cases[] = {
        {u"SellItem", "[{\"id\":41,\"price\":5}]", "no {\"response\":\"invalid.request\"}"},
        {u"SellItem", "[{\"id\":41,\"price\":5,\"count\":\"2\"}]", "no {\"response\":\"invalid.request\"}"},
        {u"SellItem", "[{\"id\":77,\"price\":5,\"count\":2}]", "no {\"response\":\"unable.to.sell\"}"},
        {u"SellItemWithOffers", "[5]", "no \"Invalid parameter count. Expected 2, got 1.\""},
        {u"SellItemWithOffers", "[5,3]", "no \"Invalid parameter at index #1: Invalid type; expected an array\""},
        {u"SellItemWithOffers", "[5,[7]]", "no \"Invalid parameter at index #1: Invalid type; expected object\""},
        {u"SellItemWithOffers", "[5,[{\"price\":1}]]",
         "no \"Invalid parameter at index #1: Invalid properties; expected [word count, int price]\""},
        {u"SellItemWithOffers", "[5,[{\"price\":1,\"count\":65536}]]",
         "no \"Invalid parameter at index #1: Invalid count; count cannot be > 65535\""},
        {u"SellItemWithOffers", "[5,[{\"price\":1,\"count\":65535}]]", "no {\"response\":\"unable.to.sell\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_browser.Call(c.name, c.args), c.answer) << c.args;
    // An offer list longer than the mail server takes is refused before it is read.
    std::string offers = "[5,[";
    // The loop includes its limit and so writes one offer more than is accepted. The comma is left
    // out before the first.
    for (unsigned i = 0; i <= MailClient::SELL_OFFERS_MAX; ++i)
        offers += std::string(i ? "," : "") + "{\"price\":1,\"count\":1}";
    EXPECT_EQ(m_browser.Call(u"SellItemWithOffers", offers + "]]"),
              "no \"Invalid parameter at index #1: Too many offers; expected at most 255\"");
    // The page hears why, once per sale that could not go out.
    std::vector<std::string> errors;
    for (const std::string& event : m_browser.events)
        if (event.rfind("error ", 0) == 0)
            errors.push_back(event);
    // Two of the sales above got as far as "unable.to.sell", and each raised one error event.
    // Calls refused for their arguments raise none, as the rejected promise already carries the
    // reason.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("error [\"Failed to sell item: ", 0), 0u) << errors[0];
    // An answer for no pending sale changes nothing.
    m_bindings->OnMailResponse(12, 0, 3);
    EXPECT_EQ(m_bindings->PendingSales(), 0u);
}

// With the game's mailbox: after the mailbox resets, the bindings join it
// again on their next update and the page follows its pickup box as before.
class WebUiBindingsMailTest : public WebUiBindingsTest {
protected:
    void SetUp() override {
        // A static initialiser runs once for the process, so the mailbox slot is registered a
        // single time however many tests use this fixture. It comes before the base SetUp so that
        // the slot is known by then.
        static const bool registered = (CMailContextSlot::Register(), true);
        (void)registered;
        WebUiBindingsTest::SetUp();
    }
    void TearDown() override {
        // The bindings leave the mailbox first; then it is reset so that no coins stay for a later
        // test, and the base class comes last. Its own reset of the bindings then finds nothing
        // left to do.
        m_bindings.reset();
        if (MailClient::CContext* mail = MailClientContext())
            mail->Reset();
        WebUiBindingsTest::TearDown();
    }
};

TEST_F(WebUiBindingsMailTest, TheBindingsFollowTheMailboxAgainAfterItResets) {
    Make();
    MailClient::CContext* mail = MailClientContext();
    ASSERT_NE(mail, nullptr);
    // No Update is needed here: the bindings joined the mailbox when they were made and hear of
    // the pickup directly.
    mail->PickupCoins(25);
    ASSERT_FALSE(m_browser.events.empty());
    EXPECT_NE(m_browser.events.front().find("\"pickupCoins\":25"), std::string::npos) << m_browser.events.front();

    mail->Reset();
    // Resetting cut the bindings off, so this Update is what joins them again. Without it the next
    // pickup would raise no event.
    m_bindings->Update();
    // Whatever the rejoining sent is dropped, so the first event checked below belongs to the new
    // pickup.
    m_browser.events.clear();
    mail->PickupCoins(40);
    ASSERT_FALSE(m_browser.events.empty());
    EXPECT_NE(m_browser.events.front().find("\"pickupCoins\":40"), std::string::npos) << m_browser.events.front();
    // The total is 40 and not 65: the reset emptied the box as well.
    EXPECT_EQ(m_browser.Call(u"GetStats", "[]").find("\"pickupCoins\":40") != std::string::npos, true);
}

TEST_F(WebUiBindingsTest, PortalRequestsAreBuiltOnlyFromWhatIsSafeToSend) {
    // A line break in a command or header would end its line in the message and begin another, so
    // it is refused, as are path characters and dots alone. Some header names are refused whatever
    // their value. A header that is not a string is no error. The type is matched by case: "One"
    // gives flags 16, "Many" 272, while "one" is not recognised and gives 1.
    struct Case {
        const char* request;
        const char* error;  // null: built
        uint32_t flags;
    } cases[] = {
        {"{\"protocol\":\"Store\"}", "StsRequest without command", 0},
        {"{\"command\":\"Get\"}", "StsRequest without protocol", 0},
        {"{\"command\":\"Get /x STS/1.0\\r\\nq:1\",\"protocol\":\"Store\"}", "StsRequest with an invalid command or protocol", 0},
        {"{\"command\":\"Get\",\"protocol\":\"../Auth\"}", "StsRequest with an invalid command or protocol", 0},
        {"{\"command\":\"Get\",\"protocol\":\".\"}", "StsRequest with an invalid command or protocol", 0},
        {"{\"command\":\"..\",\"protocol\":\"Store\"}", "StsRequest with an invalid command or protocol", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"a\":\"1\\r\\nt:$evil\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"a\\nb\":\"1\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"l\":\"0\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"Content-Length\":\"0\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"s\":\"9\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{\"X-From-Rights\":\"admin\"}}", "StsRequest with an invalid header", 0},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"type\":\"One\",\"headers\":{\"a\":\"1\",\"n\":5}}", nullptr, 16},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"type\":\"Many\",\"body\":\"\"}", nullptr, 272},
        {"{\"command\":\"Get\",\"protocol\":\"Store\",\"type\":\"one\"}", nullptr, 1},
    };
    for (const Case& c : cases) {
        CInetMsgOut msg;
        uint32_t flags = 0;
        const char* error = nullptr;
        const bool built = StsRequestBuild(Parse(c.request)->GetObject().Get(), &msg, &flags, &error);
        // Building succeeds exactly when the row names no error. The flags are compared only for
        // built requests and the error text only for refused ones.
        EXPECT_EQ(built, c.error == nullptr) << c.request;
        if (c.error)
            EXPECT_STREQ(error, c.error) << c.request;
        else
            EXPECT_EQ(flags, c.flags) << c.request;
    }
    // A body past the portal's message limit is refused; one just below goes.
    for (const uint32_t size : {STS_REQUEST_BODY_LIMIT - 1, STS_REQUEST_BODY_LIMIT}) {
        // The limit itself is already too much: a body one byte shorter is accepted, one of
        // exactly the limit is refused.
        const std::string request = "{\"command\":\"Get\",\"protocol\":\"Store\",\"body\":\"" + std::string(size, 'b') + "\"}";
        CInetMsgOut msg;
        uint32_t flags = 0;
        const char* error = nullptr;
        EXPECT_EQ(StsRequestBuild(Parse(request)->GetObject().Get(), &msg, &flags, &error),
                  size < STS_REQUEST_BODY_LIMIT)
            << size;
    }

    // So is a head with more headers, or more header bytes, than the portal reads.
    const auto headers = [](unsigned count, size_t valueBytes) {
        std::string list;
        for (unsigned i = 0; i < count; ++i)
            list += (i ? ",\"h" : "\"h") + std::to_string(i) + "\":\"" + std::string(valueBytes, 'v') + "\"";
        return "{\"command\":\"Get\",\"protocol\":\"Store\",\"headers\":{" + list + "}}";
    };
    // The number of headers and their total size are limited separately. In the last row the count
    // is allowed, but the values alone come to about the whole limit and the names push it over.
    // The third row leaves 64 bytes for the rest of the head.
    const struct {
        unsigned count;
        size_t valueBytes;
        bool built;
    } heads[] = {
        {STS_REQUEST_HEADERS_MAX, 8, true},
        {STS_REQUEST_HEADERS_MAX + 1, 8, false},
        {1, STS_REQUEST_HEAD_LIMIT - 64, true},
        {1, STS_REQUEST_HEAD_LIMIT, false},
        {STS_REQUEST_HEADERS_MAX, STS_REQUEST_HEAD_LIMIT / STS_REQUEST_HEADERS_MAX, false},
    };
    for (const auto& head : heads) {
        CInetMsgOut msg;
        uint32_t flags = 0;
        const char* error = nullptr;
        const bool built = StsRequestBuild(Parse(headers(head.count, head.valueBytes))->GetObject().Get(), &msg, &flags, &error);
        EXPECT_EQ(built, head.built) << head.count << " x " << head.valueBytes;
        if (built) {
            bool near = false;
            // A request that was built must also pass the message's own size check; otherwise it
            // would be accepted here and fail when sent.
            EXPECT_TRUE(msg.CheckSize(&near)) << head.count << " x " << head.valueBytes;
        } else {
            EXPECT_STREQ(error, "StsRequest headers too large");
        }
    }

    // Only the store's own pages send requests on the player's session.
    Make();
    // None of these is a store page: a page from the game's own files, the store's host without
    // encryption, another host, and a host that merely begins with the store's name. The whole
    // host has to match, not a part of it.
    for (const char* url : {"coui://addon/Hud/index.html", "http://dodorero-live.vorlane.example/", "https://evil.example/",
                            "https://dodorero-live.vorlane.example.evil.example/"}) {
        m_browser.LoadUrl(url);
        EXPECT_EQ(m_browser.Call(u"StsRequest", "[{\"command\":\"Get\",\"protocol\":\"Store\"}]"),
                  "no \"StsRequest not allowed for this page\"")
            << url;
    }
    // A refused call leaves no request waiting.
    EXPECT_EQ(m_bindings->PendingPortalRequests(), 0u);
    // A user name before the host, upper-case letters in it and an explicit port do not change
    // which host is meant, so the address still counts as the store's.
    EXPECT_TRUE(WebUtilIsStoreAddress("https://user@Dodorero-Live.vorlane.example:443/v1/en/index.html"));
}

TEST(WebUiPortalMsg, StatusAndRepliesSettleThePromiseByTheRequestsFlags) {
    // With the pass-or-fail flags the status alone settles the promise. With the others a status
    // of 0 only means that a reply is still to come, and so does 0xFFFF; any other status, such as
    // 7, rejects at once without one.
    struct Case {
        uint32_t flags;
        uint16_t status;
        bool reply;
        const char* answer;  // "" while waiting
    } cases[] = {
        {STS_REQUEST_FLAGS_PASS_FAIL, 0, false, "ok {\"code\":0,\"product\":3,\"module\":12,\"line\":9}"},
        {STS_REQUEST_FLAGS_PASS_FAIL, 3013, false, "no {\"code\":3013,\"product\":3,\"module\":12,\"line\":9}"},
        {STS_REQUEST_FLAGS_MANY, 0, false, ""},
        {STS_REQUEST_FLAGS_ONE, 0xFFFF, false, ""},
        {STS_REQUEST_FLAGS_ONE, 7, false, "no {\"code\":7,\"product\":3,\"module\":12,\"line\":9}"},
        {STS_REQUEST_FLAGS_MANY, 0, true, "ok {\"code\":200,\"bodyRaw\":\"<Reply>\u00e9</Reply>\\u000a\"}"},
    };
    for (const Case& c : cases) {
        TRef<CPromise> promise(new CPromise);
        // Created with a plain new and given back by Release at the end of the loop. The promise
        // is held separately by the test, so its answer can be read after the message let go of
        // it.
        auto* msg = new CPortalMsg(promise.Get(), c.flags);
        msg->OnStatus(c.status, 3, 12, 9);
        if (c.reply)
            msg->OnReplyBody("<Reply>\xc3\xa9</Reply>\n", 18, 200);
        // What the owner of a request does: a complete one settles its promise, and an incomplete
        // one is cancelled, which leaves the answer empty.
        if (msg->IsComplete())
            msg->Complete();
        else
            msg->Cancel();
        EXPECT_EQ(promise->answer, c.answer) << c.flags << " " << c.status;
        // A cancelled request ignores what still comes.
        msg->OnReplyBody("<Late/>\n", 8, 200);
        msg->Release();
    }
}

// Runs the bindings over a real connection to a portal peer on the loopback address. It does not
// build on the fixture above and gives the bindings no sources, as portal requests need no wallet
// or inventory.
class WebUiPortalRequestTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        StsAppStartConsole(u"Vl");
        const std::string address = "127.0.0.1:" + std::to_string(m_peer.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
        // Requests need the link, so the bindings are made only once the connection stands.
        ASSERT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }));
        // Portal requests are accepted only from a store page, so this address has to be loaded
        // before the first one is sent.
        m_browser.LoadUrl("https://dodorero-live.vorlane.example/v1/en/index.html");
        m_bindings = std::make_unique<CBrowserBindings>(&m_browser);
    }
    void TearDown() override {
        // The bindings go while the portal client is still running; the shutdown after that ends
        // the client.
        m_bindings.reset();
        StsTestShutdown();
    }
    // Wraps the request object into the argument array the page would pass and hands back the
    // promise, which is usually still open at that point.
    TRef<CPromise> Send(const std::string& request) {
        TRef<CPromise> promise(new CPromise);
        m_browser.GetBinder()->Invoke(u"StsRequest", Parse("[" + request + "]")->GetArray().Get(), promise.Get());
        return promise;
    }
    // Calls Update again and again because answers are settled only there. If the wait runs out,
    // the result is the empty string, and the caller's comparison then fails.
    std::string Wait(CPromise* promise) {
        TestWaitUntil([&] {
            m_bindings->Update();
            return !promise->answer.empty();
        });
        return promise->answer;
    }
    // Declared first and so destroyed last: the peer is still listening while the bindings go.
    CPortalPeer m_peer;
    CTestBrowser m_browser;
    std::unique_ptr<CBrowserBindings> m_bindings;
};

TEST_F(WebUiPortalRequestTest, RequestsGoOutOnThePortalLinkAndTheirAnswersSettleInTheUpdate) {
    // The peer's answers are set by protocol and command before anything is sent: a body, an error
    // with its code, a plain pass, and silence for the request that must stay open.
    m_peer.Answer("Store/GetOffers", PORTAL_PEER_BODY, "<Reply><Offer>3</Offer></Reply>");
    m_peer.Answer("Store/Refund", PORTAL_PEER_ERROR, "", 3013);
    m_peer.Answer("Store/Touch", PORTAL_PEER_PASS);
    m_peer.Answer("Store/Slow", PORTAL_PEER_SILENT);

    const TRef<CPromise> offers =
        Send("{\"command\":\"GetOffers\",\"protocol\":\"Store\",\"type\":\"One\",\"headers\":{\"Accept\":\"text/xml\",\"z\":5},"
             "\"body\":\"<Request><Item>7</Item></Request>\"}");
    const TRef<CPromise> refund = Send("{\"command\":\"Refund\",\"protocol\":\"Store\",\"type\":\"One\"}");
    const TRef<CPromise> touch = Send("{\"command\":\"Touch\",\"protocol\":\"Store\"}");
    // Settled only from the update, on this thread.
    EXPECT_EQ(offers->answer, "");
    // The line feed at the end is not part of the body given to the peer, but it does belong to
    // the raw body the page receives.
    EXPECT_EQ(Wait(offers.Get()), "ok {\"code\":200,\"bodyRaw\":\"<Reply><Offer>3</Offer></Reply>\\u000a\"}");
    // Only the beginning is compared, up to the module; the line number after it is left open.
    EXPECT_EQ(Wait(refund.Get()).rfind("no {\"code\":3013,\"product\":3,\"module\":12,", 0), 0u) << refund->answer;
    // This request named no type, so the passing status alone resolves it.
    EXPECT_EQ(Wait(touch.Get()).rfind("ok {\"code\":0,", 0), 0u) << touch->answer;

    StsPeerMessage request;
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("GetOffers", &request, &body));
    EXPECT_EQ(body, "<Request><Item>7</Item></Request>");
    // The header may arrive under its full name or a short one. The lookup gives an empty string
    // for the name that is absent, so joining both must yield the value exactly once.
    EXPECT_EQ(request.headers["Accept"] + request.headers["a"], "text/xml");
    EXPECT_EQ(request.headers.count("z"), 0u);  // not a string: left out

    // Bindings that go first leave a pending request unsettled, and its
    // late end reaches nothing. They let go of its promise themselves: the
    // transaction still in flight never holds it.
    const TRef<CPromise> slow = Send("{\"command\":\"Slow\",\"protocol\":\"Store\"}");
    // Waits until the peer has the request, so the bindings go while it is truly under way and not
    // still queued.
    ASSERT_TRUE(m_peer.WaitFor("Slow", &request));
    EXPECT_EQ(m_bindings->PendingPortalRequests(), 1u);
    // One reference is the test's and the other the bindings'. After the bindings are reset only
    // the test's is left, although the transaction is still counted as open.
    EXPECT_EQ(slow->GetRefCount(), 2u);
    m_bindings.reset();
    EXPECT_EQ(slow->GetRefCount(), 1u);
    EXPECT_EQ(PortalCliGetStat(PORTAL_CLI_STAT_TRANSACTIONS), 1u);
    // Dropping the connection ends the silent transaction. Its end arrives after the bindings are
    // gone and must leave the promise's answer empty.
    m_peer.Drop();
    EXPECT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_TRANSACTIONS) == 0; }));
    EXPECT_EQ(slow->answer, "");
}

// The account's store tab: only with a player attached and the account's
// feature; without both the page's pickup asks nothing of the mailbox.
TEST_F(WebUiBindingsTest, TheStoreTabNeedsAnAttachedPlayerAndTheAccountsFeature) {
    Make();
    CharClient::CCurrencyMgr wallet;
    // All four combinations are tried. Both conditions have to hold, so only the last answers
    // true.
    struct Step {
        bool attached;
        bool feature;
        const char* answer;
    } steps[] = {
        {false, false, "ok false"},
        {false, true, "ok false"},
        {true, false, "ok false"},
        {true, true, "ok true"},
    };
    for (const Step& step : steps) {
        // A wallet stands for the attached player here: attaching follows the source, and Update
        // makes the bindings notice.
        g_currency = step.attached ? &wallet : nullptr;
        m_bindings->Update();
        // Set after the Update and still seen by the next call, so the feature is read when the
        // page asks.
        AccountCliSetFeature(PAGE_ACCOUNT_FEATURE_STORE_TAB, step.feature ? 1 : 0, 0);
        EXPECT_EQ(m_browser.Call(u"IsRudiruvUzezActive", "[]"), step.answer) << step.attached << step.feature;
        // No mailbox here and no game connection: the pickup does nothing, whatever the state.
        EXPECT_EQ(m_browser.Call(u"PickupAllItems", "[]"), "ok null");
    }
    // The feature is global and is switched off again for later tests. The wallet is a local, so
    // the bindings are also made to let go of it before it is destroyed.
    AccountCliSetFeature(PAGE_ACCOUNT_FEATURE_STORE_TAB, 0, 0);
    g_currency = nullptr;
    m_bindings->Update();
}

namespace web_ui_bindings_test {

// Keeps both ways into the chat in one log, told apart by their first word, so a row of the table
// can check which one was taken. A send target is present throughout.
struct CLinkTarget final : Ui::IUiChatLinkTarget {
    void InsertLinkCode(const char16_t* code, unsigned) override { log += "insert " + Narrow(code) + ";"; }
    bool HasSendTarget() override { return true; }
    void SendLinkText(const char16_t* text) override { log += "send " + Narrow(text) + ";"; }
    static std::string Narrow(const char16_t* text) {
        std::string out;
        for (; *text; ++text)
            out += static_cast<char>(*text);
        return out;
    }
    std::string log;
};

// Gives the code expected for an item, from the encoder the links themselves use. A skin or
// upgrade of 0 means none, and the second upgrade is left at none.
std::string ItemCode(uint32_t count, uint32_t item, uint32_t skin, uint32_t upgrade) {
    DataLinkText code;
    EXPECT_TRUE(DataLinkEncodeItem(&code, count, item, skin, upgrade, 0));
    return CLinkTarget::Narrow(code.Data());
}

}  // namespace web_ui_bindings_test

// A page's item links: the item (and its upgrade) as content records, an
// unknown upgrade or skin left out; no item, no count or unreadable
// arguments link nothing.
TEST_F(WebUiBindingsTest, ItemLinksGoToTheChatInputOrTheSendTarget) {
    Make();
    CLinkTarget target;
    Ui::UiChatLinkSetTarget(&target);
    // Arguments are count, item, skin and upgrade, the last two optional. ChatItemSend ends in the
    // target's InsertLinkCode with the bare code, ChatItemInsert in its SendLinkText with brackets
    // round it. Skin 777 and upgrade 9999 are unknown, so the link equals one without them, while
    // an unknown item gives no link.
    struct Case {
        const char16_t* name;
        const char* args;
        std::string log;
    } cases[] = {
        {u"ChatItemSend", "[2,41]", "insert " + ItemCode(2, 41, 0, 0) + ";"},
        {u"ChatItemSend", "[1,41,0,50]", "insert " + ItemCode(1, 41, 0, 50) + ";"},
        {u"ChatItemInsert", "[3,41,777,9999]", "send [&" + ItemCode(3, 41, 0, 0) + "];"},
        {u"ChatItemSend", "[1,9999]", ""},
        {u"ChatItemSend", "[0,41]", ""},
        {u"ChatItemSend", "[1]", ""},
        {u"ChatItemInsert", "[\"2\",41]", ""},
        {u"ChatItemInsert", "[2,41,\"skin\"]", ""},
    };
    for (const Case& c : cases) {
        target.log.clear();
        EXPECT_EQ(m_browser.Call(c.name, c.args), "ok null") << c.args;
        EXPECT_EQ(target.log, c.log) << c.args;
    }
    // The target is a local of this test, so the global pointer to it is cleared before it goes.
    Ui::UiChatLinkSetTarget(nullptr);
}

namespace web_ui_bindings_test {

// The id the hook below reports as the player's own. A user event with this id therefore describes
// the player; other ids describe other people.
constexpr char PAGE_CLIENT_ID[] = "C0000000-0000-0000-0000-0000000000A1";
constexpr char PAGE_GUILD_ID[] = "B0000000-0000-0000-0000-000000009000";
// Pads the number to twelve digits, so 7001 ends in 000000007001. The text is 36 characters with
// its terminator after it, within the buffer of 40.
std::string PagePortalId(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "A0000000-0000-0000-0000-%012u", n);
    return text;
}
// Stops inside the role element on purpose: each user adds a role and the closing tags, so two
// users can share the channel with different roles.
const char PAGE_PARTY[] = "<Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>";

// A page's list of people as "name id number" lines (the number under the
// key given), in the list's order.
std::string People(const TwWebArray* list, const char16_t* number) {
    // Gives "bad entry" as soon as an entry lacks its name, id or number, so a missing property
    // fails the comparison. A null list gives an empty string. Names and ids are written as JSON
    // and so stand in quotes.
    std::string out;
    for (unsigned i = 0; list && i < list->Count(); ++i) {
        TRef<TwWebObject> entry;
        TString<char16_t> name, id;
        int32_t value = -1;
        if (!list->GetObject(i, &entry) || !entry->GetString(u"name", &name) || !entry->GetString(u"id", &id) ||
            !entry->GetInt(number, &value))
            return "bad entry";
        out += Json(TwWebNewString(name.Str()).Get()) + " " + Json(TwWebNewString(id.Str()).Get()) + " " +
               std::to_string(value) + ";";
    }
    return out;
}

// The portal model of this thread, fed the portal's own events.
class WebUiBindingsPortalTest : public WebUiBindingsTest {
protected:
    void SetUp() override {
        // The model, its context and the hooks come before the base SetUp, so everything a test
        // builds afterwards finds them ready and the context already knows who the player is.
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] {
            Guid id{};
            GuidFromStr(PAGE_CLIENT_ID, &id);
            return id;
        };
        PortalClientSetContextHooks(hooks);
        WebUiBindingsTest::SetUp();
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
    }
    void TearDown() override {
        // The base class goes first because it releases the bindings. Only then are the usual
        // hooks put back in place of the test's.
        WebUiBindingsTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // Feeds the model a user event: the XML is parsed, packed into the client's event form and
    // passed to Apply. The extra text goes inside the event, so a caller can add channels or
    // contacts. The parser takes a writable buffer, hence the local string.
    void User(const std::string& id, const std::string& name, const std::string& more) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        std::string xml = "<Event><UserId>" + id + "</UserId><UserName>" + name +
                          "</UserName><Status>online</Status><NewBeginning/>" + more + "</Event>";
        PlEventPackUser(parser.Parse(xml.data()), &buffer, 0, 0, &Apply, m_portal);
    }
    // The same path for a group event. The text is taken by value because the parser needs a
    // buffer it may write to.
    void Group(std::string xml) {
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackGroup(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    // The packing functions call this for each event they produce, with the context as the user
    // pointer. The fixed part and the bytes after it are joined into one payload, the form in
    // which the model takes events.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    PortalClient::CContext* m_portal = nullptr;
};

}  // namespace web_ui_bindings_test

TEST_F(WebUiBindingsPortalTest, ContactsGuildsAndThePartyComeFromThePortalModel) {
    Make();
    // Nothing known yet: empty answers.
    EXPECT_EQ(m_browser.Call(u"AccountGetContacts", "[]"), "ok []");
    EXPECT_EQ(m_browser.Call(u"AccountGetGuilds", "[]"), "ok []");
    const std::string none = m_browser.Call(u"CharacterGetParty", "[]");
    // The order of an object's properties is not fixed, so both are accepted.
    EXPECT_TRUE(none == "ok {\"name\":\"\",\"members\":[]}" || none == "ok {\"members\":[],\"name\":\"\"}") << none;

    User(PAGE_CLIENT_ID, "Hero.1000",
         std::string(PAGE_PARTY) + "admin</Role></Channel></Channels><Contacts><User><UserId>" + PagePortalId(7001) +
             "</UserId><UserName>Rook</UserName><Relation><Follow/></Relation></User></Contacts>");
    // The second user is in the same party channel as the player but with another role, which
    // makes a party of two.
    User(PagePortalId(1), "Wren.2000", std::string(PAGE_PARTY) + "member</Role></Channel></Channels>");
    // Events only fill the model; the player's own objects, the party among them, are looked up by
    // this call. The line after it checks that the party was found.
    m_portal->ResolveClientObjects();
    ASSERT_NE(m_portal->GetClientParty(), nullptr);
    const std::string client = std::string("\"Hero.1000\" \"") + PAGE_CLIENT_ID + "\" ";
    const std::string wren = "\"Wren.2000\" \"" + PagePortalId(1) + "\" ";

    // A followed contact (relation 5).
    std::string answer = m_browser.Call(u"AccountGetContacts", "[]");
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    // Rook is known only through the player's contact list, with no user event of his own, so his
    // name comes from the contact entry.
    EXPECT_EQ(People(Parse(answer.substr(3))->GetArray().Get(), u"relation"),
              "\"Rook\" \"" + PagePortalId(7001) + "\" 5;");

    // The party channel's name and its members with their roles (admin 5, member 4).
    answer = m_browser.Call(u"CharacterGetParty", "[]");
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    TRef<TwWebObject> party = Parse(answer.substr(3))->GetObject();
    TString<char16_t> name;
    TRef<TwWebArray> members;
    ASSERT_TRUE(party->GetString(u"name", &name) && party->GetArray(u"members", &members)) << answer;
    EXPECT_EQ(std::u16string(name.Str()), u"vl2cn:party");
    const std::string people = People(members.Get(), u"role");
    // The members' order is not fixed, so either is accepted; the roles have to go with the right
    // person.
    EXPECT_TRUE(people == client + "5;" + wren + "4;" || people == wren + "4;" + client + "5;") << people;

    // A guild with ranked roles: a member whose role the rules do not name ranks 0.
    Group(std::string("<Event><GroupId>") + PAGE_GUILD_ID + "</GroupId><Type>vl2:Guild</Type><GroupName>Night Watch"
          "</GroupName><NewBeginning/><Rules><Roles><Role><Name>leader</Name><Rank>1</Rank></Role><Role><Name>"
          "member</Name><Rank>5</Rank></Role></Roles></Rules><Members><User><UserId>" + PAGE_CLIENT_ID +
          "</UserId><UserRole>leader</UserRole></User><User><UserId>" + PagePortalId(1) +
          "</UserId><UserRole>member</UserRole></User><User><UserId>" + PagePortalId(2) +
          "</UserId><UserRole>recruit</UserRole></User></Members></Event>");
    // A guild the player only saw, as a leaderboard keeps it: not the account's.
    Group(std::string("<Event><GroupId>B0000000-0000-0000-0000-000000009001</GroupId><Type>vl2:Guild</Type>"
                      "<GroupName>Ember Court</GroupName><NewBeginning/><Members><User><UserId>") +
          PagePortalId(1) + "</UserId></User></Members></Event>");
    answer = m_browser.Call(u"AccountGetGuilds", "[]");
    ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    const TRef<TwWebArray> guilds = Parse(answer.substr(3))->GetArray();
    // Two guilds are in the model, but the player is a member of the first alone, so only that one
    // is listed.
    ASSERT_EQ(guilds->Count(), 1u) << answer;
    TRef<TwWebObject> guild;
    ASSERT_TRUE(guilds->GetObject(0, &guild) && guild->GetString(u"name", &name) && guild->GetArray(u"members", &members));
    EXPECT_EQ(std::u16string(name.Str()), u"Night Watch");
    // Ranks come from the guild's rules: leader 1, member 5, and 0 for the recruit, a role the
    // rules do not list. No user event ever named the third member, so "..." stands in for the
    // name.
    EXPECT_EQ(People(members.Get(), u"rank"), client + "1;" + wren + "5;\"...\" \"" + PagePortalId(2) + "\" 0;");
}
