/*
 * Tests segments against each other and gathers crossing points for callers that clip or edit
 * polygons. Both segment tests solve the same pair of line equations by cross products and differ
 * in which end points count; the two append functions only pick from crossings computed
 * beforehand.
 */
#include "Core/Basics/Assert.h"
#include "Engine/Services/Polygon/Polygon.h"

namespace {

// Inclusive test: touching counts, parallel segments never do.
bool SegmentsTouch(const PolyPoint2& a0, const PolyPoint2& a1, const PolyPoint2& b0, const PolyPoint2& b1) {
    const float dax = a1.x - a0.x, day = a1.y - a0.y;
    const float dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const float denom = dax * dby - day * dbx;
    if (denom == 0.0f)
        return false;
    // Solves a0 + t * da = b0 + s * db. For a from (0, 0) to (4, 0) and b from (2, -1) to (2, 1),
    // denom is 8 and both t and s are 0.5.
    const float ox = b0.x - a0.x, oy = b0.y - a0.y;
    const float t = (ox * dby - oy * dbx) / denom;
    const float s = (ox * day - oy * dax) / denom;
    return t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f;
}

bool SharesVertex(unsigned a, unsigned b, unsigned count) {
    // Edge i runs from vertex i to vertex i + 1.
    return a == b || (a + 1) % count == b || (b + 1) % count == a;
}

}  // namespace

bool PolygonIsSimpleAfterEdit(const PolyPoint2* points, unsigned count, unsigned indexModified) {
    ASSERT(indexModified < count);
    // Moving a vertex changes only the edges that end and start there, so the others are taken to
    // be free of crossings already. Adding count before subtracting 1 keeps index 0 from wrapping.
    const unsigned edges[2] = {(indexModified + count - 1) % count, indexModified};
    for (const unsigned edge : edges) {
        const PolyPoint2& a0 = points[edge];
        const PolyPoint2& a1 = points[(edge + 1) % count];
        for (unsigned other = 0; other < count; ++other) {
            // Neighbours meet at their common vertex, which the inclusive test would report. In a
            // triangle every pair is skipped, so the result is true.
            if (SharesVertex(edge, other, count))
                continue;
            if (SegmentsTouch(a0, a1, points[other], points[(other + 1) % count]))
                return false;
        }
    }
    return true;
}

bool SegmentIntersect(const PolyPoint2& a0, const PolyPoint2& a1, const PolyPoint2& b0, const PolyPoint2& b1,
                      PolyPoint2* out, unsigned* count) {
    const float dax = a1.x - a0.x, day = a1.y - a0.y;
    const float dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const float denom = dax * dby - day * dbx;
    if (denom == 0.0f)
        return false;
    const float ox = b0.x - a0.x, oy = b0.y - a0.y;
    const float t = (ox * dby - oy * dbx) / denom;
    const float s = (ox * day - oy * dax) / denom;
    // The ends of a are excluded and those of b included, so swapping the segments can change the
    // answer.
    if (t <= 0.0f || t >= 1.0f || s < 0.0f || s > 1.0f)
        return false;
    out[*count] = PolyPoint2{a0.x + dax * t, a0.y + day * t};
    ++*count;
    return true;
}

void RectCrossingsAppend(const float segment[4], const PolyCrossing crossings[4], TArray<PolyPoint2>* outPoints) {
    const unsigned startCount = outPoints->Count();
    const bool leftward = segment[2] <= segment[0];
    const bool upward = segment[3] <= segment[1];
    // Lists the two sides the segment can enter by, then the two it can leave by. From (0, 0) to
    // (4, 2) the order is 0, 3, 1, 2.
    const unsigned order[4] = {leftward ? 2u : 0u, upward ? 1u : 3u, upward ? 3u : 1u, leftward ? 0u : 2u};
    for (const unsigned index : order) {
        if (crossings[index].valid)
            outPoints->Add(crossings[index].point);
    }
    ASSERT((outPoints->Count() - startCount) == 2);
}

// Takes the lowest valid index, not the crossing nearest to the segment's start.
void FirstCrossingAppend(const PolyCrossing crossings[4], TArray<PolyPoint2>* outPoints) {
    bool found = false;
    for (unsigned i = 0; i < 4 && !found; ++i) {
        if (crossings[i].valid) {
            outPoints->Add(crossings[i].point);
            found = true;
        }
    }
    ASSERT(found);
}
