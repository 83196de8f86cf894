#pragma once
// The string module: measuring, copying, comparing, formatting, searching,
// tokenizing, hashing and converting text, narrow (8-bit) and wide (char16_t).
//
// Buffer sizes are counts of characters of the buffer's own type and include
// the terminator; every bounded write terminates when the size is not 0.

#include "Core/Basics/StrFormat.h"
#include "Core/Basics/StrFormatGrowing.h"

#include <cstddef>
#include <cstdint>

// ---- Formatting ----
//
// printf meanings: %s takes text of the format's width and %S of the other
// (either width is accepted and converted: wide to UTF-8, UTF-8 to wide);
// %hs/%ls/%ws and %hc/%lc/%wc/%C name the width explicitly. Length modifiers
// hh, h, l (32-bit), ll, I64, I32, I, j, z, t, L, q. %c, %d %i %u %o %x %X,
// %e %E %f %F %g %G %a %A (digits as glibc prints them), %p (every hex digit of
// the address, upper case), %%, flags - + space # 0 ', width and precision as
// digits or '*'. An argument wider than its modifier keeps all its bits (only
// the h forms cut a value). A directive the formatter does not know is copied
// as written.
//
// Every conversion is checked against the captured argument: one without a
// fitting argument (a string for %d, a number for %s, %f given an int, too few
// arguments, or %n, which this formatter never stores through) writes the
// marker "<?X>", X being the conversion character, and reads nothing else; a
// '*' without an integer argument writes "<?*>".

// Formats into dstChars characters. Returns 0 when dstChars is 0; when the
// output does not fit it keeps dstChars - 1 characters and returns dstChars - 1;
// otherwise it returns the formatted length.
int StrPrintfV(char* dst, unsigned dstChars, const char* format, FmtArgs args);
int StrPrintfV(char16_t* dst, unsigned dstChars, const char16_t* format, FmtArgs args);

template <class... A>
inline int StrPrintf(char* dst, unsigned dstChars, const char* format, const A&... args) {
    return StrPrintfV(dst, dstChars, format, TFmtPack<A...>(args...));
}
template <class... A>
inline int StrPrintf(char16_t* dst, unsigned dstChars, const char16_t* format, const A&... args) {
    return StrPrintfV(dst, dstChars, format, TFmtPack<A...>(args...));
}

// StrFormatV and StrFormatGrowingV are in StrFormatGrowing.h.

// The characters a format would produce, terminator not counted.
template <class... A>
inline size_t StrCalcPrintfChars(const char* format, const A&... args) {
    return StrFormatV(static_cast<char*>(nullptr), 0, format, TFmtPack<A...>(args...));
}
template <class... A>
inline size_t StrCalcPrintfChars(const char16_t* format, const A&... args) {
    return StrFormatV(static_cast<char16_t*>(nullptr), 0, format, TFmtPack<A...>(args...));
}

// ---- Measuring and copying ----

constexpr unsigned STR_ALL = static_cast<unsigned>(-1);  // a count that means: up to the terminator

unsigned StrLen(const char* s);
unsigned StrLen(const char16_t* s);
// Bytes including the terminator.
size_t StrBytes(const char* s);
size_t StrBytes(const char16_t* s);

// Copies at most dstChars - 1 characters and terminates (nothing when dstChars is 0).
void StrCopy(char* dst, const char* src, unsigned dstChars);
void StrCopy(char16_t* dst, const char16_t* src, unsigned dstChars);
// The same, returning the characters copied.
unsigned StrCopyCount(char* dst, const char* src, unsigned dstChars);
unsigned StrCopyCount(char16_t* dst, const char16_t* src, unsigned dstChars);
// StrCopy, then zeros to the end of the buffer.
void StrCopyPad(char* dst, const char* src, unsigned dstChars);
void StrCopyPad(char16_t* dst, const char16_t* src, unsigned dstChars);
// Appends to the text in dst, bounded by the whole buffer of dstChars.
void StrCat(char* dst, const char* src, unsigned dstChars);
void StrCat(char16_t* dst, const char16_t* src, unsigned dstChars);
// A copy in a new block of the memory API ("String" category); free it with MemFree.
char* StrDup(const char* s);
char16_t* StrDup(const char16_t* s);

// ---- Comparing and searching ----
//
// Narrow characters compare as signed bytes, wide ones unsigned. Results are
// -1, 0 or 1. Case folding is ASCII only.

int StrCmp(const char* a, const char* b, unsigned count = STR_ALL);
int StrCmp(const char16_t* a, const char16_t* b, unsigned count = STR_ALL);
int StrCmpI(const char* a, const char* b, unsigned count = STR_ALL);
int StrCmpI(const char16_t* a, const char16_t* b, unsigned count = STR_ALL);

// First occurrence within count characters (the terminator is never found), or null.
const char* StrChr(const char* s, char ch, unsigned count = STR_ALL);
const char16_t* StrChr(const char16_t* s, char16_t ch, unsigned count = STR_ALL);
const char* StrRChr(const char* s, char ch);
const char16_t* StrRChr(const char16_t* s, char16_t ch);
// First occurrence of sub, or null; an empty sub matches at s.
const char* StrStr(const char* s, const char* sub);
const char16_t* StrStr(const char16_t* s, const char16_t* sub);
const char* StrStrI(const char* s, const char* sub);
const char16_t* StrStrI(const char16_t* s, const char16_t* sub);

inline char* StrChr(char* s, char ch, unsigned count = STR_ALL) {
    return const_cast<char*>(StrChr(static_cast<const char*>(s), ch, count));
}
inline char16_t* StrChr(char16_t* s, char16_t ch, unsigned count = STR_ALL) {
    return const_cast<char16_t*>(StrChr(static_cast<const char16_t*>(s), ch, count));
}
inline char* StrRChr(char* s, char ch) { return const_cast<char*>(StrRChr(static_cast<const char*>(s), ch)); }
inline char16_t* StrRChr(char16_t* s, char16_t ch) {
    return const_cast<char16_t*>(StrRChr(static_cast<const char16_t*>(s), ch));
}

// ---- Case ----

// Folds 'A' to 'Z' to lower case in place, at most chars - 1 characters.
void StrToLower(char* s, unsigned chars);
void StrToLower(char16_t* s, unsigned chars);
void StrCopyLower(char* dst, const char* src, unsigned dstChars);
void StrCopyLower(char16_t* dst, const char16_t* src, unsigned dstChars);

// ---- Numbers ----

// Decimal text of a value; with dstChars 0 nothing is written; a short buffer
// keeps the most significant digits. Returns the characters written.
unsigned StrFromInt(int value, char* dst, unsigned dstChars);
unsigned StrFromInt(long value, char* dst, unsigned dstChars);
unsigned StrFromInt(long long value, char* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned value, char* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned long value, char* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned long long value, char* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned value, char16_t* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned long value, char16_t* dst, unsigned dstChars);
unsigned StrFromUnsigned(unsigned long long value, char16_t* dst, unsigned dstChars);

// Text to number with the C library's rules (leading space, sign, radix 0
// meaning 0x/0 prefixes, saturation on overflow, *end after the last character
// used or at text when nothing was read), independent of any locale. Long is
// 32-bit here, as the program's texts expect.
double StrToDouble(const char* text, const char** end = nullptr);
float StrToFloat(const char* text, const char** end = nullptr);
float StrToFloat(const char16_t* text, const char16_t** end = nullptr);
int32_t StrToLong(const char* text, const char** end, int radix);
int32_t StrToLong(const char16_t* text, const char16_t** end, int radix);
uint32_t StrToUnsigned(const char* text, const char** end, int radix);
uint32_t StrToUnsigned(const char16_t* text, const char16_t** end, int radix);
int64_t StrToInt64(const char* text, const char** end, int radix);
uint64_t StrToUnsigned64(const char* text, const char** end, int radix);
uint64_t StrToUnsigned64(const char16_t* text, const char16_t** end, int radix);

// The character of the low four bits, from "0123456789ABCDEF".
char StrHexDigit(unsigned value);
// 0 to 15 for a hexadecimal digit of either case, else 0.
unsigned StrHexValue(char16_t ch);

// Reads byteCount bytes of hexadecimal text at *cursor, high nibble first,
// after an optional "0x"; characters in skipChars are passed over. On success
// advances *cursor past the last digit; on any other character or the end of
// the text returns false and leaves *cursor as it was.
bool StrHexToBytes(const char** cursor, unsigned byteCount, uint8_t* out, const char* skipChars);
bool StrHexToBytes(const char16_t** cursor, unsigned byteCount, uint8_t* out, const char16_t* skipChars);

// ---- Tokenizing ----

// Takes the next token off *cursor into buf (chars characters) and advances
// *cursor. Separators before the token are skipped; when the double quote is
// a separator, a quoted token runs to the closing quote and keeps the other
// separators. A token longer than the buffer is consumed and cut. Returns
// whether a token was found (an empty quoted token counts).
bool StrTokenize(const char** cursor, char* buf, unsigned chars, const char* separators);
bool StrTokenize(const char16_t** cursor, char16_t* buf, unsigned chars, const char16_t* separators);
// StrTokenizeToArray is in StrArray.h.

// ---- Hashing ----

// Case-sensitive 32-bit hash of at most count characters (narrow characters
// sign-extended); StrHashI folds 'a' to 'z' to upper case first.
uint32_t StrHash(const char* s, unsigned count = STR_ALL);
uint32_t StrHash(const char16_t* s, unsigned count = STR_ALL);
uint32_t StrHashI(const char* s, unsigned count = STR_ALL);
uint32_t StrHashI(const char16_t* s, unsigned count = STR_ALL);
// The hash of content and guild names: the StrHashI mix without folding,
// over the whole text, '.' characters left out when skipDots is set. Never 0
// (a 0 result becomes 0x325D1EAE); a null name gives 0.
uint32_t StrHashName(const char16_t* name, bool skipDots);
// SHA-256 of chars UTF-16LE units, its eight little-endian words folded
// into 64 bits with FNV-1a steps of a byte each.
uint64_t StrDigestFold64(const char16_t* text, unsigned chars);
// The 5-character mangled form of one part of a stored name, terminated:
// SHA-256 of the part's UTF-16LE units, folded to 64 bits with FNV-1a byte
// steps, Base64 of the result cut to 5 characters. outChars is at least
// STR_MANGLE_PART_CHARS.
constexpr unsigned STR_MANGLE_PART_CHARS = 6;
void MangleNamePart(const char16_t* part, char16_t* out, unsigned outChars);

// ---- Conversions ----
//
// All stop at the source terminator, terminate when there is room and return
// the characters (or bytes) written, terminator not counted.

// Bytes 0x00 to 0x7F become characters; every byte of 0x80 and above is
// dropped. At most srcChars bytes are read.
unsigned StrConvertAsciiToWide(char16_t* dst, const char* src, unsigned dstChars, unsigned srcChars = STR_ALL);
// Characters above 127 become '?'. At most srcChars characters are read.
unsigned StrConvertWideToAscii(char* dst, const char16_t* src, unsigned dstChars, unsigned srcChars = STR_ALL);
// Each unit on its own as 1 to 3 bytes; stops after srcChars units or before
// a unit that does not fit (one byte is kept for the terminator).
unsigned StrConvertWideToUtf8(char* dst, const char16_t* src, unsigned dstBytes, unsigned srcChars = STR_ALL);
// Bytes StrConvertWideToUtf8 needs for at most count units, terminator included.
unsigned StrCalcUtf8Bytes(const char16_t* s, unsigned count = STR_ALL);
// Reads at most srcBytes bytes; 1- to 3-byte sequences give one character,
// other bytes of 0x80 and above are skipped (characters beyond 16 bits vanish).
unsigned StrConvertUtf8ToWide(char16_t* dst, const char* src, unsigned dstChars, unsigned srcBytes = STR_ALL);
// Copies whole valid sequences of 1 to 3 bytes while fewer than maxChars - 1
// characters were copied and the bytes fit in maxBytes (terminator included);
// stops at the terminator or at anything invalid. Returns the bytes copied.
unsigned StrCopyUtf8(char* dst, const char* src, unsigned maxChars, unsigned maxBytes);
// Complete valid characters in at most `bytes` bytes, validated as StrCopyUtf8.
unsigned StrUtf8CharCount(const char* s, unsigned bytes);
// One character into dst (room for dstBytes); returns the bytes written, 0 when it does not fit.
unsigned StrUtf8EncodeChar(char16_t ch, char* dst, unsigned dstBytes);
// One valid character at *cursor (which advances past it), or U+FFFD when
// nothing valid is there (one byte is passed over; never the terminator).
char16_t StrUtf8DecodeChar(const char** cursor);

// Guid and its text, and ColorToBgra8, are in StrGuid.h.
