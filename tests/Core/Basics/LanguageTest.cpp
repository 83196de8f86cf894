/*
 * Checks the language table's lookups in both directions and the stored client language.
 * LanguageStartup runs first, then names and codes are read by id and ids are found by name. An id
 * outside the table is an assertion in the name and code lookups, but turns into English when set
 * as the client language.
 */
#include "Core/Basics/Language.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

class LanguageTest : public TestDataHome {
protected:
    // Runs for the death tests' suite as well, since that name is an alias of this fixture.
    static void SetUpTestSuite() { LanguageStartup(); }
};

using LanguageDeathTest = LanguageTest;

}  // namespace

TEST_F(LanguageTest, NamesAndCodesByIdAndIdsByName) {
    struct Case {
        int id;
        const char16_t* name;
        const char16_t* code;
    };
    const Case table[] = {{LANGUAGE_ENGLISH, u"English", u"en"}, {LANGUAGE_KOREAN, u"Korean", u"ko"},
                          {LANGUAGE_FRENCH, u"French", u"fr"},   {LANGUAGE_GERMAN, u"German", u"de"},
                          {LANGUAGE_SPANISH, u"Spanish", u"es"}, {LANGUAGE_CHINESE_SIMPLIFIED, u"ChineseSimplified", u"zh-Hans"}};
    for (const Case& c : table) {
        EXPECT_EQ(std::u16string(LanguageGetName(c.id)), c.name);
        EXPECT_EQ(std::u16string(LanguageGetCode(c.id)), c.code);
        EXPECT_EQ(LanguageFromName(c.name), c.id);
    }
    struct Lookup {
        const char16_t* name;
        int id;
    };
    // Case is ignored but the whole name must match, and a code is not a name. LANGUAGES, one past
    // the last valid id, means not found.
    const Lookup lookups[] = {{u"german", LANGUAGE_GERMAN}, {u"CHINESESIMPLIFIED", LANGUAGE_CHINESE_SIMPLIFIED},
                              {u"zh-Hans", LANGUAGES},     {u"de", LANGUAGES},
                              {u"", LANGUAGES},            {u"Germa", LANGUAGES}};
    for (const Lookup& l : lookups)
        EXPECT_EQ(LanguageFromName(l.name), l.id) << TestNarrow(l.name);
}

TEST_F(LanguageDeathTest, AnIdOutsideTheTableIsAnAssertion) {
    EXPECT_ASSERTION(LanguageGetName(LANGUAGES), "LANGUAGE_FIRST <= language && language < LANGUAGES");
    EXPECT_ASSERTION(LanguageGetCode(-1), "LANGUAGE_FIRST <= language && language < LANGUAGES");
}

TEST_F(LanguageTest, TheClientLanguageKeepsSixLanguagesAndTakesEnglishForAnythingElse) {
    const struct {
        int set;
        int stored;
    } cases[] = {{LANGUAGE_KOREAN, LANGUAGE_KOREAN},
                 {LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_CHINESE_SIMPLIFIED},
                 {LANGUAGES, LANGUAGE_ENGLISH},
                 {LANGUAGE_GERMAN, LANGUAGE_GERMAN},
                 {-1, LANGUAGE_ENGLISH}};
    // Order matters: each invalid id follows a language other than English, so a setter that kept
    // the old value would fail.
    for (const auto& c : cases) {
        ClientSetLanguage(c.set);
        EXPECT_EQ(ClientGetLanguage(), c.stored) << c.set;
    }
}
