// What "vl2/ui/dialog" reads from a page: the addresses a dialog may open,
// the stack-split ranges and the game dialogs a page may name.

#include <gtest/gtest.h>

#include <string>

#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleDialog.h"

using namespace Ui;

namespace web_ui_dialog_module_test {

// Hands JSON values and addresses to the dialog module's reading functions and compares the
// records they fill or the error texts they give, without a page or a bound module. Value decodes
// JSON text into a web value, and Narrow turns the readers' wide strings back into plain ones for
// comparison. Most cases sit in tables, and in those with an error column a null error means that
// the read must succeed.
TRef<TwWebValue> Value(const std::string& json) {
    TRef<TwWebValue> value;
    EXPECT_TRUE(TwWebDecodeMessage(json.data(), json.size(), &value)) << json;
    return value;
}

// The cast drops the upper byte of each character, so this suits ASCII text only. The loop runs by
// length, and an empty text is never read.
std::string Narrow(const TString<char16_t>& text) {
    std::string out;
    for (unsigned i = 0; i < text.Length(); ++i)
        out += static_cast<char>(text.Str()[i]);
    return out;
}

}  // namespace web_ui_dialog_module_test

using namespace web_ui_dialog_module_test;

// The second row shows that the case of the scheme does not matter. An allowed address names
// either a numbered file or a page below an add-on's folder; parent steps, backslashes, doubled
// slashes and drive letters are refused.
TEST(WebUiDialogModuleTest, OnlyTheWebUisOwnPagesOpenInADialog) {
    const struct {
        const char16_t* url;
        bool allowed;
    } cases[] = {
        {u"coui://file/605683.html", true},
        {u"COUI://addon/ui_GuildHall/main.html?tab=1", true},
        {u"coui://addon/ui_GuildHall/parts/list.html", true},
        {u"file:///etc/passwd", false},
        {u"http://example.com/page.html", false},
        {u"https://example.com/page.html", false},
        {u"javascript:alert(1)", false},
        {u"data:text/html,<script>1</script>", false},
        {u"main.html", false},                            // relative: no scheme
        {u"coui://", false},                              // nothing after the scheme
        {u"coui://file/", false},                         // no file
        {u"coui://file/abc.html", false},                 // a file is an archive id
        {u"coui://item/900", false},                      // pictures are no pages
        {u"coui://addon/../../etc/passwd", false},        // out of the add-ons
        {u"coui://addon/ui_Hud/../../x.html", false},
        {u"coui://addon/ui_Hud\\..\\x.html", false},
        {u"coui://addon//etc/passwd", false},
        {u"coui://addon/c:/windows/x.html", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        // The UTF-8 copy only serves the failure message, as the address itself is wide text.
        TString<char> utf8;
        utf8.AssignToUtf8(c.url);
        EXPECT_EQ(WebUiDialogAddressAllowed(c.url), c.allowed) << utf8.Str();
    }
    // Kept out of the table because the loop converts each address for its message before it can
    // test it.
    EXPECT_FALSE(WebUiDialogAddressAllowed(nullptr));
}

TEST(WebUiDialogModuleTest, DescriptionsTakeTheirDefaultsAndRefuseWhatIsMalformed) {
    WebUiDialogDesc plain;
    TString<char16_t> error;
    // A bare string stands for a description with only the url, so title, width and resizable show
    // their defaults.
    ASSERT_TRUE(WebUiReadDialogDesc(Value("\"coui://file/605683.html\"").Get(), &plain, &error));
    EXPECT_EQ(Narrow(plain.title), "Web dialog");
    EXPECT_EQ(plain.resizable, 0u);
    EXPECT_EQ(plain.width, 512u);

    WebUiDialogDesc full;
    // Here minSize has neither width nor height and maxSize is a string. Neither fails the read:
    // the limits keep their defaults of 20 and 0xFFFFFFFF.
    ASSERT_TRUE(WebUiReadDialogDesc(
        Value(R"({"url":"coui://file/605683.html","title":"Assembly","size":{"width":480,"height":320},)"
              R"("minSize":{"x":5},"maxSize":"big","resizable":true,"tabs":[{"name":"Upgrades"},{}]})")
            .Get(),
        &full, &error));
    EXPECT_EQ(Narrow(full.title), "Assembly");
    EXPECT_EQ(full.width, 480u);
    EXPECT_EQ(full.height, 320u);
    // A malformed size is left out.
    EXPECT_EQ(full.minWidth, 20u);
    EXPECT_EQ(full.maxWidth, 0xFFFFFFFFu);
    EXPECT_EQ(full.resizable, 1u);
    // The empty object still counts as a tab and gets the default icon.
    ASSERT_EQ(full.tabs.Count(), 2u);
    EXPECT_EQ(Narrow(full.tabs[0].name), "Upgrades");
    EXPECT_EQ(full.tabs[1].icon.FileId(), WEB_UI_TAB_ICON_DEFAULT);

    // The url is required and has to be an allowed address. In contrast to a bad size, one tab
    // that is no object refuses the whole description.
    const struct {
        const char* json;
        const char* error;
    } refused[] = {
        {"5", "Invalid or missing url; expected string"},
        {"{}", "Invalid or missing url; expected string"},
        {R"({"url":7})", "Invalid or missing url; expected string"},
        {R"("file:///etc/passwd")", "Invalid url; only coui:// pages open in a dialog"},
        {R"({"url":"http://example.com/"})", "Invalid url; only coui:// pages open in a dialog"},
        {R"({"url":"coui://file/1","tabs":[{"name":"a"},3]})", "Tab data must be an object."},
    };
    for (const auto& c : refused) {
        WebUiDialogDesc desc;
        // The error string is shared by all rows, so it is emptied to keep an earlier row's text
        // from matching.
        error.Clear();
        EXPECT_FALSE(WebUiReadDialogDesc(Value(c.json).Get(), &desc, &error)) << c.json;
        EXPECT_EQ(Narrow(error), c.error) << c.json;
    }
}

TEST(WebUiDialogModuleTest, StackSplitsPromptsAndGameDialogsReadAsTheyAreGiven) {
    // A bare number is the maximum, and the minimum defaults to 1. Without a start the middle is
    // taken, rounded up: 1 to 10 gives 6, 4 to 10 gives 7. A start outside the range is pulled to
    // the nearer end, so with 4 to 10 a 99 becomes 10 and a 1 becomes 4.
    const struct {
        const char* json;
        uint32_t min, max, start;
        const char* error;
    } splits[] = {
        {"9", 1, 9, 5, nullptr},
        {"1", 1, 1, 1, nullptr},
        {R"({"max":10,"min":4})", 4, 10, 7, nullptr},
        {R"({"max":10})", 1, 10, 6, nullptr},
        {R"({"max":10,"min":4,"start":99})", 4, 10, 10, nullptr},
        {R"({"max":10,"min":4,"start":1})", 4, 10, 4, nullptr},
        {R"({"max":3,"min":5})", 0, 0, 0, "'min' must be less than 'max'"},
        {R"({"min":5})", 0, 0, 0, "Must have at least a 'max' field."},
        {"\"9\"", 0, 0, 0, "Expected number or object"},
    };
    for (const auto& c : splits) {
        WebUiStackSplitRecord record;
        TString<char16_t> error;
        const bool read = WebUiReadStackSplit(Value(c.json).Get(), &record, &error);
        // Has to stop the test on a mismatch, because the branches below would otherwise compare
        // against a null error or an unfilled record.
        ASSERT_EQ(read, c.error == nullptr) << c.json;
        if (read)
            EXPECT_TRUE(record.min == c.min && record.max == c.max && record.start == c.start)
                << c.json << " gave " << record.min << " " << record.max << " " << record.start;
        else
            EXPECT_EQ(Narrow(error), c.error) << c.json;
    }

    WebUiPromptRecord prompt;
    TString<char16_t> error;
    ASSERT_TRUE(WebUiReadPromptRecord(Value("\"Leave the guild?\"").Get(), &prompt, &error));
    // A prompt given as plain text uses the default accept.
    EXPECT_TRUE(prompt.defaultAccept);
    EXPECT_EQ(Narrow(prompt.body), "Leave the guild?");
    ASSERT_TRUE(WebUiReadPromptRecord(Value(R"({"body":"b","accept":"Yes","cancel":"No"})").Get(), &prompt, &error));
    // The same record is read into again, so the reader must actively clear the flag that the
    // first read set.
    EXPECT_FALSE(prompt.defaultAccept);
    EXPECT_EQ(Narrow(prompt.cancel), "No");
    // The object form has to name its accept text. Cancel is missing here too, but the error
    // speaks of accept, which is therefore checked first.
    EXPECT_FALSE(WebUiReadPromptRecord(Value(R"({"body":"b"})").Get(), &prompt, &error));
    EXPECT_EQ(Narrow(error), "No value with name 'accept'");
    EXPECT_FALSE(WebUiReadPromptRecord(Value("4").Get(), &prompt, &error));
    EXPECT_EQ(Narrow(error), "Expected string or object");

    // Names are matched with their case, so "commerce" is refused where "Commerce" is read. Null
    // selects the default dialog. Numbers are taken as they are within a range: 7 passes, 95 and
    // -1 do not. A boolean fails for its type, before any value is looked at.
    const struct {
        const char* json;
        uint32_t dialog;
        const char* error;
    } natives[] = {
        {"\"Commerce\"", WEB_UI_NATIVE_COMMERCE, nullptr},
        {"\"EconRestrict\"", WEB_UI_NATIVE_ECON_RESTRICT, nullptr},
        {"\"UpSell\"", WEB_UI_NATIVE_UPSELL, nullptr},
        {"null", WEB_UI_NATIVE_DEFAULT, nullptr},
        {"7", 7, nullptr},  // read, but no dialog the manager opens
        {"95", 0, "Value error; unsupported dialog."},
        {"-1", 0, "Value error; unsupported dialog."},
        {"\"commerce\"", 0, "Value error; unsupported dialog."},
        {"true", 0, "Type error; expected string"},
    };
    for (const auto& c : natives) {
        uint32_t dialog = 0;
        error.Clear();
        const bool read = WebUiReadNativeDialog(Value(c.json).Get(), &dialog, &error);
        ASSERT_EQ(read, c.error == nullptr) << c.json;
        if (read)
            EXPECT_EQ(dialog, c.dialog) << c.json;
        else
            EXPECT_EQ(Narrow(error), c.error) << c.json;
    }
}
