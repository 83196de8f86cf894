// Arbitrary projection meshes: a format byte (texture sets, position kind),
// a selection byte, a vertex count, then vertex bytes and 16-bit indices as
// they come, extreme and not-a-number coordinates included. The projection
// either refuses the mesh or returns triangles whose every index names an
// output vertex, at most 65,535 of them.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Services/TextureProjection.h"
#include "fuzz/FuzzSeeds.h"

namespace {

void ProjFuzzPut(FuzzBytes* bytes, const void* data, size_t size) {
    const auto* raw = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), raw, raw + size);
}

}  // namespace

// Seeds: two walls meeting at a corner over a ground quad, and the same
// with huge and not-a-number heights.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const float height : {4000.0f, 3.0e38f, __builtin_nanf("")}) {
            const float corners[][3] = {{0, 0, height}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
            FuzzBytes bytes{0x03, 0x01, 5, 0};
            for (const auto& corner : corners) {
                ProjFuzzPut(&bytes, corner, 12);
                const uint16_t uv[4] = {1, 2, 3, 4};
                ProjFuzzPut(&bytes, uv, sizeof uv);
            }
            const uint16_t indices[] = {0, 1, 2, 0, 3, 1, 1, 3, 4, 1, 4, 2};
            ProjFuzzPut(&bytes, indices, sizeof indices);
            seeds.Add(bytes);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    // Bits 0-3: the number of half sets (up to 15, so eight and more are
    // tried); bit 4: a compressed position in place of the float one; bit 5: a normal.
    const unsigned sets = data[0] & 0xF;
    uint32_t fvf = (data[0] & 0x10) ? GR_FVF_POSITION_COMPRESSED : GR_FVF_POSITION;
    if (data[0] & 0x20)
        fvf |= GR_FVF_NORMAL;
    if (sets)
        fvf |= ((1u << (sets < 8 ? sets : 8)) - 1) << 16;
    const unsigned usable = sets < MAX_UV_COUNT ? sets : MAX_UV_COUNT;
    if (!usable)
        return 0;  // nothing can be selected
    TextureProjectionArgs args{};
    for (unsigned set = 0; set < usable; ++set) {
        args.selected[set] = (data[1] >> set) & 1;
        args.tileSizes[set] = 1.0f + float(set) * 250.0f;
        args.factors[set] = set & 1 ? -0.5f : 2.0f;
        args.offsets[set] = float(set);
    }
    args.selected[0] = true;
    const uint32_t stride = GrFvfCalcStride(fvf);
    const uint32_t vertexCount = data[2] | uint32_t{data[3]} << 8;
    const size_t vertexBytes = size_t{vertexCount} * stride;
    if (vertexBytes > size - 4)
        return 0;
    std::vector<uint8_t> vertices(data + 4, data + 4 + vertexBytes);
    const size_t indexCount = (size - 4 - vertexBytes) / 2;
    std::vector<uint16_t> indices(indexCount);
    if (indexCount)
        std::memcpy(indices.data(), data + 4 + vertexBytes, indexCount * 2);
    args.vertices = vertices.data();
    args.vertexCount = vertexCount;
    args.fvf = fvf;
    args.indices = indices.data();
    args.indexCount = static_cast<uint32_t>(indexCount);
    TArray<uint8_t> outVertices;
    TArray<uint16_t> outIndices;
    if (!TextureProjectionRun(args, &outVertices, &outIndices))
        return 0;
    const uint32_t outCount = outVertices.Count() / stride;
    if (outVertices.Count() % stride || outCount > TEXTURE_PROJECTION_MAX_VERTICES ||
        outIndices.Count() != indexCount)
        __builtin_trap();
    for (const uint16_t index : outIndices) {
        if (index >= outCount)
            __builtin_trap();
    }
    return 0;
}
