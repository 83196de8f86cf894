// Upgrades of the zone chunk: the zones' broadphase, the layers' colour
// ranges and the models' height offsets.

#include <cstring>

#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatZones.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

template <class Layer, class F>
void ForEachLayer(void* newData, F&& f) {
    auto* to = static_cast<PackMapZonesV15<Layer>*>(newData);
    for (uint32_t d = 0; d < to->zoneDefCount; ++d) {
        PackMapZoneDef<Layer>& def = to->zoneDefArray[d];
        for (uint32_t l = 0; l < def.layerDefCount; ++l)
            f(def.layerDefArray[l]);
    }
}

// Records are packed: the pair is written through memcpy, not a reference.
void SetPair(void* pair, float min, float max) {
    const float values[2] = {min, max};
    std::memcpy(pair, values, sizeof(values));
}

// The map's origin: the first corner of its rectangle in 'parm'.
bool MapOrigin(void* context, float* x0, float* y0) {
    auto* upgrade = static_cast<MapUpgradeContext*>(context);
    if (!upgrade || !upgrade->pack)
        return false;
    const auto* params =
        static_cast<const MapParam*>(MapLockChunk(upgrade->pack, MAP_CHUNK_PARM, 0, sizeof(MapParam)));
    if (!params)
        return false;
    *x0 = params->rect[0];
    *y0 = params->rect[1];
    upgrade->pack->UnlockChunk(MAP_CHUNK_PARM);
    return true;
}

}  // namespace

// Ids 1, 2, ... in zone order, each zone's box its vertex rectangle in world
// units from the map's origin. A map without parameters, a zone whose box is
// empty or more zones than the id word holds make the chunk unreadable.
void MapZoneUpgradeBroadphase(void* context, const void*, void* newData, CTempHeap* heap) {
    auto* to = static_cast<PackMapZonesV16*>(newData);
    float x0 = 0, y0 = 0;
    if (!MapOrigin(context, &x0, &y0) || to->zoneCount >= UINT16_MAX || to->zoneCount >= BP_ID_MAX)
        return MapUpgradeRefuse(context, MAP_CHUNK_ZON2);
    IBroadphase* broadphase = BpCreateDynamic();
    CBpBatch* batch = broadphase->CreateBatch();
    batch->Reserve(to->zoneCount, 0);
    uint32_t next = 1;
    for (uint32_t i = 0; i < to->zoneCount; ++i) {
        PackMapZoneV15& zone = to->zoneArray[i];
        uint32_t v[4];
        std::memcpy(v, zone.vertRect, sizeof(v));
        const BpRect rect = {x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[0]),
                             y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[1]),
                             x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[2]),
                             y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[3])};
        if (MathRectIsEmpty(rect)) {
            batch->Commit();
            broadphase->Destroy();
            return MapUpgradeRefuse(context, MAP_CHUNK_ZON2);
        }
        zone.broadId = static_cast<uint16_t>(next++);
        batch->AddBox(zone.broadId, rect);
    }
    batch->Commit();
    TArray<uint8_t> bytes;
    broadphase->Serialize(&bytes);
    broadphase->Destroy();
    to->broadPhase.broadphaseDataCount = bytes.Count();
    to->broadPhase.broadphaseData = static_cast<uint8_t*>(heap->Alloc(bytes.Count()));
    std::memcpy(to->broadPhase.broadphaseData, bytes.begin(), bytes.Count());
    to->maxBroadId = static_cast<uint16_t>(next);
}

void MapZoneUpgradeV17(void*, const void*, void* newData, CTempHeap*) {
    ForEachLayer<PackMapZoneLayerV17<3>>(newData, [](PackMapZoneLayerV17<3>& layer) {
        SetPair(layer.hslRanges[0], 128.0f, 128.0f);
        if (layer.subModel)
            layer.subModel->zOffsets[0] = layer.subModel->zOffsets[1] = 128;
        for (uint32_t m = 0; m < layer.modelCount; ++m)
            layer.modelArray[m].zOffsets[0] = layer.modelArray[m].zOffsets[1] = 128;
    });
}

void MapZoneUpgradeV18(void*, const void*, void* newData, CTempHeap*) {
    ForEachLayer<PackMapZoneLayerV18>(newData, [](PackMapZoneLayerV18& layer) {
        SetPair(layer.hslRanges[0], 0.0f, 0.0f);
        SetPair(layer.hslRanges[1], 0.0f, 0.0f);
        SetPair(layer.hslRanges[2], 0.5f, 0.5f);
        SetPair(layer.hslRanges[3], 1.0f, 1.0f);
    });
}

void MapZoneUpgradeV20(void*, const void*, void* newData, CTempHeap*) {
    ForEachLayer<PackMapZoneLayerV20>(newData,
                                      [](PackMapZoneLayerV20& layer) { SetPair(layer.hslRanges[3], 1.0f, 1.0f); });
}
