#pragma once
// The base of every collider: its body, scene membership, waking and
// sleeping, the owner's notifications (queued while the world steps) and
// the steering of its body toward target poses. Leaving, release and
// phantom removal asked for while the scene steps are carried out after the
// step, in that order. Included by CoScene.h.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoTransform.h"
#include "Engine/Map/Collide/CoTypes.h"

class CCollider;
class CCollideScene;
class CVisibilityPhantom;
class btCollisionObject;
struct CCollideEntity;
struct CollideGeometry;

// Owner notification kinds.
enum ColliderNotifyKind : uint32_t {
    COLLIDER_NOTIFY_RELEASE = 0,
    COLLIDER_NOTIFY_ENTER_SCENE = 1,
    COLLIDER_NOTIFY_LEAVE_SCENE = 2,
    COLLIDER_NOTIFY_WAKE = 3,
    COLLIDER_NOTIFY_VISIBLE = 6,
    COLLIDER_NOTIFY_INVISIBLE = 7,
    COLLIDER_NOTIFY_VALUE = 9,
    COLLIDER_NOTIFY_SLEEP = 13,
    COLLIDER_NOTIFY_HIT = 14,
};

// Collider kinds (bits of the kind masks of box searches).
enum ColliderKind : uint32_t {
    COLLIDER_TYPE_CHAR = 0,
    COLLIDER_TYPE_DYNAMIC = 1,
    COLLIDER_TYPE_KEYFRAMED = 2,
};

// What the owner hears. The collider is null once it is gone.
struct ColliderNotifyRecord {
    uint32_t kind;
    class IColliderNotify* owner;
    CCollider* collider;
    CCollider* other;    // the collider seen or no longer seen
    uint32_t value;
    CollideHit hit;      // a copy, for hits
};

class IColliderNotify {
public:
    virtual void OnColliderNotify(const ColliderNotifyRecord& record) = 0;
    // Called at once, never queued: the body left the world's extent.
    virtual void OnBroadphaseBorder(CCollider* collider) { (void)collider; }
    // Called at once after a character's step changed its state, support,
    // position or direction.
    virtual void OnColliderChanged(CCollider* collider) { (void)collider; }
    // A character carried by another (a rider on a mount, say): the
    // carrier, asked at the start of every step, or null; and where on it
    // the character sits (game units, in the carrier's heading).
    virtual class ICharCarrier* GetCarrier(CCollider* collider) {
        (void)collider;
        return nullptr;
    }
    virtual Coord3f GetCarrierOffset(CCollider* collider) {
        (void)collider;
        return {0, 0, 0};
    }
    // A character stood on a surface of another token, or on one with a
    // detail token (its sound); both from the map's surface data.
    virtual void OnSurfaceTokenChanged(CCollider* collider, uint64_t token) {
        (void)collider;
        (void)token;
    }
    virtual void OnSurfaceDetail(CCollider* collider, uint64_t detail) {
        (void)collider;
        (void)detail;
    }
    // The owner's checks of a character's restore (the distance it moves,
    // game units, and how many steps old the snapshot is) and teleport;
    // refused, the character stays where it was.
    virtual bool AcceptRestore(CCollider* collider, float distance, uint32_t stepsAgo) {
        (void)collider;
        (void)distance;
        (void)stepsAgo;
        return true;
    }
    virtual bool AcceptTeleport(CCollider* collider, float distance) {
        (void)collider;
        (void)distance;
        return true;
    }

protected:
    ~IColliderNotify() = default;
};

class CCollider {
public:
    static constexpr uint32_t FLAG_AWAKE = 0x01;
    static constexpr uint32_t FLAG_ENTERED_SCENE = 0x02;
    static constexpr uint32_t FLAG_LEAVING_SCENE = 0x04;
    static constexpr uint32_t FLAG_PENDING_RELEASE = 0x08;
    static constexpr uint32_t FLAG_PENDING_PHANTOM_REMOVE = 0x10;
    static constexpr uint32_t FLAG_PENDING_LEAVE_SCENE = 0x20;
    static constexpr uint32_t FLAG_VISIBILITY_DIRTY = 0x40;

    CCollider(uint32_t kind, CCollideScene* scene, IColliderNotify* owner);
    virtual ~CCollider();
    CCollider(const CCollider&) = delete;
    CCollider& operator=(const CCollider&) = delete;

    // The body that stands for the collider, on a layer of 1 to 10; it
    // enters the world with the collider and leaves with it. Not owned.
    void SetBody(btCollisionObject* body, uint32_t layer);
    // Out of the world and forgotten: the class that owns the body calls it
    // before the body goes.
    void ClearBody();
    btCollisionObject* GetBody() const;
    uint32_t GetCollisionLayer() const;

    void EnterScene();
    // After the step when the scene is stepping.
    void LeaveScene();
    void Wake();
    void Sleep();
    // Ends the collider's life (after the step when the scene is stepping);
    // the owner hears kind 0 after everything still queued for it.
    void Release();
    // The scene's last call before it detaches every collider.
    virtual void Shutdown() {
        if (IsInScene())
            LeaveScene();
    }
    // One fixed step; time is the world's time at the step's start.
    virtual void Step(float time, uint32_t step) = 0;
    // A dynamic collider's body touched something.
    virtual void OnContact(const CollideHit& hit) { (void)hit; }
    // The body left the world's extent: the owner hears at once.
    void OnBroadphaseBorder();
    // Keyframed colliders that carry others step first.
    virtual bool IsMovingPlatform() const { return false; }
    // Riders: the platform this collider rides on was placed directly (the
    // rider keeps its place on it), or is going away.
    virtual void PlatformMoved() {}
    virtual void PlatformDetached() {}
    // The platform this collider rides on woke (the rider wakes with it) or
    // went to sleep (the rider may sleep too once nothing else keeps it up).
    virtual void PlatformActivated(CCollider* platform) {
        (void)platform;
        Wake();
    }
    virtual void RefreshDeactivation() {}
    // What hits on the body report: the mesh geometry in its state, and the
    // object's id.
    void SetBodyGeometry(const CollideGeometry* geometry, uint64_t sequence, uint64_t objectId);
    // The body's debug colour (0xAARRGGBB), as the static models carry theirs.
    void SetBodyColour(uint32_t colour);
    // The scene's cleanup pass: leave, phantom removal, release.
    void ProcessPending();

    // Steering (physics units): velocities that take the body to the
    // target in one step; false once there (or placed there directly when
    // the target is too far for a step at 32 units a second).
    bool DrivePosition(const Coord3f& target);
    bool DriveRotation(const Quaternion& target);

    bool IsInScene() const { return m_flags & FLAG_ENTERED_SCENE; }
    bool IsAwake() const { return m_flags & FLAG_AWAKE; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetKind() const { return m_kind; }
    CCollideScene* GetScene() const { return m_scene; }
    IColliderNotify* GetOwner() const { return m_owner; }

    // ---- Visibility ----
    // A box of half extents (physics units) around the body that keeps the
    // colliders on the mask's layers overlapping it; the owner hears kind 6
    // for each collider that comes into it and 7 for each that goes.
    void CreateVisibilityPhantom(uint32_t layerMask, const Coord3f& halfExtents);
    void DestroyVisibilityPhantom();
    CVisibilityPhantom* GetVisibilityPhantom() const { return m_phantom; }
    // Moves the box when forced, every fourth step, or past sqrt(15) units.
    void UpdateVisibilityPhantom(const Coord3f& position, bool force);
    void MarkVisibilityDirty();
    // The scene's refresh pass: applies the phantom's pending changes.
    void FlushVisibility();
    // The colliders the phantom holds, of the mask's kinds.
    void GetVisibleColliders(uint32_t kindMask, TArray<CCollider*>* out) const;
    // A phantom that sees this collider stopped seeing it.
    void ForgetWatcher(CVisibilityPhantom* phantom);

    // Posts a notification to the owner (queued while the world steps).
    void Post(uint32_t kind, uint32_t value = 0, const CollideHit* hit = nullptr, CCollider* other = nullptr);
    static void Deliver(const ColliderNotifyRecord& record);

protected:
    // After Wake and Sleep changed the collider's state.
    virtual void OnWoken() {}
    virtual void OnSlept() {}

    uint32_t m_flags = 0;

private:
    uint32_t m_kind;
    CCollideScene* m_scene;
    IColliderNotify* m_owner;
    CCollideEntity* m_entity;
    CVisibilityPhantom* m_phantom = nullptr;
    TArray<CVisibilityPhantom*> m_watchers;  // the phantoms that see this collider
};
