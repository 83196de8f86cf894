#pragma once
// Geometry for draw batches without geosets: each geometry id outputs a
// vertex format and a vertex count (0: the output fails) into dynamic
// allocations of the pool, with three 16-bit indices; the vertex count names
// the draw in the device's draw calls. The declaration of a format code has
// the position, normal, colour, texture sets and instance elements its bits
// ask for.

#include <cstring>
#include <map>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"

// Vertex format codes: position; with normal; with colour; both; one texture set.
inline constexpr uint32_t GR_TEST_FVF_A = 0x2, GR_TEST_FVF_B = 0x12, GR_TEST_FVF_C = 0x42;
inline constexpr uint32_t GR_TEST_FVF_D = 0x52, GR_TEST_FVF_E = 0x102;

inline uint32_t GrTestStride(uint32_t fvf) {
    return 12 + ((fvf & 0x10) ? 12 : 0) + ((fvf & 0x40) ? 4 : 0) + 8 * (fvf >> 8 & 0xF);
}

// What each geometry id outputs: its format and vertex count (0: fails).
struct GrTestGeometry {
    uint32_t fvf;
    uint32_t vertices;
};
inline std::map<uint32_t, GrTestGeometry> s_grTestGeometry;
inline std::map<uint32_t, IDirect3DVertexDeclaration9*> s_grTestDeclarations;

inline void GrTestOutputGeometry(DxContext* context, const DdiCmdDraw& draw, uint32_t, Dx9DrawOutput* out) {
    const GrTestGeometry& geometry = s_grTestGeometry[draw.geometryId];
    if (!geometry.vertices)
        return;
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    uint32_t fvf = 0;
    out->vertexAlloc = pool->AllocVertex(context, geometry.fvf, GrTestStride(geometry.fvf), geometry.vertices, &fvf, true,
                                         MemCategoryGetDynamicGeo());
    out->indexAlloc = pool->Alloc(context, false, 2, 3, true, MemCategoryGetDynamicGeo());
    out->fvf = fvf;
    out->vertexCountUsed = geometry.vertices;
    void* bytes = pool->Lock(context, out->indexAlloc);
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(bytes, indices, sizeof(indices));
    pool->Unlock(out->indexAlloc);
}

inline void GrTestSetDeclaration(DxContext* context, uint32_t fvf) {
    IDirect3DVertexDeclaration9*& declaration = s_grTestDeclarations[fvf];
    if (!declaration) {
        std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}};
        uint16_t offset = 12;
        if (fvf & 0x10) {
            elements.push_back({0, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0});
            offset += 12;
        }
        if (fvf & 0x40) {
            elements.push_back({0, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0});
            offset += 4;
        }
        const uint8_t sets = fvf >> 8 & 0xF;
        for (uint8_t t = 0; t < sets; ++t, offset += 8)
            elements.push_back({0, offset, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, t});
        if (fvf & DX_FVF_INSTANCE_TRANSFORM) {
            for (uint8_t row = 0; row < 3; ++row)
                elements.push_back({1, static_cast<uint16_t>(16 * row), D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD,
                                    static_cast<uint8_t>(sets + row)});
        }
        if ((fvf & DX_FVF_INSTANCE_COLOR) == DX_FVF_INSTANCE_COLOR)
            elements.push_back({1, 48, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1});
        elements.push_back(D3DDECL_END);
        context->device->CreateVertexDeclaration(elements.data(), &declaration);
    }
    context->device->SetVertexDeclaration(declaration);
}
