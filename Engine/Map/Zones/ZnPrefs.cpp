#include "Engine/Map/Zones/ZnPrefs.h"

namespace {

constinit uint32_t s_groundCover = 2;

}  // namespace

uint32_t ZonePrefGet() { return s_groundCover; }

void ZonePrefSet(uint32_t value) { s_groundCover = value; }

void ZonePrefReset() { s_groundCover = 2; }
