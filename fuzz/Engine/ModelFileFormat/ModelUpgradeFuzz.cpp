// Reads arbitrary bytes as a model file whose chunks may be stored at old
// versions: the chunk filters bring each one forward through the upgrade
// steps (which may write other chunks, look up the skeleton, read kit meshes
// and rewrite stored kit files), then every chunk is read at its current
// version, validated and walked. Seeds are the sample file with one chunk
// in each old layout of its table, a few old chunks with content in the
// members the steps rewrite, the sample with its model data at version 6,
// and stored kit files. Whatever the bytes, nothing may crash, assert or
// read out of bounds.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Compress/CmpApi.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/Token/Token.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Volatile, so that the reads made by the walks survive optimisation.
volatile uint64_t s_sink;

template <class T>
T* Lock(IPackFile* pack, uint32_t code, unsigned version) {
    uint32_t size;
    return static_cast<T*>(pack->LockChunk(code, version, &size));
}

// The sample file with one chunk replaced by a record at an old version.
FuzzBytes Seed(uint32_t code, unsigned version, const void* record) {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    // Clearing the sample's own record makes the loop below pass over this chunk, so the file
    // holds it only at the old version.
    content.Set(code, nullptr);
    IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
    // The other chunks go in at their newest version, the last in the table: with 5 versions that
    // is number 4.
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i)
        if (content.records[i])
            pack->WriteChunk(MODEL_CHUNKS[i].code, MODEL_CHUNKS[i].versionCount - 1, MODEL_CHUNKS[i].schema,
                             content.records[i]);
    ModelFileWriteChunkAt(pack, code, version, record);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    // The result is a separate copy, so callers may build the record and all it points to from
    // locals.
    return FuzzBytes(bytes.begin(), bytes.end());
}

// A stored kit file with members for each of the file filters, plain and
// compressed.
FuzzBytes StoredFileSeed() {
    // Each member table ends with an empty entry, which has to stay last.
    static const KitMemberDef named[] = {{KIT_MEMBER_STRING, "Name", nullptr, 0}, {}};
    static const KitMemberDef material[] = {{KIT_MEMBER_REFERENCE_TO_ARRAY, "textures", named, 0}, {}};
    static const KitMemberDef emitter[] = {{KIT_MEMBER_STRING, "typeName", nullptr, 0},
                                           {KIT_MEMBER_REFERENCE_TO_ARRAY, "opacityKeys", named, 0},
                                           {KIT_MEMBER_UINT32, "BoneConst", nullptr, 0},
                                           {KIT_MEMBER_REFERENCE_TO_ARRAY, "boneLink", named, 0},
                                           {}};
    static const KitMemberDef tool[] = {{KIT_MEMBER_REFERENCE_TO_ARRAY, "sequences", named, 0}, {}};
#pragma pack(push, 1)
    // Packed so that the values follow one another without gaps, in the order of the emitter
    // table. With 8-byte pointers List takes 12 bytes and Emitter 36; natural alignment would make
    // them 16 and 48. A member added here needs its entry in the table at the same position.
    struct List {
        uint32_t count;
        const char** names;
    };
    struct Emitter {
        const char* typeName;
        List keys;
        uint32_t boneConst;
        List links;
    };
#pragma pack(pop)
    const char* names[2] = {"a", "b"};
    // One list of two names serves as the textures, the opacity keys, the bone links and the
    // sequences, since all four use the same element table.
    List list = {2, names};
    Emitter bone = {"Emitter", list, 1, list};
    KitFileMaterial fileMaterial = {"m", {material, reinterpret_cast<uint8_t*>(&list)}};
    KitFileMaterial* materials[1] = {&fileMaterial};
    KitFileBone bones[1] = {{"b", {emitter, reinterpret_cast<uint8_t*>(&bone)}}};
    KitFileSkeleton skeleton = {"s", 1, bones};
    KitFileSkeleton* skeletons[1] = {&skeleton};
    KitArtToolInfo art = {"t", {tool, reinterpret_cast<uint8_t*>(&list)}};
    const KitFileInfo info = {&art, 1, materials, 1, skeletons};
    TArray<uint8_t> image;
    ModelKitFileWrite(info, &image);
    TArray<uint8_t> packed;
    packed.SetCount(4 + image.Count());
    uint32_t packedBytes = 0;
    CmpCompress(packed.Data() + 4, &packedBytes, image.Data(), image.Count(), nullptr, 0, 0);
    // The compressed form starts with the size of the unpacked image, which WalkStoredFiles reads
    // to size its buffer.
    const uint32_t imageBytes = image.Count();
    std::memcpy(packed.Data(), &imageBytes, 4);
    // The flag value 1 marks the compressed record. Its length is the prefix plus the bytes really
    // produced, not the size of the buffer: an image of 1000 bytes packed into 300 gives a record
    // of 304.
    ModelGr2DataV4 records[2] = {{u"plain.gr2", 0, image.Count(), image.Data()},
                                 {u"packed.gr2", 1, 4 + packedBytes, packed.Data()}};
    ModelFileGr2sV4 chunk = {2, records};
    return Seed(MODEL_CHUNK_GR2S, 1, &chunk);
}

void AddSeeds(CFuzzSeeds& seeds) {
    for (const ModelChunkInfo& info : MODEL_CHUNKS) {
        const PackFilter* filter = ModelFileChunkFilter(info.code);
        const PackFieldDef* previous = nullptr;
        // The newest version is left out, and writing the test as v + 1 keeps a count of zero from
        // wrapping. For layouts A, none, A, B, B the seeds are versions 0 and 3: version 1 has no
        // layout, version 2 repeats A, and version 4 is the newest.
        for (unsigned v = 0; v + 1 < filter->versionCount; ++v) {
            // One seed for each old layout.
            if (!filter->versions[v].rootType || filter->versions[v].rootType == previous)
                continue;
            previous = filter->versions[v].rootType;
            // Sized for 8-byte pointers, as the record is handed over in memory. All zeros means
            // that its counts are 0 and its pointers null, so this seed exercises the layout
            // alone.
            std::vector<uint8_t> zero(PackStructSize(filter->versions[v].rootType, 8));
            seeds.Add(Seed(info.code, v, zero.data()));
        }
    }
    // This builder has to outlive the seeds below: the blob it fills is shared by the animation
    // record and the high-detail tool animation.
    CModelFileBuilder b(PACK_BITNESS_32);
    KitAnimation kit{"a", 1.0f, 1.0f / 30, 0, nullptr};
    ModelKitBlob blob{};
    b.Blob(kit, &blob);

    float keys[2] = {0, 1};
    // Both tracks point at the same two keys, and the root motion further down uses them again.
    ModelVisTrackDataV0 vis[2] = {{0, 2, keys}, {9, 2, keys}};
    ModelUVAnimationV0 uv{};
    uv.uvAnimId = 7;
    ModelMatConstAnimV0 matConst{};
    matConst.matIndex = 2;
    ModelAnimationDataV0 animation{};
    animation.token = Token64("walk").Bits();
    animation.data = {blob.animationCount, blob.animation};
    animation.visTrackDataCount = 2;
    animation.visTrackData = vis;
    animation.uvAnimDataCount = 1;
    animation.uvAnimData = &uv;
    animation.matConstAnimCount = 1;
    animation.matConstAnim = &matConst;
    ModelAnimationDataV0* animations[1] = {&animation};
    // The tokens are deliberately left out of ascending order.
    uint64_t tokens[3] = {9, 2, 5};
    ModelAnimationImportDataV0 import{u"other", 3, tokens};
    ModelFileAnimationBankV0 bank{};
    bank.animationsCount = 1;
    bank.animations = animations;
    bank.importsCount = 1;
    bank.imports = &import;
    // The number in a record's type name need not be the chunk version: versions with an unchanged
    // layout share one type, and here the V0 layout is stored as version 11.
    seeds.Add(Seed(MODEL_CHUNK_ANIM, 11, &bank));

    const char* names[1] = {"wall"};
    ModelToolCloudV0 cloud{};
    cloud.obstacleNamesCount = 1;
    cloud.obstacleNames = names;
    ModelFloat3 values[2] = {};
    // Two keys go with two values, which are all zero.
    ModelRootMotionV0 motion{1, 2, keys, 2, values};
    ModelPropertyData property{};
    property.id = 4;
    ModelToolAnimationV0 highLod{1, u"run", {blob.animationCount, blob.animation}};
    ModelFileToolV0 tool{};
    tool.cloudData = &cloud;
    tool.motionsCount = 1;
    tool.motions = &motion;
    tool.propertiesCount = 1;
    tool.properties = &property;
    tool.highLodAnimationsCount = 1;
    tool.highLodAnimations = &highLod;
    // Motions and properties sit inside this old tool record, while Walk reads root motions and
    // properties from chunks of their own.
    seeds.Add(Seed(MODEL_CHUNK_TOOL, 0, &tool));

    // The collision mesh refers to an animation by token, here the one for "walk" used in the
    // animation seed.
    uint64_t sequences[1] = {animation.token};
    ModelCollisionMeshV0 mesh{};
    mesh.animationSequencesCount = 1;
    mesh.animationSequences = sequences;
    ModelCollisionCubeV0 cube{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 1};
    ModelFileCollisionV0 coll{};
    coll.meshesCount = 1;
    coll.meshes = &mesh;
    coll.cubesCount = 1;
    coll.cubes = &cube;
    seeds.Add(Seed(MODEL_CHUNK_COLL, 0, &coll));

    // One bone name has a prefix before a colon and the other has none.
    const char* boneNames[2] = {"Box:Spine", "nope"};
    // The geometry stays zeroed, so this mesh has bone names but no vertices or indices.
    ModelMeshGeometryV0 geometry{};
    ModelMeshDataV0 meshData{};
    meshData.boneNamesCount = 2;
    meshData.boneNames = boneNames;
    meshData.geometry = &geometry;
    ModelMeshDataV0* meshes[1] = {&meshData};
    ModelFileGeometryV0 geom{1, meshes};
    seeds.Add(Seed(MODEL_CHUNK_GEOM, 0, &geom));

    // Seed writes 32-bit files only, so the 64-bit file made here is the one seed with 8-byte
    // pointers.
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        TArray<uint8_t> modl;
        ModelSampleWriteVersion6(bitness, &modl);
        seeds.Add(FuzzBytes(modl.begin(), modl.end()));
    }
    seeds.Add(StoredFileSeed());
}

// Locks each chunk for itself and unlocks it in the same branch, so it depends on no pointers from
// the caller. An absent chunk gives null and is passed over.
void Walk(IPackFile* pack) {
    if (const auto* root = Lock<ModelFileRootMotionV1>(pack, MODEL_CHUNK_ROOT, MODEL_VERSION_ROOT)) {
        for (uint32_t i = 0; i < root->rootMotionsCount; ++i)
            for (uint32_t k = 0; k < root->rootMotions[i].posValuesCount; ++k)
                s_sink = s_sink + static_cast<uint64_t>(root->rootMotions[i].posValues[k].v[0]);
        pack->UnlockChunk(MODEL_CHUNK_ROOT);
    }
    if (const auto* prps = Lock<ModelFileProperties>(pack, MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS)) {
        for (uint32_t i = 0; i < prps->propertiesCount; ++i)
            s_sink = s_sink + prps->properties[i].id;
        pack->UnlockChunk(MODEL_CHUNK_PRPS);
    }
    if (const auto* tool = Lock<ModelFileToolV16>(pack, MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL)) {
        // A null name counts as length 0. For the others strlen runs to the terminator, so a
        // string without one is caught as a bad read under a sanitizer.
        for (uint32_t i = 0; i < tool->obstacleNamesCount; ++i)
            s_sink = s_sink + (tool->obstacleNames[i] ? std::strlen(tool->obstacleNames[i]) : 0);
        pack->UnlockChunk(MODEL_CHUNK_TOOL);
    }
}

// The stored files as a reader of the chunk takes them.
void WalkStoredFiles(IPackFile* pack) {
    const auto* stored = Lock<ModelFileGr2sV4>(pack, MODEL_CHUNK_GR2S, MODEL_VERSION_GR2S);
    if (!stored)
        return;
    for (uint32_t i = 0; i < stored->gr2DataCount; ++i) {
        const ModelGr2DataV4& record = stored->gr2Data[i];
        // Works on a copy; for a compressed record it is resized and overwritten with the unpacked
        // bytes.
        std::vector<uint8_t> image(record.data, record.data + record.dataCount);
        // A record with the flag set but fewer than 4 bytes has no size prefix, and its bytes are
        // tried as a plain image.
        if ((record.flags & 1) && record.dataCount >= 4) {
            uint32_t size;
            std::memcpy(&size, record.data, 4);
            // The claimed size comes from the input, so it is capped at 1 MiB before anything is
            // allocated. A payload longer than its unpacked size is refused as well: 104 bytes
            // with a claimed size of 90 leave a payload of 100, and the record is skipped.
            if (size > (1u << 20) || record.dataCount - 4 > size)
                continue;
            image.resize(size);
            // A failed unpack gives up this record only; the loop goes on with the next.
            if (!CmpDecompress(image.data(), size, record.data + 4, record.dataCount - 4, nullptr, 0))
                continue;
        }
        // A new heap for each record, declared after the image, so both last until the names have
        // been read and are gone before the next record.
        CTempHeap heap(4096);
        const KitFileInfo* info = ModelKitFileRead(image.data(), static_cast<uint32_t>(image.size()), &heap);
        // Testing info inside the loop condition covers a failed read, which simply gives no
        // rounds.
        for (uint32_t m = 0; info && m < info->materialCount; ++m)
            if (const KitFileMaterial* material = KitReferenceAt(info->materials, m))
                s_sink = s_sink + (material->name ? std::strlen(material->name) : 0);
    }
    // Each continue above stays inside the loop, so every path that took the lock comes through
    // here.
    pack->UnlockChunk(MODEL_CHUNK_GR2S);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The length is bounded before it is cast, so the type check sees the true size.
    if (size > (1u << 20) || PackFileGetType(static_cast<uint32_t>(size), data) != MODEL_FILE_TYPE)
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Order matters: the stored files are handled only after the chunk filters have succeeded. If
    // either fails nothing is read, but the pack is still released.
    if (ModelFileApplyChunkFilters(pack) && ModelFileFilterStoredFiles(pack)) {
        ModelFileChunks chunks;
        chunks.modl = Lock<ModelFileDataV65>(pack, MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.prps = Lock<ModelFileProperties>(pack, MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS);
        chunks.anim = Lock<ModelFileAnimationV25>(pack, MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM);
        chunks.coll = Lock<ModelFileCollisionV10>(pack, MODEL_CHUNK_COLL, MODEL_VERSION_COLL);
        chunks.skel = Lock<ModelFileSkeletonV1>(pack, MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.geom = Lock<ModelFileGeometryV1>(pack, MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        const unsigned width = pack->Is64Bit() ? 8 : 4;
        // Validation guards only the listing of animations. The two walks below run whatever its
        // result, because they take their own locks and use nothing from chunks.
        if (ModelFileValidate(&chunks, width) && chunks.anim && chunks.anim->bank) {
            TArray<uint64_t> tokens;
            TArray<float> durations;
            ModelFileListAnimations(*chunks.anim->bank, width, &tokens, &durations, nullptr, nullptr, nullptr);
        }
        Walk(pack);
        WalkStoredFiles(pack);
    }
    // Released last, since everything read above was obtained through the pack.
    pack->Release();
    return 0;
}
