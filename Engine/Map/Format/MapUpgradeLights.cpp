// Upgrades of the light chunk.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

template <class T>
T* NewRecords(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    // Aligned: the step and the reader after it access the records' fields.
    void* data = heap->AllocAligned(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T));
    std::memset(data, 0, sizeof(T) * count);
    return static_cast<T*>(data);
}

// Three floats; records are packed, so no reference binds to them.
void Copy3(void* to, const void* from) { std::memcpy(to, from, 3 * sizeof(float)); }

// The box of an entry: its first light's position, grown by that light's
// far distance in x and y.
bool EntryRect(const PackMapLightEntryV11& entry, BpRect* rect) {
    if (!entry.lightCount)
        return false;
    const PackMapLightV4& light = entry.lightList[0];
    *rect = {light.position[0] - light.farDistance, light.position[1] - light.farDistance,
             light.position[0] + light.farDistance, light.position[1] + light.farDistance};
    return !MathRectIsEmpty(*rect);
}

bool VolumeRect(const PackMapLightVolumeV11& volume, BpRect* rect) {
    *rect = {volume.position[0] - volume.extents[0], volume.position[1] - volume.extents[1],
             volume.position[0] + volume.extents[0], volume.position[1] + volume.extents[1]};
    return !MathRectIsEmpty(*rect);
}

// A name stored in the chunk, copied out (its characters need not be
// aligned); long names are cut.
struct CLightName {
    char16_t text[128] = {};
    explicit CLightName(const char16_t* name) {
        const char* bytes = reinterpret_cast<const char*>(name);
        for (size_t i = 0; bytes && i + 1 < sizeof(text) / sizeof(text[0]); ++i) {
            std::memcpy(&text[i], bytes + i * sizeof(char16_t), sizeof(char16_t));
            if (!text[i])
                break;
        }
    }
};

}  // namespace

// Every light becomes a group of two copies of itself.
void MapLightUpgradeV2(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV1*>(oldData);
    auto* to = static_cast<PackMapLightsV2*>(newData);
    to->groupCount = from->lightCount;
    to->groups = NewRecords<PackMapLightGroupV2>(heap, from->lightCount);
    for (uint32_t i = 0; i < from->lightCount; ++i) {
        PackMapLightGroupV2& group = to->groups[i];
        group.lightCount = 2;
        group.lightList = NewRecords<PackMapLightV1>(heap, 2);
        group.lightList[0] = group.lightList[1] = from->lightArray[i];
        group.flags = 0;
    }
}

// Every group becomes an entry with one steady curve.
void MapLightUpgradeV3(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV2*>(oldData);
    auto* to = static_cast<PackMapLightsV3*>(newData);
    to->lightCount = from->groupCount;
    to->lights = NewRecords<PackMapLightEntryV3>(heap, from->groupCount);
    for (uint32_t i = 0; i < from->groupCount; ++i) {
        const PackMapLightGroupV2& group = from->groups[i];
        PackMapLightEntryV3& entry = to->lights[i];
        entry.lightCount = group.lightCount;
        entry.lightList = NewRecords<PackMapLightV1>(heap, group.lightCount);
        for (uint32_t l = 0; l < group.lightCount; ++l)
            entry.lightList[l] = group.lightList[l];
        entry.curveCount = 1;
        entry.curves = NewRecords<PackMapLightCurveV3>(heap, 1);
        entry.curves[0] = {0, 0, 0, 1.0f, 0};
    }
}

// Entries take ids 1, 2, ...; curves an offset of 0, an amplitude of 1 and
// their type as one bit. A type past the last bit makes the chunk unreadable.
void MapLightUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV3*>(oldData);
    auto* to = static_cast<PackMapLightsV4*>(newData);
    to->lightCount = from->lightCount;
    to->lights = NewRecords<PackMapLightEntryV4>(heap, from->lightCount);
    for (uint32_t i = 0; i < from->lightCount; ++i) {
        const PackMapLightEntryV3& old = from->lights[i];
        PackMapLightEntryV4& entry = to->lights[i];
        entry.guid = i + 1;
        entry.lightCount = old.lightCount;
        entry.lightList = NewRecords<PackMapLightV4>(heap, old.lightCount);
        for (uint32_t l = 0; l < old.lightCount; ++l) {
            const PackMapLightV1& light = old.lightList[l];
            PackMapLightV4& to4 = entry.lightList[l];
            Copy3(to4.position, light.position);
            std::memcpy(to4.color, light.color, sizeof(to4.color));
            to4.intensity = light.intensity;
            to4.nearDistance = light.nearDistance;
            to4.farDistance = light.farDistance;
            to4.flags = light.flags;
        }
        entry.curveCount = old.curveCount;
        entry.curves = NewRecords<PackMapLightCurveV4>(heap, old.curveCount);
        for (uint32_t c = 0; c < old.curveCount; ++c) {
            const PackMapLightCurveV3& curve = old.curves[c];
            if (curve.curveType >= MAP_LIGHT_CURVE_TYPES)
                return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
            entry.curves[c] = {curve.gust, curve.gustFreq, curve.noise, curve.phase, 0.0f, 1.0f,
                               uint32_t{1} << curve.curveType};
        }
    }
}

// Every entry becomes a point-light entry; no spot lights.
void MapLightUpgradeV5(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV4*>(oldData);
    auto* to = static_cast<PackMapLightsV5*>(newData);
    to->pointLightCount = from->lightCount;
    to->pointLights = NewRecords<PackMapLightEntryV4>(heap, from->lightCount);
    for (uint32_t i = 0; i < from->lightCount; ++i) {
        const PackMapLightEntryV4& old = from->lights[i];
        PackMapLightEntryV4& entry = to->pointLights[i];
        entry = old;
        entry.lightList = NewRecords<PackMapLightV4>(heap, old.lightCount);
        for (uint32_t l = 0; l < old.lightCount; ++l) {
            entry.lightList[l] = old.lightList[l];
            entry.lightList[l].flags |= MAP_LIGHT_FLAG_POINT;
        }
        entry.curves = NewRecords<PackMapLightCurveV4>(heap, old.curveCount);
        for (uint32_t c = 0; c < old.curveCount; ++c)
            entry.curves[c] = old.curves[c];
    }
    to->spotLightCount = 0;
    to->spotLights = nullptr;
}

// The flood point: the box centre in x and y, three quarters up in z.
void MapLightUpgradeV8(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapLightsV8*>(newData);
    for (uint32_t i = 0; i < to->volumeLightCount; ++i) {
        PackMapLightVolumeV8& volume = to->volumeLights[i];
        const float* lo = volume.minExt;
        const float* hi = volume.maxExt;
        volume.floodPoint[0] = (lo[0] + hi[0]) / 2;
        volume.floodPoint[1] = (lo[1] + hi[1]) / 2;
        volume.floodPoint[2] = (hi[2] + (lo[2] + hi[2]) / 2) / 2;
    }
}

// Volumes: the box becomes its centre and extents, unrotated.
void MapLightUpgradeV9(void* context, const void* oldData, void* newData, CTempHeap*) {
    const auto* from = static_cast<const PackMapLightsV8*>(oldData);
    auto* to = static_cast<PackMapLightsV9*>(newData);
    if (from->volumeLightCount != to->volumeLightCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < to->volumeLightCount; ++i) {
        const PackMapLightVolumeV8& old = from->volumeLights[i];
        auto& volume = to->volumeLights[i];
        for (int axis = 0; axis < 3; ++axis) {
            volume.position[axis] = (old.minExt[axis] + old.maxExt[axis]) / 2;
            volume.extents[axis] = old.maxExt[axis] - volume.position[axis];
            volume.rotation[axis] = 0;
        }
    }
}

// Volumes hold four images, each with two dimensions; the fourth is empty.
// A volume without exactly three images makes the chunk unreadable.
void MapLightUpgradeV10(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV9*>(oldData);
    auto* to = static_cast<PackMapLightsV10*>(newData);
    if (from->volumeLightCount != to->volumeLightCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < to->volumeLightCount; ++i) {
        const auto& old = from->volumeLights[i];
        auto& volume = to->volumeLights[i];
        if (old.imageCount != MAP_LIGHT_VOLUME_IMAGES - 1)
            return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
        volume.imageCount = MAP_LIGHT_VOLUME_IMAGES;
        volume.images = NewRecords<PackMapLightImageV10>(heap, MAP_LIGHT_VOLUME_IMAGES);
        for (uint32_t m = 0; m < MAP_LIGHT_VOLUME_IMAGES - 1; ++m)
            volume.images[m].dims[0] = volume.images[m].dims[1] = old.images[m].dims;
    }
}

// Ids 1, 2, ... for the point entries, then the spot entries, then the
// volumes. An entry without lights or a light or volume that covers no area
// makes the chunk unreadable.
void MapLightUpgradeBroadphase(void* context, const void*, void* newData, CTempHeap* heap) {
    auto* to = static_cast<PackMapLightsV11*>(newData);
    const uint64_t total = uint64_t{to->pointLightCount} + to->spotLightCount + to->volumeLightCount;
    if (total >= BP_ID_MAX)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    IBroadphase* broadphase = BpCreateDynamic();
    CBpBatch* batch = broadphase->CreateBatch();
    batch->Reserve(static_cast<unsigned>(total), 0);
    uint32_t next = 1;
    bool sound = true;
    BpRect rect;
    for (PackMapLightEntryV11* entries : {to->pointLights, to->spotLights}) {
        const uint32_t count = entries == to->pointLights ? to->pointLightCount : to->spotLightCount;
        for (uint32_t i = 0; sound && i < count; ++i) {
            sound = EntryRect(entries[i], &rect);
            if (sound) {
                entries[i].broadId = next++;
                batch->AddBox(entries[i].broadId, rect);
            }
        }
    }
    for (uint32_t i = 0; sound && i < to->volumeLightCount; ++i) {
        sound = VolumeRect(to->volumeLights[i], &rect);
        if (sound) {
            to->volumeLights[i].broadId = next++;
            batch->AddBox(to->volumeLights[i].broadId, rect);
        }
    }
    batch->Commit();
    if (!sound) {
        broadphase->Destroy();
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    }
    TArray<uint8_t> bytes;
    broadphase->Serialize(&bytes);
    broadphase->Destroy();
    to->broadPhase.broadphaseDataCount = bytes.Count();
    to->broadPhase.broadphaseData = static_cast<uint8_t*>(heap->Alloc(bytes.Count()));
    std::memcpy(to->broadPhase.broadphaseData, bytes.begin(), bytes.Count());
    to->maxBroadId = next;
}

// Every volume keeps one flood point: its old one when inside its box (faces
// included), else its centre, with a log line.
void MapLightUpgradeV13(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV11*>(oldData);
    auto* to = static_cast<PackMapLightsV13*>(newData);
    if (from->volumeLightCount != to->volumeLightCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < to->volumeLightCount; ++i) {
        const PackMapLightVolumeV11& old = from->volumeLights[i];
        PackMapLightVolumeV13& volume = to->volumeLights[i];
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis)
            inside &= old.floodPoint[axis] >= volume.position[axis] - volume.extents[axis] &&
                      old.floodPoint[axis] <= volume.position[axis] + volume.extents[axis];
        volume.floodPointCount = 1;
        volume.floodPoints = NewRecords<float[3]>(heap, 1);
        if (inside) {
            Copy3(volume.floodPoints[0], old.floodPoint);
        } else {
            const CLightName name(volume.name);
            LogPrintfA(LOG_ERROR, "Light volume '%S' owns a flood point outside of its volume", name.text);
            Copy3(volume.floodPoints[0], volume.position);
        }
    }
}

// A portal light's fade values become two equal records.
void MapLightUpgradeV15(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV13*>(oldData);
    auto* to = static_cast<PackMapLightsV15*>(newData);
    if (from->portalLightCount != to->portalLightCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < to->portalLightCount; ++i) {
        const PackMapLightPortalV5& old = from->portalLights[i];
        PackMapLightPortalV15& portal = to->portalLights[i];
        portal.portalDataCount = 2;
        portal.portalData = NewRecords<PackMapLightPortalDataV15>(heap, 2);
        portal.portalData[0] = portal.portalData[1] = {old.fadeCamera, old.fadeLight, old.lighten, old.darken};
    }
}

// Guids widen to 64 bits and broadphase ids narrow to 16; entries keep
// their lights (spot lights point along x with no textures), volumes are
// lit fully by day and by night with images of format "888 ", and portals
// and volumes, which had no guid, are numbered after the highest one.
void MapLightUpgradeV17(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapLightsV15*>(oldData);
    auto* to = static_cast<PackMapLights*>(newData);
    if (from->pointLightCount != to->pointLightCount || from->spotLightCount != to->spotLightCount ||
        from->volumeLightCount != to->volumeLightCount || from->portalLightCount != to->portalLightCount ||
        from->maxBroadId > 0xFFFF)
        return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    uint64_t nextGuid = 1;
    auto entries = [&](const PackMapLightEntryV11* old, auto* entry, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            using Light = std::remove_pointer_t<decltype(entry[i].lights)>;
            entry[i].guid = old[i].guid;
            nextGuid = old[i].guid >= nextGuid ? uint64_t{old[i].guid} + 1 : nextGuid;
            entry[i].broadId = static_cast<uint16_t>(old[i].broadId);
            entry[i].lightCount = old[i].lightCount;
            entry[i].lights = NewRecords<Light>(heap, old[i].lightCount);
            for (uint32_t l = 0; l < old[i].lightCount; ++l) {
                std::memcpy(&entry[i].lights[l], &old[i].lightList[l], sizeof(PackMapLightV4));
                if constexpr (sizeof(Light) != sizeof(PackMapLightV4)) {
                    const float x[3] = {1.0f, 0.0f, 0.0f};
                    Copy3(entry[i].lights[l].direction, x);
                }
            }
        }
    };
    for (uint32_t i = 0; i < from->pointLightCount; ++i)
        if (from->pointLights[i].broadId > 0xFFFF)
            return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < from->spotLightCount; ++i)
        if (from->spotLights[i].broadId > 0xFFFF)
            return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    for (uint32_t i = 0; i < from->volumeLightCount; ++i)
        if (from->volumeLights[i].broadId > 0xFFFF)
            return MapUpgradeRefuse(context, MAP_CHUNK_LGHT);
    entries(from->pointLights, to->pointLights, to->pointLightCount);
    entries(from->spotLights, to->spotLights, to->spotLightCount);
    // Point and spot entries were numbered apart: a spot entry whose guid a
    // point entry has takes a new one, so that both stay.
    TArray<uint64_t> taken;
    for (uint32_t i = 0; i < to->pointLightCount; ++i) {
        const uint64_t guid = to->pointLights[i].guid;  // records are packed: read by value
        taken.Add(guid);
    }
    std::sort(taken.begin(), taken.end());
    for (uint32_t i = 0; i < to->spotLightCount; ++i) {
        const uint64_t guid = to->spotLights[i].guid;
        if (std::binary_search(taken.begin(), taken.end(), guid))
            to->spotLights[i].guid = nextGuid++;
    }
    for (uint32_t i = 0; i < to->volumeLightCount; ++i) {
        PackMapVolumeLight& volume = to->volumeLights[i];
        volume.guid = nextGuid++;
        volume.broadId = static_cast<uint16_t>(from->volumeLights[i].broadId);
        volume.intensities[0] = volume.intensities[1] = 1.0f;
        for (uint32_t m = 0; m < volume.imageCount; ++m)
            volume.images[m].format = PackFourCC("888 ");
    }
    for (uint32_t i = 0; i < to->portalLightCount; ++i)
        to->portalLights[i].guid = nextGuid++;
    to->maxBroadId = static_cast<uint16_t>(from->maxBroadId);
}
