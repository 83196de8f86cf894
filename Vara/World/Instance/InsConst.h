#pragma once
// The instance constants: the infinite dungeon's scale entry for a level,
// and the maps of a map alias.

#include <cstdint>

#include "Vara/World/Instance/InsCliWorld.h"

namespace InstanceClient {

// A map alias record: its type and, for type 0 (the only type that lists
// maps), the map ids.
struct InsMapAlias {
    uint32_t type;
    const uint32_t* maps;
    uint32_t count;
};
constexpr uint32_t MAP_ALIAS_TYPE_LIST = 0;

// The first scale entry whose level is at least the given one; null, with a
// data-check line, when the content has none.
const InsScaleEntry* InsFindScaleDef(uint32_t level);
// An alias of another type than a list names no map (a data-check line).
uint32_t InsMapAliasCount(const InsMapAlias& alias);
uint32_t InsMapAliasGetMap(const InsMapAlias& alias, uint32_t index);

}  // namespace InstanceClient
