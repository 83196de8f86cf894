// Geosets from what the model loaders pass (vertex bytes, index bytes, a
// format word and a group count), then what the device does with an accepted
// one: conversion to its vertex formats (software skinning through the
// model's group map included), the depth sort and the group bounds; and the
// picks and box query that the model code runs on it. A geoset
// that creation accepts must convert: its group bytes lie inside a map of
// its group count.
//
// Input: format word, group count (both little-endian 32-bit), vertex count
// and index count (16-bit), an options byte, then the vertex bytes and the
// indices.

#include <cstring>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrGeoDdi.h"
#include "Engine/Gr/GrGeoPick.h"
#include "Engine/Gr/GrId.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr size_t HEAD = 13;
constexpr uint32_t MATRICES = 16;

template <class T>
T Read(const uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

FuzzBytes Input(uint32_t fvf, uint32_t groups, const FuzzBytes& vertices, const std::vector<uint16_t>& indices,
                uint8_t options) {
    FuzzBytes bytes(HEAD);
    const uint16_t vertexCount = static_cast<uint16_t>(vertices.size() / GrFvfCalcStride(fvf));
    const uint16_t indexCount = static_cast<uint16_t>(indices.size());
    std::memcpy(&bytes[0], &fvf, 4);
    std::memcpy(&bytes[4], &groups, 4);
    std::memcpy(&bytes[8], &vertexCount, 2);
    std::memcpy(&bytes[10], &indexCount, 2);
    bytes[12] = options;
    bytes.insert(bytes.end(), vertices.begin(), vertices.end());
    const uint8_t* index = reinterpret_cast<const uint8_t*>(indices.data());
    bytes.insert(bytes.end(), index, index + indices.size() * 2);
    return bytes;
}

template <class V>
void Put(FuzzBytes* bytes, V value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

// The device's formats for a source: the skinned form without weights and
// groups, a frame form, and a plain one.
void Convert(GrGeoSet* geoset, uint8_t options) {
    uint32_t fvf;
    void* vertices;
    uint16_t* indices;
    GrGeoLockGeometry(geoset, &fvf, &vertices, &indices);
    const uint32_t count = GrGeoGetVertexCount(geoset);
    const uint32_t groups = GrGeoGetGroupCount(geoset);
    std::vector<uint32_t> map(groups);
    for (uint32_t g = 0; g < groups; ++g)
        map[g] = g % MATRICES;
    Matrix43 matrices[MATRICES];
    for (uint32_t m = 0; m < MATRICES; ++m) {
        matrices[m].SetIdentity();
        matrices[m].m[0][3] = static_cast<float>(m);
    }
    const uint32_t sets = GR_FVF_TEXCOORD_COUNT(fvf) ? fvf & GR_FVF_TEXCOORD_BITS : 0x100;
    const uint32_t targets[] = {
        fvf & ~(GR_FVF_WEIGHTS | GR_FVF_GROUP),
        GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TANGENT_FRAME | sets,
        GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | 0x30000,
        GR_FVF_POSITION_COMPRESSED | GR_FVF_NORMAL_COMPRESSED | GR_FVF_TANGENT_FRAME_11_11_10,
    };
    for (const uint32_t dest : targets) {
        std::vector<uint8_t> out(size_t{count} * GrFvfCalcStride(dest) + 1);
        if (!ConvertFvf(out.data(), 0, dest, vertices, fvf, count, map.data(), groups, matrices, false, options & 7))
            __builtin_trap();
    }
    GrGeoUnlockGeometry(geoset);
}

void Sort(GrGeoSet* geoset, uint8_t options) {
    uint32_t ids[2];
    GrGeoGetIds(geoset, ids);
    uint32_t indexCount, vertexCount;
    const uint16_t* indices = GrGeoDdiGetIndices(ids[0], &indexCount, &vertexCount);
    std::vector<uint16_t> copy(indices, indices + indexCount);
    // As many depth rows as groups, or too few when the options say so.
    const uint32_t groups = GrGeoGetGroupCount(geoset);
    const uint32_t rowCount = groups > 1 && (options & 8) ? groups - 1 : groups;
    std::vector<float> rows(size_t{rowCount} * 4 + 4, 0.5f);
    IGrGeoSortTriangles(ids[0], reinterpret_cast<const float(*)[4]>(rows.data()), rowCount,
                        GR_GEO_SORT_NEAREST_VERTEX << (options >> 4) % 3, vertexCount, indexCount, copy.data());
}

void Query(GrGeoSet* geoset, uint8_t options) {
    Matrix43 model;
    model.SetIdentity();
    const float size = static_cast<float>(options & 3) * 0.25f;
    const Coord3f origin{0, 0, -10};
    const Coord3f direction{0.01f * static_cast<float>(options >> 6), 0, 1};
    float distance = 1000;
    GrGeoPickPerspective(geoset, nullptr, nullptr, &model, origin, direction, size, &distance);
    distance = 1000;
    GrGeoPickOrthographic(geoset, nullptr, nullptr, &model, origin, direction, size, &distance);
    // Per-group transforms: every slot of the geoset names one of these.
    uint32_t count;
    const uint32_t* slots;
    GrGeoGetTransforms(geoset, &count, &slots);
    std::vector<Matrix43> transforms(GrGeoGetMatrixSlotCount(geoset) < 64 ? GrGeoGetMatrixSlotCount(geoset) : 0,
                                     model);
    if (!transforms.empty()) {
        distance = 1000;
        GrGeoPickPerspective(geoset, transforms.data(), slots, nullptr, origin, direction, size, &distance);
    }
    TArray<Coord3f> triangles;
    model.m[0][0] = model.m[1][1] = model.m[2][2] = 0.5f;
    GrGeoGetTrianglesInBox(geoset, model, &triangles);
    GrGeoGetTriangles(geoset, &triangles);
}

}  // namespace

// Seeds: a skinned mesh with weights and groups, an unweighted grouped one,
// and a compressed one with half texture sets.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::vector<uint16_t> quad = {0, 1, 2, 2, 1, 3};
        FuzzBytes skinned;
        for (uint32_t v = 0; v < 4; ++v) {
            Put(&skinned, static_cast<float>(v & 1));
            Put(&skinned, static_cast<float>(v >> 1));
            Put(&skinned, 0.0f);
            Put(&skinned, static_cast<uint32_t>(200 | 55 << 8));
            Put(&skinned, static_cast<uint32_t>(v % 3 | 2 << 8));
            Put(&skinned, 0.0f);
            Put(&skinned, 0.0f);
            Put(&skinned, 1.0f);
            Put(&skinned, 0.5f);
            Put(&skinned, 0.25f);
        }
        const uint32_t pwin1 = GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP | GR_FVF_NORMAL | 0x100;
        seeds.Add(Input(pwin1, 3, skinned, quad, 0));
        FuzzBytes grouped;
        for (uint32_t v = 0; v < 4; ++v) {
            Put(&grouped, static_cast<float>(v));
            Put(&grouped, 1.0f);
            Put(&grouped, 2.0f);
            Put(&grouped, v / 2);
        }
        seeds.Add(Input(GR_FVF_POSITION | GR_FVF_GROUP, 2, grouped, quad, 0x15));
        FuzzBytes compressed(4 * (6 + 4 + 8), 0x3c);
        seeds.Add(Input(GR_FVF_POSITION_COMPRESSED | GR_FVF_NORMAL_COMPRESSED | 0x30000, 1, compressed, quad, 0x23));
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
    const uint32_t fvf = Read<uint32_t>(data);
    const uint32_t groups = Read<uint32_t>(data + 4);
    const uint32_t vertexCount = Read<uint16_t>(data + 8);
    const uint32_t indexCount = Read<uint16_t>(data + 10);
    const uint8_t options = data[12];
    const size_t vertexBytes = size_t{vertexCount} * GrFvfCalcStride(fvf);
    if (!vertexCount || !indexCount || size < HEAD + vertexBytes + size_t{indexCount} * 2)
        return 0;
    std::vector<uint16_t> indices(indexCount);
    std::memcpy(indices.data(), data + HEAD + vertexBytes, size_t{indexCount} * 2);
    // The loaders copy, or keep their own memory.
    std::vector<uint8_t> memory(data + HEAD, data + HEAD + vertexBytes);
    GrGeoSet* geoset = (options & 0x80)
                           ? GrGeoCreateInPlace(vertexCount, fvf, memory.data(), indexCount, indices.data(), groups,
                                                nullptr, MemCategoryGetGrModel(), 1)
                           : nullptr;
    if (!(options & 0x80)) {
        GrGeoVertexBuffer* stream = GrGeoVertexBufferCreate(vertexCount, fvf, memory.data(), MemCategoryGetGrModel(), 1);
        GrGeoIndexBuffer* indexBuffer = GrGeoIndexBufferCreate(indexCount, indices.data(), MemCategoryGetGrModel(), 1);
        if (stream && indexBuffer)
            geoset = GrGeoCreateFromBuffersEx(1, &stream, indexBuffer, groups, nullptr, 0, nullptr, 1);
        if (stream)
            GrGeoVertexBufferRelease(stream);
        if (indexBuffer)
            GrGeoIndexBufferRelease(indexBuffer);
    }
    if (!geoset)
        return 0;
    Convert(geoset, options);
    Sort(geoset, options);
    Query(geoset, options);
    std::vector<GrGeoPackedBox> boxes(GrGeoGetGroupCount(geoset));
    GrGeoGetGroupBounds(geoset, boxes.data());
    GrGeoRelease(geoset);
    return 0;
}
