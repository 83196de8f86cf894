// The model as its animation controls see it: bones of visibility tracks,
// and the effect lookups, which answer for a model without effects until the
// effect component exists.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

const int32_t* CModel::GetVisTrackBones(uint64_t key, uint32_t trackCount, const ModelVisTrackDataV33* tracks) {
    if (trackCount == 0)
        return nullptr;
    for (VisTrackMap* map : m_visTrackMaps) {
        if (map->key != key)
            continue;
        ASSERTMSG(map->trackCount == trackCount, "data->trackCount == visTrackCount");
        map->tracks = tracks;
        return map->bones.Data();
    }
    auto* map = MemNew<VisTrackMap>(MemCategoryGetModelGranny());
    map->key = key;
    map->trackCount = trackCount;
    map->tracks = tracks;
    map->bones.SetCount(trackCount);
    for (uint32_t i = 0; i < trackCount; ++i)
        map->bones[i] = GetBoneIndexByToken(tracks[i].boneToken);
    m_visTrackMaps.Add(map);
    return map->bones.Data();
}

int32_t CModel::GetUVAnim(uint64_t submodelKey, uint32_t* uvAnim, uint32_t* textureInput) {
    return GetNextUVAnim(submodelKey, ~0u, uvAnim, textureInput);
}

// The model keeps no texture-animation bindings yet: nothing matches.
int32_t CModel::GetNextUVAnim(uint64_t, uint32_t after, uint32_t* uvAnim, uint32_t* textureInput) {
    ASSERTMSG(after == ~0u, "index == (unsigned)-1 || index < m_submodelToUVAnim.Count()");
    *uvAnim = *textureInput = ~0u;
    return -1;
}

int32_t CModel::GetNextStreak(uint32_t, uint64_t) {
    ASSERTMSG(HasStreaks(), "m_effectc && \"User of GetNextStreak must check HasStreaks first\"");
    return -1;
}

int32_t CModel::GetNextStreakAnchor(uint32_t, uint32_t, uint64_t) {
    ASSERTMSG(HasStreaks(), "m_effectc && \"User of GetNextStreakAnchor must check HasStreaks first\"");
    return -1;
}

void CModel::GetCloudAndEmitter(uint64_t, int32_t* cloud, int32_t* emitter) {
    ASSERTMSG(HasClouds(), "m_effectc && \"User of GetCloudAndEmitter must check HasClouds first\"");
    *cloud = *emitter = -1;
}

void CModel::GetLightningAndBolt(uint64_t, int32_t* lightning, int32_t* bolt) {
    ASSERTMSG(HasLightning(), "m_effectc && \"User of GetLightningAndBolt must check HasLightning first\"");
    *lightning = *bolt = -1;
}
