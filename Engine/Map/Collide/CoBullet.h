#pragma once
// The kit's headers and the small glue types shared by this library's
// sources. Included by the collision layer's .cpp files only: no header of
// the layer's interface names a kit type beyond a forward declaration.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoTypes.h"

struct CollideGeoMesh {
    btTriangleIndexVertexArray* array = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;
    struct Scaled {
        float scale;
        btCollisionShape* shape;
    };
    TArray<Scaled> scaled;  // sorted by scale
};

inline btVector3 CollideBt(const Coord3f& v) { return btVector3(v.x, v.y, v.z); }
inline Coord3f CollideCoord(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The scene's kit objects, made together and released together.
struct CollideSceneWorld {
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    btOverlapFilterCallback* filter = nullptr;
    btOverlappingPairCallback* ghostPairs = nullptr;
};
