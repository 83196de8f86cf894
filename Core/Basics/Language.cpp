#include "Core/Basics/Language.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

namespace {

struct LanguageRow {
    int id;
    const char16_t* name;
    const char16_t* code;
    uint32_t nameHash;  // StrHashI of the name, filled at start-up
};

constinit LanguageRow s_languages[LANGUAGES] = {
    {LANGUAGE_ENGLISH, u"English", u"en", 0},
    {LANGUAGE_KOREAN, u"Korean", u"ko", 0},
    {LANGUAGE_FRENCH, u"French", u"fr", 0},
    {LANGUAGE_GERMAN, u"German", u"de", 0},
    {LANGUAGE_SPANISH, u"Spanish", u"es", 0},
    {LANGUAGE_CHINESE_SIMPLIFIED, u"ChineseSimplified", u"zh-Hans", 0},
};

constinit LanguageSystemProc s_systemLanguage = nullptr;
constinit LanguageSystemProc s_systemCodePageClass = nullptr;
constinit int s_clientLanguage = LANGUAGE_ENGLISH;

bool IsLanguage(int language) {
    ASSERT(LANGUAGE_FIRST <= language && language < LANGUAGES);
    return LANGUAGE_FIRST <= language && language < LANGUAGES;
}

}  // namespace

void LanguageStartup() {
    for (LanguageRow& row : s_languages)
        row.nameHash = StrHashI(row.name);
}

const char16_t* LanguageGetName(int language) { return IsLanguage(language) ? s_languages[language].name : u""; }

const char16_t* LanguageGetCode(int language) { return IsLanguage(language) ? s_languages[language].code : u""; }

int LanguageFromName(const char16_t* name) {
    const uint32_t hash = StrHashI(name);
    for (const LanguageRow& row : s_languages) {
        if (row.nameHash == hash && !StrCmpI(name, row.name))
            return row.id;
    }
    return LANGUAGES;
}

void LanguageSetSystemSource(LanguageSystemProc uiLanguage, LanguageSystemProc codePageClass) {
    s_systemLanguage = uiLanguage;
    s_systemCodePageClass = codePageClass;
}

int LanguageSystemDefault() {
    const int language = s_systemLanguage ? s_systemLanguage() : LANGUAGE_ENGLISH;
    return LANGUAGE_FIRST <= language && language < LANGUAGES ? language : LANGUAGE_ENGLISH;
}

int CodePageClassSystem() { return s_systemCodePageClass ? s_systemCodePageClass() : 0; }

void ClientSetLanguage(int language) {
    s_clientLanguage = LANGUAGE_FIRST <= language && language < LANGUAGES ? language : LANGUAGE_ENGLISH;
}

int ClientGetLanguage() { return s_clientLanguage; }
