#pragma once
// Keyframed and dynamic agents. A keyframed agent is an object whose pose
// the server dictates (a moving platform, something on a rail): built in
// the world and revealed, it moves only by commands. A dynamic agent is a
// physical object the collision layer simulates: built outside the world,
// it enters by command, at rest, launched or riding on another agent (its
// support), whose recent positions it keeps for its listener.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Agent/AgPath.h"

class CAgentCommand;

// A keyframed agent's body.
class IAgentKeyframedCollider : public IAgentCollider {
public:
    // Places the body at once.
    virtual void SetPose(const SectionPoint& position, const Quaternion& rotation) = 0;
    // Moves the body to the pose over the time.
    virtual void MoveTo(const SectionPoint& position, const Quaternion& rotation, uint32_t durationMs) = 0;
    virtual void SetRotation(const Quaternion& rotation) = 0;
    virtual void SetShape(uint32_t first, uint32_t second) = 0;
    // A stop's motion state: where the sender saw the body.
    virtual void SetMotionState(const SectionPoint& position, const uint32_t quad[4]) = 0;
    // The bounding box and the height of the body's base (game units).
    virtual void GetBounds(float boxMin[3], float boxMax[3]) const = 0;
    virtual float GetBaseHeight() const = 0;
    // The current pose's rotation and the one it moves to.
    virtual Quaternion GetOrientation() const = 0;
    virtual Quaternion GetTargetOrientation() const = 0;
    virtual void GetVelocity(float out[3]) const = 0;

protected:
    ~IAgentKeyframedCollider() = default;
};

// What puts a dynamic body back as it was.
struct AgentDynamicState {
    SectionPoint position;
    SectionPoint point;  // the target or launch vector
    float quad[4];       // velocity and desired speed
    uint8_t mode;
};

class IAgentDynamicCollider : public IAgentCollider {
public:
    virtual void SetState(const AgentDynamicState& state) = 0;
    virtual void GetState(AgentDynamicState* out) const = 0;
    // Mode 0, 1 or 2 (thrown, walking, flying) toward the vector.
    virtual void Launch(uint32_t mode, const SectionPoint& vector, float value) = 0;
    // Places the body (riding on its support).
    virtual void MoveTo(const SectionPoint& position) = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void GetHeading(float out[3]) const = 0;
    virtual void GetSectionPoint(SectionPoint* out) const = 0;

protected:
    ~IAgentDynamicCollider() = default;
};

// Makes the bodies of the kinds; the thread's agent context holds one (set
// by the map's scene, a recording one in tests). Each returns null when it
// cannot make that body.
class IAgentColliderMaker {
public:
    virtual IAgentKeyframedCollider* CreateKeyframedFromModel(CAgent* owner, uint32_t colliderKind,
                                                              const char* modelFile, const uint32_t placement[4],
                                                              const uint32_t shape[2], float scale,
                                                              const uint32_t third[2]) = 0;
    // placement is null when the collider flags do not ask for it.
    virtual IAgentKeyframedCollider* CreateKeyframedFromShape(CAgent* owner, uint32_t colliderKind,
                                                              const uint32_t* placement, const uint32_t shape[2],
                                                              const uint32_t third[2]) = 0;
    virtual IAgentKeyframedCollider* CreateKeyframedSimple(CAgent* owner, uint32_t colliderKind,
                                                           const uint32_t placement[4], const uint32_t shape[2],
                                                           float radius, float height, const uint32_t third[2]) = 0;
    virtual IAgentDynamicCollider* CreateDynamic(CAgent* owner, const SectionPoint& position, float radius,
                                                 float parameter) = 0;

protected:
    ~IAgentColliderMaker() = default;
};

void AgentSetColliderMaker(IAgentColliderMaker* maker);
IAgentColliderMaker* AgentGetColliderMaker();

// A keyframed agent's listener: the common reports, then its own.
class IAgentKeyframedNotify : public IAgentNotify {
public:
    virtual void OnSegmentedMoveStarted(const CAgentCommand& move, uint32_t flags, const AgentBehavior& behavior) {
        (void)move, (void)flags, (void)behavior;
    }
    virtual void OnSegmentedMoveFinished(const CAgentCommand& move, uint32_t flags, const AgentBehavior& behavior) {
        (void)move, (void)flags, (void)behavior;
    }
    virtual void OnKeyframedMoveTo(const SectionPoint& position, const Coord3f& euler, uint32_t durationMs,
                                   uint32_t flags, const AgentBehavior& behavior) {
        (void)position, (void)euler, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnRotationSet(const Coord3f& euler, uint32_t flags, const AgentBehavior& behavior) {
        (void)euler, (void)flags, (void)behavior;
    }
    virtual void OnKeyframedShape(uint32_t first, uint32_t second, uint32_t flags, const AgentBehavior& behavior) {
        (void)first, (void)second, (void)flags, (void)behavior;
    }

protected:
    ~IAgentKeyframedNotify() = default;
};

// One sample of a dynamic agent's support.
struct AgentSupportSample {
    uint32_t timeMs;
    SectionPoint point;   // the support's section point as sampled
    float position[3];    // the support's position
};

// The collision layer's event for a dynamic body.
struct AgentDynamicEvent {
    float first[3];
    uint32_t value;
    float second[3];
    uint32_t values[2];
    // The other body's collider kind (0 character, 1 dynamic, 2 keyframed;
    // anything else: none) and its owner.
    uint32_t otherKind;
    CAgent* otherOwner;
};

// What a dynamic agent's listener hears of an event.
struct AgentDynamicReport {
    float first[3];
    uint32_t value;
    float second[3];
    uint32_t values[2];
    uint32_t otherAgentId;  // 0: none, or not visible in the world
    uint32_t sampleCount;
    const AgentSupportSample* samples;  // oldest first; live for the call only
};

class IAgentDynamicNotify : public IAgentNotify {
public:
    virtual void OnDynamicEvent(const AgentDynamicReport& report) { (void)report; }

protected:
    ~IAgentDynamicNotify() = default;
};

// What the kinds' creation hands the factory as creation data: the
// creating command's behaviour record.

class CAgentKeyframed final : public CAgentKind {
public:
    struct Desc {
        uint32_t agentType = 0;
        uint32_t ownerValue = 0;
        uint8_t agentFlags = 0;
        uint16_t colliderFlags = 0;
        uint32_t shape[2] = {};
        uint32_t placement[4] = {0, 0, 0, 0};
        uint32_t stored[2] = {};
        uint32_t third[2] = {};
        float height = 2.0f;
        float radius = 1.0f;
        const char* modelFile = nullptr;
        float scale = 1.0f;
    };
    // Null (logged) when the agent type has no factory or no body could be
    // made: nothing is left in the world then.
    static CAgentKeyframed* Create(CAgentWorld* world, uint32_t agentId, const Desc& desc, const void* createData);


    uint32_t GetCategory() const override { return AGENT_CATEGORY_KEYFRAMED; }
    CAgentKeyframed* AsKeyframed() override { return this; }
    void IssueDestroy(uint32_t flags) override;

    float GetHeight() const override { return m_height; }
    void GetVelocity(float out[3]) const override;
    void GetLocalFacing(float out[3]) const override;
    float GetLocalYaw() const override;
    void GetFacing(float out[3]) const override;
    float GetYaw() const override;
    uint32_t GetMedium() const override;
    void GetPosition(float out[3]) const override;
    void GetCentre(float out[3]) const override;

    // Own commands.
    void IssueSegmentedMove(const SectionPoint& from, const Quaternion& fromRotation, const SectionPoint& to,
                            const Quaternion& toRotation, uint32_t ticks, bool final, uint32_t flags,
                            const AgentBehavior* behavior);
    void IssueMoveTo(const SectionPoint& position, const Coord3f& euler, uint32_t durationMs, uint32_t flags,
                     const AgentBehavior* behavior);
    void IssueSetRotation(const Coord3f& euler, uint32_t flags, const AgentBehavior* behavior);
    void IssueSetShape(uint32_t first, uint32_t second, uint32_t flags, const AgentBehavior* behavior);

    const char* GetModelFile() const { return m_modelFile; }
    void GetStoredPair(uint32_t out[2]) const { out[0] = m_stored[0], out[1] = m_stored[1]; }
    Coord3f GetRotation() const;
    Coord3f GetTargetRotation() const;
    float GetScale() const { return m_scale; }
    uint16_t GetColliderFlags() const { return m_colliderFlags; }
    IAgentKeyframedCollider* GetBody() const { return m_body; }
    void AddVolume(const float boxMin[3], const float boxMax[3]);
    void RemoveVolume();

    // CAgent operations.
    void FinishDestroy() override;
    void OnMoveToEnded() override;
    void OnSegmentEnded() override;
    void ApplyStop(CAgentCommand* command) override;
    void BeginSegmentedMove(CAgentCommand* command) override;
    void EndSegmentedMove(CAgentCommand* command) override;
    void BeginKeyframedMoveTo(CAgentCommand* command) override;
    // Kinds 17, 30 and 31.
    void ApplySegment(CAgentCommand* command);
    void ApplySetRotation(CAgentCommand* command);
    void ApplyShape(CAgentCommand* command);

private:
    friend struct MemAccess;
    CAgentKeyframed(CAgentWorld* world, uint32_t agentId, const Desc& desc);
    ~CAgentKeyframed() override;
    IAgentKeyframedNotify* Notify() const { return static_cast<IAgentKeyframedNotify*>(GetNotify()); }
    // Radius (at least 8) and height (at least 16) from the body's bounds.
    void TakeBounds();

    float m_height;
    char* m_modelFile = nullptr;
    float m_scale;
    uint32_t m_stored[2];
    uint16_t m_colliderFlags;
    IAgentKeyframedCollider* m_body = nullptr;
};

class CAgentDynamic final : public CAgentKind {
public:
    // Null (logged) when the agent type has no factory or no body could be made.
    static CAgentDynamic* Create(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t ownerValue,
                                 uint8_t agentFlags, const SectionPoint& position, float radius,
                                 const void* createData);

    uint32_t GetCategory() const override { return AGENT_CATEGORY_DYNAMIC; }
    CAgentDynamic* AsDynamic() override { return this; }

    float GetHeight() const override { return 2.0f * GetRadius(); }
    void GetVelocity(float out[3]) const override;
    void GetLocalFacing(float out[3]) const override { GetFacing(out); }
    float GetLocalYaw() const override { return GetYaw(); }
    void GetFacing(float out[3]) const override;
    float GetYaw() const override;
    uint32_t GetMedium() const override;
    void GetPosition(float out[3]) const override;

    // Kind 39 made here: at rest or launched, or riding on a support.
    void IssueEnterWorld(uint32_t mode, const SectionPoint& vector, float value);
    void IssueEnterWorldAttached(uint32_t mode, uint32_t supportId, float value);
    void GetPositionOrZero(float out[3]) const;

    IAgent* GetSupport() const;
    uint32_t GetHistoryCount() const { return m_historyCount; }
    const AgentSupportSample& GetHistory(uint32_t index) const;
    IAgentDynamicCollider* GetBody() const { return m_body; }

    // CAgent operations.
    void FinishDestroy() override;
    void Advance(uint32_t dtMs) override;
    void NotifyDynamicEvent(const AgentDynamicEvent& event) override;
    void ApplyEnterWorld(CAgentCommand* command) override;

    static constexpr uint32_t HISTORY_INTERVAL_MS = 80;
    static constexpr uint32_t HISTORY_AGE_MS = 480;

private:
    friend struct MemAccess;
    CAgentDynamic(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t ownerValue, uint8_t agentFlags,
                  float radius);
    ~CAgentDynamic() override;
    IAgentDynamicNotify* Notify() const { return static_cast<IAgentDynamicNotify*>(GetNotify()); }
    void LeaveSupport();
    void PushSample(uint32_t timeMs, const SectionPoint& point, IAgent* support);
    void DropOldest();

    // The support, held weakly: it counts only while the world still holds
    // this very agent under the id. Its serial tells it from a later agent
    // of the same id, which may even sit at the same address.
    uint32_t m_supportId = 0;
    uint32_t m_supportSerial = 0;
    // With 40 ms steps at most seven samples are alive at once.
    static constexpr uint32_t HISTORY_SLOTS = 8;
    AgentSupportSample m_history[HISTORY_SLOTS] = {};
    uint32_t m_historyHead = 0;
    uint32_t m_historyCount = 0;
    IAgentDynamicCollider* m_body = nullptr;
};
