#pragma once
// STS performance counters: named counters that the STS library and its
// transport keep with interlocked operations in arrays of their own, and that
// are written to the log once, at shutdown. A counter holds a plain number,
// a maximum, a decaying rate or a text, and carries its own formatting.

#include <cstdint>

#include "Core/Platform/Common/Time.h"

// Type bits.
constexpr uint32_t STS_PERF_CALLBACK = 0x80000000;  // the value comes from proc(id)

constexpr uint32_t STS_PERF_MASK_AVERAGE = 0xf00000;  // rate period
constexpr uint32_t STS_PERF_PER_SECOND = 0x100000;
constexpr uint32_t STS_PERF_PER_MINUTE = 0x200000;
constexpr uint32_t STS_PERF_PER_HOUR = 0x300000;

constexpr uint32_t STS_PERF_MASK_SCALE = 0xf0000;
constexpr uint32_t STS_PERF_SCALE_KB = 0x10000;     // shift right 10
constexpr uint32_t STS_PERF_SCALE_MB = 0x20000;     // shift right 20
constexpr uint32_t STS_PERF_SCALE_MINUTES = 0x30000;  // divide by 60000
constexpr uint32_t STS_PERF_SCALE_SECONDS = 0x40000;  // divide by 1000

constexpr uint32_t STS_PERF_MASK_FORMAT = 0xf000;
constexpr uint32_t STS_PERF_FORMAT_UNSIGNED = 0x0000;
constexpr uint32_t STS_PERF_FORMAT_SIGNED = 0x1000;
constexpr uint32_t STS_PERF_FORMAT_FLOAT = 0x2000;  // the value word holds a float's bits
constexpr uint32_t STS_PERF_FORMAT_TEXT = 0x3000;   // narrow text, written in double quotes
constexpr uint32_t STS_PERF_FORMAT_WIDE_TEXT = 0x4000;  // wide text, written as UTF-8 in double quotes

constexpr uint32_t STS_PERF_MASK_UNIT = 0xf00;
constexpr uint32_t STS_PERF_UNIT_PER_SECOND = 0x100;  // "/sec"
constexpr uint32_t STS_PERF_UNIT_PERCENT = 0x200;     // "%"
constexpr uint32_t STS_PERF_UNIT_SECONDS = 0x300;     // "sec"
constexpr uint32_t STS_PERF_UNIT_KB = 0x400;
constexpr uint32_t STS_PERF_UNIT_MB = 0x500;
constexpr uint32_t STS_PERF_UNIT_MS = 0x600;
constexpr uint32_t STS_PERF_UNIT_MINUTES = 0x700;   // "min"
constexpr uint32_t STS_PERF_UNIT_PER_MINUTE = 0x800;  // "/min"

using StsPerfProc = uint32_t (*)(uint32_t id);

// One counter, in an array the registering module owns for the life of the
// process (or until StsPerfLogAll). Text counters keep a pointer to text
// that lives as long; a callback cannot give text.
struct StsPerf {
    uint32_t id;  // the counter's index in its array
    uint32_t type;
    const char16_t* name;
    union {
        uint32_t value;  // changed with the interlocked helpers
        StsPerfProc proc;
        const char* text;
        const char16_t* wideText;
    };
    FileTime lastUpdate;  // rates: when the value was last decayed
};

// Appends the counters to the registry; a counter whose type mixes what
// cannot go together (rate bits on an integer format, scale bits on the
// float format, scale or rate bits or a callback on a text format, an
// unknown format) is an assertion failure.
void StsPerfRegister(unsigned count, StsPerf* counters);
// Interlocked increment of counters[index]; counters[maxIndex] keeps the
// largest value seen.
void StsPerfIncrementMax(StsPerf* counters, unsigned index, unsigned maxIndex);
// Decays the rate counter to now, adds amount and stamps now.
void StsPerfAddRate(StsPerf* counters, unsigned index, float amount, FileTime now);
// Takes every registered counter out of the registry and logs each whose
// value is not 0 as "Counter; <name>; <text>" with severity Perf.
void StsPerfLogAll();
// Formats the value: scale, then rate decay, then the format; unless raw,
// integer formats get thousands separators and every format its unit.
// Returns the characters written.
unsigned StsPerfFormat(char* buffer, unsigned size, const StsPerf& counter, FileTime now, bool raw);
// Registered counters (tests).
unsigned StsPerfGetCount();
