#pragma once
// The camera's probes through the map's collision scene: spheres are the
// scene's cached shapes, casts return every hit by distance in game units.

#include "Engine/Map/Collide/CoTypes.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"

class CCollideScene;

class CWvCameraCollision final : public ICameraCollision {
public:
    explicit CWvCameraCollision(CCollideScene* scene) : m_scene(scene) {}

    void* CreateSphere(float radius) override;
    void ReleaseSphere(void* shape) override;
    void CastSphere(void* shape, const Coord3f& from, const Coord3f& to, TArray<CameraHit>* hits) override;
    bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) override;

private:
    CCollideScene* m_scene;
    TArray<CollideHit> m_hits;
};
