#pragma once
// What the reader and the writer of internet messages (HTTP/1.1 and STS/1.0)
// share: the fixed table of known header names with their compact one-letter
// forms and definition types, the lookup of a header name, and the character
// classes and escaping helpers for URLs and header text.
//
// Everything here is constant data or pure functions: any thread may use it
// without a lock, and nothing needs starting.

#include <array>
#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

class CChunkedBuffer;
class IXmlAllocator;

// How the reader stores a header's lines and how the writer joins values.
enum InetHeaderType : uint8_t {
    TYP_LENGTH = 0,  // the content length: a field of the message, never a header entry
    TYP_TXN = 1,     // the STS transaction header: fields of the message, never a header entry
    TYP_SINGLE = 2,  // one value per message; a second line is ignored
    TYP_MULTI = 3,   // a comma-separated list, one value per element; further lines add elements
    TYP_LINE = 4,    // each line one value, kept whole
};

// The known headers' numbers, in table order.
enum InetHeaderId : uint8_t {
#define X(id, name, letter, type) INET_ID_##id,
#include "Services/InetMsg/InetHeaderList.h"
#undef X
    INET_ID_EXTENSION,
};

struct InetHeaderDef {
    const char* name;  // null for INET_EXTENSION
    uint8_t nameLength;
    char letter;  // 'a' to 'z', or 0 when the header has no compact form
    InetHeaderType type;
    InetHeaderId id;
};

// Stands for every header name the table does not know.
extern const InetHeaderDef INET_EXTENSION;
#define X(id, name, letter, type) extern const InetHeaderDef INET_##id;
#include "Services/InetMsg/InetHeaderList.h"
#undef X

constexpr unsigned INET_HEADER_NAMED_DEFS = 72;

// The definition of a name of length characters (STR_ALL: up to the
// terminator), never null. A name of exactly one character is a compact
// letter (either case); an unknown letter or name gives INET_EXTENSION.
// Longer names compare without regard to ASCII case.
const InetHeaderDef* InetHeaderDefFind(const char* name, unsigned length = STR_ALL);
// The definition of a compact letter (either case), or INET_EXTENSION.
const InetHeaderDef* InetHeaderDefFindLetter(char letter);

// ---- Character classes ----

enum : uint8_t {
    URLCHR_UNRESERVED = 0x01,  // A-Z a-z 0-9 - . _ ~
    URLCHR_GEN_DELIM = 0x02,   // : / ? # [ ] @
    URLCHR_SUB_DELIM = 0x04,   // ! $ & ' ( ) * + , ; =
    URLCHR_PCHAR = 0x08,       // unreserved, sub-delimiters, ':' and '@'
    URLCHR_QUERY = 0x10,       // pchar, '/' and '?', without '+'
};

enum : uint8_t {
    HDRCHR_TOKEN = 0x01,  // letters, digits and !#$%&'*+-.^_`|~
    HDRCHR_TEXT = 0x02,   // tokens, separators, the blank and bytes 128 to 255
    HDRCHR_PARAM = 0x04,  // the token set again, for parameter names
    // Bytes the value quoting looks at: '"' and '\\', which open or escape
    // inside quotes, and the two bytes that make a list or parameter value
    // need quotes.
    HDRCHR_QUOTING = 0x08,
    HDRCHR_COMMA = 0x10,
    HDRCHR_SEMICOLON = 0x20,
};

extern const std::array<uint8_t, 256> s_urlCharClass;
extern const std::array<uint8_t, 256> s_headerCharClass;

inline bool InetUrlCharIs(uint8_t ch, uint8_t mask) { return (s_urlCharClass[ch] & mask) != 0; }
inline bool InetHeaderCharIs(uint8_t ch, uint8_t mask) { return (s_headerCharClass[ch] & mask) != 0; }
// 0 to 15 for a hexadecimal digit of either case, else -1.
int InetHexDigitValue(uint8_t ch);

// ---- Escaping ----

// Appends the bytes (count STR_ALL: up to a zero byte; a zero byte stops the
// copy either way). A byte whose class has a bit of the mask passes
// unchanged; a blank under the mask URLCHR_QUERY alone becomes '+'; every
// other byte becomes '%' and two upper-case hexadecimal digits.
void InetUrlEscape(CChunkedBuffer* out, uint8_t mask, const char* bytes, unsigned count = STR_ALL);
void InetUrlEscape(TArray<char>* out, uint8_t mask, const char* bytes, unsigned count = STR_ALL);
// The same into a fixed buffer of `capacity` bytes (no terminating zero):
// bytes past its end are dropped. Returns the length of the whole escaped
// text, which may be more than the capacity.
unsigned InetUrlEscapeBounded(char* out, unsigned capacity, uint8_t mask, const char* bytes,
                              unsigned count = STR_ALL);
// Appends the decoded bytes of count bytes of text: '%' and two hexadecimal
// digits (either case) give one byte, '+' a blank when plusIsSpace. False at
// a '%' without two hexadecimal digits within the count (what was appended
// stays).
bool InetUrlUnescape(CChunkedBuffer* out, bool plusIsSpace, const char* text, unsigned count);
bool InetUrlUnescape(TArray<char>* out, bool plusIsSpace, const char* text, unsigned count);

// A query's entries: decoded names to decoded values, both zero-terminated.
using InetQueryHash = TDictionary<const char*, const char*>;

// Splits the text (length STR_ALL: up to the terminator) at '&' after an
// optional leading '?' and an optional leading '&'; each part is
// name[=value], decoded with '+' as a blank, and stored in the hash (a name
// given again replaces the value). Each entry's two texts lie in one block
// from the pool, or without a pool from the memory API: then the name
// pointer is that block, which the caller frees with MemFree. A part whose
// escapes do not decode is stored as far as it decoded. Returns true.
bool InetParseQuery(InetQueryHash* hash, const char* query, unsigned length = STR_ALL, IXmlAllocator* pool = nullptr);

// Whether a content type names XML: exactly "application/xml" or "text/xml"
// (case-sensitive), or longer than 4 characters and ending in "+xml".
bool InetIsXmlContentType(const char* text, unsigned length = STR_ALL);
