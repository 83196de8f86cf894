#pragma once
// A character's controller on the map's collision scene: the scene's
// character collider walks the character, and this adapter turns the
// agent's requests into its calls. The collider's release ends, through the
// scene's release notice, in the agent's FinishDestroy. The collider may
// still write to its owner while it goes, so the maker frees adapters only
// after their release, when it makes the next one or goes itself.

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Map/Collide/CoChar.h"

class CAgentCharColliderMaker;

class CAgentCharCollider final : public IAgentCharController, public IColliderNotify {
public:
    // Null when the scene refuses the position.
    static CAgentCharCollider* Create(CCollideScene* scene, const AgentCharControllerSetup& setup,
                                      CAgentCharColliderMaker* maker);

    CColliderChar* GetCollider() const { return m_collider; }
    bool HasQueryBox() const { return m_queryBox; }

    // IAgentCollider
    void Release(CAgent* owner) override;
    void SetQueryBox(const float size[3], uint32_t collisionMask) override;
    void RemoveQueryBox() override { m_queryBox = false; }
    void GetPosition(float out[3]) const override;

    // IAgentCharController
    void SetUpDone() override {}
    void SetFacing(const float facing[3]) override;
    void GetFacing(float out[3]) const override;
    void Place(const AgentCharPoint& point, uint32_t tick) override;
    void Synchronize() override {}
    float MoveDirection(const float direction[3], float distance, uint32_t mode) override;
    void MoveToPoint(const AgentCharPoint& point, uint32_t mode) override;
    // The collider walks straight to a point: a path is walked to its last.
    void FollowPath(const SectionPoint* points, uint32_t count) override;
    void JumpTo(const float target[3], const AgentCharJumpOptions* options) override;
    void GetReportState(AgentCharReportState* out) const override;
    void Stop() override { m_collider->Stop(); }
    void SetTick(uint32_t tick) override { (void)tick; }
    bool IsMoving() const override { return !m_collider->IsIdle(); }
    bool IsUnsupported() const override { return m_collider->GetUnsupportedSteps() > 0; }
    bool IsStanding() const override { return m_collider->IsIdle(); }
    uint32_t GetState() const override { return m_collider->GetMovementState(); }
    void GetVelocity(float out[3]) const override;
    void SetSpeed(float speed) override;
    void Teleport(const AgentCharPoint& point) override;
    bool CanJump() const override { return m_collider->CanJump(); }
    void Jump() override { m_collider->Jump(); }
    void SetInVolume(bool inside) override { (void)inside; }
    void SetFlag13(bool on) override { (void)on; }
    void SetImpulse(float speed, const float* motion) override { (void)speed, (void)motion; }
    // The collider's search is a straight one: its capsule, raised by its
    // radius to clear the ground it stands on, is swept toward the target
    // through the static world. A clear sweep is the whole path; a sweep
    // that stops is a partial path to where it stopped, or blocked when it
    // cannot set out. The mode and the settings do not change a straight
    // search.
    uint32_t FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode,
                      TArray<SectionPoint>* out, bool* incomplete) override;
    uint32_t TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode) override;

    // IColliderNotify
    void OnColliderNotify(const ColliderNotifyRecord& record) override;

private:
    friend struct MemAccess;
    friend class CAgentCharColliderMaker;
    CAgentCharCollider() = default;
    ~CAgentCharCollider() = default;
    // The straight sweep toward the target; at: where the feet stop.
    uint32_t Sweep(const SectionPoint& target, SectionPoint* at) const;

    CAgentCharColliderMaker* m_maker = nullptr;
    CColliderChar* m_collider = nullptr;
    CAgent* m_releasing = nullptr;
    bool m_queryBox = false;
};

// Makes scene colliders for the characters of one world.
class CAgentCharColliderMaker final : public IAgentCharControllerMaker {
public:
    explicit CAgentCharColliderMaker(CCollideScene* scene) : m_scene(scene) {}
    ~CAgentCharColliderMaker();
    CAgentCharColliderMaker(const CAgentCharColliderMaker&) = delete;
    CAgentCharColliderMaker& operator=(const CAgentCharColliderMaker&) = delete;
    IAgentCharController* Create(CAgentChar* agent, const AgentCharControllerSetup& setup) override;
    // An adapter whose collider has been released.
    void Retire(CAgentCharCollider* adapter) { m_retired.Add(adapter); }

private:
    void FreeRetired();
    CCollideScene* m_scene;
    TArray<CAgentCharCollider*> m_retired;
};
