#pragma once
// The upgrades of old map chunk versions. The pack reader re-lays a chunk
// from version v - 1 into version v's layout (fields of the same name and
// type carry over, others are zero) and then calls version v's upgrade with
// the old and the new data; what an upgrade allocates comes from the heap
// and becomes part of the chunk.
//
// Old data whose counts or indices do not fit together makes the upgrade
// refuse the chunk: MapPrepareChunks deletes it after the pass (with a log
// line), so its module finds it missing, as it would a retired version.

#include <cstdint>

class CTempHeap;
class IPackFile;

struct MapUpgradeContext {
    static constexpr unsigned REFUSED_MAX = 16;

    unsigned mapType;
    IPackFile* pack;
    const char16_t* mapName;
    uint32_t refused[REFUSED_MAX];  // chunk codes, in the order refused
    unsigned refusedCount;
};

// Marks the chunk for deletion after the upgrade pass (context may be null:
// an upgrade run without a map has nobody to tell).
void MapUpgradeRefuse(void* context, uint32_t code);
bool MapUpgradeIsRefused(const MapUpgradeContext& context, uint32_t code);

// 'area'
void MapAreaUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapAreaUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap);

// 'trn'
void MapTerrainUpgradeV11(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapTerrainUpgradeV12(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapTerrainUpgradeV13(void* context, const void* oldData, void* newData, CTempHeap* heap);

// 'dcal', 'cube', 'shor', 'nvms' (and the chunk record of a navigation mesh)
void MapDecalUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapDecalUpgradeV7(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapDecalUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapCubeUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapCubeUpgradeV2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapShoreUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapNavMeshChunkUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapNavMeshUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'havk', 'phys', 'pnvm', 'shad'
void MapCollideUpgradeV8(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapCollideUpgradeV13(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapCollideUpgradeV14(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPhysicsUpgradeZero(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPhysicsUpgradeV2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPhysicsUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPhysicsNavMeshUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapShadowUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'zon2' (one broadphase rebuild serves versions 15 and 16)
void MapZoneUpgradeBroadphase(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapZoneUpgradeV17(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapZoneUpgradeV18(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapZoneUpgradeV20(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'lght' (one broadphase rebuild serves versions 11 and 12)
void MapLightUpgradeV2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV5(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV8(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV10(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeBroadphase(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV13(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV15(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapLightUpgradeV17(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'trni'
void MapTerrainImageUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'prp2' (one broadphase rebuild at 11)
void MapPropUpgradeV6(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV7(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV10(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV11(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV12(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV14(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapPropUpgradeV17(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'audi', 'rive'
void MapAudioUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapAudioUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapRiverUpgradeV5(void* context, const void* oldData, void* newData, CTempHeap* heap);
// 'env' (versions before 64 are no longer read)
void MapEnvUpgradeV65(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapEnvUpgradeV66(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapEnvUpgradeV68(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapEnvUpgradeV70(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapEnvUpgradeV71(void* context, const void* oldData, void* newData, CTempHeap* heap);
void MapEnvUpgradeV75(void* context, const void* oldData, void* newData, CTempHeap* heap);
// Steps that are the schema conversion alone.
void MapUpgradeNothing(void* context, const void* oldData, void* newData, CTempHeap* heap);
