#pragma once
// Network traffic counters, process-wide: a running total and a rate over
// the last few seconds for each of four counters (0 bytes handed to
// connections, 1 bytes of received records after decompression, 2 and 3
// bytes written). The rate table keeps eight 512 ms buckets.

#include <cstdint>

constexpr unsigned MSG_PERF_COUNTERS = 4;
constexpr unsigned MSG_PERF_SLOTS = 8;

// Whether the calling thread counts: its property context (or the default
// one) has the counters-off flag clear.
bool MsgPerfEnabled();
void MsgPerfAdd(unsigned counter, uint32_t bytes);
// Bytes per second over about the last four seconds; 0 without an older bucket.
uint32_t MsgPerfGetRate(unsigned counter);
uint32_t MsgPerfGetTotal(unsigned counter);
