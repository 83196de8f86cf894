#pragma once
// The built-in ground-cover materials: for each variant that exists (0 plain,
// 1 normal, 2 animated, 3 normal animated, 6 animated interaction, 7 normal
// animated interaction, 8 no alpha, 9 no alpha normal), its texture count,
// material flags and shader token streams, assembled from
// Engine/Map/Zones/Shaders at build time.

#include "Engine/Map/Zones/ZnModel.h"

// Variants that do not exist (4, 5, 10..15) give variant 0.
const MapZoneMaterialVariant& MapZoneBuiltinVariant(unsigned index, unsigned project);
