// Keyframed colliders, their rails and their platform frames.

#include "Engine/Map/Collide/CoKeyframed.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoModels.h"

namespace {

// Bits of the flags word that the create functions take. KEYFRAMED_AT_TRANSFORM, further down,
// belongs to the same word, so a new bit must avoid 0x10 as well.
constexpr uint32_t KEYFRAMED_MOVABLE = 0x1;
constexpr uint32_t KEYFRAMED_ODD_LAYER = 0x2;
constexpr uint32_t KEYFRAMED_BOX = 0x4;
constexpr uint32_t KEYFRAMED_OBSTACLE_COLOUR = 0x8;
// A section number names a platform only when both bits are set, so tests compare the masked value
// with the whole mask and not with zero.
constexpr uint32_t KEYFRAMED_SECTION_BITS = SECTION_FLAG_SECTION | SECTION_FLAG_LOCAL;

// Poses from server data (physics units): a component that is not a
// number becomes 0 and the point is kept inside the map; a rotation that
// is not one becomes none. Both with a log line.
Coord3f KeyframedRepairPosition(const CCollideScene* scene, Coord3f p) {
    // Taken before the next line replaces the bad components, or the log line would miss them. The
    // clamp after it then works on numbers only.
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    p = {std::isfinite(p.x) ? p.x : 0, std::isfinite(p.y) ? p.y : 0, std::isfinite(p.z) ? p.z : 0};
    const bool outside = scene->ClampToMapBounds(&p);
    (void)DATA_CHECK_OK(finite && !outside, "keyframed: position %f %f %f outside the map", p.x, p.y, p.z);
    return p;
}

Quaternion KeyframedRepairRotation(const Quaternion& q) {
    // The squared length: 0.5 to 1.5 admits lengths from about 0.71 to 1.22, and a NaN fails. An
    // accepted rotation is returned as it came, not normalized.
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (DATA_CHECK_OK(std::isfinite(norm) && norm > 0.5f && norm < 1.5f, "keyframed: rotation %f %f %f %f", q.x, q.y,
                      q.z, q.w))
        return q;
    return {0, 0, 0, 1};
}

float KeyframedDistance(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Section 0 means that the pose is in world coordinates and not in a platform's frame.
CoTransform CollideMakeKeyframedTransform(const Coord3f& position, const Quaternion& rotation) {
    return {CollideQuaternionToPhysics(rotation), CollideToPhysics(position), 0};
}

// Turns the axis's z around and keeps the angle, so a quarter turn about z becomes a quarter turn
// about -z. Doing it twice gives the first rotation back, which is why the same function also
// converts from physics to game.
Quaternion CollideQuaternionToPhysics(const Quaternion& q) {
    Coord3f axis;
    float angle;
    MathQuaternionToAxisAngle(q, &axis, &angle);
    return MathQuaternionFromAxisAngle({axis.x, axis.y, -axis.z}, angle);
}

CColliderKeyframed::CColliderKeyframed(CCollideScene* scene, IColliderNotify* owner)
    : CCollider(COLLIDER_TYPE_KEYFRAMED, scene, owner) {}

// Pairs with ReleasePropKey in the destructor, which is skipped for key 0; the factories therefore
// ask the scene for a new key when they are given none.
void CColliderKeyframed::HoldKey(uint64_t key) {
    m_propId = key;
    GetScene()->HoldPropKey(key);
}

// The order matters throughout: this collider leaves the scene and its own platform first, then
// lets its riders go, then gives up its section, and only then frees the body and what the body
// uses.
CColliderKeyframed::~CColliderKeyframed() {
    if (m_propId)
        GetScene()->ReleasePropKey(m_propId);
    Sleep();
    if (IsInScene())
        LeaveScene();
    if (GetVisibilityPhantom())
        DestroyVisibilityPhantom();
    if (m_parent)
        m_parent->RemoveRider(this);
    // Riders leave the platform before it goes, while its section still
    // turns their points into world points; each removes itself.
    while (m_riders.Count())
        m_riders.Top()->PlatformDetached();
    // Comes after the riders are gone, because detaching them looks this platform up by its
    // section.
    if (IsMovingPlatform())
        GetScene()->UnregisterPlatform(static_cast<uint32_t>(m_sectionId));
    ClearBody();
    if (m_model) {
        // The model owns the body it built.
        m_model->ReleaseBody(GetScene());
        MemDelete(m_model);
        // ReleaseBody has dealt with the body, so the pointer is cleared to make the delete below
        // do nothing.
        m_body = nullptr;
    }
    // Body, then compound, then the child the compound points to. Both shape members are set only
    // by CreatePrimitive; shapes from the geometry store or the scene's box shapes belong to those
    // and are not deleted here.
    delete m_body;
    delete m_shape;
    delete m_primitive;
    // A prop or an obstacle taken over by a factory is handed back to the scene once the body that
    // stood in for it is gone.
    if (m_prop)
        GetScene()->ReturnProp(m_prop);
    if (m_obstacle)
        GetScene()->ReturnObstacle(m_obstacle);
}

// Takes a world pose in game units and repairs it. A null result means only that the model has no
// collision geometry; bad positions, rotations and scales are corrected and the collider is still
// made.
CColliderKeyframed* CColliderKeyframed::CreateFromModel(CCollideScene* scene, const char16_t* modelFile,
                                                        const Coord3f& position, const Quaternion& rotation,
                                                        uint64_t propId, float scale, uint32_t settingsA,
                                                        uint32_t settingsB, uint32_t flags, IColliderNotify* owner) {
    ASSERTMSG(modelFile, "modelFilename");
    ASSERT(!scene->IsAdvancing());
    const CollideGeometry* geometry = scene->FindModelGeometry(modelFile);
    if (!geometry) {
        // One element longer than the loop can fill and zeroed, so the text ends even for a name
        // of full length. Characters outside ASCII are logged as question marks.
        char name[COLLIDE_GEO_NAME_CHARS + 1] = {};
        for (unsigned i = 0; i < COLLIDE_GEO_NAME_CHARS && modelFile[i]; ++i)
            name[i] = modelFile[i] < 0x80 ? static_cast<char>(modelFile[i]) : '?';
        LogPrintfA(0, "CColliderKeyframed: no collision for model '%s'", name);
        return nullptr;
    }
    // Scales come from server data: one that is not a size is 1.
    if (!DATA_CHECK_OK(std::isfinite(scale) && scale > 0 && scale < 1.0e4f, "keyframed: model scale %f", scale))
        scale = 1.0f;
    auto* collider = MemNew<CColliderKeyframed>(MemCategoryGetCollide(), scene, owner);
    collider->m_flags |= FLAG_FROM_MODEL | (flags & KEYFRAMED_ODD_LAYER ? FLAG_ODD_LAYER : 0);
    // The key must be held before the model is made, because the model is given m_propId.
    collider->HoldKey(propId ? propId : scene->NewPropKey());
    collider->m_movable = flags & KEYFRAMED_MOVABLE;
    collider->m_position = KeyframedRepairPosition(scene, CollideToPhysics(position));
    collider->m_rotation = CollideQuaternionToPhysics(KeyframedRepairRotation(rotation));
    collider->m_settings[0] = settingsA, collider->m_settings[1] = settingsB;
    collider->m_model = MemNew<CModelProp>(MemCategoryGetCollide(), collider->m_propId, collider->m_rotation,
                                           collider->m_position, 0u, scale, uint64_t{0}, geometry,
                                           scene->GetGeoStore());
    collider->m_model->SetCollisionSettings(settingsA, settingsB);
    const uint32_t layer =
        flags & KEYFRAMED_ODD_LAYER ? COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2 : COLLIDE_LAYER_KEYFRAMED_PRIMITIVE;
    collider->m_body = collider->m_model->RebuildBody(scene, layer, collider->m_movable, nullptr);
    collider->m_colour = 0xFFFFFF00;
    // Starts the velocity estimate from the present pose; otherwise the first Step would read the
    // distance from the old value as motion.
    collider->m_lastPosition = collider->m_position;
    collider->m_model->SetColor(collider->m_colour);
    collider->SetBody(collider->m_body, layer);
    collider->SetBodyColour(collider->m_colour);
    collider->SetBodyGeometry(geometry, collider->m_model->sequence, collider->m_propId);
    return collider;
}

// Takes the obstacle out of the scene and stands in for it until the destructor returns it.
// Position and rotation may each be null, and each one then comes from the obstacle's own body.
CColliderKeyframed* CColliderKeyframed::CreateFromObstacle(CCollideScene* scene, uint32_t obstacleId,
                                                           const Coord3f* position, const Quaternion* rotation,
                                                           uint32_t settingsA, uint32_t settingsB, uint32_t flags,
                                                           IColliderNotify* owner) {
    CModelObstacle* obstacle = scene->RemoveObstacle(obstacleId);
    if (!obstacle) {
        LogPrintfA(0, "CColliderKeyframed: no obstacle id=%u", obstacleId);
        return nullptr;
    }
    btCollisionShape* shape = scene->GetGeoStore().GetShape(obstacle->geometry, obstacle->sequence, 1.0f);
    // Without a usable mesh a tiny box takes its place, so that the collider still has a body,
    // which most of its methods use unchecked.
    if (!shape)
        shape = scene->GetBoxShape(0.05f, 0.05f * 1.4142135f);
    auto* collider = MemNew<CColliderKeyframed>(MemCategoryGetCollide(), scene, owner);
    collider->m_obstacle = obstacle;
    collider->m_flags |= FLAG_FROM_OBSTACLE | (flags & KEYFRAMED_ODD_LAYER ? FLAG_ODD_LAYER : 0) |
                         (flags & KEYFRAMED_OBSTACLE_COLOUR ? FLAG_OBSTACLE_COLOUR : 0);
    collider->HoldKey(scene->NewPropKey());
    collider->m_movable = flags & KEYFRAMED_MOVABLE;
    // The obstacle's body is already in physics units, so its pose is used as it stands; only a
    // pose passed in is converted and repaired.
    const btTransform& at = obstacle->body->getWorldTransform();
    const btQuaternion q = at.getRotation();
    collider->m_position =
        position ? KeyframedRepairPosition(scene, CollideToPhysics(*position)) : CollideCoord(at.getOrigin());
    collider->m_rotation = rotation ? CollideQuaternionToPhysics(KeyframedRepairRotation(*rotation))
                                    : Quaternion{q.x(), q.y(), q.z(), q.w()};
    collider->m_settings[0] = settingsA, collider->m_settings[1] = settingsB;
    collider->m_colour = flags & KEYFRAMED_OBSTACLE_COLOUR ? 0x80FFFF00 : 0xFFFFFF00;
    const bool odd = flags & KEYFRAMED_ODD_LAYER;
    // Four cases: no flag gives the model layer, the odd flag the obstacle layer, the colour flag
    // the primitive layer, and both flags the second primitive layer.
    uint32_t layer = odd ? COLLIDE_LAYER_KEYFRAMED_OBSTACLE : COLLIDE_LAYER_KEYFRAMED_MODEL;
    if (flags & KEYFRAMED_OBSTACLE_COLOUR)
        layer = odd ? COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2 : COLLIDE_LAYER_KEYFRAMED_PRIMITIVE;
    collider->BuildBody(shape, layer);
    collider->SetBodyColour(collider->m_colour);
    collider->SetBodyGeometry(obstacle->geometry, obstacle->sequence, 0);
    return collider;
}

// While the scene is locked the words wait in m_pendingSettings and Step applies them; a moving
// platform takes them at once.
void CColliderKeyframed::SetCollisionSettings(uint32_t a, uint32_t b) {
    // Equal words may be dropped only when nothing waits. With (1, 2) set and (3, 4) waiting, a
    // call with (1, 2) has to go on, or Step would later apply (3, 4).
    if (a == m_settings[0] && b == m_settings[1] && !(m_flags & FLAG_SETTINGS_PENDING))
        return;
    if (!IsMovingPlatform() && GetScene()->IsLocked()) {
        m_pendingSettings[0] = a, m_pendingSettings[1] = b;
        m_flags |= FLAG_SETTINGS_PENDING;
        // Step takes the waiting words, and a sleeping collider has to be woken for that.
        if (IsInScene())
            Wake();
        return;
    }
    // A direct change replaces words that still wait, so they cannot overwrite it at the next
    // step.
    m_flags &= ~FLAG_SETTINGS_PENDING;
    ApplySettings(a, b);
}

void CColliderKeyframed::ApplySettings(uint32_t a, uint32_t b) {
    // The words change no collision of a model here: the model keeps them.
    if (m_model && !IsMovingPlatform())
        (void)m_model->SetCollisionSettings(a, b);
    m_settings[0] = a, m_settings[1] = b;
}

// Passes the wake on to the riders, which have to follow as soon as this platform can move. Step
// does the counterpart by keeping a rider awake while its parent is.
void CColliderKeyframed::OnWoken() {
    if (!m_movable)
        return;
    for (unsigned i = 0; i < m_riders.Count(); ++i)
        m_riders[i]->PlatformActivated(this);
}

void CColliderKeyframed::OnSlept() {
    if (!m_movable)
        return;
    for (unsigned i = 0; i < m_riders.Count(); ++i)
        m_riders[i]->RefreshDeactivation();
}

// Takes a prop over under the prop's own key, unlike an obstacle, which gets a new one. The prop
// stays with the collider until the destructor returns it.
CColliderKeyframed* CColliderKeyframed::CreateFromProp(CCollideScene* scene, uint64_t propKey, uint32_t flags,
                                                       IColliderNotify* owner) {
    CCollideEntity* prop = scene->FindProp(propKey);
    if (!prop) {
        LogPrintfA(0, "CColliderKeyframed: no prop propId=%I64u", propKey);
        return nullptr;
    }
    // Looks the shape up while the prop is still registered; the prop is taken out of the scene
    // only after this.
    btCollisionShape* shape = scene->GetGeoStore().GetShape(prop->geometry, prop->sequence, prop->scale);
    if (!shape)
        shape = scene->GetBoxShape(0.05f, 0.05f * 1.4142135f);
    scene->RemoveProp(propKey);
    auto* collider = MemNew<CColliderKeyframed>(MemCategoryGetCollide(), scene, owner);
    collider->m_prop = prop;
    collider->HoldKey(propKey);
    collider->m_movable = flags & KEYFRAMED_MOVABLE;
    // The prop's pose is stored in physics form already, so it is neither converted nor repaired.
    collider->m_position = prop->position;
    collider->m_rotation = prop->rotation;
    collider->BuildBody(shape, flags & KEYFRAMED_ODD_LAYER ? COLLIDE_LAYER_KEYFRAMED_OBSTACLE
                                                           : COLLIDE_LAYER_KEYFRAMED_MODEL);
    collider->SetBodyGeometry(prop->geometry, prop->sequence, propKey);
    return collider;
}

// Needs m_movable, m_position and m_rotation set beforehand, because the collision flags and the
// first placement are made from them. The shape is only borrowed: a caller that creates one must
// keep it for the destructor.
void CColliderKeyframed::BuildBody(btCollisionShape* shape, uint32_t layer) {
    // Mass 0 means that contacts and gravity do not move the body. There is no motion state
    // either: the pose is written by PlaceBody and the drives.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    m_body = new btRigidBody(info);
    m_body->setCollisionFlags(m_body->getCollisionFlags() |
                              (m_movable ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
    // Keeps Bullet from putting the body to sleep by itself; rest is decided by Step through Sleep
    // and Wake.
    m_body->setActivationState(DISABLE_DEACTIVATION);
    m_lastPosition = m_position;
    PlaceBody();
    SetBody(m_body, layer);
}

// A rider is listed once at most, so a single RemoveRider takes it off completely.
void CColliderKeyframed::AddRider(CCollider* rider) {
    for (CCollider* known : m_riders)
        if (known == rider)
            return;
    m_riders.Add(rider);
}

void CColliderKeyframed::RemoveRider(CCollider* rider) {
    for (unsigned i = 0; i < m_riders.Count(); ++i)
        if (m_riders[i] == rider) {
            // Fills the gap with the last rider, so the order changes. A loop by index would miss
            // the one moved down if riders left during it; the detaching loops take Top() each
            // time instead.
            m_riders[i] = m_riders.Top();
            m_riders.Pop();
            return;
        }
}

// The platform's velocity at a point is its linear velocity plus spin cross offset. For a spin of
// 1 radian a second about z and a point 2 units along x from the centre, the turning adds (0, 2,
// 0). Point and result are in physics units.
Coord3f CColliderKeyframed::GetPlatformVelocityAt(const Coord3f& point) const {
    const btVector3 centre = m_body->getCenterOfMassPosition();
    return CollideCoord(m_body->getLinearVelocity() + m_body->getAngularVelocity().cross(CollideBt(point) - centre));
}

CColliderKeyframed* CColliderKeyframed::CreatePrimitive(CCollideScene* scene, const Coord3f& position,
                                                        const Quaternion& rotation, uint32_t flags, uint64_t propId,
                                                        float radius, float height, IColliderNotify* owner) {
    auto* collider = MemNew<CColliderKeyframed>(MemCategoryGetCollide(), scene, owner);
    collider->HoldKey(propId ? propId : scene->NewPropKey());
    collider->m_movable = flags & KEYFRAMED_MOVABLE;
    collider->m_position = CollideToPhysics(position);
    collider->m_rotation = CollideQuaternionToPhysics(rotation);
    // The kit wants half extents: a height of 4 gives 2 here, and the child shifted up by 2 spans
    // 0 to 4 above the body's origin.
    const float r = radius / COLLIDE_UNITS, h = height / COLLIDE_UNITS;
    // Both stand on their base point: the shape's centre lies half its height up.
    if (flags & KEYFRAMED_BOX)
        collider->m_primitive = new btBoxShape(btVector3(r, r, h / 2));
    else
        collider->m_primitive = new btCylinderShapeZ(btVector3(r, r, h / 2));
    // A body's origin is its shape's centre, so the shift needs a compound around the one child.
    // The compound does not own the child, hence the two members to delete.
    auto* compound = new btCompoundShape(false, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, h / 2)), collider->m_primitive);
    collider->m_shape = compound;
    collider->BuildBody(compound, flags & KEYFRAMED_ODD_LAYER ? COLLIDE_LAYER_KEYFRAMED_PRIMITIVE_2
                                                              : COLLIDE_LAYER_KEYFRAMED_PRIMITIVE);
    collider->SetBodyColour(collider->m_colour);
    return collider;
}

// Gives up the old number before taking the new one, so the scene does not list this platform
// twice. Registration comes before the notification, so that those told can already find the
// platform by its section.
void CColliderKeyframed::SetPlatformSection(uint32_t sectionId) {
    if (IsMovingPlatform())
        GetScene()->UnregisterPlatform(static_cast<uint32_t>(m_sectionId));
    m_sectionId = static_cast<int>(sectionId & SECTION_ID_MASK);
    GetScene()->SetPlatformSection(m_propId, sectionId);
    GetScene()->RegisterPlatform(sectionId & SECTION_ID_MASK, this);
    GetScene()->NotifyPlatformRegistered(sectionId & SECTION_ID_MASK, m_propId);
}

// Gives a collider the section that SetPlatformSection recorded under the same key, so a platform
// made anew keeps its number. A negative result means that none is remembered.
void CColliderKeyframed::RegisterPlatform() {
    const int remembered = GetScene()->FindSectionByKey(m_propId);
    if (remembered >= 0 && !IsMovingPlatform())
        SetPlatformSection(static_cast<uint32_t>(remembered));
}

Coord3f CColliderKeyframed::GetBodyPosition() const {
    return CollideFromPhysics(CollideCoord(m_body->getWorldTransform().getOrigin()));
}

// A still collider stands exactly at its pose; a movable one is carried on from the last position
// along the estimated velocity, so the value changes smoothly between steps.
Coord3f CColliderKeyframed::GetPosition() const {
    if (!m_movable)
        return CollideFromPhysics(m_position);
    return CollideFromPhysics(GetScene()->ExtrapolatePosition(m_estimatedVelocity, m_lastPosition));
}

Coord3f CColliderKeyframed::GetVelocity() const {
    return m_movable ? CollideFromPhysics(m_estimatedVelocity) : Coord3f{0, 0, 0};
}

Coord3f CColliderKeyframed::GetInterpolatedBodyPosition() const {
    return CollideFromPhysics(GetScene()->InterpolateBodyTransform(m_body).translation);
}

// The body's rotation is in physics form; the conversion is its own inverse and brings it back to
// the game's.
Quaternion CColliderKeyframed::GetBodyRotation() const {
    const btQuaternion q = m_body->getWorldTransform().getRotation();
    return CollideQuaternionToPhysics({q.x(), q.y(), q.z(), q.w()});
}

Quaternion CColliderKeyframed::GetInterpolatedBodyRotation() const {
    // Without a broadphase handle the body is not in the physics world and there is nothing to
    // interpolate, so the body's present rotation is used.
    if (!m_body->getBroadphaseHandle())
        return GetBodyRotation();
    return CollideQuaternionToPhysics(GetScene()->InterpolateBodyTransform(m_body).rotation);
}

void CColliderKeyframed::GetBounds(float out[6]) const {
    btVector3 low, high;
    m_body->getCollisionShape()->getAabb(m_body->getWorldTransform(), low, high);
    // Game z points down: the physics top is the game minimum.
    out[0] = low.x() * COLLIDE_UNITS, out[1] = low.y() * COLLIDE_UNITS, out[2] = -high.z() * COLLIDE_UNITS;
    // Negation swaps the ends of z: a physics range of 1 to 3 becomes -3 to -1 times the unit,
    // which keeps each minimum below its maximum.
    out[3] = high.x() * COLLIDE_UNITS, out[4] = high.y() * COLLIDE_UNITS, out[5] = -low.z() * COLLIDE_UNITS;
}

// The riders are detached while the platform's body and section still give their poses a frame.
// The loop ends because each rider takes itself off the list. The rail is dropped without a
// notification.
void CColliderKeyframed::LeaveScene() {
    if (m_movable && IsObstacle())
        while (m_riders.Count())
            m_riders.Top()->PlatformDetached();
    if (m_movable)
        ResetRail();
    CCollider::LeaveScene();
}

// The pose is kept in the frame of m_section and turned into a world pose on demand. With stored
// false the platform's body counts as it stands now, with true the pose the platform is heading
// for.
CoTransform CColliderKeyframed::WorldPose(bool stored) const {
    return GetScene()->LocalToWorldTransform({m_rotation, m_position, m_section}, stored);
}

// Expresses a world pose in a platform's frame: with an unturned platform at (10, 0, 0), the point
// (12, 0, 0) becomes (2, 0, 0).
CoTransform CColliderKeyframed::ToSection(const CoTransform& world, uint32_t section) const {
    const ICollidePlatform* platform = (section & KEYFRAMED_SECTION_BITS) == KEYFRAMED_SECTION_BITS
                                           ? GetScene()->FindPlatformBySection(section & SECTION_ID_MASK)
                                           : nullptr;
    // An unknown section, or this collider's own, leaves the pose in the world, and the returned
    // section 0 says so. Callers must therefore store the returned section and not the one they
    // asked for.
    if (!platform || platform == this)
        return {world.rotation, world.translation, 0};
    const CoTransform frame = platform->GetPlatformTransform(COLLIDE_FRAME_CURRENT);
    return {CoQuaternionMultiplyConjugate(frame.rotation, world.rotation), frame.InverseTransformPoint(world.translation).v,
            section};
}

// Brings m_parent and the rider lists in line with m_section, so it has to follow each change of
// m_section. A section whose platform is not registered yet gives no parent, and Step tries again.
void CColliderKeyframed::AttachToSection() {
    CColliderKeyframed* platform = nullptr;
    if ((m_section & KEYFRAMED_SECTION_BITS) == KEYFRAMED_SECTION_BITS)
        platform = dynamic_cast<CColliderKeyframed*>(GetScene()->FindPlatformBySection(m_section & SECTION_ID_MASK));
    // A platform cannot ride on itself; its pose would depend on its own pose.
    if (platform == this)
        platform = nullptr;
    // An unchanged parent ends the call here, without waking the collider.
    if (platform == m_parent)
        return;
    if (m_parent)
        m_parent->RemoveRider(this);
    m_parent = platform;
    if (m_parent) {
        m_parent->AddRider(this);
        // Riding means being driven, even for a collider that never moves of its own.
        if (m_body->isStaticObject())
            m_body->setCollisionFlags((m_body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    Wake();
}

// SetPose works in world coordinates, ends any rail and clears the section, so it has to run
// first. The accepted pose is then rewritten in the section's frame, which makes the collider a
// rider of that platform.
void CColliderKeyframed::SetTransform(const CoTransform& transform) {
    const CoTransform world = GetScene()->LocalToWorldTransform(transform, false);
    SetPose(CollideFromPhysics(world.translation), CollideQuaternionToPhysics(world.rotation));
    const CoTransform local = ToSection({m_rotation, m_position, 0}, transform.section);
    m_position = local.translation;
    m_rotation = local.rotation;
    m_section = local.section;
    AttachToSection();
}

// The pose within the platform's frame has not changed, but its place in the world has, so the
// body is set again. A rider that is itself a platform passes the move on, and a whole stack
// follows.
void CColliderKeyframed::PlatformMoved() {
    if (!m_parent)
        return;
    PlaceBody();
    Wake();
    if (IsMovingPlatform())
        for (unsigned i = 0; i < m_riders.Count(); ++i)
            m_riders[i]->PlatformMoved();
}

void CColliderKeyframed::PlatformDetached() {
    if (!m_parent)
        return;
    // Where the platform leaves them, the pose and the rail stay in the world.
    const CoTransform world = WorldPose(false);
    // Each rail point is resolved through its own section, which need not be the platform being
    // left, and becomes a world point.
    for (RailPoint& point : m_points) {
        const CoTransform at = GetScene()->LocalToWorldTransform({point.rotation, point.position, point.section}, false);
        point.rotation = at.rotation, point.position = at.translation, point.section = 0;
    }
    m_rotation = world.rotation;
    m_position = world.translation;
    m_section = 0;
    // The pose has changed its frame but not its place; without this the next Step would take the
    // difference in coordinates for a velocity.
    m_lastPosition = m_position;
    m_parent->RemoveRider(this);
    m_parent = nullptr;
    Wake();
}

// Puts the body at its pose at once, in contrast to the drives in Step, which move it there by
// velocity.
void CColliderKeyframed::PlaceBody() {
    const CoTransform world = WorldPose(false);
    const btTransform pose(btQuaternion(world.rotation.x, world.rotation.y, world.rotation.z, world.rotation.w),
                           CollideBt(world.translation));
    m_body->setWorldTransform(pose);
    // The interpolated pose is set too, so the body is not shown gliding from its old place. The
    // velocities are cleared so that the next step does not carry it past the new one.
    m_body->setInterpolationWorldTransform(pose);
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    // Only a body in the physics world has bounds to refresh; they must follow the pose or
    // contacts would be sought at the old place.
    if (m_body->getBroadphaseHandle())
        GetScene()->GetWorld()->world->updateSingleAabb(m_body);
}

// Target 0 means that the rail has not started yet, which FollowRail tests for. Nothing is posted
// from here; a caller that wants the owner told does it itself.
void CColliderKeyframed::ResetRail() {
    m_points.Clear();
    m_target = 0;
    m_railSpeed = 0;
}

void CColliderKeyframed::SetPose(const Coord3f& position, const Quaternion& rotation) {
    // Read before ResetRail clears both signs of a rail. The rail ends, and the owner is told,
    // even when the pose is then refused.
    const bool hadRail = m_railSpeed != 0 || IsOnRail();
    ResetRail();
    if (hadRail)
        Post(COLLIDER_NOTIFY_RAIL_STOPPED);
    const Coord3f target = CollideToPhysics(position);
    // Poses come from server movement: one off the map or not a rotation
    // leaves the collider where it is.
    const float norm = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // The finite tests stand first, so the bounds test is given real numbers only.
    if (!DATA_CHECK_OK(std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) &&
                           GetScene()->IsInsideMapBounds({target, 0}) && std::isfinite(norm) && norm > 0.5f &&
                           norm < 1.5f,
                       "keyframed: pose %f %f %f propId=%llu", position.x, position.y, position.z,
                       static_cast<unsigned long long>(m_propId)))
        return;
    Quaternion turn = CollideQuaternionToPhysics(rotation);
    // Placing the body where it already stands moves nobody.
    const btTransform& at = m_body->getWorldTransform();
    const btVector3 offset = at.getOrigin() - CollideBt(target);
    const btQuaternion q = at.getRotation();
    // The turn from the body's rotation to the new one. Its x, y, z have the length of the sine of
    // half the angle, so four times their squared sum is about the angle squared: the limit of
    // 1e-6 means about 0.001 radians.
    btQuaternion relative = q.inverse() * btQuaternion(turn.x, turn.y, turn.z, turn.w);
    if (relative.w() < 0)
        relative = -relative;
    // The pose is stored even when the difference is too small to move the body. Section 0 makes
    // AttachToSection take the collider off the platform it rode.
    m_position = target;
    m_rotation = turn;
    m_section = 0;
    AttachToSection();
    if (std::fabs(offset.x()) <= 0.001f && std::fabs(offset.y()) <= 0.001f && std::fabs(offset.z()) <= 0.001f &&
        4 * (relative.x() * relative.x() + relative.y() * relative.y() + relative.z() * relative.z()) < 1e-6f)
        return;
    PlaceBody();
    if (IsMovingPlatform())
        for (unsigned i = 0; i < m_riders.Count(); ++i)
            m_riders[i]->PlatformMoved();
}

// Turns a still collider into a driven one: Bullet does not expect a static body to move, so the
// kinematic flag replaces the static one. The velocity estimate starts from rest at the present
// pose.
void CColliderKeyframed::MakeMovable() {
    if (m_movable)
        return;
    LogPrintfA(0, "CColliderKeyframed::MoveTo called on non-movable collider: propId=%I64u", m_propId);
    m_movable = true;
    m_lastPosition = m_position;
    m_estimatedVelocity = {0, 0, 0};
    m_body->setCollisionFlags((m_body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
}

// Builds a rail of two points, from the present pose to a goal in the world, so FollowRail does
// the moving and the owner gets the same notifications as for a real rail.
void CColliderKeyframed::MoveTo(const Coord3f& position, const Quaternion& rotation, uint32_t durationMs) {
    ASSERT(durationMs);
    MakeMovable();
    ResetRail();
    const uint32_t now = GetScene()->GetStepCount();
    m_points.Add({m_rotation, m_position, m_section, now, 0, 0});  // in its section's frame
    // Rounds to steps of 40 ms: 100 ms gives 120 / 40 = 3 and 10 ms gives 0, raised to 1 below. A
    // point with 0 steps would make AdvanceRail go by speed, and here there is none.
    const uint32_t steps = (durationMs + 20) / 40;
    m_points.Add({CollideQuaternionToPhysics(rotation), CollideToPhysics(position), 0, 0, 0, steps ? steps : 1});
    Wake();
}

// A rail that is too short is ignored before anything is reset, so a rail already under way goes
// on.
void CColliderKeyframed::MoveOnRail(const CollideRail& rail) {
    if (rail.count < 2) {
        LogPrintfA(0, "CColliderKeyframed::MoveOnRail rail contains fewer than 2 points: propId=%I64u", m_propId);
        return;
    }
    MakeMovable();
    ResetRail();
    m_railSpeed = rail.speed / COLLIDE_UNITS;
    for (uint32_t i = 0; i < rail.count; ++i) {
        const CollideRailPointSource& p = rail.points[i];
        // A point's time is cut down to whole steps: 100 ms gives 2, and less than 40 ms gives 0,
        // which makes AdvanceRail use the speed instead.
        m_points.Add({CollideQuaternionToPhysics(p.rotation), CollideToPhysics({p.position[0], p.position[1], p.position[2]}),
                      p.section, 0, p.speed / COLLIDE_UNITS, p.durationMs / 40});
    }
    m_position = m_points[0].position;
    m_rotation = m_points[0].rotation;
    PlaceBody();
    Wake();
}

// Moves on to the next point and fixes the step of arrival there. A point's duration comes first,
// then its own speed, then the rail's. The assertion holds because FollowRail ends the rail at the
// last point.
void CColliderKeyframed::AdvanceRail(uint32_t now) {
    ASSERT(m_target + 1 < m_points.Count());
    ++m_target;
    RailPoint& point = m_points[m_target];
    if (point.durationSteps) {
        point.arrivalStep = now + point.durationSteps;
    } else {
        const float speed = point.speed != 0 ? point.speed : m_railSpeed;
        ASSERT(speed);
        // Measured between world positions, since neighbouring points may lie in the frames of
        // different platforms.
        const CoTransform from = GetScene()->LocalToWorldTransform(
            {m_points[m_target - 1].rotation, m_points[m_target - 1].position, m_points[m_target - 1].section}, false);
        const CoTransform to = GetScene()->LocalToWorldTransform({point.rotation, point.position, point.section}, false);
        const float distance = KeyframedDistance(from.translation, to.translation);
        // There are 25 steps a second: 8 units at 4 units a second take 2 seconds, so 50 steps.
        // Points very close together may round to 0 steps, which leaves the arrival at the present
        // step.
        point.arrivalStep = now + static_cast<uint32_t>(std::lround(distance / speed * 25.0f));
    }
    // The owner is told how many steps the new stretch takes.
    Post(COLLIDER_NOTIFY_RAIL_ADVANCE, point.arrivalStep - now);
}

// Only sets the pose for this step; Step then drives the body toward it.
void CColliderKeyframed::FollowRail(uint32_t now) {
    // The first call starts exactly on the first point, in that point's section, and picks the
    // second point as the target.
    if (m_target == 0) {
        m_position = m_points[0].position;
        m_rotation = m_points[0].rotation;
        m_section = m_points[0].section;
        AttachToSection();
        AdvanceRail(now);
    }
    if (now >= m_points[m_target].arrivalStep) {
        // The last pose is copied from the point, so no rounding from the way there remains. The
        // rail is cleared before the owner is told that it has finished.
        if (m_target + 1 == m_points.Count()) {
            m_position = m_points[m_target].position;
            m_rotation = m_points[m_target].rotation;
            m_section = m_points[m_target].section;
            AttachToSection();
            ResetRail();
            Post(COLLIDER_NOTIFY_RAIL_FINISHED);
            return;
        }
        AdvanceRail(now);
    }
    const RailPoint& target = m_points[m_target];
    if (target.arrivalStep <= now)
        return;  // due now: reached at the next step
    // The share is of the way still left, which gives even motion: with 4 steps to go it is 1/4,
    // then 1/3, 1/2 and 1, each a quarter of the whole. It also picks up a goal whose platform
    // moves meanwhile.
    const float share = 1.0f / static_cast<float>(target.arrivalStep - now);
    // In the world, then in the frame of the target's section.
    const CoTransform current = WorldPose(false);
    const CoTransform goal = GetScene()->LocalToWorldTransform({target.rotation, target.position, target.section}, false);
    const CoTransform next = {MathQuaternionSlerp(current.rotation, goal.rotation, share),
                              {current.translation.x + (goal.translation.x - current.translation.x) * share,
                               current.translation.y + (goal.translation.y - current.translation.y) * share,
                               current.translation.z + (goal.translation.z - current.translation.z) * share},
                              0};
    // The pose goes into the target's section as soon as the stretch begins, so the collider
    // changes platforms on leaving a point and not on reaching the next.
    const CoTransform local = ToSection(next, target.section);
    m_position = local.translation;
    m_rotation = local.rotation;
    m_section = local.section;
    AttachToSection();
}

// The order counts: the last position catches up first, then the rail sets the new pose, then the
// velocity is estimated from the two, and the drives come last, when the pose for this step is
// final.
void CColliderKeyframed::Step(float, uint32_t step) {
    // The section may name a platform that was not registered when the pose was set; this tries
    // again at every step until it is found.
    if (!m_parent && (m_section & KEYFRAMED_SECTION_BITS) == KEYFRAMED_SECTION_BITS)
        AttachToSection();
    if (m_movable) {
        // Brings the last position up to the pose of the step before. A pose moving 0.2 a step has
        // an estimate of 5 a second, and 5 times 40 ms is 0.2 again.
        m_lastPosition = {m_lastPosition.x + m_estimatedVelocity.x * COLLIDE_STEP_SECONDS,
                          m_lastPosition.y + m_estimatedVelocity.y * COLLIDE_STEP_SECONDS,
                          m_lastPosition.z + m_estimatedVelocity.z * COLLIDE_STEP_SECONDS};
    }
    if (m_flags & FLAG_SETTINGS_PENDING) {
        m_flags &= ~FLAG_SETTINGS_PENDING;
        ApplySettings(m_pendingSettings[0], m_pendingSettings[1]);
    }
    if (IsOnRail())
        FollowRail(step);
    // A still collider off any platform was woken only to take its settings.
    if (!m_movable && !m_parent) {
        Sleep();
        return;
    }
    if (m_movable) {
        // The estimate follows the pose: a jump beyond 32 units a second is
        // a placement, not a motion.
        const Coord3f moved = {m_position.x - m_lastPosition.x, m_position.y - m_lastPosition.y,
                               m_position.z - m_lastPosition.z};
        m_estimatedVelocity = {moved.x * 25, moved.y * 25, moved.z * 25};
        // The limit is 32.01 squared, compared with the squared length to spare a root. At 25
        // steps a second it allows about 1.28 units a step; beyond that the estimate starts again
        // from rest at the new pose.
        if (CollideBt(m_estimatedVelocity).length2() > 1024.64f) {
            m_estimatedVelocity = {0, 0, 0};
            m_lastPosition = m_position;
        }
    }
    // Both drives run every step.
    // Toward where the pose will be once the platform ridden has moved too.
    const CoTransform world = WorldPose(true);
    const bool moving = DrivePosition(world.translation);
    const bool turning = DriveRotation(world.rotation);
    // Rest needs more than a body at its goal: on a rail the goal will move on, and under an awake
    // platform it may move with the platform. A sleeping rider would be left behind.
    if (!moving && !turning && !IsOnRail() && !(m_parent && m_parent->IsAwake()))
        Sleep();
}

// The stored frame is the pose the platform is heading for, the interpolated one the scene's
// smoothed pose, and the remaining case the body as it stands now. ToSection uses the current one
// to place riders.
CoTransform CColliderKeyframed::GetPlatformTransform(CollidePlatformFrame frame) const {
    CoTransform out;
    if (frame == COLLIDE_FRAME_STORED) {
        out.rotation = m_rotation;
        out.translation = m_position;
    } else if (frame == COLLIDE_FRAME_INTERPOLATED) {
        out = GetScene()->InterpolateBodyTransform(m_body);
    } else {
        const btTransform& t = m_body->getWorldTransform();
        const btQuaternion q = t.getRotation();
        out.rotation = {q.x(), q.y(), q.z(), q.w()};
        out.translation = CollideCoord(t.getOrigin());
    }
    // Marks the result with this platform's own section and both bits, the form by which sections
    // are recognized as platforms.
    out.section = static_cast<uint32_t>(m_sectionId) | KEYFRAMED_SECTION_BITS;
    return out;
}

namespace {

// Read only by CollideCreateKeyframedObstacle: without it the obstacle stays where its own body
// stands.
constexpr uint32_t KEYFRAMED_AT_TRANSFORM = 0x10;

// The factories place colliders in the world. If the transform was given on a platform, it is
// applied once more here to make the collider ride. A null from a failed factory passes through.
CColliderKeyframed* KeyframedOnSection(CColliderKeyframed* collider, const CoTransform& transform) {
    if (collider && (transform.section & KEYFRAMED_SECTION_BITS) == KEYFRAMED_SECTION_BITS)
        collider->SetTransform(transform);
    return collider;
}

}  // namespace

CColliderKeyframed* CollideCreateKeyframedModel(const char16_t* modelFile, const CoTransform& transform,
                                                uint64_t propId, float scale, uint32_t settingsA, uint32_t settingsB,
                                                uint32_t flags, IColliderNotify* owner) {
    CCollideScene* scene = CollideGetScene();
    if (!scene)
        return nullptr;
    // The factory expects a world pose in game units, while this result is in physics units, hence
    // the conversions back.
    const CoTransform world = scene->LocalToWorldTransform(transform, false);
    return KeyframedOnSection(CColliderKeyframed::CreateFromModel(
                                  scene, modelFile, CollideFromPhysics(world.translation),
                                  CollideQuaternionToPhysics(world.rotation), propId, scale, settingsA, settingsB,
                                  flags, owner),
                              transform);
}

CColliderKeyframed* CollideCreateKeyframedObstacle(IColliderNotify* owner, const CoTransform& transform,
                                                   uint64_t obstacleId, uint32_t settingsA, uint32_t settingsB,
                                                   uint32_t flags) {
    CCollideScene* scene = CollideGetScene();
    // Obstacle ids have 32 bits; a larger number cut down to them could name a different obstacle.
    if (!scene || obstacleId > 0xFFFFFFFFu)
        return nullptr;
    // The null pose makes the factory read the obstacle's own body, and the transform is not
    // looked at.
    if (!(flags & KEYFRAMED_AT_TRANSFORM))
        return CColliderKeyframed::CreateFromObstacle(scene, static_cast<uint32_t>(obstacleId), nullptr, nullptr,
                                                      settingsA, settingsB, flags, owner);
    const CoTransform world = scene->LocalToWorldTransform(transform, false);
    const Coord3f at = CollideFromPhysics(world.translation);
    const Quaternion turn = CollideQuaternionToPhysics(world.rotation);
    return KeyframedOnSection(CColliderKeyframed::CreateFromObstacle(scene, static_cast<uint32_t>(obstacleId), &at,
                                                                     &turn, settingsA, settingsB, flags, owner),
                              transform);
}

// Clears the flag so that the empty transform passed on is not taken for a real pose.
CColliderKeyframed* CollideCreateKeyframedObstacle(IColliderNotify* owner, uint64_t obstacleId, uint32_t settingsA,
                                                   uint32_t settingsB, uint32_t flags) {
    return CollideCreateKeyframedObstacle(owner, CoTransform{}, obstacleId, settingsA, settingsB,
                                          flags & ~KEYFRAMED_AT_TRANSFORM);
}

CColliderKeyframed* CollideCreateKeyframedPrimitive(const CoTransform& transform, uint32_t flags, uint64_t propId,
                                                    float radius, float height, uint32_t settingsA,
                                                    uint32_t settingsB, IColliderNotify* owner) {
    CCollideScene* scene = CollideGetScene();
    if (!scene)
        return nullptr;
    const CoTransform world = scene->LocalToWorldTransform(transform, false);
    CColliderKeyframed* collider =
        CColliderKeyframed::CreatePrimitive(scene, CollideFromPhysics(world.translation),
                                            CollideQuaternionToPhysics(world.rotation), flags, propId, radius, height,
                                            owner);
    // CreatePrimitive takes no settings, so they are given afterwards, and they wait for Step if
    // the scene is locked.
    collider->SetCollisionSettings(settingsA, settingsB);
    return KeyframedOnSection(collider, transform);
}
