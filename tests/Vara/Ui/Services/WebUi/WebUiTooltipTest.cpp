// The tooltip module's page functions: what reaches the frame that shows
// the tooltip, and the arguments it refuses; the item a guild schematic
// shows, read from content written and loaded back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleTooltip.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Content/ContentTestSupport.h"

using namespace Ui;

namespace web_ui_tooltip_test {

// Keeps the low byte of each UTF-16 unit, so the result is right for ASCII only, which is all
// these tests compare. A null pointer gives an empty string.
std::string U8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

// The binder's two outgoing callbacks do nothing here: the tests judge a call by its promise and
// by what the host logs.
void Ignore(void*, const char16_t*, TwWebValue*) {}
void IgnoreEvent(void*, const char16_t*, TwWebArray*) {}

// Records how a call settled. If neither method runs, resolved stays false and rejected stays
// empty, which matches no answer in the tests below.
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue*) override { resolved = true; }
    void Reject(TwWebValue* value) override {
        TString<char16_t> text;
        if (value)
            value->GetString(&text);
        rejected = U8(text.Str());
    }
    bool resolved = false;
    std::string rejected;
};

// Stands in for the frame. Each call appends one entry ending in ";", so a single string
// comparison checks which calls arrived, in what order and with which arguments.
struct CTooltipHost final : IWebUiTooltipHost {
    void ShowTooltipView(const char16_t* addOn, IWebUiView*) override { log += "view " + U8(addOn) + ";"; }
    void ShowTooltipText(const char16_t* coded) override {
        log += "text;";
        // The log entry is the same whatever the text holds, so this separate count shows that a
        // coded string which is neither null nor empty came with it.
        texts += coded && coded[0] ? 1 : 0;
    }
    void ShowTooltipItem(const Guid& item, uint32_t flags) override {
        // A guid's text form takes 36 characters and a terminator, so 40 bytes hold it.
        char text[40] = {};
        GuidToStr(item, text, sizeof text);
        log += "item " + std::string(text) + " " + std::to_string(flags) + ";";
    }
    void ShowTooltipGuildSchematic(uint32_t id, uint32_t flags) override {
        log += "schematic " + std::to_string(id) + " " + std::to_string(flags) + ";";
    }
    void HideTooltip() override { log += "hide;"; }
    std::string log;
    // Runs on over the whole table, unlike the log, which the test clears before each case.
    int texts = 0;
};

class WebUiTooltipTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = Ignore;
        backend.triggerEvent = IgnoreEvent;
        m_binder = std::make_unique<TwWebBinder>(backend, u"vl2/ui/tooltip");
        m_module = TRef<WuModuleTooltip>(new WuModuleTooltip(&m_host));
        m_module->Bind(m_binder.get());
    }
    // Takes the arguments as a JSON array and returns "ok" or the rejection text. The promise is
    // read straight after Invoke, with no engine advance between, so a page function must settle
    // before it returns to pass.
    std::string Call(const char16_t* name, const char* args) {
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(args, std::strlen(args), &value)) << args;
        TRef<CPromise> promise(new CPromise);
        m_binder->Invoke(name, value->GetArray().Get(), promise.Get());
        return promise->resolved ? "ok" : promise->rejected;
    }
    // Declared before the module that is given its address, so it is destroyed after m_module lets
    // go of its reference.
    CTooltipHost m_host;
    std::unique_ptr<TwWebBinder> m_binder;
    TRef<WuModuleTooltip> m_module;
};

}  // namespace web_ui_tooltip_test

using web_ui_tooltip_test::WebUiTooltipTest;

TEST_F(WebUiTooltipTest, PageCallsReachTheFrameOrAreRefused) {
    struct Case {
        const char16_t* name;
        const char* args;
        const char* answer;
        // The whole log expected from this one call; an empty string means the frame must not be
        // reached.
        const char* log;
    };
    // The page passes only an id to showItem and showGuildSchematic; the flags logged after it, 0
    // and 512, come from the module.
    const Case cases[] = {
        {u"showText", R"(["Guild hall"])", "ok", "text;"},
        // An empty text shows nothing and still resolves.
        {u"showText", R"([""])", "ok", ""},
        // Characters plain text may not hold are dropped, never encoded.
        {u"showText", R"(["Guild\u0003 hall\t"])", "ok", "text;"},
        {u"showText", R"(["\u0001\u0007"])", "ok", ""},
        {u"showText", R"([5])", "Invalid parameter at index #0: Expected string type", ""},
        {u"showItem", R"(["6f9619ff-8b86-d011-b42d-00c04fc964ff"])", "ok",
         "item 6F9619FF-8B86-D011-B42D-00C04FC964FF 0;"},
        {u"showItem", R"([null])", "ok", "item 00000000-0000-0000-0000-000000000000 0;"},
        {u"showItem", R"(["sword"])", "Invalid parameter at index #0: Could not parse guid", ""},
        {u"showGuildSchematic", R"([42])", "ok", "schematic 42 512;"},
        {u"showGuildSchematic", R"(["42"])", "Invalid parameter at index #0: Invalid type; expected number", ""},
        // An add-on or view the web UI does not know shows nothing.
        {u"showView", R"(["NoSuchAddOn", "tip"])", "ok", ""},
        {u"showView", R"(["a"])", "Invalid parameter count. Expected 2, got 1.", ""},
        {u"hide", "[]", "ok", "hide;"},
        {u"hide", "[1]", "Invalid parameter count. Expected 0, got 1.", ""},
    };
    for (const Case& c : cases) {
        m_host.log.clear();
        EXPECT_EQ(Call(c.name, c.args), c.answer) << web_ui_tooltip_test::U8(c.name) << " " << c.args;
        EXPECT_EQ(m_host.log, c.log) << web_ui_tooltip_test::U8(c.name) << " " << c.args;
    }
    // The two are "Guild hall" and the same words with control characters in them. The empty text
    // and the one made only of control characters never get to the frame.
    EXPECT_EQ(m_host.texts, 2);

    // Once its frame has gone, the page's calls still settle but reach no frame.
    m_module->Detach();
    // Cleared after Detach, so only the calls below can fill it.
    m_host.log.clear();
    for (const auto& [name, args] : {std::pair{u"showText", R"(["Guild hall"])"}, std::pair{u"hide", "[]"},
                                     std::pair{u"showItem", R"([null])"}, std::pair{u"showGuildSchematic", "[42]"}})
        EXPECT_EQ(Call(name, args), "ok") << args;
    EXPECT_EQ(m_host.log, "");
}

namespace web_ui_tooltip_test {

// Content with an item (100), a recipe (5) that makes it in 2.5 hours, a recipe (6)
// that makes nothing and one (7) whose output names a recipe record.
class WebUiSchematicContent : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        using namespace ContentSchema;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_RECIPE);
        const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0,
                                                                       100, nullptr, nullptr, ITEM_RECORD_BYTES));
        // Returns the record's offset so that the caller can fill in more fields. With
        // CONTENT_NO_OFFSET the output slot is left untouched.
        auto recipe = [&](uint32_t id, uint32_t output) {
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_RECIPE, global, nullptr, 0, id, nullptr, nullptr, RECIPE_RECORD_BYTES));
            if (output != CONTENT_NO_OFFSET)
                pack.SetLocalSlot(record + RECIPE_OUTPUT, output);
            return record;
        };
        const uint32_t schematic = recipe(5, item);
        // In milliseconds: 2.5 * 3600 * 1000 = 9000000.
        pack.SetU64(schematic + RECIPE_DURATION, uint64_t{9000000});
        recipe(6, CONTENT_NO_OFFSET);  // its slot stays 0
        // Made without an output first, because its own offset is known only once the record
        // exists; the slot is then pointed back at the recipe itself.
        const uint32_t stray = recipe(7, CONTENT_NO_OFFSET);
        pack.SetLocalSlot(stray + RECIPE_OUTPUT, stray);
        WritePacks({&pack});
        // A fatal failure in SetUp keeps gtest from running the test body, so no test reads
        // content that did not load.
        ASSERT_TRUE(Load());
    }
};

}  // namespace web_ui_tooltip_test

using web_ui_tooltip_test::WebUiSchematicContent;

TEST_F(WebUiSchematicContent, ASchematicShowsTheItemItMakesAndNothingElse) {
    const void* item = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, 100);
    // Without this stop, a failed lookup would let the next comparison pass with null on both
    // sides.
    ASSERT_TRUE(item);
    EXPECT_EQ(WebUiSchematicItemDef(5), item);
    EXPECT_EQ(WebUiSchematicDuration(5), 9000000u);
    // No record here has id 0 or 99, 6 has no output, 7 outputs a recipe instead of an item, and
    // 100 is an item's id, not a recipe's.
    for (uint32_t id : {0u, 6u, 7u, 100u, 99u}) {
        EXPECT_EQ(WebUiSchematicItemDef(id), nullptr) << id;
        EXPECT_EQ(WebUiSchematicDuration(id), 0u) << id;
    }
}
