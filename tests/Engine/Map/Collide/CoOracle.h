/*
 * Flattens a loaded scene into a list of triangles and answers segment queries by testing them one
 * after another. OracleFromScene takes the snapshot, OracleNearest runs OracleIntersect over it
 * and keeps the two nearest fractions, and OracleAgrees holds the result against a scene hit after
 * converting to game units. The list doesn't follow later moves or rebuilds, so it must be taken
 * again after them. A hit points into the list, which therefore has to outlive it unchanged.
 */
#pragma once
// A brute-force collision world for checking the scene's queries: every
// triangle in physics units with what a hit on it reports, and the nearest
// one a segment meets, both faces counting as the kit's rays count them.

#include <cmath>
#include <cstdint>
#include <vector>

#include <LinearMath/btVector3.h>

#include "Engine/Map/Collide/CoTypes.h"

namespace cotest {

struct OracleTriangle {
    btVector3 a, b, c;
    uint32_t layer;
    uint16_t part, shapeKey, surface;
};

struct OracleHit {
    // Starts above 1, the largest fraction a hit can have, so the first hit always replaces it. On
    // a miss it stays 2 and the triangle stays null.
    double t = 2;  // fraction of the segment
    btVector3 normal;  // unit, against the segment's direction
    const OracleTriangle* triangle = nullptr;
    double second = 2;  // the next nearest other triangle, for ties on edges
};

// Solves for the crossing with the Möller-Trumbore method. Since dir is the whole segment and not
// a unit vector, t comes out as a fraction of it. The output may be written even when the result
// is false, so read it only after true.
inline bool OracleIntersect(const btVector3& from, const btVector3& dir, const OracleTriangle& tri, double* t) {
    const btVector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a;
    const btVector3 p = dir.cross(e2);
    const double det = e1.dot(p);
    // A determinant near zero means the segment is parallel to the triangle or the triangle has no
    // area. Taking the absolute value lets both faces through.
    if (std::fabs(det) < 1e-12)
        return false;
    const btVector3 s = from - tri.a;
    const double u = s.dot(p) / det;
    if (u < 0 || u > 1)
        return false;
    const btVector3 q = s.cross(e1);
    const double v = dir.dot(q) / det;
    // Here u and v are the weights of corners b and c. Both must be non-negative with a sum of at
    // most 1 for the point to lie inside, edges included.
    if (v < 0 || u + v > 1)
        return false;
    *t = e2.dot(q) / det;
    return *t >= 0 && *t <= 1;
}

inline OracleHit OracleNearest(const std::vector<OracleTriangle>& world, const btVector3& from, const btVector3& to,
                               uint32_t mask) {
    OracleHit best;
    const btVector3 dir = to - from;
    for (const OracleTriangle& tri : world) {
        // A mask of zero stands for all layers.
        if (mask && !(mask & CollideLayerBit(tri.layer)))
            continue;
        double t;
        if (!OracleIntersect(from, dir, tri, &t))
            continue;
        // The former best becomes the runner-up. Fractions 0.5, 0.3, 0.4 in turn give a best of
        // 0.3, with second going from 0.5 to 0.4. An equal fraction fails this test and lands in
        // second, which marks a tie.
        if (t < best.t) {
            best.second = best.t;
            best.t = t;
            best.triangle = &tri;
        } else if (t < best.second) {
            best.second = t;
        }
    }
    if (best.triangle) {
        const btVector3 n = (best.triangle->b - best.triangle->a).cross(best.triangle->c - best.triangle->a).normalized();
        best.normal = n.dot(dir) > 0 ? -n : n;
    }
    return best;
}

// Whether the scene's hit is the oracle's: same distance (game units) and
// layer, and away from shared edges the same normal, part, shape key and
// surface.
inline bool OracleAgrees(const OracleHit& expected, const CollideHit& hit, double length, float tolerance = 0.05f) {
    // The expected hit must have a triangle, so callers deal with misses first. The length is the
    // segment's in game units: a fraction of 0.25 over 2000 is a distance of 500.
    if (std::fabs(hit.distance - expected.t * length) > tolerance || hit.layer != expected.triangle->layer)
        return false;
    // When two triangles lie within 0.01 units along the ray, either may rightly be reported, so
    // only distance and layer count.
    if ((expected.second - expected.t) * length < 0.01)
        return true;
    const Coord3f n = CollideDirectionFromPhysics({expected.normal.x(), expected.normal.y(), expected.normal.z()});
    // A dot product above 0.999 allows about 2.5 degrees between the two unit normals.
    return hit.normal.x * n.x + hit.normal.y * n.y + hit.normal.z * n.z > 0.999f &&
           hit.part == expected.triangle->part && hit.shapeKey == expected.triangle->shapeKey &&
           hit.surface == expected.triangle->surface;
}

}  // namespace cotest

#include <btBulletDynamicsCommon.h>

#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace cotest {

// The triangles of a loaded scene: the terrain's cells, split along
// (c + 1, r) to (c, r + 1), and every mesh body's state at its placement.
inline std::vector<OracleTriangle> OracleFromScene(CCollideScene* scene, CTrnTerrain* terrain) {
    std::vector<OracleTriangle> out;
    if (terrain) {
        // These dimensions count cells, so each side has one more vertex: 32 cells need 33
        // heights.
        const Coord2u verts = terrain->GetVertDims();
        const TrnVertexRect all = {0, 0, verts.x, verts.y};
        // The pin covers the whole terrain while heights are read. They are copied out, so it can
        // be dropped before the triangles are built.
        terrain->PinRect(all);
        const MapRect rect = terrain->GetRect();
        std::vector<float> heights(size_t{verts.x + 1} * (verts.y + 1));
        for (CTrnVertexIter it = terrain->GetVertexIter({0, 0, verts.x + 1, verts.y + 1}); !it.IsDone(); it.Next()) {
            float h = 0;
            it.GetHeight(&h);
            heights[size_t{it.GetVertex().y} * (verts.x + 1) + it.GetVertex().x] = h;
        }
        terrain->UnpinRect(all);
        // Columns run up from x0 and rows run down from y1. Height is negated because physics z is
        // the reverse of game z.
        const auto vertex = [&](unsigned c, unsigned r) {
            return btVector3((rect.x0 + TRN_TILE_SIZE * c) / COLLIDE_UNITS, (rect.y1 - TRN_TILE_SIZE * r) / COLLIDE_UNITS,
                             -heights[size_t{r} * (verts.x + 1) + c] / COLLIDE_UNITS);
        };
        for (unsigned r = 0; r < verts.y; ++r)
            for (unsigned c = 0; c < verts.x; ++c) {
                out.push_back({vertex(c, r), vertex(c + 1, r), vertex(c, r + 1), COLLIDE_LAYER_TERRAIN, 0, 0, 0});
                out.push_back({vertex(c + 1, r), vertex(c + 1, r + 1), vertex(c, r + 1), COLLIDE_LAYER_TERRAIN, 0, 0, 0});
            }
    }
    const CCollideGeoStore& store = scene->GetGeoStore();
    for (unsigned i = 0; i < scene->GetEntityCount(); ++i) {
        const CCollideEntity& entity = scene->GetEntity(i);
        // An entity without a resolved state adds no triangles, even when it has a body in the
        // world.
        const CollideGeoEntry* state = store.ResolveState(entity.geometry, entity.sequence);
        if (!state || !entity.body)
            continue;
        const btTransform& placed = entity.body->getWorldTransform();
        // A Bullet body's transform carries no scale, so it is read from the shape and applied to
        // the vertices before they are rotated and moved.
        const btVector3 scale = entity.body->getCollisionShape()->getLocalScaling();
        // Other layers get zeros for part, shape key and surface, and OracleAgrees then expects
        // zeros in the hit.
        const bool ids = entity.layer == COLLIDE_LAYER_PROP || entity.layer == COLLIDE_LAYER_OBSTACLE;
        for (uint16_t part = 0; part < state->parts.Count(); ++part) {
            const CollideGeoPart& mesh = store.GetPart(state->parts[part]);
            // Skipped parts still use up their index, so later parts keep the numbers that hits
            // report.
            if (!mesh.valid)
                continue;
            for (uint16_t t = 0; t < mesh.indices.Count() / 3; ++t) {
                btVector3 v[3];
                for (unsigned k = 0; k < 3; ++k) {
                    // Three indices make a triangle and three floats a vertex: triangle 2 uses
                    // indices 6 to 8, and an index of 5 starts at float 15.
                    const float* p = &mesh.vertices[mesh.indices[3 * t + k] * 3];
                    v[k] = placed * (btVector3(p[0], p[1], p[2]) * scale);
                }
                const uint16_t surface = store.GetSurface(entity.geometry, entity.sequence, part, t);
                out.push_back({v[0], v[1], v[2], entity.layer, ids ? part : uint16_t{0}, ids ? t : uint16_t{0},
                               ids && surface != COLLIDE_NO_SURFACE ? surface : uint16_t{0}});
            }
        }
    }
    return out;
}

}  // namespace cotest
