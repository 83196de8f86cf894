#include "Services/Config/Config.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestText.h"

namespace {

struct ConfigParsed {
    Config* config;
    explicit ConfigParsed(const char* text, const char16_t* name = u"Test.ini")
        : config(ConfigCreate(name, TestWide(text).c_str())) {}
    ~ConfigParsed() { ConfigDestroy(config); }
};

std::vector<std::string> ConfigValues(const ConfigVar* var) {
    std::vector<std::string> values;
    for (unsigned i = 0; i < ConfigVarGetCount(var); ++i)
        values.push_back(TestNarrow(ConfigVarGetString(var, i, u"")));
    return values;
}

std::vector<std::string> ConfigFirst(const char* text) {
    ConfigParsed parsed(text);
    return ConfigValues(ConfigGetVar(parsed.config, u"S", u"k", nullptr));
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(ConfigTest, ValuesAreTrimmedUnquotedAndEndAtComments) {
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
    EXPECT_EQ(line, 0u);

    char16_t name[16];
    std::vector<std::string> keys;
    for (const ConfigKey* key = ConfigGetFirstKey(parsed.config, u"net", 16, name); key;
         key = ConfigGetNextKey(key, 16, name))
        keys.push_back(TestNarrow(name));
    EXPECT_EQ(keys, (Strings{"Port", "Other"}));
    EXPECT_EQ(ConfigGetFirstKey(parsed.config, u"none", 16, name), nullptr);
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
    const std::u16string marked = u"\xFEFF[S]\nk = v";
    Config* config = ConfigCreate(u"Marked.ini", marked.c_str());
    unsigned line = 0;
    EXPECT_EQ(ConfigValues(ConfigGetVar(config, u"S", u"k", &line)), Strings{"v"});
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(TestNarrow(ConfigGetFileName(config)), "Marked.ini");
    ConfigDestroy(config);
    ConfigParsed empty("");
    EXPECT_EQ(ConfigGetSection(empty.config, u"S"), nullptr);
    EXPECT_EQ(TestNarrow(ConfigGetFileName(nullptr)), "");
}

TEST(ConfigTest, ArbitraryTextNeverBreaksTheParser) {
    CLogCapture log;
    std::mt19937 random(7);
    const char16_t alphabet[] = u"[]=,;\"\r\n\t ab\x00e9\xFEFF";
    for (int round = 0; round < 300; ++round) {
        std::u16string text(random() % 200, u' ');
        for (char16_t& ch : text)
            ch = alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
        Config* config = ConfigCreate(u"Noise.ini", text.data(), static_cast<unsigned>(text.size()));
        for (const ConfigKey* key = ConfigGetFirstKey(config, u"a", 0, nullptr); key; key = ConfigGetNextKey(key, 0, nullptr)) {
            for (const ConfigVar* var = ConfigKeyGetFirstVar(key, nullptr); var; var = ConfigVarGetNext(var, nullptr))
                ConfigValues(var);
        }
        ConfigDestroy(config);
    }
}
