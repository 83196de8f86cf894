/*
 * Keeps the list of chunks that upgrades have refused, and upgrades the area chunk.
 * MapUpgradeRefuse adds a chunk code to the context, and MapUpgradeIsRefused searches that list,
 * also to keep a code from being stored twice.
 */
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatOld.h"
#include "Engine/Map/Format/MapUpgrade.h"

namespace {

constexpr uint32_t AREA_FLAG_KEEP = 0x2;
constexpr uint32_t AREA_FLAGS_UNKEPT = 0x10 | 0x20;
constexpr uint32_t AREA_FLAG_V4 = 0x40;

}  // namespace

void MapUpgradeRefuse(void* context, uint32_t code) {
    auto* upgrade = static_cast<MapUpgradeContext*>(context);
    // The null test comes first because the other two read the context; the last one keeps the
    // write below inside the list.
    if (!upgrade || MapUpgradeIsRefused(*upgrade, code) || upgrade->refusedCount == MapUpgradeContext::REFUSED_MAX)
        return;
    upgrade->refused[upgrade->refusedCount++] = code;
}

bool MapUpgradeIsRefused(const MapUpgradeContext& context, uint32_t code) {
    for (unsigned i = 0; i < context.refusedCount; ++i)
        if (context.refused[i] == code)
            return true;
    return false;
}

// The version-0 boxes have no place in the area records: no area survives.
void MapAreaUpgradeV1(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapAreasV4*>(newData);
    to->areaCount = 0;
    to->areas = nullptr;
}

void MapAreaUpgradeV4(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapAreasV4*>(newData);
    for (uint32_t i = 0; i < to->areaCount; ++i) {
        // Flags 0x1 become 0x71, while 0x2 has the keep bit and becomes 0x42.
        uint32_t flags = to->areas[i].flags | AREA_FLAG_V4;
        if (!(flags & AREA_FLAG_KEEP))
            flags |= AREA_FLAGS_UNKEPT;
        to->areas[i].flags = flags;
    }
}
