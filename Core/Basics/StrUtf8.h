#pragma once
// One step of the string module's UTF-8 rules, shared by the converters and the
// formatter. Wide text is 16-bit units without surrogate handling: each unit is
// encoded on its own, and characters beyond 16 bits vanish when decoding.

#include <cstddef>

// Encodes one unit as 1, 2 or 3 bytes into out; returns the byte count.
inline unsigned StrUtf8EncodeUnit(char16_t unit, char* out) {
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xc0 | (unit >> 6));
        out[1] = static_cast<char>(0x80 | (unit & 0x3f));
        return 2;
    }
    out[0] = static_cast<char>(0xe0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (unit & 0x3f));
    return 3;
}

// Results of StrUtf8DecodeStep besides a unit.
constexpr int STR_UTF8_END = -1;   // the terminator or the byte limit was reached
constexpr int STR_UTF8_SKIP = -2;  // bytes were consumed that give no unit

// Decodes at *cursor, reading at most *bytesLeft bytes (SIZE_MAX: no limit) and
// never past a terminator. A lead byte 110xxxxx takes one more byte, 1110xxxx
// two; the following bytes are consumed whatever they are and each 10xxxxxx
// contributes its six bits. Any other byte of 0x80 or more is skipped.
inline int StrUtf8DecodeStep(const char** cursor, size_t* bytesLeft) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    if (!*bytesLeft || !*p)
        return STR_UTF8_END;
    const unsigned lead = *p++;
    --*bytesLeft;
    int result;
    unsigned more;
    if (lead < 0x80) {
        result = static_cast<int>(lead);
        more = 0;
    } else if ((lead & 0xe0) == 0xc0) {
        result = static_cast<int>(lead & 0x1f);
        more = 1;
    } else if ((lead & 0xf0) == 0xe0) {
        result = static_cast<int>(lead & 0x0f);
        more = 2;
    } else {
        *cursor = reinterpret_cast<const char*>(p);
        return STR_UTF8_SKIP;
    }
    for (; more; --more) {
        if (!*bytesLeft || !*p) {
            // Cut short by the end of the input: the partial character is dropped.
            *cursor = reinterpret_cast<const char*>(p);
            return STR_UTF8_SKIP;
        }
        const unsigned next = *p++;
        --*bytesLeft;
        if ((next & 0xc0) == 0x80)
            result = (result << 6) | static_cast<int>(next & 0x3f);
    }
    *cursor = reinterpret_cast<const char*>(p);
    return result;
}
