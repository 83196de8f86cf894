// Soft bodies fed as the model runtime feeds them: a vertex count, a format
// word, vertex bytes, 16-bit indices and a bone table. A soft body is created
// or refused, never asserted; an accepted one hands out exactly its bytes
// and goes when both its counts are released, in either order.
//
// Input: vertex count (16-bit), format (32-bit), index count (16-bit), bone
// count and an options byte, then the vertex bytes, the indices and the
// bone slots.

#include <cstring>
#include <vector>

#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/SoftBody/GrSoftBody.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr size_t HEAD = 10;

template <class T>
T Read(const uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

FuzzBytes Seed(uint32_t format, uint16_t vertexCount, const std::vector<uint16_t>& indices, uint8_t options) {
    FuzzBytes bytes(HEAD);
    const uint16_t indexCount = static_cast<uint16_t>(indices.size());
    std::memcpy(&bytes[0], &vertexCount, 2);
    std::memcpy(&bytes[2], &format, 4);
    std::memcpy(&bytes[6], &indexCount, 2);
    bytes[8] = 1;
    bytes[9] = options;
    for (uint32_t i = 0; i < vertexCount * GrFvfCalcStride(format); ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    const uint8_t* index = reinterpret_cast<const uint8_t*>(indices.data());
    bytes.insert(bytes.end(), index, index + indices.size() * 2);
    bytes.insert(bytes.end(), {2, 0, 0, 0});
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD_SET, 4, {0, 1, 2, 0, 2, 3}, 0));
        seeds.Add(Seed(GR_FVF_POSITION | GR_FVF_DIFFUSE, 3, {}, 1));
        seeds.Add(Seed(GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | 0x30000, 3, {0, 1, 2}, 1));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        GrIdStartup();
        started = true;
    }
    if (size < HEAD)
        return 0;
    const uint32_t vertexCount = Read<uint16_t>(data);
    const uint32_t format = Read<uint32_t>(data + 2);
    const uint32_t indexCount = Read<uint16_t>(data + 6);
    const uint32_t boneCount = data[8];
    const uint8_t options = data[9];
    const size_t vertexBytes = size_t{vertexCount} * GrFvfCalcStride(format);
    if (size < HEAD + vertexBytes + size_t{indexCount} * 2 + size_t{boneCount} * 4)
        return 0;
    std::vector<uint8_t> vertices(data + HEAD, data + HEAD + vertexBytes);
    std::vector<uint16_t> indices(indexCount);
    if (indexCount)
        std::memcpy(indices.data(), data + HEAD + vertexBytes, size_t{indexCount} * 2);
    std::vector<uint32_t> slots(boneCount);
    if (boneCount)
        std::memcpy(slots.data(), data + HEAD + vertexBytes + size_t{indexCount} * 2, size_t{boneCount} * 4);
    GrSoftBody* body = GrSoftBodyCreate(vertexCount, format, vertices.data(), indexCount, indices.data(), boneCount,
                                        slots.data(), options);
    if (!body)
        return 0;
    GrDynaset* dynaset = GrSoftBodyGetDynaset(body);
    std::vector<uint8_t> out(vertexBytes);
    std::vector<uint16_t> outIndices(dynaset->GetIndexCount());
    uint32_t transformed = 1;
    dynaset->Output({vertexCount, out.data(), format, indexCount, outIndices.data(), nullptr, 0, nullptr, nullptr,
                     &transformed, 0, nullptr, true});
    if (out != vertices || outIndices != indices || transformed)
        __builtin_trap();
    if (options & 1) {
        GrSoftBodyReleaseDynaset(body);
        GrSoftBodyRelease(body);
    } else {
        GrSoftBodyRelease(body);
        GrSoftBodyReleaseDynaset(body);
    }
    return 0;
}
