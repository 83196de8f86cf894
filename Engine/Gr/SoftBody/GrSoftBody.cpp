/*
 * Checks the geometry of a soft body, copies it into a dynaset and copies it out again unchanged
 * on each draw. GrSoftBodyCreate runs CheckSoftBodyData before it allocates, then stores the
 * arrays and derives the bounds from the stored bytes. Output relies on the stored counts and
 * format agreeing with those arrays, so they must not change separately. The remaining functions
 * go through SoftBodyCheck, and the holder functions keep their own count beside the dynaset's.
 */
#include "Engine/Gr/SoftBody/GrSoftBody.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"

namespace {

// The dynaset base sizes its matrix slots by the largest bone slot.
constexpr uint32_t SOFT_BODY_MAX_BONE_SLOT = 0xFFFF;

}  // namespace

class GrSoftBody final : public GrDynaset {
public:
    // Without bones the base gets 1, no slots and a count of 1; with three bones it gets 0, the
    // caller's slots and a count of 3.
    GrSoftBody(uint32_t boneCount, const uint32_t* boneSlots)
        : GrDynaset(boneCount ? 0 : 1, nullptr, boneCount ? boneCount : 1, boneCount ? boneSlots : nullptr,
                    GR_DYNASET_BASE) {}

    uint32_t GetFvf() override { return m_vertexFormat; }
    // True when the source has a format bit that the destination lacks: 0x3 into 0x1 leaves 0x2,
    // so something would be lost.
    bool LosesInformation(uint32_t destFvf) override { return (m_vertexFormat & ~destFvf) != 0; }
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override { return m_ib.Count(); }
    uint32_t GetVertexCount() override { return m_vertexCount; }

    // Holder references, taken and dropped on the model runtime's thread;
    // together they hold one dynaset reference.
    uint32_t m_holderRefs = 0;
    float m_float = 0;
    uint32_t m_value = 0;
    TArray<uint16_t> m_ib{128};
    TArray<uint8_t> m_vb{256};
    uint32_t m_vertexCount = 0;
    uint32_t m_vertexFormat = 0;

private:
    // With a private destructor, code outside cannot delete a body that still has references.
    friend struct ::MemAccess;
    ~GrSoftBody() override = default;
};

uint32_t GrSoftBody::Output(const GrDynasetOutputArgs& args) {
    ASSERTMSG(args.fvf == m_vertexFormat, "vertexFvf == m_vertexFormat");
    ASSERTMSG(args.vertexCount == m_vertexCount, "vertexCount == m_vertexCount");
    ASSERTMSG(args.indexCount == m_ib.Count() || !args.indexCount, "indexCount == m_ib.Count()");
    // Widened to size_t before the multiplication, so the product is compared at full width.
    ASSERTMSG(size_t{args.vertexCount} * GrFvfCalcStride(m_vertexFormat) == m_vb.Count(),
              "vertexCount * GrFvfCalcStride(m_vertexFormat) == m_vb.Bytes()");
    // memcpy must not be given a null pointer even for zero bytes, so an empty body skips the
    // copy.
    if (m_vb.Count())
        std::memcpy(args.vertices, m_vb.Data(), m_vb.Count());
    // A caller may pass an index count of 0 to get the vertices alone.
    if (args.indexCount)
        std::memcpy(args.indices, m_ib.Data(), sizeof(uint16_t) * args.indexCount);
    *args.transformed = 0;
    return 0;
}

static bool CheckSoftBodyData(uint32_t vertexCount, uint32_t format, const void* vertices, uint32_t indexCount,
                              const uint16_t* indices, uint32_t boneCount, const uint32_t* boneSlots) {
    // Bounds read the first three floats of every vertex.
    DATA_CHECK(format & GR_FVF_POSITION && !(format & (GR_FVF_POSITION_COMPRESSED | GR_FVF_RESERVED_BITS)), false,
               "soft body: vertex format 0x%x", format);
    // 0x10000 vertices is the most that 16-bit indices, 0 to 65535, can address.
    DATA_CHECK(vertexCount <= 0x10000, false, "soft body: %u vertices", vertexCount);
    DATA_CHECK(!vertexCount || vertices, false, "soft body: %u vertices without an array", vertexCount);
    DATA_CHECK(indexCount <= 0x100000 && (!indexCount || indices), false, "soft body: %u indices", indexCount);
    // Runs after the null check above. With no vertices every index fails, so an empty body can
    // have no indices either.
    for (uint32_t i = 0; i < indexCount; ++i)
        DATA_CHECK(indices[i] < vertexCount, false, "soft body: index %u past %u vertices", indices[i], vertexCount);
    DATA_CHECK(boneCount <= SOFT_BODY_MAX_BONE_SLOT && (!boneCount || boneSlots), false, "soft body: %u bone slots",
               boneCount);
    for (uint32_t i = 0; i < boneCount; ++i)
        DATA_CHECK(boneSlots[i] < SOFT_BODY_MAX_BONE_SLOT, false, "soft body: bone slot %u", boneSlots[i]);
    return true;
}

// Grows a box from inverted infinities: x values 2, -1 and 5 end as -1 to 5. fmin and fmax pass
// over a NaN operand, so one bad coordinate does not spoil the rest.
static void SetSoftBodyBounds(GrSoftBody* body, uint32_t stride) {
    // Without this exit the inverted, infinite box would be set as the bounds.
    if (!body->m_vertexCount) {
        GrDynasetClearBounds(body);
        return;
    }
    float lo[4] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity(), 0};
    float hi[4] = {-lo[0], -lo[1], -lo[2], 0};
    for (uint32_t i = 0; i < body->m_vertexCount; ++i) {
        float p[3];
        // Copied out because the vertices are plain bytes at any stride, so a float pointer into
        // them might be misaligned.
        std::memcpy(p, body->m_vb.Data() + size_t{i} * stride, sizeof p);
        for (unsigned a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], p[a]);
            hi[a] = std::fmax(hi[a], p[a]);
        }
    }
    GrDynasetSetBoundsMinMax(body, lo, hi, false);
}

GrSoftBody* GrSoftBodyCreate(uint32_t vertexCount, uint32_t format, const void* vertices, uint32_t indexCount,
                             const uint16_t* indices, uint32_t boneCount, const uint32_t* boneSlots, uint32_t value) {
    if (!CheckSoftBodyData(vertexCount, format, vertices, indexCount, indices, boneCount, boneSlots))
        return nullptr;
    auto* body = MemNew<GrSoftBody>(MemCategoryGetGrDynaset(), boneCount, boneSlots);
    body->AddRef();  // the caller's dynaset reference
    body->AddRef();  // the holder's
    body->m_holderRefs = 1;
    body->m_value = value;
    body->m_vertexCount = vertexCount;
    body->m_vertexFormat = format;
    // The same stride sizes the byte copy, walks the bounds and is computed again by the assert in
    // Output.
    const uint32_t stride = GrFvfCalcStride(format);
    body->m_ib.Assign(indices, indexCount);
    body->m_vb.Assign(static_cast<const uint8_t*>(vertices), vertexCount * stride);
    SetSoftBodyBounds(body, stride);
    char name[17];
    GrFvfGetName(name, sizeof name, format);
    LogPrintfA(LOG_PERF, "Softbody vertex format: %s", name);
    return body;
}

static GrSoftBody* SoftBodyCheck(GrSoftBody* softBody) {
    IGrIdCast(softBody, DDI_ID_DYNASET);
    return softBody;
}

// Needs a live holder: once the count reached zero, the dynaset reference behind it was given
// back.
void GrSoftBodyAddRef(GrSoftBody* softBody) {
    GrSoftBody* body = SoftBodyCheck(softBody);
    ASSERTMSG(body->m_holderRefs, "m_refCount.count");
    ++body->m_holderRefs;
}

// With two holders the first release only counts down to 1; the second reaches 0 and drops the one
// dynaset reference they shared.
void GrSoftBodyRelease(GrSoftBody* softBody) {
    GrSoftBody* body = SoftBodyCheck(softBody);
    ASSERTMSG(body->m_holderRefs, "m_refCount.count");
    if (!--body->m_holderRefs)
        body->Release();
}

uint32_t GrSoftBodyGetRefCount(GrSoftBody* softBody) { return SoftBodyCheck(softBody)->m_holderRefs; }
// Adds no reference; a caller that keeps the pointer must take its own.
GrDynaset* GrSoftBodyGetDynaset(GrSoftBody* softBody) { return SoftBodyCheck(softBody); }
void GrSoftBodyReleaseDynaset(GrSoftBody* softBody) { SoftBodyCheck(softBody)->Release(); }
float GrSoftBodyGetFloat(GrSoftBody* softBody) { return SoftBodyCheck(softBody)->m_float; }
uint32_t GrSoftBodyGetValue(GrSoftBody* softBody) { return SoftBodyCheck(softBody)->m_value; }
