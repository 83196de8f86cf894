// Rays against the terrain: a walk over the chunk grid along the segment,
// then over the tiles of every chunk whose box the segment meets, testing
// the two triangles of each tile in order along the segment.

#include <algorithm>
#include <cmath>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/Partition/Partition.h"

namespace {

struct RayVec {
    float x, y, z;
};

RayVec RaySub(const RayVec& a, const RayVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float RayDot(const RayVec& a, const RayVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RayVec RayCross(const RayVec& a, const RayVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The triangle's unit face normal, (C - B) x (A - B): it points up (-z) for
// ground seen from above; zero for a degenerate triangle.
RayVec FaceNormal(const RayVec& a, const RayVec& b, const RayVec& c) {
    const RayVec n = RayCross(RaySub(c, b), RaySub(a, b));
    const float lengthSq = RayDot(n, n);
    if (lengthSq < 1e-12f)
        return {0, 0, 0};
    const float scale = 1.0f / std::sqrt(lengthSq);
    return {n.x * scale, n.y * scale, n.z * scale};
}

// The ends of a may come in either order, but b0 must not exceed b1. Touching intervals overlap.
bool IntervalsOverlap(float a0, float a1, float b0, float b1) {
    return std::min(a0, a1) <= b1 && std::max(a0, a1) >= b0;
}

// One segment in terrain space, shared by all triangles of a chunk. segment is end - start, so
// fractions of it run from 0 to 1, and hits below minFraction are ignored.
struct SegmentTest {
    RayVec start;
    RayVec segment;
    RayVec end;
    RayVec direction;
    float minFraction;
};

// The segment against one triangle; upperLeft picks which half of the tile
// (tile corner x0, top y1) the hit must lie in, edges included.
bool TriangleHit(const SegmentTest& test, const RayVec& a, const RayVec& b, const RayVec& c, bool upperLeft, float x0,
                 float y1, float* fraction) {
    const RayVec n = FaceNormal(a, b, c);
    // A face whose normal points the same way as the ray is seen from behind and is not hit.
    if (RayDot(n, test.direction) > 0)
        return false;
    const float d0 = RayDot(n, RaySub(test.start, a));
    const float d1 = RayDot(n, RaySub(test.end, a));
    // Both ends strictly on one side of the plane means no crossing; an end exactly on the plane
    // still counts.
    if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0))
        return false;
    // The distances are equal here only when both are zero, with the segment lying in the plane,
    // and the start is taken as the hit. Otherwise d0 = 3 and d1 = -1 give 3 / 4 = 0.75.
    const float f = d0 == d1 ? 0.0f : d0 / (d0 - d1);
    if (f < test.minFraction)
        return false;
    *fraction = f;
    // Measures the hit in tiles from the upper left corner, fx to the right and fy downwards. The
    // tile's diagonal is then fx + fy = 1, and as both halves include it there is no gap between
    // them. *fraction is already written by now, so callers may use it only when the result is
    // true.
    const float fx = (test.start.x + test.segment.x * f - x0) / TRN_TILE_SIZE;
    const float fy = (y1 - (test.start.y + test.segment.y * f)) / TRN_TILE_SIZE;
    if (upperLeft)
        return fx >= 0 && fy >= 0 && fx + fy <= 1;
    return fx <= 1 && fy <= 1 && fx + fy >= 1;
}

}  // namespace

bool TrnChunkSegmentQuery(CTrnTerrain* terrain, Coord2u chunk, const Coord3f& start, const Coord3f& end,
                          const Coord3f& segment, const Coord3f& direction, float minFraction, float* fraction) {
    MapRect box;
    float low = 0, high = 0;
    // The range is infinite until the chunk has first been read, so an unread chunk is ruled out
    // by x and y alone. After that a segment passing above or below is rejected without pinning.
    terrain->GetChunkRange(chunk, &box, &low, &high);
    if (!IntervalsOverlap(start.x, end.x, box.x0, box.x1) || !IntervalsOverlap(start.y, end.y, box.y0, box.y1) ||
        !IntervalsOverlap(start.z, end.z, low, high))
        return false;
    CGridWalker tiles;
    tiles.Init({box.x0, box.y0, box.x1, box.y1}, MAP_CHUNK_SIZE, MAP_CHUNK_SIZE);
    if (!tiles.Start(start.x, start.y, end.x, end.y))
        return false;

    // PinRect takes its far corner as inclusive, so a rectangle of one vertex pins exactly one
    // chunk. Chunk (2, 1) gives vertex (64, 32); reaching to x = 96 would pin the neighbour as
    // well.
    const TrnVertexRect pin = {chunk.x * MAP_CHUNK_SIZE, chunk.y * MAP_CHUNK_SIZE, chunk.x * MAP_CHUNK_SIZE,
                               chunk.y * MAP_CHUNK_SIZE};
    terrain->PinRect(pin);
    // The pointer is fetched after the pin, which is what loads the heights, and is good only
    // until the unpin below.
    const float* heights = terrain->GetPinView().heights[terrain->GetChunkDims().x * chunk.y + chunk.x];
    const SegmentTest test = {{start.x, start.y, start.z},
                              {segment.x, segment.y, segment.z},
                              {end.x, end.y, end.z},
                              {direction.x, direction.y, direction.z},
                              minFraction};
    bool hit = false;
    // A chunk whose block could not be read has no heights: nothing to hit.
    while (heights) {
        const unsigned c = tiles.Column(), r = tiles.Row();
        const float* p = heights + TRN_CHUNK_STRIDE * r + c;
        const float x0 = box.x0 + TRN_TILE_SIZE * static_cast<float>(c);
        const float y1 = box.y1 - TRN_TILE_SIZE * static_cast<float>(r);
        const RayVec h00 = {x0, y1, p[0]};
        const RayVec h10 = {x0 + TRN_TILE_SIZE, y1, p[1]};
        const RayVec h01 = {x0, y1 - TRN_TILE_SIZE, p[TRN_CHUNK_STRIDE]};
        const RayVec h11 = {x0 + TRN_TILE_SIZE, y1 - TRN_TILE_SIZE, p[TRN_CHUNK_STRIDE + 1]};
        // The first hit ends the walk, so the result relies on the walker giving the tiles in
        // order from the start of the segment.
        if (TriangleHit(test, h00, h10, h01, true, x0, y1, fraction) ||
            TriangleHit(test, h10, h11, h01, false, x0, y1, fraction)) {
            hit = true;
            break;
        }
        if (!tiles.Step())
            break;
    }
    // Every way out of the loop leads here, which keeps the pin balanced; a return inside the loop
    // would leave the chunk pinned.
    terrain->UnpinRect(pin);
    return hit;
}

// Takes world points, and leaves *fraction at 0 on a miss. The fraction needs no conversion back,
// since an affine transform keeps the proportions along a line.
bool TrnSegmentQuery(CTrnTerrain* terrain, const Coord3f& start, const Coord3f& end, const Coord3f& direction,
                     float* fraction, float minFraction) {
    const Matrix43& m = terrain->GetInverseTransform();
    auto toTerrain = [&m](const Coord3f& p) -> Coord3f {
        return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
    };
    const Coord3f from = toTerrain(start), to = toTerrain(end);
    const Coord2u dims = terrain->GetChunkDims();
    const MapRect rect = terrain->GetRect();
    *fraction = 0;
    // A segment with an end that is not a number meets nothing.
    if (!dims.x || !dims.y || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z) ||
        !std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z))
        return false;
    CGridWalker chunks;
    chunks.Init({rect.x0, rect.y0, rect.x1, rect.y1}, dims.x, dims.y);
    if (!chunks.Start(from.x, from.y, to.x, to.y))
        return false;
    const Coord3f segment = {to.x - from.x, to.y - from.y, to.z - from.z};
    // Each chunk is given the whole segment rather than its own piece, so its fraction already
    // refers to the full length. Chunks come in order along the segment and the first with a hit
    // decides.
    do {
        float f = 0;
        if (TrnChunkSegmentQuery(terrain, {chunks.Column(), chunks.Row()}, from, to, segment, direction, minFraction,
                                 &f)) {
            *fraction = f;
            return true;
        }
    } while (chunks.Step());
    return false;
}

// *distance is the greatest reach on entry and the distance of the hit on success; a miss leaves
// it unchanged. It counts in lengths of direction, so it is a true distance only for a unit
// vector.
bool TrnRayQuery(CTrnTerrain* terrain, const Coord3f& origin, const Coord3f& direction, float* distance,
                 float minDistance) {
    const float length = *distance < TRN_RAY_LENGTH_MAX ? *distance : TRN_RAY_LENGTH_MAX;
    // A ray of no length (or not a number) meets nothing.
    if (!(length > 0))
        return false;
    const Coord3f end = {origin.x + direction.x * length, origin.y + direction.y * length,
                         origin.z + direction.z * length};
    float fraction = 0;
    // The least distance becomes a fraction of the capped length: 5 out of 100 is 0.05.
    if (!TrnSegmentQuery(terrain, origin, end, direction, &fraction, minDistance / length))
        return false;
    *distance = fraction * length;
    return true;
}

bool CTrnTerrain::RayQuery(const Coord3f& origin, const Coord3f& direction, float* distance) {
    return TrnRayQuery(this, origin, direction, distance, 0);
}
