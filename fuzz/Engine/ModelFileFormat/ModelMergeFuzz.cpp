// Merges arbitrary part files the way the manager does once they loaded:
// each part goes through the pack file, the chunk filters, the fetch and
// validation; the parts that pass merge onto the first skeleton among them,
// with properties, tool data and bone constraints, under the merge flags of
// the input's first byte. Whatever the bytes, nothing may crash, assert or
// read out of bounds, and the merged meshes must hold together.
//
// Input: one byte of merge flags, then parts, each a 32-bit little-endian
// length and that many bytes of a model file.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Engine/ModelFileFormat/ModelMerge.h"
#include "Services/Token/Token.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Only parts that open count towards this limit; a rejected part leaves its place free for a later
// one.
constexpr unsigned MAX_PARTS = 4;

// Owns one part's bytes, its pack file and its chunk locks together. The pointers in chunks come
// from those locks, so a part has to stay alive for as long as anything merged from it is in use.
// Parts are held by unique_ptr, so a growing vector moves pointers and never the object itself.
class CPart {
public:
    CPart(const uint8_t* data, uint32_t size) : m_bytes(data, data + size) {}
    // Locks go back before the pack is released. The pack is null when Open stopped at its first
    // check. m_bytes is a member, so it is destroyed only after this body has finished with the
    // pack.
    ~CPart() {
        for (uint32_t code : m_locked)
            m_pack->UnlockChunk(code);
        if (m_pack)
            m_pack->Release();
    }
    // The raw bytes are checked before a pack is made from them, and the filters run before the
    // locks because Lock asks for the current chunk versions. A false return needs no cleanup
    // here: the destructor undoes whatever was reached.
    bool Open() {
        const auto size = static_cast<uint32_t>(m_bytes.size());
        if (PackFileGetType(size, m_bytes.data()) != MODEL_FILE_TYPE || !ModelFileChunksWhole(size, m_bytes.data()))
            return false;
        m_pack = PackFileCreate(0, size, m_bytes.data());
        if (!m_pack || !ModelFileApplyChunkFilters(m_pack))
            return false;
        chunks.modl = Lock<ModelFileDataV65>(MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.prps = Lock<ModelFileProperties>(MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS);
        chunks.skel = Lock<ModelFileSkeletonV1>(MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.tool = Lock<ModelFileToolV16>(MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL);
        chunks.geom = Lock<ModelFileGeometryV1>(MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        // The last argument is the size of a pointer as stored in the file, not on the host.
        return ModelFileValidate(&chunks, m_pack->Is64Bit() ? 8 : 4);
    }
    ModelFileChunks chunks;

private:
    template <class T>
    T* Lock(uint32_t code, unsigned version) {
        // A negative version means the chunk is absent. That is no failure in itself: the pointer
        // stays null and validation decides whether the part can do without it.
        if (m_pack->GetChunkVersion(code) < 0)
            return nullptr;
        uint32_t bytes = 0;
        void* data = m_pack->LockChunk(code, version, &bytes);
        // Only successful locks are recorded, so the destructor unlocks exactly what was locked.
        if (data)
            m_locked.push_back(code);
        return static_cast<T*>(data);
    }
    std::vector<uint8_t> m_bytes;
    IPackFile* m_pack = nullptr;
    std::vector<uint32_t> m_locked;
};

// Traps in every build, where a plain assert would vanish under NDEBUG.
void Require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// What a geoset builder reads of a merged mesh.
void CheckMesh(const ModelMeshDataV66& mesh) {
    const ModelMeshGeometryV1& g = *mesh.geometry;
    const uint32_t fvf = g.verts.mesh.fvf, count = g.verts.vertexCount, stride = GrFvfCalcStride(fvf);
    // verticesCount is a length in bytes: 3 vertices of stride 32 need 96. The product is taken in
    // 64 bits so that a wrapped result cannot match by accident. The vertex reads further down
    // rely on this equality.
    Require(count < 0xFFFF && uint64_t{count} * stride == g.verts.mesh.verticesCount);
    Require(g.lodsCount <= 2 && g.transformsCount == mesh.boneBindingsCount && mesh.boundsCount >= mesh.boneBindingsCount);
    // With no vertices any index traps, so an empty mesh must have empty index lists too.
    for (uint32_t i = 0; i < g.indices.indicesCount; ++i)
        Require(g.indices.indices[i] < count);
    for (uint32_t l = 0; l < g.lodsCount; ++l)
        for (uint32_t i = 0; i < g.lods[l].indicesCount; ++i)
            Require(g.lods[l].indices[i] < count);
    // A bone index matters only where its weight is not zero. With 3 bindings, weights 255, 0, 0,
    // 0 and bones 2, 9, 9, 9 pass; a first bone of 3 traps.
    if ((fvf & GR_FVF_GROUP) && (fvf & GR_FVF_WEIGHTS) && mesh.boneBindingsCount) {
        const uint32_t bones = ModelVertexElementOffset(fvf, GR_FVF_GROUP);
        const uint32_t weights = ModelVertexElementOffset(fvf, GR_FVF_WEIGHTS);
        for (uint32_t v = 0; v < count; ++v)
            for (unsigned k = 0; k < 4; ++k)
                Require(!g.verts.mesh.vertices[v * stride + weights + k] ||
                        g.verts.mesh.vertices[v * stride + bones + k] < mesh.boneBindingsCount);
    }
    // Morph positions are sparse: each names the vertex it moves, so the index needs the same
    // bound as a triangle's.
    for (uint32_t t = 0; t < mesh.morphTargetsCount; ++t)
        for (uint32_t i = 0; i < mesh.morphTargets[t].positionsCount; ++i)
            Require(mesh.morphTargets[t].positions[i].index < count);
}

void Frame(FuzzBytes& out, const TArray<uint8_t>& part) {
    const uint32_t size = part.Count();
    // Lowest byte first: a size of 0x0102 is written as 02 01 00 00.
    for (unsigned i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Eight values cover each combination of the three flag bits that the test keeps.
        for (uint8_t flags = 0; flags < 8; ++flags) {
            FuzzBytes input = {flags};
            for (const char* kind : {"body", "arms", "cape"}) {
                CModelFileBuilder builder(PACK_BITNESS_32);
                ModelFileContent content;
                ModelSampleBuildPart(&builder, &content, kind);
                TArray<uint8_t> bytes;
                ModelFileWrite(content, PACK_BITNESS_32, &bytes);
                Frame(input, bytes);
            }
            seeds.Add(input);
        }
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 20))
        return 0;
    // The upper five bits are dropped, so 0x0B merges under the same flags as 0x03.
    const uint32_t flags = data[0] & 7;
    std::vector<std::unique_ptr<CPart>> parts;
    for (size_t at = 1; at + 4 <= size && parts.size() < MAX_PARTS;) {
        uint32_t length;
        std::memcpy(&length, data + at, 4);
        at += 4;
        // Compared with what is left, because at + length could wrap where size_t is narrow. With
        // size 20 and at 5, a length of 16 exceeds the remaining 15 and ends the parsing; parts
        // already opened are still merged.
        if (length > size - at)
            break;
        auto part = std::make_unique<CPart>(data + at, length);
        at += length;
        if (part->Open())
            parts.push_back(std::move(part));
    }
    if (parts.empty())
        return 0;
    // These arrays run parallel, one entry for each part. A missing chunk is kept as null so that
    // the same index means the same part in all of them.
    std::vector<const ModelFileDataV65*> modl;
    std::vector<const ModelFileGeometryV1*> geom;
    std::vector<const ModelFileProperties*> prps;
    std::vector<const ModelFileToolV16*> tool;
    std::vector<const ModelSkeletonOverridesV1*> overrides;
    const ModelSkeletonDataV63* skeleton = nullptr;
    for (const auto& part : parts) {
        modl.push_back(part->chunks.modl);
        geom.push_back(part->chunks.geom);
        prps.push_back(part->chunks.prps);
        tool.push_back(part->chunks.tool);
        const ModelFileSkeletonV1* skel = part->chunks.skel;
        // Overrides are taken only from a part that also brings skeleton data.
        overrides.push_back(skel && skel->skeletonData ? skel->overrides : nullptr);
        // A skeleton chunk with null data leaves skeleton null, so the search goes on to the next
        // part.
        if (!skeleton && skel)
            skeleton = skel->skeletonData;
    }
    const auto count = static_cast<uint32_t>(parts.size());
    const ModelMergeMorphWeight weights[] = {{Token64("bulge").Bits(), 0.5f, 0}};
    CTempHeap heap(16384, 1, 0);
    ModelFileDataV65* merged = nullptr;
    ModelFileGeometryV1* geometry = nullptr;
    ModelFileMergeData(&heap, count, modl.data(), geom.data(), skeleton, flags, 1, weights, 0, &merged, &geometry, 0);
    // This must hold before permutations[0] is read below.
    Require(merged && geometry && merged->permutationsCount == 1);
    for (uint32_t i = 0; i < geometry->meshesCount; ++i) {
        CheckMesh(*geometry->meshes[i]);
        Require(geometry->meshes[i]->materialIndex < merged->permutations[0].materialsCount);
    }
    // The results of these three are not inspected; the calls are here so that a bad read or an
    // error inside them stops the run.
    ModelFileMergeProperties(&heap, count, prps.data());
    ModelFileMergeTool(&heap, count, tool.data());
    ModelFileMergeBoneConstraints(&heap, count, overrides.data());
    return 0;
}
