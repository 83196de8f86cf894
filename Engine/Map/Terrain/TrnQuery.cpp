// Height queries over the pinned chunks of a terrain.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Positive when (px, py) lies on the outer side of the edge p -> q (the
// triangles wind so that their inside gives values <= 0).
float EdgeSide(const Vec3& p, const Vec3& q, float px, float py) {
    return (py - p.y) * (q.x - p.x) - (q.y - p.y) * (px - p.x);
}

// A point exactly on the rim is not inside.
bool InsideCircle(const Vec3& p, float radiusSq) { return p.x * p.x + p.y * p.y < radiusSq; }

// Lowers m to the lowest point of the edge inside the circle; true on contact.
bool EdgeTest(const Vec3& p, const Vec3& d, float radius, float* m) {
    const float radiusSq = radius * radius;
    const Vec3 e = {p.x + d.x, p.y + d.y, p.z + d.z};
    // Height is linear along an edge, so with both ends inside the smaller z is at one of them.
    if (InsideCircle(p, radiusSq) && InsideCircle(e, radiusSq)) {
        *m = std::fmin(*m, std::fmin(p.z, e.z));
        return true;
    }
    // Solves |p + t * d| = radius in the plane as a * t^2 + b * t + c = 0. For p = (-2, 0), d =
    // (4, 0) and radius 1, a = 16, b = -16 and c = 3; the root is 8 and t is 0.75 and 0.25, the
    // points x = 1 and x = -1.
    const float a = d.x * d.x + d.y * d.y;
    const float b = 2 * (p.x * d.x + p.y * d.y);
    const float c = p.x * p.x + p.y * p.y - radiusSq;
    const float discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
        return false;
    const float root = std::sqrt(discriminant);
    float roots[2];
    unsigned count = 0;
    if (a == 0) {
        // With a at zero the equation is linear and this form yields -c / b without dividing by a.
        // If b is zero too, the quotient is infinite or not a number and fails the range test
        // below.
        roots[count++] = 2 * c / ((b > 0 ? -root : root) - b);
    } else {
        roots[count++] = (root - b) / (2 * a);
        roots[count++] = (-b - root) / (2 * a);
    }
    bool contact = false;
    for (unsigned i = 0; i < count; ++i) {
        // Crossings beyond the edge's ends belong to its line, not to the edge. An end that lies
        // inside while the other is outside is not counted here; TriangleTest adds the corners
        // itself.
        if (roots[i] >= 0 && roots[i] <= 1) {
            *m = std::fmin(*m, p.z + roots[i] * d.z);
            contact = true;
        }
    }
    return contact;
}

// Running state shared by all triangles of one query: each contact lowers *height and adds to
// normalSum, so *height must start at infinity.
struct CircleQuery {
    float radius;
    float* height;  // null: not wanted
    Vec3 normalSum;
    bool wantNormal;
};

// Tests one triangle (corners relative to the disk centre); true on contact.
bool TriangleTest(const Vec3& a, const Vec3& b, const Vec3& c, CircleQuery* query) {
    const float radius = query->radius;
    const float radiusSq = radius * radius;
    float m = INF;
    // All three edges have to be tested even after a contact, since each may lower m; |= does not
    // short-circuit.
    bool edges = EdgeTest(a, Sub(b, a), radius, &m);
    edges |= EdgeTest(b, Sub(c, b), radius, &m);
    edges |= EdgeTest(c, Sub(a, c), radius, &m);
    const bool cornerInside = InsideCircle(a, radiusSq) || InsideCircle(b, radiusSq) || InsideCircle(c, radiusSq);
    // With no edge touched and no corner inside, the disk is either wholly within the triangle or
    // wholly off it. The side of the disk's centre, the origin here, tells which.
    if (!edges && !cornerInside &&
        (EdgeSide(a, b, 0, 0) > 0 || EdgeSide(b, c, 0, 0) > 0 || EdgeSide(c, a, 0, 0) > 0))
        return false;
    const Vec3 face = Cross(Sub(c, b), Sub(a, b));
    if (query->height) {
        float h = *query->height;
        // Corners inside the disk count even when edges cross the rim: a
        // peak under a small disk is the highest ground there.
        for (const Vec3* corner : {&a, &b, &c})
            if (InsideCircle(*corner, radiusSq))
                h = std::fmin(h, corner->z);
        h = std::fmin(h, m);
        const float length = std::sqrt(face.x * face.x + face.y * face.y + face.z * face.z);
        // A triangle that is degenerate or vertical has no single z over the disk's centre, so
        // just its corners and edges count.
        if (length > 0 && face.z != 0) {
            const Vec3 n = {face.x / length, face.y / length, face.z / length};
            const float d = -(n.x * a.x + n.y * a.y + n.z * a.z);
            const float slopeSq = n.x * n.x + n.y * n.y;
            if (slopeSq > 0) {
                // The plane's z over the centre is -d / n.z, and it falls by the slope times the
                // radius at the rim. For n = (0.6, 0, -0.8) and d = 8 the centre is at 10; with
                // radius 2 the drop is 2 * 0.6 / 0.8 = 1.5, giving z = 8.5.
                const float z = -d / n.z - radius * std::sqrt(slopeSq) / std::fabs(n.z);
                // Finds the rim point where the plane reaches that z, along the normal's plan
                // direction. In the same example s = -1.2 / 0.36, so px = -2, which is on the rim.
                const float s = -(n.z * z + d) / slopeSq;
                const float px = s * n.x;
                const float py = s * n.y;
                // The rim point counts only if it lies in this triangle; otherwise the plane's
                // minimum there is not part of the ground.
                if (EdgeSide(a, b, px, py) <= 0 && EdgeSide(b, c, px, py) <= 0 && EdgeSide(c, a, px, py) <= 0)
                    h = std::fmin(h, z);
            } else if (!edges) {
                // A level triangle has one height. If an edge was touched, m already holds it.
                h = std::fmin(h, a.z);
            }
        }
        *query->height = h;
    }
    if (query->wantNormal) {
        const float lengthSq = face.x * face.x + face.y * face.y + face.z * face.z;
        // Each touched triangle adds a unit normal, so its area under the disk has no weight.
        // Near-zero faces are left out to avoid dividing by almost nothing.
        if (lengthSq >= 1e-12f) {
            const float scale = 1.0f / std::sqrt(lengthSq);
            query->normalSum = {query->normalSum.x + face.x * scale, query->normalSum.y + face.y * scale,
                                query->normalSum.z + face.z * scale};
        }
    }
    return true;
}

}  // namespace

// Gives the chunk's upper left corner: columns run right from x0, but rows run down from y1.
void TrnChunkPos(const MapRect& mapRect, Coord2u chunk, Coord2f* pos) {
    ASSERTMSG(pos, "chunkPos");
    *pos = {mapRect.x0 + TRN_CHUNK_WORLD * static_cast<float>(chunk.x),
            mapRect.y1 - TRN_CHUNK_WORLD * static_cast<float>(chunk.y)};
}

bool TrnNearestVertex(const MapRect& mapRect, Coord2u chunkDims, float x, float y, Coord2u* coord) {
    // Round to nearest, ties to even (the default rounding mode).
    const float c = std::nearbyint((x - mapRect.x0) / TRN_TILE_SIZE);
    const float r = std::nearbyint((mapRect.y1 - y) / TRN_TILE_SIZE);
    // The far edge is excluded: with two chunks of 32 tiles across, columns 0 to 63 pass and 64
    // fails. The negated form also refuses values that are not numbers, before they reach the
    // casts.
    if (!(c >= 0 && r >= 0 && c < static_cast<float>(MAP_CHUNK_SIZE * chunkDims.x) &&
          r < static_cast<float>(MAP_CHUNK_SIZE * chunkDims.y)))
        return false;
    *coord = {static_cast<uint32_t>(c), static_cast<uint32_t>(r)};
    return true;
}

bool TrnLowestUnderCircle(const TrnPinView& view, float cx, float cy, float radiusIn, float* height,
                          Coord3f* normal) {
    ASSERTMSG(radiusIn >= 0, "circle.radius >= 0");
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radiusIn) || !view.chunkDims.x ||
        !view.chunkDims.y) {
        if (height)
            *height = 0;
        return false;
    }
    // A smaller radius, zero included, is widened to 1 so that the disk always has an area to
    // test.
    const float radius = radiusIn > 1.0f ? radiusIn : 1.0f;
    const MapRect& rect = view.rect;
    // Clipping to the terrain keeps the tile numbers below from going negative before they are
    // cast to unsigned.
    const float xMin = std::fmax(cx - radius, rect.x0), xMax = std::fmin(cx + radius, rect.x1);
    const float yMin = std::fmax(cy - radius, rect.y0), yMax = std::fmin(cy + radius, rect.y1);
    if (!(xMin < xMax && yMin < yMax)) {
        if (height)
            *height = 0;
        return false;
    }
    // Floor for the first tile and ceiling for the end make half-open ranges that cover each tile
    // partly under the disk's box. Rows count downwards, so yMax gives the first row.
    const unsigned c0 = static_cast<unsigned>(std::floor((xMin - rect.x0) / TRN_TILE_SIZE));
    const unsigned r0 = static_cast<unsigned>(std::floor((rect.y1 - yMax) / TRN_TILE_SIZE));
    const unsigned c1 = static_cast<unsigned>(std::ceil((xMax - rect.x0) / TRN_TILE_SIZE));
    const unsigned r1 = static_cast<unsigned>(std::ceil((rect.y1 - yMin) / TRN_TILE_SIZE));
    // Rounds the end up to whole chunks: a tile end of 32 needs one chunk, 33 needs two.
    const unsigned ccx1 = std::min((c1 + 31) / 32, view.chunkDims.x);
    const unsigned ccy1 = std::min((r1 + 31) / 32, view.chunkDims.y);

    float lowest = INF;
    CircleQuery query = {radius, height ? &lowest : nullptr, {0, 0, 0}, normal != nullptr};
    bool touched = false;
    for (unsigned ccy = r0 / 32; ccy < ccy1; ++ccy) {
        for (unsigned ccx = c0 / 32; ccx < ccx1; ++ccx) {
            // A chunk without heights is passed over, so a disk that lies wholly on such chunks
            // reports no contact.
            const float* p = view.heights[view.chunkDims.x * ccy + ccx];
            if (!p)
                continue;
            // Turns the terrain's tile range into this chunk's own. Rows 40 to 70 become 8 to 32
            // in chunk row 1 and 0 to 6 in chunk row 2. The subtraction from r1 cannot wrap,
            // because ccy stays below the rounded-up end.
            const unsigned lr0 = r0 > 32 * ccy ? r0 - 32 * ccy : 0, lr1 = std::min(r1 - 32 * ccy, 32u);
            const unsigned lc0 = c0 > 32 * ccx ? c0 - 32 * ccx : 0, lc1 = std::min(c1 - 32 * ccx, 32u);
            for (unsigned lr = lr0; lr < lr1; ++lr) {
                const float* row = p + TRN_CHUNK_STRIDE * lr;
                for (unsigned lc = lc0; lc < lc1; ++lc) {
                    // Corners are taken relative to the disk's centre, which lets the tests treat
                    // the circle as lying around the origin.
                    const float x = TRN_TILE_SIZE * static_cast<float>(32 * ccx + lc) + rect.x0 - cx;
                    const float y = rect.y1 - TRN_TILE_SIZE * static_cast<float>(32 * ccy + lr) - cy;
                    const Vec3 h00 = {x, y, row[lc]};
                    const Vec3 h10 = {x + TRN_TILE_SIZE, y, row[lc + 1]};
                    const Vec3 h01 = {x, y - TRN_TILE_SIZE, row[lc + TRN_CHUNK_STRIDE]};
                    const Vec3 h11 = {x + TRN_TILE_SIZE, y - TRN_TILE_SIZE, row[lc + TRN_CHUNK_STRIDE + 1]};
                    // The tile is split along the diagonal from h10 to h01, the same split that
                    // the ray test uses. Both halves must run, so the results are joined without
                    // short-circuit.
                    touched |= TriangleTest(h00, h10, h01, &query);
                    touched |= TriangleTest(h10, h11, h01, &query);
                }
            }
        }
    }
    if (normal) {
        const Vec3& sum = query.normalSum;
        const float lengthSq = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        // Opposing normals can cancel out, so the sum is checked as well as the contact; a zero
        // normal then stands for no direction.
        if (!touched || lengthSq < 1e-12f) {
            *normal = {0, 0, 0};
        } else {
            const float scale = 1.0f / std::sqrt(lengthSq);
            *normal = {sum.x * scale, sum.y * scale, sum.z * scale};
        }
    }
    if (height)
        *height = touched ? lowest : 0;
    return touched;
}
