#pragma once
// Ray and shape casts through a collision scene. Positions are physics
// positions (game / 32, z negated); hits are reported in game units. Every
// segment is clipped to the scene's map bounds before the kit is asked; a
// segment wholly outside is a miss. A layer mask of 0 accepts every layer.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoTypes.h"

class CCollideScene;
class btConvexShape;

// The nearest hit; false and a zeroed hit without one.
bool CollideCastRayFirst(CCollideScene* scene, const Coord3f& from, const Coord3f& to, uint32_t layerMask,
                         CollideHit* hit);
// Every hit, appended unsorted; true when the array holds any afterwards.
bool CollideCastRayAll(CCollideScene* scene, const Coord3f& from, const Coord3f& to, uint32_t layerMask,
                       TArray<CollideHit>* hits);
// The shape (a scene cache shape) swept from one reference point to the other.
bool CollideCastShapeFirst(CCollideScene* scene, const btConvexShape* shape, const Coord3f& from, const Coord3f& to,
                           uint32_t layerMask, CollideHit* hit);
// Every hit appended; the whole array then sorted by distance. True when
// this cast added hits.
bool CollideCastShapeAll(CCollideScene* scene, const btConvexShape* shape, const Coord3f& from, const Coord3f& to,
                         uint32_t layerMask, TArray<CollideHit>* hits);
// The bodies on the mask's layers that overlap the shape (a scene cache
// shape) placed with its reference point at the position, appended once each.
void CollideOverlapBodies(CCollideScene* scene, const btConvexShape* shape, const Coord3f& at, uint32_t layerMask,
                          TArray<const void*>* bodies);
// Appends the world triangles (three points each, game units) of the mesh
// and height-field bodies on the mask's layers whose surface may lie within
// the box centre ± halfExtent (game units); every triangle that touches the
// box's bounds in the body's own frame comes, some a little outside it.
// The number of triangles appended.
uint32_t CollideCollectTriangles(CCollideScene* scene, const Coord3f& centre, const Coord3f& halfExtent,
                                 uint32_t layerMask, TArray<Coord3f>* triangles);
