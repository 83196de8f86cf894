#pragma once
// The engine side of every agent: identity, category, life-cycle flags, the
// collider, the command slot and pending commands, and the game layer's
// listener, which hears everything that happens to the agent. The concrete
// kinds (characters, dynamic and keyframed objects) derive from it.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"

class CAgent;
class CAgentCommand;
class IAgentCharNotify;
class IAgent;
struct AgentDynamicEvent;

// The agent's body in the collision scene. The scene's colliders stand
// behind it; Release ends with the owner's FinishDestroy once the body is
// gone (at once when nothing waits).
class IAgentCollider {
public:
    virtual void Release(CAgent* owner) = 0;
    virtual void SetQueryBox(const float size[3], uint32_t collisionMask) = 0;
    virtual void RemoveQueryBox() = 0;
    virtual void GetPosition(float out[3]) const = 0;

protected:
    ~IAgentCollider() = default;
};

// What the game layer hears of one agent. Every call does nothing by default.
class IAgentNotify {
public:
    // The character's listener hears more (null for other kinds).
    virtual IAgentCharNotify* AsCharNotify() { return nullptr; }
    virtual void OnBlind() {}
    virtual void OnUnblind() {}
    virtual void OnCreated() {}
    virtual void OnHidden() {}
    virtual void OnEnteredWorld() {}
    virtual void OnLeftWorld() {}
    virtual void OnRevealed() {}
    virtual void OnDestroyRequested() {}
    virtual void OnDetached() {}
    virtual void OnCommandInterrupted(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }
    virtual void OnCommandStarted(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }
    virtual void OnCommandFinished(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }
    virtual void OnCommandSuperseded(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }
    virtual void OnStop(uint32_t flags) { (void)flags; }
    // An action of the given length; rate, a and b are the action record.
    virtual void OnAction(float rate, uint32_t durationMs, uint32_t flags, const AgentBehavior& behavior) {
        (void)rate, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnBehavior(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }
    virtual void OnEvent(uint32_t flags, const AgentBehavior& behavior) { (void)flags, (void)behavior; }

protected:
    ~IAgentNotify() = default;
};

// The game layer's maker of listeners for one agent type.
class IAgentFactory {
public:
    // The new agent's listener (null: nobody listens).
    virtual IAgentNotify* Create(CAgent* agent, const void* createData) = 0;

protected:
    ~IAgentFactory() = default;
};

class CAgent {
public:
    CAgent(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t category, uint32_t ownerValue,
           uint8_t initialFlags, float radius);
    CAgent(const CAgent&) = delete;
    CAgent& operator=(const CAgent&) = delete;

    uint32_t GetAgentId() const { return m_agentId; }
    // Unique among the agents its world has made (never 0 in a world).
    uint32_t GetSerial() const { return m_serial; }
    uint32_t GetType() const { return m_agentType; }
    uint32_t GetCategory() const { return m_category; }
    uint32_t GetOwnerValue() const { return m_ownerValue; }
    float GetRadius() const { return m_radius; }
    uint8_t GetFlags() const { return m_agentFlags; }
    bool TestFlags(uint8_t bits) const { return (m_agentFlags & bits) != 0; }
    bool IsDestroying() const { return TestFlags(AGENT_FLAG_DESTROYING); }
    bool IsInWorld() const { return TestFlags(AGENT_FLAG_ENTERED_WORLD); }
    bool IsLocalOnly() const { return TestFlags(AGENT_FLAG_LOCAL_ONLY); }
    bool IsVisibleInWorld() const {
        return (m_agentFlags & (AGENT_FLAG_ENTERED_WORLD | AGENT_FLAG_REVEALED | AGENT_FLAG_DESTROYING)) ==
               (AGENT_FLAG_ENTERED_WORLD | AGENT_FLAG_REVEALED);
    }
    void SetDebug(bool on);
    bool IsDebug() const { return TestFlags(AGENT_FLAG_DEBUG); }
    CAgentWorld* GetWorld() const { return m_world; }
    IAgentNotify* GetNotify() const { return m_notify; }
    // The listener goes before its agent does (the game layer lets go of
    // it): the agent stops telling it anything.
    void ForgetNotify(const IAgentNotify* notify) {
        if (m_notify == notify)
            m_notify = nullptr;
    }
    IAgentCollider* GetCollider() const { return m_collider; }
    CAgentCommand* GetActiveCommand() const { return m_commandActive; }
    unsigned GetPendingCount() const;
    const AgentBehavior* GetActiveBehavior() const;

    // ---- Life cycle ----
    // The kind's constructor ends with this, once the whole agent exists: the
    // world's table (which may mark a character client controlled), the
    // collider (may be null), the listener from the type's factory, and
    // OnCreated. False when the type has no factory: the kind then destroys
    // the agent again.
    bool FinishConstruction(IAgentCollider* collider, const void* createData);
    void EnterWorld(const float size[3], uint32_t collisionMask);
    void LeaveWorld();
    virtual void Reveal();
    virtual void Hide();
    void RequestDestroy();
    // Releases the collider; its release ends in FinishDestroy.
    virtual void Destroy();
    // The collider is gone: the kind completes destruction here.
    virtual void FinishDestroy() { CompleteDestruction(); }
    void CompleteDestruction();

    // ---- Steps ----
    virtual void Advance(uint32_t dtMs);
    virtual void PostAdvance(uint32_t dtMs) { (void)dtMs; }

    // ---- Commands ----
    virtual void StartCommand(CAgentCommand* command);
    // Whether local control may give the agent this command (characters decide).
    virtual bool AcceptLocalCommand(CAgentCommand* command) { return (void)command, false; }
    virtual void ClearCommands();
    virtual void CompleteCommand(CAgentCommand* command, CAgentCommand* next);
    virtual void QueueCommand(CAgentCommand* command);
    // A character's client-controlled bit (nothing for other kinds).
    virtual void SetClientControlled(bool controlled) { (void)controlled; }
    virtual bool IsClientControlled() const { return false; }
    // The character behind a category-0 agent (null for other kinds).
    virtual class CAgentChar* AsChar() { return nullptr; }
    // The client's control of a command layer (characters only).
    virtual void SetLayerControl(uint32_t layer, bool on) { (void)layer, (void)on; }

    // The per-kind operations through which commands apply themselves.
    virtual void ApplyStop(CAgentCommand* command);
    virtual void ApplyAction(CAgentCommand* command);
    virtual void ApplyBehavior(CAgentCommand* command);
    virtual void ApplyEvent(CAgentCommand* command);
    // The keyframed and dynamic kinds' operations (nothing in the base).
    virtual void BeginSegmentedMove(CAgentCommand* command) { (void)command; }
    virtual void EndSegmentedMove(CAgentCommand* command) { (void)command; }
    virtual void BeginKeyframedMoveTo(CAgentCommand* command) { (void)command; }
    virtual void EndKeyframedMoveTo(CAgentCommand* command) { (void)command; }
    virtual void ApplyEnterWorld(CAgentCommand* command) { (void)command; }
    // Called by a keyframed collider as its motion ends.
    virtual void OnMoveToEnded() {}
    virtual void OnSegmentEnded() {}
    // Called by a dynamic collider with its body's events.
    virtual void NotifyDynamicEvent(const AgentDynamicEvent& event) { (void)event; }

    // The whole agent, as the rest of the program sees it (null for kinds
    // that have no public face).
    IAgent* GetOuter() const { return m_outer; }

    // Local command helpers of the kinds without their own.
    void IssueStop(uint32_t flags);
    void IssueAction(uint32_t flags, uint32_t durationMs, const AgentBehavior* behavior);
    void IssueDestroy(uint32_t flags);
    void IssueBehavior(uint32_t flags, const AgentBehavior* behavior);
    void IssueEvent(uint32_t flags, const AgentBehavior* behavior);
    // A behaviour of the client's own for the server, sent as the client's
    // event and not applied here: what comes of it is the server's answer.
    // Nothing on a world that is not a client's or has no sender.
    void SendClientBehavior(uint32_t flags, const AgentBehavior* behavior);

protected:
    // Agents are deleted by the world, at the start of the step after their
    // destruction completed.
    virtual ~CAgent();
    TList<AgentCommandNode>& PendingList() { return m_pending; }
    void SetAgentFlags(uint8_t bits) { m_agentFlags |= bits; }
    void ClearAgentFlags(uint8_t bits) { m_agentFlags &= static_cast<uint8_t>(~bits); }
    void SetOuter(IAgent* outer) { m_outer = outer; }
    void SetRadius(float radius) { m_radius = radius; }

private:
    friend class CAgentWorld;
    friend class CAgentCommand;
    friend struct MemAccess;
    IAgent* m_outer = nullptr;
    uint32_t m_serial;  // unique in its world: an id may come back for a new agent
    uint32_t m_ownerValue;
    uint32_t m_agentId;
    uint32_t m_agentType;
    uint8_t m_category;
    uint8_t m_agentFlags;
    float m_radius;
    IAgentCollider* m_collider = nullptr;
    IAgentNotify* m_notify = nullptr;
    CAgentCommand* m_commandActive = nullptr;
    TList<AgentCommandNode> m_pending;
    CAgentWorld* m_world;
    AgentListNode m_worldLink;
};

// Agent API over the calling thread's world.
void AgentRegisterFactory(uint32_t agentType, IAgentFactory* factory);
void AgentUnregisterFactory(uint32_t agentType);
IAgentFactory* AgentGetFactory(uint32_t agentType);
CAgent* AgentGet(uint32_t agentId);
void AgentSetDebug(CAgent* agent, bool on);
