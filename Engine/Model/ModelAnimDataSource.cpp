// The model as its animation controls see it: bones of visibility tracks
// (the effect lookups are in ModelEffectChannels.cpp).

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

// Resolves the bone tokens of an animation's visibility tracks to bone indices once per key and
// keeps the result on the model. A known key gets its cached indices back and only has its track
// pointer replaced, so tokens are not looked up again.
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

// Starts the walk over UV animations: ~0u is passed as the index to continue after.
int32_t CModel::GetUVAnim(uint64_t submodelKey, uint32_t* uvAnim, uint32_t* textureInput) {
    return GetNextUVAnim(submodelKey, ~0u, uvAnim, textureInput);
}
