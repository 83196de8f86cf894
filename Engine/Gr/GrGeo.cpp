/*
 * Builds reference-counted geosets out of one or more vertex streams and an index buffer, and
 * gives callers access to their data. The creators check sizes, make and fill the buffers, then go
 * through Make, whose Build validates formats, vertex counts, group numbers, transform slots and
 * indices. Buffers pass from uncreated to created when a geoset over them succeeds; until then a
 * lock is tracked and must be undone before that step. The geoset takes its own references, so a
 * creator that made buffers drops its own whether or not Build succeeded.
 */
#include "Engine/Gr/GrGeo.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeoInt.h"

namespace {

// More groups or transforms than any model has: a count from damaged data
// must not size the tables.
constexpr uint32_t MAX_GROUPS = 0x10000;

// Works on 64-bit products, so a large count cannot wrap: 0x10000000 vertices of 32 bytes make
// 0x200000000, which is refused here but would be 0 in 32 bits. A count of zero is refused too.
bool BytesFit(uint64_t bytes) { return bytes > 0 && bytes < MAX_ALLOC && bytes <= UINT32_MAX; }

// The buffer code multiplies count by stride in 32 bits without a test of its own, so creators
// call this first.
bool VertexBytesFit(uint32_t vertexCount, uint32_t fvf) {
    return DATA_CHECK_OK(BytesFit(uint64_t{vertexCount} * GrFvfCalcStride(fvf)),
                         "geoset: %u vertices of format 0x%x do not fit in memory", vertexCount, fvf);
}

bool IndexBytesFit(uint32_t indexCount) {
    return DATA_CHECK_OK(BytesFit(uint64_t{indexCount} * 2), "geoset: %u indices do not fit in memory", indexCount);
}

template <class T>
T* Hold(T* object) {
    object->AddRef();
    return object;
}

// Drops the references a creator held on its buffers while it built.
void DropBuffers(uint32_t streamCount, GrGeoVertexBuffer* const* streams, GrGeoIndexBuffer* indices) {
    // After a successful Make the geoset's references keep the buffers alive; after a failed one
    // these may be the last, and the buffers go with them.
    for (uint32_t i = 0; i < streamCount; ++i) {
        if (streams[i])
            streams[i]->Release();
    }
    if (indices)
        indices->Release();
}

// Builds a geoset over buffers the caller holds; the geoset with one
// reference for the caller, or null.
GrGeoSet* Make(uint32_t streamCount, GrGeoVertexBuffer* const* streams, GrGeoIndexBuffer* indices,
               uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
               const uint32_t* transformSlots, int memCategory) {
    GrGeoSet* geoset = Hold(MemNew<GrGeoSet>(MemCategoryGetGrGeometry(), memCategory));
    if (!geoset->Build(streamCount, streams, indices, groupCount, groupTransformCounts, transformCount,
                       transformSlots)) {
        // Build may have stopped at any of its checks; the destructor returns the references it
        // had taken by then.
        geoset->Release();
        return nullptr;
    }
    // Comes last, so that a failed build does not mark the caller's buffers as created.
    geoset->MarkCreated();
    return geoset;
}

GrGeoVertexBuffer* NewVertexBuffer(int objectCategory) {
    return Hold(MemNew<GrGeoVertexBuffer>(objectCategory));
}

GrGeoIndexBuffer* NewIndexBuffer(int objectCategory) { return Hold(MemNew<GrGeoIndexBuffer>(objectCategory)); }

}  // namespace

// ---- Buffers ---------------------------------------------------------------------------

CGrGeoBuffer::~CGrGeoBuffer() {
    if (!(m_flags & GR_GEO_BUFFER_EXTERNAL))
        MemFree(m_data, __FILE__, __LINE__);
}

// Without a source the block is left as allocated, for the caller to fill. The external flag is
// cleared so that the destructor frees the block.
void CGrGeoBuffer::Allocate(uint32_t bytes, const void* source, int memCategory, uint8_t tag) {
    ASSERTMSG(!IsCreated(), "!m_created");
    m_data = static_cast<uint8_t*>(MemAlloc(tag, bytes, 16, false, __FILE__, __LINE__, memCategory));
    m_bytes = bytes;
    m_flags &= ~GR_GEO_BUFFER_EXTERNAL;
    if (source)
        std::memcpy(m_data, source, bytes);
}

// Points at the caller's memory without a copy, so that memory has to outlive the buffer.
void CGrGeoBuffer::Adopt(void* data, uint32_t bytes) {
    ASSERTMSG(!IsCreated(), "!m_created");
    m_data = static_cast<uint8_t*>(data);
    m_bytes = bytes;
    m_flags |= GR_GEO_BUFFER_EXTERNAL;
}

// Before creation a lock is exclusive: a second one asserts until Unlock. After creation no state
// is kept, and Lock just returns the pointer.
void* CGrGeoBuffer::Lock() {
    if (!IsCreated()) {
        ASSERTMSG(!(m_flags & GR_GEO_BUFFER_CREATION_LOCK), "!m_creationLock");
        m_flags |= GR_GEO_BUFFER_CREATION_LOCK;
    }
    return m_data;
}

void CGrGeoBuffer::Unlock() {
    if (!IsCreated()) {
        ASSERTMSG(m_flags & GR_GEO_BUFFER_CREATION_LOCK, "m_creationLock");
        m_flags &= ~GR_GEO_BUFFER_CREATION_LOCK;
    }
}

// A buffer still locked asserts here, so callers unlock before they hand it to a geoset. Marking a
// created buffer again changes nothing, which lets several geosets share one.
void CGrGeoBuffer::MarkCreated() {
    ASSERTMSG(!(m_flags & GR_GEO_BUFFER_CREATION_LOCK), "!m_creationLock");
    m_flags |= GR_GEO_BUFFER_CREATED;
}

// The source must already be in format fvf: the conversion from a format to itself is a plain copy
// of count × stride bytes.
void GrGeoVertexBuffer::Init(uint32_t vertexCount, uint32_t fvf, const void* source, int memCategory, uint8_t tag) {
    ASSERT(vertexCount > 0);
    m_count = vertexCount;
    m_fvf = fvf;
    m_stride = GrFvfCalcStride(fvf);
    Allocate(vertexCount * m_stride, nullptr, memCategory, tag);
    if (source)
        GrFvfConvert(Data(), fvf, source, fvf, vertexCount);
}

void GrGeoVertexBuffer::InitInPlace(uint32_t vertexCount, uint32_t fvf, void* vertices) {
    ASSERT(vertexCount > 0);
    ASSERT(vertices);
    m_count = vertexCount;
    m_fvf = fvf;
    m_stride = GrFvfCalcStride(fvf);
    Adopt(vertices, vertexCount * m_stride);
}

void GrGeoIndexBuffer::Init(uint32_t indexCount, const uint16_t* source, int memCategory, uint8_t tag) {
    ASSERT(indexCount > 0);
    m_count = indexCount;
    Allocate(indexCount * 2, source, memCategory, tag);
}

void GrGeoIndexBuffer::InitInPlace(uint32_t indexCount, uint16_t* indices) {
    ASSERT(indexCount > 0);
    m_count = indexCount;
    Adopt(indices, indexCount * 2);
}

// ---- The geoset ------------------------------------------------------------------------

GrGeoSet::~GrGeoSet() {
    for (uint32_t i = 0; i < m_streamCount; ++i)
        m_vertex[i]->Release();
    if (m_index)
        m_index->Release();
    SetBoundsCache(nullptr);
}

// Takes over the caller's reference to cache: none is added here. The old cache is released first,
// so passing the one already held needs a further reference. Null just drops the old one.
void GrGeoSet::SetBoundsCache(GrGeoBoundsCache* cache) {
    if (m_bounds)
        IGrGeoBoundsCacheRelease(m_bounds);
    m_bounds = cache;
}

bool GrGeoSet::Build(uint32_t streamCount, GrGeoVertexBuffer* const* streams, GrGeoIndexBuffer* indices,
                     uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
                     const uint32_t* transformSlots) {
    ASSERTMSG(!transformSlots || transformCount, "!transform || transformCount");
    ASSERTMSG(streamCount > 0, "vertexBufferCount > 0");
    ASSERTMSG(streamCount < GR_GEOSET_MAX_VERTEX_BUFFERS, "vertexBufferCount < GR_GEOSET_MAX_VERTEX_BUFFERS");
    ASSERT(indices);
    // References are taken before the data checks, so that each failure below can simply return
    // false and leave the release to the destructor.
    m_index = Hold(indices);
    for (uint32_t i = 0; i < streamCount; ++i) {
        ASSERT(streams[i]);
        m_vertex[i] = Hold(streams[i]);
        m_streamCount = i + 1;
    }
    const uint32_t firstFvf = streams[0]->GetFvf();
    DATA_CHECK(firstFvf & (GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED), false,
               "geoset: stream 0 of format 0x%x has no position", firstFvf);
    // Equal counts matter because one index selects the same vertex in every stream; IndicesFit
    // relies on this and compares with stream 0 alone.
    for (uint32_t i = 0; i < streamCount; ++i) {
        DATA_CHECK(GrFvfIsConvertible(streams[i]->GetFvf()), false, "geoset: stream %u has format 0x%x", i,
                   streams[i]->GetFvf());
        DATA_CHECK(streams[i]->GetCount() == streams[0]->GetCount(), false,
                   "geoset: stream %u has %u vertices, stream 0 %u", i, streams[i]->GetCount(),
                   streams[0]->GetCount());
    }
    DATA_CHECK(groupCount <= MAX_GROUPS && transformCount <= MAX_GROUPS, false,
               "geoset: %u groups and %u transforms", groupCount, transformCount);

    // A count of 0 means a single group, number 0.
    m_groupCount = groupCount ? groupCount : 1;
    m_groupVertexCount.SetCount(m_groupCount);
    bool hasGroup = false;
    for (uint32_t i = 0; i < streamCount; ++i) {
        GrGeoVertexBuffer* stream = streams[i];
        if (!stream->GetCount() || !(stream->GetFvf() & GR_FVF_GROUP))
            continue;
        DATA_CHECK(!hasGroup, false, "geoset: stream %u is a second group stream", i);
        hasGroup = true;
        // Group numbers are read under a lock, so an uncreated stream with groups must not be
        // locked by the caller at this point.
        stream->Lock();
        const bool counted = CountGroups(stream);
        stream->Unlock();
        if (!counted)
            return false;
    }
    if (!hasGroup) {
        // Without group bytes every vertex belongs to group 0, so further groups could have no
        // vertices.
        DATA_CHECK(m_groupCount == 1, false, "geoset: %u groups without a group stream", m_groupCount);
        m_groupVertexCount[0] = streams[0]->GetCount();
    }

    m_groupTransformCount.SetCount(m_groupCount);
    for (uint32_t group = 0; group < m_groupCount; ++group) {
        // A missing table means one transform per group; a given one needs an entry for each of
        // the m_groupCount groups, none of them 0.
        m_groupTransformCount[group] = groupTransformCounts ? groupTransformCounts[group] : 1;
        DATA_CHECK(m_groupTransformCount[group], false, "geoset: group %u uses no transform", group);
    }
    // The table covers the larger of the two counts, so a given transformSlots is read that far:
    // with 3 groups and 2 transforms it must hold 3 entries.
    const uint32_t slots = m_groupCount > transformCount ? m_groupCount : transformCount;
    m_transformSlots.SetCount(slots);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < slots; ++i) {
        m_transformSlots[i] = transformSlots ? transformSlots[i] : 0;
        largest = m_transformSlots[i] > largest ? m_transformSlots[i] : largest;
    }
    // UINT32_MAX + 1 would wrap to 0 slots. Slots 0, 3 and 1 give a largest of 3 and so a count of
    // 4; without a table all are 0 and the count is 1.
    DATA_CHECK(largest < UINT32_MAX, false, "geoset: transform slot %u", largest);
    m_matrixSlotCount = largest + 1;
    return IndicesFit();
}

// Checks the groups each vertex uses and counts vertices per group. A weighted vertex counts once
// for each non-zero weight: weights 128, 127, 0, 0 with groups 0, 1, 0, 0 add one to group 0 and
// one to group 1, so the counts can add up to more than the vertex count.
bool GrGeoSet::CountGroups(const GrGeoVertexBuffer* stream) {
    const uint32_t fvf = stream->GetFvf();
    const uint32_t stride = stream->GetStride();
    const uint8_t* groups = stream->Data() + GrFvfGroupOffset(fvf);
    for (uint32_t v = 0; v < stream->GetCount(); ++v, groups += stride) {
        if (fvf & GR_FVF_WEIGHTS) {
            // The first group byte names a matrix even at weight 0 (the
            // converter adds its term), so it must be valid too.
            for (int k = 0; k < 4; ++k) {
                // The four weight bytes lie directly before the four group bytes.
                const uint8_t weight = groups[k - 4];
                DATA_CHECK(!(k == 0 || weight) || groups[k] < m_groupCount, false,
                           "geoset: vertex %u names group %u of %u", v, groups[k], m_groupCount);
                if (weight)
                    ++m_groupVertexCount[groups[k]];
            }
        } else {
            uint32_t group;
            // Without weights the four bytes are read as one 32-bit number, so all of them must be
            // right, not the first alone.
            std::memcpy(&group, groups, sizeof group);
            DATA_CHECK(group < m_groupCount, false, "geoset: vertex %u names group %u of %u", v, group,
                       m_groupCount);
            ++m_groupVertexCount[group];
        }
    }
    return true;
}

// Runs once, during Build; whoever rewrites indices under a later lock has to keep them below the
// vertex count. With 3 vertices, index 2 passes and 3 is refused.
bool GrGeoSet::IndicesFit() const {
    const uint16_t* indices = m_index->Indices();
    const uint32_t vertexCount = m_vertex[0]->GetCount();
    for (uint32_t i = 0; i < m_index->GetCount(); ++i)
        DATA_CHECK(indices[i] < vertexCount, false, "geoset: index %u is %u of %u vertices", i, indices[i],
                   vertexCount);
    return true;
}

void GrGeoSet::MarkCreated() {
    for (uint32_t i = 0; i < m_streamCount; ++i)
        m_vertex[i]->MarkCreated();
    m_index->MarkCreated();
}

GrGeoSet* IGrGeoCheck(GrGeoSet* geoset) {
    return static_cast<GrGeoSet*>(IGrIdCast(geoset, DDI_ID_GEOSET));
}

void IGrGeoBoundsCacheRelease(GrGeoBoundsCache* cache) {
    // Only the last reference frees: first the entries, a block of their own, then the cache that
    // points to them.
    if (cache->refs.Release()) {
        MemFree(cache->entries, __FILE__, __LINE__);
        MemDelete(cache);
    }
}

// ---- Creation --------------------------------------------------------------------------

GrGeoSet* GrGeoCreateStreams(uint32_t streamCount, const uint32_t* fvfs, uint32_t vertexCount, uint32_t,
                             const void* vertices, uint32_t indexCount, const uint16_t* indices, int memCategory,
                             uint8_t tag) {
    ASSERTMSG(streamCount < GR_GEOSET_MAX_VERTEX_BUFFERS, "fvfCount < GR_GEOSET_MAX_VERTEX_BUFFERS");
    ASSERT(streamCount > 0);
    // All sizes are checked before the first buffer exists, so a refusal here has nothing to
    // release.
    for (uint32_t i = 0; i < streamCount; ++i) {
        if (!VertexBytesFit(vertexCount, fvfs[i]))
            return nullptr;
    }
    if (!IndexBytesFit(indexCount))
        return nullptr;
    GrGeoVertexBuffer* streams[GR_GEOSET_MAX_VERTEX_BUFFERS] = {};
    for (uint32_t i = 0; i < streamCount; ++i) {
        streams[i] = NewVertexBuffer(MemCategoryGetGrGeometry());
        streams[i]->Init(vertexCount, fvfs[i], vertices, memCategory, tag);
    }
    GrGeoIndexBuffer* indexBuffer = NewIndexBuffer(MemCategoryGetGrGeometry());
    indexBuffer->Init(indexCount, indices, memCategory, tag);
    GrGeoSet* geoset = Make(streamCount, streams, indexBuffer, 0, nullptr, 0, nullptr, memCategory);
    DropBuffers(streamCount, streams, indexBuffer);
    return geoset;
}

GrGeoSet* GrGeoCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices, uint32_t indexCount,
                      const uint16_t* indices, int memCategory, uint8_t tag) {
    return GrGeoCreateStreams(1, &fvf, vertexCount, 0, vertices, indexCount, indices, memCategory, tag);
}

GrGeoSet* GrGeoCreateFromArrays(uint32_t vertexCount, uint32_t fvf, const GrGeoArrays& arrays) {
    return GrGeoCreate(vertexCount, fvf, arrays.vertices, arrays.indexCount, arrays.indices, arrays.memCategory,
                       arrays.tag);
}

// Nothing is copied: the caller keeps vertices and indices alive and in place until the last
// reference to the geoset and its buffers is gone. Each group gets one transform, so
// transformSlots has one entry per group; with a table, groupCount must not be 0.
GrGeoSet* GrGeoCreateInPlace(uint32_t vertexCount, uint32_t fvf, void* vertices, uint32_t indexCount,
                             uint16_t* indices, uint32_t groupCount, const uint32_t* transformSlots,
                             int memCategory, uint8_t) {
    if (!VertexBytesFit(vertexCount, fvf) || !IndexBytesFit(indexCount))
        return nullptr;
    GrGeoVertexBuffer* stream = NewVertexBuffer(memCategory);
    stream->InitInPlace(vertexCount, fvf, vertices);
    GrGeoIndexBuffer* indexBuffer = NewIndexBuffer(memCategory);
    indexBuffer->InitInPlace(indexCount, indices);
    GrGeoSet* geoset = Make(1, &stream, indexBuffer, groupCount, nullptr, groupCount, transformSlots, memCategory);
    DropBuffers(1, &stream, indexBuffer);
    return geoset;
}

// The buffer comes back with one reference and not yet created, so it can be filled under Lock
// before a geoset is built on it.
GrGeoVertexBuffer* GrGeoVertexBufferCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices,
                                           int memCategory, uint8_t tag) {
    if (!VertexBytesFit(vertexCount, fvf))
        return nullptr;
    GrGeoVertexBuffer* buffer = NewVertexBuffer(MemCategoryGetGrGeometry());
    buffer->Init(vertexCount, fvf, vertices, memCategory, tag);
    return buffer;
}

GrGeoIndexBuffer* GrGeoIndexBufferCreate(uint32_t indexCount, const uint16_t* indices, int memCategory,
                                         uint8_t tag) {
    if (!IndexBytesFit(indexCount))
        return nullptr;
    GrGeoIndexBuffer* buffer = NewIndexBuffer(MemCategoryGetGrGeometry());
    buffer->Init(indexCount, indices, memCategory, tag);
    return buffer;
}

void GrGeoVertexBufferRelease(GrGeoVertexBuffer* buffer) { buffer->Release(); }
void GrGeoIndexBufferRelease(GrGeoIndexBuffer* buffer) { buffer->Release(); }

GrGeoSet* GrGeoCreateFromBuffers(uint32_t streamCount, GrGeoVertexBuffer* const* streams,
                                 GrGeoIndexBuffer* indices, uint8_t tag) {
    return GrGeoCreateFromBuffersEx(streamCount, streams, indices, 0, nullptr, 0, nullptr, tag);
}

// The caller's references are untouched: the geoset adds its own, and the caller still releases
// each buffer, before or after the geoset.
GrGeoSet* GrGeoCreateFromBuffersEx(uint32_t streamCount, GrGeoVertexBuffer* const* streams,
                                   GrGeoIndexBuffer* indices, uint32_t groupCount,
                                   const uint32_t* groupTransformCounts, uint32_t transformCount,
                                   const uint32_t* transformSlots, uint8_t) {
    ASSERTMSG(streamCount < GR_GEOSET_MAX_VERTEX_BUFFERS, "vbCount < GR_GEOSET_MAX_VERTEX_BUFFERS");
    return Make(streamCount, streams, indices, groupCount, groupTransformCounts, transformCount, transformSlots,
                MemCategoryGetGrGeometry());
}

void GrGeoRelease(GrGeoSet* geoset) { IGrGeoCheck(geoset)->Release(); }
void GrGeoAddRef(GrGeoSet* geoset) { IGrGeoCheck(geoset)->AddRef(); }

// ---- Access ----------------------------------------------------------------------------

void* GrGeoVertexBufferLock(GrGeoVertexBuffer* buffer) {
    ASSERTMSG(buffer, "buf");
    return buffer->Lock();
}

void GrGeoVertexBufferUnlock(GrGeoVertexBuffer* buffer) {
    ASSERTMSG(buffer, "buf");
    buffer->Unlock();
}

uint16_t* GrGeoIndexBufferLock(GrGeoIndexBuffer* buffer) {
    ASSERTMSG(buffer, "buf");
    return static_cast<uint16_t*>(buffer->Lock());
}

void GrGeoIndexBufferUnlock(GrGeoIndexBuffer* buffer) {
    ASSERTMSG(buffer, "buf");
    buffer->Unlock();
}

// Gives access to stream 0 and the indices alone; further streams need GrGeoVertexBufferLock. The
// pointers lead straight to the buffers' memory, so writes show in every geoset that shares them.
void GrGeoLockGeometry(GrGeoSet* geoset, uint32_t* fvf, void** vertices, uint16_t** indices) {
    IGrGeoCheck(geoset);
    *fvf = geoset->Stream(0)->GetFvf();
    *vertices = geoset->Stream(0)->Lock();
    *indices = static_cast<uint16_t*>(geoset->IndexBuffer()->Lock());
}

void GrGeoUnlockGeometry(GrGeoSet* geoset) {
    IGrGeoCheck(geoset);
    geoset->Stream(0)->Unlock();
    geoset->IndexBuffer()->Unlock();
}

uint32_t GrGeoGetFvf(GrGeoSet* geoset) {
    IGrGeoCheck(geoset);
    return geoset->Stream(0) ? geoset->Stream(0)->GetFvf() : 0;
}

uint32_t GrGeoGetVertexCount(GrGeoSet* geoset) { return IGrGeoCheck(geoset)->Stream(0)->GetCount(); }
uint32_t GrGeoGetIndexCount(GrGeoSet* geoset) { return IGrGeoCheck(geoset)->IndexBuffer()->GetCount(); }
uint32_t GrGeoGetGroupCount(GrGeoSet* geoset) { return IGrGeoCheck(geoset)->GroupCount(); }
const uint32_t* GrGeoGetGroupVertexCounts(GrGeoSet* geoset) {
    return IGrGeoCheck(geoset)->GroupVertexCounts().Data();
}
uint32_t GrGeoGetMatrixSlotCount(GrGeoSet* geoset) { return IGrGeoCheck(geoset)->MatrixSlotCount(); }

// ids[1] belongs to the first vertex buffer, so geosets built over the same first buffer share it.
void GrGeoGetIds(GrGeoSet* geoset, uint32_t ids[2]) {
    IGrGeoCheck(geoset);
    ids[0] = geoset->GetId();
    ids[1] = geoset->Stream(0)->GetId();
}

// count is the number of groups, while the table may be longer: with 2 groups and 5 transforms it
// reports 2 and the table has 5 entries. The table belongs to the geoset.
void GrGeoGetTransforms(GrGeoSet* geoset, uint32_t* count, const uint32_t** slots) {
    IGrGeoCheck(geoset);
    *count = geoset->GroupCount();
    *slots = geoset->TransformSlots().Data();
}

GrIdObject* GrGeoAsIdObject(GrGeoSet* geoset) {
    return geoset;
}

GrGeoSet* GrGeoFromIdObject(GrIdObject* object) {
    return static_cast<GrGeoSet*>(IGrIdCast(object, DDI_ID_GEOSET));
}
