// Floating-point text for the formatting engine.
//
// Digits come from std::to_chars, which converts exactly (correctly rounded,
// ties to even), reads no locale and allocates nothing. Precisions beyond what a
// double can hold are met with runs of zeros instead of larger buffers.

#include "Core/Basics/StrFormatEngine.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Decimal places after which every double's fixed expansion is only zeros
// (the smallest subnormal is 2^-1074), and significant digits after which its
// scientific expansion is (no double has more than 767).
constexpr int FIXED_EXACT_PLACES = 1074;
constexpr int SCI_EXACT_PLACES = 770;

// Parses the exponent that std::to_chars writes after 'e' or 'p'.
int ParseExponent(const char* p, const char* end) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    int e = 0;
    for (; p < end; ++p)
        e = e * 10 + (*p - '0');
    return negative ? -e : e;
}

const char* FindChar(const char* begin, const char* end, char c) {
    const void* p = std::memchr(begin, c, static_cast<size_t>(end - begin));
    return p ? static_cast<const char*>(p) : end;
}

void Upper(char* begin, const char* end) {
    for (char* p = begin; p < end; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 32);
    }
}

// Length of a mantissa text once trailing fraction zeros (and a bare point) go.
size_t TrimFraction(const char* text, size_t length) {
    if (!std::memchr(text, '.', length))
        return length;
    while (length && text[length - 1] == '0')
        --length;
    if (length && text[length - 1] == '.')
        --length;
    return length;
}

}  // namespace

void FmtFloatStandard(double value, char conv, int precision, bool alt, char* scratch, FmtFloatText* out) {
    *out = FmtFloatText{};
    if (precision > FMT_FLOAT_PRECISION_MAX)
        precision = FMT_FLOAT_PRECISION_MAX;
    out->negative = std::signbit(value);
    const bool upper = conv >= 'A' && conv <= 'Z';
    if (std::isnan(value) || std::isinf(value)) {
        out->special = true;
        const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        out->Text(text, 3);
        return;
    }

    const double magnitude = std::fabs(value);
    char* const end = scratch + FMT_FLOAT_SCRATCH;
    switch (conv | 0x20) {
    case 'f': {
        const int places = precision < 0 ? 6 : precision;
        const int exact = places < FIXED_EXACT_PLACES ? places : FIXED_EXACT_PLACES;
        const char* stop = std::to_chars(scratch, end, magnitude, std::chars_format::fixed, exact).ptr;
        out->Text(scratch, static_cast<size_t>(stop - scratch));
        if (places == 0 && alt)
            out->Text(".", 1);
        out->Zeros(static_cast<size_t>(places - exact));
        return;
    }
    case 'e': {
        const int places = precision < 0 ? 6 : precision;
        const int exact = places < SCI_EXACT_PLACES ? places : SCI_EXACT_PLACES;
        char* stop = std::to_chars(scratch, end, magnitude, std::chars_format::scientific, exact).ptr;
        if (upper)
            Upper(scratch, stop);
        const char* e = FindChar(scratch, stop, upper ? 'E' : 'e');
        out->Text(scratch, static_cast<size_t>(e - scratch));
        if (places == 0 && alt)
            out->Text(".", 1);
        out->Zeros(static_cast<size_t>(places - exact));
        out->Text(e, static_cast<size_t>(stop - e));
        return;
    }
    case 'g': {
        // Significant digits P; the exponent that decides the notation is the
        // one of the value rounded to P digits.
        const int digits = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
        const int exact = digits - 1 < SCI_EXACT_PLACES ? digits - 1 : SCI_EXACT_PLACES;
        char* stop = std::to_chars(scratch, end, magnitude, std::chars_format::scientific, exact).ptr;
        const char* e = FindChar(scratch, stop, 'e');
        const int exponent = ParseExponent(e + 1, stop);
        if (exponent >= -4 && exponent < digits) {
            const int places = digits - 1 - exponent;
            const int exactPlaces = places < FIXED_EXACT_PLACES ? places : FIXED_EXACT_PLACES;
            stop = std::to_chars(scratch, end, magnitude, std::chars_format::fixed, exactPlaces).ptr;
            size_t length = static_cast<size_t>(stop - scratch);
            if (!alt) {
                out->Text(scratch, TrimFraction(scratch, length));
                return;
            }
            out->Text(scratch, length);
            if (places == 0)
                out->Text(".", 1);
            out->Zeros(static_cast<size_t>(places - exactPlaces));
            return;
        }
        if (upper)
            Upper(scratch, stop);
        const size_t mantissa = static_cast<size_t>(e - scratch);
        if (!alt) {
            out->Text(scratch, TrimFraction(scratch, mantissa));
        } else {
            out->Text(scratch, mantissa);
            if (digits == 1)
                out->Text(".", 1);
            out->Zeros(static_cast<size_t>(digits - 1 - exact));
        }
        out->Text(e, static_cast<size_t>(stop - e));
        return;
    }
    default: {  // 'a': hexadecimal, "0x1.8p+3"; the "0x" is the radix, not text
        constexpr int HEX_EXACT_PLACES = 13;
        char* const text = scratch;
        char* stop;
        int missing = 0;
        if (precision < 0) {
            stop = std::to_chars(text, end, magnitude, std::chars_format::hex).ptr;
        } else {
            const int exact = precision < HEX_EXACT_PLACES ? precision : HEX_EXACT_PLACES;
            stop = std::to_chars(text, end, magnitude, std::chars_format::hex, exact).ptr;
            missing = precision - exact;
        }
        out->radix = upper ? "0X" : "0x";
        if (upper)
            Upper(text, stop);
        const char* p = FindChar(text, stop, upper ? 'P' : 'p');
        out->Text(text, static_cast<size_t>(p - text));
        if (alt && !std::memchr(text, '.', static_cast<size_t>(p - text)))
            out->Text(".", 1);
        out->Zeros(static_cast<size_t>(missing));
        out->Text(p, static_cast<size_t>(stop - p));
        return;
    }
    }
}

// ---- The support library's dialect ----
//
// It holds at most 24 significant digits of the exact expansion and a sticky
// flag for any non-zero digit dropped beyond them; digits asked for past those
// are zeros. Exponents have three digits; infinity is "1.#INF00".

namespace {

constexpr int SUPPORT_DIGITS = 24;

struct FmtDecimal {
    char digits[SUPPORT_DIGITS];  // significant digits, no trailing zeros
    int count = 0;                // 0: the value is zero
    int exponent = 0;             // power of ten of the first digit
    bool sticky = false;          // a non-zero digit was dropped past the held ones
};

void TrimZeros(FmtDecimal* d) {
    while (d->count && d->digits[d->count - 1] == '0')
        --d->count;
}

void ExactDigits(double magnitude, char* scratch, FmtDecimal* d) {
    const char* stop = std::to_chars(scratch, scratch + FMT_FLOAT_SCRATCH, magnitude,
                                     std::chars_format::scientific, SCI_EXACT_PLACES)
                           .ptr;
    const char* e = FindChar(scratch, stop, 'e');
    d->exponent = ParseExponent(e + 1, stop);
    d->digits[0] = scratch[0];
    d->count = 1;
    for (const char* p = scratch + 2; p < e; ++p) {
        if (d->count < SUPPORT_DIGITS)
            d->digits[d->count++] = *p;
        else if (*p != '0')
            d->sticky = true;
    }
    TrimZeros(d);
}

void ShortestDigits(double magnitude, char* scratch, FmtDecimal* d) {
    const char* stop =
        std::to_chars(scratch, scratch + FMT_FLOAT_SCRATCH, magnitude, std::chars_format::scientific).ptr;
    const char* e = FindChar(scratch, stop, 'e');
    d->exponent = ParseExponent(e + 1, stop);
    for (const char* p = scratch; p < e; ++p) {
        if (*p != '.' && d->count < SUPPORT_DIGITS)
            d->digits[d->count++] = *p;
    }
    TrimZeros(d);
}

// Keeps `keep` significant digits (none or fewer when keep <= 0): up when the
// next digit is above '4', except that a final exact '5' rounds half to even
// unless the sticky flag says the value lies above it. The count is taken in
// 64 bits so that a precision plus the digits before the point cannot wrap.
void RoundDigits(FmtDecimal* d, long long keepDigits) {
    if (keepDigits >= d->count)
        return;
    // Below -1 every count rounds alike: to nothing.
    const int keep = keepDigits < -1 ? -1 : static_cast<int>(keepDigits);
    bool up = false;
    if (keep >= 0) {
        const char next = d->digits[keep];
        if (next != '5')
            up = next > '5';
        else if (keep + 1 < d->count || d->sticky)
            up = true;
        else
            up = keep > 0 && ((d->digits[keep - 1] - '0') & 1);
    }
    d->sticky = false;
    if (keep <= 0) {
        d->count = 0;
        if (up) {
            d->digits[0] = '1';
            d->count = 1;
            d->exponent += 1 - keep;
        }
        return;
    }
    d->count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d->digits[i] == '9')
            d->digits[i--] = '0';
        if (i < 0) {
            d->digits[0] = '1';
            d->count = 1;
            ++d->exponent;
            return;
        }
        ++d->digits[i];
    }
    TrimZeros(d);
}

// The value rounded to `keep` significant digits, 1 to SUPPORT_DIGITS - 1. Below
// the held count this is what RoundDigits makes of the exact expansion: every
// digit past the rounding one only breaks the tie, and the C++ library rounds
// the exact value with ties to even too, without writing all 770 places.
void RoundedDigits(double magnitude, int keep, char* scratch, FmtDecimal* d) {
    const char* stop = std::to_chars(scratch, scratch + FMT_FLOAT_SCRATCH, magnitude,
                                     std::chars_format::scientific, keep - 1)
                           .ptr;
    const char* e = FindChar(scratch, stop, 'e');
    d->exponent = ParseExponent(e + 1, stop);
    for (const char* p = scratch; p < e; ++p) {
        if (*p != '.')
            d->digits[d->count++] = *p;
    }
    TrimZeros(d);
}

// The digits of a non-zero value for `keep` significant digits.
void SignificantDigits(double magnitude, long long keep, char* scratch, FmtDecimal* d) {
    if (keep >= 1 && keep < SUPPORT_DIGITS) {
        RoundedDigits(magnitude, static_cast<int>(keep), scratch, d);
        return;
    }
    ExactDigits(magnitude, scratch, d);
    RoundDigits(d, keep);
}

// Whether %f of the value with `places` decimals keeps fewer significant digits
// than are held, so that the C++ library's correctly rounded text is the
// dialect's text. The decimal exponent is bounded from the binary one.
bool FixedFitsHeldDigits(double magnitude, int places) {
    int binaryExponent;
    std::frexp(magnitude, &binaryExponent);
    // floor(e * log10(2)) for the exponents of doubles, plus one for safety.
    const long long upper = ((binaryExponent * 78913LL) >> 18) + 1;
    return upper + 1 + places < SUPPORT_DIGITS;
}

// Fixed notation of already rounded digits with `places` decimals. The digits
// are copied into the scratch so that the pieces outlive the decimal.
void PutFixed(const FmtDecimal& d, int places, char* scratch, FmtFloatText* out) {
    std::memcpy(scratch, d.digits, static_cast<size_t>(d.count));
    if (!d.count || d.exponent < 0) {
        out->Text("0", 1);
    } else {
        const int whole = d.exponent + 1;
        const int held = whole < d.count ? whole : d.count;
        out->Text(scratch, static_cast<size_t>(held));
        out->Zeros(static_cast<size_t>(whole - held));
    }
    if (places <= 0)
        return;
    out->Text(".", 1);
    size_t left = static_cast<size_t>(places);
    size_t first = 0;  // index of the first held digit after the point
    if (d.count && d.exponent < -1) {
        const size_t lead = static_cast<size_t>(-d.exponent - 1) < left ? static_cast<size_t>(-d.exponent - 1) : left;
        out->Zeros(lead);
        left -= lead;
    } else if (d.count && d.exponent >= 0) {
        first = static_cast<size_t>(d.exponent) + 1;
    }
    const size_t held = first < static_cast<size_t>(d.count) ? static_cast<size_t>(d.count) - first : 0;
    const size_t take = held < left ? held : left;
    out->Text(scratch + first, take);
    out->Zeros(left - take);
}

// Exponent notation of already rounded digits with `places` decimals.
void PutExponent(const FmtDecimal& d, int places, bool upper, char* scratch, FmtFloatText* out) {
    char* const digits = scratch;
    char* const tail = scratch + SUPPORT_DIGITS + 1;
    std::memcpy(digits, d.digits, static_cast<size_t>(d.count));
    out->Text(d.count ? digits : "0", 1);
    if (places > 0) {
        out->Text(".", 1);
        const size_t held = d.count > 1 ? static_cast<size_t>(d.count - 1) : 0;
        const size_t take = held < static_cast<size_t>(places) ? held : static_cast<size_t>(places);
        out->Text(digits + 1, take);
        out->Zeros(static_cast<size_t>(places) - take);
    }
    int exponent = d.count ? d.exponent : 0;
    tail[0] = upper ? 'E' : 'e';
    tail[1] = exponent < 0 ? '-' : '+';
    if (exponent < 0)
        exponent = -exponent;
    tail[2] = static_cast<char>('0' + exponent / 100 % 10);
    tail[3] = static_cast<char>('0' + exponent / 10 % 10);
    tail[4] = static_cast<char>('0' + exponent % 10);
    out->Text(tail, 5);
}

}  // namespace

void FmtFloatSupport(double value, char conv, int precision, char* scratch, FmtFloatText* out) {
    *out = FmtFloatText{};
    if (precision > FMT_FLOAT_PRECISION_MAX)
        precision = FMT_FLOAT_PRECISION_MAX;
    if (std::isnan(value)) {
        out->special = true;
        out->Text("NaN", 3);
        return;
    }
    out->negative = std::signbit(value);
    if (std::isinf(value)) {
        out->special = true;
        out->Text("1.#INF00", 8);
        return;
    }

    const double magnitude = std::fabs(value);
    const bool upper = conv == 'E' || conv == 'G';
    FmtDecimal d;
    switch (conv) {
    case 'e':
    case 'E': {
        const int places = precision < 0 ? 6 : precision;
        if (magnitude != 0)
            SignificantDigits(magnitude, places + 1LL, scratch, &d);
        PutExponent(d, places, upper, scratch, out);
        return;
    }
    case 'f': {
        const int places = precision < 0 ? 6 : precision;
        if (magnitude != 0 && FixedFitsHeldDigits(magnitude, places)) {
            const char* stop =
                std::to_chars(scratch, scratch + FMT_FLOAT_SCRATCH, magnitude, std::chars_format::fixed, places).ptr;
            out->Text(scratch, static_cast<size_t>(stop - scratch));
            return;
        }
        if (magnitude != 0) {
            ExactDigits(magnitude, scratch, &d);
            RoundDigits(&d, static_cast<long long>(d.exponent) + 1 + places);
        }
        PutFixed(d, places, scratch, out);
        return;
    }
    default: {  // 'g', 'G'
        int significant = 6;
        if (magnitude != 0) {
            if (precision >= 0) {
                significant = precision ? precision : 1;
                SignificantDigits(magnitude, significant, scratch, &d);
            } else {
                ShortestDigits(magnitude, scratch, &d);
                RoundDigits(&d, significant);
            }
        } else if (precision >= 0) {
            significant = precision ? precision : 1;
        }
        const int exponent = d.count ? d.exponent : 0;
        if (exponent >= -4 && exponent < significant) {
            const int places = d.count - (exponent + 1);
            PutFixed(d, places > 0 ? places : 0, scratch, out);
        } else {
            PutExponent(d, significant - 1, upper, scratch, out);
        }
        return;
    }
    }
}
