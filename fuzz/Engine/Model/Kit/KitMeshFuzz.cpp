// Walks arbitrary bytes as a kit mesh blob, whose vertex type is stored in
// the blob itself: the first byte picks the pointer width, the rest is the
// blob. An accepted blob is widened when narrow, rebased, and its vertex
// format and every vertex byte are read.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitMesh.h"
#include "fuzz/FuzzSeeds.h"

namespace {

volatile uint32_t s_sink;

// A mesh "box" of two vertices (position, one set of texture coordinates).
FuzzBytes Seed(unsigned width) {
    std::vector<uint8_t> b(153, 0);
    auto u32 = [&](uint32_t at, uint32_t v) { BytesStoreLe32(b.data() + at, v); };
    u32(0, 149), u32(4, 8);                      // the mesh: name, vertex data
    u32(8, 20), u32(12, 2), u32(16, 80);         // type, count, vertices
    u32(20, KIT_MEMBER_REAL32), u32(24, 120), u32(32, 3);
    u32(40, KIT_MEMBER_REAL32), u32(44, 129), u32(52, 2);
    const float vertices[10] = {1, 2, 3, 0.5f, 0.25f, 4, 5, 6, 0.75f, 1};
    std::memcpy(b.data() + 80, vertices, sizeof vertices);
    std::memcpy(b.data() + 120, "Position", 9);
    std::memcpy(b.data() + 129, "TextureCoordinates0", 20);
    std::memcpy(b.data() + 149, "box", 4);
    FuzzBytes out = {static_cast<uint8_t>(width == 8 ? 0x80 : 0)};
    if (width == 4) {
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    TArray<uint32_t> positions;
    TArray<uint8_t> wide;
    TArray<uint32_t> widePositions;
    if (KitDataCollectPointers(KIT_MESH_TYPE, b.data(), static_cast<uint32_t>(b.size()), 4, &positions))
        KitDataConvertPointerWidth({b.data(), static_cast<uint32_t>(b.size()), positions.Data(), positions.Count(), 4,
                                    8, &wide, &widePositions});
    out.insert(out.end(), wide.begin(), wide.end());
    return out;
}

void Read(const KitMesh& mesh) {
    if (mesh.name)
        s_sink = s_sink + static_cast<uint32_t>(std::strlen(mesh.name));
    uint32_t fvf = 0;
    if (!mesh.primaryVertexData || !ModelUtilGetVertexFormat(mesh, &fvf))
        return;
    const KitVertexData& data = *mesh.primaryVertexData;
    const uint32_t stride = data.vertexType ? KitTypeSize(data.vertexType, 8) : 0;
    for (uint64_t i = 0; data.vertices && i < uint64_t{data.vertexCount} * stride; ++i)
        s_sink = s_sink + data.vertices[i];
    s_sink = s_sink + fvf;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(4));
        seeds.Add(Seed(8));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16))
        return 0;
    const unsigned width = data[0] & 0x80 ? 8 : 4;
    const uint32_t bytes = static_cast<uint32_t>(size - 1);
    // The blob starts on eight bytes, as arrays of a pack chunk do.
    std::vector<uint64_t> storage((bytes + 7) / 8);
    std::memcpy(storage.data(), data + 1, bytes);
    auto* blob = reinterpret_cast<uint8_t*>(storage.data());
    TArray<uint32_t> positions;
    if (!KitDataCollectPointers(KIT_MESH_TYPE, blob, bytes, width, &positions))
        return 0;
    TArray<uint8_t> wide;
    TArray<uint32_t> widePositions;
    if (width == 4) {
        if (!positions.Count() ||
            !KitDataConvertPointerWidth({blob, bytes, positions.Data(), positions.Count(), 4, 8, &wide, &widePositions}))
            return 0;
    } else {
        wide.SetCount(bytes);
        std::memcpy(wide.Data(), blob, bytes);
        widePositions = std::move(positions);
    }
    KitDataRebase(wide.Data(), widePositions.Data(), widePositions.Count());
    Read(*reinterpret_cast<const KitMesh*>(wide.Data()));
    return 0;
}
