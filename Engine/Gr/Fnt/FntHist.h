#pragma once
// Coverage histograms over glyph streams: the font picks its ink thresholds
// from them (the most common solid grey, the percentiles of the edges).

#include <cstdint>

constexpr uint32_t FNT_HIST_VALUES = 256;

// Zeroes the counters, then reads the consecutive streams of [start, end)
// one after another, adding every span's count to its value's counter. The
// block must hold whole validated streams; the last ends exactly at end.
void FntHistBuild(uint32_t counters[FNT_HIST_VALUES], const uint8_t* start, const uint8_t* end);

// Adds one validated stream's spans to the counters.
void FntHistAdd(uint32_t counters[FNT_HIST_VALUES], const uint8_t* stream, const uint8_t* end);

// The value in [first, last] with the largest count; the lowest on ties.
uint32_t FntHistMode(const uint32_t counters[FNT_HIST_VALUES], uint32_t first, uint32_t last);

// The first value from first on whose counter exceeds what is left of
// percent % of the counts in [first, last] after the counters below it;
// last when none does, first when [first, last] counts nothing.
uint32_t FntHistPercentile(const uint32_t counters[FNT_HIST_VALUES], uint32_t first, uint32_t last,
                           uint32_t percent);
