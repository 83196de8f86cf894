#pragma once
// The terrain client's graphics preferences (map preferences 3 and 6),
// process-wide: reflections 0 to 2 and terrain quality 0 to 2, both
// starting at 1. The terrain client module re-reads them when the map
// broadcasts that preferences changed (CTrnClientModule::RefreshSettings).

#include <cstdint>

constexpr uint32_t MAP_PREF_REFLECTIONS_TERM = 3;
constexpr uint32_t MAP_PREF_TRN_QUALITY_TERM = 3;

// Id 3 reflections, id 6 terrain quality; another id is a caller's fault.
uint32_t TrnPrefGet(unsigned id);
// Stores id 3 or 6 (a value past its range is a caller's fault, found after
// it was stored); other ids are ignored.
void TrnPrefSet(unsigned id, uint32_t value);
void TrnPrefReset();
