// The text and services modules' page functions: texts built from a page's
// names and parameters and decoded in the user's language, the coded words
// a page may hand over, and the clipboard a page writes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/Clipboard/Clipboard.h"
#include "Vara/Const/ConstTxt.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleServices.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleText.h"
#include "tests/Engine/Text/TextTestSupport.h"

using namespace Ui;

namespace web_ui_text_test {

void Ignore(void*, const char16_t*, TwWebValue*) {}
void IgnoreEvent(void*, const char16_t*, TwWebArray*) {}

struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override {
        resolved = true;
        if (value && value->IsString()) {
            TString<char16_t> text;
            value->GetString(&text);
            result = Narrow(text.Count() ? text.Str() : u"");
        }
    }
    void Reject(TwWebValue* value) override {
        TString<char16_t> text;
        if (value)
            value->GetString(&text);
        rejected = Narrow(text.Count() ? text.Str() : u"");
    }
    bool resolved = false;
    std::string result, rejected;
};

// Named texts of the game with test records.
constexpr uint32_t TEXT_SIX_NUMBERS = 614693;  // TEXTSTR_UI_GUILDHALL_NO
constexpr uint32_t TEXT_SIX_STRINGS = 615851;  // TEXTSTR_UI_GUILDHALL_CONFIRM
constexpr uint32_t TEXT_INNER = 616500;        // TEXTSTR_UI_GUILDHALL_TREASURY
constexpr uint32_t TEXT_WRAP = 614549;         // TEXTSTR_UI_GUILDHALL_INVENTORY

class WebUiTextTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        ConstTxtStartup();
        m_strings.Set(0, TEXT_SIX_NUMBERS, u"%num1% %num2% %num3% %num4% %num5% %num6%");
        m_strings.Set(0, TEXT_SIX_STRINGS, u"<%str1%|%str2%|%str3%|%str4%|%str5%|%str6%>");
        m_strings.Set(0, TEXT_INNER, u"in %num1%");
        m_strings.Set(0, TEXT_WRAP, u"(%str1%)");
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = Ignore;
        backend.triggerEvent = IgnoreEvent;
        m_binder = std::make_unique<TwWebBinder>(backend, u"vl2/text");
        m_module = TRef<WuModuleText>(new WuModuleText);
        m_module->Bind(m_binder.get());
    }
    // The call's result text, or its rejection; "<pending>" when the text
    // engine never finished it.
    std::string CallArgs(const char16_t* name, TwWebArray* args) {
        TRef<CPromise> promise(new CPromise);
        m_binder->Invoke(name, args, promise.Get());
        // The in-memory strings arrive at the engine's next advances.
        for (int i = 0; i < 8 && !promise->resolved && promise->rejected.empty(); ++i)
            TextAdvance(0);
        if (promise->resolved)
            return "= " + promise->result;
        return promise->rejected.empty() ? "<pending>" : promise->rejected;
    }
    std::string Call(const char16_t* name, const std::string& json) {
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(json.c_str(), json.size(), &value)) << json;
        return value ? CallArgs(name, value->GetArray().Get()) : "<bad json>";
    }
    std::string DecodeWords(const char16_t* words) {
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertString(words, TW_WEB_END);
        return CallArgs(u"decode", args.Get());
    }
    std::unique_ptr<TwWebBinder> m_binder;
    TRef<WuModuleText> m_module;
};

}  // namespace web_ui_text_test

using web_ui_text_test::WebUiTextTest;

TEST_F(WebUiTextTest, ResolveBuildsNamedTextsFromThePagesParameters) {
    const std::string six = R"("TEXTSTR_UI_GUILDHALL_NO", 1, 2, 3, 4, 5, 6)";
    const std::string mixed =
        R"("TEXTSTR_UI_GUILDHALL_CONFIRM", "a", ["TEXTSTR_UI_GUILDHALL_TREASURY", 5], "b",)"
        R"( ["TEXTSTR_UI_GUILDHALL_TREASURY", 6], "c", ["TEXTSTR_UI_GUILDHALL_TREASURY", 7.9])";
    struct Case {
        std::string args;
        const char* answer;
    };
    const Case cases[] = {
        {"[" + six + "]", "= 1 2 3 4 5 6"},
        {"[" + six + ", 7]", "Too many number parameters"},
        // Strings and nested texts share one count; a nested text has its own.
        {"[" + mixed + "]", "= <a|in 5|b|in 6|c|in 7>"},
        {"[" + mixed + R"(, "d"])", "Too many string parameters"},
        {"[" + mixed + R"(, ["TEXTSTR_UI_GUILDHALL_TREASURY", 8]])", "Too many nested parameters"},
        // A page's string is shown as it stands, without control characters.
        {R"(["textstr_ui_guildhall_inventory", "x\u0001y"])", "= (xy)"},
        {R"(["TEXTSTR_UI_GUILDHALL_NO", true])", "Unexpected parameter type; expected string or number"},
        {R"(["TEXTSTR_UI_GUILDHALL_NO", null])", "Unexpected parameter type; expected string or number"},
        {R"(["TEXTSTR_UI_GUILDHALL_NO", {}])", "Unexpected parameter type; expected string or number"},
        {"[5]", "Invalid text identifier; expected string"},
        {"[]", "Invalid text identifier; expected string"},
        {R"(["TEXTSTR_NO_SUCH_TEXT"])", "Invalid text identifier; unknown id"},
        // An error inside a nested text is the whole call's.
        {R"(["TEXTSTR_UI_GUILDHALL_INVENTORY", [7]])", "Invalid text identifier; expected string"},
        {R"(["TEXTSTR_UI_GUILDHALL_INVENTORY", ["TEXTSTR_NO_SUCH_TEXT"]])", "Invalid text identifier; unknown id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(u"resolve", c.args), c.answer) << c.args;
}

TEST_F(WebUiTextTest, ResolveNestsTextsEightDeepAndNoDeeper) {
    // Eight texts one inside the next build; a ninth is refused before any
    // encoding, however deep the page's arrays go. The arguments are the
    // outermost text's array.
    auto nested = [](int texts) {
        std::string json = R"(["TEXTSTR_UI_GUILDHALL_TREASURY", 3])";
        for (int i = 1; i < texts; ++i)
            json = R"(["TEXTSTR_UI_GUILDHALL_INVENTORY", )" + json + "]";
        return json;
    };
    EXPECT_EQ(Call(u"resolve", nested(8)), "= (((((((in 3)))))))");
    EXPECT_EQ(Call(u"resolve", nested(9)), "Too deeply nested parameters");
    EXPECT_EQ(Call(u"resolve", nested(30)), "Too deeply nested parameters");
}

TEST_F(WebUiTextTest, DecodeTakesValidCodedWordsAndTextIdsOnly) {
    EXPECT_EQ(Call(u"decode", "[614693]").substr(0, 2), "= ");
    m_strings.Set(0, 77, u"Guild hall");
    EXPECT_EQ(Call(u"decode", "[77]"), "= Guild hall");
    const TextCoded coded = TextEncodeStrWithParams(web_ui_text_test::TEXT_INNER, {TextParam::Number(1, 42)});
    EXPECT_EQ(DecodeWords(coded.words), "= in 42");

    // Words that are no coded string never reach the text engine (which
    // takes only checked strings and asserts on others).
    for (const char16_t* words : {u"", u"hello", u"\u0001", u"\uffff\uffff"})
        EXPECT_EQ(DecodeWords(words), "Invalid coded string") << Narrow(words);
    for (const char* args : {"[-1]", "[1.5]", "[710664]", "[1e300]"})
        EXPECT_EQ(Call(u"decode", args), "Invalid text id") << args;
    EXPECT_EQ(Call(u"decode", "[true]"), "Invalid type; expected string or number");
    EXPECT_EQ(Call(u"decode", "[1, 2]"), "Invalid parameter count. Expected 1, got 2.");
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
}

namespace web_ui_text_test {

bool s_clipboardFails = false;
std::string s_written;
bool TestSetText(const char16_t* text) {
    if (s_clipboardFails)
        return false;
    s_written = Narrow(text);
    return true;
}

}  // namespace web_ui_text_test

TEST_F(WebUiTextTest, ServicesWriteTheClipboardAndSayWhenItFails) {
    namespace t = web_ui_text_test;
    TwWebBackend backend;
    backend.setProperty = t::Ignore;
    backend.triggerEvent = t::IgnoreEvent;
    TwWebBinder binder(backend, u"vl2/services");
    TRef<WuModuleServices> services(new WuModuleServices(t::TestSetText));
    services->Bind(&binder);
    auto call = [&](const char16_t* name, const char* json) {
        TRef<TwWebValue> value;
        EXPECT_TRUE(TwWebDecodeMessage(json, std::strlen(json), &value)) << json;
        TRef<t::CPromise> promise(new t::CPromise);
        binder.Invoke(name, value->GetArray().Get(), promise.Get());
        return promise->resolved ? std::string("ok") : promise->rejected;
    };
    t::s_written = "before";
    EXPECT_EQ(call(u"copyToClipboard", R"(["guild: Vorlane"])"), "ok");
    EXPECT_EQ(t::s_written, "guild: Vorlane");
    // An empty text (null counts as one) leaves the clipboard as it was.
    EXPECT_EQ(call(u"copyToClipboard", R"([""])"), "ok");
    EXPECT_EQ(call(u"copyToClipboard", R"([null])"), "ok");
    EXPECT_EQ(t::s_written, "guild: Vorlane");
    EXPECT_EQ(call(u"copyToClipboard", "[5]"), "Invalid parameter at index #0: Expected string type");
    EXPECT_EQ(call(u"copyToClipboard", "[]"), "Invalid parameter count. Expected 1, got 0.");
    // A clipboard that cannot be written is not a copy that succeeded.
    t::s_clipboardFails = true;
    EXPECT_EQ(call(u"copyToClipboard", R"(["lost"])"), "Could not write the clipboard");
    t::s_clipboardFails = false;

    // Only web addresses go to the browser; the page is told nothing more.
    EXPECT_EQ(call(u"showInDefaultBrowser", R"(["/etc/passwd"])"), "ok");
    EXPECT_EQ(call(u"showInDefaultBrowser", R"([""])"), "ok");
    EXPECT_EQ(call(u"showInDefaultBrowser", "[7]"), "Invalid parameter at index #0: Expected string type");

    // The module as a frame binds it writes the real clipboard.
    TwWebBinder real(backend, u"vl2/services");
    TRef<WuModuleServices> plain(new WuModuleServices);
    plain->Bind(&real);
    TRef<TwWebValue> value;
    const char* json = R"(["from the page"])";
    ASSERT_TRUE(TwWebDecodeMessage(json, std::strlen(json), &value));
    TRef<t::CPromise> promise(new t::CPromise);
    real.Invoke(u"copyToClipboard", value->GetArray().Get(), promise.Get());
    EXPECT_TRUE(promise->resolved);
    TArray<char16_t> read;
    ClipboardGetText(64, &read);
    EXPECT_EQ(Narrow(read.Data()), "from the page");
    ClipboardSetText(u"");
}
