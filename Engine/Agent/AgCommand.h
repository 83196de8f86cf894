#pragma once
// Agent commands: tick-stamped orders for one agent. Server commands are held
// back by the world's delay estimate, local ones run at once and are written
// back to the server when applied. A command sits in the world's timer queue
// until due and in its agent's pending list until it starts; its agent starts
// and completes it, and a command deletes itself when it is done.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"

class CAgent;
class CAgentCommand;

struct AgentCommandNode {
    TLink<AgentCommandNode> link;
    CAgentCommand* command = nullptr;
};

// Little-endian writer of one message; the longest command message fits.
class CAgentMsgWriter {
public:
    void U8(uint32_t value) { Put(value, 1); }
    void U16(uint32_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void Bytes(const void* data, uint32_t count);
    uint32_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_bytes; }

private:
    void Put(uint32_t value, uint32_t count);
    uint8_t m_bytes[256] = {};
    uint32_t m_size = 0;
};

class CAgentCommand : public CAgentTimerEntry {
public:
    CAgentCommand(uint8_t type, uint32_t flags, CAgentWorld* world, CAgent* agent = nullptr,
                  const AgentBehavior* behavior = nullptr);

    uint8_t GetType() const { return m_type; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t bits) { m_flags |= bits; }
    void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    bool TestFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
    bool IsProcessing() const { return TestFlags(AGENT_COMMAND_FLAG_PROCESSING); }
    bool IsLocal() const { return TestFlags(AGENT_COMMAND_FLAG_LOCAL); }
    CAgent* GetAgent() const { return m_agent; }
    CAgentWorld* GetWorld() const { return m_world; }
    uint32_t GetSerial() const { return m_serial; }
    int32_t GetEndTime() const { return m_endTime; }
    void SetEndTime(int32_t endTime) { m_endTime = endTime; }
    AgentBehavior& Behavior() { return m_behavior; }
    const AgentBehavior& Behavior() const { return m_behavior; }
    bool IsPending() const { return m_pendingNode.link.IsLinked(); }

    void Bind(CAgentWorld* world, CAgent* agent) {
        // A command in a world's block goes back to that world.
        ASSERT(!m_blockClass || world == m_world);
        m_world = world;
        m_agent = agent;
    }
    void Schedule(uint32_t fireTime, uint32_t sequence, bool batched) {
        QueueAt(m_world, fireTime, batched ? (sequence & 0x7FFFFFFFu) : (sequence | 0x80000000u));
    }

    void Fire() override;
    // What the kind does to its agent (or to the world without one).
    virtual void Apply() = 0;
    virtual void OnComplete() {}
    // Writes the command as a client message; false for a kind that only the
    // server writes.
    virtual bool Serialize(IAgentMsgSender* sender) const;

    // The world drops a command, its agent completes it, or it completes
    // itself; the destructor leaves the queue and the pending list.
    static void Delete(CAgentCommand* command);

    // The last step of every apply operation: a local command goes to the server.
    static void ReportIfLocal(CAgentCommand* command);
    // The agent's step: a running duration that is over completes the command.
    static void CheckEndTime(CAgentCommand* command);
    // ClearCommands: a running duration completes the command now.
    static void FinishDuration(CAgentCommand* command);

    // The remaining duration as written: end time − world time (0 when
    // below 1), or the full duration when none runs.
    uint32_t RemainingMs(uint32_t fullMs) const;

protected:
    ~CAgentCommand() override;
    // The common head: message id, agent id, tick, wire byte and, when
    // withBehavior, the behaviour record.
    void WriteHead(CAgentMsgWriter* writer, uint32_t msgId, bool withBehavior) const;

private:
    friend class CAgent;
    friend struct MemAccess;
    template <class T, class... A>
    friend T* AgentCommandNew(CAgentWorld* world, A&&... args);
    void Complete();

    CAgent* m_agent = nullptr;
    AgentBehavior m_behavior;
    int32_t m_endTime = 0;
    uint32_t m_serial = 0;
    uint32_t m_flags;
    uint8_t m_type;
    uint8_t m_blockClass = 0;  // the world's block class it lives in (0: its own block)
    CAgentWorld* m_world;
    AgentCommandNode m_pendingNode;
};

// A command in a block of its world's free list (the world's first
// argument is the world the command is made for).
template <class T, class... A>
T* AgentCommandNew(CAgentWorld* world, A&&... args) {
    static_assert(std::is_base_of_v<CAgentCommand, T>);
    uint8_t blockClass = 0;
    void* block = world->TakeCommandBlock(sizeof(T), &blockClass);
    T* command = MemAccess::Construct<T>(block, world, std::forward<A>(args)...);
    command->m_blockClass = blockClass;
    return command;
}

// Angles travel as signed 16-bit numbers, a × π / 32766 radians; 0x7FFF is
// the unset angle (positive infinity here).
constexpr int16_t AGENT_ANGLE_UNSET = 0x7FFF;
int16_t AgentEncodeAngle(float radians);
float AgentDecodeAngle(int16_t angle);
// A unit vector as pitch and yaw; the zero vector gives two unset angles.
void AgentDirectionToAngles(const float direction[3], float* pitch, float* yaw);
// Back to a unit vector; zero when either angle is unset.
void AgentAnglesToDirection(int16_t pitch, int16_t yaw, float out[3]);
// Whether a decoded direction is of unit length within 1 %.
bool AgentDirectionIsUnit(const float direction[3]);

// ---- The kinds every agent category runs through its base ----

class CAgentCommandStop final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x810800;
    CAgentCommandStop(CAgentWorld* world, CAgent* agent, uint32_t flags);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
};

class CAgentCommandAction final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x801000;
    CAgentCommandAction(CAgentWorld* world, CAgent* agent, uint32_t flags, uint32_t durationMs,
                        const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    uint32_t m_durationMs;
};

class CAgentCommandDestroy final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x10080;
    CAgentCommandDestroy(CAgentWorld* world, CAgent* agent, uint32_t flags);
    void Apply() override;
};

class CAgentCommandBehavior final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x10000;
    CAgentCommandBehavior(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
};

class CAgentCommandEvent final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x12000;
    CAgentCommandEvent(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
};
