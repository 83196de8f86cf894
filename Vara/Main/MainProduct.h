#pragma once
// What names this client to the rest of the system, and the language,
// country and text-column defaults it takes from the user's locale.

#include <cstdint>

uint32_t ProgramId();
uint32_t BuildId();
const char16_t* ArchiveFileName();
const char16_t* ProductDisplayName();
// The installed program's file name and the scheme of its addresses.
const char16_t* ProductProgramName();
const char16_t* ProductCode();
const char* ProductCodeA();
const char* InstallGuid();
// The content servers' access token: the setting VL_CONTENT_ACCESS_TOKEN (32
// lower-case hexadecimal digits), empty when it is not set or not of that
// form. A secret: never logged.
const char* ContentAccessToken();

// Code-page kinds: the column families of the embedded texts.
enum CodePageKindId : int {
    CODE_PAGE_KIND_OTHER = 0,
    CODE_PAGE_KIND_WESTERN = 1,              // 1252
    CODE_PAGE_KIND_KOREAN = 2,               // 949
    CODE_PAGE_KIND_CHINESE_TRADITIONAL = 3,  // 950
    CODE_PAGE_KIND_CHINESE_SIMPLIFIED = 4,   // 936
    CODE_PAGE_KIND_JAPANESE = 5,             // 932
    CODE_PAGE_KIND_CENTRAL_EUROPEAN = 6,     // 1250
    CODE_PAGE_KIND_CYRILLIC = 7,             // 1251
};

int CodePageKind(unsigned codePage);
// The kind of the code page the user's locale writes in.
int SystemCodePageKind();
// 949 for Korean, 936 for Chinese, else 1252.
unsigned LanguageCodePage(int language);
// The client language of the user's interface language: Spanish for Spanish,
// Catalan, Basque and Galician; German; French; Chinese when the user's locale
// is one of the five Chinese regions; English for every other.
int UiLanguageFromSystem();
// 1 for the United States and Canada, 2 for Korea, else 0.
int CountryFromSystem();

// The same from locale names ("de_DE.UTF-8", "zh_TW.Big5@stroke", "C"):
// uiLocale is the messages locale, userLocale the one of formats and texts.
int UiLanguageFromLocale(const char16_t* uiLocale, const char16_t* userLocale);
int CountryFromLocale(const char16_t* userLocale);
// The Windows-style code page that the locale's character set, or for UTF-8
// its language and region, corresponds to; 0 when none.
unsigned CodePageFromLocale(const char16_t* userLocale);

// Reads the settings (the access token) and hands the build id to the event
// recorder. The token's variable is then removed from the environment, so that
// programs the client starts do not inherit it.
void MainProductReadSettings();
void MainProductStartup();
