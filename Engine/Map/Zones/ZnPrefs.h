#pragma once
// The ground-cover setting (map preference 10), process-wide, starting at
// 2; zone placement and the morph regions read it. Not range-tested.

#include <cstdint>

uint32_t ZonePrefGet();
void ZonePrefSet(uint32_t value);
void ZonePrefReset();
