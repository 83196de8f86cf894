// Duration texts ("2d 3h", "1m30s", "1500") and file-time differences.

#include "Services/Pvp/PvpUtil.h"

#include "Core/Platform/Common/Time.h"

#include <limits>

namespace {

constexpr uint64_t MS_WEEK = 604800000;
constexpr uint64_t MS_DAY = 86400000;
constexpr uint64_t MS_HOUR = 3600000;
constexpr uint64_t MS_MINUTE = 60000;
constexpr uint64_t MS_SECOND = 1000;

bool PvpIsSpace(char ch) { return ch == ' ' || (ch >= 0x09 && ch <= 0x0D); }

// Parses into T; a value that does not fit T fails like a malformed text.
template <class T>
bool PvpDurationParseT(T* result, const char* text, T defaultValue) {
    *result = defaultValue;
    // Missing text succeeds with the default, whereas text of only spaces passes through the loop
    // without a number and gives 0. On failure the default set above stays in place.
    if (!text || !*text)
        return true;
    constexpr T maxValue = std::numeric_limits<T>::max();
    T total = 0;
    const char* p = text;
    for (;;) {
        while (PvpIsSpace(*p))
            ++p;
        if (!*p)
            break;
        if (*p < '0' || *p > '9')
            return false;
        T number = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            const T digit = T(*p - '0');
            // Tested before multiplying, so the value cannot wrap. For uint32_t, 429496729
            // followed by 5 is just accepted as 4294967295, while a following 6 is refused.
            if (number > (maxValue - digit) / 10)
                return false;
            number = number * 10 + digit;
        }
        uint64_t unit;
        switch (*p) {
        // A number without a unit counts as milliseconds, but only at the very end of the text:
        // "1500" is 1500 ms.
        case 0:
            unit = 1;
            break;
        case 'w':
            unit = MS_WEEK;
            break;
        case 'd':
            unit = MS_DAY;
            break;
        case 'h':
            unit = MS_HOUR;
            break;
        case 's':
            unit = MS_SECOND;
            break;
        case 'm':
            if (p[1] == 's') {
                // Steps onto the s, so that the shared step below the switch moves past both
                // letters.
                ++p;
                unit = 1;
            } else {
                unit = MS_MINUTE;
            }
            break;
        default:
            return false;
        }
        if (*p)
            ++p;
        // The division bounds the product without computing it, and the test of number avoids
        // dividing by zero. In 32 bits, 7w gives 4233600000 and fits, but 8w fails because
        // 4294967295 / 8 is less than the 604800000 of a week.
        if (unit > maxValue || (number && T(unit) > maxValue / number))
            return false;
        const T part = number * T(unit);
        if (part > maxValue - total)
            return false;
        total += part;
    }
    *result = total;
    return true;
}

// Writes the units from largest to smallest and leaves out those that are zero: 93784000 becomes
// "1d 2h 3m 4s".
template <class T>
unsigned PvpDurationFormatT(char* buffer, unsigned chars, T ms) {
    static constexpr struct {
        uint64_t ms;
        const char* letters;
    } s_units[] = {{MS_WEEK, "w"}, {MS_DAY, "d"}, {MS_HOUR, "h"}, {MS_MINUTE, "m"}, {MS_SECOND, "s"}, {1, "ms"}};
    char text[64];
    unsigned used = 0;
    uint64_t remaining = ms;
    for (const auto& unit : s_units) {
        // The exception lets a value of 0 come out as "0ms" instead of empty text.
        if (remaining < unit.ms && !(used == 0 && unit.ms == 1))
            continue;
        if (used)
            text[used++] = ' ';
        used += StrFromUnsigned(remaining / unit.ms, text + used, unsigned(sizeof(text) - used));
        for (const char* l = unit.letters; *l; ++l)
            text[used++] = *l;
        remaining %= unit.ms;
    }
    text[used] = 0;
    if (!chars)
        return 0;
    // Longer text is cut to fit and still terminated; the returned count includes the terminator.
    const unsigned kept = used < chars - 1 ? used : chars - 1;
    for (unsigned i = 0; i < kept; ++i)
        buffer[i] = text[i];
    buffer[kept] = 0;
    return kept + 1;
}

}  // namespace

bool PvpDurationParse(uint32_t* result, const char* text, uint32_t defaultValue) {
    return PvpDurationParseT<uint32_t>(result, text, defaultValue);
}

bool PvpDurationParse64(uint64_t* result, const char* text, uint64_t defaultValue) {
    return PvpDurationParseT<uint64_t>(result, text, defaultValue);
}

unsigned PvpDurationFormat(char* buffer, unsigned chars, uint32_t ms) { return PvpDurationFormatT(buffer, chars, ms); }

unsigned PvpDurationFormat64(char* buffer, unsigned chars, uint64_t ms) { return PvpDurationFormatT(buffer, chars, ms); }

uint64_t PvpTimeElapsedMs(uint64_t start, uint64_t end) {
    if (!end)
        end = TimeGetFileTimeUtc();
    // File times count 100 ns ticks, so 10000 of them make a millisecond. An end before the start
    // gives 0 instead of wrapping.
    return end >= start ? (end - start) / 10000 : 0;
}
