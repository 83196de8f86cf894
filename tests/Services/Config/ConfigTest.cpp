/*
 * Checks the configuration parser first on hand-written texts with known results, then on random
 * ones against a second parser written here. ConfigCreate turns text into a Config, lookups lead
 * from a section to its keys, from a key to its variables (one per line) and from a variable to
 * its values, and errors go to the log, where CLogCapture collects them. ModelParse builds the
 * same tree and the same log messages from plain vectors. The last test walks both trees side by
 * side, so a change to the grammar has to be made in the parser and in the model together.
 * Variables and keys are read before their Config is destroyed.
 */
#include "Services/Config/Config.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestText.h"

namespace {

// Ties a Config to a scope, so a test that returns early at a failed ASSERT still destroys it.
// Pointers obtained from config are meant for use within that scope.
struct ConfigParsed {
    Config* config;
    explicit ConfigParsed(const char* text, const char16_t* name = u"Test.ini")
        : config(ConfigCreate(name, TestWide(text).c_str())) {}
    ~ConfigParsed() { ConfigDestroy(config); }
};

// Copies the values out as narrow strings. The count sets the length of the result, so a variable
// without values gives an empty list, while "k =" gives a list holding one empty string.
std::vector<std::string> ConfigValues(const ConfigVar* var) {
    std::vector<std::string> values;
    for (unsigned i = 0; i < ConfigVarGetCount(var); ++i)
        values.push_back(TestNarrow(ConfigVarGetString(var, i, u"")));
    return values;
}

// Returns copies because the Config is destroyed on return. It looks at the first variable of k in
// section S, so later lines with the same key don't show in the result.
std::vector<std::string> ConfigFirst(const char* text) {
    ConfigParsed parsed(text);
    return ConfigValues(ConfigGetVar(parsed.config, u"S", u"k", nullptr));
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(ConfigTest, ValuesAreTrimmedUnquotedAndEndAtComments) {
    // A trailing comma opens one more value, so "a," gives "a" and "". A comma or semicolon inside
    // quotes is plain text. The quote left open at the end of the text keeps its quote mark and
    // its comma as one value. In the last case [s] and K fold into the first section and key, and
    // the first line's 1 is what the lookup returns.
    const struct {
        const char* text;
        Strings values;
    } cases[] = {
        {"[S]\nk =", {""}},
        {"[S]\nk = a,", {"a", ""}},
        {"[S]\n  k  =  a , b   ; comment, c", {"a", "b"}},
        {"[S]\nk = \"x, y\", z", {"x, y", "z"}},
        {"[S]\nk = \"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"[S]\nk = \"open, still", {"\"open, still"}},
        {"[S]\r\nk = a\t,\tb\r\n", {"a", "b"}},
        {"[S]\nk = 1\n[s]\nK = 2", {"1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfigFirst(c.text), c.values) << c.text;
}

TEST(ConfigTest, SectionsAndKeysFoldCaseAndKeepEveryLine) {
    ConfigParsed parsed("; head\n[Net]\nPort = 1\n\n[net]\nport = 2, 3\nOther = x\n");
    unsigned line = 0;
    const ConfigVar* var = ConfigGetVar(parsed.config, u"NET", u"PORT", &line);
    EXPECT_EQ(ConfigValues(var), Strings{"1"});
    EXPECT_EQ(line, 3u);
    var = ConfigVarGetNext(var, &line);
    EXPECT_EQ(ConfigValues(var), (Strings{"2", "3"}));
    EXPECT_EQ(line, 6u);
    EXPECT_EQ(ConfigVarGetNext(var, &line), nullptr);
    // Running past the last variable returns null and also sets the line to 0.
    EXPECT_EQ(line, 0u);

    char16_t name[16];
    std::vector<std::string> keys;
    for (const ConfigKey* key = ConfigGetFirstKey(parsed.config, u"net", 16, name); key;
         key = ConfigGetNextKey(key, 16, name))
        keys.push_back(TestNarrow(name));
    EXPECT_EQ(keys, (Strings{"Port", "Other"}));
    EXPECT_EQ(ConfigGetFirstKey(parsed.config, u"none", 16, name), nullptr);
    // A failed lookup leaves an empty name in the caller's buffer, so the buffer can be read
    // without checking the result first.
    EXPECT_EQ(name[0], 0);
}

TEST(ConfigTest, BadLinesAreLoggedWithFileAndLineAndSkipped) {
    CLogCapture log;
    ConfigParsed parsed("k = before\n[S]\n[broken\nnoequals\nk = \"never closed\ngood = 1", u"Bad.ini");
    EXPECT_EQ(log.Take(), (Strings{"Error:Config: no section for key at Bad.ini:1", "Error:Config: bad section at Bad.ini:3",
                                   "Error:Config: bad key at Bad.ini:4", "Error:Config: unterminated quote at Bad.ini:5"}));
    unsigned line = 0;
    EXPECT_EQ(ConfigValues(ConfigGetVar(parsed.config, u"S", u"good", &line)), Strings{"1"});
    EXPECT_EQ(line, 6u);
    // The quoted value is dropped; the line's variable stays, without values.
    EXPECT_EQ(ConfigVarGetCount(ConfigGetVar(parsed.config, u"S", u"k", nullptr)), 0u);
}

// The prefix picks the base: 0x10 is hexadecimal 16, 010 is octal 8, and 12 is decimal. An empty
// value (index 3), an index past the last value (9) and a null variable give the caller's default,
// here 7.
TEST(ConfigTest, NumbersTakeTheirBaseFromThePrefix) {
    ConfigParsed parsed("[S]\nk = 0x10, 010, 12, , x");
    const ConfigVar* var = ConfigGetVar(parsed.config, u"S", u"k", nullptr);
    EXPECT_EQ(ConfigVarGetUnsigned(var, 0, 7), 16u);
    EXPECT_EQ(ConfigVarGetUnsigned(var, 1, 7), 8u);
    EXPECT_EQ(ConfigVarGetUnsigned(var, 2, 7), 12u);
    EXPECT_EQ(ConfigVarGetUnsigned(var, 3, 7), 7u);
    EXPECT_EQ(ConfigVarGetUnsigned(var, 9, 7), 7u);
    EXPECT_EQ(ConfigVarGetUnsigned(nullptr, 0, 7), 7u);
    EXPECT_EQ(TestNarrow(ConfigVarGetString(nullptr, 0, u"d")), "d");
}

TEST(ConfigTest, AMarkIsOptionalAndEmptyTextIsAnEmptyConfiguration) {
    // The mark has to be dropped before the first line is parsed, or the line would not begin with
    // its bracket and k would have no section.
    const std::u16string marked = u"\xFEFF[S]\nk = v";
    Config* config = ConfigCreate(u"Marked.ini", marked.c_str());
    unsigned line = 0;
    EXPECT_EQ(ConfigValues(ConfigGetVar(config, u"S", u"k", &line)), Strings{"v"});
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(TestNarrow(ConfigGetFileName(config)), "Marked.ini");
    ConfigDestroy(config);
    ConfigParsed empty("");
    // Empty text still yields a usable Config: lookups in it return null instead of failing at
    // creation.
    EXPECT_EQ(ConfigGetSection(empty.config, u"S"), nullptr);
    EXPECT_EQ(TestNarrow(ConfigGetFileName(nullptr)), "");
}

namespace {

// What a configuration text holds, read line by line from the grammar the
// header gives: the oracle for texts of any shape.
struct ModelVar {
    // Counted from 1, as in the log messages and in the line numbers the lookups give back.
    unsigned line;
    std::vector<std::u16string> values;
};
// One key per folded name within a section. The name keeps the spelling first seen, and vars gains
// an entry for each line that sets the key, in line order.
struct ModelKey {
    std::u16string name;
    std::vector<ModelVar> vars;
};
struct ModelSection {
    std::u16string name;
    std::vector<ModelKey> keys;
};
// The expected result of one parse: sections in order of first appearance, and log messages in the
// wording that CLogCapture returns, so both can be compared directly.
struct Model {
    std::vector<ModelSection> sections;
    Strings log;
};

// Folds A to Z by adding 32 ('A' 65 becomes 'a' 97) and leaves other characters alone, so U+00E9
// matches itself and not its capital.
std::u16string FoldAscii(std::u16string text) {
    for (char16_t& ch : text)
        ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch;
    return text;
}

// Text as a C string sees it: up to the first NUL.
std::u16string UpToNul(const std::u16string& text) { return text.substr(0, text.find(char16_t{0})); }

// Cuts at the first NUL before trimming, so blanks that stood in front of the NUL go as well: "a
// ", NUL, "b" becomes "a". Characters 9 to 13 are tab, line feed, vertical tab, form feed and
// carriage return.
std::u16string Trim(const std::u16string& text) {
    const auto trimmed = [](char16_t ch) { return ch == u' ' || (ch >= 9 && ch <= 13); };
    std::u16string cut = UpToNul(text);
    size_t start = 0;
    while (start < cut.size() && trimmed(cut[start]))
        ++start;
    size_t end = cut.size();
    while (end > start && trimmed(cut[end - 1]))
        --end;
    return cut.substr(start, end - start);
}

// A value that opens with a quote loses its quoting when every quoted run
// closes ("" inside a run is one quote); else it stays as written.
std::u16string Unquote(const std::u16string& value) {
    // Quotes further inside a value are left as they are unless the first character is a quote:
    // a"b" stays a"b", while "a"b becomes ab.
    if (value.empty() || value[0] != u'"')
        return value;
    std::u16string out;
    bool inQuote = false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'"') {
            out += value[i];
        } else if (inQuote && i + 1 < value.size() && value[i + 1] == u'"') {
            // The pair counts as one quote only inside a run. For "a""b" the output is a"b; for a
            // bare "" the first mark opens, the second closes, and the result is empty.
            out += u'"';
            ++i;
        } else {
            inQuote = !inQuote;
        }
    }
    return inQuote ? value : out;
}

// Parses in one pass, a row at a time: strip the mark, normalise characters, then treat the row as
// blank, comment, section or key. The current section carries over from row to row until another
// valid header replaces it.
Model ModelParse(std::u16string text, const std::string& file) {
    Model model;
    // One leading mark is removed. A second one, or one later in the text, remains an ordinary
    // character of a name or value.
    if (!text.empty() && text[0] == UNICODE_BOM)
        text.erase(0, 1);
    // A carriage return becomes a NUL, which ends a name or value in UpToNul but not the scan of
    // the row. So in "k = a\r, b" the comma after the carriage return still starts a second value.
    for (char16_t& ch : text)
        ch = ch == u'\t' ? u' ' : ch == u'\r' ? char16_t{0} : ch;
    ModelSection* section = nullptr;
    unsigned line = 0;
    // The bound includes text.size(), so empty text counts as one empty row and a final line feed
    // is followed by one more. The last row sets start to size + 1, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        ++line;
        const size_t feed = text.find(u'\n', start);
        const bool last = feed == std::u16string::npos;
        const std::u16string row = text.substr(start, last ? std::u16string::npos : feed - start);
        start = last ? text.size() + 1 : feed + 1;
        const auto log = [&](const char* what) {
            model.log.push_back(std::string("Error:Config: ") + what + " at " + file + ":" + std::to_string(line));
        };
        // The explicit length 2 puts the NUL into the search set. Leading blanks and NULs are both
        // skipped, and a row of nothing else is blank.
        size_t at = row.find_first_not_of(std::u16string(u" \0", 2));
        if (at == std::u16string::npos || row[at] == u';')
            continue;
        if (row[at] == u'[') {
            const size_t close = row.find(u']', at);
            if (close == std::u16string::npos) {
                log("bad section");
                continue;
            }
            // The section name is cut at a NUL but not trimmed, so "[ S ]" and "[S]" are different
            // sections. What follows the closing bracket is ignored.
            const std::u16string name = UpToNul(row.substr(at + 1, close - at - 1));
            // Cleared first so that the loop can keep the first match. Growing model.sections may
            // move its elements, but that happens just here, where the pointer is set anew, so it
            // stays valid for the key rows that follow.
            section = nullptr;
            for (ModelSection& known : model.sections)
                section = !section && FoldAscii(known.name) == FoldAscii(name) ? &known : section;
            if (!section)
                section = &model.sections.emplace_back(ModelSection{name, {}});
            continue;
        }
        // The equals sign is checked before the section, so a row that lacks both is logged as a
        // bad key and not as a key without a section.
        const size_t equals = row.find(u'=', at);
        if (equals == std::u16string::npos) {
            log("bad key");
            continue;
        }
        if (!section) {
            log("no section for key");
            continue;
        }
        // The name may turn out empty: "= x" makes a key whose name is the empty string.
        const std::u16string name = Trim(row.substr(at, equals - at));
        ModelKey* key = nullptr;
        for (ModelKey& known : section->keys)
            key = !key && FoldAscii(known.name) == FoldAscii(name) ? &known : key;
        if (!key)
            key = &section->keys.emplace_back(ModelKey{name, {}});
        // The variable is added before its values are read, so a row whose only value is dropped
        // for an open quote still appears, with no values.
        ModelVar& var = key->vars.emplace_back(ModelVar{line, {}});
        bool inQuote = false;
        size_t valueStart = equals + 1;
        size_t p = valueStart;
        const auto end = [&] { var.values.push_back(Unquote(Trim(row.substr(valueStart, p - valueStart)))); };
        // Each quote flips the state, so a doubled quote flips it twice and commas after it stay
        // inside the run. A semicolon outside quotes stops the scan with p short of the row's end,
        // which the test below the loop uses to tell a comment from a finished row.
        for (; p < row.size(); ++p) {
            if (row[p] == u'"') {
                inQuote = !inQuote;
            } else if (!inQuote && row[p] == u',') {
                end();
                valueStart = p + 1;
            } else if (!inQuote && row[p] == u';') {
                break;
            }
        }
        // A quote still open at a line's end drops the value, except at the
        // end of the text, where the value stays as written.
        if (p < row.size() || !inQuote || last)
            end();
        else
            log("unterminated quote");
    }
    return model;
}

}  // namespace

TEST(ConfigTest, ArbitraryTextNeverBreaksTheParser) {
    // The fixed seed gives the same 400 texts on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(7);
    // Single characters of every class the grammar knows, and pieces that
    // make sections and keys likely.
    const std::u16string pieces[] = {u"[", u"]", u"=", u",", u";", u"\"", u"\r", u"\n", u"\t", u" ",
                                     u"a", u"b", u"A", u"B", u"\x00e9", u"\xFEFF", std::u16string(1, u'\0'),
                                     u"\n[S]\n", u"\n[s", u"\nKey = ", u"\nkey=", u"\"\""};
    unsigned keysSeen = 0;
    unsigned valuesSeen = 0;
    for (int round = 0; round < 400; ++round) {
        // Joins 0 to 119 pieces, so empty text can occur too.
        std::u16string text;
        for (unsigned n = random() % 120; n; --n)
            text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(testing::Message() << "round " << round);
        CLogCapture log;
        // The length is passed because the text may hold NULs, at which a terminated string would
        // end too early.
        Config* config = ConfigCreate(u"Noise.ini", text.data(), static_cast<unsigned>(text.size()));
        const Model model = ModelParse(text, "Noise.ini");
        EXPECT_EQ(log.Take(), model.log);
        for (const ModelSection& section : model.sections) {
            // Looked up in the other case, as a reader may.
            const std::u16string asked = FoldAscii(section.name);
            // This must be an ASSERT that stops the test, since the walk below relies on the
            // section being there. The name was already cut at its NUL, so c_str() passes it
            // whole.
            ASSERT_NE(ConfigGetSection(config, asked.c_str()), nullptr);
            // The key is wanted here and not its name, so no buffer is given; ConfigKeyGetName
            // supplies the name for the comparison.
            const ConfigKey* key = ConfigGetFirstKey(config, asked.c_str(), 0, nullptr);
            for (const ModelKey& expected : section.keys) {
                ASSERT_NE(key, nullptr);
                EXPECT_EQ(std::u16string(ConfigKeyGetName(key)), expected.name);
                unsigned line = 0;
                const ConfigVar* var = ConfigKeyGetFirstVar(key, &line);
                for (const ModelVar& want : expected.vars) {
                    ASSERT_NE(var, nullptr);
                    EXPECT_EQ(line, want.line);
                    // The fallback "-" used below makes a missing value differ from one that is
                    // present but empty.
                    ASSERT_EQ(ConfigVarGetCount(var), want.values.size());
                    for (unsigned i = 0; i < want.values.size(); ++i)
                        EXPECT_EQ(std::u16string(ConfigVarGetString(var, i, u"-")), want.values[i]);
                    valuesSeen += static_cast<unsigned>(want.values.size());
                    var = ConfigVarGetNext(var, &line);
                }
                // Null here means that the parser holds no variable beyond those of the model; the
                // check on key after the loop does the same for keys.
                EXPECT_EQ(var, nullptr);
                key = ConfigGetNextKey(key, 0, nullptr);
                ++keysSeen;
            }
            EXPECT_EQ(key, nullptr);
        }
        ConfigDestroy(config);
    }
    // The noise reaches every path: keys and values, not only errors.
    EXPECT_GT(keysSeen, 400u);
    // Over 400 rounds the two limits ask for more than one key and more than three values a round
    // on average. If the pieces change and the noise becomes mostly errors, these checks fail.
    EXPECT_GT(valuesSeen, 1200u);
}
