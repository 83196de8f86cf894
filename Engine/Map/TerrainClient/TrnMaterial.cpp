/*
 * Keeps one material record per terrain chunk, each with high-detail, low-detail and fader
 * sub-materials, plus the constants and textures they share. Sub-materials name shared entries by
 * 32-bit key and hold one reference per listed key; the last release deletes the entry. Create
 * must size the grid before Load fills it from the pack. Later, Request starts the texture work
 * for a chunk, CreateMaterials builds its render materials and ApplyConstants sets its values on a
 * model. Rendering goes through the map hooks, which are tested before use because a hook may be
 * absent.
 */
#include "Engine/Map/TerrainClient/TrnMaterial.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/TerrainClient/TrnChunkGeo.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr unsigned TRN_MTL_NAME_CHARS = 260;

// A packed array entry of the file, read where it may be unaligned.
uint32_t TrnMtlIndexAt(const uint32_t* array, unsigned i) {
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(array) + size_t{i} * sizeof(uint32_t), sizeof(value));
    return value;
}

// Accepts a null handle and does nothing without the hook, so callers release their handles
// untested.
void TrnMtlRelease(void* handle) {
    if (handle && MapHooksGet().terrainHandleRelease) MapHooksGet().terrainHandleRelease(handle);
}

}  // namespace

CTrnMaterialMgr::~CTrnMaterialMgr() {
    // Sub-materials go first because they hold the references: releasing them empties both tables,
    // which the asserts below rely on.
    for (TrnMaterial& mtl : m_mtls) {
        for (TrnSubMaterial& sub : mtl.sub) ClearSubMaterial(&sub);
    }
    m_mtls.Clear();
    // Every constant and texture belongs to a sub-material.
    ASSERTMSG(!m_textures.Count(), "!m_textures.Head()");
    ASSERTMSG(!m_constants.Count(), "!m_constants.Head()");
    TrnMtlRelease(m_image);
}

void CTrnMaterialMgr::Create(Coord2u vertDims) {
    // A chunk covers 32 vertices a side and a remainder is dropped: 128 x 96 vertices give 4 x 3
    // chunks, 12 materials.
    m_gridDims = {vertDims.x / 32, vertDims.y / 32};
    m_mtls.SetCount(m_gridDims.x * m_gridDims.y);
    for (unsigned y = 0; y < m_gridDims.y; ++y) {
        for (unsigned x = 0; x < m_gridDims.x; ++x) m_mtls[y * m_gridDims.x + x].coord = {x, y};
    }
}

unsigned CTrnMaterialMgr::ChunkIndex(Coord2u coord) const {
    ASSERTMSG(coord.x < m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERTMSG(coord.y < m_gridDims.y, "coord.y < m_gridDims.y");
    // Row by row, the order in which Create lays out the records: in a grid 4 wide, chunk (1, 2)
    // is index 2 * 4 + 1 = 9.
    return coord.y * m_gridDims.x + coord.x;
}

uint8_t CTrnMaterialMgr::GetTiling(Coord2u coord, unsigned uvSet) const {
    ASSERTMSG(uvSet < MAP_TRN_UV_SETS, "uvSet < MAP_TRN_UV_SETS");
    return Mtl(coord).tiling[uvSet];
}

void CTrnMaterialMgr::SetTiling(Coord2u coord, unsigned uvSet, uint8_t tiling) {
    ASSERTMSG(uvSet < MAP_TRN_UV_SETS, "uvSet < MAP_TRN_UV_SETS");
    m_mtls[ChunkIndex(coord)].tiling[uvSet] = tiling;
}

uint32_t CTrnMaterialMgr::GetFlags(Coord2u coord, bool highDetail) const {
    // A sub-material that was cleared or refused on loading answers TRN_DEFAULT_FVF.
    return Mtl(coord).sub[highDetail ? TRN_MTL_HIGH : TRN_MTL_LOW].flags;
}

const TrnMtlTexture* CTrnMaterialMgr::FindTexture(uint32_t key) const {
    TrnMtlTexture* const* texture = m_textures.Get(key);
    return texture ? *texture : nullptr;
}

uint32_t CTrnMaterialMgr::AddConstant(const PackMapTerrainConstV14& entry) {
    // The key hashes the entry's 20 bytes: equal token and value share one constant.
    uint8_t bytes[sizeof(PackMapTerrainConstV14)];
    std::memcpy(bytes, &entry, sizeof(bytes));
    const uint32_t key = HashBytes(bytes, sizeof(bytes));
    // Indexing adds an empty slot for a new key, and the reference lets the new constant be stored
    // straight into the table.
    TrnMtlConstant*& slot = m_constants[key];
    if (!slot) {
        slot = MemNew<TrnMtlConstant>(MemCategoryGetTerrainAssets());
        slot->key = key;
        slot->token = entry.tokenName;
        std::memcpy(slot->value, entry.value, sizeof(slot->value));
    }
    // Counts every call, also when the entry existed already. The caller owes one ReleaseConstant
    // for each key it got.
    ++slot->refs;
    return key;
}

// Returns the texture's key with one reference taken for the caller, or 0 when the entry is
// refused, in which case no reference exists.
uint32_t CTrnMaterialMgr::AddTexture(const PackMapTerrainTexV14& entry) {
    char16_t name[TRN_MTL_NAME_CHARS];
    const bool isFile = PackTextLength(entry.filename) != 0;
    uint32_t key;
    if (isFile) {
        DATA_CHECK(PackTextCopy(entry.filename, name, TRN_MTL_NAME_CHARS), 0, "trn: texture file name too long");
        // The token is part of the key: the same file under the same token is shared, while under
        // another token it becomes a separate texture.
        key = StrHash(name) ^ entry.tokenName;
    } else {
        // A paged layer of -1 names no layer of the paged image.
        DATA_CHECK(entry.layer != 0xFFFFFFFFu, 0, "trn: paged texture %08x has layer -1", entry.tokenName);
        while (!m_serial || m_textures.Get(m_serial)) ++m_serial;
        key = m_serial++;
    }
    // Key 0 stands for "refused" in the loader's lists.
    DATA_CHECK(key != 0, 0, "trn: texture %08x has key 0", entry.tokenName);
    TrnMtlTexture*& slot = m_textures[key];
    if (!slot) {
        slot = MemNew<TrnMtlTexture>(MemCategoryGetTerrainAssets());
        slot->key = key;
        slot->token = entry.tokenName;
        if (isFile) {
            slot->kind = TRN_TEXTURE_KIND_FILE;
            // The extra element is the terminator, which lets Data() be passed to the hooks as a
            // plain string.
            slot->fileName.Assign(name, unsigned(StrLen(name)) + 1);
        } else {
            slot->kind = TRN_TEXTURE_KIND_PAGED;
            slot->layer = entry.layer;
            // The product is formed in 64 bits, since a large size times the numerator could
            // overflow 32 bits before the division.
            slot->size[0] = unsigned(uint64_t{entry.flags2[0]} * TRN_LAYER_SCALE_NUM / TRN_LAYER_SCALE_DEN);
            slot->size[1] = unsigned(uint64_t{entry.flags2[1]} * TRN_LAYER_SCALE_NUM / TRN_LAYER_SCALE_DEN);
        }
    }
    ++slot->refs;
    return key;
}

// Only adds to an entry that is already in the table; the key must come from AddConstant and still
// be referenced.
void CTrnMaterialMgr::RetainConstant(uint32_t key) {
    TrnMtlConstant** constant = m_constants.Get(key);
    ASSERTMSG(constant, "constant");
    ++(*constant)->refs;
}

void CTrnMaterialMgr::ReleaseConstant(uint32_t key) {
    TrnMtlConstant** slot = m_constants.Get(key);
    ASSERTMSG(slot, "constant");
    // Copied out of the slot, because the slot belongs to the table and is gone after Remove,
    // while the object still has to be deleted.
    TrnMtlConstant* constant = *slot;
    ASSERTMSG(constant->refs, "m_refCount.count");
    if (--constant->refs) return;
    m_constants.Remove(key);
    MemDelete(constant);
}

void CTrnMaterialMgr::RetainTexture(uint32_t key) {
    TrnMtlTexture** texture = m_textures.Get(key);
    ASSERTMSG(texture, "texture");
    ++(*texture)->refs;
}

void CTrnMaterialMgr::ReleaseTexture(uint32_t key) {
    TrnMtlTexture** slot = m_textures.Get(key);
    ASSERTMSG(slot, "texture");
    TrnMtlTexture* texture = *slot;
    ASSERTMSG(texture->refs, "m_refCount.count");
    if (--texture->refs) return;
    m_textures.Remove(key);
    // Gives back the handle that UseTexture created. Paged textures and files never requested have
    // none, which TrnMtlRelease accepts.
    TrnMtlRelease(texture->texture);
    MemDelete(texture);
}

void CTrnMaterialMgr::ClearSubMaterial(TrnSubMaterial* sub) {
    // A key listed twice was retained twice, so releasing once per list entry keeps the counts
    // right.
    for (uint32_t key : sub->constants) ReleaseConstant(key);
    for (uint32_t key : sub->textures) ReleaseTexture(key);
    sub->constants.Clear();
    sub->textures.Clear();
    sub->fileName.Clear();
    // Back to the default format, so that GetFlags gives a usable answer for an empty
    // sub-material.
    sub->flags = TRN_DEFAULT_FVF;
}

// Works in two passes: the first checks format, indices and name length without changing anything,
// the second retains and stores. A refused entry therefore leaves the sub-material empty, and
// CreateRenderMaterial makes nothing from it.
bool CTrnMaterialMgr::LoadSubMaterial(TrnSubMaterial* sub, const PackMapTerrainMaterialV14& entry,
                                      const TArray<uint32_t>& constKeys, const TArray<uint32_t>& texKeys,
                                      unsigned chunk) {
    ClearSubMaterial(sub);
    // Check everything first: a refused material keeps nothing of the file.
    const uint32_t flags = entry.fvf & TRN_SUBMATERIAL_FVF_MASK;
    TrnVertexFormat format;
    if (!TrnVertexFormatFromWord(flags, &format)) return false;
    for (uint32_t i = 0; i < entry.constIndexCount; ++i) {
        const uint32_t index = TrnMtlIndexAt(entry.constIndexArray, i);
        DATA_CHECK(index < constKeys.Count(), false, "trn: chunk %u: constant index %u of %u", chunk, index,
                   constKeys.Count());
    }
    for (uint32_t i = 0; i < entry.texIndexCount; ++i) {
        const uint32_t index = TrnMtlIndexAt(entry.texIndexArray, i);
        // A key of 0 is a texture that AddTexture refused. A material that uses one is refused as
        // a whole, since RetainTexture would find no entry for it.
        DATA_CHECK(index < texKeys.Count() && texKeys[index], false, "trn: chunk %u: texture index %u of %u", chunk,
                   index, texKeys.Count());
    }
    char16_t name[TRN_MTL_NAME_CHARS];
    DATA_CHECK(PackTextCopy(entry.materialFile, name, TRN_MTL_NAME_CHARS), false,
               "trn: chunk %u: material file name too long", chunk);
    sub->flags = flags;
    // An empty name leaves fileName without elements, which CreateRenderMaterial reads as no
    // material.
    if (name[0]) sub->fileName.Assign(name, unsigned(StrLen(name)) + 1);
    for (uint32_t i = 0; i < entry.constIndexCount; ++i) {
        const uint32_t key = constKeys[TrnMtlIndexAt(entry.constIndexArray, i)];
        // The sub-material takes its own reference here; the loader's reference is dropped at the
        // end of Load.
        RetainConstant(key);
        sub->constants.Add(key);
    }
    for (uint32_t i = 0; i < entry.texIndexCount; ++i) {
        const uint32_t key = texKeys[TrnMtlIndexAt(entry.texIndexArray, i)];
        RetainTexture(key);
        sub->textures.Add(key);
    }
    return true;
}

bool CTrnMaterialMgr::Load(const PackMapTerrainMaterialsV14* materials) {
    // Missing materials count as success: the chunks keep their empty sub-materials, for which
    // CreateMaterials falls back to a solid colour.
    DATA_CHECK(materials, true, "trn: no materials; every chunk is drawn with the fallback material");
    TArray<uint32_t> constKeys, texKeys;
    for (uint32_t i = 0; i < materials->constCount; ++i) {
        PackMapTerrainConstV14 entry;
        std::memcpy(&entry, &materials->constArray[i], sizeof(entry));
        // One key per file entry, in file order, because the materials refer to constants by that
        // position. The texture list below does the same and keeps a 0 for refused entries so that
        // later positions do not shift.
        constKeys.Add(AddConstant(entry));
    }
    for (uint32_t i = 0; i < materials->texFileCount; ++i) {
        PackMapTerrainTexV14 entry;
        std::memcpy(&entry, &materials->texFileArray[i], sizeof(entry));
        texKeys.Add(AddTexture(entry));
    }
    // One material per chunk in chunk order; any other count maps none of them.
    if (DATA_CHECK_OK(materials->materialCount == m_mtls.Count(), "trn: %u materials for %u chunks",
                      materials->materialCount, m_mtls.Count())) {
        for (uint32_t i = 0; i < materials->materialCount; ++i) {
            PackMapTerrrainChunkMaterialV14 entry;
            std::memcpy(&entry, &materials->materials[i], sizeof(entry));
            TrnMaterial& mtl = m_mtls[i];
            std::memcpy(mtl.tiling, entry.tiling, sizeof(mtl.tiling));
            // The UV block is optional; without it the record keeps the values it had.
            if (entry.uvData) std::memcpy(&mtl.uv, entry.uvData, sizeof(mtl.uv));
            // The result is not needed: a refused sub-material is left empty and the other two of
            // the chunk still load.
            LoadSubMaterial(&mtl.sub[TRN_MTL_HIGH], entry.hiResMaterial, constKeys, texKeys, i);
            LoadSubMaterial(&mtl.sub[TRN_MTL_LOW], entry.loResMaterial, constKeys, texKeys, i);
            LoadSubMaterial(&mtl.sub[TRN_MTL_FADER], entry.faderMaterial, constKeys, texKeys, i);
        }
    }
    // What no sub-material took goes away.
    for (uint32_t key : constKeys) ReleaseConstant(key);
    for (uint32_t key : texKeys) {
        // Refused textures hold no reference, so their zeros are passed over.
        if (key) ReleaseTexture(key);
    }

    const MapHooks& hooks = MapHooksGet();
    char16_t image[TRN_MTL_NAME_CHARS];
    if (PackTextCopy(materials->pagedImage, image, TRN_MTL_NAME_CHARS) && image[0] && hooks.pagedImageOpen) {
        // Releases the image of an earlier load before its handle is overwritten.
        TrnMtlRelease(m_image);
        m_image = hooks.pagedImageOpen(image, TRN_PAGED_IMAGE_OPTION);
    }
    // The four floats go to the shader as one constant: the mid pair in elements 0 and 1, the far
    // pair in 2 and 3.
    std::memcpy(m_fade, materials->midFade, 2 * sizeof(float));
    std::memcpy(m_fade + 2, materials->farFade, 2 * sizeof(float));
    if (hooks.setShaderConstant) hooks.setShaderConstant(TRN_FADE_CONSTANT_TOKEN, m_fade);
    return true;
}

bool CTrnMaterialMgr::ImageReady() const {
    const MapHooks& hooks = MapHooksGet();
    // No image, or no hook to ask, counts as ready. Code that goes on to use the image must
    // therefore test m_image as well, as UseTexture does.
    return !m_image || !hooks.pagedImageIsReady || hooks.pagedImageIsReady(m_image);
}

void CTrnMaterialMgr::UseTexture(TrnMtlTexture* texture) {
    const MapHooks& hooks = MapHooksGet();
    if (texture->kind == TRN_TEXTURE_KIND_FILE) {
        // Only the first use creates the texture: uses goes from 0 to 1 and the test passes; later
        // calls just count.
        if (!texture->uses++ && hooks.terrainTextureCreateFromFile) {
            texture->texture = hooks.terrainTextureCreateFromFile(texture->fileName.Data());
        }
        return;
    }
    if (m_image && ImageReady()) {
        if (hooks.pagedImageRequestLayer) {
            hooks.pagedImageRequestLayer(m_image, texture->layer, texture->size[0], texture->size[1], true);
        }
    } else {
        // Bit 0 marks a layer asked for while no image was ready, so no request went out.
        // GetRenderTexture clears it.
        texture->flags |= 1;
    }
}

// Walks the high-detail texture list only. It should run before CreateMaterials for the chunk, as
// file textures get their handle here.
void CTrnMaterialMgr::Request(Coord2u coord) {
    for (uint32_t key : Mtl(coord).sub[TRN_MTL_HIGH].textures) {
        TrnMtlTexture** texture = m_textures.Get(key);
        ASSERTMSG(texture, "texture");
        UseTexture(*texture);
    }
}

// Returns a handle that the caller must release, or null when there is none. For a file texture a
// reference is added first, so that the caller's release does not take the manager's own.
void* CTrnMaterialMgr::GetRenderTexture(TrnMtlTexture* texture) {
    const MapHooks& hooks = MapHooksGet();
    if (texture->kind == TRN_TEXTURE_KIND_FILE) {
        if (texture->texture && hooks.terrainHandleAddRef) hooks.terrainHandleAddRef(texture->texture);
        return texture->texture;
    }
    texture->flags &= ~1u;
    if (!m_image || !hooks.pagedImageGetLayer) return nullptr;
    // Paged layers can be fetched only from a ready image, so materials using them must not be
    // created before ImageReady answers true.
    ASSERTMSG(ImageReady(), "pImage->IsReady()");
    return hooks.pagedImageGetLayer(m_image, texture->layer, texture->size[0], texture->size[1]);
}

void* CTrnMaterialMgr::CreateRenderMaterial(const TrnSubMaterial& sub, uint32_t flags) {
    const MapHooks& hooks = MapHooksGet();
    if (!sub.fileName.Count() || !hooks.terrainMaterialCreate) return nullptr;
    TArray<void*> textures;
    for (uint32_t key : sub.textures) {
        TrnMtlTexture** texture = m_textures.Get(key);
        ASSERTMSG(texture, "texture");
        void* render = GetRenderTexture(*texture);
        // A missing texture is replaced by a solid colour instead of being left out, which keeps
        // the later textures at their positions in the list.
        if (!render && hooks.terrainTextureCreateSolid) render = hooks.terrainTextureCreateSolid(TRN_TEXTURE_FALLBACK_COLOUR);
        textures.Add(render);
    }
    void* material = hooks.terrainMaterialCreate(sub.fileName.Data(), textures.Count(), textures.Data(), flags);
    // Gives back the references taken for this call, whether or not a material was made; entries
    // may still be null when the solid-colour hook is absent.
    for (void* texture : textures) TrnMtlRelease(texture);
    return material;
}

void CTrnMaterialMgr::CreateMaterials(Coord2u coord, bool highDetail, bool variant, void** material, void** fader) {
    const TrnMaterial& mtl = Mtl(coord);
    const TrnSubMaterial& sub = mtl.sub[highDetail ? TRN_MTL_HIGH : TRN_MTL_LOW];
    // The variant flag applies to high detail only; for low detail the argument has no effect.
    const uint32_t flags = TRN_MATERIAL_FLAGS | (highDetail && variant ? TRN_MATERIAL_FLAG_VARIANT : 0);
    *material = CreateRenderMaterial(sub, flags);
    // Only the main material has a fallback. The fader comes back null when the chunk has none, so
    // callers must expect that.
    if (!*material && MapHooksGet().terrainMaterialCreateSolid) {
        *material = MapHooksGet().terrainMaterialCreateSolid(TRN_MATERIAL_FALLBACK_COLOUR);
    }
    *fader = CreateRenderMaterial(mtl.sub[TRN_MTL_FADER], TRN_MATERIAL_FLAGS);
}

void CTrnMaterialMgr::ApplyConstants(Coord2u coord, bool highDetail, void* model) const {
    const MapHooks& hooks = MapHooksGet();
    if (!model || !hooks.terrainModelSetConstant) return;
    // Chooses the sub-material as CreateMaterials does, so highDetail must be the value the
    // model's material was created with.
    for (uint32_t key : Mtl(coord).sub[highDetail ? TRN_MTL_HIGH : TRN_MTL_LOW].constants) {
        TrnMtlConstant* const* constant = m_constants.Get(key);
        ASSERTMSG(constant, "constant");
        hooks.terrainModelSetConstant(model, 0, (*constant)->token, (*constant)->value);
    }
}
