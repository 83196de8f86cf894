/*
 * Checks casts, overlaps and triangle gathering against answers reached another way: a brute-force
 * walk over a list of triangles, the terrain's own heights and the known sizes of the fixture's
 * boxes. Game space has smaller z upward; physics space divides by 32 and negates z. The free cast
 * functions take physics points while the scene's and the handles' methods take game points, and
 * the distances compared here are in game units. Terrain heights are read between a pin and an
 * unpin of the same rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "tests/Engine/Map/Collide/CoOracle.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"
#include "tests/Support/TestDataHome.h"

inline btVector3 CollideBtVec(const Coord3f& v) { return btVector3(v.x, v.y, v.z); }

namespace {

using cotest::CollideChunkFixture;
using cotest::CollideMap;
using cotest::WriteCollideMap;

using cotest::OracleHit;
using cotest::OracleTriangle;

class CollideQueryTest : public cotest::CollideTest {
protected:
    // Every triangle of the map: the terrain's, split along (c + 1, r) to
    // (c, r + 1) from the test map's height function, and each record's box
    // placed as the records say.
    static std::vector<OracleTriangle> World(CollideMap& map, const CollideChunkFixture& fixture) {
        std::vector<OracleTriangle> out;
        const MapRect rect = map.Terrain()->GetRect();
        // Vertices are 96 game units apart, and rows run down from the top edge y1. Vertex (1, 2)
        // therefore lies 96 / 32 = 3 physics units right of the corner and 192 / 32 = 6 below it.
        // The height is negated because physics z points up.
        const auto vertex = [&](int c, int r) {
            return btVector3((rect.x0 + 96.0f * c) / 32, (rect.y1 - 96.0f * r) / 32, -maptest::HillHeight(c, r) / 32);
        };
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c) {
                // Terrain hits carry no part, shape key or surface, so these stay 0. Both halves
                // of the cell are wound the same way.
                out.push_back({vertex(c, r), vertex(c + 1, r), vertex(c, r + 1), COLLIDE_LAYER_TERRAIN, 0, 0, 0});
                out.push_back({vertex(c + 1, r), vertex(c + 1, r + 1), vertex(c, r + 1), COLLIDE_LAYER_TERRAIN, 0, 0, 0});
            }
        // Adds the 12 triangles of one box: 8 sides as part 0 and 4 caps as part 1. The shape key
        // is the triangle's index within its part, so it starts again at 0 for the caps. With ids
        // false the triangles report 0 for part, key and surface, as the zone's hits must.
        const auto addBox = [&](uint32_t layer, const btTransform& placed, float scale, bool ids) {
            const uint16_t* parts[2] = {fixture.sides, fixture.caps};
            const unsigned counts[2] = {8, 4};
            for (uint16_t part = 0; part < 2; ++part)
                for (uint16_t t = 0; t < counts[part]; ++t) {
                    btVector3 v[3];
                    for (unsigned k = 0; k < 3; ++k) {
                        const float* p = fixture.vertices[parts[part][3 * t + k]];
                        // Scale comes first, then rotation and translation, so the scale does not
                        // stretch the placement itself.
                        v[k] = placed * (btVector3(p[0], p[1], p[2]) * scale);
                    }
                    // Each side triangle has a surface of its own; the caps share one.
                    const uint16_t surface = static_cast<uint16_t>(part == 0 ? fixture.sideSurfaces[t] : fixture.capSurface[0]);
                    out.push_back({v[0], v[1], v[2], layer, ids ? part : uint16_t{0}, ids ? t : uint16_t{0},
                                   ids ? surface : uint16_t{0}});
                }
        };
        const auto euler = [](const float* r) {
            // The rightmost factor acts first: about z, then x, then y. The z angle is negated to
            // suit the flipped z axis, and swapping the factors would turn the box differently.
            return btQuaternion(btVector3(0, 1, 0), r[1]) * btQuaternion(btVector3(1, 0, 0), r[0]) *
                   btQuaternion(btVector3(0, 0, 1), -r[2]);
        };
        const auto at = [](const float* t) { return btVector3(t[0] / 32, t[1] / 32, -t[2] / 32); };
        addBox(COLLIDE_LAYER_OBSTACLE, btTransform(btQuaternion::getIdentity(), at(fixture.obstacles[0].translate)),
               1, true);
        addBox(COLLIDE_LAYER_PROP, btTransform(euler(fixture.props[0].rotate), at(fixture.props[0].translate)),
               fixture.props[0].scale, true);
        addBox(COLLIDE_LAYER_ZONE, btTransform(euler(fixture.zones[0].rotate), at(fixture.zones[0].translate)),
               fixture.zones[0].scale, false);
        return out;
    }

};

TEST_F(CollideQueryTest, RandomRaysFindTheNearestTriangleOfABruteForceWalk) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    const std::vector<OracleTriangle> world = World(map, fixture);
    const MapRect rect = map.Terrain()->GetRect();
    // The seed is fixed so that the index printed by a failure leads back to the same ray.
    std::mt19937 random(65);
    std::uniform_real_distribution<float> unit(0, 1);
    unsigned hits = 0, models = 0;
    for (unsigned i = 0; i < 600; ++i) {
        // Half the rays aim at a model so that meshes are hit often.
        const float* targets[3] = {fixture.obstacles[0].translate, fixture.props[0].translate,
                                   fixture.zones[0].translate};
        // Starts lie at least 200 units inside the rectangle and, with z from -400 to -200, high
        // up.
        const Coord3f start = {rect.x0 + 200 + unit(random) * (6144 - 400), rect.y1 - 200 - unit(random) * (6144 - 400),
                               -400 + unit(random) * 200};
        Coord3f end;
        if (i % 2) {
            // i / 2 % 3 goes round the three models: ray 1 aims at the obstacle, 3 at the prop, 5
            // at the zone and 7 at the obstacle again.
            const float* t = targets[i / 2 % 3];
            end = {t[0] + (unit(random) - 0.5f) * 200, t[1] + (unit(random) - 0.5f) * 200, t[2] + (unit(random) - 0.5f) * 200};
            // Lengthens the ray by half so that it passes through the target and does not end
            // inside it: a target 1000 units along x gives an end at 1500.
            end = {start.x + (end.x - start.x) * 1.5f, start.y + (end.y - start.y) * 1.5f, start.z + (end.z - start.z) * 1.5f};
        } else {
            end = {start.x + (unit(random) - 0.5f) * 3000, start.y + (unit(random) - 0.5f) * 3000, 300 + unit(random) * 200};
        }
        // The map's bounds are inset by 96 units, so 100 keeps the ends within them.
        end.x = std::fmin(std::fmax(end.x, rect.x0 + 100), rect.x1 - 100);
        end.y = std::fmin(std::fmax(end.y, rect.y0 + 100), rect.y1 - 100);
        // Every fifth ray may hit only the prop. For the others 0 means no restriction, and the
        // oracle gets the same mask.
        const uint32_t mask = i % 5 == 0 ? CollideLayerBit(COLLIDE_LAYER_PROP) : 0;
        const Coord3f from = CollideToPhysics(start), to = CollideToPhysics(end);
        const OracleHit expected = cotest::OracleNearest(world, CollideBtVec(from), CollideBtVec(to), mask);
        CollideHit hit;
        const bool got = CollideCastRayFirst(map.scene, from, to, mask, &hit);
        ASSERT_EQ(got, expected.triangle != nullptr) << i;
        if (!got)
            continue;
        ++hits;
        // The oracle gives a fraction of the segment, so it is multiplied by the length in game
        // units. A segment of 10 physics units met at 0.5 is hit at 0.5 * 10 * 32 = 160.
        const double length = (CollideBtVec(to) - CollideBtVec(from)).length() * 32;
        EXPECT_NEAR(hit.distance, expected.t * length, 0.05) << i;
        EXPECT_EQ(hit.layer, expected.triangle->layer) << i;
        // On a shared edge either triangle is the nearest.
        if ((expected.second - expected.t) * length < 0.01)
            continue;
        const Coord3f normal = CollideDirectionFromPhysics({expected.normal.x(), expected.normal.y(), expected.normal.z()});
        // The dot product of two unit normals is near 1 only when they point the same way, so a
        // flipped normal fails as well.
        EXPECT_GT(hit.normal.x * normal.x + hit.normal.y * normal.y + hit.normal.z * normal.z, 0.999f) << i;
        EXPECT_EQ(hit.part, expected.triangle->part) << i;
        EXPECT_EQ(hit.shapeKey, expected.triangle->shapeKey) << i;
        EXPECT_EQ(hit.surface, expected.triangle->surface) << i;
        models += hit.layer != COLLIDE_LAYER_TERRAIN;
        if (hit.layer == COLLIDE_LAYER_PROP) {
            EXPECT_EQ(hit.objectId, cotest::PROP_TOKEN);
        }
    }
    // Without these lower bounds the test would pass even if nearly all rays missed in both walks.
    EXPECT_GT(hits, 300u);
    EXPECT_GT(models, 60u);
}

TEST_F(CollideQueryTest, TileHeightsAreTheTerrainsOwn) {
    CollideMap map(WriteCollideMap(nullptr));
    std::mt19937 random(18);
    const MapRect rect = map.Terrain()->GetRect();
    // The 64 x 64 vertex terrain from the rectangle's top-left corner, less
    // the map bounds' inset of 96 units.
    std::uniform_real_distribution<float> x(rect.x0 + 100, rect.x0 + 6134), y(rect.y1 - 6134, rect.y1 - 100);
    for (unsigned i = 0; i < 200; ++i) {
        const Coord3f top = {x(random), y(random), -2000};
        CollideHit hit;
        // The flag 0x400 leaves only terrain, and the ray starts far above it, so the first hit is
        // the ground.
        ASSERT_TRUE(map.scene->RayCast(top, {top.x, top.y, 2000}, 0x400, &hit)) << i << " " << top.x << " " << top.y;
        float height = 0;
        map.Terrain()->PinRect({0, 0, 64, 64});
        ASSERT_TRUE(map.Terrain()->GetHeightAtPoint(top, &height));
        map.Terrain()->UnpinRect({0, 0, 64, 64});
        // The physics height field and the terrain's own interpolation must agree between vertices
        // too, which is where random points mostly fall.
        EXPECT_NEAR(hit.position.z, height, 0.02f) << top.x << " " << top.y;
        EXPECT_EQ(hit.layer, COLLIDE_LAYER_TERRAIN);
    }
}

TEST_F(CollideQueryTest, SegmentsOutsideTheMapMissAndFlagsPickTheStaticLayers) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    CollideHit hit;
    // All flags are set, so the miss comes from the place and not from the filter.
    EXPECT_FALSE(map.scene->RayCast({-9000, 9000, -2000}, {-9000, 9000, 2000}, ~0u, &hit));
    const float* prop = fixture.props[0].translate;
    // Straight down onto the prop: props only, then terrain only.
    EXPECT_TRUE(map.scene->RayCast({prop[0], prop[1], -1000}, {prop[0], prop[1], 1000}, 0x200, &hit));
    EXPECT_EQ(hit.layer, COLLIDE_LAYER_PROP);
    MapCollideHit mapHit;
    // The same segment through SegmentQuery, which fills the map's own hit record; a prop has kind
    // 9 there.
    EXPECT_TRUE(map.scene->SegmentQuery({prop[0], prop[1], -1000}, {prop[0], prop[1], 1000}, 0x200, &mapHit));
    EXPECT_EQ(mapHit.kind, 9u);
    // With the terrain flag the ray goes through the prop, which the same line hit a moment ago.
    EXPECT_TRUE(map.scene->RayCast({prop[0], prop[1], -1000}, {prop[0], prop[1], 1000}, 0x400, &hit));
    EXPECT_EQ(hit.layer, COLLIDE_LAYER_TERRAIN);
    TArray<CollideHit> all;
    // Mask 0 restricts nothing, and unlike RayCast this gathers every hit along the line.
    EXPECT_TRUE(CollideCastRayAll(map.scene, CollideToPhysics({prop[0], prop[1], -1000}),
                                  CollideToPhysics({prop[0], prop[1], 1000}), 0, &all));
    EXPECT_GE(all.Count(), 3u);  // the prop's top and bottom and the ground
}

TEST_F(CollideQueryTest, ShapeCastsStopWhereTheSphereFirstTouches) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    const float* obstacle = fixture.obstacles[0].translate;
    // The obstacle's top face lies 64 game units above its centre; a sphere
    // of radius 1 (32 game units) falling onto it stops 96 above the centre.
    btConvexShape* sphere = map.scene->GetSphereShape(1.0f);
    // The scene keeps its shapes and hands out the same one for the same radius, so the test does
    // not delete it.
    EXPECT_EQ(map.scene->GetSphereShape(1.0f), sphere);
    CollideHit hit;
    const Coord3f from = CollideToPhysics({obstacle[0], obstacle[1], obstacle[2] - 1000});
    const Coord3f to = CollideToPhysics({obstacle[0], obstacle[1], obstacle[2] + 1000});
    ASSERT_TRUE(CollideCastShapeFirst(map.scene, sphere, from, to, CollideLayerBit(COLLIDE_LAYER_OBSTACLE), &hit));
    // The position is the sphere's centre where it stops, not the point it touches. Up is smaller
    // z, hence obstacle z - 64 - 32, and the way there is 1000 - 96 = 904.
    EXPECT_NEAR(hit.position.z, obstacle[2] - 96, 0.1f);
    EXPECT_NEAR(hit.distance, 1000 - 96, 0.1f);
    TArray<CollideHit> hits;
    EXPECT_TRUE(CollideCastShapeAll(map.scene, map.scene->GetCapsuleShape(0.5f, 3.0f), from, to, 0, &hits));
    // The hits must come ordered by distance. Starting at 1 keeps i - 1 valid.
    for (unsigned i = 1; i < hits.Count(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

}  // namespace

#include "Engine/Map/Collide/CoShapeHandle.h"

namespace {

TEST_F(CollideQueryTest, ShapeHandlesCastAndOverlapInGameUnits) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    // As tall as wide: 3.2 game units taller.
    CCollideShapeHandle* cylinder = CollideCreateCylinderHandle(map.scene, 64, 32);
    EXPECT_FLOAT_EQ(cylinder->GetHeight(), 64 + 3.2f);
    EXPECT_FLOAT_EQ(cylinder->GetRadius(), 32);
    // A new handle holds one reference, so AddRef makes it 2 and the Release below brings it back
    // to 1, leaving the handle usable.
    CCollideShapeHandle* sphere = CollideCreateSphereHandle(map.scene, 32);
    sphere->AddRef();
    EXPECT_EQ(sphere->GetRefCount(), 2u);
    sphere->Release();
    const float* obstacle = fixture.obstacles[0].translate;
    // Through the obstacle's top face (64 above its centre); its meshes are
    // surfaces, so a sphere wholly inside touches nothing.
    TArray<CollideOverlap> overlaps;
    // A radius of 32 at 70 above the centre spans 38 to 102 above it and so crosses the face at
    // 64.
    sphere->CollectOverlaps({obstacle[0], obstacle[1], obstacle[2] - 70, 0}, &overlaps);
    ASSERT_GE(overlaps.Count(), 1u);
    EXPECT_EQ(overlaps[0].layer, COLLIDE_LAYER_OBSTACLE);
    EXPECT_FALSE(sphere->IsOverlapping({obstacle[0], obstacle[1], obstacle[2], 0}));
    // At 400 above the centre the sphere reaches down only to 368, far clear of the top face.
    EXPECT_FALSE(sphere->IsOverlapping({obstacle[0], obstacle[1], obstacle[2] - 400, 0}));
    // A sphere across the line between two terrain tiles lists terrain once.
    overlaps.Clear();
    float height = 0;
    map.Terrain()->PinRect({0, 0, 64, 64});
    // The terrain starts at x = -6144 and a tile is 32 cells of 96 units, 3072 in all, so -3072 is
    // the line between two tiles.
    map.Terrain()->GetHeightAtPoint({-3072, 1000, 0}, &height);
    map.Terrain()->UnpinRect({0, 0, 64, 64});
    CCollideShapeHandle* big = CollideCreateSphereHandle(map.scene, 200);
    // Centred at ground height, the sphere cuts the surfaces of both tiles, yet two bodies of one
    // layer must give one entry.
    big->CollectOverlaps({-3072, 1000, height, 0}, &overlaps);
    ASSERT_EQ(overlaps.Count(), 1u);
    EXPECT_EQ(overlaps[0].layer, COLLIDE_LAYER_TERRAIN);
    // Two casts into one array come back sorted together.
    TArray<CollideHit> hits;
    EXPECT_TRUE(sphere->CastAllWorld({obstacle[0], obstacle[1], obstacle[2] - 1000, 0},
                                     {obstacle[0], obstacle[1], obstacle[2] + 1000, 0}, &hits));
    const unsigned first = hits.Count();
    // The array is not cleared, and this cast starts 500 units nearer the obstacle. Its shorter
    // distances would be out of order if they were just put at the end.
    EXPECT_TRUE(sphere->CastAllWorld({obstacle[0] + 20, obstacle[1], obstacle[2] - 500, 0},
                                     {obstacle[0] + 20, obstacle[1], obstacle[2] + 1000, 0}, &hits));
    EXPECT_GT(hits.Count(), first);
    for (unsigned i = 1; i < hits.Count(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // Both ends outside the map: nothing.
    CollideHit hit;
    EXPECT_FALSE(cylinder->CastFirst({9000, 9000, -100, 0}, {9500, 9000, 100, 0}, &hit));
    // A miss leaves the layer at 0.
    EXPECT_EQ(hit.layer, 0u);
    // Gives back the one reference each creation returned.
    for (CCollideShapeHandle* handle : {cylinder, sphere, big})
        handle->Release();
}

}  // namespace

// The triangles under a box: the height field's cells around it (whole
// cells, the kit rounding out by one more at most; corners on
// the terrain, one of them over the box's centre), the obstacle's mesh on
// its own layer, nothing from a layer the mask leaves out or outside the map.
TEST_F(CollideQueryTest, TheTrianglesUnderABoxComeFromTheMaskedLayersInGameUnits) {
    CollideChunkFixture fixture;
    CollideMap map(WriteCollideMap(&fixture.chunk));
    const MapRect rect = map.Terrain()->GetRect();
    // Far enough inside the top-left corner for the whole box to lie over the terrain.
    const Coord3f centre = {rect.x0 + 1000, rect.y1 - 1200, 0};
    TArray<Coord3f> triangles;
    const uint32_t terrain = CollideLayerBit(COLLIDE_LAYER_TERRAIN);
    const uint32_t count = CollideCollectTriangles(map.scene, centre, {150, 150, 3000}, terrain, &triangles);
    ASSERT_GT(count, 0u);
    // The result is a flat list with three corners for each triangle and no shared vertices.
    ASSERT_EQ(triangles.Count(), 3 * count);
    // Stays pinned for the whole loop, as every corner asks for a height.
    map.Terrain()->PinRect({0, 0, 64, 64});
    bool overCentre = false;
    for (unsigned t = 0; t < count; ++t) {
        const Coord3f* p = &triangles[3 * t];
        for (unsigned k = 0; k < 3; ++k) {
            float height = 0;
            // Corners are vertices of the terrain, so their z has to match its height there.
            ASSERT_TRUE(map.Terrain()->GetHeightAtPoint(p[k], &height));
            EXPECT_NEAR(p[k].z, height, 0.05f);
            // 150 is the box's half width. One cell of 96 covers rounding out to whole cells,
            // another the kit's own rounding, and 1 the float error, so 343 is the limit.
            EXPECT_LT(std::fabs(p[k].x - centre.x), 150 + 2 * 96 + 1.0f);
            EXPECT_LT(std::fabs(p[k].y - centre.y), 150 + 2 * 96 + 1.0f);
        }
        // The centre inside the triangle's projection.
        const auto side = [&](const Coord3f& a, const Coord3f& b) {
            // The sign tells on which side of the edge from a to b the centre lies. For a = (0,
            // 0), b = (96, 0) and the centre at (10, -5) it is 96 * -5 = -480.
            return (b.x - a.x) * (centre.y - a.y) - (b.y - a.y) * (centre.x - a.x);
        };
        const float s0 = side(p[0], p[1]), s1 = side(p[1], p[2]), s2 = side(p[2], p[0]);
        // The centre is inside when the three signs agree. Both signs are accepted so that the
        // winding does not matter, and 0 counts so that a centre on an edge is not lost.
        overCentre |= (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    }
    map.Terrain()->UnpinRect({0, 0, 64, 64});
    EXPECT_TRUE(overCentre);

    const float* obstacle = fixture.obstacles[0].translate;
    const Coord3f at = {obstacle[0], obstacle[1], obstacle[2]};
    triangles.Clear();
    // 8 side triangles and 4 cap triangles.
    EXPECT_EQ(CollideCollectTriangles(map.scene, at, {200, 200, 200}, CollideLayerBit(COLLIDE_LAYER_OBSTACLE),
                                      &triangles),
              12u)
        << "the obstacle's box";
    triangles.Clear();
    // The same box with another layer in the mask: the obstacle's triangles must not slip through.
    EXPECT_EQ(CollideCollectTriangles(map.scene, at, {200, 200, 200}, CollideLayerBit(COLLIDE_LAYER_ZONE), &triangles),
              0u);
    EXPECT_EQ(CollideCollectTriangles(map.scene, {-90000, 90000, 0}, {150, 150, 150}, terrain, &triangles), 0u);
    EXPECT_EQ(triangles.Count(), 0u);
}
