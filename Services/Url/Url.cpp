/*
 * Builds web addresses from a fixed table and hands checked ones to the desktop's opener. UrlBuild
 * looks up an id, and the entry's type decides how its text, the page name, the language and the
 * territory are combined. Language and territory are file-wide state, so they should be set before
 * support or leaderboard addresses are built. Search text is percent-encoded first and then passed
 * to UrlBuild as a wiki page name. The open functions all end in UrlOpenA, which refuses anything
 * UrlIsWebAddress does not accept.
 */
#include "Services/Url/Url.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Process.h"

namespace {

// Selects the branch of UrlBuild and with it the meaning of an entry's text: a whole address for
// URL_TYPE_ADDRESS, a page part for support and leaderboards, unused for the rest.
enum UrlType : uint32_t {
    URL_TYPE_FORUM = 0,
    URL_TYPE_LEADERBOARD = 1,
    URL_TYPE_ADDRESS = 2,
    URL_TYPE_SUPPORT = 3,
    URL_TYPE_FORUM_THREAD = 4,
    URL_TYPE_WIKI = 5,
};

struct UrlData {
    uint32_t type;
    const char* text;
};

// Deployment values: the sites of the maker and of the regional publisher.
constexpr char URL_SUPPORT_SITE[] = "https://support.vorlane.example";
constexpr char URL_LEADERBOARD_SITE[] = "https://leaderboards.vorlane.example";
constexpr char URL_FORUM_HOME[] = "https://forum.publisher.example/";
constexpr char URL_FORUM_THREAD[] = "https://forum.publisher.example/thread/1";
constexpr char URL_WIKI_HOST[] = "wiki.vorlane.example";

// The position is the URL id, so entries must stay in step with UrlId: URL_ID_WIKI is 19 and must
// find the wiki entry there.
constexpr UrlData s_urls[URL_IDS] = {
    {URL_TYPE_ADDRESS, ""},                                         // 0: none
    {URL_TYPE_SUPPORT, "account"},                                  // 1
    {URL_TYPE_SUPPORT, "technical"},                                // 2
    {URL_TYPE_ADDRESS, "https://store.vorlane.example/"},           // 3: store
    {URL_TYPE_ADDRESS, "https://pvp.vorlane.example/"},             // 4: competitive play
    {URL_TYPE_ADDRESS, "https://www.publisher.example/"},           // 5: publisher
    {URL_TYPE_FORUM, ""},                                           // 6
    {URL_TYPE_SUPPORT, "billing"},                                  // 7
    {URL_TYPE_SUPPORT, "gameplay"},                                 // 8
    {URL_TYPE_LEADERBOARD, "teamarena"},                            // 9
    {URL_TYPE_LEADERBOARD, "soloarena"},                            // 10
    {URL_TYPE_ADDRESS, "https://pvp.vorlane.example/pvp"},          // 11
    {URL_TYPE_ADDRESS, "https://www.publisher.example/news"},       // 12
    {URL_TYPE_ADDRESS, "https://feedback.vorlane.example/"},        // 13: feedback
    {URL_TYPE_ADDRESS, "https://pvp.vorlane.example/wvw"},          // 14
    {URL_TYPE_ADDRESS, "https://www.publisher.example/community"},  // 15
    {URL_TYPE_ADDRESS, "https://feedback.vorlane.example/bugs"},    // 16
    {URL_TYPE_ADDRESS, "https://register.vorlane.example/"},        // 17: registration
    {URL_TYPE_FORUM_THREAD, ""},                                    // 18
    {URL_TYPE_WIKI, ""},                                            // 19
    {URL_TYPE_ADDRESS, ""},                                         // 20: no address
};

// Indexed by language number. Its length sets the range that UrlSetLanguage accepts, so a new
// entry at the end extends that range without other changes.
constexpr const char* s_languageAbbrev[] = {"en", "kr", "fr", "de", "es", "chs"};
constexpr unsigned URL_LANGUAGES = sizeof(s_languageAbbrev) / sizeof(s_languageAbbrev[0]);
constexpr const char* s_territoriesAbrev[URL_TERRITORIES] = {"", "na", "", "eu", "", "", "", "", ""};

// Invalid until UrlSetLanguage runs. Until then support addresses come out empty and leaderboard
// addresses have an empty language part.
constinit int s_language = URL_LANGUAGE_INVALID;
constinit unsigned s_territory = 0;

constexpr char URL_OPENER[] = "xdg-open";

// Plain ASCII ranges, independent of the locale; bytes of 0x80 and above fail whether char is
// signed or not.
bool IsAlpha(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsHex(char ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// Encodes one byte into out (room for 4 with the terminator); its length.
unsigned EncodeByte(unsigned char byte, char* out) {
    if (IsAlpha(static_cast<char>(byte)) || IsDigit(static_cast<char>(byte)) || byte == '_' || byte == '.' ||
        byte == '-' || byte == '*') {
        out[0] = static_cast<char>(byte);
        return 1;
    }
    if (byte == ' ') {
        out[0] = '+';
        return 1;
    }
    // The high four bits come first: '&' is 0x26 and becomes "%26". No terminator is written here,
    // as PutUnit adds it.
    out[0] = '%';
    out[1] = StrHexDigit(byte >> 4);
    out[2] = StrHexDigit(byte & 0xF);
    return 3;
}

// The encoded form of one source character: of its byte, or for wide text of
// each of its UTF-8 bytes, which go together or not at all.
unsigned EncodeUnit(char ch, char* unit) { return EncodeByte(static_cast<unsigned char>(ch), unit); }

unsigned EncodeUnit(char16_t ch, char* unit) {
    // Four bytes at three characters each is the most a unit can take, which is why EncodeText
    // gives it 12.
    char utf8[4];
    const unsigned bytes = StrUtf8EncodeChar(ch, utf8, sizeof utf8);
    unsigned unitChars = 0;
    for (unsigned i = 0; i < bytes; ++i)
        unitChars += EncodeByte(static_cast<unsigned char>(utf8[i]), unit + unitChars);
    return unitChars;
}

// Appends the encoded unit when it fits whole; false when it does not.
bool PutUnit(char* dst, unsigned dstChars, unsigned* length, const char* unit, unsigned unitChars) {
    // The extra 1 is the terminator. With dstChars 4, "%26" fits at length 0 (0 + 3 + 1), but at
    // length 1 it would need 5 and is refused, leaving the text as it was.
    if (*length + unitChars + 1 > dstChars)
        return false;
    for (unsigned i = 0; i < unitChars; ++i)
        dst[(*length)++] = unit[i];
    dst[*length] = 0;
    return true;
}

// Shared by both UrlEncode forms; the type of T picks the EncodeUnit overload.
template <class T>
void EncodeText(char* dst, const T* src, unsigned dstChars) {
    ASSERT(dst || !dstChars);
    ASSERT(src);
    if (!dst || !dstChars)
        return;
    // Terminating before the source is read means a null or empty source still leaves a valid
    // empty string.
    dst[0] = 0;
    unsigned length = 0;
    for (const T* p = src; p && *p; ++p) {
        char unit[12];
        // Encoding stops at the first unit that does not fit, even if a later, shorter one would,
        // so the result is a prefix of the full encoding without a split escape.
        if (!PutUnit(dst, dstChars, &length, unit, EncodeUnit(*p, unit)))
            return;
    }
}

// The host of an address: a name or IPv4 address, or a bracketed IPv6
// address, with an optional port. The cursor ends behind it.
bool ReadAuthority(const char** cursor) {
    // Works on a copy, so the caller's cursor moves only on success.
    const char* p = *cursor;
    if (*p == '[') {
        ++p;
        const char* start = p;
        while (IsHex(*p) || *p == ':' || *p == '.')
            ++p;
        if (p == start || *p != ']')
            return false;
        ++p;
    } else {
        const char* start = p;
        // '@' is not in this set, so an address with a user name before its host fails, here or at
        // the caller's check of what follows the host.
        while (IsAlpha(*p) || IsDigit(*p) || *p == '-' || *p == '.')
            ++p;
        if (p == start || *start == '-' || *start == '.')
            return false;
    }
    if (*p == ':') {
        ++p;
        const char* start = p;
        while (IsDigit(*p))
            ++p;
        // A colon must be followed by one to five digits: ":8080" passes, a bare ":" does not.
        if (p == start || p - start > 5)
            return false;
    }
    *cursor = p;
    return true;
}

// Characters of a path, query or fragment (RFC 3986), '%' checked apart.
bool IsUrlChar(char ch) {
    if (IsAlpha(ch) || IsDigit(ch))
        return true;
    // Spaces, quotes, backslashes, control characters and non-ASCII bytes all fall to the default
    // and make the address invalid.
    switch (ch) {
    case '-': case '.': case '_': case '~':                                         // unreserved
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':  // sub-delims
    case ',': case ';': case '=':
    case ':': case '@': case '/': case '?': case '#':
        return true;
    default:
        return false;
    }
}

}  // namespace

void UrlSetLanguage(int language) {
    // The sign is tested before the cast. Both -1 and 6 give 0, so after the first call the value
    // is a valid index into s_languageAbbrev.
    s_language = language >= 0 && static_cast<unsigned>(language) < URL_LANGUAGES ? language : 0;
}

// Stored as given; UrlBuild checks the range before it indexes the table.
void UrlSetTerritory(unsigned territory) { s_territory = territory; }

void UrlBuild(unsigned urlId, const char* pageName, unsigned chars, char* buffer) {
    ASSERT(urlId != URL_ID_NONE);
    ASSERT(urlId < URL_IDS);
    ASSERT(pageName);
    ASSERT(chars > 0);
    ASSERT(buffer);
    // Repeats the assertions as real checks, so bad arguments give an empty string wherever there
    // is a buffer to hold one.
    if (urlId == URL_ID_NONE || urlId >= URL_IDS || !pageName || !chars || !buffer) {
        if (buffer && chars)
            buffer[0] = 0;
        return;
    }
    const UrlData& urlData = s_urls[urlId];
    // One copy serves both the range checks and the indexing below.
    const int language = s_language;
    switch (urlData.type) {
    case URL_TYPE_FORUM:
        ASSERT(!pageName[0]);
        StrCopy(buffer, URL_FORUM_HOME, chars);
        break;
    case URL_TYPE_LEADERBOARD: {
        const char* languageAbbrev =
            language >= 0 && static_cast<unsigned>(language) < URL_LANGUAGES ? s_languageAbbrev[language] : "";
        const char* territoryAbbrev = s_territory < URL_TERRITORIES ? s_territoriesAbrev[s_territory] : "";
        // The page name follows the text with no separator, so a caller must bring its own.
        // Language 2, territory 3 and id 9 give a path of "/fr/eu/teamarena" plus the page name.
        StrPrintf(buffer, chars, "%s/%s/%s/%s%s", URL_LEADERBOARD_SITE, languageAbbrev, territoryAbbrev,
                  urlData.text, pageName);
        break;
    }
    case URL_TYPE_ADDRESS:
        ASSERT(!pageName[0]);
        StrCopy(buffer, urlData.text, chars);
        break;
    case URL_TYPE_SUPPORT: {
        ASSERT(URL_LANGUAGE_INVALID != language);
        ASSERT((unsigned)language < URL_LANGUAGES);
        ASSERT(!pageName[0]);
        if (language < 0 || static_cast<unsigned>(language) >= URL_LANGUAGES) {
            buffer[0] = 0;
            break;
        }
        // Language 0 has no suffix: id 1 gives "account.html", and with language 3
        // "account-de.html". The longest suffix, "-chs", needs 5 of the 8 characters.
        char suffix[8] = "";
        if (language != 0)
            StrPrintf(suffix, sizeof suffix, "-%s", s_languageAbbrev[language]);
        StrPrintf(buffer, chars, "%s/support/%s%s.html", URL_SUPPORT_SITE, urlData.text, suffix);
        break;
    }
    case URL_TYPE_FORUM_THREAD:
        ASSERT(!pageName[0]);
        StrCopy(buffer, URL_FORUM_THREAD, chars);
        break;
    case URL_TYPE_WIKI:
        // The page name is inserted as it is, so it must already be encoded. As an argument and
        // not part of the format, its percent signs are left alone.
        StrPrintf(buffer, chars, "http://%s/wiki/%s", URL_WIKI_HOST, pageName[0] ? pageName : "Main_Page");
        break;
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'urlData.type' of value %i",
                                urlData.type);
        buffer[0] = 0;
        break;
    }
}

// The empty page name meets the assertion of the types that take none, and selects the wiki's
// default page.
void UrlGet(unsigned urlId, unsigned chars, char* buffer) { UrlBuild(urlId, "", chars, buffer); }

void UrlBuildWikiSearch(const char16_t* searchText, unsigned chars, char* buffer) {
    ASSERT(searchText && searchText[0]);
    if (!searchText || !searchText[0]) {
        if (buffer && chars)
            buffer[0] = 0;
        return;
    }
    TString<char> encoded;
    // Room for the worst case, so that encoding does not cut the text; the 256-character page name
    // and the caller's buffer can still cut the address.
    encoded.SetAlloc(UrlEncodedChars(searchText));
    UrlEncode(encoded.Data(), searchText, encoded.Alloc());
    char pageName[URL_CHARS];
    StrPrintf(pageName, URL_CHARS, "?search=%s", encoded.Data());
    UrlBuild(URL_ID_WIKI, pageName, chars, buffer);
}

void UrlEncode(char* dst, const char* src, unsigned dstChars) { EncodeText(dst, src, dstChars); }

void UrlEncode(char* dst, const char16_t* src, unsigned dstChars) { EncodeText(dst, src, dstChars); }

unsigned UrlEncodedChars(const char16_t* src) {
    // Assumes each byte becomes a three-character escape: "a b" has 3 bytes and gives 10, though
    // "a+b" needs only 4. Null gives 1, enough for the terminator.
    ASSERT(src);
    // StrCalcUtf8Bytes counts the terminator.
    return src ? 3 * (StrCalcUtf8Bytes(src) - 1) + 1 : 1;
}

bool UrlIsWebAddress(const char* url) {
    if (!url)
        return false;
    const char* p = url;
    if (!StrCmpI(p, "https://", 8))
        p += 8;
    else if (!StrCmpI(p, "http://", 7))
        p += 7;
    else
        return false;
    if (!ReadAuthority(&p))
        return false;
    // The host must end the text or be followed by a path, query or fragment, so "host:80x" is
    // refused.
    if (*p && *p != '/' && *p != '?' && *p != '#')
        return false;
    for (; *p; ++p) {
        if (*p == '%') {
            // In a cut escape the terminator fails the first test, so p[2] is not read beyond the
            // end of the string.
            if (!IsHex(p[1]) || !IsHex(p[2]))
                return false;
            // Skips the two digits; the loop's own step then passes the '%'.
            p += 2;
        } else if (!IsUrlChar(*p)) {
            return false;
        }
    }
    return true;
}

bool UrlOpen(unsigned urlId) {
    char url[URL_CHARS];
    UrlGet(urlId, URL_CHARS, url);
    // UrlBuild reports a bad id or an unusable language only through an empty string, so this is
    // where those cases become a failure.
    if (!url[0]) {
        LogPrintfA(LOG_ERROR, "UrlOpen: URL %u has no address", urlId);
        return false;
    }
    return UrlOpenA(url);
}

// The one place that starts the opener. Null or empty text is turned down by the address check,
// also when the assertion does not stop the program.
bool UrlOpenA(const char* url) {
    ASSERT(url && url[0]);
    if (!UrlIsWebAddress(url)) {
        // The address itself stays out of the log: it may carry a token.
        LogPrintfA(LOG_ERROR, "UrlOpen: refused an address that is not a web address");
        return false;
    }
    // The address is an argument of its own, and since the check made sure it begins with http,
    // the opener cannot take it for an option. The list must end with a null pointer.
    const char* argv[] = {URL_OPENER, url, nullptr};
    if (!ProcessSpawnDetached(URL_OPENER, argv)) {
        LogPrintfA(LOG_ERROR, "UrlOpen: could not start %s", URL_OPENER);
        return false;
    }
    // True means only that the opener started, not that a page was shown.
    return true;
}

bool UrlOpenW(const char16_t* url) {
    ASSERT(url && url[0]);
    if (!url)
        return false;
    TString<char> narrow;
    // Non-ASCII characters become bytes that the address check refuses, so they must be
    // percent-encoded before the call.
    narrow.AssignToUtf8(url);
    return UrlOpenA(narrow.Str());
}
