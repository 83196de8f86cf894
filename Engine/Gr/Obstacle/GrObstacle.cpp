/*
 * Keeps an obstacle's record and its entry in a scene in step. Planes and spheres get a box in the
 * scene; other shapes are left out. A placement stores the transform and its inverse, then adds or
 * moves the entry, and this happens only once there is both a scene and a transform, in whichever
 * order they arrive. The obstacle holds a reference to its scene for as long as it is attached.
 */
#include "Engine/Gr/Obstacle/GrObstacle.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

Coord3f ObstacleTranslation(const Matrix43& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

}  // namespace

GrObstacle::~GrObstacle() {
    Unregister();
    if (m_scene)
        m_scene->Release();
}

void GrObstacle::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

// Only removal happens at once: a change to a plane or sphere enters the scene at the next
// SetTransform or change of scene.
void GrObstacle::SetShapeType(uint32_t type) {
    m_record.shape = type;
    if (!HasSceneBox())
        Unregister();
}

void GrObstacle::SetVisible(bool visible) {
    const uint32_t hidden = visible ? 0 : GR_OBSTACLE_FLAG_DISABLED;
    const bool changed = (m_record.flags & GR_OBSTACLE_FLAG_DISABLED) != hidden;
    m_record.flags = (m_record.flags & ~(GR_OBSTACLE_FLAG_DISABLED | GR_OBSTACLE_FLAG_VISIBILITY_CHANGED)) | hidden |
                     (changed ? GR_OBSTACLE_FLAG_VISIBILITY_CHANGED : 0);
    // Makes the next SetTransform start afresh instead of sweeping from the old place. A repeated
    // call with the same value clears the mark.
    m_changed = changed;
}

void GrObstacle::SetShapeData(const float data[4]) {
    m_record.halfWidth = data[0];
    m_record.halfLength = data[1];
    // The third value is carried bit for bit in the reserved field, so GetShapeData returns it
    // unchanged.
    std::memcpy(&m_record.reserved, &data[2], sizeof(float));
    m_record.radius = data[3];
}

void GrObstacle::GetShapeData(float data[4]) const {
    data[0] = m_record.halfWidth;
    data[1] = m_record.halfLength;
    std::memcpy(&data[2], &m_record.reserved, sizeof(float));
    data[3] = m_record.radius;
}

void GrObstacle::GetSphere(Coord3f* centre, float* radius) const {
    const Matrix43& m = m_record.toWorld;
    *centre = ObstacleTranslation(m);
    *radius = m_record.radius * std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
}

void GrObstacle::SetScene(GrScene* scene) {
    if (scene == m_scene)
        return;
    // The entry must go while m_scene still names the scene it was added to, and before that
    // scene's reference is given up.
    Unregister();
    if (m_scene)
        m_scene->Release();
    m_scene = scene;
    if (!scene)
        return;
    scene->AddRef();
    if (m_placed)
        Register();
}

void GrObstacle::SetTransform(const Matrix43& matrix) {
    // Read before toWorld is overwritten. A first placement, or one after a visibility change,
    // uses its own translation, so nothing is swept.
    m_record.reference = !m_placed || m_changed ? ObstacleTranslation(matrix) : ObstacleTranslation(m_record.toWorld);
    m_record.toWorld = matrix;
    m_record.toObstacle = matrix;
    m_record.toObstacle.Invert();
    m_placed = true;
    if (m_scene)
        Register();
}

bool GrObstacle::HasSceneBox() const {
    return m_record.shape == GR_OBSTACLE_SHAPE_PLANE || m_record.shape == GR_OBSTACLE_SHAPE_SPHERE;
}

// The box swept from the previous translation to the current one, padded
// by the shape's radius at the placement's x scale.
void GrObstacle::ComputeBound() {
    float r = m_record.radius;
    // Half sizes 3 and 4 give r = 5; with m[0][0] at 2 the pad is 10, and a move in x from 0 to 4
    // spans -10 to 14.
    if (m_record.shape == GR_OBSTACLE_SHAPE_PLANE)
        r = std::sqrt(m_record.halfWidth * m_record.halfWidth + m_record.halfLength * m_record.halfLength);
    const float pad = std::fabs(m_record.toWorld.m[0][0]) * r;
    const Coord3f a = ObstacleTranslation(m_record.toWorld), b = m_record.reference;
    const Coord3f lo{std::fmin(a.x, b.x) - pad, std::fmin(a.y, b.y) - pad, std::fmin(a.z, b.z) - pad};
    const Coord3f hi{std::fmax(a.x, b.x) + pad, std::fmax(a.y, b.y) + pad, std::fmax(a.z, b.z) + pad};
    GrBoundSetBox(&m_bound, &lo, &hi);
}

// Registers or moves the entry; shapes without a scene box stay out.
void GrObstacle::Register() {
    if (!HasSceneBox())
        return;
    ComputeBound();
    // The registration handle decides between moving and adding, so an obstacle has at most one
    // entry. Callers make sure that m_scene is set.
    if (m_registration)
        GrSceneUpdateObstacle(m_scene, m_registration, &m_bound);
    else
        m_registration = GrSceneAddObstacle(m_scene, &m_bound, this);
}

void GrObstacle::Unregister() {
    if (!m_registration)
        return;
    GrSceneRemoveObstacle(m_scene, m_registration);
    m_registration = nullptr;
}

GrObstacle* GrObstacleCreate(uint32_t type, uint32_t parameter, uint32_t owner, const float shapeData[4],
                             float floatParameter, float secondFloatParameter, uint32_t flags) {
    auto* obstacle = MemNew<GrObstacle>(MemCategoryGetGrObstacle());
    // This reference belongs to the caller, who gives it back with Release.
    obstacle->AddRef();
    obstacle->SetShapeType(type);
    obstacle->SetParameter(parameter);
    obstacle->SetOwner(owner);
    obstacle->SetShapeData(shapeData);
    obstacle->SetFloatParameter(floatParameter);
    obstacle->SetSecondFloatParameter(secondFloatParameter);
    obstacle->SetFlags(flags);
    return obstacle;
}

GrObstacle* GrObstacleCreateEmpty() {
    const float zero[4] = {};
    return GrObstacleCreate(0, 0, 0, zero, 0, 0, 0);
}
