#pragma once
// Web pages of the maker and the regional publisher, named by URL id: the
// address of an id in the player's language, URL encoding of search text,
// and handing an address to the user's browser (xdg-open, started without a
// shell, for well-formed http and https addresses only).

#include <cstdint>

enum UrlId : unsigned {
    URL_ID_NONE = 0,
    URL_ID_LEADERBOARD_TEAM = 9,
    URL_ID_LEADERBOARD_SOLO = 10,
    URL_ID_FORUM_THREAD = 18,
    URL_ID_WIKI = 19,
    URL_IDS = 21,
};

constexpr int URL_LANGUAGE_INVALID = -1;
constexpr unsigned URL_TERRITORIES = 9;  // 0 is no territory
constexpr unsigned URL_CHARS = 256;

// Languages 0 to 5 are kept; anything else becomes 0.
void UrlSetLanguage(int language);
// The product's territory (1 to 8), which leaderboard addresses name.
void UrlSetTerritory(unsigned territory);

// The address of an entry, cut to chars. Only leaderboards and the wiki take
// a page name; the wiki's default page is "Main_Page".
void UrlBuild(unsigned urlId, const char* pageName, unsigned chars, char* buffer);
void UrlGet(unsigned urlId, unsigned chars, char* buffer);
// The wiki's search page for the text.
void UrlBuildWikiSearch(const char16_t* searchText, unsigned chars, char* buffer);

// Letters, digits and "_.-*" stay; a space becomes '+'; every other byte is
// "%XX". A unit that does not fit whole is not written; the result is always
// terminated. The wide form encodes each character's UTF-8 bytes.
void UrlEncode(char* dst, const char* src, unsigned dstChars);
void UrlEncode(char* dst, const char16_t* src, unsigned dstChars);
// The narrow buffer size a wide text needs encoded: 3 x its UTF-8 bytes + 1.
unsigned UrlEncodedChars(const char16_t* src);

// Whether the text is an http or https address that may go to the browser:
// a host (name, IPv4 or bracketed IPv6) with an optional port, then a path,
// query and fragment of URL characters and complete %XX escapes.
bool UrlIsWebAddress(const char* url);

// Hand the address to the user's browser; false (and a log line) when it is
// not a web address or the opener could not be started.
bool UrlOpen(unsigned urlId);
bool UrlOpenA(const char* url);
bool UrlOpenW(const char16_t* url);
