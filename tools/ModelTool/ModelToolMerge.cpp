// VlModelTool merge PART...: loads the part model files through the model
// file manager and merges them onto the first part's skeleton once for each
// merge flag (none, bake morphs, never upcast, cloth to mesh), on the
// asynchronous-call thread, printing the merged meshes with their formats,
// bindings and levels, the materials and the cloth.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelFile.h"
#include "Services/Asset/Asset.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"
#include "tools/ModelTool/ModelToolText.h"

namespace {

// Whole contents of each part file, keyed by its path widened to UTF-16. ModelToolMerge fills it
// before the backend is set, and both callbacks below answer from it, so the disk is not touched
// again.
std::map<std::u16string, std::vector<uint8_t>> s_files;

// Either output pointer may be null. An unknown path returns false and leaves both outputs as they
// were.
bool MergeInfo(const char16_t* path, uint64_t* size, bool* present) {
    const auto found = s_files.find(path);
    if (found == s_files.end())
        return false;
    if (size)
        *size = found->second.size();
    if (present)
        *present = true;
    return true;
}

// Serves a read from memory and finishes it before returning. The path must be a key of s_files,
// and offset + length must lie within that file's bytes.
void MergeLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
               CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetModelFileFormat(), destination, offset, length, notify);
    // This reference is the function's own. It keeps the handle alive through Complete and is
    // dropped by the Release at the end.
    load->AddRef();
    if (handle) {
        // A second reference goes to the caller along with the handle, and it is the caller's to
        // release.
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    // The bytes must be in place before Complete reports the load as done. A zero length skips the
    // copy, so memcpy is not handed a pointer for nothing.
    if (length)
        std::memcpy(destination, s_files[path].data() + offset, length);
    load->Complete();
    load->Release();
}


// The geometry and model chunks must be present, since they are read without a test. The property
// and tool chunks are optional.
void PrintMerged(const CModelFilePackData& pack) {
    const ModelFileGeometryV1* geom = pack.m_chunkGeom;
    std::printf("  meshes: %u\n", geom->meshesCount);
    for (uint32_t i = 0; i < geom->meshesCount; ++i) {
        const ModelMeshDataV66& mesh = *geom->meshes[i];
        const ModelMeshGeometryV1& g = *mesh.geometry;
        char format[16];
        GrFvfGetName(format, sizeof format, g.verts.mesh.fvf);
        // Three indices make a triangle, so 36 indices print as 12 triangles.
        std::printf("    mesh %u: material %u, format %s, %u vertices, %u triangles, %u reduced levels, %u morph targets\n",
                    i, static_cast<unsigned>(mesh.materialIndex), format, static_cast<unsigned>(g.verts.vertexCount),
                    static_cast<unsigned>(g.indices.indicesCount / 3), static_cast<unsigned>(g.lodsCount),
                    static_cast<unsigned>(mesh.morphTargetsCount));
        std::printf("      bindings:");
        // The two arrays run in parallel: entry b of the mesh's bindings names the bone, and entry
        // b of the geometry's transforms gives the number after the arrow.
        for (uint32_t b = 0; b < mesh.boneBindingsCount; ++b)
            std::printf(" %s->%u", ModelToolTokenText(mesh.boneBindings[b]).c_str(), static_cast<unsigned>(g.transforms[b]));
        std::printf("\n");
    }
    // Only the first permutation's materials are listed.
    const ModelPermutationDataV65& permutation = pack.m_chunkModl->permutations[0];
    std::printf("  materials: %u\n", static_cast<unsigned>(permutation.materialsCount));
    for (uint32_t m = 0; m < permutation.materialsCount; ++m) {
        const ModelMaterialDataV65& material = *permutation.materials[m];
        std::printf("    %s flags 0x%x textures:", ModelToolNarrow(material.filename, "(none)").c_str(),
                    static_cast<unsigned>(material.materialFlags));
        for (uint32_t t = 0; t < material.texturesCount; ++t)
            std::printf(" %s", ModelToolNarrow(material.textures[t].filename, "(none)").c_str());
        std::printf("\n");
    }
    const ModelFileDataV65& data = *pack.m_chunkModl;
    std::printf("  cloth: %u\n", static_cast<unsigned>(data.clothDataCount));
    for (uint32_t c = 0; c < data.clothDataCount; ++c) {
        const ModelClothDataV65& cloth = data.clothData[c];
        // The cloth's verticesCount is printed as bytes, so it does not compare directly with the
        // vertex counts of the meshes above.
        std::printf("    cloth %u: material %u, %u vertex bytes, %u triangles, %u bindings\n", c,
                    static_cast<unsigned>(cloth.materialIndex), static_cast<unsigned>(cloth.mesh.verticesCount),
                    static_cast<unsigned>(cloth.indicesCount / 3), static_cast<unsigned>(cloth.groupBindingsCount));
    }
    std::printf("  obstacles %u, bone offsets %u, properties %u, tool data %s\n",
                static_cast<unsigned>(data.obstaclesCount), static_cast<unsigned>(data.boneOffsetDataCount),
                pack.m_chunkPrps ? static_cast<unsigned>(pack.m_chunkPrps->propertiesCount) : 0u,
                pack.m_chunkTool ? "yes" : "no");
}

}  // namespace

// Returns 0 when the merges ran, and 1 when a file cannot be opened or the first part has no
// skeleton. At least one path is needed, because parts[0] is read without a test.
int ModelToolMerge(int count, char** paths) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        FILE* file = std::fopen(paths[i], "rb");
        if (!file) {
            std::fprintf(stderr, "VlModelTool: cannot read %s\n", paths[i]);
            // Nothing has been created yet at this point, so leaving early needs no teardown.
            return 1;
        }
        std::u16string name;
        // Going through unsigned char stops a byte above 0x7F from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        for (const char* c = paths[i]; *c; ++c)
            name += static_cast<char16_t>(static_cast<unsigned char>(*c));
        std::vector<uint8_t>& bytes = s_files[name];
        uint8_t buffer[65536];
        size_t got;
        // Reads in blocks of 65536 bytes until fread returns 0. A file of 150000 bytes arrives as
        // 65536, 65536 and 18928.
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
        names.push_back(name);
    }
    // Has to come before the first GetModelFile, whose reads go through these two callbacks.
    AssetSetBackend(&MergeInfo, &MergeLoad, nullptr, nullptr, nullptr);
    ModelFileManagerCreate();
    CModelFileManager* manager = ModelFileManagerGet();
    // Pairs with the Tick at the end of each run, so that a released merge is not kept for the
    // next one.
    manager->SetKeepTime(0.0f);
    std::vector<CModelFile*> parts;
    for (const std::u16string& name : names) {
        CModelFile* part = manager->GetModelFile(name.c_str(), nullptr, 0, 0, 0, 0, ModelMemCategoriesDefault(), 1);
        // Holds each part until all the runs are over. The vector keeps the order of the command
        // line, so parts[0] belongs to paths[0].
        part->AddRef();
        parts.push_back(part);
    }
    // Finishes the loads here, because the skeleton test below reads the pack data at once.
    manager->Update(MODEL_UPDATE_BLOCKING);
    int result = 0;
    if (!parts[0]->GetPackData()->GetSkeletonData()) {
        std::fprintf(stderr, "VlModelTool: %s has no skeleton\n", paths[0]);
        // Sets the result instead of returning, so the runs are skipped but the parts and the
        // manager are still torn down below.
        result = 1;
    }
    // Each flag is tried alone, never combined, with 0 as the plain merge to compare the others
    // against.
    const struct {
        uint32_t flags;
        const char* name;
    } runs[] = {{0, "none"}, {MODEL_MERGE_BAKE_MORPHS, "bake morphs"}, {MODEL_MERGE_NEVER_UPCAST, "never upcast"},
                {MODEL_MERGE_CLOTH_TO_MESH, "cloth to mesh"}};
    // The same full weight goes to every run, with or without morph baking, so differences in the
    // output come from the flags.
    const ModelMergeMorphWeight bulge = {Token64("bulge").Bits(), 1.0f, 0};
    for (const auto& run : runs) {
        if (result)
            break;
        // The first part is passed twice: as the source of the skeleton and as the first of the
        // parts to merge.
        CModelFile* merged = manager->GetMergedModelFile(parts[0], static_cast<uint32_t>(parts.size()), parts.data(), 1,
                                                         &bulge, 0, run.flags, false, 0, 0, ModelMemCategoriesDefault(), 1);
        merged->AddRef();
        // The stage and the pack data are read straight after this, so the merge must have
        // finished by then.
        manager->Update(MODEL_UPDATE_BLOCKING);
        std::printf("merge flags %u (%s): %s, %s\n", run.flags, run.name,
                    merged->Stage() == MODEL_STAGE_READY ? "ready" : "failed",
                    ModelToolNarrow(merged->GetPackData()->Name(), "(none)").c_str());
        PrintMerged(*merged->GetPackData());
        // Merges of the same parts are shared: the next flag needs this one gone.
        merged->Release();
        manager->Tick(1.0f);
    }
    for (CModelFile* part : parts)
        part->Release();
    // Outstanding work is waited for before the files are released and the manager destroyed.
    manager->WaitAll();
    manager->ReleaseAll();
    ModelFileManagerDestroy();
    return result;
}
