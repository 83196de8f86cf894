// The collider base.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Collide/CoPhantom.h"
#include "Engine/Map/Collide/CoScene.h"

namespace {
// Drives settle within this on every axis.
constexpr float DRIVE_CLOSE = 0.01f;
// Turns a distance into the velocity that covers it in one step.
constexpr float DRIVE_RATE = 1.0f / COLLIDE_STEP_SECONDS;
// 32.01 units a second, squared: beyond it the body is placed.
constexpr float DRIVE_SPEED_MAX_SQ = 1024.64f;
// Per-axis change below which a velocity is not written, so a settled body is not activated again
// for nothing.
constexpr float DRIVE_VELOCITY_CHANGE = 0.001f;
// The square of float epsilon, compared with the squared vector part of a rotation; anything
// shorter gives no usable axis.
constexpr float DRIVE_ROTATION_MIN_SQ = 1.4210855e-14f;
// Radians; smaller turns count as arrived.
constexpr float DRIVE_ANGLE_MIN = 0.001f;

bool DriveDiffers(const btVector3& a, const btVector3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > DRIVE_VELOCITY_CHANGE)
            return true;
    return false;
}
}  // namespace

// The entity links both ways: it points back to the collider here, and SetBody stores it as the
// body's user pointer, so a Bullet object leads to its collider.
CCollider::CCollider(uint32_t kind, CCollideScene* scene, IColliderNotify* owner)
    : m_kind(kind), m_scene(scene), m_owner(owner), m_entity(MemNew<CCollideEntity>(MemCategoryGetCollide())) {
    m_entity->collider = this;
}

CCollider::~CCollider() {
    // The collider's own visibility phantom goes first, while the entity and the body still exist.
    // It is marked destroyed before its removal from the scene, as in DestroyVisibilityPhantom.
    if (m_phantom) {
        ASSERT(!m_scene->IsAdvancing());
        m_phantom->MarkDestroyed();
        m_scene->RemovePhantom(m_phantom->GetObject());
        MemDelete(m_phantom);
    }
    // Phantoms that see the collider drop it at once.
    m_flags |= FLAG_LEAVING_SCENE;
    for (CVisibilityPhantom* watcher : m_watchers)
        watcher->Purge(this);
    ClearBody();
    // Takes the collider off the scene's schedules so that no later step reaches a deleted object.
    m_scene->Unschedule(this);
    MemDelete(m_entity);
}

void CCollider::SetBody(btCollisionObject* body, uint32_t layer) {
    ASSERT(body);
    // The body has to be set before entering, because EnterScene is what adds it to the world.
    ASSERT(!IsInScene());
    m_entity->body = body;
    m_entity->layer = layer;
    body->setUserPointer(m_entity);
    body->setUserIndex(static_cast<int>(layer));
    m_scene->TrackBody(body);
}

void CCollider::ClearBody() {
    btCollisionObject* body = m_entity->body;
    if (!body)
        return;
    // Removal from the world comes before the user pointer is cleared: phantom filters read the
    // entity through that pointer while the overlaps are being dropped. The body itself is not
    // deleted here.
    if (IsInScene())
        m_scene->RemoveBody(body);
    m_scene->UntrackBody(body);
    body->setUserPointer(nullptr);
    m_entity->body = nullptr;
}

void CCollider::SetBodyGeometry(const CollideGeometry* geometry, uint64_t sequence, uint64_t objectId) {
    m_entity->geometry = geometry;
    m_entity->sequence = sequence;
    m_entity->objectId = objectId;
}

void CCollider::SetBodyColour(uint32_t colour) { m_entity->colour = colour; }

btCollisionObject* CCollider::GetBody() const { return m_entity->body; }
uint32_t CCollider::GetCollisionLayer() const { return m_entity->layer; }

// Queues a record for the owner instead of calling it. The hit is copied, so the caller's may be a
// local; without an owner nothing is queued.
void CCollider::Post(uint32_t kind, uint32_t value, const CollideHit* hit, CCollider* other) {
    if (!m_owner)
        return;
    ColliderNotifyRecord record = {kind, m_owner, this, other, value, {}};
    if (hit)
        record.hit = *hit;
    m_scene->QueueNotify(record);
}

void CCollider::Deliver(const ColliderNotifyRecord& record) { record.owner->OnColliderNotify(record); }

void CCollider::EnterScene() {
    m_flags |= FLAG_ENTERED_SCENE;
    if (m_entity->body)
        m_scene->AddBody(m_entity->body);
    Post(COLLIDER_NOTIFY_ENTER_SCENE);
}

void CCollider::LeaveScene() {
    // A locked scene cannot lose bodies now, so the request is kept as a flag and ProcessPending
    // makes the call again.
    if (m_scene->IsLocked()) {
        m_flags |= FLAG_PENDING_LEAVE_SCENE;
        m_scene->ScheduleCleanup(this);
        return;
    }
    m_flags |= FLAG_LEAVING_SCENE;
    m_flags &= ~FLAG_ENTERED_SCENE;
    // Out of the world: the broadphase drops its pairs, so every phantom
    // that saw the body hears of it while the flag says why.
    if (m_entity->body)
        m_scene->RemoveBody(m_entity->body);
    Post(COLLIDER_NOTIFY_LEAVE_SCENE);
    m_watchers.Clear();
    m_flags &= ~FLAG_LEAVING_SCENE;
}

// Does nothing when already awake, so repeated calls post a single notification. Sleep mirrors
// this.
void CCollider::Wake() {
    if (IsAwake())
        return;
    if (m_entity->body)
        m_entity->body->activate(true);
    m_scene->ScheduleAwake(this);
    m_flags |= FLAG_AWAKE;
    Post(COLLIDER_NOTIFY_WAKE);
    OnWoken();
}

void CCollider::Sleep() {
    if (!IsAwake())
        return;
    m_scene->ScheduleSleep(this);
    m_flags &= ~FLAG_AWAKE;
    Post(COLLIDER_NOTIFY_SLEEP);
    OnSlept();
}

void CCollider::Release() {
    if (m_scene->IsLocked()) {
        m_flags |= FLAG_PENDING_RELEASE;
        m_scene->ScheduleSleep(this);
        m_scene->ScheduleCleanup(this);
        return;
    }
    if (m_owner) {
        Post(COLLIDER_NOTIFY_RELEASE);
        // Queued records hold a pointer to this collider, so they are delivered before it is
        // deleted.
        m_scene->FlushOwner(m_owner);
    }
    MemDelete(this);
}

// Calls the owner directly, without the queue that Post uses.
void CCollider::OnBroadphaseBorder() {
    if (m_owner)
        m_owner->OnBroadphaseBorder(this);
}

// Each flag is cleared before its call, because the call sets it again if the scene is still
// locked. Release comes last since it may delete the collider, and nothing may touch a member
// after it.
void CCollider::ProcessPending() {
    if (m_flags & FLAG_PENDING_LEAVE_SCENE) {
        m_flags &= ~FLAG_PENDING_LEAVE_SCENE;
        LeaveScene();
    }
    if (m_flags & FLAG_PENDING_PHANTOM_REMOVE) {
        m_flags &= ~FLAG_PENDING_PHANTOM_REMOVE;
        DestroyVisibilityPhantom();
    }
    if (m_flags & FLAG_PENDING_RELEASE) {
        m_flags &= ~FLAG_PENDING_RELEASE;
        Release();
    }
}

// Gives the body the velocity that reaches the target in one step and returns true while such a
// drive is needed. It returns false when the body is close enough or has been placed directly.
bool CCollider::DrivePosition(const Coord3f& target) {
    btRigidBody* body = btRigidBody::upcast(m_entity->body);
    ASSERT(body);
    btTransform transform = body->getWorldTransform();
    const btVector3 delta = CollideBt(target) - transform.getOrigin();
    btVector3 velocity(0, 0, 0);
    bool driving = false;
    if (std::fabs(delta.x()) > DRIVE_CLOSE || std::fabs(delta.y()) > DRIVE_CLOSE || std::fabs(delta.z()) > DRIVE_CLOSE) {
        velocity = delta * DRIVE_RATE;
        if (velocity.length2() > DRIVE_SPEED_MAX_SQ) {
            transform.setOrigin(CollideBt(target));
            body->setWorldTransform(transform);
            // Without this, interpolation would start from the old place and smear the jump.
            body->setInterpolationWorldTransform(transform);
            velocity.setZero();
        } else {
            driving = true;
        }
    }
    if (DriveDiffers(velocity, body->getLinearVelocity())) {
        body->activate(true);
        body->setLinearVelocity(velocity);
    }
    return driving;
}

bool CCollider::DriveRotation(const Quaternion& target) {
    btRigidBody* body = btRigidBody::upcast(m_entity->body);
    ASSERT(body);
    const btQuaternion current = body->getWorldTransform().getRotation();
    // The rotation that takes the current orientation to the target in world axes, which is what
    // an angular velocity needs.
    btQuaternion r = btQuaternion(target.x, target.y, target.z, target.w) * current.inverse();
    r.normalize();
    btVector3 omega(0, 0, 0);
    bool driving = false;
    const btVector3 axis(r.x(), r.y(), r.z());
    if (axis.length2() > DRIVE_ROTATION_MIN_SQ) {
        const float w = std::fabs(r.w());
        // Rounding can push w past 1, where acos would give NaN.
        const float angle = w >= 1 ? 0 : 2 * std::acos(w);
        if (std::fabs(angle) >= DRIVE_ANGLE_MIN) {
            // A negative w means the turn is longer than half a circle, so the axis is flipped to
            // go the short way. For 330 degrees w is about -0.966, the angle comes out as 30
            // degrees, and the body turns 30 degrees backwards.
            omega = axis.normalized() * (r.w() < 0 ? -1.0f : 1.0f) * angle * DRIVE_RATE;
            driving = true;
        }
    }
    if (DriveDiffers(omega, body->getAngularVelocity())) {
        body->activate(true);
        body->setAngularVelocity(omega);
    }
    return driving;
}

// ---- Visibility ----

void CCollider::CreateVisibilityPhantom(uint32_t layerMask, const Coord3f& halfExtents) {
    ASSERT(m_entity->body);
    ASSERT(!m_phantom);
    const Coord3f centre = CollideCoord(m_entity->body->getWorldTransform().getOrigin());
    m_phantom = MemNew<CVisibilityPhantom>(MemCategoryGetCollide(), this, layerMask, halfExtents, centre);
    m_scene->AddPhantom(m_phantom->GetObject());
}

void CCollider::DestroyVisibilityPhantom() {
    ASSERT(m_phantom);
    // Marked at once even when the removal has to wait. The deferred call runs this method from
    // the top, so the mark is then made a second time.
    m_phantom->MarkDestroyed();
    if (m_scene->IsLocked()) {
        m_flags |= FLAG_PENDING_PHANTOM_REMOVE;
        m_scene->ScheduleCleanup(this);
        return;
    }
    m_scene->RemovePhantom(m_phantom->GetObject());
    MemDelete(m_phantom);
    m_phantom = nullptr;
}

void CCollider::UpdateVisibilityPhantom(const Coord3f& position, bool force) {
    if (!m_phantom)
        return;
    const Coord3f& at = m_phantom->GetCentre();
    const float dx = position.x - at.x, dy = position.y - at.y, dz = position.z - at.z;
    // Moving the phantom costs broadphase work, so small moves wait for each fourth step. A move
    // of 3 units (9) waits, while one of 4 (16) goes through at once.
    if (force || m_scene->GetStepCount() % 4 == 0 || dx * dx + dy * dy + dz * dz > 15.0f)
        m_phantom->SetPosition(position);
}

void CCollider::MarkVisibilityDirty() {
    m_flags |= FLAG_VISIBILITY_DIRTY;
    m_scene->ScheduleRefresh(this);
}

void CCollider::FlushVisibility() {
    if (!(m_flags & FLAG_VISIBILITY_DIRTY))
        return;
    ASSERT(m_phantom);
    m_flags &= ~FLAG_VISIBILITY_DIRTY;
    // Without a broadphase handle the phantom is not in the world, so overlaps it still holds are
    // out of date.
    if (!m_phantom->GetObject()->getBroadphaseHandle())
        m_phantom->RemoveAllOverlaps();
    TArray<CCollider*> removed, added;
    m_phantom->Flush(&removed, &added);
    if (!m_owner)
        return;
    // Removals come before additions, so a collider in both lists ends up with this phantom among
    // its watchers.
    for (CCollider* collider : removed) {
        collider->ForgetWatcher(m_phantom);
        Post(COLLIDER_NOTIFY_INVISIBLE, 0, nullptr, collider);
    }
    for (CCollider* collider : added) {
        collider->m_watchers.Add(m_phantom);
        Post(COLLIDER_NOTIFY_VISIBLE, 0, nullptr, collider);
    }
}

void CCollider::GetVisibleColliders(uint32_t kindMask, TArray<CCollider*>* out) const {
    if (!m_phantom)
        return;
    for (unsigned i = 0; i < m_phantom->GetSettledCount(); ++i) {
        CCollider* collider = m_phantom->GetSettled(i);
        // The kind is a bit number in the mask: kind 3 is tested with 8. Empty slots are skipped,
        // and matches are appended to whatever out already holds.
        if (collider && (kindMask & (1u << collider->GetKind())))
            out->Add(collider);
    }
}

void CCollider::ForgetWatcher(CVisibilityPhantom* phantom) {
    for (unsigned i = 0; i < m_watchers.Count(); ++i)
        if (m_watchers[i] == phantom) {
            // Removing shifts the later entries, so the loop ends here; one call takes out one
            // entry, and a phantom not in the list changes nothing.
            m_watchers.RemoveAt(i);
            return;
        }
}
