#pragma once
// The geoset objects, shared by the geoset's files (creation, bounds, device
// access, queries).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Gr/GrGeo.h"

// State bits of a buffer.
constexpr uint32_t GR_GEO_BUFFER_CREATED = 0x1;
constexpr uint32_t GR_GEO_BUFFER_CREATION_LOCK = 0x2;
constexpr uint32_t GR_GEO_BUFFER_EXTERNAL = 0x4;  // the caller's memory: not freed

// What the two buffer kinds share: the data block and the creation lock.
class CGrGeoBuffer : public GrIdObject {
public:
    void* Lock();
    void Unlock();
    // Checks "!m_creationLock" and makes the buffer read-only.
    void MarkCreated();
    bool IsCreated() const { return m_flags & GR_GEO_BUFFER_CREATED; }
    uint8_t* Data() const { return m_data; }
    uint32_t Bytes() const { return m_bytes; }

protected:
    CGrGeoBuffer() : GrIdObject(DDI_ID_VERTEX_BUFFER) {}
    ~CGrGeoBuffer() override;
    // A block of bytes, copied from source when given.
    void Allocate(uint32_t bytes, const void* source, int memCategory, uint8_t tag);
    void Adopt(void* data, uint32_t bytes);

private:
    uint8_t* m_data = nullptr;
    uint32_t m_bytes = 0;
    uint32_t m_flags = 0;
};

class GrGeoVertexBuffer final : public CGrGeoBuffer {
public:
    uint32_t GetFvf() const { return m_fvf; }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetStride() const { return m_stride; }
    // Checks "vertexCount > 0" and "!m_created"; copies through the converter
    // (the same format on both sides) when source is given.
    void Init(uint32_t vertexCount, uint32_t fvf, const void* source, int memCategory, uint8_t tag);
    void InitInPlace(uint32_t vertexCount, uint32_t fvf, void* vertices);

private:
    friend struct MemAccess;
    GrGeoVertexBuffer() = default;
    ~GrGeoVertexBuffer() override = default;
    uint32_t m_count = 0;
    uint32_t m_fvf = 0;
    uint32_t m_stride = 0;
};

class GrGeoIndexBuffer final : public CGrGeoBuffer {
public:
    uint32_t GetCount() const { return m_count; }
    const uint16_t* Indices() const { return reinterpret_cast<const uint16_t*>(Data()); }
    void Init(uint32_t indexCount, const uint16_t* source, int memCategory, uint8_t tag);
    void InitInPlace(uint32_t indexCount, uint16_t* indices);

private:
    friend struct MemAccess;
    GrGeoIndexBuffer() = default;
    ~GrGeoIndexBuffer() override = default;
    uint32_t m_count = 0;
};

// The cached group bounds: counted, shared by no one else today.
struct GrGeoBoundsCache {
    CRefCount refs{1};
    uint32_t count = 0;
    GrGeoGroupBound* entries = nullptr;
};

class GrGeoSet final : public GrIdObject {
public:
    GrGeoVertexBuffer* Stream(uint32_t index) const { return m_vertex[index]; }
    uint32_t StreamCount() const { return m_streamCount; }
    GrGeoIndexBuffer* IndexBuffer() const { return m_index; }
    uint32_t GroupCount() const { return m_groupCount; }
    const TArray<uint32_t>& GroupVertexCounts() const { return m_groupVertexCount; }
    const TArray<uint32_t>& TransformSlots() const { return m_transformSlots; }
    uint32_t MatrixSlotCount() const { return m_matrixSlotCount; }
    int MemCategory() const { return m_memCategory; }
    GrGeoBoundsCache* BoundsCache() const { return m_bounds; }
    void SetBoundsCache(GrGeoBoundsCache* cache);

    // Takes references on the buffers and counts the groups; false, with the
    // reason logged, when the data are refused. Groups of 0 mean one.
    bool Build(uint32_t streamCount, GrGeoVertexBuffer* const* streams, GrGeoIndexBuffer* indices,
               uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
               const uint32_t* transformSlots);
    void MarkCreated();

private:
    friend struct MemAccess;
    explicit GrGeoSet(int memCategory) : GrIdObject(DDI_ID_GEOSET), m_memCategory(memCategory) {}
    ~GrGeoSet() override;
    bool CountGroups(const GrGeoVertexBuffer* stream);
    bool IndicesFit() const;

    GrGeoIndexBuffer* m_index = nullptr;
    uint32_t m_groupCount = 0;
    GrGeoVertexBuffer* m_vertex[GR_GEOSET_MAX_VERTEX_BUFFERS] = {};
    uint32_t m_streamCount = 0;
    TArray<uint32_t> m_groupVertexCount;
    TArray<uint32_t> m_groupTransformCount;
    TArray<uint32_t> m_transformSlots;
    uint32_t m_matrixSlotCount = 0;
    GrGeoBoundsCache* m_bounds = nullptr;
    int m_memCategory;
};

// The geoset of a pointer that a public operation takes: asserts "ptr" and
// the kind.
GrGeoSet* IGrGeoCheck(GrGeoSet* geoset);
void IGrGeoBoundsCacheRelease(GrGeoBoundsCache* cache);
