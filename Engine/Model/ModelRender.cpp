// Submodels and the render model: every used mesh level of detail and every
// effect piece with a material becomes a submodel with a geoset and a
// material, and the render model is made from them in one call. The
// materials' textures (blit textures included) are made here, the
// instance's settings and the materials' shader constants pushed, and the
// texture animations started at their first frame.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Effect pieces of one kind that can become submodels.
constexpr uint32_t EFFECT_PIECES_MAX = 32;
// A model property: when true, the render model's flagged submodels keep
// their level of detail (m_lodFlags 0x1).
constexpr uint64_t PROPERTY_LOD_LOCKED = 0xEA36A5C1ull | (0x0011ECA4ull << 32);
constexpr uint32_t LOD_FLAG_LOCKED = 0x1;
// BuildRenderModel clears this bit and the next, then sets them again when it meets a mesh flagged
// for that level, so they describe the current build only.
constexpr uint32_t LOD_FLAG_HAS_LOD1_MESH = 0x1000;
constexpr uint32_t LOD_FLAG_HAS_LOD2_MESH = 0x2000;
// The bit values do not follow the level numbers: 0x1 marks a level 2 mesh and 0x4 a level 1 mesh.
// A mesh with neither bit is a full-detail mesh.
constexpr uint32_t MESH_FLAG_LOD2 = 0x1;
constexpr uint32_t MESH_FLAG_LOD1 = 0x4;
// The kind says how m_debugToken is to be read, since an archive id and a name hash are both plain
// 32-bit numbers.
constexpr uint32_t DEBUG_TOKEN_FILE_ID = 2;
constexpr uint32_t DEBUG_TOKEN_NAME_HASH = 3;
// When this model flag is set, GrMaterialFlagsOf leaves 0x40 out of the material flags.
constexpr uint64_t FLAG_NO_MATERIAL_BIT_0x40_A = 1ull << 13;
constexpr uint64_t FLAG_MATERIAL_0x80000 = 1ull << 17;
// Makes CreateMaterial pass 16 instead of 0 as the flags of textures it loads from files.
constexpr uint64_t FLAG_TEXTURE_FLAG_16 = 1ull << 19;
// Model flags dropped at the start of a build that has submodels, before FLAG_BUILD_BITS_SET is
// raised. The two masks share no bit, so the result does not depend on what an earlier build left.
constexpr uint64_t FLAG_BUILD_BITS_CLEARED =
    (1ull << 6) | (1ull << 25) | (1ull << 28) | (1ull << 29) | (1ull << 37) | (1ull << 38);
constexpr uint64_t FLAG_BUILD_BITS_SET = (1ull << 36) | (1ull << 44);

// A file name of a chunk (any alignment) as an aligned copy.
void CopyChunkName(const char16_t* name, TArray<char16_t>* out) {
    // The extra element leaves room for the terminator, which the text length does not count.
    out->SetCount(static_cast<unsigned>(PackTextLength(name)) + 1);
    PackTextCopy(name, out->Data(), out->Count());
}

// The used pieces of one effect kind: bit i for piece i with an existing
// material. Kinds with more pieces than the mask holds keep the first ones.
struct EffectKind {
    const char* name;
    // Capped at EFFECT_PIECES_MAX before the mask is filled, so a shift by a piece index stays
    // below 32.
    uint32_t count;
    uint32_t used;
};

// Scans the constants for MODEL_POSITION_CONSTANT_KEY; a null material has none. The record and
// its constants are copied out with memcpy because chunk data may lie at any alignment.
bool MaterialHasPositionConstant(const ModelMaterialDataV65* material) {
    if (!material)
        return false;
    ModelMaterialDataV65 record;
    std::memcpy(&record, material, sizeof(record));
    for (uint32_t c = 0; c < record.constantsCount; ++c) {
        ModelConstantDataV65 constant;
        std::memcpy(&constant, &record.constants[c], sizeof(constant));
        if (constant.name == MODEL_POSITION_CONSTANT_KEY)
            return true;
    }
    return false;
}

// The range test comes before the table read, so a null table is fine with a count of 0. With 3
// materials, index 2 passes if its entry is not null, while 3 and 0xFFFFFFFF fail without touching
// the table.
bool MaterialExists(uint32_t index, uint32_t count, ModelMaterialDataV65* const* materials) {
    return index != 0xFFFFFFFFu && index < count && materials[index];
}

}  // namespace

// Drops the one reference a submodel holds on its shared or own geoset. pieceGeometry is not
// released here. The three lists are cleared together because groups run parallel to submodels and
// the texture inputs store submodel indices.
void CModel::ReleaseSubmodels() {
    IModelRenderPort* files = ModelFileGetRenderPort();
    for (ModelSubmodel& submodel : m_submodelData)
        for (ModelGeoset* geoset : {submodel.geometry, submodel.ownGeometry})
            if (geoset && files)
                files->GeosetRelease(geoset);
    m_submodelData.Clear();
    m_submodelGroups.Clear();
    m_submodelToUVAnim.Clear();
}

// Adds the bits that depend on the model instance to those derived from the material record.
uint32_t CModel::GrMaterialFlagsOf(const ModelMaterialDataV65& record) const {
    uint32_t materialFlags = ModelUtilGrMaterialFlags(record);
    // Either flag alone is enough to keep 0x40 out, so a synchronous model never gets it from this
    // step.
    if (!(m_flags & (FLAG_NO_MATERIAL_BIT_0x40_A | MODEL_FLAG_SYNCHRONOUS)))
        materialFlags |= 0x40;
    if (m_flags & FLAG_MATERIAL_0x80000)
        materialFlags |= 0x80000;
    return materialFlags;
}

// Returns a material whose reference belongs to the caller, or null when a port is absent or the
// creation fails. The submodel flags are zeroed first, so they are valid on the early returns as
// well. A texture slot is filled from the override, then a matching blit texture, then the file,
// with the checkerboard for an input without a file name.
ModelMaterial* CModel::CreateMaterial(const ModelMaterialDataV65& record, uint32_t overrideCount,
                                      ModelTexture* const* overrides, uint32_t* submodelFlags) {
    IModelRenderPort* files = ModelFileGetRenderPort();
    IModelScenePort* scene = ModelScenePort();
    *submodelFlags = 0;
    if (!files || !scene)
        return nullptr;
    const uint32_t textureFlags = (m_flags & FLAG_TEXTURE_FLAG_16) ? 16 : 0;
    if (!record.filename) {
        // The built-in material over the first texture given for the
        // submodel (a texture bound into it), else the checkerboard.
        for (uint32_t i = 0; i < overrideCount; ++i)
            if (overrides[i])
                return scene->MaterialCreateBuiltin(overrides[i]);
        ModelTexture* fallback = ModelFileManagerGet()->GetCheckerTexture();
        ModelMaterial* material = scene->MaterialCreateBuiltin(fallback);
        // Gives back the reference taken from the file manager once the material has been created
        // over the texture.
        if (fallback)
            files->TextureRelease(fallback);
        return material;
    }
    // A filled slot holds one reference of its own, whichever source it came from, so the loop at
    // the end can release them all alike.
    TArray<ModelTexture*> textures;
    textures.SetCount(record.texturesCount);
    TArray<char16_t> name;
    for (uint32_t i = 0; i < record.texturesCount; ++i) {
        ModelTextureDataV65 input;
        std::memcpy(&input, &record.textures[i], sizeof(input));
        ModelTexture*& texture = textures[i];
        // An override is matched by slot number; slots past overrideCount, or with a null
        // override, go on to the other sources.
        texture = i < overrideCount ? overrides[i] : nullptr;
        if (texture) {
            files->TextureAddRef(texture);
            continue;
        }
        // A blit id of 0 means an ordinary texture. Inputs with the same nonzero id share the
        // texture already in m_blitTextures, so what is drawn into it shows in all their
        // materials.
        if (input.blitId)
            for (const ModelBlitEntry& entry : m_blitTextures)
                if (entry.id == input.blitId && entry.target) {
                    texture = entry.target;
                    files->TextureAddRef(texture);
                    break;
                }
        if (texture)
            continue;
        if (!input.filename) {
            texture = ModelFileManagerGet()->GetCheckerTexture();
            continue;
        }
        CopyChunkName(input.filename, &name);
        texture = files->TextureCreateFromFile(name.Data(), (input.textureFlags & 1) != 0, textureFlags,
                                               m_memCategories.ids[1], m_memTag, static_cast<uint32_t>(m_fileOpenArg));
        // The list takes a second reference besides the slot's own. Without it, the release at the
        // end of this method could leave the list with a dead pointer.
        if (texture && input.blitId) {
            files->TextureAddRef(texture);
            m_blitTextures.Add({input.blitId, texture, nullptr});
        }
    }
    const uint32_t materialFlags = GrMaterialFlagsOf(record);
    // Bit 10 gives 0x1. Bit 12 gives 0x6 and takes precedence over bit 2, which gives only 0x4. A
    // record with bits 2, 10 and 12 set therefore ends with 0x7.
    if (record.materialFlags & (1u << 10))
        *submodelFlags |= 0x1;
    if (record.materialFlags & (1u << 12))
        *submodelFlags |= 0x6;
    else if (record.materialFlags & (1u << 2))
        *submodelFlags |= 0x4;
    CopyChunkName(record.filename, &name);
    // A slot whose texture could not be made is passed as null. The slots keep their references
    // until this call has returned.
    ModelMaterial* material = files->MaterialCreateFromFile(name.Data(), record.texturesCount, textures.Data(),
                                                            materialFlags, ModelUtilGrSortOrder(record));
    for (ModelTexture* texture : textures)
        if (texture)
            files->TextureRelease(texture);
    return material;
}

// Builds in two passes: the first counts the submodels, the second creates them in the same order
// and hands them to ModelCreate. Without ports or a device it returns false before changing
// anything. With no submodels it returns false after the old render model has been released.
bool CModel::BuildRenderModel() {
    IModelScenePort* scene = ModelScenePort();
    IModelRenderPort* files = ModelFileGetRenderPort();
    if (!scene || !files || !files->DeviceIsAvailable())
        return false;

    // The debug token names the root file in 32 bits: its archive id, or a
    // hash of its name (a name pointer would not fit).
    const char16_t* rootName = m_animationBanks->name.Data();
    // An id of 0 means the path has no archive id, and the name hash is used instead.
    if (const uint32_t id = FileConvertPathToId(rootName, nullptr)) {
        m_debugToken = id;
        m_debugTokenKind = DEBUG_TOKEN_FILE_ID;
    } else {
        m_debugToken = StrHash(rootName);
        m_debugTokenKind = DEBUG_TOKEN_NAME_HASH;
    }

    // The old render model stays alive until the new one exists, so that its compute object can be
    // moved across.
    GrModel* oldModel = m_model;
    GrCompute* compute = nullptr;
    if (oldModel) {
        compute = scene->ModelGetCompute(oldModel);
        // This extra reference keeps the compute object alive while it is detached from the old
        // model; releaseKept drops it.
        if (compute)
            scene->ComputeAddRef(compute);
        // Cleared now so that a build that ends without submodels leaves no pointer to the
        // released model.
        m_model = nullptr;
    }
    // Both exits below run this. The compute object is detached before the old model goes, so the
    // old model no longer refers to it when it is released.
    auto releaseKept = [&] {
        if (compute) {
            scene->ModelSetCompute(oldModel, nullptr);
            scene->ComputeRelease(compute);
        }
        if (oldModel)
            scene->ModelRelease(oldModel);
    };
    // The old submodels must go first, since the passes below append and use the list's count as
    // the next submodel index.
    ReleaseSubmodels();
    ModelEffectBeginBuild(this);

    ASSERTMSG(m_geomFile, "m_geomFile");
    CModelFilePackData* pack = m_geomFile->GetPackData();
    // Without pack data both chunks are null, the counts below become 0 and none of the loops
    // dereferences them.
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    uint32_t materialCount = 0;
    ModelMaterialDataV65* const* materials = nullptr;
    // Chooses the material table that the mesh and effect piece material indices refer to.
    SelectPermutation(&materialCount, &materials);

    // Meshes with an existing material, and their submodels: the mesh
    // itself, and for a full-detail mesh one more per lower level it has.
    const uint32_t meshCount = geometry ? geometry->meshesCount : 0;
    // Remembers the result of the material test, so the creating pass takes exactly the meshes
    // that were counted.
    TArray<uint8_t> meshUsed;
    meshUsed.SetCount(meshCount);
    uint32_t meshSubmodels = 0;
    for (uint32_t i = 0; i < meshCount; ++i) {
        const ModelMeshDataV66* mesh = geometry->meshes[i];
        meshUsed[i] = mesh && MaterialExists(mesh->materialIndex, materialCount, materials);
        if (!meshUsed[i])
            continue;
        ++meshSubmodels;
        // A mesh that is itself a lower level counts once. A full-detail mesh with two filled
        // lower levels counts as 3 submodels; if one of those levels has no indices it counts as
        // 2. The total has to match the geosets found in the second pass, which the assertion
        // after it checks.
        if (mesh->flags & (MESH_FLAG_LOD1 | MESH_FLAG_LOD2) || !mesh->geometry)
            continue;
        for (uint32_t lod = 1; lod < MODEL_LOD_COUNT && lod <= mesh->geometry->lodsCount; ++lod)
            if (mesh->geometry->lods[lod - 1].indicesCount)
                ++meshSubmodels;
    }

    // Effect pieces, in the order cloth, clouds, lightning, soft bodies, streaks.
    EffectKind kinds[5] = {
        {"cloth", data ? data->clothDataCount : 0, 0},
        {"cloud", data && data->cloudData ? data->cloudData->cloudsCount : 0, 0},
        {"lightning", data && data->lightningData ? data->lightningData->systemsCount : 0, 0},
        {"soft body", data ? data->softBodyDataCount : 0, 0},
        {"streak", data && data->streakData ? data->streakData->streaksCount : 0, 0},
    };
    // Kind numbers are positions in the kinds array. It may be called only for an index below that
    // kind's count, because a zero count is what stands for missing data.
    auto pieceMaterial = [&](uint32_t kind, uint32_t i) -> uint32_t {
        switch (kind) {
            case 0: return data->clothData[i].materialIndex;
            case 1: return data->cloudData->clouds[i].materialIndex;
            case 2: return data->lightningData->systems[i].materialIndex;
            case 3: return data->softBodyData[i].materialIndex;
            default: return data->streakData->streaks[i].materialIndex;
        }
    };
    uint32_t effectSubmodels = 0;
    for (uint32_t kind = 0; kind < 5; ++kind) {
        // The mask has 32 bits, so of 40 pieces only 0 to 31 are considered and the rest are
        // reported and dropped.
        if (kinds[kind].count > EFFECT_PIECES_MAX) {
            Log(LOG_ERROR, "%u %s pieces; only the first %u are shown", kinds[kind].count, kinds[kind].name,
                EFFECT_PIECES_MAX);
            kinds[kind].count = EFFECT_PIECES_MAX;
        }
        for (uint32_t i = 0; i < kinds[kind].count; ++i)
            if (MaterialExists(pieceMaterial(kind, i), materialCount, materials)) {
                kinds[kind].used |= 1u << i;
                ++effectSubmodels;
            }
    }
    // Set before the pieces are created. m_submodelCount later sizes the arrays given to
    // ModelCreate and must equal the length of m_submodelData.
    m_effectSubmodelCount = effectSubmodels;
    m_submodelCount = effectSubmodels + meshSubmodels;
    // A geometry file that failed to load counts as having no submodels, so the build takes the
    // empty exit below.
    if (m_geomFile->Stage() == MODEL_STAGE_FAILED)
        m_submodelCount = m_effectSubmodelCount = 0;
    if (!m_submodelCount) {
        releaseKept();
        // The flag guards the shared bookkeeping: the model leaves the animate list and the
        // compute count drops by one only if it was counted, so a second empty build does not
        // subtract again.
        if (m_flags & MODEL_FLAG_HAS_COMPUTE) {
            m_flags &= ~MODEL_FLAG_HAS_COMPUTE;
            ModelRemoveFromAnimateList(this);
            ModelComputeCountAdd(-1);
        }
        return false;
    }

    // Only makes room; the list still counts 0 entries, which the indices taken from Count() below
    // rely on.
    m_submodelData.GrowFor(m_submodelCount);
    TArray<ModelMaterial*> grMaterials;  // one reference each
    grMaterials.GrowFor(m_submodelCount);
    m_flags &= ~FLAG_BUILD_BITS_CLEARED;
    m_lodFlags &= ~(LOD_FLAG_HAS_LOD1_MESH | LOD_FLAG_HAS_LOD2_MESH);
    m_flags |= FLAG_BUILD_BITS_SET;
    // Looks through the whole selected table, not only the materials in use, and stops at the
    // first hit since the flag covers the entire model.
    for (uint32_t m = 0; m < materialCount; ++m)
        if (MaterialHasPositionConstant(materials[m])) {
            m_flags |= MODEL_FLAG_POSITION_CONSTANT;
            break;
        }

    // Records which texture inputs a submodel's material animates, once per token and slot. Lower
    // levels of a mesh share its material record, so their inputs are found as already seen and
    // the entry keeps the first submodel's index.
    auto addInputs = [&](uint32_t submodel, const ModelMaterialDataV65& record, uint32_t firstOfMaterial) {
        for (uint32_t t = 0; t < record.texturesCount; ++t) {
            ModelTextureDataV65 input;
            std::memcpy(&input, &record.textures[t], sizeof(input));
            bool seen = false;
            for (uint32_t k = firstOfMaterial; k < m_submodelToUVAnim.Count() && !seen; ++k)
                seen = m_submodelToUVAnim[k].textureToken == input.uvAnimId &&
                       m_submodelToUVAnim[k].slot == input.uvPSInputIndex &&
                       m_submodelData[m_submodelToUVAnim[k].submodel].material == &record;
            if (!seen)
                m_submodelToUVAnim.Add({submodel, input.uvAnimId, input.uvPSInputIndex});
        }
    };
    // Applies one material to the submodels from first to the end of the list, so it must run
    // right after they were appended. Three submodels take three references, and the creator's own
    // is then released, leaving one per grMaterials entry. Groups are added in the same loop to
    // stay parallel to the submodels.
    auto addMaterial = [&](uint32_t first, ModelMaterial* material, uint32_t submodelFlags, int32_t group) {
        const uint32_t firstInput = m_submodelToUVAnim.Count();
        for (uint32_t k = first; k < m_submodelData.Count(); ++k) {
            m_submodelData[k].flags |= submodelFlags;
            files->MaterialAddRef(material);
            grMaterials.Add(material);
            m_submodelGroups.Add(group);
            addInputs(k, *m_submodelData[k].material, firstInput);
        }
        files->MaterialRelease(material);
    };
    // Falls back to the built-in checkerboard material when the record's own cannot be made, so a
    // bad material file does not cost the model its submodel.
    auto materialOrBuiltin = [&](const ModelMaterialDataV65& record, uint32_t* submodelFlags) {
        ModelMaterial* material = CreateMaterial(record, 0, nullptr, submodelFlags);
        if (!material) {
            ModelTexture* fallback = ModelFileManagerGet()->GetCheckerTexture();
            material = scene->MaterialCreateBuiltin(fallback);
            if (fallback)
                files->TextureRelease(fallback);
        }
        return material;
    };

    for (uint32_t i = 0; i < meshCount; ++i) {
        if (!meshUsed[i])
            continue;
        const ModelMeshDataV66* mesh = geometry->meshes[i];
        const ModelMaterialDataV65* record = materials[mesh->materialIndex];
        // Kept as an index because a reference into the list may go stale when lower levels are
        // appended.
        const uint32_t first = m_submodelData.Count();
        ModelSubmodel& submodel = m_submodelData.New();
        submodel.material = record;
        submodel.meshIndex = i;
        submodel.meshName = mesh->meshName;
        // GetGeoset is asked for every level. A geoset taken over by a submodel has its slot set
        // to null, and what remains is released below.
        ModelGeoset* lods[MODEL_LOD_COUNT];
        for (uint32_t lod = 0; lod < MODEL_LOD_COUNT; ++lod)
            lods[lod] = pack->GetGeoset(i, lod);
        // Only full-detail meshes morph; a mesh that is itself a lower level uses the shared
        // geoset even when it has morph targets.
        if (!mesh->morphTargetsCount || (mesh->flags & (MESH_FLAG_LOD1 | MESH_FLAG_LOD2))) {
            submodel.geometry = lods[0];
        } else {
            // Morphing changes the vertices: this instance gets its own copy.
            if (lods[0])
                files->GeosetRelease(lods[0]);
            // The copy's reference belongs to the submodel and is given back by ReleaseSubmodels.
            submodel.ownGeometry = files->GeosetCreate(*mesh, 0, m_memCategories.ids[2]);
            submodel.morphTargets = mesh->morphTargets;
            submodel.morphTargetCount = mesh->morphTargetsCount;
            submodel.flags |= MODEL_SUBMODEL_OWN_GEOMETRY;
            m_flags |= MODEL_FLAG_OWN_GEOMETRY;
        }
        // The reference was either handed to the submodel or released above, so the cleanup loop
        // must not see it.
        lods[0] = nullptr;
        // Level 1 is tested first, so a mesh with both bits set is treated as level 1.
        if (mesh->flags & MESH_FLAG_LOD1) {
            submodel.flags |= MODEL_SUBMODEL_LOD_MESH;
            submodel.lod = 1;
            m_lodFlags |= LOD_FLAG_HAS_LOD1_MESH;
        } else if (mesh->flags & MESH_FLAG_LOD2) {
            submodel.flags |= MODEL_SUBMODEL_LOD_MESH;
            submodel.lod = 2;
            m_lodFlags |= LOD_FLAG_HAS_LOD2_MESH;
        } else {
            // Each lower level found becomes a submodel with the same mesh index, name and
            // material record, and takes over the geoset's reference.
            for (uint32_t lod = 1; lod < MODEL_LOD_COUNT; ++lod)
                if (lods[lod]) {
                    ModelSubmodel& lower = m_submodelData.New();
                    lower.material = record;
                    lower.meshIndex = i;
                    lower.meshName = mesh->meshName;
                    lower.lod = lod;
                    lower.geometry = lods[lod];
                    lods[lod] = nullptr;
                }
        }
        for (ModelGeoset* unused : lods)
            if (unused)
                files->GeosetRelease(unused);
        uint32_t submodelFlags = 0;
        ModelMaterial* material = materialOrBuiltin(*record, &submodelFlags);
        // A mesh without a visibility bone gets group -1, and so does one whose token matches no
        // bone.
        addMaterial(first, material, submodelFlags, mesh->visBone ? GetBoneIndexByToken(mesh->visBone) : -1);
    }
    ASSERTMSG(m_submodelData.Count() == meshSubmodels,
              "submodelIndex == meshLodUsedCount && m_submodelData.Count() == meshLodUsedCount");

    // The effect pieces draw with their material; their geometry is the
    // object the effect port makes for them.
    for (uint32_t kind : {0u, 1u, 3u, 4u, 2u})
        for (uint32_t i = 0; i < kinds[kind].count; ++i) {
            if (!(kinds[kind].used & (1u << i)))
                continue;
            const uint32_t first = m_submodelData.Count();
            ModelSubmodel& submodel = m_submodelData.New();
            submodel.material = materials[pieceMaterial(kind, i)];
            // Marks a submodel that comes from no mesh.
            submodel.meshIndex = 0xFFFFFFFFu;
            submodel.pieceGeometry = ModelEffectCreatePiece(this, kind, i, first, &submodel);
            uint32_t submodelFlags = 0;
            ModelMaterial* material = materialOrBuiltin(*m_submodelData[first].material, &submodelFlags);
            // Of the effect kinds, only cloth reads a visibility bone; the others get group -1.
            const uint64_t visBone = kind == 0 ? data->clothData[i].visBone : 0;
            const int32_t group = visBone ? GetBoneIndexByToken(visBone) : -1;
            addMaterial(first, material, submodelFlags, group);
        }

    // Runs parallel to grMaterials: entry k of both describes submodel k. The instance's own copy
    // is preferred to the shared geoset, and the effect piece's object is used when neither
    // exists.
    TArray<ModelGeoset*> geosets;
    geosets.SetCount(m_submodelCount);
    for (uint32_t k = 0; k < m_submodelCount; ++k) {
        ASSERTMSG(grMaterials[k], "grMaterials[iMat]");
        const ModelSubmodel& entry = m_submodelData[k];
        geosets[k] = entry.ownGeometry ? entry.ownGeometry : entry.geometry ? entry.geometry : entry.pieceGeometry;
    }
    // Bit 0 is set for models that are not synchronous, and bit 1 for those with
    // MODEL_FLAG_NO_DEVICE_FLAG.
    uint32_t createFlags = (m_flags & MODEL_FLAG_SYNCHRONOUS) ? 0 : 1;
    if (m_flags & MODEL_FLAG_NO_DEVICE_FLAG)
        createFlags |= 2;
    m_model = scene->ModelCreate(m_submodelCount, geosets.Data(), grMaterials.Data(), GetBoneCount(), createFlags);
    // Drops the build's own references, one per submodel, now that the render model has been
    // created from them.
    for (ModelMaterial* material : grMaterials)
        files->MaterialRelease(material);

    // These settings live in the instance and have to be pushed again, since each build makes a
    // new render model.
    scene->ModelSetColor(m_model, m_color);
    scene->ModelSetLayer(m_model, m_layer);
    scene->ModelSetHighlight(m_model, m_highlight);
    // Two bytes packed in one word: 0x0305 passes 5 and then 3. A value of 0 sends nothing.
    if (m_submodelInfoFlags)
        scene->ModelSetSubmodelInfo(m_model, m_submodelInfoFlags & 0xFF, (m_submodelInfoFlags >> 8) & 0xFF);
    // Constants are set per submodel index, so submodels sharing a material record each receive
    // them.
    for (uint32_t k = 0; k < m_submodelCount; ++k) {
        const ModelMaterialDataV65& record = *m_submodelData[k].material;
        for (uint32_t c = 0; c < record.constantsCount; ++c) {
            ModelConstantDataV65 constant;
            std::memcpy(&constant, &record.constants[c], sizeof(constant));
            float value[4];
            std::memcpy(value, &record.constants[c].value, sizeof(value));
            scene->ModelSetShaderConstant(m_model, k, constant.name, value);
        }
    }
    // Needs the new m_model and the finished submodel list, as it reads their materials and sets
    // texture offsets by submodel index.
    StartTextureAnimations();
    if (m_debugToken)
        scene->ModelSetDebugToken(m_model, m_debugToken, m_debugTokenKind);
    // Bad level data is only reported; the build still succeeds.
    if (pack && !pack->AllLodIndicesPresent())
        Log(LOG_REPORT, "Model 0x%08x has invalid lod data", m_debugToken);
    if (GetPropertyBool(PROPERTY_LOD_LOCKED, false))
        m_lodFlags |= LOD_FLAG_LOCKED;

    // The tree's compute object moves to the new render model.
    if (compute)
        scene->ModelSetCompute(m_model, compute);
    // Runs after the new model has the compute object, so the object changes hands without losing
    // its last reference.
    releaseKept();
    ModelEffectOnBuild(this);
    return true;
}

// Rebuilds m_uvAnims from the materials. One draw, taken after resetting the generator, serves the
// whole model, so flipbooks with the same frame count start on the same frame.
void CModel::StartTextureAnimations() {
    IModelScenePort* scene = ModelScenePort();
    scene->ModelClearTextureTransforms(m_model);
    m_uvAnims.Clear();
    m_random.Reset();
    const uint32_t draw = m_random.Next();
    for (uint32_t k = 0; k < m_submodelCount; ++k) {
        const ModelMaterialDataV65& record = *m_submodelData[k].material;
        for (uint32_t a = 0; a < record.texTransformsCount; ++a) {
            const ModelMaterialTexTransformV65* animation = &record.texTransforms[a];
            ModelMaterialTexTransformV65 t;
            std::memcpy(&t, animation, sizeof(t));
            // Bit 0 asks for a random start; the count test also avoids a modulo by zero. A draw
            // of 13 with 8 frames starts at frame 5, which on a sheet of 4 columns and 2 rows is
            // column 1, row 1, or offset (0.25, 0.5).
            const uint32_t start = (t.flags & 1) && t.count >= 2 ? draw % t.count : 0;
            const float speeds[6] = {t.fps, t.scroll[0], t.scroll[1], t.scaleFreq[0], t.scaleFreq[1], t.rotate};
            // One nonzero speed is enough to list the animation, and the break keeps it from being
            // listed twice. The entry points at the file's record, so the file data must outlive
            // the list.
            for (float speed : speeds)
                if (speed != 0.0f) {
                    m_uvAnims.Add({start, k, animation});
                    break;
                }
            // A flipbook without columns or rows has no cell to show.
            if (start && t.columns && t.rows)
                scene->ModelSetTextureOffset(m_model, k, t.uvIndex,
                                             static_cast<float>(start % t.columns) / static_cast<float>(t.columns),
                                             static_cast<float>(start / t.columns) / static_cast<float>(t.rows));
        }
    }
}

void CModel::UpdatePositionConstant() {
    IModelScenePort* scene = ModelScenePort();
    if (!scene || !m_model)
        return;
    // Elements 3, 7 and 11 are the translation column of the row-major 3 x 4 transform.
    const float position[4] = {m_transform[3], m_transform[7], m_transform[11], 0.0f};
    // BuildRenderModel pushes the file's value for this key, so the model's position has to be
    // pushed again after a build.
    for (uint32_t k = 0; k < m_submodelData.Count(); ++k)
        if (MaterialHasPositionConstant(m_submodelData[k].material))
            scene->ModelSetShaderConstant(m_model, k, MODEL_POSITION_CONSTANT_KEY, position);
}
