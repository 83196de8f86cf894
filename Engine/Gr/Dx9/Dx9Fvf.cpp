/*
 * Translates vertex format words into format codes and format codes into Direct3D vertex
 * declarations. Dx9FvfFromGrFvf yields the code. Dx9FvfSetDeclaration looks that code up in a hash
 * owned by the context and, on a miss, has Dx9FvfCreateDeclaration build the element list and
 * keeps the result. The element order written there is the byte layout of a vertex, so it must
 * agree with whatever fills the buffers. Kept declarations hold a Direct3D reference until
 * Dx9FvfClearDeclarations or Dx9FvfDestroyDeclarationCache releases them.
 */
#include "Engine/Gr/Dx9/Dx9Fvf.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/GrFvf.h"

// A cached declaration, owning one reference to it. The link is embedded in the record, so the
// record must leave the hash before it is deleted.
struct Dx9FvfDeclaration {
    uint32_t fvf;
    IDirect3DVertexDeclaration9* declaration;
    THashLink<Dx9FvfDeclaration> link;
    uint32_t GetKey() const { return fvf; }
};

struct Dx9FvfDeclarationCache {
    THash<Dx9FvfDeclaration, uint32_t> hash;
};

namespace {

// GR bits to code bits, matched in order; an entry matches when all its GR
// bits are present.
constexpr struct {
    uint32_t grBits;
    uint32_t code;
} CODE_TABLE[] = {
    {GR_FVF_POSITION | GR_FVF_GROUP, D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR},
    {GR_FVF_POSITION, D3DFVF_XYZ},
    {GR_FVF_NORMAL, D3DFVF_NORMAL},
    {GR_FVF_TANGENT, D3DFVF_TANGENT},
    {GR_FVF_BITANGENT, D3DFVF_BITANGENT},
    {GR_FVF_DIFFUSE, D3DFVF_DIFFUSE},
    {GR_FVF_WEIGHTS, D3DFVF_BLENDWEIGHT_COLOR},
    {GR_FVF_TANGENT_FRAME, D3DFVF_TANGENT_FRAME},
};

void AssertFrameAlone(uint32_t fvf) {
    ASSERTMSG(!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT)),
              "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
}

// Collects the elements of one declaration and works out their offsets. Each stream has its own
// running offset, so the order of the Add calls within a stream decides the layout.
class CElementList {
public:
    // An element at the stream's running offset.
    void Add(uint16_t stream, uint8_t type, uint8_t usage, uint32_t usageIndex) {
        m_elements.Add({stream, m_offset[stream], type, D3DDECLMETHOD_DEFAULT, usage,
                        static_cast<uint8_t>(usageIndex)});
        // Advances by the size of the type just added. Position, normal, diffuse and one float2
        // set land at 0, 12, 24 and 28.
        m_offset[stream] = static_cast<uint16_t>(m_offset[stream] + D3D9_DECLTYPE_SIZE[type]);
    }
    // Appends the end marker, so call it once, after the last Add. The pointer is into m_elements
    // and lasts no longer than the list.
    const D3DVERTEXELEMENT9* End() {
        m_elements.Add(D3DDECL_END);
        return m_elements.Data();
    }

private:
    TArray<D3DVERTEXELEMENT9> m_elements;
    uint16_t m_offset[2] = {};
};

}  // namespace

uint32_t Dx9FvfFromGrFvf(uint32_t grFvf) {
    if (grFvf & GR_FVF_TANGENT_FRAME) {
        ASSERTMSG(!(grFvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)),
                  "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    }
    ASSERTMSG(!(grFvf & GR_FVF_TEXCOORD_BITS && grFvf & GR_FVF_TEXCOORD_F16_BITS),
              "!(grfvf & GR_FVF_TEXCOORD_BITS && grfvf & GR_FVF_TEXCOORD_F16_BITS)");
    // The two set counts go into separate fields: two float sets give 0x200, two half-float sets
    // give 0x2000000.
    uint32_t code = GR_FVF_TEXCOORD_COUNT(grFvf) << 8 | GR_FVF_TEXCOORD_COUNT_F16(grFvf) << D3DFVF_TEXCOUNT_F16_SHIFT;
    uint32_t currFlag = grFvf & ~(GR_FVF_TEXCOORD_BITS | GR_FVF_TEXCOORD_F16_BITS);
    for (const auto& entry : CODE_TABLE) {
        if (!currFlag)
            break;
        // Matched bits are taken out of currFlag, so the table's order matters. Were plain
        // position listed before position with group, it would consume the position bit and leave
        // the group bit without a match.
        if ((currFlag & entry.grBits) == entry.grBits) {
            code |= entry.code;
            currFlag &= ~entry.grBits;
        }
    }
    ASSERTMSG(!currFlag, "currFlag");
    return code;
}

IDirect3DVertexDeclaration9* Dx9FvfCreateDeclaration(DxContext* context, uint32_t fvf) {
    CElementList list;
    list.Add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    if (fvf & D3DFVF_BLENDWEIGHT_COLOR)
        list.Add(0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDWEIGHT, 0);
    // The position kind is a field and not a flag: D3DFVF_XYZB1 (6) contains the bit of D3DFVF_XYZ
    // (2), hence the comparison under the mask.
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZB1)
        list.Add(0, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0);
    if (fvf & D3DFVF_NORMAL)
        list.Add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_DIFFUSE)
        list.Add(0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_TANGENT)
        list.Add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0);
    if (fvf & D3DFVF_BITANGENT)
        list.Add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0);
    if (fvf & D3DFVF_TANGENT_FRAME) {
        list.Add(0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0);
        list.Add(0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0);
        list.Add(0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0);
    }
    const uint32_t sets = (fvf >> 8) & 15;
    const uint32_t halfSets = (fvf >> D3DFVF_TEXCOUNT_F16_SHIFT) & 15;
    for (uint32_t i = 0; i < sets; ++i)
        list.Add(0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, i);
    // Half-float sets continue the numbering after the float sets, so usage indices stay unique
    // within the declaration.
    for (uint32_t i = 0; i < halfSets; ++i)
        list.Add(0, D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, sets + i);
    // The rows take the next free texture coordinate indices: with two sets they are 2, 3 and 4.
    // In stream 1 they sit at offsets 0, 16 and 32, the colour at 48. That colour has usage index
    // 1 because the vertex diffuse uses 0.
    if (fvf & D3DFVF_INSTANCE_TRANSFORM) {
        for (uint32_t row = 0; row < 3; ++row)
            list.Add(1, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, sets + halfSets + row);
        if (fvf & D3DFVF_INSTANCE_COLOR)
            list.Add(1, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    }
    IDirect3DVertexDeclaration9* declaration = nullptr;
    if (D3d9Failed(context->device->CreateVertexDeclaration(list.End(), &declaration)))
        return nullptr;
    return declaration;
}

void Dx9FvfSetDeclaration(DxContext* context, uint32_t fvf) {
    AssertFrameAlone(fvf);
    if (!context->declarations) {
        context->declarations = MemNew<Dx9FvfDeclarationCache>(MemCategoryGetGr());
        // The hash finds its links inside the records by this byte offset.
        context->declarations->hash.Setup(8, static_cast<int>(offsetof(Dx9FvfDeclaration, link)));
    }
    THash<Dx9FvfDeclaration, uint32_t>& hash = context->declarations->hash;
    Dx9FvfDeclaration* record = hash.Find(fvf);
    if (!record) {
        IDirect3DVertexDeclaration9* declaration = Dx9FvfCreateDeclaration(context, fvf);
        if (!declaration)
            return;
        record = MemNew<Dx9FvfDeclaration>(MemCategoryGetGr());
        // The key must be in place before hash.Add, since GetKey reads it from the record.
        record->fvf = fvf;
        record->declaration = declaration;
        hash.Add(record);
    }
    DX9_CHECK_RESULT(context->device->SetVertexDeclaration(record->declaration));
}

void Dx9FvfResetCurrent(DxContext* context) { context->fvf = 0; }

void Dx9FvfClearDeclarations(DxContext* context) {
    if (!context->declarations)
        return;
    THash<Dx9FvfDeclaration, uint32_t>& hash = context->declarations->hash;
    // Removing the head each time ends the loop when the hash is empty. The cache object itself
    // stays and can be filled again.
    while (Dx9FvfDeclaration* record = hash.Head()) {
        hash.Remove(record);
        record->declaration->Release();
        MemDelete(record);
    }
}

void Dx9FvfDestroyDeclarationCache(DxContext* context) {
    // The records must go first: deleting the cache object alone would not release their
    // declarations.
    Dx9FvfClearDeclarations(context);
    if (context->declarations)
        MemDelete(context->declarations);
    context->declarations = nullptr;
}

uint32_t Dx9FvfGetDeclarationCount(DxContext* context) {
    return context->declarations ? context->declarations->hash.Count() : 0;
}
