/*
 * Converts between bytes and base64 text in narrow or wide characters. The public functions only
 * pick an instance of the Encode or Decode template, which checks its buffers first and returns 0
 * if one is missing or too small. The array versions grow the array to the largest possible
 * result, convert, and cut it to the count returned. Both directions rest on one alphabet, from
 * which the decoding table is built at compile time, so there is no set-up call and no changing
 * state.
 */
#include "Services/Base64/Base64.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies above 63, so it cannot be mistaken for a decoded value. Padding has no entry of its own and
// therefore reads as this marker too, which is how Decode finds the end.
constexpr uint8_t MARKER = 127;

struct DecodeTable {
    uint8_t value[256];

    // Fills the table with markers, then inverts the alphabet: 'A' gives 0, 'a' 26, '0' 52 and '/'
    // 63. The extra entry for '-' has no counterpart in encoding.
    constexpr DecodeTable() : value() {
        for (uint8_t& v : value)
            v = MARKER;
        for (unsigned i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(ALPHABET[i])] = static_cast<uint8_t>(i);
        value[static_cast<unsigned char>('-')] = 63;
    }
};

constexpr DecodeTable DECODE;

template <class Ch>
unsigned Encode(unsigned srcBytes, const void* srcData, unsigned dstChars, Ch* dstData) {
    ASSERTMSG(srcData || !srcBytes, "srcData");
    ASSERTMSG(dstChars >= Base64EncodeSize(srcBytes), "dstChars >= Base64EncodeSize(srcChars)");
    ASSERTMSG(dstData, "dstData");
    // Empty input passes with a null source, but still needs room for the terminating zero; the
    // result is then 1.
    if (!dstData || dstChars < Base64EncodeSize(srcBytes) || (!srcData && srcBytes))
        return 0;
    const auto* src = static_cast<const uint8_t*>(srcData);
    Ch* out = dstData;
    unsigned i = 0;
    for (; i + 3 <= srcBytes; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indices. "Man" is 0x4D616E, which gives
        // 19, 22, 5 and 46, so "TWFu".
        const uint32_t group = static_cast<uint32_t>(src[i]) << 16 | static_cast<uint32_t>(src[i + 1]) << 8 | src[i + 2];
        *out++ = static_cast<Ch>(ALPHABET[group >> 18]);
        *out++ = static_cast<Ch>(ALPHABET[(group >> 12) & 63]);
        *out++ = static_cast<Ch>(ALPHABET[(group >> 6) & 63]);
        *out++ = static_cast<Ch>(ALPHABET[group & 63]);
    }
    // One or two bytes are left, with zero bits below them. The single byte 'M' becomes 0x4D0000,
    // indices 19 and 16, so "TQ=="; two bytes give three characters and one '='.
    if (const unsigned rest = srcBytes - i) {
        const uint32_t group = static_cast<uint32_t>(src[i]) << 16 | (rest == 2 ? static_cast<uint32_t>(src[i + 1]) << 8 : 0);
        *out++ = static_cast<Ch>(ALPHABET[group >> 18]);
        *out++ = static_cast<Ch>(ALPHABET[(group >> 12) & 63]);
        *out++ = rest == 2 ? static_cast<Ch>(ALPHABET[(group >> 6) & 63]) : static_cast<Ch>('=');
        *out++ = static_cast<Ch>('=');
    }
    *out++ = 0;
    return static_cast<unsigned>(out - dstData);
}

// The code of a character, or -1 when it lies outside 0 to 255 (a narrow
// character with its top bit set, a wide character above 255).
inline int CharCode(char ch) { return ch < 0 ? -1 : ch; }
inline int CharCode(char16_t ch) { return ch > 255 ? -1 : ch; }

template <class Ch>
unsigned Decode(unsigned srcChars, const Ch* srcData, unsigned dstBytes, void* dstData) {
    ASSERTMSG(srcData || !srcChars, "srcData");
    ASSERTMSG(dstBytes >= Base64DecodeSize(srcChars), "dstChars >= Base64DecodeSize(srcChars)");
    ASSERTMSG(dstData || !Base64DecodeSize(srcChars), "dstData");
    // Fewer than 4 characters decode to nothing, so a null destination is accepted then.
    if ((!srcData && srcChars) || dstBytes < Base64DecodeSize(srcChars) || (!dstData && Base64DecodeSize(srcChars)))
        return 0;
    auto* out = static_cast<uint8_t*>(dstData);
    unsigned written = 0;
    for (unsigned i = 0; i + 4 <= srcChars; i += 4) {
        uint8_t v[4];
        for (unsigned k = 0; k < 4; ++k) {
            const int code = CharCode(srcData[i + k]);
            // Bytes of earlier groups may already be in the destination; only the returned 0 tells
            // that they do not count.
            if (code < 0)
                return 0;
            v[k] = DECODE.value[code];
        }
        // Markers in the first two places are not detected: they enter the
        // output bits as they are.
        out[written++] = static_cast<uint8_t>(v[0] << 2 | ((v[1] >> 4) & 3));
        // For "TQ==" one byte, 0x4D, has been written by now. Leaving the loop also ignores all
        // text after this group.
        if (v[2] == MARKER)
            break;
        out[written++] = static_cast<uint8_t>(v[1] << 4 | ((v[2] >> 2) & 15));
        if (v[3] == MARKER)
            break;
        // The cast drops the bits that went to the previous byte: for "TWFu", 5 << 6 plus 46 is
        // 366, whose low byte is 0x6E.
        out[written++] = static_cast<uint8_t>((v[2] << 6) + v[3]);
    }
    return written;
}

template <class Ch>
void DecodeToArray(TArray<uint8_t>* array, const Ch* text, unsigned chars) {
    if (chars == STR_ALL)
        chars = StrLen(text);
    // Sized for text without padding; the second SetCount removes the bytes that padding or an
    // invalid character left unwritten.
    array->SetCount(Base64DecodeSize(chars));
    const unsigned written = Decode(chars, text, array->Count(), array->Data());
    array->SetCount(written);
}

}  // namespace

unsigned Base64Encode(unsigned srcBytes, const void* srcData, unsigned dstChars, char* dstData) {
    return Encode(srcBytes, srcData, dstChars, dstData);
}

unsigned Base64Encode(unsigned srcBytes, const void* srcData, unsigned dstChars, char16_t* dstData) {
    return Encode(srcBytes, srcData, dstChars, dstData);
}

// The count includes the terminating zero, so the text is one shorter than the array, and empty
// input leaves a count of 1.
void Base64EncodeToArray(TArray<char16_t>* array, const void* bytes, unsigned byteCount) {
    array->SetCount(Base64EncodeSize(byteCount));
    const unsigned written = Encode(byteCount, bytes, array->Count(), array->Data());
    array->SetCount(written);
}

unsigned Base64Decode(unsigned srcChars, const char* srcData, unsigned dstBytes, void* dstData) {
    return Decode(srcChars, srcData, dstBytes, dstData);
}

unsigned Base64Decode(unsigned srcChars, const char16_t* srcData, unsigned dstBytes, void* dstData) {
    return Decode(srcChars, srcData, dstBytes, dstData);
}

void Base64DecodeToArray(TArray<uint8_t>* array, const char* text, unsigned chars) {
    DecodeToArray(array, text, chars);
}

void Base64DecodeToArray(TArray<uint8_t>* array, const char16_t* text, unsigned chars) {
    DecodeToArray(array, text, chars);
}

// '=' needs its own test because the table holds the marker for it. The range check must come
// before the lookup, as the table has 256 entries.
bool Base64IsChar(char16_t ch) { return ch == u'=' || (ch <= 255 && DECODE.value[ch] != MARKER); }
