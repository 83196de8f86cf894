#pragma once
// Geometry sets (geosets): the static, indexed meshes of the renderer. One to
// three vertex streams share one vertex count and one array of 16-bit
// triangle-list indices. A geoset and each of its buffers are id objects
// (kinds DDI_ID_GEOSET and DDI_ID_VERTEX_BUFFER) that the device finds by id
// from its render thread.
//
// Buffers are written only while they are built: once a geoset is made over
// them they are "created" and read-only, which is what lets the render thread
// read them without a lock. Locking an uncreated buffer twice, or unlocking
// one that is not locked, is a programming error.
//
// Groups: a stream with GR_FVF_GROUP tells which vertices belong to which
// group (with weights, each pair of non-zero weight counts once towards its
// group); groups are consecutive runs of the stream by those counts. Model
// data are checked when the geoset is made: a format the converter cannot
// read, a position-less first stream, streams of different lengths, a second
// group stream, several groups without one, a group index past the group
// count, an index past the vertex count or a per-group transform count of 0
// refuse the geoset (null, logged).

#include <cstdint>

#include "Engine/Gr/GrId.h"

class GrGeoVertexBuffer;
class GrGeoIndexBuffer;
class GrGeoSet;

constexpr uint32_t GR_GEOSET_MAX_VERTEX_BUFFERS = 4;

// One group's bounds: box centre, half extents (each at least 1) and the
// radius about the centre.
struct GrGeoGroupBound {
    float center[3];
    float halfExtent[3];
    float radius;
};

// A group's box as six extended-range halves (MathFloatToHalf): centre x, y,
// z, then half extent x, y, z.
struct GrGeoPackedBox {
    uint16_t half[6];
};

// Every creator returns the geoset with one reference for the caller
// (Release drops it), or null when the data are refused. The vertex and
// index data are copied into blocks of memCategory with the allocation tag.
GrGeoSet* GrGeoCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices, uint32_t indexCount,
                      const uint16_t* indices, int memCategory, uint8_t tag);
// streamCount (1 to 3) streams of the formats, each filled from the one
// vertex block; the fourth argument is not used.
GrGeoSet* GrGeoCreateStreams(uint32_t streamCount, const uint32_t* fvfs, uint32_t vertexCount, uint32_t unused,
                             const void* vertices, uint32_t indexCount, const uint16_t* indices, int memCategory,
                             uint8_t tag);
struct GrGeoArrays {
    const void* vertices;
    uint32_t indexCount;
    const uint16_t* indices;
    int memCategory;
    uint8_t tag;
};
GrGeoSet* GrGeoCreateFromArrays(uint32_t vertexCount, uint32_t fvf, const GrGeoArrays& arrays);
// One stream over the caller's memory, which must outlive the geoset and is
// never freed by it; groupCount groups of one transform each, the slots from
// transformSlots (groupCount entries, or null for zeros).
GrGeoSet* GrGeoCreateInPlace(uint32_t vertexCount, uint32_t fvf, void* vertices, uint32_t indexCount,
                             uint16_t* indices, uint32_t groupCount, const uint32_t* transformSlots,
                             int memCategory, uint8_t tag);

// Stand-alone buffers with one reference for the caller, to be filled
// through their locks and then made into a geoset; null when the data
// cannot be allocated (no object is left behind).
GrGeoVertexBuffer* GrGeoVertexBufferCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices,
                                           int memCategory, uint8_t tag);
GrGeoIndexBuffer* GrGeoIndexBufferCreate(uint32_t indexCount, const uint16_t* indices, int memCategory,
                                         uint8_t tag);
void GrGeoVertexBufferRelease(GrGeoVertexBuffer* buffer);
void GrGeoIndexBufferRelease(GrGeoIndexBuffer* buffer);
// A geoset over such buffers (the geoset takes references of its own; the
// caller still releases its own). Without a count list every group has one
// transform; transformSlots holds max(groupCount, transformCount) entries or
// is null for zeros.
GrGeoSet* GrGeoCreateFromBuffers(uint32_t streamCount, GrGeoVertexBuffer* const* streams,
                                 GrGeoIndexBuffer* indices, uint8_t tag);
GrGeoSet* GrGeoCreateFromBuffersEx(uint32_t streamCount, GrGeoVertexBuffer* const* streams,
                                   GrGeoIndexBuffer* indices, uint32_t groupCount,
                                   const uint32_t* groupTransformCounts, uint32_t transformCount,
                                   const uint32_t* transformSlots, uint8_t tag);

// A geoset as the id object models hold, and back (asserts the kind).
GrIdObject* GrGeoAsIdObject(GrGeoSet* geoset);
GrGeoSet* GrGeoFromIdObject(GrIdObject* object);

void GrGeoRelease(GrGeoSet* geoset);
void GrGeoAddRef(GrGeoSet* geoset);

// Data access through the creation lock (free once created).
void* GrGeoVertexBufferLock(GrGeoVertexBuffer* buffer);
void GrGeoVertexBufferUnlock(GrGeoVertexBuffer* buffer);
uint16_t* GrGeoIndexBufferLock(GrGeoIndexBuffer* buffer);
void GrGeoIndexBufferUnlock(GrGeoIndexBuffer* buffer);
// Stream 0's format and data and the indices, both locked.
void GrGeoLockGeometry(GrGeoSet* geoset, uint32_t* fvf, void** vertices, uint16_t** indices);
void GrGeoUnlockGeometry(GrGeoSet* geoset);

// Stream 0's format (0 without one) and vertex count.
uint32_t GrGeoGetFvf(GrGeoSet* geoset);
uint32_t GrGeoGetVertexCount(GrGeoSet* geoset);
uint32_t GrGeoGetIndexCount(GrGeoSet* geoset);
uint32_t GrGeoGetGroupCount(GrGeoSet* geoset);
// Per group, the vertex references that belong to it.
const uint32_t* GrGeoGetGroupVertexCounts(GrGeoSet* geoset);
// The geoset's device id and stream 0's.
void GrGeoGetIds(GrGeoSet* geoset, uint32_t ids[2]);
// The group count and the transform slot list.
void GrGeoGetTransforms(GrGeoSet* geoset, uint32_t* count, const uint32_t** slots);
// 1 + the largest transform slot.
uint32_t GrGeoGetMatrixSlotCount(GrGeoSet* geoset);

// One packed box per group, computed from stream 0's positions on the first
// call and cached: with weights, the box of the positions of each group's
// weighted vertices; otherwise the box of each group's run of vertices.
// Half extents are raised to at least 1; a group without vertices gets a box
// of half extents 1 about the origin.
void GrGeoGetGroupBounds(GrGeoSet* geoset, GrGeoPackedBox* out);
// Replaces the cache with count entries (half extents raised to at least
// 1); a count of 0 clears it, so the next request computes it again.
void GrGeoSetGroupBounds(GrGeoSet* geoset, const GrGeoGroupBound* entries, uint32_t count);
// The cache, or null (tests and the render model).
const GrGeoGroupBound* GrGeoPeekGroupBounds(GrGeoSet* geoset, uint32_t* count);
