#pragma once
// The render side's collision shapes: the model runtime makes one per
// collision shape of a model that cloth or particles must avoid, places it
// from its bone every frame and may register it with a render scene, which
// then holds a box swept from the last placement to the current one.
//
// One object serves both readers. Particle clouds copy its obstacle record
// whole (IGrObstacle); cloth reads the shape type, shape data[2] as the
// length, shape data[3] as the radius and the placement. The record's words
// are the object's own fields: mask = owner, response = the 32-bit
// parameter, friction = the float parameter, half width, half length,
// reserved and radius = shape data[0..3], radial force = the second float
// parameter, reference = the previous translation.
//
// Only planes and spheres have a scene box: capsules and cylinders set to a
// scene are kept out of its index.

#include <cstdint>

#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/Scene/GrObstacle.h"

class GrScene;

constexpr uint32_t GR_OBSTACLE_SHAPE_CAPSULE = 0;
constexpr uint32_t GR_OBSTACLE_SHAPE_CYLINDER = 1;

class GrObstacle final : public IGrObstacle {
public:
    // Asserts "m_refCount.count"; the last release unregisters from the
    // scene, releases it and destroys the obstacle.
    void Release() override;
    void AddRef() override { ++m_refCount; }
    uint32_t GetMask() const override { return m_record.mask; }
    const GrObstacleRecord& GetRecord() const override { return m_record; }

    uint32_t GetRefCount() const { return m_refCount; }
    uint32_t GetOwner() const { return m_record.mask; }
    void SetOwner(uint32_t owner) { m_record.mask = owner; }
    uint32_t GetShapeType() const { return m_record.shape; }
    void SetShapeType(uint32_t type);
    uint32_t GetFlags() const { return m_record.flags; }
    void SetFlags(uint32_t flags) { m_record.flags = flags; }
    bool IsVisible() const { return !(m_record.flags & GR_OBSTACLE_FLAG_DISABLED); }
    // Sets bit 3 to !visible and bit 4 to whether bit 3 changed.
    void SetVisible(bool visible);
    void SetParameter(uint32_t value) { m_record.response = value; }
    void SetFloatParameter(float value) { m_record.friction = value; }
    void SetSecondFloatParameter(float value) { m_record.radialForce = value; }
    void SetShapeData(const float data[4]);
    void GetShapeData(float data[4]) const;
    // Centre = the current translation; radius = shape data[3] × the
    // length of the placement's first column.
    void GetSphere(Coord3f* centre, float* radius) const;
    void GetPreviousTranslation(Coord3f* out) const { *out = m_record.reference; }
    const Matrix43& GetTransform() const { return m_record.toWorld; }
    // The same scene keeps the registration; another releases the old one
    // and registers with the new one once the obstacle is placed.
    void SetScene(GrScene* scene);
    // The first placement (or one after the changed marker) is also the
    // previous one; later ones keep the last translation as the previous.
    void SetTransform(const Matrix43& matrix);

    // The swept box the scene holds (zero until registered).
    const GrBound& GetBound() const { return m_bound; }
    bool IsRegistered() const { return m_registration != nullptr; }

private:
    friend struct ::MemAccess;
    GrObstacle() {
        m_record.toWorld.SetIdentity();
        m_record.toObstacle.SetIdentity();
    }
    ~GrObstacle();
    bool HasSceneBox() const;
    void ComputeBound();
    void Register();
    void Unregister();

    uint32_t m_refCount = 0;
    GrBound m_bound{};
    void* m_registration = nullptr;
    GrScene* m_scene = nullptr;
    bool m_changed = true;
    bool m_placed = false;
    GrObstacleRecord m_record{};
};

// One reference. shapeData: 4 floats.
GrObstacle* GrObstacleCreate(uint32_t type, uint32_t parameter, uint32_t owner, const float shapeData[4],
                             float floatParameter, float secondFloatParameter, uint32_t flags);
GrObstacle* GrObstacleCreateEmpty();
