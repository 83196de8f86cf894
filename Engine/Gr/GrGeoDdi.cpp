/*
 * Answers queries about a geoset by its id and sorts triangle indices by depth. The accessors
 * resolve the id and hand out pointers into the geoset's own buffers, so nothing is copied and the
 * geoset must outlive their use. For a sort, the scene hook supplies depth rows, these give one
 * depth per vertex, and a key chosen by the flags reduces three depths to one number per triangle.
 * The quicksort then reorders the caller's index array in place.
 */
#include "Engine/Gr/GrGeoDdi.h"

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoInt.h"

namespace {

// Passing the geoset kind to the lookup is what justifies the downcast.
GrGeoSet* DerefGeoset(uint32_t geosetId) { return static_cast<GrGeoSet*>(IGrIdDeref(DDI_ID_GEOSET, geosetId)); }

struct Triangle {
    uint16_t index[3];
};
// SortTriangles runs over a plain index array viewed as triangles, so padding here would make it
// step past the wrong indices.
static_assert(sizeof(Triangle) == 6);

using KeyFn = float (*)(float a, float b, float c);

float NearestKey(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
float SumKey(float a, float b, float c) { return a + b + c; }
float FarthestKey(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }

// The first matching flag wins: with both the nearest and the farthest bit set, the nearest key is
// used.
KeyFn KeyOf(uint32_t sortFlags) {
    KeyFn func = nullptr;
    if (sortFlags & GR_GEO_SORT_NEAREST_VERTEX)
        func = &NearestKey;
    else if (sortFlags & GR_GEO_SORT_DEPTH_SUM)
        func = &SumKey;
    else if (sortFlags & GR_GEO_SORT_FARTHEST_VERTEX)
        func = &FarthestKey;
    ASSERT(func);
    return func;
}

// Holds the depth array by pointer only, so the array must outlive the order object and cover
// every index in the triangles compared.
class CTriangleOrder {
public:
    CTriangleOrder(const float* depths, KeyFn key) : m_depths(depths), m_key(key) {}

    // Whether a comes before b: the larger key first, then the smaller
    // indices at the first place they differ.
    bool Before(const Triangle& a, const Triangle& b) const {
        const float ka = Key(a);
        const float kb = Key(b);
        if (ka != kb)
            return ka > kb;
        // The quicksort is not stable, so ties are settled by the indices to make the result
        // independent of the input order. With equal keys, 0, 1, 2 goes before 0, 2, 3.
        for (unsigned i = 0; i < 3; ++i) {
            if (a.index[i] != b.index[i])
                return a.index[i] < b.index[i];
        }
        return false;
    }

private:
    float Key(const Triangle& t) const {
        return m_key(m_depths[t.index[0]], m_depths[t.index[1]], m_depths[t.index[2]]);
    }
    const float* m_depths;
    KeyFn m_key;
};

// A quicksort over the triangles with the middle one as pivot and an
// explicit stack: the larger part waits, the smaller goes on, so 32 pending
// ranges cover any count.
void SortTriangles(Triangle* triangles, uint32_t count, const CTriangleOrder& order) {
    struct Range {
        uint32_t begin;
        uint32_t end;
        uint32_t Size() const { return end - begin; }
    };
    Range stack[32];
    unsigned pending = 0;
    Range range{0, count};
    for (;;) {
        while (range.Size() >= 2) {
            // The middle triangle is moved to the front as pivot, so input that is already in
            // order still splits evenly.
            std::swap(triangles[range.begin], triangles[range.begin + range.Size() / 2]);
            const Triangle pivot = triangles[range.begin];
            // Throughout the scan, the triangles after begin up to and including store come before
            // the pivot, and those from there to i do not.
            uint32_t store = range.begin;
            for (uint32_t i = range.begin + 1; i < range.end; ++i) {
                if (order.Before(triangles[i], pivot))
                    std::swap(triangles[++store], triangles[i]);
            }
            // This puts the pivot in its final place, and both parts leave it out, so every pass
            // shrinks the work. Keys 5, 9, 7 become 9, 5, 7 with nothing to the left and 5, 7
            // still to sort.
            std::swap(triangles[range.begin], triangles[store]);
            const Range left{range.begin, store};
            const Range right{store + 1, range.end};
            const bool leftLarger = left.Size() > right.Size();
            const Range& larger = leftLarger ? left : right;
            if (larger.Size() >= 2) {
                // The part that goes on holds less than half of its range, so a million triangles
                // leave no more than 20 ranges waiting.
                ASSERT(pending < 32);
                stack[pending++] = larger;
            }
            range = leftLarger ? right : left;
        }
        if (!pending)
            return;
        range = stack[--pending];
    }
}

}  // namespace

// The pointer leads to the geoset's own indices, so a caller that wants them sorted must pass a
// copy to the sort.
const uint16_t* GrGeoDdiGetIndices(uint32_t geosetId, uint32_t* indexCount, uint32_t* vertexCount) {
    GrGeoSet* geoset = DerefGeoset(geosetId);
    *indexCount = geoset->IndexBuffer()->GetCount();
    *vertexCount = geoset->Stream(0)->GetCount();
    return geoset->IndexBuffer()->Indices();
}

int GrGeoDdiGetMemCategory(uint32_t geosetId) { return DerefGeoset(geosetId)->MemCategory(); }

uint32_t GrGeoDdiGetGroupCount(uint32_t geosetId) { return DerefGeoset(geosetId)->GroupCount(); }

const void* GrGeoDdiGetStream(uint32_t geosetId, uint32_t* vertexCount, uint32_t* fvf) {
    GrGeoSet* geoset = DerefGeoset(geosetId);
    // With several streams, stream 0 alone would not describe the whole vertex.
    ASSERTMSG(geoset->StreamCount() == 1, "1 == count");
    *vertexCount = geoset->Stream(0)->GetCount();
    *fvf = geoset->Stream(0)->GetFvf();
    return geoset->Stream(0)->Data();
}

bool IGrGeoSortTriangles(uint32_t geosetId, const float (*rows)[4], uint32_t rowCount, uint32_t sortFlags,
                         uint32_t vertexCount, uint32_t indexCount, uint16_t* indices) {
    const KeyFn key = KeyOf(sortFlags);
    uint32_t streamVertices;
    uint32_t fvf;
    const void* vertices = GrGeoDdiGetStream(geosetId, &streamVertices, &fvf);
    ASSERT(vertexCount <= streamVertices);
    // Depths of every vertex of the stream: the indices were checked against
    // its count when the geoset was made. Grown in steps of 64 floats.
    const size_t depthBytes = ((size_t{streamVertices} + 63) & ~size_t{63}) * sizeof(float);
    // For 100 vertices the size rounds up to 128 floats, or 512 bytes.
    float* depths = static_cast<float*>(
        MemAlloc(1, depthBytes, 16, false, __FILE__, __LINE__, MemCategoryGetGrGeometry()));
    const bool known = GrFvfCalcPlaneDistances(depths, vertices, fvf, streamVertices, rows, rowCount);
    // On failure the depths are not used and the indices stay untouched, but the block is still
    // freed below. One or two indices left over after the last whole triangle stay in place.
    if (known)
        SortTriangles(reinterpret_cast<Triangle*>(indices), indexCount / 3, CTriangleOrder(depths, key));
    MemFree(depths, __FILE__, __LINE__);
    return known;
}

void GrGeoDdiSortTriangles(uint32_t geosetId, uint32_t frustumId, uint32_t modelId, uint32_t modelPart,
                           uint32_t sortFlags, uint32_t vertexCount, uint32_t indexCount, uint16_t* indices) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    uint32_t rowCount = 0;
    const float* rows = hooks.frustumDepthRows ? hooks.frustumDepthRows(frustumId, modelId, modelPart, &rowCount)
                                               : nullptr;
    if (!rows) {
        // Called only for its assertion, so flags without a sort key are caught even when there is
        // nothing to sort by.
        KeyOf(sortFlags);
        return;
    }
    // The result is dropped because a failed sort leaves the indices in their old, still drawable
    // order.
    IGrGeoSortTriangles(geosetId, reinterpret_cast<const float(*)[4]>(rows), rowCount, sortFlags, vertexCount,
                        indexCount, indices);
}
