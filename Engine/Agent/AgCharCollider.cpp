/*
 * Adapts one agent's movement requests to a scene collider that does the walking. Positions,
 * facing and velocity are read straight from that collider, so the adapter keeps no copy that
 * could go stale. Path queries share one straight sweep, and its result code tells a full, partial
 * or blocked way apart. Destruction has two stages: Release asks the collider to go, and the
 * scene's notice then retires the adapter with its maker and finishes the agent. Retired adapters
 * stay allocated until the maker creates another or is destroyed.
 */
#include "Engine/Agent/AgCharCollider.h"

#include <cmath>
#include <utility>

#include "Core/Platform/Common/MemNew.h"

namespace {

CollidePoint ToCollidePoint(const AgentCharPoint& point) {
    return {point.position[0], point.position[1], point.position[2], point.section};
}

}  // namespace

// The adapter is made first because the collider takes it as its notify target. If the scene
// yields no collider, the adapter is deleted here and never reaches the maker's retired list.
CAgentCharCollider* CAgentCharCollider::Create(CCollideScene* scene, const AgentCharControllerSetup& setup,
                                               CAgentCharColliderMaker* maker) {
    auto* adapter = MemNew<CAgentCharCollider>(AgentMemCategory());
    adapter->m_maker = maker;
    adapter->m_collider = CColliderChar::Create(scene, 0, ToCollidePoint(setup.position), setup.height, setup.radius,
                                                setup.slopeDegrees, adapter);
    if (!adapter->m_collider) {
        MemDelete(adapter);
        return nullptr;
    }
    adapter->m_collider->EnterScene();
    return adapter;
}

void CAgentCharCollider::Release(CAgent* owner) {
    // Both fields must be set before the collider is released. The notice may arrive inside that
    // call, and OnColliderNotify ignores it while m_releasing is null.
    m_releasing = owner;
    m_queryBox = false;
    // The scene's release notice comes at once, or after the step.
    m_collider->Release();
}

void CAgentCharCollider::OnColliderNotify(const ColliderNotifyRecord& record) {
    if (record.kind != COLLIDER_NOTIFY_RELEASE || !m_releasing)
        return;
    // Clearing m_releasing makes a second release notice do nothing, so the adapter cannot be
    // retired twice and later freed twice. Retiring only queues it, so this object is still alive
    // while its own callback runs.
    CAgent* owner = std::exchange(m_releasing, nullptr);
    m_maker->Retire(this);
    owner->FinishDestroy();
}

// Casts from the raised feet to the raised target. With radius 0.5 and a target 10 away, a hit at
// fraction 0.3 leaves 3.0 of way and gives PARTIAL; a hit at 0.04 leaves 0.4 and gives BLOCKED.
// The output point is written only for FOUND and PARTIAL.
uint32_t CAgentCharCollider::Sweep(const SectionPoint& target, SectionPoint* at) const {
    // A target with a section is brought into world space first, since the feet position it is
    // compared with is in world space. Results therefore carry section 0.
    const CollidePoint world = target.section ? m_collider->GetScene()->SectionPointToWorld(target) : target;
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
        return AGENT_PATH_RESULT_NONE;
    // Up is toward smaller z.
    const float lift = m_collider->GetRadius();
    const Coord3f feet = m_collider->GetFeetPosition();
    const Coord3f from = {feet.x, feet.y, feet.z - lift};
    const Coord3f to = {world.x, world.y, world.z - lift};
    CollideHit hit;
    if (!m_collider->CastShape(from, to, &hit)) {
        *at = {world.x, world.y, world.z, 0};
        return AGENT_PATH_RESULT_FOUND;
    }
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Less than a radius of way before the obstacle is no way at all.
    if (!(hit.fraction * length > lift))
        return AGENT_PATH_RESULT_BLOCKED;
    *at = {from.x + dx * hit.fraction, from.y + dy * hit.fraction, from.z + dz * hit.fraction + lift, 0};
    // The lift was added back to z above, so the caller gets a feet position and not the raised
    // one.
    return AGENT_PATH_RESULT_PARTIAL;
}

uint32_t CAgentCharCollider::FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings,
                                      uint32_t mode, TArray<SectionPoint>* out, bool* incomplete) {
    (void)settings, (void)mode;
    SectionPoint at;
    const uint32_t result = Sweep(target, &at);
    *incomplete = result != AGENT_PATH_RESULT_FOUND;
    // Only these two results have filled the point. For BLOCKED and NONE the list stays as the
    // caller passed it, and incomplete is true.
    if (result == AGENT_PATH_RESULT_FOUND || result == AGENT_PATH_RESULT_PARTIAL)
        out->Add(at);
    return result;
}

uint32_t CAgentCharCollider::TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings,
                                      uint32_t mode) {
    (void)settings, (void)mode;
    SectionPoint at;
    return Sweep(target, &at);
}

void CAgentCharCollider::SetQueryBox(const float size[3], uint32_t collisionMask) {
    (void)size, (void)collisionMask;
    m_queryBox = true;
}

void CAgentCharCollider::GetPosition(float out[3]) const {
    const Coord3f feet = m_collider->GetFeetPosition();
    out[0] = feet.x;
    out[1] = feet.y;
    out[2] = feet.z;
}

void CAgentCharCollider::SetFacing(const float facing[3]) {
    m_collider->SetFacing({facing[0], facing[1], facing[2]});
}

void CAgentCharCollider::GetFacing(float out[3]) const {
    const Coord3f facing = m_collider->GetFacing();
    out[0] = facing.x;
    out[1] = facing.y;
    out[2] = facing.z;
}

void CAgentCharCollider::Place(const AgentCharPoint& point, uint32_t tick) {
    (void)tick;
    m_collider->Teleport(ToCollidePoint(point));
}

float CAgentCharCollider::MoveDirection(const float direction[3], float distance, uint32_t mode) {
    (void)mode;
    // The move's end time stops the walk: all of it is still to go.
    m_collider->Move({direction[0], direction[1], direction[2]});
    return distance;
}

void CAgentCharCollider::MoveToPoint(const AgentCharPoint& point, uint32_t mode) {
    (void)mode;
    m_collider->MoveToPoint(ToCollidePoint(point));
}

void CAgentCharCollider::FollowPath(const SectionPoint* points, uint32_t count) {
    // An empty path leaves the current movement alone; it does not stop the character.
    if (count)
        m_collider->MoveToPoint(points[count - 1]);
}

void CAgentCharCollider::JumpTo(const float target[3], const AgentCharJumpOptions* options) {
    // Without the arc's values the collider has nothing to aim with: a plain jump.
    if (!options) {
        m_collider->Jump();
        return;
    }
    const CharJumpTarget aim = {{target[0], target[1], target[2]}, options->speed, options->apex, options->mode};
    m_collider->JumpWithVector({options->vector[0], options->vector[1], options->vector[2]}, &aim);
}

void CAgentCharCollider::GetReportState(AgentCharReportState* out) const {
    const CharCompactState compact = m_collider->GetCompactState();
    out->position[0] = compact.position.x;
    out->position[1] = compact.position.y;
    out->position[2] = compact.position.z;
    out->section = compact.section;
    out->motionFlags = compact.support;
    out->state = compact.state;
}

void CAgentCharCollider::GetVelocity(float out[3]) const {
    const Coord3f velocity = m_collider->GetVelocity();
    out[0] = velocity.x;
    out[1] = velocity.y;
    out[2] = velocity.z;
}

void CAgentCharCollider::SetSpeed(float speed) {
    // Zero, negative and NaN speeds fail this test and keep the walk speed already set.
    if (speed > 0.0f)
        m_collider->SetWalkSpeed(speed);
}

void CAgentCharCollider::Teleport(const AgentCharPoint& point) { m_collider->Teleport(ToCollidePoint(point)); }

CAgentCharColliderMaker::~CAgentCharColliderMaker() { FreeRetired(); }

void CAgentCharColliderMaker::FreeRetired() {
    for (CAgentCharCollider* adapter : m_retired)
        MemDelete(adapter);
    m_retired.Clear();
}

IAgentCharController* CAgentCharColliderMaker::Create(CAgentChar* agent, const AgentCharControllerSetup& setup) {
    (void)agent;
    // This runs before the new collider exists, so the list holds only adapters whose release
    // notice has already come.
    FreeRetired();
    return CAgentCharCollider::Create(m_scene, setup, this);
}
