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

// A terrain tile's height field over the tile's own copy of its heights,
// with the sphere contact the character's ground checks use.
class CCollideHeightField final : public btHeightfieldTerrainShape {
public:
    CCollideHeightField(int width, int length, const float* heights, float low, float high)
        : btHeightfieldTerrainShape(width, length, heights, low, high, 2, true) {}
    // Local frame: the normal of the cell triangle under the centre and the
    // sphere's signed distance above it, or (0, 0, 1) and the kit's largest
    // real when the centre lies over no cell.
    void SphereContact(const btVector3& centre, float radius, btVector3* normal, float* distance) const;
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
