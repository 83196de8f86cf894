#pragma once
// What the device reads of a geoset by id, from its render thread: the ids
// are resolved under the id tables' shared lock (a missing or foreign id is
// an assertion), and the created buffers are then read without a lock.
//
// The depth sort orders a copy of the index data for transparent draws:
// farthest triangle first, by a key of its three vertex depths.

#include <cstdint>

// Sort keys of a draw's flags, tested in this order.
constexpr uint32_t GR_GEO_SORT_NEAREST_VERTEX = 0x00800000;  // the smallest vertex depth
constexpr uint32_t GR_GEO_SORT_DEPTH_SUM = 0x01000000;       // the sum of the three
constexpr uint32_t GR_GEO_SORT_FARTHEST_VERTEX = 0x02000000;  // the largest

// The indices; their count and stream 0's vertex count.
const uint16_t* GrGeoDdiGetIndices(uint32_t geosetId, uint32_t* indexCount, uint32_t* vertexCount);
int GrGeoDdiGetMemCategory(uint32_t geosetId);
uint32_t GrGeoDdiGetGroupCount(uint32_t geosetId);
// Stream 0's data of a one-stream geoset (asserts "1 == count").
const void* GrGeoDdiGetStream(uint32_t geosetId, uint32_t* vertexCount, uint32_t* fvf);

// Sorts indexCount / 3 triangles of indices in place, farthest first, with
// the depth rows of the model part as the frustum sees it (the frustum
// module's hook); equal keys order by the first index, then the second,
// then the third. The flags must hold one of the keys above ("func").
// Without depth rows the indices are left as they are.
void GrGeoDdiSortTriangles(uint32_t geosetId, uint32_t frustumId, uint32_t modelId, uint32_t modelPart,
                           uint32_t sortFlags, uint32_t vertexCount, uint32_t indexCount, uint16_t* indices);
// The sort with the depth rows given (rowCount rows of four floats: row 0
// for an ungrouped stream, the vertex's group row, or the weighted blend).
// False, with the indices unchanged, when a vertex names a group past the
// rows.
bool IGrGeoSortTriangles(uint32_t geosetId, const float (*rows)[4], uint32_t rowCount, uint32_t sortFlags,
                         uint32_t vertexCount, uint32_t indexCount, uint16_t* indices);
