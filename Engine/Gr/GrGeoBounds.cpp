// The group bounds of a geoset: computed from stream 0 on the first request
// and cached, or set by the caller.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoInt.h"

namespace {

// The cache starts with the one reference that its refs field sets, and the entries are left for
// the caller to fill. It keeps its own count because GrGeoSetGroupBounds may store a number of
// entries that differs from the geoset's group count.
GrGeoBoundsCache* NewCache(uint32_t count) {
    GrGeoBoundsCache* cache = MemNew<GrGeoBoundsCache>(MemCategoryGetGrBounds());
    cache->count = count;
    cache->entries = static_cast<GrGeoGroupBound*>(
        MemAlloc(1, sizeof(GrGeoGroupBound) * size_t{count}, 16, true, __FILE__, __LINE__, MemCategoryGetGrBounds()));
    return cache;
}

// A flat group gets some thickness this way: half extents of 2, 2 and 0 become 2, 2 and 1.
// std::fmax returns the other operand when one is NaN, so a NaN extent also ends up as 1.
void RaiseExtents(GrGeoGroupBound* entry) {
    for (float& half : entry->halfExtent)
        half = std::fmax(half, 1.0f);
}

// Centre and extents are narrowed to halves and the radius is dropped, so a caller that needs full
// floats has to read the cache itself.
GrGeoPackedBox Pack(const GrGeoGroupBound& entry) {
    GrGeoPackedBox box;
    for (unsigned i = 0; i < 3; ++i) {
        box.half[i] = MathFloatToHalf(entry.center[i]);
        box.half[3 + i] = MathFloatToHalf(entry.halfExtent[i]);
    }
    return box;
}

// The position is read from the very start of the vertex. Without the full float format it is
// taken as halves, so the caller must have made sure that one of the two position formats is
// present.
Coord3f PositionAt(uint32_t fvf, const uint8_t* vertex) {
    if (!(fvf & GR_FVF_POSITION))
        return Coord3fFromHalves(vertex);
    // Copying the bytes avoids any demand on the alignment of the vertex address.
    Coord3f p;
    std::memcpy(&p, vertex, sizeof p);
    return p;
}

// Each group's box over the positions of its weighted vertices. A group no
// vertex weighs on gets the unit box about the origin.
void WeightedBounds(const GrGeoVertexBuffer* stream, uint32_t groupCount, GrGeoGroupBound* entries) {
    constexpr float INF = std::numeric_limits<float>::infinity();
    TArray<Coord3f> low, high;
    low.SetCount(groupCount);
    high.SetCount(groupCount);
    for (uint32_t g = 0; g < groupCount; ++g) {
        // Inverted infinite bounds let the first weighted position set both corners, and they stay
        // inverted for a group that no vertex reaches.
        low[g] = {INF, INF, INF};
        high[g] = {-INF, -INF, -INF};
    }
    const uint32_t fvf = stream->GetFvf();
    // This points at the four group bytes of the first vertex; the four weight bytes lie directly
    // before them, hence the index k - 4 below.
    const uint8_t* groups = stream->Data() + GrFvfGroupOffset(fvf);
    for (uint32_t v = 0; v < stream->GetCount(); ++v, groups += stream->GetStride()) {
        const Coord3f p = PositionAt(fvf, stream->Data() + size_t{v} * stream->GetStride());
        for (int k = 0; k < 4; ++k) {
            // The group byte beside a zero weight is ignored. With weights 128, 127, 0, 0 and
            // groups 2, 5, 0, 0 the position widens boxes 2 and 5 and leaves box 0 alone.
            if (!groups[k - 4])
                continue;
            Coord3f& lo = low[groups[k]];
            Coord3f& hi = high[groups[k]];
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
        }
    }
    for (uint32_t g = 0; g < groupCount; ++g) {
        GrGeoGroupBound& entry = entries[g];
        // Without this test the infinities would turn into a NaN centre.
        const bool empty = low[g].x > high[g].x;
        const Coord3f half = empty ? Coord3f{0, 0, 0} : (high[g] - low[g]) * 0.5f;
        const Coord3f center = empty ? Coord3f{0, 0, 0} : low[g] + half;
        entry = {{center.x, center.y, center.z}, {half.x, half.y, half.z}, 0};
        // Extents must be raised before the radius is taken, so that the radius reaches the
        // corners of the final box; an empty group gets the square root of 3.
        RaiseExtents(&entry);
        const float* h = entry.halfExtent;
        entry.radius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    }
}

// Each group's run of vertices: the box of its points and the farthest
// point's distance from the box centre.
void RunBounds(const GrGeoVertexBuffer* stream, const TArray<uint32_t>& runs, GrGeoGroupBound* entries) {
    const uint32_t fvf = stream->GetFvf();
    TArray<Coord3f> points;
    uint32_t first = 0;
    for (uint32_t g = 0; g < runs.Count(); ++g) {
        // Clamping keeps each run inside the stream, and as first never passes the vertex count
        // the subtraction cannot wrap. With 10 vertices and runs of 4 and 8, the second run is cut
        // to 6.
        const uint32_t count = std::min(runs[g], stream->GetCount() - first);
        points.SetCount(count);
        for (uint32_t i = 0; i < count; ++i)
            points[i] = PositionAt(fvf, stream->Data() + size_t{first + i} * stream->GetStride());
        GrBound bound;
        GrBoundSetPoints(&bound, count, reinterpret_cast<const float*>(points.Data()), sizeof(Coord3f));
        GrGeoGroupBound& entry = entries[g];
        entry = {{bound.m_center.x, bound.m_center.y, bound.m_center.z},
                 {bound.m_boxExtent.x, bound.m_boxExtent.y, bound.m_boxExtent.z},
                 bound.m_sphereRadius};
        RaiseExtents(&entry);
        first += count;
    }
}

}  // namespace

void GrGeoGetGroupBounds(GrGeoSet* geoset, GrGeoPackedBox* out) {
    IGrGeoCheck(geoset);
    if (!geoset->BoundsCache()) {
        GrGeoVertexBuffer* stream = geoset->Stream(0);
        ASSERTMSG(stream->GetFvf() & (GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED),
                  "m_vertex[0]->GetFvf() & (GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED)");
        GrGeoBoundsCache* cache = NewCache(geoset->GroupCount());
        stream->Lock();
        if (stream->GetFvf() & GR_FVF_WEIGHTS)
            WeightedBounds(stream, geoset->GroupCount(), cache->entries);
        else
            RunBounds(stream, geoset->GroupVertexCounts(), cache->entries);
        stream->Unlock();
        // The cache is handed over only once its entries are filled, and its first reference is
        // not dropped here.
        geoset->SetBoundsCache(cache);
    }
    const GrGeoBoundsCache* cache = geoset->BoundsCache();
    // Taking the smaller count protects both arrays. If the caller set 2 entries on a geoset of 5
    // groups, only out[0] and out[1] are written and the rest keep their old contents.
    const uint32_t count = std::min(cache->count, geoset->GroupCount());
    for (uint32_t g = 0; g < count; ++g)
        out[g] = Pack(cache->entries[g]);
}

void GrGeoSetGroupBounds(GrGeoSet* geoset, const GrGeoGroupBound* entries, uint32_t count) {
    IGrGeoCheck(geoset);
    // Clearing comes before the count test, so a count of 0 leaves no cache behind.
    geoset->SetBoundsCache(nullptr);
    if (!count)
        return;
    GrGeoBoundsCache* cache = NewCache(count);
    for (uint32_t i = 0; i < count; ++i) {
        cache->entries[i] = entries[i];
        RaiseExtents(&cache->entries[i]);
    }
    geoset->SetBoundsCache(cache);
}

// Nothing is computed here: until bounds are requested or set, the result is null and the count 0.
// The pointer leads into the cache itself, so do not keep it across GrGeoSetGroupBounds.
const GrGeoGroupBound* GrGeoPeekGroupBounds(GrGeoSet* geoset, uint32_t* count) {
    const GrGeoBoundsCache* cache = IGrGeoCheck(geoset)->BoundsCache();
    *count = cache ? cache->count : 0;
    return cache ? cache->entries : nullptr;
}
