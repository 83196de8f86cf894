// Ray and shape casts: the kit's world queries with the layer mask as the
// broadphase test, hits filled from the entity behind each body.

#include "Engine/Map/Collide/CoQuery.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {

// A sweep may report a fraction slightly past the end. Up to this much is tolerated before the
// clamp: 1.005 becomes 1, while 1.02 trips the assertion.
constexpr float QUERY_FRACTION_SLACK = 0.01f;

// The clipped segment of one query.
struct QuerySegment {
    Coord3f from, to;
    float cut;     // physics length cut off the start
    float length;  // physics length of the clipped segment
};

// Clips the segment to the map bounds before the kit sees it. On false nothing of it lies inside,
// the length is left unset and the callers skip the kit call.
bool QueryPrepare(CCollideScene* scene, const Coord3f& from, const Coord3f& to, QuerySegment* segment) {
    Coord3f boxMin, boxMax;
    scene->GetMapBoundsPhysics(&boxMin, &boxMax);
    segment->from = from;
    segment->to = to;
    if (!CCollideScene::ClipSegmentToBox(boxMin, boxMax, &segment->from, &segment->to, &segment->cut))
        return false;
    // Measured after the clip, because the kit's fractions run over the clipped segment and not
    // over the caller's.
    const btVector3 d = CollideBt(segment->to) - CollideBt(segment->from);
    segment->length = d.length();
    return true;
}

// A mask of 0 takes any layer, but a body without a user pointer is refused under every mask,
// since QueryFill and FillSurface read the entity behind it unchecked. A user index of -1, the
// kit's default, turns into a huge unsigned layer, which the range test drops before
// CollideLayerBit sees it.
bool QueryAccepts(const btCollisionObject* body, uint32_t mask) {
    const uint32_t layer = static_cast<uint32_t>(body->getUserIndex());
    return (!mask || (layer < COLLIDE_LAYERS && (mask & CollideLayerBit(layer)))) && body->getUserPointer();
}

void QueryFill(const btCollisionObject* body, const QuerySegment& segment, float fraction, const btVector3& point,
               const btVector3& contact, btVector3 normal, int part, int triangle, CollideHit* hit) {
    const auto* entity = static_cast<const CCollideEntity*>(body->getUserPointer());
    *hit = {};
    hit->layer = entity->layer;
    hit->fraction = fraction;
    // Adds the cut start back, so the distance counts from the caller's own start point. With 10
    // cut off, a clipped length of 40 and a fraction of 0.25 that is 20 physics units, or 640 game
    // units.
    hit->distance = (segment.cut + fraction * segment.length) * COLLIDE_UNITS;
    const Coord3f position = CollideFromPhysics(CollideCoord(point));
    const Coord3f touch = CollideFromPhysics(CollideCoord(contact));
    hit->position = {position.x, position.y, position.z, 0};
    hit->contact = {touch.x, touch.y, touch.z, 0};
    if (normal.length2() > 0)
        normal.normalize();
    hit->normal = CollideDirectionFromPhysics(CollideCoord(normal));
    hit->collider = entity->collider;
    hit->body = body;
    // Other layers keep the zeroes of the reset above in these three fields.
    if (entity->layer == COLLIDE_LAYER_PROP || entity->layer == COLLIDE_LAYER_OBSTACLE ||
        entity->layer == COLLIDE_LAYER_KEYFRAMED_MODEL || entity->layer == COLLIDE_LAYER_KEYFRAMED_OBSTACLE) {
        hit->objectId = entity->objectId;
        // The kit gives -1 where it has no part or triangle to name. Negatives become 0 so that
        // the narrowing below cannot turn them into 65535.
        const uint32_t partIndex = part > 0 ? static_cast<uint32_t>(part) : 0;
        const uint32_t triangleIndex = triangle > 0 ? static_cast<uint32_t>(triangle) : 0;
        hit->part = static_cast<uint16_t>(partIndex);
        hit->shapeKey = static_cast<uint16_t>(triangleIndex);
    }
}

// One accepted kit hit into its record; contact null for rays (the ray's point).
void QueryRecord(CCollideScene* scene, const QuerySegment& segment, const btCollisionObject* body, float fraction,
                 const btVector3& normalLocal, bool normalInWorldSpace, const btVector3* contact,
                 const btCollisionWorld::LocalShapeInfo* info, CollideHit* hit) {
    // A normal in the body's own frame needs the rotation alone; a direction must not be
    // translated.
    const btVector3 normal = normalInWorldSpace ? normalLocal : body->getWorldTransform().getBasis() * normalLocal;
    // Lies on the query's own line. For a sweep this is where the shape's reference point stood at
    // the hit, not where the surfaces touched.
    const btVector3 point = CollideBt(segment.from).lerp(CollideBt(segment.to), fraction);
    QueryFill(body, segment, fraction, point, contact ? *contact : point, normal, info ? info->m_shapePart : 0,
              info ? info->m_triangleIndex : 0, hit);
    // Comes after QueryFill because the surface lookup reads the layer, part and shape key written
    // there.
    scene->FillSurface(body, hit);
}

// What both collectors keep: the query's segment, its layers, and either
// the caller's array of every hit or the best one.
template <class Callback>
struct QueryCollector : Callback {
    QueryCollector(CCollideScene* owner, const QuerySegment& clipped, uint32_t layerMask, TArray<CollideHit>* all)
        : scene(owner), segment(clipped), mask(layerMask), hits(all) {}
    // Replaces the kit's test of filter groups, so QueryAccepts alone decides what a query can
    // meet.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    CCollideScene* scene;
    QuerySegment segment;
    uint32_t mask;
    TArray<CollideHit>* hits;
    CollideHit best = {};
};

struct QueryRayCollector final : QueryCollector<btCollisionWorld::RayResultCallback> {
    using QueryCollector::QueryCollector;
    // The returned fraction tells the kit how far to keep looking. Without an array it shrinks
    // with each closer hit; with one it stays at its initial 1, so farther bodies are still
    // reported.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* body = result.m_collisionObject;
        const float fraction = result.m_hitFraction;
        // Hits need not arrive in order of distance: of 0.6, 0.3 and 0.5 the first two are
        // recorded and the third is dropped. A tie keeps the earlier hit.
        if (!hits && fraction >= m_closestHitFraction)
            return m_closestHitFraction;
        QueryRecord(scene, segment, body, fraction, result.m_hitNormalLocal, normalInWorldSpace, nullptr,
                    result.m_localShapeInfo, hits ? &hits->New() : &best);
        // The ray callback's hasHit() tests this pointer, and CollideCastRayFirst relies on it.
        m_collisionObject = body;
        if (hits)
            return m_closestHitFraction;
        m_closestHitFraction = fraction;
        return fraction;
    }
};

// Keeps its own found flag because the kit's closest fraction starts at 1: comparing with that
// alone would lose a sweep that first touches at exactly 1, or one clamped down to it.
struct QueryShapeCollector final : QueryCollector<btCollisionWorld::ConvexResultCallback> {
    using QueryCollector::QueryCollector;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* body = result.m_hitCollisionObject;
        float fraction = result.m_hitFraction;
        ASSERT(fraction >= 0.0f && fraction <= 1.0f + QUERY_FRACTION_SLACK);
        fraction = std::clamp(fraction, 0.0f, 1.0f);
        if (!hits && found && fraction >= bestFraction)
            return m_closestHitFraction;
        // The hit point is taken as a world position as it stands, despite the field's name; only
        // the normal may still need turning.
        QueryRecord(scene, segment, body, fraction, result.m_hitNormalLocal, normalInWorldSpace, &result.m_hitPointLocal,
                    result.m_localShapeInfo, hits ? &hits->New() : &best);
        if (hits)
            return m_closestHitFraction;
        found = true;
        bestFraction = fraction;
        m_closestHitFraction = fraction;
        return fraction;
    }
    bool found = false;
    float bestFraction = 1.0f;
};

// With first, the result says whether something was hit. With hits, true says merely that part of
// the segment lies within the map, so CollideCastShapeAll looks at the array's growth instead.
bool QueryCastShape(CCollideScene* scene, const btConvexShape* shape, const Coord3f& from, const Coord3f& to,
                    uint32_t mask, TArray<CollideHit>* hits, CollideHit* first) {
    QuerySegment segment;
    if (!QueryPrepare(scene, from, to, &segment))
        return false;
    // The kit places a shape by its origin, callers by its reference point, and the lift along
    // physics z bridges the two. The segment itself is not lifted, so reported positions stay on
    // the reference point.
    const float lift = scene->GetShapeLift(shape);
    const btVector3 up(0, 0, lift);
    QueryShapeCollector collector(scene, segment, mask, hits);
    const btTransform start(btQuaternion::getIdentity(), CollideBt(segment.from) + up);
    const btTransform end(btQuaternion::getIdentity(), CollideBt(segment.to) + up);
    scene->GetWorld()->world->convexSweepTest(shape, start, end, collector, 0);
    if (first) {
        *first = collector.found ? collector.best : CollideHit{};
        return collector.found;
    }
    return true;
}

}  // namespace

bool CollideCastRayFirst(CCollideScene* scene, const Coord3f& from, const Coord3f& to, uint32_t layerMask,
                         CollideHit* hit) {
    *hit = {};
    QuerySegment segment;
    if (!QueryPrepare(scene, from, to, &segment))
        return false;
    QueryRayCollector collector(scene, segment, layerMask, nullptr);
    scene->GetWorld()->world->rayTest(CollideBt(segment.from), CollideBt(segment.to), collector);
    if (!collector.hasHit())
        return false;
    *hit = collector.best;
    return true;
}

bool CollideCastRayAll(CCollideScene* scene, const Coord3f& from, const Coord3f& to, uint32_t layerMask,
                       TArray<CollideHit>* hits) {
    QuerySegment segment;
    if (QueryPrepare(scene, from, to, &segment)) {
        QueryRayCollector collector(scene, segment, layerMask, hits);
        scene->GetWorld()->world->rayTest(CollideBt(segment.from), CollideBt(segment.to), collector);
    }
    return hits->Count() != 0;
}

bool CollideCastShapeFirst(CCollideScene* scene, const btConvexShape* shape, const Coord3f& from, const Coord3f& to,
                           uint32_t layerMask, CollideHit* hit) {
    *hit = {};
    return QueryCastShape(scene, shape, from, to, layerMask, nullptr, hit);
}

bool CollideCastShapeAll(CCollideScene* scene, const btConvexShape* shape, const Coord3f& from, const Coord3f& to,
                         uint32_t layerMask, TArray<CollideHit>* hits) {
    // The array may hold earlier hits, so growth is what tells whether this cast struck something.
    const unsigned before = hits->Count();
    QueryCastShape(scene, shape, from, to, layerMask, hits, nullptr);
    if (hits->Count() == before)
        return false;
    std::sort(hits->begin(), hits->end(),
              [](const CollideHit& a, const CollideHit& b) { return a.distance < b.distance; });
    return true;
}

namespace {
// The contact test reports contact points, not bodies, so one body can arrive several times. The
// linear search adds it once, and also skips bodies that the caller's array held beforehand.
struct QueryOverlapCollector final : btCollisionWorld::ContactResultCallback {
    QueryOverlapCollector(uint32_t layerMask, TArray<const void*>* out) : mask(layerMask), bodies(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* other, int, int) override {
        const void* body = other->getCollisionObject();
        for (const void* known : *bodies)
            if (known == body)
                return 0;
        bodies->Add(body);
        return 0;
    }
    uint32_t mask;
    TArray<const void*>* bodies;
};
}  // namespace

void CollideOverlapBodies(CCollideScene* scene, const btConvexShape* shape, const Coord3f& at, uint32_t layerMask,
                          TArray<const void*>* bodies) {
    // A temporary object that is not added to the world; the kit tests it against the bodies
    // there.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(shape));
    probe.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), CollideBt(at) + btVector3(0, 0, scene->GetShapeLift(shape))));
    QueryOverlapCollector collector(layerMask, bodies);
    scene->GetWorld()->world->contactTest(&probe, collector);
}

// ---- The scene's own queries ----

void CCollideScene::FillSurface(const btCollisionObject* body, CollideHit* hit) const {
    const auto* entity = static_cast<const CCollideEntity*>(body->getUserPointer());
    // Zones report no surface.
    if (!entity->geometry || hit->layer == COLLIDE_LAYER_ZONE)
        return;
    const uint16_t surface = m_geoStore.GetSurface(entity->geometry, entity->sequence, hit->part, hit->shapeKey);
    hit->surface = surface == COLLIDE_NO_SURFACE ? 0 : surface;
}

// Narrows the range 0 to 1 along the segment, axis by axis, to the part inside the box. For x from
// -50 to 150 against 0 to 100, with y and z inside, entry is 50 / 200 = 0.25 and exit 150 / 200 =
// 0.75: the ends move to 0 and 100, and the cut is 50. On false both ends are left as they were.
bool CCollideScene::ClipSegmentToBox(const Coord3f& boxMin, const Coord3f& boxMax, Coord3f* from, Coord3f* to,
                                     float* cut) {
    const float a[3] = {from->x, from->y, from->z}, b[3] = {to->x, to->y, to->z};
    const float low[3] = {boxMin.x, boxMin.y, boxMin.z}, high[3] = {boxMax.x, boxMax.y, boxMax.z};
    bool inside = true;
    for (unsigned i = 0; i < 3; ++i)
        inside = inside && a[i] >= low[i] && a[i] <= high[i] && b[i] >= low[i] && b[i] <= high[i];
    *cut = 0;
    // A segment inside the box, faces included, keeps its exact ends and skips the rounding below.
    if (inside)
        return true;
    float tmin = 0, tmax = 1;
    for (unsigned i = 0; i < 3; ++i) {
        const float d = b[i] - a[i];
        // Parallel to these two faces, so there is nothing to divide by: the segment either misses
        // the box or gets no limit from this axis.
        if (d == 0) {
            if (a[i] < low[i] || a[i] > high[i])
                return false;
            continue;
        }
        float t0 = (low[i] - a[i]) / d, t1 = (high[i] - a[i]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        tmin = t0 > tmin ? t0 : tmin;
        tmax = t1 < tmax ? t1 : tmax;
    }
    // The axes' ranges do not overlap. This also catches a box past the segment's end: x from 0 to
    // 10 against 20 to 30 enters at 2, beyond the limit of 1.
    if (tmin > tmax)
        return false;
    const Coord3f start = *from;
    *from = {a[0] + (b[0] - a[0]) * tmin, a[1] + (b[1] - a[1]) * tmin, a[2] + (b[2] - a[2]) * tmin};
    *to = {a[0] + (b[0] - a[0]) * tmax, a[1] + (b[1] - a[1]) * tmax, a[2] + (b[2] - a[2]) * tmax};
    const float dx = from->x - start.x, dy = from->y - start.y, dz = from->z - start.z;
    *cut = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
}

// Takes game positions, unlike the free cast functions, and ignores flag bits other than the four
// below.
bool CCollideScene::RayCast(const Coord3f& from, const Coord3f& to, uint32_t flags, CollideHit* hit) {
    uint32_t mask = 0;
    if (flags & 0x200)
        mask |= CollideLayerBit(COLLIDE_LAYER_PROP);
    if (flags & 0x400)
        mask |= CollideLayerBit(COLLIDE_LAYER_TERRAIN);
    if (flags & 0x800)
        mask |= CollideLayerBit(COLLIDE_LAYER_ZONE);
    if (flags & 0x1000)
        mask |= CollideLayerBit(COLLIDE_LAYER_OBSTACLE);
    // Has to stop here: passed on, a mask of 0 would accept every layer. The hit record is left
    // untouched.
    if (!mask)
        return false;
    return CollideCastRayFirst(this, CollideToPhysics(from), CollideToPhysics(to), mask, hit);
}

// The mask holds RayCast's flag bits and is not a layer mask, though the type is the same.
bool CCollideScene::SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* out) {
    CollideHit hit;
    *out = {};
    if (!RayCast(start, end, mask, &hit))
        return false;
    // The map's kinds: 9 prop, 10 terrain, 11 zone, 12 obstacle, 13 other.
    out->kind = hit.layer == COLLIDE_LAYER_PROP      ? 9
                : hit.layer == COLLIDE_LAYER_TERRAIN ? 10
                : hit.layer == COLLIDE_LAYER_ZONE    ? 11
                : hit.layer == COLLIDE_LAYER_OBSTACLE ? 12
                                                      : 13;
    out->surfaceIndex = hit.surface;
    out->propId = hit.objectId;
    out->partNumber = hit.part;
    out->position = {hit.position.x, hit.position.y, hit.position.z};
    return true;
}

namespace {

// A body's triangles, taken to the world and to game units.
struct QueryTriangleSink final : btTriangleCallback {
    void processTriangle(btVector3* corners, int, int) override {
        // Three corners at once: one growth check a triangle.
        const unsigned at = triangles->Count();
        triangles->SetCount(at + 3);
        Coord3f* out = triangles->Data() + at;
        for (int i = 0; i < 3; ++i) {
            const btVector3 p = transform * corners[i];
            // Physics (1, 2, 3) becomes game (32, 64, -96).
            out[i] = Coord3f{p.x() * COLLIDE_UNITS, p.y() * COLLIDE_UNITS, -p.z() * COLLIDE_UNITS};
        }
        ++count;
    }
    // Has to hold the current body's placement before its triangles are walked; process() sets it
    // for each body.
    btTransform transform;
    TArray<Coord3f>* triangles = nullptr;
    uint32_t count = 0;
};

// Each mesh or height-field body whose broadphase box meets the query box
// gives the triangles that its own frame's bounds of the box touch.
struct QueryBoxTriangles final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* body = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = body ? body->getCollisionShape() : nullptr;
        if (!shape || !shape->isConcave() || !QueryAccepts(body, mask))
            return true;
        const btTransform& placed = body->getWorldTransform();
        // The box in the body's frame: its centre taken there, its half
        // extents through the rotation's absolute values.
        const btVector3 centre = placed.invXform((low + high) * 0.5f);
        // A rotation's transpose is its inverse. For a body turned 90 degrees about z, half
        // extents (4, 1, 2) become (1, 4, 2). At angles between they grow, which is why triangles
        // a little outside the box come too.
        const btMatrix3x3 turn = placed.getBasis().transpose().absolute();
        const btVector3 half = turn * ((high - low) * 0.5f);
        sink.transform = placed;
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&sink, centre - half, centre + half);
        return true;
    }
    btVector3 low, high;
    uint32_t mask = 0;
    QueryTriangleSink sink;
};

}  // namespace

uint32_t CollideCollectTriangles(CCollideScene* scene, const Coord3f& centre, const Coord3f& halfExtent,
                                 uint32_t layerMask, TArray<Coord3f>* triangles) {
    // The box in physics units: z turns over, so the corners are sorted again.
    const Coord3f a = CollideToPhysics(centre - halfExtent), b = CollideToPhysics(centre + halfExtent);
    QueryBoxTriangles query;
    // Game z from 32 to 96 turns into -1 and -3, so the lower game corner holds the higher physics
    // z.
    query.low = btVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    query.high = btVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    query.mask = layerMask;
    query.sink.triangles = triangles;
    scene->GetWorld()->broadphase->aabbTest(query.low, query.high, query);
    return query.sink.count;
}
