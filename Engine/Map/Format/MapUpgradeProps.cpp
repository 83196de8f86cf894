// Upgrades of the prop chunk: levels of detail as floats in the prop's own
// scale, colours, tool layer bits, the props' broadphase, meta props and
// volumes split from the tool props, and instancing buckets.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

template <class T>
T* NewPropRecords(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    void* data = heap->AllocAligned(sizeof(T) * count, 8);
    std::memset(data, 0, sizeof(T) * count);
    return static_cast<T*>(data);
}

// A name stored in the chunk, copied out (its characters need not be
// aligned); long names are cut.
struct CPropName {
    char16_t text[128] = {};
    explicit CPropName(const char16_t* name) {
        const char* bytes = reinterpret_cast<const char*>(name);
        for (size_t i = 0; bytes && i + 1 < sizeof(text) / sizeof(text[0]); ++i) {
            std::memcpy(&text[i], bytes + i * sizeof(char16_t), sizeof(char16_t));
            if (!text[i])
                break;
        }
    }
};

float PropLodFromWord(uint16_t value) { return static_cast<float>(value) / 65536.0f; }

template <class Old, class New>
void ConvertLods(const Old* from, New* to, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t lod1 = from[i].lod1;
        const float lod2 = PropLodFromWord(from[i].lod2);
        to[i].lod2 = lod2;
        to[i].lod1 = lod1 == MAP_PROP_LOD_MARKER ? (lod2 != 0 ? std::min(2.0f * lod2, 0.75f) : 0.0f)
                                                 : PropLodFromWord(lod1);
    }
}

template <class Prop>
void ScaleLods(Prop* props, uint32_t count, const char16_t* mapName) {
    for (uint32_t i = 0; i < count; ++i) {
        Prop& prop = props[i];
        const float scale = prop.scale;
        if (!(scale >= 0.05f)) {
            const CPropName file(prop.filename);
            const CPropName map(mapName);
            LogPrintfA(LOG_DEBUG, "Prop %S has scale less than 5%%! Referenced by %S", file.text, map.text);
            continue;
        }
        prop.lod1 = prop.lod1 / scale;
        prop.lod2 = prop.lod2 / scale;
        if (prop.lod1 != 0 || prop.lod2 != 0)
            prop.flags = prop.flags | MAP_PROP_FLAG_SCALED_LOD;
    }
}

// Colours read as stored: all zero becomes neutral grey, grey without
// alpha gains it.
uint32_t FixPropColor(uint32_t color) {
    if (color == 0)
        return MAP_PROP_COLOR_NEUTRAL;
    if (color == 0x00808080)
        return MAP_PROP_COLOR_NEUTRAL;
    return color;
}

const char16_t* PropMapName(void* context) {
    auto* upgrade = static_cast<MapUpgradeContext*>(context);
    return upgrade ? upgrade->mapName : nullptr;
}

void StorePropBroadphase(IBroadphase* broadphase, PackMapPropBroadphase* out, CTempHeap* heap) {
    TArray<uint8_t> bytes;
    broadphase->Serialize(&bytes);
    out->broadphaseDataCount = bytes.Count();
    out->broadphaseData = static_cast<uint8_t*>(heap->Alloc(bytes.Count()));
    std::memcpy(out->broadphaseData, bytes.begin(), bytes.Count());
}

}  // namespace

// 16-bit levels of detail become fractions; a marked first one is twice
// the second, at most 0.75.
void MapPropUpgradeV6(void* context, const void* oldData, void* newData, CTempHeap*) {
    const auto* from = static_cast<const PackMapPropV3<PackMapPropObjV3>*>(oldData);
    auto* to = static_cast<PackMapPropV3<PackMapPropObjV6>*>(newData);
    if (from->propCount != to->propCount || from->propAnimCount != to->propAnimCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);
    ConvertLods(from->propArray, to->propArray, to->propCount);
    ConvertLods(from->propAnimArray, to->propAnimArray, to->propAnimCount);
}

void MapPropUpgradeV7(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPropV3<PackMapPropObjV7>*>(newData);
    for (uint32_t i = 0; i < to->propCount; ++i)
        to->propArray[i].color = MAP_PROP_COLOR_NEUTRAL;
    for (uint32_t i = 0; i < to->propAnimCount; ++i)
        to->propAnimArray[i].color = MAP_PROP_COLOR_NEUTRAL;
}

// Levels of detail in the prop's own scale; props too small to divide by
// keep theirs and are named in the log.
void MapPropUpgradeV9(void* context, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPropV3<PackMapPropObjV7>*>(newData);
    ScaleLods(to->propArray, to->propCount, PropMapName(context));
    ScaleLods(to->propAnimArray, to->propAnimCount, PropMapName(context));
}

void MapPropUpgradeV10(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPropV3<PackMapPropObjV7>*>(newData);
    for (uint32_t i = 0; i < to->propToolCount; ++i) {
        PackMapPropObjToolV3& tool = to->propToolArray[i];
        if (tool.layerMask & 0x10000000)
            tool.layerMask = (tool.layerMask & ~0x10000000u) | 0x08000000u;
    }
}

// Ids 1, 2, ... for the props and then the animated props, each a box of
// 100 units around its position. More props than the id word holds, or a
// position that makes no box, make the chunk unreadable.
void MapPropUpgradeV11(void* context, const void*, void* newData, CTempHeap* heap) {
    auto* to = static_cast<PackMapPropV11*>(newData);
    const uint64_t total = uint64_t{to->propCount} + to->propAnimCount;
    if (total >= UINT16_MAX || total >= BP_ID_MAX)
        return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);
    IBroadphase* broadphase = BpCreateDynamic();
    CBpBatch* batch = broadphase->CreateBatch();
    batch->Reserve(static_cast<unsigned>(total), 0);
    uint32_t next = 1;
    bool valid = true;
    auto add = [&](PackMapPropObjV11* props, uint32_t count) {
        for (uint32_t i = 0; i < count && valid; ++i) {
            float p[3];
            std::memcpy(p, props[i].position, sizeof(p));
            const BpRect rect = {p[0] - 50.0f, p[1] - 50.0f, p[0] + 50.0f, p[1] + 50.0f};
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || MathRectIsEmpty(rect)) {
                valid = false;
                return;
            }
            props[i].broadId = static_cast<uint16_t>(next);
            batch->AddBox(next++, rect);
        }
    };
    add(to->propArray, to->propCount);
    add(to->propAnimArray, to->propAnimCount);
    batch->Commit();
    if (valid)
        StorePropBroadphase(broadphase, &to->broadPhase, heap);
    broadphase->Destroy();
    if (!valid)
        return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);
    to->nextBroadId = next;
}

// Tool props of the meta and volume kinds become candidates; the prop of
// the same id completes its candidate and leaves the props (and the
// broadphase). Candidates no prop completed are dropped. A guid named twice
// in one kind, or an animated prop that is a candidate, make the chunk
// unreadable.
void MapPropUpgradeV12(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PackMapPropV11*>(oldData);
    auto* to = static_cast<PackMapPropV12<PackMapPropObjV11>*>(newData);
    if (from->propCount != to->propCount || from->propAnimCount != to->propAnimCount ||
        from->propToolCount != to->propToolCount)
        return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);

    // Tool index by guid, one table per kind.
    std::unordered_map<uint64_t, uint32_t> metas, volumes;
    std::vector<PackMapPropObjToolV12> tools;
    for (uint32_t i = 0; i < from->propToolCount; ++i) {
        const PackMapPropObjToolV3& tool = from->propToolArray[i];
        const uint64_t guid = tool.guid;
        if (tool.glomType == MAP_PROP_GLOM_META || tool.glomType == MAP_PROP_GLOM_VOLUME) {
            auto& table = tool.glomType == MAP_PROP_GLOM_META ? metas : volumes;
            if (!table.emplace(guid, i).second)
                return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);
        } else {
            tools.push_back({guid, tool.layerMask, tool.glomType});
        }
    }
    for (uint32_t i = 0; i < from->propAnimCount; ++i) {
        const uint64_t guid = from->propAnimArray[i].guid;
        if (metas.count(guid) || volumes.count(guid))
            return MapUpgradeRefuse(context, MAP_CHUNK_PRP2);
    }

    // The prop that completes each candidate, by tool index.
    std::vector<int64_t> completedBy(from->propToolCount, -1);
    std::vector<uint16_t> movedIds;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < to->propCount; ++i) {
        const PackMapPropObjV11& prop = to->propArray[i];
        const uint64_t guid = prop.guid;
        const auto meta = metas.find(guid);
        const auto volume = volumes.find(guid);
        if (meta == metas.end() && volume == volumes.end()) {
            if (kept != i)
                std::memmove(&to->propArray[kept], &to->propArray[i], sizeof(PackMapPropObjV11));
            ++kept;
            continue;
        }
        if (meta != metas.end())
            completedBy[meta->second] = i;
        if (volume != volumes.end())
            completedBy[volume->second] = i;
        movedIds.push_back(prop.broadId);
    }

    // Candidates in the order of the tool props that named them; the moved
    // props are read from the old data (the new array is compacted).
    std::vector<PackMapPropObjMeta<PackMapPropObjV11>> newMetas;
    std::vector<PackMapPropObjVolumeV12> newVolumes;
    for (uint32_t t = 0; t < from->propToolCount; ++t) {
        if (completedBy[t] < 0)
            continue;
        const PackMapPropObjToolV3& tool = from->propToolArray[t];
        const PackMapPropObjV11& prop = from->propArray[completedBy[t]];
        if (tool.glomType == MAP_PROP_GLOM_META) {
            PackMapPropObjMeta<PackMapPropObjV11> meta = {};
            std::memcpy(&meta.prop, &prop, sizeof(prop));
            meta.layerMask = tool.layerMask;
            meta.glomType = tool.glomType;
            meta.parent = tool.glomTargetId;
            std::memcpy(meta.glomOrigin, tool.glomOrigin, sizeof(meta.glomOrigin));
            newMetas.push_back(meta);
        } else {
            PackMapPropObjVolumeV12 volume = {};
            volume.guid = tool.guid;
            volume.layerMask = tool.layerMask;
            volume.glomType = tool.glomType;
            std::memcpy(volume.glomClipScale, tool.glomClipScale, sizeof(volume.glomClipScale));
            std::memcpy(volume.position, prop.position, sizeof(volume.position));
            std::memcpy(volume.rotation, prop.rotation, sizeof(volume.rotation));
            volume.scale = prop.scale;
            newVolumes.push_back(volume);
        }
    }

    to->propCount = kept;
    to->propToolCount = static_cast<uint32_t>(tools.size());
    to->propToolArray = NewPropRecords<PackMapPropObjToolV12>(heap, to->propToolCount);
    if (!tools.empty())
        std::memcpy(to->propToolArray, tools.data(), tools.size() * sizeof(tools[0]));
    to->propMetaCount = static_cast<uint32_t>(newMetas.size());
    to->propMetaArray = NewPropRecords<PackMapPropObjMeta<PackMapPropObjV11>>(heap, to->propMetaCount);
    if (!newMetas.empty())
        std::memcpy(to->propMetaArray, newMetas.data(), newMetas.size() * sizeof(newMetas[0]));
    to->propVolumeCount = static_cast<uint32_t>(newVolumes.size());
    to->propVolumeArray = NewPropRecords<PackMapPropObjVolumeV12>(heap, to->propVolumeCount);
    if (!newVolumes.empty())
        std::memcpy(to->propVolumeArray, newVolumes.data(), newVolumes.size() * sizeof(newVolumes[0]));

    // The old broadphase without the moved props; ids it does not hold
    // have nothing to remove.
    IBroadphase* broadphase = BpCreateDynamic(from->broadPhase.broadphaseDataCount, from->broadPhase.broadphaseData);
    CBpBatch* batch = broadphase->CreateBatch();
    for (const uint16_t id : movedIds)
        if (id && broadphase->IsBox(id))
            batch->RemoveBox(id);
    batch->Commit();
    StorePropBroadphase(broadphase, &to->broadPhase, heap);
    broadphase->Destroy();
    to->nextBroadId = from->nextBroadId;
}

void MapPropUpgradeV14(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPropV12<PackMapPropObjV14>*>(newData);
    for (uint32_t i = 0; i < to->propCount; ++i)
        to->propArray[i].bucketId = MAP_PROP_NO_BUCKET;
    for (uint32_t i = 0; i < to->propMetaCount; ++i)
        to->propMetaArray[i].prop.bucketId = MAP_PROP_NO_BUCKET;
    for (uint32_t i = 0; i < to->propAnimCount; ++i)
        to->propAnimArray[i].bucketId = MAP_PROP_NO_BUCKET;
}

void MapPropUpgradeV17(void*, const void*, void* newData, CTempHeap*) {
    auto* to = static_cast<PackMapPropV15*>(newData);
    for (uint32_t i = 0; i < to->propCount; ++i)
        to->propArray[i].color = FixPropColor(to->propArray[i].color);
    for (uint32_t i = 0; i < to->propMetaCount; ++i)
        to->propMetaArray[i].prop.color = FixPropColor(to->propMetaArray[i].prop.color);
    for (uint32_t i = 0; i < to->propAnimCount; ++i)
        to->propAnimArray[i].color = FixPropColor(to->propAnimArray[i].color);
    for (uint32_t i = 0; i < to->propInstanceCount; ++i)
        to->propInstanceArray[i].color = FixPropColor(to->propInstanceArray[i].color);
}
