/*
 * Checks how web addresses are built, encoded, vetted and handed to the browser. Building reads a
 * language and a territory that are set globally, so a result depends on the latest setter calls.
 * Opening first checks the address and then runs the program xdg-open, which the last fixture
 * replaces by a script that records its arguments. Buffer sizes count the terminator throughout,
 * and text that is too long is cut without losing it.
 */
#include "Services/Url/Url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

namespace fs = std::filesystem;

// The buffer holds 256 characters, so a test may pass a smaller limit but not a larger one.
std::string Encode(const char* text, unsigned chars = 256) {
    char out[256];
    UrlEncode(out, text, chars);
    return out;
}

std::string Encode(const char16_t* text, unsigned chars = 256) {
    char out[256];
    UrlEncode(out, text, chars);
    return out;
}

std::string Build(unsigned id, const char* page = "") {
    char out[URL_CHARS];
    UrlBuild(id, page, URL_CHARS, out);
    return out;
}

TEST(Url, EncodingKeepsWordCharactersAndEscapesTheRest) {
    EXPECT_EQ(Encode("a b&c"), "a+b%26c");
    EXPECT_EQ(Encode("Az09_.-*~/"), "Az09_.-*%7E%2F");
    // Wide text is turned into UTF-8 before it is escaped: U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(Encode(u"\u00e9"), "%C3%A9");
    EXPECT_EQ(Encode(u"x \u4e2d"), "x+%E4%B8%AD");
    // Two escapes of three characters and the terminator make 7.
    EXPECT_EQ(UrlEncodedChars(u"\u00e9"), 7u);
    // A unit that does not fit whole is left out, and so is all that follows.
    EXPECT_EQ(Encode("&", 3), "");
    EXPECT_EQ(Encode("&", 4), "%26");
    // After "ab" one character fits beside the terminator. The escape needs three, and "c" is
    // dropped too although it would fit, so the result is a true beginning of the full text.
    EXPECT_EQ(Encode("ab&c", 4), "ab");
    // Both escapes of the letter need 6 characters and a terminator; with room for 6 neither is
    // written, which avoids half a UTF-8 sequence.
    EXPECT_EQ(Encode(u"\u00e9", 6), "");
}

TEST(Url, AddressesFollowTheirEntrysKind) {
    UrlSetTerritory(3);
    UrlSetLanguage(0);
    // Language 0 adds no suffix to a support page, whereas language 3 adds "-de".
    const std::string english = Build(1);
    EXPECT_TRUE(english.ends_with("/support/account.html")) << english;
    UrlSetLanguage(3);
    EXPECT_TRUE(Build(1).ends_with("/support/account-de.html"));
    EXPECT_TRUE(Build(URL_ID_LEADERBOARD_TEAM).ends_with("/de/eu/teamarena"));
    UrlSetTerritory(2);
    EXPECT_TRUE(Build(URL_ID_LEADERBOARD_SOLO).ends_with("/de//soloarena"));
    UrlSetLanguage(42);  // anything unknown is English
    EXPECT_TRUE(Build(1).ends_with("/support/account.html"));
    // The wiki address does not vary with the language and falls back to the main page when no
    // page name is given.
    EXPECT_TRUE(Build(URL_ID_WIKI).ends_with("/wiki/Main_Page"));
    EXPECT_TRUE(Build(URL_ID_WIKI).starts_with("http://"));
    EXPECT_EQ(Build(20), "");

    char search[URL_CHARS];
    UrlBuildWikiSearch(u"x", URL_CHARS, search);
    // A search is the wiki address with the query in place of the page name, so "Main_Page" does
    // not appear in it.
    EXPECT_EQ(std::string(search), Build(URL_ID_WIKI, "?search=x"));
    UrlBuildWikiSearch(u"a b&\u00e9", URL_CHARS, search);
    EXPECT_TRUE(std::string(search).ends_with("/wiki/?search=a+b%26%C3%A9"));
    // Cut to the buffer, and terminated.
    char shortBuffer[10];
    UrlBuild(URL_ID_WIKI, "", sizeof shortBuffer, shortBuffer);
    // Ten characters of room hold nine of the address and the terminator.
    EXPECT_EQ(std::string(shortBuffer), "http://wi");
}

using UrlDeathTest = TestDataHome;

// GoogleTest runs suites whose names end in DeathTest before the others, so this comes ahead of
// the Url tests that set a language. The last check needs the language to be still unset.
TEST_F(UrlDeathTest, MisuseIsAnAssertion) {
    char buffer[URL_CHARS];
    EXPECT_ASSERTION(UrlBuild(URL_ID_NONE, "", URL_CHARS, buffer), "urlId != URL_ID_NONE");
    EXPECT_ASSERTION(UrlBuild(URL_IDS, "", URL_CHARS, buffer), "urlId < URL_IDS");
    EXPECT_ASSERTION(UrlBuild(3, "page", URL_CHARS, buffer), "!pageName[0]");
    EXPECT_ASSERTION(UrlBuildWikiSearch(u"", URL_CHARS, buffer), "searchText[0]");
    // A support page needs the language.
    EXPECT_ASSERTION(UrlBuild(2, "", URL_CHARS, buffer), "URL_LANGUAGE_INVALID != language");
}

TEST(Url, OnlyWellFormedWebAddressesGoToTheBrowser) {
    // The characters "$", "(" and ")" are legal in an address and need no refusal, since the
    // opener is started without a shell.
    const char* good[] = {
        "http://a.example",
        "https://a.example:8080/p/q.html?x=1&y=%20#top",
        "HTTPS://A.EXAMPLE/",
        "https://[::1]/x",
        "http://10.0.0.1/?search=a+b%26",
        "https://a.example/$(id)",
    };
    for (const char* url : good)
        EXPECT_TRUE(UrlIsWebAddress(url)) << url;
    // Among the reasons for refusal are another scheme, an empty host or one starting with a
    // hyphen, a user part, an empty port or one of six digits, an unclosed bracket, spaces, raw
    // bytes outside ASCII, and a percent sign without two hex digits.
    const char* bad[] = {
        "",
        "ftp://a.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http://",
        "http://-a.example/",
        "http://a.example x",
        "http://a.example/a b",
        "http://a.example/\"x",
        "http://a.example/`id`",
        "http://a.example/%zz",
        "http://a.example/%2",
        "http://a.example:123456/",
        "http://a.example:/",
        "http://user@a.example/",
        "http://a.example/\xC3\xA9",
        "http://a.example/\n",
        "http://[::1/",
        " http://a.example/",
    };
    for (const char* url : bad)
        EXPECT_FALSE(UrlIsWebAddress(url)) << url;
}

// A stand-in opener first in PATH that writes its arguments to a file.
class UrlOpenTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string opener = m_folder + "/xdg-open";
        // Writes one argument per line, so the number of lines gives the number of arguments. The
        // output goes to a temporary name and is then renamed, so a test that sees the final file
        // never reads a half-written one.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                 "mv \"$0.args.tmp\" \"$0.args\"\n";
        chmod(opener.c_str(), 0700);
        m_path = getenv("PATH") ? getenv("PATH") : "";
        // The old path is kept behind the folder because the script itself still needs mv.
        setenv("PATH", (m_folder + ":" + m_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
    }
    // The arguments of the opener's run, once it has run.
    std::string OpenerArguments() {
        const std::string args = m_folder + "/xdg-open.args";
        if (!TestWaitUntil([&] { return fs::exists(args); }))
            return "<not run>";
        std::ifstream in(args);
        std::stringstream text;
        text << in.rdbuf();
        // Removed so that the next call waits for a new run and does not read the old arguments
        // again.
        fs::remove(args);
        return text.str();
    }

    // Must stay declared before m_folder, whose initializer reads its path; members are
    // initialized in the order of declaration.
    CTestTempFolder m_temp;
    const std::string m_folder = m_temp.Path();
    std::string m_path;
};

TEST_F(UrlOpenTest, TheAddressIsOneArgumentOfTheOpenerWithNoShellBetween) {
    EXPECT_TRUE(UrlOpenA("https://a.example/$(touch%20pwned)?q=1&r=2;x"));
    // A single line means a single argument, and "$(", "&" and ";" come through unchanged.
    EXPECT_EQ(OpenerArguments(), "https://a.example/$(touch%20pwned)?q=1&r=2;x\n");
    EXPECT_TRUE(UrlOpen(URL_ID_WIKI));
    EXPECT_EQ(OpenerArguments(), Build(URL_ID_WIKI) + "\n");
    EXPECT_TRUE(UrlOpenW(u"http://a.example/w"));
    EXPECT_EQ(OpenerArguments(), "http://a.example/w\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(UrlOpenTest, AnythingElseIsRefusedBeforeAnyProgramStarts) {
    EXPECT_FALSE(UrlOpenA("file:///etc/passwd"));
    EXPECT_FALSE(UrlOpenA("http://a.example/`id`"));
    EXPECT_FALSE(UrlOpenA("--help"));
    // No address is built for this id: the empty text does not pass as a web address.
    EXPECT_FALSE(UrlOpen(20));
    // The opener never ran: a good address after them is the only one it sees.
    EXPECT_TRUE(UrlOpenA("http://a.example/"));
    EXPECT_EQ(OpenerArguments(), "http://a.example/\n");
}

}  // namespace
