/*
 * Runs one table of ISO 8601 texts through the parser, as narrow and as 16-bit strings, and
 * compares the file time and the number of characters consumed. A result of 0 marks a refused
 * text.
 */
#include "Services/TimeParse/TimeParse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Time fields left out default to midnight, which is what a date without a time must give.
FileTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    TimeDesc desc = {year, month, day, 0, hour, minute, second};
    return TimeDescToFileTime(desc);
}

}  // namespace

TEST(TimeParse, Iso8601Texts) {
    // The rows with an offset name this same instant: 12:22:33+02:00 and 08:52:33-01:30 are both
    // 10:22:33 in UTC.
    const FileTime base = At(2015, 3, 12, 10, 22, 33);
    const struct {
        const char* text;
        // In units of 100 ns, so .5 adds 5000000. Digits past the seventh are consumed but cut
        // off, not rounded: .123456789 adds 1234567.
        FileTime expected;
        size_t used;
    } cases[] = {
        {"2015-03-12", At(2015, 3, 12), 10},
        {"2015-03-12T10:22:33Z", base, 20},
        {"2015-03-12 10:22:33", base, 19},
        {"2015-03-12t10:22:33z", base, 20},
        {"2015-03-12T12:22:33+02:00", base, 25},
        {"2015-03-12T08:52:33-01:30", base, 25},
        {"2015-03-12T10:22:33.5Z", base + 5000000, 22},
        {"2015-03-12T10:22:33.123456789Z", base + 1234567, 30},
        {"2015-03-12T10:22:33.1234567Z", base + 1234567, 28},
        {"2015-03-12T10:22:33.99999999999999999999999999Z", base + 9999999, 47},
        {"10:22:33", 0, 0},          // a time needs a date
        {"2015-3-12", 0, 0},         // fields end at fixed places
        {"2015-03-12X10:22:33", 0, 0},
        {"2015-03-12T10:22:33Q", 0, 0},
        {"2015-03-12T10:22:33+2:00", 0, 0},
        {"2015-02-30", 0, 0},        // not a date
        {"2015-03-12T24:00:00", 0, 0},
        {"1601-01-01T00:00:00+01:00", 0, 0},  // before the epoch
        {"", 0, 0},
        {"2015", 0, 0},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(TimeParseIso8601(c.text, &end), c.expected) << c.text;
        // The end position is compared only for accepted texts.
        if (c.expected) {
            EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
        }
        const std::string narrow(c.text);
        const std::u16string wide(narrow.begin(), narrow.end());
        EXPECT_EQ(TimeParseIso8601(wide.c_str()), c.expected) << c.text;
    }
}
