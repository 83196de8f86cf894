/*
 * Ties agents to colliders in the collision scene. The maker creates a body, passes it to the new
 * collider as its listener, then attaches the collider to the body. On release the body gives up
 * its collider, and the collider's release notice retires the body and finishes the agent's
 * destruction. The notice arrives inside the body's own method, so the body is not deleted there
 * but put on the maker's list, which FreeRetired empties later.
 */
#include "Engine/Agent/AgBodies.h"

#include <bit>
#include <cmath>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Map/Collide/CoDynamic.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoScene.h"

// What both body kinds share: the maker that frees them once retired.
class CAgentSceneBody {
public:
    explicit CAgentSceneBody(CAgentSceneBodies* maker) : m_maker(maker) {}
    // Virtual because FreeRetired deletes bodies through this base type.
    virtual ~CAgentSceneBody() = default;
    CAgentSceneBody(const CAgentSceneBody&) = delete;
    CAgentSceneBody& operator=(const CAgentSceneBody&) = delete;

protected:
    // The agent lets the body go: the collider is released through the
    // scene, which tells the body when it is gone (at once, or after the
    // scene's step).
    void ReleaseCollider(CCollider* collider, CAgent* owner) {
        // Set before the release, because the notice can arrive inside that call and OnGone
        // ignores it while there is no owner.
        m_owner = owner;
        // Read beforehand because the body may be retired during the release, and a callback that
        // creates another body would free it before the call returns.
        CAgentSceneBodies* maker = m_maker;
        collider->Release();
        // If the collider went at once, this deletes the body itself, so callers must not touch it
        // afterwards. Otherwise the body is not on the list yet and goes with a later FreeRetired.
        maker->FreeRetired();
    }
    // The collider is gone: the agent's destruction completes, and the
    // body waits to be freed.
    bool OnGone(const ColliderNotifyRecord& record) {
        if (record.kind != COLLIDER_NOTIFY_RELEASE || !m_owner)
            return false;
        // A repeated notice must not put the body on the list twice, as it would then be deleted
        // twice. It still returns true, so the caller treats it as handled.
        if (!m_retired) {
            m_retired = true;
            m_maker->Retire(this);
            m_owner->FinishDestroy();
        }
        return true;
    }
    bool IsReleased() const { return m_owner != nullptr; }

private:
    CAgentSceneBodies* m_maker;
    // Also serves as the mark that the agent has let go, which IsReleased tests.
    CAgent* m_owner = nullptr;  // set once released
    bool m_retired = false;
};

namespace {

// The placement's first three values are the position's floats, the
// fourth its section word.
Coord3f PlacementPosition(const uint32_t* placement) {
    // With no placement the body starts at the origin.
    if (!placement)
        return {0, 0, 0};
    const Coord3f at = {std::bit_cast<float>(placement[0]), std::bit_cast<float>(placement[1]),
                        std::bit_cast<float>(placement[2])};
    // One bad value discards the whole position: (5, NaN, 2) becomes the origin, not (5, 0, 2).
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) ? at : Coord3f{0, 0, 0};
}

// The collider is released through the scene; it tells this owner when
// it is gone, and the agent's destruction completes then.
class CKeyframedBody final : public CAgentSceneBody, public IAgentKeyframedCollider, public IColliderNotify {
public:
    // The agent is kept apart from the base class's owner, which stays null until release, because
    // move notices need it while the body is in use. The position is what GetPosition reports when
    // no collider is attached.
    CKeyframedBody(CAgentSceneBodies* maker, CAgent* agent, float radius, float height, const Coord3f& position)
        : CAgentSceneBody(maker), m_agent(agent), m_radius(radius), m_height(height), m_position(position) {}
    void Attach(CColliderKeyframed* collider) { m_collider = collider; }

    void Release(CAgent* owner) override {
        CColliderKeyframed* collider = m_collider;
        // Cleared first, so anything called back during the release finds no collider and the
        // body's other methods leave it alone. Release needs an attached collider, so it can be
        // called once.
        m_collider = nullptr;
        ReleaseCollider(collider, owner);
    }
    void OnColliderNotify(const ColliderNotifyRecord& record) override {
        // After release the agent is being destroyed, so late notices about its moves are dropped.
        if (OnGone(record) || IsReleased())
            return;
        // The end of a move to a pose or of a rail ends the agent's move.
        if (record.kind == COLLIDER_NOTIFY_RAIL_STOPPED)
            m_agent->OnMoveToEnded();
        else if (record.kind == COLLIDER_NOTIFY_RAIL_FINISHED)
            m_agent->OnSegmentEnded();
    }
    // The box is ignored: a keyframed collider enters the scene when it is made and does not wait
    // for the agent to enter the world.
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override {
        // Once released, this falls back to the position the body was created at, not the last one
        // it reached.
        const Coord3f at = m_collider ? m_collider->GetPosition() : m_position;
        out[0] = at.x, out[1] = at.y, out[2] = at.z;
    }
    void SetPose(const SectionPoint& position, const Quaternion& rotation) override {
        // A pose set directly leaves nothing to turn towards, so the current and target rotations
        // become equal.
        m_orientation = m_target = rotation;
        if (m_collider)
            m_collider->SetPose({position.x, position.y, position.z}, rotation);
    }
    void MoveTo(const SectionPoint& position, const Quaternion& rotation, uint32_t durationMs) override {
        // Only the target changes. GetOrientation keeps giving the rotation of the last SetPose,
        // while GetTargetOrientation gives the one the move ends with.
        m_target = rotation;
        if (m_collider)
            m_collider->MoveTo({position.x, position.y, position.z}, rotation, durationMs);
    }
    void SetRotation(const Quaternion& rotation) override {
        float at[3];
        GetPosition(at);
        // Reuses the current position, so only the rotation changes. The section can be 0 because
        // SetPose reads just x, y and z.
        SetPose({at[0], at[1], at[2], 0}, rotation);
    }
    void SetShape(uint32_t, uint32_t) override {}
    void SetMotionState(const SectionPoint& position, const uint32_t[4]) override {
        // Only the position is taken from the motion state; the current rotation is applied again
        // and becomes the target as well.
        SetPose(position, m_orientation);
    }
    void GetBounds(float boxMin[3], float boxMax[3]) const override {
        float at[3];
        GetPosition(at);
        // Larger z is lower: the body stands on its base and reaches up.
        boxMin[0] = at[0] - m_radius, boxMax[0] = at[0] + m_radius;
        boxMin[1] = at[1] - m_radius, boxMax[1] = at[1] + m_radius;
        // With z at 10 and a height of 2, the box runs from 8 at the top to 10 at the base.
        boxMin[2] = at[2] - m_height, boxMax[2] = at[2];
    }
    float GetBaseHeight() const override {
        float at[3];
        GetPosition(at);
        // For that same body this gives 8, equal to the box's minimum z.
        return at[2] - m_height;
    }
    Quaternion GetOrientation() const override { return m_orientation; }
    Quaternion GetTargetOrientation() const override { return m_target; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }

private:
    CColliderKeyframed* m_collider = nullptr;
    CAgent* m_agent;
    float m_radius;
    float m_height;
    Coord3f m_position;
    Quaternion m_orientation = {0, 0, 0, 1};
    Quaternion m_target = {0, 0, 0, 1};
};

// The body of a dynamic agent. Its collider starts outside the scene and goes in and out with the
// agent's query box, and without a collider its setters do nothing and its getters give zeros.
class CDynamicBody final : public CAgentSceneBody, public IAgentDynamicCollider, public IColliderNotify {
public:
    explicit CDynamicBody(CAgentSceneBodies* maker) : CAgentSceneBody(maker) {}
    void Attach(CColliderDynamic* collider) { m_collider = collider; }

    void Release(CAgent* owner) override {
        CColliderDynamic* collider = m_collider;
        m_collider = nullptr;
        ReleaseCollider(collider, owner);
    }
    // Only the release notice matters here; OnGone ignores the other kinds.
    void OnColliderNotify(const ColliderNotifyRecord& record) override { (void)OnGone(record); }
    // The size and mask are unused: the call itself is the signal to enter the scene.
    // CAgent::EnterWorld skips it for a box with a zero side, and the collider then stays out.
    void SetQueryBox(const float[3], uint32_t) override {
        if (m_collider && !m_collider->IsInScene())
            m_collider->EnterScene();
    }
    void RemoveQueryBox() override {
        // The check makes this harmless for an agent that left without its collider ever having
        // entered.
        if (m_collider && m_collider->IsInScene())
            m_collider->LeaveScene();
    }
    void GetPosition(float out[3]) const override {
        const Coord3f at = m_collider ? m_collider->GetWorldPosition() : Coord3f{0, 0, 0};
        out[0] = at.x, out[1] = at.y, out[2] = at.z;
    }
    void SetState(const AgentDynamicState& state) override {
        if (!m_collider)
            return;
        ColliderDynamicState restored = {};
        restored.position = state.position;
        restored.target = state.point;
        // The first three quad values carry the velocity and the fourth the desired speed.
        // GetState packs them the same way, so a saved state can be restored; change both
        // together.
        restored.velocity = {state.quad[0], state.quad[1], state.quad[2]};
        restored.desiredSpeed = state.quad[3];
        restored.mode = state.mode;
        m_collider->RestoreState(restored);
    }
    void GetState(AgentDynamicState* out) const override {
        *out = {};
        // The output is already zeroed, so a caller gets an empty state and not stale values.
        if (!m_collider)
            return;
        const ColliderDynamicState state = m_collider->GetState();
        out->position = state.position;
        out->point = state.target;
        out->quad[0] = state.velocity.x, out->quad[1] = state.velocity.y, out->quad[2] = state.velocity.z;
        out->quad[3] = state.desiredSpeed;
        out->mode = state.mode;
    }
    void Launch(uint32_t mode, const SectionPoint& vector, float value) override {
        if (!m_collider)
            return;
        // Picks the collider's motion by mode; a mode that is none of the three leaves the motion
        // as it was.
        if (mode == COLLIDER_DYNAMIC_THROWN)
            m_collider->ThrowAt(vector, value);
        else if (mode == COLLIDER_DYNAMIC_WALKING)
            m_collider->WalkTo(vector, value);
        else if (mode == COLLIDER_DYNAMIC_FLYING)
            m_collider->FlyTo(vector, value);
    }
    // Sets the position directly, unlike the keyframed MoveTo, which takes a duration.
    void MoveTo(const SectionPoint& position) override {
        if (m_collider)
            m_collider->SetPosition(position);
    }
    void GetVelocity(float out[3]) const override {
        const Coord3f v = m_collider ? m_collider->GetVelocity() : Coord3f{0, 0, 0};
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    }
    // The heading is the plain velocity, not scaled to length one: a velocity of (3, 0, 4) is
    // returned as is, with length 5, and a resting body gives zeros.
    void GetHeading(float out[3]) const override { GetVelocity(out); }
    void GetSectionPoint(SectionPoint* out) const override {
        float at[3];
        GetPosition(at);
        *out = {at[0], at[1], at[2], 0};
    }

private:
    CColliderDynamic* m_collider = nullptr;
};

}  // namespace

// Frees what is still on the list. Bodies keep a pointer to the maker and use it when their
// collider goes, so the maker has to outlive them.
CAgentSceneBodies::~CAgentSceneBodies() { FreeRetired(); }

// A scene set on the maker wins; otherwise the current one is looked up on each call, so it is not
// held between calls.
CCollideScene* CAgentSceneBodies::Scene() const { return m_scene ? m_scene : CollideGetScene(); }

// Runs on each release and before each creation, so retired bodies do not pile up. It must not be
// called where a retired body's method still has to use its own members.
void CAgentSceneBodies::FreeRetired() {
    for (CAgentSceneBody* body : m_retired)
        MemDelete(body);
    m_retired.Clear();
}

IAgentKeyframedCollider* CAgentSceneBodies::MakePrimitive(CAgent* owner, uint32_t colliderKind,
                                                          const uint32_t* placement, float radius, float height) {
    FreeRetired();
    CCollideScene* scene = Scene();
    // Written as a negated comparison so that NaN fails too; the finite checks then turn away
    // infinity. The null result is a valid collider argument for FinishConstruction.
    if (!scene || !(radius > 0.0f) || !(height > 0.0f) || !std::isfinite(radius) || !std::isfinite(height))
        return nullptr;
    const Coord3f at = PlacementPosition(placement);
    auto* body = MemNew<CKeyframedBody>(AgentMemCategory(), this, owner, radius, height, at);
    // Kind bits 0-1: movable and the second primitive layer; bit 2 (from
    // collider flag 0x40) a box.
    const uint32_t flags = (colliderKind & 0x3u) | ((colliderKind & 0x4u) ? 0x4u : 0u) | 0x1u;
    // Bit 0 is set whatever the kind and bits above 2 are dropped: kind 2 gives flags 3, and kind
    // 4 gives 5.
    CColliderKeyframed* collider =
        CColliderKeyframed::CreatePrimitive(scene, at, {0, 0, 0, 1}, flags, 0, radius, height, body);
    if (!collider) {
        // Deleted directly and not retired, since without a collider no release notice will come.
        MemDelete(body);
        return nullptr;
    }
    // Attached before entering the scene, so a notice raised by the entry finds a body that knows
    // its collider.
    body->Attach(collider);
    collider->EnterScene();
    return body;
}

IAgentKeyframedCollider* CAgentSceneBodies::CreateKeyframedFromModel(CAgent*, uint32_t, const char*,
                                                                     const uint32_t[4], const uint32_t[2], float,
                                                                     const uint32_t[2]) {
    return nullptr;
}

IAgentKeyframedCollider* CAgentSceneBodies::CreateKeyframedFromShape(CAgent* owner, uint32_t colliderKind,
                                                                     const uint32_t* placement,
                                                                     const uint32_t shape[2], const uint32_t[2]) {
    // The two shape words hold the bits of floats, radius first and then height, and MakePrimitive
    // checks both.
    return MakePrimitive(owner, colliderKind, placement, std::bit_cast<float>(shape[0]),
                         std::bit_cast<float>(shape[1]));
}

IAgentKeyframedCollider* CAgentSceneBodies::CreateKeyframedSimple(CAgent* owner, uint32_t colliderKind,
                                                                  const uint32_t placement[4], const uint32_t[2],
                                                                  float radius, float height, const uint32_t[2]) {
    return MakePrimitive(owner, colliderKind, placement, radius, height);
}

IAgentDynamicCollider* CAgentSceneBodies::CreateDynamic(CAgent* owner, const SectionPoint& position, float radius,
                                                        float parameter) {
    (void)owner;
    FreeRetired();
    CCollideScene* scene = Scene();
    if (!scene)
        return nullptr;
    auto* body = MemNew<CDynamicBody>(AgentMemCategory(), this);
    CColliderDynamic* collider = CColliderDynamic::Create(scene, position, body, radius, parameter);
    if (!collider) {
        MemDelete(body);
        return nullptr;
    }
    body->Attach(collider);
    // The collider is left outside the scene here; the agent's entry into the world puts it in
    // through SetQueryBox.
    return body;
}
