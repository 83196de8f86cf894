#pragma once
// The game's side of the engine's map portal loader: the description of the
// content's maps through which the portal manager asks for a map's GUID and
// portal manifest, and the river defaults set when the loader is made.
//
// Map definitions (content type 30) are found by walking every map record
// in content order; the first whose GUID (or map id) matches wins. A map's
// portal manifest is "Map" immediately followed by its definition's
// manifest name. A map the content lacks, or one without a manifest name,
// has no manifest: the manager then reads none.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Map/PortalLoader/PoManager.h"

// The default river art, file ids of the archive, handed to the river module
// as file references by MapPortalLoaderSetRiverDefaults.
inline constexpr uint32_t MAP_PORTAL_RIVER_MATERIALS[] = {17375335, 17378013};
inline constexpr uint32_t MAP_PORTAL_RIVER_TEXTURES[] = {17030596, 17030598, 17375336};

// The description of the loaded content's maps; one per process.
IPoMapDescription* MapPortalDescription();
// Hands the default river materials and textures to the river module.
void MapPortalLoaderSetRiverDefaults();
