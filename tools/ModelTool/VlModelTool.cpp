// VlModelTool sample FILE   writes the sample model (a skinned box of three
//                           bones, two permutations, the animations idle,
//                           spin and walk)
// VlModelTool sample FILE body|arms|cape
//                           writes a part model of the sample character
// VlModelTool merge PART... merges the parts onto the first one's skeleton
//                           for each merge flag (ModelToolMerge.cpp)
// VlModelTool info FILE     loads a model file through the model file
//                           manager and prints its chunks, permutations and
//                           materials, bones, meshes and animations. A file
//                           that fails to load prints the fallback box.
// VlModelTool upgrade FILE  writes the sample model with its ANIM chunk at
//                           version 12 and its TOOL chunk at version 4, then
//                           reads it back and prints each chunk at the
//                           version it reached, with what the upgrade moved;
//                           then the same for FILE_modl6.tmdl2, the sample
//                           with its model data chunk at version 6.
// VlModelTool play FILE ANIMATION --times T,T...
//                           loads FILE as a model, plays ANIMATION and prints
//                           the bones' world positions at each time in
//                           seconds (ModelToolPlay.cpp)
// VlModelTool scene         runs two seconds of a biped holding a sword,
//                           its feet on a step and its ponytail settling,
//                           and prints positions, its three effect light
//                           slots and render scene calls per frame
//                           (ModelToolScene.cpp)

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Asset/Asset.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/ModelTool/ModelToolFile.h"
#include "tools/ModelTool/ModelToolText.h"

namespace {


// Builds the content in memory, turns it into file bytes and writes them in one go. Without a kind
// it builds the whole walker, otherwise the named part. Returns 0 when written, 1 when the file
// can't be written and 2 for an unknown part.
int Sample(const char* path, const char* kind) {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    if (!kind) {
        ModelSampleBuildWalker(&builder, &content);
    } else if (!ModelSampleBuildPart(&builder, &content, kind)) {
        // Reached before the file is opened, so a mistyped part name leaves an existing file at
        // that path as it was.
        std::fprintf(stderr, "VlModelTool: no part %s (body, arms or cape)\n", kind);
        return 2;
    }
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    FILE* file = std::fopen(path, "wb");
    // The test of file comes first, so a failed open never reaches fwrite. With an element size of
    // 1, fwrite returns a number of bytes, and a short write shows up as a count that differs.
    const bool ok = file && std::fwrite(bytes.Data(), 1, bytes.Count(), file) == bytes.Count();
    if (file)
        std::fclose(file);
    if (!ok) {
        std::fprintf(stderr, "VlModelTool: cannot write %s\n", path);
        return 1;
    }
    std::printf("%s: %u bytes\n", path, bytes.Count());
    return 0;
}

// Replaces whatever the file held. It prints its own error, so callers just return 1 when it gives
// false.
bool WriteFile(const char* path, const TArray<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "wb");
    const bool ok = file && std::fwrite(bytes.Data(), 1, bytes.Count(), file) == bytes.Count();
    if (file)
        std::fclose(file);
    if (!ok)
        std::fprintf(stderr, "VlModelTool: cannot write %s\n", path);
    return ok;
}

// Takes the current sample, rebuilds its animation and tool records in older layouts, and writes
// them beside the other chunks, which stay at their newest version. It then opens the same bytes
// from memory and prints what the filters made of them. Returns 1 if the file can't be written or
// the pack can't be read.
int Upgrade(const char* path) {
    CModelFileBuilder b(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&b, &content);
    // Both are fetched before their entries in content are cleared further down. The old records
    // borrow from them, so clearing an entry must not be taken to mean that the record is finished
    // with.
    const auto* anim = static_cast<const ModelFileAnimationV25*>(content.Get(MODEL_CHUNK_ANIM));
    const auto* tool = static_cast<const ModelFileToolV16*>(content.Get(MODEL_CHUNK_TOOL));

    // The sample's animations at version 12: blobs without pointer tables,
    // one vis track on bone 1 and the import sequences as bare tokens.
    const uint32_t count = anim->bank->animationsCount;
    auto* animations = b.New<ModelAnimationDataV0*>(count);
    // One pair of keys serves the vis track of each animation and the root motion below, so a
    // change here alters all of them.
    auto* keys = b.New<float>(2);
    keys[1] = 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const ModelAnimationDataV33& from = *anim->bank->animations[i];
        auto* to = b.New<ModelAnimationDataV0>();
        to->token = from.token;
        // Just the animation array and its count go over. The old layout has no place for the
        // pointer table, which is why the printout below shows the pointer count of the record
        // read back.
        to->data = {from.data.animationCount, from.data.animation};
        to->moveSpeed = from.moveSpeed;
        auto* vis = b.New<ModelVisTrackDataV0>();
        *vis = {1, 2, keys};
        to->visTrackDataCount = 1;
        to->visTrackData = vis;
        animations[i] = to;
    }
    // The count of 2 is repeated by hand in the import record below, and the two must agree.
    auto* tokens = b.New<uint64_t>(2);
    tokens[0] = Token64("wave").Bits();
    tokens[1] = Token64("bow").Bits();
    auto* import = b.New<ModelAnimationImportDataV0>();
    *import = {b.Wide(u"Emotes.tmdl2"), 2, tokens};
    auto* bank = b.New<ModelFileAnimationBankV0>();
    bank->animationsCount = count;
    bank->animations = animations;
    // Compound animations are shared with the current bank by pointer, not converted: both bank
    // layouts take the same records.
    bank->compoundAnimationsCount = anim->bank->compoundAnimationsCount;
    bank->compoundAnimations = anim->bank->compoundAnimations;
    bank->importsCount = 1;
    bank->imports = import;

    // The tool chunk at version 4: obstacle names in the cloud record, a
    // root motion and a property of its own.
    auto* old = b.New<ModelFileToolV0>();
    old->modelType = tool->modelType;
    old->materialNamesCount = tool->materialNamesCount;
    old->materialNames = tool->materialNames;
    auto* cloud = b.New<ModelToolCloudV0>();
    // The name goes in under the cloud record but is looked for below in the tool chunk's own
    // obstacleNames, which shows whether the upgrade moved it.
    auto* obstacles = b.New<const char*>(1);
    obstacles[0] = b.Text("Box:Shield");
    *cloud = {0, nullptr, 0, nullptr, 1, obstacles};
    old->cloudData = cloud;
    auto* motion = b.New<ModelRootMotionV0>();
    auto* values = b.New<ModelFloat3>(2);
    // The second position is (0, 0, 2), so the motion covers 2 units along the third axis between
    // its two keys.
    values[1] = {{0, 0, 2}};
    *motion = {Token64("walk").Bits(), 2, keys, 2, values};
    old->motionsCount = 1;
    old->motions = motion;
    auto* property = b.New<ModelPropertyData>();
    property->id = Token64("weight").Bits();
    property->type = 1;
    old->propertiesCount = 1;
    old->properties = property;

    // An empty entry is skipped by the loop below. Left in place, these two chunks would be
    // written at their newest version as well as at the old one.
    content.Set(MODEL_CHUNK_ANIM, nullptr);
    content.Set(MODEL_CHUNK_TOOL, nullptr);
    IPackFile* writer = PackFileCreateEmpty(MODEL_FILE_TYPE);
    // Versions count from 0, so the newest is versionCount - 1: a chunk with 11 versions is
    // written at 10. The same index picks the record and its description, so both tables must keep
    // one order.
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i)
        if (content.records[i])
            writer->WriteChunk(MODEL_CHUNKS[i].code, MODEL_CHUNKS[i].versionCount - 1, MODEL_CHUNKS[i].schema,
                               content.records[i]);
    // The number states which layout the record has, so bank and old must match 12 and 4. A reader
    // has nothing else to tell it which upgrade steps to run.
    ModelFileWriteChunkAt(writer, MODEL_CHUNK_ANIM, 12, bank);
    ModelFileWriteChunkAt(writer, MODEL_CHUNK_TOOL, 4, old);
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes, PACK_BITNESS_32);
    writer->Release();
    if (!WriteFile(path, bytes))
        return 1;
    std::printf("%s: %u bytes, ANIM at 12, TOOL at 4\n", path, bytes.Count());

    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    // The filters have to run before the versions are printed and the chunks locked, since the
    // code below casts to the newest layouts. The test for null comes first, so a pack that failed
    // to open is not passed on.
    if (!pack || !ModelFileApplyChunkFilters(pack)) {
        std::printf("not readable\n");
        return 1;
    }
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    for (uint32_t code : ids) {
        const int stored = pack->GetChunkFileVersion(code);
        const int version = pack->GetChunkVersion(code);
        // The code's four bytes are printed as characters in memory order, so on a little-endian
        // machine 0x4C444F4D prints MODL. There is no terminator after them, and the precision of
        // 4 is what stops printf.
        std::printf("%.4s: stored %d, read %d\n", reinterpret_cast<const char*>(&code), stored, version);
    }
    uint32_t size = 0;
    const auto* readAnim = static_cast<const ModelFileAnimationV25*>(
        pack->LockChunk(MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM, &size));
    // The pointers are tested in the loop condition, so a chunk that can't be locked prints no
    // lines and the checks after it still run.
    for (uint32_t i = 0; readAnim && readAnim->bank && i < readAnim->bank->animationsCount; ++i) {
        const ModelAnimationDataV33& a = *readAnim->bank->animations[i];
        // The old track named its bone by index and this one by token, so a bone name here shows
        // that the index was looked up. Only the first track is printed, and "-" means there is
        // none.
        std::printf("animation %s: %u pointers, vis track on %s\n", ModelToolTokenText(a.token).c_str(), a.data.pointersCount,
                    a.visTrackDataCount ? ModelToolTokenText(a.visTrackData[0].boneToken).c_str() : "-");
    }
    // The sequences went in as bare tokens and come back as records with a name.
    for (uint32_t i = 0; readAnim && readAnim->bank && i < readAnim->bank->importsCount; ++i)
        for (uint32_t k = 0; k < readAnim->bank->imports[i].sequencesCount; ++k)
            std::printf("import sequence %s\n", ModelToolTokenText(readAnim->bank->imports[i].sequences[k].name).c_str());
    const auto* readTool = static_cast<const ModelFileToolV16*>(
        pack->LockChunk(MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL, &size));
    for (uint32_t i = 0; readTool && i < readTool->obstacleNamesCount; ++i)
        std::printf("obstacle %s\n", readTool->obstacleNames[i]);
    // The motion was stored inside the tool chunk and is looked for here in a chunk of its own. It
    // went in with two positions and no rotations listed.
    const auto* root = static_cast<const ModelFileRootMotionV1*>(
        pack->LockChunk(MODEL_CHUNK_ROOT, MODEL_VERSION_ROOT, &size));
    for (uint32_t i = 0; root && i < root->rootMotionsCount; ++i)
        std::printf("root motion %s: %u positions, %u rotations\n", ModelToolTokenText(root->rootMotions[i].sequence).c_str(),
                    root->rootMotions[i].posValuesCount, root->rootMotions[i].quatValuesCount);
    // Like the root motion, the "weight" property was written as part of the tool chunk.
    const auto* prps = static_cast<const ModelFileProperties*>(
        pack->LockChunk(MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS, &size));
    for (uint32_t i = 0; prps && i < prps->propertiesCount; ++i)
        std::printf("property %s\n", ModelToolTokenText(prps->properties[i].id).c_str());
    pack->Release();
    return 0;
}

// Declared early because UpgradeModelData uses it ahead of its definition.
void PrintBones(const ModelSkeletonDataV63* skeletonData);

// Locks a chunk at its newest version and notes its code, so the caller can unlock it later. Gives
// null when the chunk is not at that version or can't be locked. T must be the newest layout of
// that chunk, as the cast is unchecked, and code must be one that has a filter.
template <class T>
const T* Locked(IPackFile* pack, uint32_t code, std::vector<uint32_t>* locked) {
    const PackFilter* filter = ModelFileChunkFilter(code);
    // A chunk that stopped at an older version is turned away here, because reading it as T would
    // misplace its fields.
    if (pack->GetChunkVersion(code) != static_cast<int>(filter->versionCount - 1))
        return nullptr;
    uint32_t size = 0;
    const void* data = pack->LockChunk(code, filter->versionCount - 1, &size);
    // Noted only on success, so the unlock loop at the end matches the locks one for one.
    if (data)
        locked->push_back(code);
    return static_cast<const T*>(data);
}

// The sample with its model data at version 6: everything the later chunks
// hold came out of that one chunk.
int UpgradeModelData(const char* path) {
    TArray<uint8_t> bytes;
    ModelSampleWriteVersion6(PACK_BITNESS_32, &bytes);
    if (!WriteFile(path, bytes))
        return 1;
    std::printf("%s: %u bytes, MODL at 6\n", path, bytes.Count());
    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    if (!pack || !ModelFileApplyChunkFilters(pack)) {
        std::printf("not readable\n");
        return 1;
    }
    // Filled by Locked and emptied of meaning by the unlock loop: the chunk pointers below are
    // good until then.
    std::vector<uint32_t> locked;
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    for (uint32_t code : ids)
        std::printf("%.4s: stored %d, read %d\n", reinterpret_cast<const char*>(&code), pack->GetChunkFileVersion(code),
                    pack->GetChunkVersion(code));
    if (const auto* modl = Locked<ModelFileDataV65>(pack, MODEL_CHUNK_MODL, &locked)) {
        // Materials are stored as pointers and an entry may be null. Such an entry is passed over,
        // so the printed lines can be fewer than materialsCount.
        for (uint32_t p = 0; p < modl->permutationsCount; ++p)
            for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m)
                if (const ModelMaterialDataV65* material = modl->permutations[p].materials[m])
                    std::printf("permutation %u material %u: %s\n", p, static_cast<unsigned>(material->materialId),
                                ModelToolNarrow(material->filename).c_str());
        if (modl->boundingSphere)
            std::printf("bounding sphere radius %.1f\n", static_cast<double>(modl->boundingSphere->radius));
    }
    if (const auto* skel = Locked<ModelFileSkeletonV1>(pack, MODEL_CHUNK_SKEL, &locked))
        PrintBones(skel->skeletonData);
    if (const auto* geom = Locked<ModelFileGeometryV1>(pack, MODEL_CHUNK_GEOM, &locked))
        for (uint32_t i = 0; i < geom->meshesCount; ++i) {
            const ModelMeshDataV66& mesh = *geom->meshes[i];
            // A mesh without geometry prints format 0x0 and still lists its bones.
            std::printf("mesh %s: format 0x%x, %u bounds, material %d, bones:", ModelToolTokenText(mesh.meshName).c_str(),
                        mesh.geometry ? static_cast<unsigned>(mesh.geometry->verts.mesh.fvf) : 0u,
                        static_cast<unsigned>(mesh.boundsCount), static_cast<int>(mesh.materialIndex));
            for (uint32_t b = 0; b < mesh.boneBindingsCount; ++b)
                std::printf(" %s", ModelToolTokenText(mesh.boneBindings[b]).c_str());
            std::printf("\n");
        }
    if (const auto* anim = Locked<ModelFileAnimationV25>(pack, MODEL_CHUNK_ANIM, &locked))
        for (uint32_t i = 0; anim->bank && i < anim->bank->animationsCount; ++i)
            std::printf("animation %s: %u pointers\n", ModelToolTokenText(anim->bank->animations[i]->token).c_str(),
                        static_cast<unsigned>(anim->bank->animations[i]->data.pointersCount));
    // The animation count belongs to the chunk, not to a box, so it repeats on each line. A chunk
    // with no boxes prints nothing, whatever its animation count.
    if (const auto* coll = Locked<ModelFileCollisionV10>(pack, MODEL_CHUNK_COLL, &locked))
        for (uint32_t i = 0; i < coll->boxesCount; ++i)
            std::printf("collision box %.0f x %.0f x %.0f, %u animations\n",
                        static_cast<double>(coll->boxes[i].dimensions[0]),
                        static_cast<double>(coll->boxes[i].dimensions[1]),
                        static_cast<double>(coll->boxes[i].dimensions[2]), static_cast<unsigned>(coll->animationsCount));
    if (const auto* prps = Locked<ModelFileProperties>(pack, MODEL_CHUNK_PRPS, &locked))
        for (uint32_t i = 0; i < prps->propertiesCount; ++i)
            std::printf("property %s\n", ModelToolTokenText(prps->properties[i].id).c_str());
    // Runs after the last use of the chunk records and before the pack that they belong to is
    // released.
    for (uint32_t code : locked)
        pack->UnlockChunk(code);
    pack->Release();
    return 0;
}

// Names the second upgrade file after the first: box.tmdl2 gives box_modl6.tmdl2, and a plain box
// gives the same. The match is case-sensitive, so box.TMDL2 becomes box.TMDL2_modl6.tmdl2.
std::string ModelDataPath(const char* path) {
    std::string stem = path;
    const std::string extension = ".tmdl2";
    // The size test must come first: for a path shorter than the extension the unsigned
    // subtraction would wrap around. A path that is nothing but the extension is kept whole as the
    // stem.
    if (stem.size() > extension.size() && stem.compare(stem.size() - extension.size(), extension.size(), extension) == 0)
        stem.resize(stem.size() - extension.size());
    return stem + "_modl6" + extension;
}

// Prints the names of the chunks the loaded model has, on one line.
void PrintChunks(const CModelFilePackData& pack) {
    std::printf("chunks:");
    // A widened animation bank lives on in a copy after its chunk is gone.
    const void* anim = pack.m_chunkAnim ? static_cast<const void*>(pack.m_chunkAnim) : pack.GetAnimationBank();
    // The names come out in the order of this table, not the order in the file, and a null record
    // leaves its name out.
    const std::pair<const char*, const void*> chunks[] = {
        {"MODL", pack.m_chunkModl}, {"ANIM", anim}, {"COLL", pack.m_chunkColl}, {"PRPS", pack.m_chunkPrps},
        {"SKEL", pack.m_chunkSkel}, {"TOOL", pack.m_chunkTool}, {"GEOM", pack.m_chunkGeom}, {"EXPA", pack.m_chunkExpa}};
    for (const auto& [name, record] : chunks)
        if (record)
            std::printf(" %s", name);
    std::printf("\n");
}

// A model without this chunk prints "permutations: 0" and nothing more.
void PrintMaterials(const ModelFileDataV65* modl) {
    const uint32_t count = modl ? modl->permutationsCount : 0;
    std::printf("permutations: %u\n", count);
    for (uint32_t p = 0; p < count; ++p) {
        const ModelPermutationDataV65& permutation = modl->permutations[p];
        std::printf("  %s\n", ModelToolTokenText(permutation.token).c_str());
        for (uint32_t m = 0; m < permutation.materialsCount; ++m) {
            const ModelMaterialDataV65* material = permutation.materials[m];
            if (!material)
                continue;
            // The narrowed name is a temporary string that lives until printf has returned, so
            // c_str may be used inside the call but not kept in a variable.
            std::printf("    material %s sort %u flags 0x%x textures:",
                        material->filename ? ModelToolNarrow(material->filename).c_str() : "(none)",
                        static_cast<unsigned>(material->sortOrder), static_cast<unsigned>(material->materialFlags));
            // A texture without a file name is shown as (checker), on the same line as its
            // material.
            for (uint32_t t = 0; t < material->texturesCount; ++t)
                std::printf(" %s", material->textures[t].filename ? ModelToolNarrow(material->textures[t].filename).c_str() : "(checker)");
            std::printf("\n");
        }
    }
}

// Each link from the skeleton data down to the skeleton may be null, and a gap anywhere gives a
// count of 0. Parents are printed as signed numbers, to be read against the indices at the start
// of the lines.
void PrintBones(const ModelSkeletonDataV63* skeletonData) {
    const ModelGrannySkeletonV1* skeleton =
        skeletonData && skeletonData->grannyModel ? skeletonData->grannyModel->Skeleton : nullptr;
    const uint32_t count = skeleton ? skeleton->BonesCount : 0;
    std::printf("bones: %u\n", count);
    for (uint32_t i = 0; i < count; ++i)
        std::printf("  %u %s parent %d\n", i, skeleton->Bones[i].Name ? skeleton->Bones[i].Name : "",
                    static_cast<int>(skeleton->Bones[i].ParentIndex));
}

// The total includes meshes without geometry, which the loop skips, so "meshes: 3" can be followed
// by two lines.
void PrintMeshes(const ModelFileGeometryV1* geom) {
    const uint32_t count = geom ? geom->meshesCount : 0;
    std::printf("meshes: %u\n", count);
    for (uint32_t i = 0; i < count; ++i) {
        const ModelMeshDataV66* mesh = geom->meshes[i];
        if (!mesh || !mesh->geometry)
            continue;
        // Three indices make a triangle, so 36 indices print as 12. The division drops a
        // remainder.
        std::printf("  %s: %u vertices, %u triangles, %u reduced levels\n", ModelToolTokenText(mesh->meshName).c_str(),
                    static_cast<unsigned>(mesh->geometry->verts.vertexCount),
                    static_cast<unsigned>(mesh->geometry->indices.indicesCount / 3),
                    static_cast<unsigned>(mesh->geometry->lodsCount));
    }
}

// Reads the bank through GetAnimationBank and not the chunk pointer, since the bank can outlast
// its chunk. The pointer size must be the one the bank's animation data was laid out with, which
// is why the caller takes it from the same pack.
void PrintAnimations(const CModelFilePackData& pack, unsigned kitPointerSize) {
    const ModelFileAnimationBankV25* bank = pack.GetAnimationBank();
    if (!bank) {
        std::printf("animations: 0\n");
        return;
    }
    TArray<uint64_t> tokens;
    TArray<float> durations;
    TArray<uint32_t> compound;
    // The lists run in parallel: entry i of each describes the same animation, and the loop below
    // relies on it. The two null arguments are outputs not wanted here.
    ModelFileListAnimations(*bank, kitPointerSize, &tokens, &durations, nullptr, nullptr, &compound);
    std::printf("animations: %u\n", tokens.Count());
    for (unsigned i = 0; i < tokens.Count(); ++i)
        std::printf("  %s %.3f s%s\n", ModelToolTokenText(tokens[i]).c_str(), static_cast<double>(durations[i]),
                    compound[i] ? " (compound)" : "");
}

// Loads one file through the manager and prints its parts. It returns 0 even when the load failed,
// so a script has to read the first line to tell.
int InfoCommand(const char* path) {
    const char16_t* assetPath = nullptr;
    ModelToolServeFile(path, &assetPath);  // an unreadable file loads as an empty one and is reported
    ModelFileManagerCreate();
    CModelFileManager* manager = ModelFileManagerGet();
    CModelFile* model = manager->GetModelFile(assetPath, nullptr, 0, 0, 0, 0, ModelMemCategoriesDefault(), 1);
    // Holds the model through the update and the printing, as pack below is a reference into it
    // and not a copy.
    model->AddRef();
    // The blocking flag makes the load finish inside this call, so the stage read below is final.
    manager->Update(MODEL_UPDATE_BLOCKING);
    const CModelFilePackData& pack = *model->GetPackData();
    const bool failed = pack.Stage() == LOAD_STAGE_FAILED;
    std::printf("%s: %s\n", path, failed ? "failed, shown as the fallback box" : "ready");
    PrintChunks(pack);
    PrintMaterials(pack.m_chunkModl);
    PrintBones(pack.GetSkeletonData());
    PrintMeshes(pack.m_chunkGeom);
    PrintAnimations(pack, pack.BankPointerSize());
    // The last use of pack is above this line. The model is let go before the manager that made it
    // is cleared and destroyed.
    model->Release();
    manager->WaitAll();
    manager->ReleaseAll();
    ModelFileManagerDestroy();
    return 0;
}

}  // namespace

// These three live in the tool's other source files. They stand outside the unnamed namespace
// because names inside it can't be linked from elsewhere, and their signatures must be kept in
// step by hand.
int ModelToolMerge(int count, char** paths);
int ModelToolPlay(const char* path, const char* animation, const char* times);
int ModelToolScene();

// Works out the command from the argument count and words, and returns 2 with the usage line
// before any startup is done.
int main(int argc, char** argv) {
    // The count is tested before argv[1] is compared, so running with no arguments reads nothing
    // past the list. It includes the program name: "sample FILE" makes 3.
    const bool merge = argc >= 3 && !std::strcmp(argv[1], "merge");
    const bool sample = (argc == 3 || argc == 4) && !std::strcmp(argv[1], "sample");
    const bool play = argc == 6 && !std::strcmp(argv[1], "play") && !std::strcmp(argv[4], "--times");
    const bool scene = argc == 2 && !std::strcmp(argv[1], "scene");
    // strcmp gives 0 for equal words, so the inner test is true when the word is neither info nor
    // upgrade.
    if (!merge && !sample && !play && !scene &&
        (argc != 3 || (std::strcmp(argv[1], "info") && std::strcmp(argv[1], "upgrade")))) {
        std::fprintf(stderr, "usage: VlModelTool sample FILE [body|arms|cape] | info FILE | upgrade FILE | merge PART... | play FILE ANIMATION --times T,T... | scene\n");
        return 2;
    }
    // Comes before the commands, whichever one was chosen.
    TestPlatformStartup();
    // Skips the program name and the command word: "merge a b" has an argc of 4 and passes two
    // paths.
    if (merge)
        return ModelToolMerge(argc - 2, argv + 2);
    if (sample)
        return Sample(argv[2], argc == 4 ? argv[3] : nullptr);
    if (play)
        return ModelToolPlay(argv[2], argv[3], argv[5]);
    if (scene)
        return ModelToolScene();
    // Upgrade returns 0 on success, so the second file is tried only if the first went well. The
    // || turns the outcome into 1 for a failure in either and 0 when both passed.
    if (!std::strcmp(argv[1], "upgrade"))
        return Upgrade(argv[2]) || UpgradeModelData(ModelDataPath(argv[2]).c_str());
    // Info is the one command left, as the usage test has turned away other words.
    return InfoCommand(argv[2]);
}
