#pragma once
// The marker-definition rules: the default definition of a client marker
// type, and the filter tests of the world map and the compass.
//
// Default definitions are content records under fixed keys: one per client
// type (0 to 16 and 19 to 26), one fallback that types 17 and 18 share, and
// four overrides of types 20 to 23 for maps with flag bit 24. The world
// installs the finder that turns a key into its definition.

#include <cstdint>

#include "Vara/World/Marker/MkrCliMarker.h"

namespace MarkerClient {

// The last client type with a default definition.
constexpr uint32_t DEFAULT_DEF_LAST_CLIENT_TYPE = 26;
// The keys past the client types.
constexpr uint32_t DEFAULT_KEY_FALLBACK = 100;
constexpr uint32_t DEFAULT_KEY_OVERRIDE_20 = 120;  // 120 to 123 for client types 20 to 23

// The definition under a key; null: the content has none.
using DefaultDefFinder = const MarkerDef* (*)(uint32_t key);
void SetDefaultDefFinder(DefaultDefFinder finder);

// The key of a client type's own definition (17 and 18: the fallback).
uint32_t DefaultDefKey(uint32_t clientType);
// The client type's default definition on the map (null for none): types 20
// to 23 on a map with flag bit 24 take their override when the content has
// it. A client type above 26 has none (an assertion: the caller's mistake).
const MarkerDef* GetDefaultMarkerDef(uint32_t clientType, const void* mapDef);

// Filter types 0 to 7 are the world map's; another is the caller's mistake.
uint32_t MarkerFilterTypeCheck(uint32_t filterType);
// Whether the definition hides the marker under the filter: the instance
// bit (0x20) on a map of map type 4 unless overridden, the filter type's
// bit; client type 19 passes; else a definition word that differs from value.
bool MarkerIsFilteredOut(const MarkerDef* def, uint32_t clientType, uint32_t filterType, uint32_t value,
                         uint32_t mapType, bool overrideInstance);

}  // namespace MarkerClient
