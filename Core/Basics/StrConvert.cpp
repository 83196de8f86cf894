// Conversions between 8-bit, UTF-8 and wide text.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrUtf8.h"

#include <cstdint>

namespace {

// Bytes of a valid sequence starting at s (1 to 3), or 0 when the lead byte is
// the terminator, a 4-byte lead, a stray continuation, is missing one or needs
// more than `limit` bytes. Reads no further than the first byte that is not a
// continuation, and never past the limit.
unsigned ValidSequence(const unsigned char* s, size_t limit) {
    const unsigned lead = s[0];
    unsigned more;
    if (!lead || !limit)
        return 0;
    if (lead < 0x80)
        return 1;
    // The lead byte tells how many continuations follow: 110xxxxx one, 1110xxxx two. Stray
    // continuations (10xxxxxx) and 4-byte leads (11110xxx) fall through to 0.
    if ((lead & 0xe0) == 0xc0)
        more = 1;
    else if ((lead & 0xf0) == 0xe0)
        more = 2;
    else
        return 0;
    // The sequence takes more + 1 bytes, so a two-byte lead with a limit of 1 is refused before
    // its second byte is read.
    if (more >= limit)
        return 0;
    for (unsigned i = 1; i <= more; ++i) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
    }
    return more + 1;
}

}  // namespace

// Bytes of 0x80 and above are dropped, which is why the read and write positions advance
// separately: the UTF-8 text "aéb" gives "ab" and 2.
unsigned StrConvertAsciiToWide(char16_t* dst, const char* src, unsigned dstChars, unsigned srcChars) {
    if (!dstChars)
        return 0;
    unsigned n = 0;
    for (unsigned i = 0; i < srcChars && src[i] && n + 1 < dstChars; ++i) {
        const unsigned char c = static_cast<unsigned char>(src[i]);
        if (c < 0x80)
            dst[n++] = c;
    }
    dst[n] = 0;
    return n;
}

// Each unit above 127 becomes one '?', so source and destination positions stay equal and one
// index serves both.
unsigned StrConvertWideToAscii(char* dst, const char16_t* src, unsigned dstChars, unsigned srcChars) {
    if (!dstChars)
        return 0;
    unsigned n = 0;
    for (; n < srcChars && src[n] && n + 1 < dstChars; ++n)
        dst[n] = src[n] > 127 ? '?' : static_cast<char>(src[n]);
    dst[n] = 0;
    return n;
}

unsigned StrConvertWideToUtf8(char* dst, const char16_t* src, unsigned dstBytes, unsigned srcChars) {
    if (!dstBytes)
        return 0;
    unsigned n = 0;
    for (unsigned i = 0; i < srcChars && src[i]; ++i) {
        char bytes[3];
        const unsigned length = StrUtf8EncodeUnit(src[i], bytes);
        // A unit is written whole or not at all. With dstBytes 4, "aé€" stops after "aé" (3
        // bytes), because no room is left beside the terminator. n never exceeds dstBytes - 1, so
        // the subtraction cannot wrap.
        if (length > dstBytes - 1 - n)
            break;
        for (unsigned k = 0; k < length; ++k)
            dst[n++] = bytes[k];
    }
    dst[n] = 0;
    return n;
}

unsigned StrCalcUtf8Bytes(const char16_t* s, unsigned count) {
    // Starts at 1 for the terminator, so the result can serve directly as a buffer size: "é"
    // (0xE9) needs 2 + 1 = 3.
    unsigned bytes = 1;
    for (unsigned i = 0; i < count && s[i]; ++i)
        bytes += s[i] < 0x80 ? 1 : (s[i] < 0x800 ? 2 : 3);
    return bytes;
}

unsigned StrConvertUtf8ToWide(char16_t* dst, const char* src, unsigned dstChars, unsigned srcBytes) {
    if (!dstChars)
        return 0;
    // STR_ALL is widened to the largest size_t, which leaves the end of the text to the decoder
    // rather than to a byte count.
    size_t bytesLeft = srcBytes == STR_ALL ? static_cast<size_t>(-1) : srcBytes;
    unsigned n = 0;
    while (n + 1 < dstChars) {
        const int unit = StrUtf8DecodeStep(&src, &bytesLeft);
        if (unit == STR_UTF8_END)
            break;
        // A skip step has consumed input but yields no unit, so n stays and the loop decodes on.
        if (unit != STR_UTF8_SKIP)
            dst[n++] = static_cast<char16_t>(unit);
    }
    dst[n] = 0;
    return n;
}

unsigned StrCopyUtf8(char* dst, const char* src, unsigned maxChars, unsigned maxBytes) {
    if (!maxBytes)
        return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    unsigned bytes = 0;
    // maxChars counts the terminator as a character: a value of 3 copies at most two, whatever
    // their byte lengths. The copy also ends at the first sequence that is malformed or would not
    // fit in maxBytes.
    for (unsigned chars = 0; chars + 1 < maxChars; ++chars) {
        const unsigned length = ValidSequence(s + bytes, maxBytes - 1 - bytes);
        if (!length)
            break;
        for (unsigned k = 0; k < length; ++k)
            dst[bytes + k] = static_cast<char>(s[bytes + k]);
        bytes += length;
    }
    dst[bytes] = 0;
    return bytes;
}

// Stops at the terminator, at a malformed sequence or at one cut off by the byte limit: "aé" with
// bytes 2 counts 1.
unsigned StrUtf8CharCount(const char* s, unsigned bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    unsigned used = 0;
    unsigned chars = 0;
    while (used < bytes) {
        const unsigned length = ValidSequence(p + used, bytes - used);
        if (!length)
            break;
        used += length;
        ++chars;
    }
    return chars;
}

unsigned StrUtf8EncodeChar(char16_t ch, char* dst, unsigned dstBytes) {
    char bytes[3];
    const unsigned length = StrUtf8EncodeUnit(ch, bytes);
    // Either the whole sequence is stored or nothing, with 0 returned. No terminator is added.
    if (length > dstBytes)
        return 0;
    for (unsigned k = 0; k < length; ++k)
        dst[k] = bytes[k];
    return length;
}

char16_t StrUtf8DecodeChar(const char** cursor) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(*cursor);
    // The cursor stays on the terminator, so repeated calls keep returning 0.
    if (!*s)
        return 0;
    const unsigned length = ValidSequence(s, SIZE_MAX);
    if (!length) {
        // A bad byte is passed singly and reported as U+FFFD, so a caller's loop still advances. A
        // 4-byte character therefore yields four of them: its lead, then three stray
        // continuations.
        ++*cursor;
        return 0xFFFD;
    }
    *cursor += length;
    if (length == 1)
        return s[0];
    // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (length == 2)
        return static_cast<char16_t>(((s[0] & 0x1f) << 6) | (s[1] & 0x3f));
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    return static_cast<char16_t>(((s[0] & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f));
}
