#pragma once
// The Environment map module (id 7): the map's environment context, filled
// from its 'env' chunk. A map of the client's types without the chunk, or
// with one the import refuses, does not load.

#include "Engine/Map/MapModule.h"

IMapModule* EnvContextCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool EnvStripEnvironmentChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
