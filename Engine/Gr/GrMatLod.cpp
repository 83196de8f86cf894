/*
 * Gathers the distinct texture LOD ids of a list of materials and stores them in the caller's
 * array, over an earlier block of the same size or at the end, and returns how much the number of
 * ids changed.
 */
#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTex2d.h"

int32_t GrMaterialCollectTextureLodIds(uint32_t materialCount, GrMaterial* const* materials, uint32_t previousCount,
                                       uint32_t startIndex, bool overwrite, TArray<int32_t>* destIdArray) {
    ASSERTMSG(destIdArray, "destIdArray");
    ASSERTMSG(materialCount, "materialCount");
    TArray<int32_t> found;
    for (uint32_t m = 0; m < materialCount; ++m) {
        const CGrTextureSet* set = materials[m] ? materials[m]->m_textureSet : nullptr;
        if (!set)
            continue;
        for (GrTexture* texture : set->m_textures) {
            // A null texture takes the same way out as one without a LOD id.
            const int32_t id = texture ? GrTex2dGetLodId(texture) : TEXTURE_INVALID_LOD_ID;
            if (id == TEXTURE_INVALID_LOD_ID)
                continue;
            bool seen = false;
            for (int32_t have : found)
                seen |= have == id;
            if (!seen)
                found.Add(id);
        }
    }
    const uint32_t count = found.Count();
    if (count) {
        // Writing in place needs a block of equal size: 3 ids found over a previousCount of 3
        // replace it and the result is 0.
        if (overwrite && count == previousCount) {
            ASSERTMSG(startIndex + count <= destIdArray->Count(), "startIndex + count <= m_count");
            for (uint32_t i = 0; i < count; ++i)
                (*destIdArray)[startIndex + i] = found[i];
        } else {
            for (int32_t id : found)
                destIdArray->Add(id);
        }
    }
    // Signed, so that a shrinking set shows: 3 found after 5 gives -2.
    return static_cast<int32_t>(count) - static_cast<int32_t>(previousCount);
}
