// Numbers to text and back, hexadecimal digits and hexadecimal byte text.

#include "Core/Basics/Str.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// ---- Number to text ----

template <class C>
unsigned PutDecimal(bool negative, unsigned long long magnitude, C* dst, unsigned dstChars) {
    if (!dstChars)
        return 0;
    char digits[24];
    unsigned n = 0;
    if (negative)
        digits[n++] = '-';
    char reversed[24];
    unsigned r = 0;
    do {
        reversed[r++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (r)
        digits[n++] = reversed[--r];
    // A short buffer keeps the sign and the most significant digits.
    const unsigned written = n < dstChars - 1 ? n : dstChars - 1;
    for (unsigned i = 0; i < written; ++i)
        dst[i] = static_cast<C>(digits[i]);
    dst[written] = 0;
    return written;
}

unsigned FromSigned(long long value, char* dst, unsigned dstChars) {
    const bool negative = value < 0;
    // Negated in unsigned arithmetic, so the most negative value needs no overflow.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return PutDecimal(negative, magnitude, dst, dstChars);
}

// ---- Text to number ----

template <class C>
bool IsSpace(C c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class C>
int DigitValue(C c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

struct ParsedInteger {
    unsigned long long magnitude = 0;
    bool negative = false;
    bool overflow = false;
    bool any = false;  // at least one digit was read
};

// strtoul's grammar: space, sign, radix prefixes, digits.
template <class C>
ParsedInteger ParseInteger(const C* text, const C** end, int radix) {
    ParsedInteger result;
    const C* p = text;
    if (end)
        *end = text;
    if (!p || radix < 0 || radix == 1 || radix > 36)
        return result;
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        result.negative = *p++ == '-';
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if (radix == 0)
        radix = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (radix == 16 && hexPrefix)
        p += 2;
    for (int d; (d = DigitValue(*p)) < radix; ++p) {
        result.any = true;
        const unsigned long long next = result.magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (result.magnitude > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(radix))
            result.overflow = true;
        result.magnitude = next;
    }
    if (result.any && end)
        *end = p;
    if (!result.any)
        result.negative = false;
    return result;
}

template <class C>
long long ToSigned(const C* text, const C** end, int radix, long long minimum, long long maximum) {
    const ParsedInteger v = ParseInteger(text, end, radix);
    if (v.negative) {
        const unsigned long long limit = 0ull - static_cast<unsigned long long>(minimum);
        return v.overflow || v.magnitude >= limit ? minimum : -static_cast<long long>(v.magnitude);
    }
    return v.overflow || v.magnitude > static_cast<unsigned long long>(maximum) ? maximum
                                                                                 : static_cast<long long>(v.magnitude);
}

template <class C>
unsigned long long ToUnsigned(const C* text, const C** end, int radix, unsigned long long maximum) {
    const ParsedInteger v = ParseInteger(text, end, radix);
    if (v.overflow || v.magnitude > maximum)
        return maximum;
    // As the C library does, a negative number is the negated magnitude.
    return v.negative ? (0ull - v.magnitude) & maximum : v.magnitude;
}

// strtod's grammar with std::from_chars (no locale): space, sign, decimal or
// "0x" hexadecimal, inf, infinity, nan. Returns the characters used, 0 for none.
size_t ParseDouble(const char* text, size_t length, double* value) {
    const char* p = text;
    const char* const stop = text + length;
    while (p < stop && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < stop && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double v = 0;
    std::from_chars_result r{p, std::errc::invalid_argument};
    if (stop - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        r = std::from_chars(p + 2, stop, v, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument)
            r = std::from_chars(p, p + 1, v);  // just the "0"
    } else {
        r = std::from_chars(p, stop, v);
    }
    if (r.ec == std::errc::invalid_argument) {
        *value = 0;
        return 0;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the wider type decides which.
        long double wide = 0;
        const bool hex = r.ptr - p > 1 && (p[1] == 'x' || p[1] == 'X');
        const auto w = hex ? std::from_chars(p + 2, r.ptr, wide, std::chars_format::hex)
                           : std::from_chars(p, r.ptr, wide);
        if (w.ec == std::errc()) {
            v = static_cast<double>(wide);
        } else {
            const char* e = r.ptr;
            while (e > p && e[-1] >= '0' && e[-1] <= '9')
                --e;
            v = e > p && e[-1] == '-' ? 0.0 : HUGE_VAL;
        }
    }
    *value = negative ? -v : v;
    return static_cast<size_t>(r.ptr - text);
}

// Wide text goes through a narrow copy of its leading ASCII characters; a
// number never holds anything else.
double ParseDouble(const char16_t* text, const char16_t** end) {
    char narrow[512];
    size_t n = 0;
    while (n < sizeof narrow && text[n] && text[n] < 0x80) {
        narrow[n] = static_cast<char>(text[n]);
        ++n;
    }
    double value;
    const size_t used = ParseDouble(narrow, n, &value);
    if (end)
        *end = text + used;
    return value;
}

template <class C>
bool HexToBytes(const C** cursor, unsigned byteCount, uint8_t* out, const C* skipChars) {
    const C* p = *cursor;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    for (unsigned nibble = 0; nibble < 2 * byteCount;) {
        const C c = *p;
        const int v = DigitValue(c);
        if (v < 16) {
            if (nibble & 1)
                out[nibble / 2] = static_cast<uint8_t>(out[nibble / 2] | v);
            else
                out[nibble / 2] = static_cast<uint8_t>(v << 4);
            ++nibble;
        } else if (!c || !skipChars || !StrChr(skipChars, c)) {
            return false;
        }
        ++p;
    }
    *cursor = p;
    return true;
}

}  // namespace

unsigned StrFromInt(int value, char* dst, unsigned dstChars) { return FromSigned(value, dst, dstChars); }
unsigned StrFromInt(long value, char* dst, unsigned dstChars) { return FromSigned(value, dst, dstChars); }
unsigned StrFromInt(long long value, char* dst, unsigned dstChars) { return FromSigned(value, dst, dstChars); }
unsigned StrFromUnsigned(unsigned value, char* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}
unsigned StrFromUnsigned(unsigned long value, char* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}
unsigned StrFromUnsigned(unsigned long long value, char* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}
unsigned StrFromUnsigned(unsigned value, char16_t* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}
unsigned StrFromUnsigned(unsigned long value, char16_t* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}
unsigned StrFromUnsigned(unsigned long long value, char16_t* dst, unsigned dstChars) {
    return PutDecimal(false, value, dst, dstChars);
}

double StrToDouble(const char* text, const char** end) {
    double value;
    const size_t used = ParseDouble(text, std::strlen(text), &value);
    if (end)
        *end = text + used;
    return value;
}
float StrToFloat(const char* text, const char** end) { return static_cast<float>(StrToDouble(text, end)); }
float StrToFloat(const char16_t* text, const char16_t** end) { return static_cast<float>(ParseDouble(text, end)); }

int32_t StrToLong(const char* text, const char** end, int radix) {
    return static_cast<int32_t>(ToSigned(text, end, radix, INT32_MIN, INT32_MAX));
}
int32_t StrToLong(const char16_t* text, const char16_t** end, int radix) {
    return static_cast<int32_t>(ToSigned(text, end, radix, INT32_MIN, INT32_MAX));
}
uint32_t StrToUnsigned(const char* text, const char** end, int radix) {
    return static_cast<uint32_t>(ToUnsigned(text, end, radix, UINT32_MAX));
}
uint32_t StrToUnsigned(const char16_t* text, const char16_t** end, int radix) {
    return static_cast<uint32_t>(ToUnsigned(text, end, radix, UINT32_MAX));
}
int64_t StrToInt64(const char* text, const char** end, int radix) {
    return ToSigned(text, end, radix, INT64_MIN, INT64_MAX);
}
uint64_t StrToUnsigned64(const char* text, const char** end, int radix) {
    return ToUnsigned(text, end, radix, UINT64_MAX);
}
uint64_t StrToUnsigned64(const char16_t* text, const char16_t** end, int radix) {
    return ToUnsigned(text, end, radix, UINT64_MAX);
}

char StrHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

unsigned StrHexValue(char16_t ch) {
    const int v = DigitValue(ch);
    return v < 16 ? static_cast<unsigned>(v) : 0;
}

bool StrHexToBytes(const char** cursor, unsigned byteCount, uint8_t* out, const char* skipChars) {
    return HexToBytes(cursor, byteCount, out, skipChars);
}
bool StrHexToBytes(const char16_t** cursor, unsigned byteCount, uint8_t* out, const char16_t* skipChars) {
    return HexToBytes(cursor, byteCount, out, skipChars);
}
