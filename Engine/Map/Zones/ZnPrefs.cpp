#include "Engine/Map/Zones/ZnPrefs.h"

#include <atomic>

namespace {

// Set by the settings' thread, read by the placement jobs.
constinit std::atomic<uint32_t> s_groundCover{2};

}  // namespace

uint32_t ZonePrefGet() { return s_groundCover.load(std::memory_order_relaxed); }

void ZonePrefSet(uint32_t value) { s_groundCover.store(value, std::memory_order_relaxed); }

void ZonePrefReset() { s_groundCover.store(2, std::memory_order_relaxed); }
