/*
 * Checks the client's fixed identity, the settings it takes from locale and environment variables,
 * and the install texts it keeps by key. The locale tests first call the parsing functions with
 * literal names, then go through real variables, and last through the embedded texts with those
 * functions registered as the language source. Variables, the language source, the response
 * deadline and the install strings are shared by the whole process, so tests that change them
 * through CEnvironment or a setter put them back before they end.
 */
#include "Vara/Main/MainProduct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/Language.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Main/MainInst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Sets environment variables for one test and puts them back after it.
class CEnvironment {
public:
    // Restores in reverse order, so a variable set several times ends with its oldest saved value.
    // If LC_ALL was unset, then "a", then "b", the saved values are unset and "a"; "a" is written
    // back first and the unset state last.
    ~CEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.has_value)
                setenv(it->first.c_str(), it->second.value.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    // A null value removes the variable, while an empty string sets it to empty. Saving comes
    // first, because afterwards the old value is gone.
    void Set(const char* name, const char* value) {
        Save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    // The flag tells a variable that was unset from one that was set to an empty string, since
    // both are saved with an empty value.
    struct Saved {
        bool has_value;
        std::string value;
    };
    void Save(const char* name) {
        const char* value = getenv(name);
        // The text is copied into a std::string because a later setenv or unsetenv may invalidate
        // the pointer from getenv.
        m_saved.push_back({name, {value != nullptr, value ? value : ""}});
    }
    std::vector<std::pair<std::string, Saved>> m_saved;
};

TEST(MainProduct, TheIdentityOfThisClient) {
    EXPECT_EQ(ProgramId(), 111u);
    EXPECT_EQ(BuildId(), 62094u);
    EXPECT_EQ(std::u16string(ArchiveFileName()), u"Vl2.dat");
    EXPECT_EQ(std::u16string(ProductDisplayName()), u"Vorlane 2");
    EXPECT_EQ(std::u16string(ProductProgramName()), u"Vl2China");
    EXPECT_EQ(std::u16string(ProductCode()), u"vl2cn");
    EXPECT_EQ(std::string(ProductCodeA()), "vl2cn");
    EXPECT_EQ(std::string(InstallGuid()), "59AFB454-FB37-47F5-80AF-3F6BA7D1C0DF");
    EXPECT_EQ(LanguageCodePage(LANGUAGE_KOREAN), 949u);
    EXPECT_EQ(LanguageCodePage(LANGUAGE_CHINESE_SIMPLIFIED), 936u);
    EXPECT_EQ(LanguageCodePage(LANGUAGE_GERMAN), 1252u);
}

TEST(MainProduct, TheInterfaceLanguageComesFromTheLocale) {
    // Most rows are decided by the first locale alone. For Chinese the second one must name a
    // Chinese region as well: zh_CN with zh_SG gives Chinese, but zh_CN with en_US falls back to
    // English. Korean gives English too, even when both locales are Korean.
    const struct {
        const char16_t* ui;
        const char16_t* user;
        int language;
    } cases[] = {
        {u"es_ES.UTF-8", u"es_ES.UTF-8", LANGUAGE_SPANISH},
        {u"ca_ES", u"", LANGUAGE_SPANISH},
        {u"eu_ES.UTF-8@euro", u"", LANGUAGE_SPANISH},
        {u"gl_ES", u"", LANGUAGE_SPANISH},
        {u"de_AT.ISO-8859-1", u"", LANGUAGE_GERMAN},
        {u"fr_CA.UTF-8", u"", LANGUAGE_FRENCH},
        {u"zh_TW.UTF-8", u"zh_TW.Big5", LANGUAGE_CHINESE_SIMPLIFIED},
        {u"zh_CN.UTF-8", u"zh_SG.UTF-8", LANGUAGE_CHINESE_SIMPLIFIED},
        {u"zh_CN.UTF-8", u"zh.UTF-8", LANGUAGE_ENGLISH},  // no Chinese region
        {u"zh_CN.UTF-8", u"en_US.UTF-8", LANGUAGE_ENGLISH},
        {u"ko_KR.UTF-8", u"ko_KR.UTF-8", LANGUAGE_ENGLISH},
        {u"C", u"C", LANGUAGE_ENGLISH},
        {u"", u"", LANGUAGE_ENGLISH},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiLanguageFromLocale(c.ui, c.user), c.language) << std::string(c.ui, c.ui + 5);
}

TEST(MainProduct, CountryAndCodePageComeFromTheUsersLocale) {
    // The character set after the dot need not match the code page: ko_KR gives 949 with both
    // EUC-KR and UTF-8. It can still rule a page out, as de_DE with ISO-8859-7 gives 0. Only the
    // US, Canadian and Korean rows have a country other than 0.
    const struct {
        const char16_t* locale;
        int country;
        unsigned codePage;
    } cases[] = {
        {u"en_US.UTF-8", 1, 1252},       {u"fr_CA.ISO-8859-15", 1, 1252}, {u"ko_KR.EUC-KR", 2, 949},
        {u"ko_KR.UTF-8", 2, 949},        {u"en_GB.UTF-8", 0, 1252},       {u"zh_TW.Big5", 0, 950},
        {u"zh_HK.UTF-8", 0, 950},        {u"zh_CN.GB18030", 0, 936},      {u"zh_SG.UTF-8", 0, 936},
        {u"ja_JP.UTF-8", 0, 932},        {u"pl_PL.UTF-8", 0, 1250},       {u"cs_CZ.ISO-8859-2", 0, 1250},
        {u"ru_RU.KOI8-R", 0, 1251},      {u"uk_UA.UTF-8", 0, 1251},       {u"tr_TR.UTF-8", 0, 0},
        {u"C", 0, 0},                    {u"de_DE.ISO-8859-7", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountryFromLocale(c.locale), c.country);
        EXPECT_EQ(CodePageFromLocale(c.locale), c.codePage);
    }
    // A code page outside the known ones, such as 437, gets kind 0, the same as no code page.
    const struct {
        unsigned codePage;
        int kind;
    } kinds[] = {{932, 5}, {936, 4}, {949, 2}, {950, 3}, {1250, 6}, {1251, 7}, {1252, 1}, {437, 0}, {0, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(CodePageKind(k.codePage), k.kind);
}

TEST(MainProduct, TheSystemFunctionsReadTheLocaleVariables) {
    CEnvironment environment;
    // LC_ALL outranks the other two variables, so all three functions must see the German locale
    // and neither the French nor the Korean one.
    environment.Set("LC_ALL", "de_DE.UTF-8");
    environment.Set("LC_MESSAGES", "fr_FR.UTF-8");
    environment.Set("LANG", "ko_KR.UTF-8");
    EXPECT_EQ(UiLanguageFromSystem(), LANGUAGE_GERMAN);
    EXPECT_EQ(SystemCodePageKind(), CODE_PAGE_KIND_WESTERN);
    EXPECT_EQ(CountryFromSystem(), 0);
    // With LC_ALL gone, the language comes from LC_MESSAGES. The empty LC_CTYPE counts as unset,
    // so the code page falls through to the Korean LANG.
    environment.Set("LC_ALL", nullptr);
    environment.Set("LC_CTYPE", "");
    EXPECT_EQ(UiLanguageFromSystem(), LANGUAGE_FRENCH);
    EXPECT_EQ(SystemCodePageKind(), CODE_PAGE_KIND_KOREAN);
    EXPECT_EQ(CountryFromSystem(), 2);
}

// The client's rules as the language source, as its start-up registers
// them: the embedded texts follow the system's locale.
TEST(MainProduct, TheEmbeddedTextsFollowTheSystemsLocale) {
    const struct {
        const char* locale;
        const char* yes;
    } cases[] = {
        {"de_DE.UTF-8", "Ja"},           // German on code page 1252
        {"de_DE.ISO-8859-2", "Yes"},     // German on code page 1250
        {"fr_FR.ISO-8859-15", "Oui"},
        {"es_ES.UTF-8", "S\xc3\xad"},
        {"ca_ES.UTF-8", "S\xc3\xad"},    // Catalan counts as Spanish
        {"zh_CN.UTF-8", "\xe6\x98\xaf"},  // code page 936
        {"zh_TW.UTF-8", "Yes"},          // code page 950
        {"ko_KR.UTF-8", "Yes"},          // the system never gives Korean
        {"C", "Yes"},
    };
    LanguageSetSystemSource(UiLanguageFromSystem, SystemCodePageKind);
    for (const auto& c : cases) {
        // Made inside the loop so that each row's LC_ALL is undone before the next row starts.
        CEnvironment environment;
        environment.Set("LC_ALL", c.locale);
        EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_AL_YES), c.yes) << c.locale;
    }
    // The source is shared by the process, so it is removed again for the tests that follow.
    LanguageSetSystemSource(nullptr, nullptr);
}

TEST(MainProduct, TheAccessTokenIsASettingThatIsNeverLoggedOrPassedOn) {
    CEnvironment environment;
    CLogCapture log;
    // A valid token is 32 lower-case hexadecimal digits. The wrong values below each break one
    // part of that: upper case, only 16 digits, and a last character of g.
    const char* token = "0123456789abcdef0123456789abcdef";
    environment.Set("VL_CONTENT_ACCESS_TOKEN", token);
    MainProductReadSettings();
    EXPECT_EQ(std::string(ContentAccessToken()), token);
    // Programs the client starts do not inherit it.
    EXPECT_EQ(getenv("VL_CONTENT_ACCESS_TOKEN"), nullptr);

    const char* wrong[] = {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef", "0123456789abcdef0123456789abcdeg"};
    for (const char* value : wrong) {
        // Reading the settings removes the variable, so it has to be set anew for each value. A
        // bad value must also clear the token kept from the read before.
        environment.Set("VL_CONTENT_ACCESS_TOKEN", value);
        MainProductReadSettings();
        EXPECT_EQ(std::string(ContentAccessToken()), "");
        EXPECT_EQ(getenv("VL_CONTENT_ACCESS_TOKEN"), nullptr);
    }
    environment.Set("VL_CONTENT_ACCESS_TOKEN", nullptr);
    MainProductReadSettings();
    EXPECT_EQ(std::string(ContentAccessToken()), "");
    const std::vector<std::string> lines = CLogCapture::Take();
    // One line for each of the three wrong values; neither the valid token nor the unset variable
    // logs anything.
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        // All the values tried start with these ten digits, so finding them in a line would mean
        // that part of a token was logged.
        EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
        EXPECT_NE(line.find("VL_CONTENT_ACCESS_TOKEN"), std::string::npos) << line;
    }
}

TEST(MainProduct, TheContentDeadlineIsASettingInWholeSecondsUpToADay) {
    CEnvironment environment;
    // Without a token set, its check logs nothing that would add to the counts below.
    environment.Set("VL_CONTENT_ACCESS_TOKEN", nullptr);
    // The limit is inclusive: 86400 s becomes 86400000 ms, while 86401 is refused. An empty value
    // counts as not set and logs nothing, but a malformed or out-of-range one keeps the default
    // and logs one line.
    const struct {
        const char* value;
        uint32_t deadlineMs;
        size_t logged;
    } cases[] = {
        {"90", 90000, 0},
        {"86400", 86400000, 0},
        {"", HTTP_DEFAULT_DEADLINE_MS, 0},
        {"0", HTTP_DEFAULT_DEADLINE_MS, 1},
        {"86401", HTTP_DEFAULT_DEADLINE_MS, 1},
        {"90s", HTTP_DEFAULT_DEADLINE_MS, 1},
        {"-90", HTTP_DEFAULT_DEADLINE_MS, 1},
        {"99999999999999999999", HTTP_DEFAULT_DEADLINE_MS, 1},
    };
    for (const auto& c : cases) {
        // Starts each row from the default, so a deadline left by the row before can't be taken
        // for this row's result.
        HttpSetResponseDeadline(HTTP_DEFAULT_DEADLINE_MS);
        environment.Set("VL_CONTENT_DEADLINE_SECONDS", c.value);
        CLogCapture log;
        MainProductReadSettings();
        EXPECT_EQ(HttpGetResponseDeadline(), c.deadlineMs) << c.value;
        EXPECT_EQ(CLogCapture::Take().size(), c.logged) << c.value;
    }
    HttpSetResponseDeadline(HTTP_DEFAULT_DEADLINE_MS);
}

uint32_t UncategorizedBlocks() {
    return MemCategoryRegistryGet()->GetStats(MemCategoryGetUncategorized())->Blocks();
}

using MainInstDeathTest = TestDataHome;

TEST(MainInst, EveryInstallKeyGetsItsTextAndIsFreedAgain) {
    // Other uncategorized blocks may be alive already, so the test compares with this count and
    // not with zero.
    const uint32_t before = UncategorizedBlocks();
    MainInstInitStrings();
    for (unsigned key = 0; key < MAIN_INST_STRINGS; ++key)
        EXPECT_NE(MainInstGetString(key), nullptr) << key;
    EXPECT_EQ(std::u16string(MainInstGetString(0)), u"Vorlane 2");
    EXPECT_EQ(std::u16string(MainInstGetString(8)), u"Cancel");
    EXPECT_EQ(std::u16string(MainInstGetString(26)), u"Vorlane 2 is already running.");
    EXPECT_EQ(std::u16string(MainInstGetString(27)), u"GB");
    EXPECT_EQ(std::u16string(MainInstGetString(MAIN_INST_KEY_SETUP_NAME)), u"Vl2Setup");
    EXPECT_EQ(std::u16string(MainInstGetString(MAIN_INST_KEY_LANGUAGE_FILE)), u"language_%d.ini");
    // The 29 texts are blocks of their own; the two constants are not.
    EXPECT_EQ(UncategorizedBlocks(), before + 29);
    MainInstFreeStrings();
    EXPECT_EQ(UncategorizedBlocks(), before);
    for (unsigned key = 0; key < MAIN_INST_STRINGS; ++key)
        EXPECT_EQ(MainInstGetString(key), nullptr);
}

TEST_F(MainInstDeathTest, AKeyIsSetOnlyOnce) {
    // The second call meets the text the first one left under key 3. The two calls differ in their
    // second argument, so it is the filled slot that trips the assertion and not a repeated value.
    EXPECT_ASSERTION(
        {
            MainInstSetString(3, 30, 0);
            MainInstSetString(3, 31, 0);
        },
        "!s_installStrings[key]");
}

}  // namespace
