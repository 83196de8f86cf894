/*
 * Turns ISO 8601 text of either character width into a file time through one shared template.
 * Parse moves left to right over the date, time, fraction and zone, filling a TimeDesc for
 * TimeDescToFileTime, then adds the fraction and zone offset as ticks. Text it rejects gives 0.
 */
#include "Services/TimeParse/TimeParse.h"

namespace {

constexpr unsigned FRACTION_DIGITS = 7;

template <class C>
bool IsDigit(C ch) {
    return ch >= '0' && ch <= '9';
}

// The decimal number from text[start] that ends exactly at text[end].
template <class C>
bool ReadField(const C* text, unsigned start, unsigned end, int32_t* value) {
    int32_t result = 0;
    for (unsigned i = start; i < end; ++i) {
        if (!IsDigit(text[i]))
            return false;
        result = result * 10 + static_cast<int32_t>(text[i] - '0');
    }
    // A further digit means the number is wider than its field: "123" fails as a two-digit hour.
    if (start == end || IsDigit(text[end]))
        return false;
    *value = result;
    return true;
}

template <class C>
FileTime Parse(const C* text, const C** outEnd) {
    if (outEnd)
        *outEnd = text;
    TimeDesc desc = {};
    const C* p = text;
    // A date part when its year is followed by '-'.
    if (p[0] && p[1] && p[2] && p[3] && p[4] == '-') {
        // The order matters: a terminator fails the digit test, so nothing past the end of a short
        // text is read.
        if (!ReadField(p, 0, 4, &desc.year) || p[4] != '-' || !ReadField(p, 5, 7, &desc.month) || p[7] != '-' ||
            !ReadField(p, 8, 10, &desc.day))
            return 0;
        if (!p[10]) {
            if (outEnd)
                *outEnd = p + 10;
            return TimeDescToFileTime(desc);
        }
        if (p[10] != ' ' && p[10] != 'T' && p[10] != 't')
            return 0;
        p += 11;
    }
    if (!ReadField(p, 0, 2, &desc.hour) || p[2] != ':' || !ReadField(p, 3, 5, &desc.minute) || p[5] != ':' ||
        !ReadField(p, 6, 8, &desc.second))
        return 0;
    p += 8;

    uint64_t fraction = 0;
    if (*p == '.') {
        ++p;
        unsigned digits = 0;
        for (; IsDigit(*p); ++p) {
            if (digits < FRACTION_DIGITS) {
                fraction = fraction * 10 + static_cast<uint64_t>(*p - '0');
                ++digits;
            }
        }
        // Pads to seven digits, so ".5" becomes 5000000 ticks of 100 ns.
        for (; digits < FRACTION_DIGITS; ++digits)
            fraction *= 10;
    }

    int64_t offset = 0;
    if (*p == 'Z' || *p == 'z') {
        ++p;
    } else if (*p == '+' || *p == '-') {
        int32_t hours = 0;
        int32_t minutes = 0;
        if (!ReadField(p, 1, 3, &hours) || p[3] != ':' || !ReadField(p, 4, 6, &minutes))
            return 0;
        offset = (int64_t{hours} * 3600 + int64_t{minutes} * 60) * static_cast<int64_t>(TIME_TICKS_PER_SECOND);
        // Local time east of UTC is ahead of it: 12:00+02:00 is 10:00 UTC, so a plus sign
        // subtracts.
        if (*p == '+')
            offset = -offset;
        p += 6;
    } else if (*p) {
        // Without a zone the text must end here; after a zone, whatever follows is left for the
        // caller to find through outEnd.
        return 0;
    }

    const FileTime time = TimeDescToFileTime(desc);
    if (!time)
        return 0;
    const int64_t result = static_cast<int64_t>(time + fraction) + offset;
    // The sum is signed, so an offset reaching back to or before the file time's zero is caught
    // here instead of wrapping to a huge value.
    if (result <= 0)
        return 0;
    if (outEnd)
        *outEnd = p;
    return static_cast<FileTime>(result);
}

}  // namespace

FileTime TimeParseIso8601(const char* text, const char** outEnd) { return Parse(text, outEnd); }

FileTime TimeParseIso8601(const char16_t* text, const char16_t** outEnd) { return Parse(text, outEnd); }
