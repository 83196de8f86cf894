/*
 * Holds the program's fixed identity and turns environment variables into its language, country,
 * code page, content token and response deadline. The locale work has two layers: functions that
 * judge a locale string they are given, and functions that read the POSIX variables and hand them
 * to the first. Locale answers are not cached, so each call reads the environment again.
 * MainProductStartup sets the crash identity, then reads the settings, which fill the one piece of
 * shared state, the token buffer; until then the token is an empty string.
 */
#include "Vara/Main/MainProduct.h"

#include <initializer_list>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Event/EvtRecord.h"
#include "Services/HttpRequest/HttpRequest.h"

namespace {

constexpr unsigned CONTENT_ACCESS_TOKEN_CHARS = 32;
constexpr char16_t CONTENT_ACCESS_TOKEN_SETTING[] = u"VL_CONTENT_ACCESS_TOKEN";
// Seconds a content server has for one whole response.
constexpr char16_t CONTENT_DEADLINE_SETTING[] = u"VL_CONTENT_DEADLINE_SECONDS";
// One day, 86400 seconds. In milliseconds that is 86400000, which still fits the 32 bits of the
// product in ReadContentDeadline.
constexpr uint32_t CONTENT_DEADLINE_MAX_SECONDS = 24 * 60 * 60;
// ReadLocale takes a bare pointer and assumes this size, so each buffer handed to it must have
// this many characters.
constexpr unsigned LOCALE_CHARS = 128;

// Empty means no token. ContentAccessToken hands out this buffer itself, so a pointer it gave
// shows the new content after the settings are read again.
constinit char s_contentAccessToken[CONTENT_ACCESS_TOKEN_CHARS + 1] = {};

// A locale name split into its parts: language_TERRITORY.charset@modifier.
struct LocaleParts {
    // Each part is terminated, and empty when the locale lacks it. The modifier is dropped.
    char16_t language[16];
    char16_t territory[16];
    char16_t charset[32];
};

// The loop stops one short of the size to leave room for the terminator: a 16-character part keeps
// at most 15, and the rest is cut. The size must be at least 1.
void CopyPart(char16_t* dst, unsigned dstChars, const char16_t* begin, const char16_t* end) {
    unsigned length = 0;
    for (const char16_t* p = begin; p < end && length + 1 < dstChars; ++p)
        dst[length++] = *p;
    dst[length] = 0;
}

LocaleParts SplitLocale(const char16_t* locale) {
    LocaleParts parts = {};
    if (!locale)
        return parts;
    // The cuts are made from the back, each bounded by the one after it. "zh_TW.UTF-8@x" ends at
    // the @, giving zh, TW and UTF-8; "de@euro" gives de and two empty parts.
    const char16_t* end = locale + StrLen(locale);
    if (const char16_t* at = StrChr(locale, u'@'))
        end = at;
    const char16_t* dot = StrChr(locale, u'.');
    // A dot behind the @ belongs to the modifier and does not start a character set.
    if (!dot || dot > end)
        dot = end;
    const char16_t* underscore = StrChr(locale, u'_');
    if (!underscore || underscore > dot)
        underscore = dot;
    CopyPart(parts.language, 16, locale, underscore);
    if (underscore < dot)
        CopyPart(parts.territory, 16, underscore + 1, dot);
    if (dot < end)
        CopyPart(parts.charset, 32, dot + 1, end);
    return parts;
}

bool IsOneOf(const char16_t* text, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        // StrCmpI gives 0 for equal texts and ignores case, so "utf-8" matches "UTF-8".
        if (!StrCmpI(text, name))
            return true;
    }
    return false;
}

// The first of the variables that is set and not empty, as POSIX picks a
// locale category.
void ReadLocale(std::initializer_list<const char16_t*> variables, char16_t* locale) {
    locale[0] = 0;
    for (const char16_t* variable : variables) {
        // A value too long for the buffer counts as not set, and the next variable is tried.
        const unsigned length = EnvGetVariable(variable, LOCALE_CHARS, locale);
        if (length && length < LOCALE_CHARS && locale[0])
            return;
    }
    // A refused variable may have left text in the buffer, so it is emptied again.
    locale[0] = 0;
}

void ReadUiLocale(char16_t* locale) { ReadLocale({u"LC_ALL", u"LC_MESSAGES", u"LANG"}, locale); }
void ReadUserLocale(char16_t* locale) { ReadLocale({u"LC_ALL", u"LC_CTYPE", u"LANG"}, locale); }

// The code page Windows gives a language in a region, for locales whose
// character set (UTF-8) names none.
unsigned CodePageOfLanguage(const LocaleParts& parts) {
    if (IsOneOf(parts.language, {u"ko"}))
        return 949;
    if (IsOneOf(parts.language, {u"ja"}))
        return 932;
    // Taiwan, Hong Kong and Macau get the Traditional code page; other territories, or none, get
    // the Simplified one.
    if (IsOneOf(parts.language, {u"zh"}))
        return IsOneOf(parts.territory, {u"TW", u"HK", u"MO"}) ? 950 : 936;
    if (IsOneOf(parts.language, {u"pl", u"cs", u"sk", u"hu", u"sl", u"hr", u"ro", u"sq", u"bs"}))
        return 1250;
    if (IsOneOf(parts.language, {u"ru", u"uk", u"be", u"bg", u"mk", u"sr", u"kk", u"ky", u"mn", u"tt", u"tg"}))
        return 1251;
    if (IsOneOf(parts.language, {u"en", u"de", u"fr", u"es", u"it", u"pt", u"nl", u"da", u"sv", u"nb", u"nn",
                                 u"no", u"fi", u"is", u"ca", u"eu", u"gl", u"ga", u"af", u"id", u"ms", u"sw",
                                 u"fo", u"gd", u"cy", u"lb", u"oc", u"br", u"fy", u"rm"}))
        return 1252;
    // 0 stands for no known code page, and CodePageKind turns it into the kind "other".
    return 0;
}

// The length must match exactly, and upper-case digits are refused.
bool IsHexToken(const char16_t* text, unsigned length) {
    if (length != CONTENT_ACCESS_TOKEN_CHARS)
        return false;
    for (unsigned i = 0; i < length; ++i) {
        const char16_t ch = text[i];
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f')))
            return false;
    }
    return true;
}

}  // namespace

uint32_t ProgramId() { return 111; }
uint32_t BuildId() { return 62094; }
const char16_t* ArchiveFileName() { return u"Vl2.dat"; }
const char16_t* ProductDisplayName() { return u"Vorlane 2"; }
const char16_t* ProductProgramName() { return u"Vl2China"; }
const char16_t* ProductCode() { return u"vl2cn"; }
const char* ProductCodeA() { return "vl2cn"; }
const char* InstallGuid() { return "59AFB454-FB37-47F5-80AF-3F6BA7D1C0DF"; }
const char* ContentAccessToken() { return s_contentAccessToken; }

int CodePageKind(unsigned codePage) {
    switch (codePage) {
    case 932: return CODE_PAGE_KIND_JAPANESE;
    case 936: return CODE_PAGE_KIND_CHINESE_SIMPLIFIED;
    case 949: return CODE_PAGE_KIND_KOREAN;
    case 950: return CODE_PAGE_KIND_CHINESE_TRADITIONAL;
    case 1250: return CODE_PAGE_KIND_CENTRAL_EUROPEAN;
    case 1251: return CODE_PAGE_KIND_CYRILLIC;
    case 1252: return CODE_PAGE_KIND_WESTERN;
    default: return CODE_PAGE_KIND_OTHER;
    }
}

unsigned LanguageCodePage(int language) {
    if (language == LANGUAGE_KOREAN)
        return 949;
    if (language == LANGUAGE_CHINESE_SIMPLIFIED)
        return 936;
    return 1252;
}

int UiLanguageFromLocale(const char16_t* uiLocale, const char16_t* userLocale) {
    const LocaleParts ui = SplitLocale(uiLocale);
    if (IsOneOf(ui.language, {u"es", u"ca", u"eu", u"gl"}))
        return LANGUAGE_SPANISH;
    if (IsOneOf(ui.language, {u"de"}))
        return LANGUAGE_GERMAN;
    if (IsOneOf(ui.language, {u"fr"}))
        return LANGUAGE_FRENCH;
    // The interface locale says Chinese, but the region comes from the user's. LC_MESSAGES=zh_CN
    // with LC_CTYPE=en_US gives English, since US is not in the list; LC_ALL, when set, decides
    // both.
    if (IsOneOf(ui.language, {u"zh"})) {
        // The five Chinese regions of the user's locale.
        const LocaleParts user = SplitLocale(userLocale);
        return IsOneOf(user.territory, {u"TW", u"CN", u"HK", u"SG", u"MO"}) ? LANGUAGE_CHINESE_SIMPLIFIED
                                                                          : LANGUAGE_ENGLISH;
    }
    return LANGUAGE_ENGLISH;
}

// The territory alone decides: fr_CA and en_US both give 1, and a locale without a territory gives
// 0.
int CountryFromLocale(const char16_t* userLocale) {
    const LocaleParts user = SplitLocale(userLocale);
    if (IsOneOf(user.territory, {u"US", u"CA"}))
        return 1;
    if (IsOneOf(user.territory, {u"KR"}))
        return 2;
    return 0;
}

// A named character set wins over the language: ko_KR.ISO-8859-1 gives 1252, while ko_KR.UTF-8 or
// plain ko_KR falls through to the language and gives 949. An unknown set gives 0.
unsigned CodePageFromLocale(const char16_t* userLocale) {
    const LocaleParts parts = SplitLocale(userLocale);
    const char16_t* charset = parts.charset;
    if (IsOneOf(charset, {u"ISO-8859-1", u"ISO8859-1", u"ISO-8859-15", u"ISO8859-15", u"CP1252"}))
        return 1252;
    if (IsOneOf(charset, {u"EUC-KR", u"EUCKR", u"CP949"}))
        return 949;
    if (IsOneOf(charset, {u"BIG5", u"BIG5-HKSCS", u"CP950"}))
        return 950;
    if (IsOneOf(charset, {u"GB2312", u"GBK", u"GB18030", u"CP936"}))
        return 936;
    if (IsOneOf(charset, {u"EUC-JP", u"EUCJP", u"SJIS", u"SHIFT_JIS", u"CP932"}))
        return 932;
    if (IsOneOf(charset, {u"ISO-8859-2", u"ISO8859-2", u"CP1250"}))
        return 1250;
    if (IsOneOf(charset, {u"ISO-8859-5", u"ISO8859-5", u"KOI8-R", u"KOI8-U", u"CP1251"}))
        return 1251;
    if (!charset[0] || IsOneOf(charset, {u"UTF-8", u"UTF8"}))
        return CodePageOfLanguage(parts);
    return 0;
}

int UiLanguageFromSystem() {
    char16_t ui[LOCALE_CHARS];
    char16_t user[LOCALE_CHARS];
    ReadUiLocale(ui);
    ReadUserLocale(user);
    return UiLanguageFromLocale(ui, user);
}

int CountryFromSystem() {
    char16_t user[LOCALE_CHARS];
    ReadUserLocale(user);
    return CountryFromLocale(user);
}

int SystemCodePageKind() {
    char16_t user[LOCALE_CHARS];
    ReadUserLocale(user);
    return CodePageKind(CodePageFromLocale(user));
}

namespace {

void ReadContentDeadline() {
    char16_t text[16];
    const unsigned length = EnvGetVariable(CONTENT_DEADLINE_SETTING, sizeof text / sizeof text[0], text);
    if (!length)
        return;
    // end starts at the text, so a value too long to be parsed fails the same test as one without
    // digits. Trailing characters, as in "30s", are refused by the check of *end.
    const char16_t* end = text;
    const uint32_t seconds = length < sizeof text / sizeof text[0] ? StrToUnsigned(text, &end, 10) : 0;
    if (end == text || *end || !seconds || seconds > CONTENT_DEADLINE_MAX_SECONDS) {
        LogPrintf(LOG_ERROR, u"%s is not a number of seconds from 1 to %u; the default stays",
                  CONTENT_DEADLINE_SETTING, CONTENT_DEADLINE_MAX_SECONDS);
        return;
    }
    HttpSetResponseDeadline(seconds * 1000);
}

}  // namespace

void MainProductReadSettings() {
    // Four times the token's length, so a value somewhat too long is read whole and refused, and
    // not cut down to something that looks valid.
    char16_t token[CONTENT_ACCESS_TOKEN_CHARS * 4];
    const unsigned length = EnvGetVariable(CONTENT_ACCESS_TOKEN_SETTING, sizeof token / sizeof token[0], token);
    // Emptied first, so no earlier token stays when the variable is missing or refused. The
    // variable is removed below, so a second call finds none and ends with an empty token.
    s_contentAccessToken[0] = 0;
    if (length && length < sizeof token / sizeof token[0]) {
        if (IsHexToken(token, length)) {
            StrConvertWideToAscii(s_contentAccessToken, token, sizeof s_contentAccessToken);
            // Crash reports show asterisks where the token would stand.
            CrashAddSecret(s_contentAccessToken);
        } else
            LogPrintf(LOG_ERROR, u"%s is not 32 lower-case hexadecimal digits; the content servers get no token",
                      CONTENT_ACCESS_TOKEN_SETTING);
    }
    // The wide copy is wiped from the stack whether or not it was accepted, and the variable is
    // then removed so child processes do not inherit it.
    MemClear(token, sizeof token);
    if (length)
        EnvClearVariable(CONTENT_ACCESS_TOKEN_SETTING);
    ReadContentDeadline();
}

// The identity comes first, so a crash while the settings are read already carries the build and
// program.
void MainProductStartup() {
    CrashSetIdentity(BuildId(), ProgramId(), 0);
    MainProductReadSettings();
    EvtRecordSetBuildId(BuildId());
}
