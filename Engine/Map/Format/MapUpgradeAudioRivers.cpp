// Upgrades of the audio chunk (day and night names, region ids) and of the
// river chunk (fixed reach settings become properties).

#include <cstring>

#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Names live in the old data: the new data gets its own copies.
const char16_t* CopyName(CTempHeap* heap, const char16_t* name) {
    if (!name)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    size_t length = 0;
    while (bytes[2 * length] | bytes[2 * length + 1])
        ++length;
    auto* copy = static_cast<char16_t*>(heap->AllocAligned((length + 1) * sizeof(char16_t), 8));
    std::memcpy(copy, bytes, (length + 1) * sizeof(char16_t));
    return copy;
}

}  // namespace

// The four global names become the day names and every region's three
// names its day names; the night names start empty.
void MapAudioUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const MapAudioV2*>(oldData);
    auto* to = static_cast<MapAudioV3<PackMapAudioRegionV3>*>(newData);
    if (from->audioRegionCount != to->audioRegionCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_AUDI);
    to->filenameAmbientDaySurface = CopyName(heap, from->globalAmbientScriptFilename);
    to->filenameMusicDaySurface = CopyName(heap, from->globalMusicScriptFilename);
    to->filenameAmbientDayUnderwater = CopyName(heap, from->globalAmbientUnderwaterScriptFilename);
    to->filenameMusicDayUnderwater = CopyName(heap, from->globalMusicUnderwaterScriptFilename);
    for (uint32_t i = 0; i < to->audioRegionCount; ++i) {
        const PackMapAudioRegionV1& old = from->audioRegions[i];
        PackMapAudioRegionV3& region = to->audioRegions[i];
        region.filenameSourceDay = CopyName(heap, old.filenameSource);
        region.filenameAmbientDay = CopyName(heap, old.filenameAmbient);
        region.filenameMusicDay = CopyName(heap, old.filenameMusic);
    }
}

// Regions are numbered 1, 2, ... in their order.
void MapAudioUpgradeV4(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<MapAudioV3<PackMapAudioRegionV4>*>(newData);
    for (uint32_t i = 0; i < to->audioRegionCount; ++i) {
        const uint64_t guid = uint64_t{i} + 1;
        std::memcpy(&to->audioRegions[i].guid, &guid, sizeof(guid));
    }
}

// Rivers keep their ids, names and points and no settings; every reach
// keeps its width as its one property.
void MapRiverUpgradeV5(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapRiversV0<MapRiverV1>*>(oldData);
    auto* to = static_cast<PackMapRivers*>(newData);
    if (from->riverCount != to->riverCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_RIVE);
    for (uint32_t r = 0; r < to->riverCount; ++r)
        if (from->rivers[r].reachCount != to->rivers[r].reachCount)
            return MapUpgradeRefuse(context, MAP_CHUNK_RIVE);
    for (uint32_t r = 0; r < to->riverCount; ++r) {
        const MapRiverV1& old = from->rivers[r];
        MapRiver& river = to->rivers[r];
        river.propertyCount = 0;
        river.properties = nullptr;
        for (uint32_t i = 0; i < river.reachCount; ++i) {
            float width = 0;
            std::memcpy(&width, &old.reaches[i].width, sizeof(width));
            uint32_t bits = 0;
            std::memcpy(&bits, &width, sizeof(bits));
            auto* property = static_cast<PackMapRiverProperty*>(heap->AllocZero(sizeof(PackMapRiverProperty)));
            property->type = MAP_RIVER_PROPERTY_WIDTH;
            property->val = bits;
            river.reaches[i].propertyCount = 1;
            river.reaches[i].properties = property;
        }
    }
}
