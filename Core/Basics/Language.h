#pragma once
// The languages the program knows: id, English name and short code, with a
// lookup from name to id.

enum Language : int {
    LANGUAGE_FIRST = 0,
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_KOREAN = 1,
    LANGUAGE_FRENCH = 2,
    LANGUAGE_GERMAN = 3,
    LANGUAGE_SPANISH = 4,
    LANGUAGE_CHINESE_SIMPLIFIED = 5,
    LANGUAGES = 6,  // also "no language"
};

// Both assert that the id is one of the table's.
const char16_t* LanguageGetName(int language);
const char16_t* LanguageGetCode(int language);
// The id whose name equals name ignoring ASCII case; LANGUAGES when none does.
int LanguageFromName(const char16_t* name);

// The system's user-interface language (0-5; every language without an id
// of its own, Korean included, is English) and the code-page class of the
// system's character set (CODE_PAGE_KIND_* of the client's product module),
// as the client's locale rules give them. The client main registers its
// rules at start-up; until then the answers are English and class 0.
using LanguageSystemProc = int (*)();
void LanguageSetSystemSource(LanguageSystemProc uiLanguage, LanguageSystemProc codePageClass);
int LanguageSystemDefault();
int CodePageClassSystem();

// The client runtime's current language: the text language the player
// chose; a negative value or one above 5 stores English. English until set.
void ClientSetLanguage(int language);
int ClientGetLanguage();

// Fills the table's name hashes.
void LanguageStartup();
