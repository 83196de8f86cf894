/*
 * Builds performance counters by hand and checks how they are scaled, decayed, formatted,
 * accumulated and logged. Times are passed in explicitly, so the decay depends on the distance
 * between a counter's last update and the chosen now, not on the real clock. The logging test
 * works on a registry shared by the process and therefore empties it first.
 */
#include "Services/StsLib/StsPerf.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// A fixed moment that serves as both last update and now by default, which leaves a rate without
// any decay.
constexpr FileTime PERF_NOW = TIME_FILETIME_2001 + 1000 * TIME_TICKS_PER_SECOND;

// The value goes in as raw 32 bits; tests for text and callback counters assign the matching field
// afterwards.
StsPerf StsTestCounter(uint32_t type, uint32_t value, FileTime lastUpdate = PERF_NOW) {
    StsPerf perf = {0, type, u"c", {value}, lastUpdate};
    return perf;
}

std::string PerfFormat(const StsPerf& perf, bool raw = false, FileTime now = PERF_NOW) {
    char text[64];
    StsPerfFormat(text, sizeof text, perf, now, raw);
    return text;
}

// Float counters keep their number as its bit pattern, so a plain conversion to uint32_t would
// store the wrong value.
uint32_t PerfFloatBits(float value) { return std::bit_cast<uint32_t>(value); }

uint32_t PerfSeven(uint32_t) { return 7000; }

}  // namespace

TEST(StsPerfTest, ValuesAreScaledDecayedAndFormattedWithTheirUnits) {
    const char* text = "up";
    // Scaling divides and truncates: 5 << 20 bytes give 5MB, 180000 ms give 3min and 999 ms give
    // 0sec. Rates fall linearly over their period: 120 per minute read 30 seconds later is 120 *
    // (1 - 30/60) = 60, and 8 per second read after 2 seconds has reached 0.
    const struct {
        StsPerf perf;
        bool raw;
        FileTime now;
        const char* expected;
    } cases[] = {
        {StsTestCounter(STS_PERF_UNIT_KB, 1234567), false, PERF_NOW, "1,234,567KB"},
        {StsTestCounter(STS_PERF_UNIT_KB, 1234567), true, PERF_NOW, "1234567"},
        {StsTestCounter(STS_PERF_FORMAT_SIGNED, static_cast<uint32_t>(-1234)), false, PERF_NOW, "-1,234"},
        {StsTestCounter(STS_PERF_SCALE_MB | STS_PERF_UNIT_MB, 5u << 20), false, PERF_NOW, "5MB"},
        {StsTestCounter(STS_PERF_SCALE_MINUTES | STS_PERF_UNIT_MINUTES, 180000), false, PERF_NOW, "3min"},
        {StsTestCounter(STS_PERF_SCALE_SECONDS | STS_PERF_UNIT_SECONDS, 999), false, PERF_NOW, "0sec"},
        {StsTestCounter(STS_PERF_FORMAT_FLOAT | STS_PERF_PER_MINUTE, PerfFloatBits(120.0f)), false,
         PERF_NOW + 30 * TIME_TICKS_PER_SECOND, "60.000"},
        {StsTestCounter(STS_PERF_FORMAT_FLOAT | STS_PERF_PER_SECOND | STS_PERF_UNIT_PER_SECOND, PerfFloatBits(8.0f)), false,
         PERF_NOW + 2 * TIME_TICKS_PER_SECOND, "0.000/sec"},
        {StsTestCounter(STS_PERF_FORMAT_FLOAT | STS_PERF_UNIT_PERCENT, PerfFloatBits(12.5f)), false, PERF_NOW, "12.500%"},
        {StsTestCounter(STS_PERF_UNIT_MS, 999), false, PERF_NOW, "999ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerfFormat(c.perf, c.raw, c.now), c.expected) << c.expected;
    StsPerf narrow = StsTestCounter(STS_PERF_FORMAT_TEXT, 0);
    narrow.text = text;
    EXPECT_EQ(PerfFormat(narrow), "\"up\"");
    StsPerf wide = StsTestCounter(STS_PERF_FORMAT_WIDE_TEXT, 0);
    wide.wideText = u"caf\u00e9";
    EXPECT_EQ(PerfFormat(wide), "\"caf\xc3\xa9\"");
    StsPerf callback = StsTestCounter(STS_PERF_CALLBACK | STS_PERF_UNIT_MS, 0);
    callback.proc = &PerfSeven;
    EXPECT_EQ(PerfFormat(callback), "7,000ms");
    // Four bytes hold three characters and the terminator, so "1,234,567" is cut to "1,2".
    char tiny[4];
    StsPerfFormat(tiny, sizeof tiny, StsTestCounter(0, 1234567), PERF_NOW, false);
    EXPECT_STREQ(tiny, "1,2");
}

TEST(StsPerfTest, RatesDecayBeforeEachAdditionAndMaximaFollowTheirCounter) {
    StsPerf counters[2] = {StsTestCounter(STS_PERF_FORMAT_FLOAT | STS_PERF_PER_MINUTE, PerfFloatBits(0.0f), 0), StsTestCounter(0, 0)};
    StsPerfAddRate(counters, 0, 100.0f, PERF_NOW);
    StsPerfAddRate(counters, 0, 100.0f, PERF_NOW + 15 * TIME_TICKS_PER_SECOND);  // 75 left, then 175
    EXPECT_EQ(PerfFormat(counters[0], false, PERF_NOW + 15 * TIME_TICKS_PER_SECOND), "175.000");
    // 75 seconds after the last addition the whole minute has run out, and the value stops at 0
    // instead of going negative.
    EXPECT_EQ(PerfFormat(counters[0], false, PERF_NOW + 90 * TIME_TICKS_PER_SECOND), "0.000");

    // The second slot holds the maximum of the first. Two increments bring both to 2; after the
    // reset the counter climbs to 1 while the maximum stays at 2.
    StsPerf pair[2] = {StsTestCounter(0, 0), StsTestCounter(0, 0)};
    StsPerfIncrementMax(pair, 0, 1);
    StsPerfIncrementMax(pair, 0, 1);
    pair[0].value = 0;
    StsPerfIncrementMax(pair, 0, 1);
    EXPECT_EQ(pair[0].value, 1u);
    EXPECT_EQ(pair[1].value, 2u);
}

TEST(StsPerfTest, LogAllWritesTheCountersThatHoldSomethingAndEmptiesTheRegistry) {
    TestPlatformStartup();
    // Logging also clears the registry, so counters left by earlier code cannot disturb the count
    // of 4 expected below.
    StsPerfLogAll();
    const char* empty = "";
    // Two of the four must stay out of the log: the number that is 0 and the text that is empty.
    StsPerf counters[4] = {StsTestCounter(STS_PERF_UNIT_KB, 1234567), StsTestCounter(0, 0), StsTestCounter(STS_PERF_FORMAT_TEXT, 0),
                           StsTestCounter(STS_PERF_FORMAT_TEXT, 0)};
    counters[0].name = u"bytes";
    counters[1].name = u"zero";
    counters[2].name = u"empty";
    counters[2].text = empty;
    counters[3].name = u"label";
    counters[3].text = "on";
    StsPerfRegister(4, counters);
    EXPECT_EQ(StsPerfGetCount(), 4u);
    CLogCapture log;
    StsPerfLogAll();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Perf:Counter; bytes; 1,234,567KB", "Perf:Counter; label; \"on\""}));
    EXPECT_EQ(StsPerfGetCount(), 0u);
}

class StsPerfDeathTest : public TestDataHome {};

// A rate needs the float format, because its decay produces fractions; the same flag on an integer
// counter must stop at registration.
TEST_F(StsPerfDeathTest, AnIntegerCounterWithARateIsRefused) {
    EXPECT_ASSERTION(
        {
            StsPerf bad = StsTestCounter(STS_PERF_PER_SECOND, 0);
            StsPerfRegister(1, &bad);
        },
        "ValidCounter(perfs[i])");
}
