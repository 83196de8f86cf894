#pragma once
// The agent world as far as the character model needs it, in process: agents
// by 32-bit id with their category, type, character key and position; one
// factory per agent type that the world asks for the agent's client object
// when an agent of that type appears; and the removal of agents, which tells
// their client objects first. The world's clock and timers are those of
// CharAgentTimer.h.
//
// The engine's agent world replaces this stand-in; its operations keep the
// names the character model calls. Everything runs on the client context
// thread; the world of a thread lives until that thread ends.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/CharCommon.h"

constexpr uint32_t AGENT_CATEGORY_CHAR = 0;
constexpr uint32_t AGENT_CATEGORY_DYNAMIC = 1;
constexpr uint32_t AGENT_CATEGORY_KEYFRAMED = 2;
constexpr uint32_t AGENT_CATEGORIES = 5;
constexpr uint32_t AGENT_TYPES = 1u << 8;

class CAgent;

// What an agent's client object hears from the world.
class IAgentClient {
public:
    // The agent leaves the world; the client object lets go of it.
    virtual void OnAgentRemoved(CAgent* agent) = 0;
    // An agent event of the world's numbering with its data bytes.
    virtual void OnAgentEvent(CAgent* agent, uint32_t event, const void* data, uint32_t bytes) = 0;
    // The agent's motion state changed (the agent already holds it).
    virtual void OnAgentStateChanged(CAgent* agent, uint32_t state) { (void)agent, (void)state; }

    // The agent's further calls into its client object. Each does nothing by
    // default; the numbers are the agent's own operation numbers.
    // Plain notifications (3 and 6).
    virtual void OnAgentSignal3(CAgent* agent) { (void)agent; }
    virtual void OnAgentSignal6(CAgent* agent) { (void)agent; }
    // Order callbacks (16 to 19 and 21) with the agent's order data.
    virtual void OnAgentOrderCallback(CAgent* agent, uint32_t operation, const void* data) {
        (void)agent, (void)operation, (void)data;
    }
    // Records of the agent (24, 32) and its pair of values (27).
    virtual void OnAgentRecord(CAgent* agent, const void* record) { (void)agent, (void)record; }
    virtual void OnAgentRecord32(CAgent* agent, const void* record) { (void)agent, (void)record; }
    virtual void OnAgentValuePair(CAgent* agent, uint32_t a, uint32_t b) { (void)agent, (void)a, (void)b; }
    // A movement record (28): two distances and a flag.
    struct Movement {
        float first = 0.0f;
        float second = 0.0f;
        bool flag = false;
    };
    virtual void OnAgentMovement(CAgent* agent, const Movement& movement) { (void)agent, (void)movement; }
    // Operations 29 and 30.
    virtual void OnAgentSignal29(CAgent* agent) { (void)agent; }
    virtual void OnAgentSignal30(CAgent* agent) { (void)agent; }
    // A teleport (38) between two points of the map's sections.
    struct SectionPoint {
        uint32_t section = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    virtual void OnAgentTeleport(CAgent* agent, const SectionPoint& from, const SectionPoint& to) {
        (void)agent, (void)from, (void)to;
    }
    // A flag (42) and a record whose third field is a flag (43).
    struct Record43 {
        uint32_t a = 0, b = 0;
        bool third = false;
    };
    virtual void OnAgentFlag(CAgent* agent, bool flag) { (void)agent, (void)flag; }
    virtual void OnAgentRecord43(CAgent* agent, const Record43& record) { (void)agent, (void)record; }
    // The map's rule queries about this agent (44 and 45).
    virtual bool OnAgentRuleQuery(CAgent* agent, uint32_t operation) { return (void)agent, (void)operation, false; }
    // The process is about to end in a crash (46).
    virtual void OnAgentAboutToCrash(CAgent* agent) { (void)agent; }
    // A value for the listeners (48).
    virtual void OnAgentValue(CAgent* agent, uint32_t value) { (void)agent, (void)value; }
    // The agent base's default query (53): a distance and a count.
    virtual void GetAgentDefaults(CAgent* agent, float* distance, uint32_t* count) {
        (void)agent, (void)distance, (void)count;
    }

protected:
    ~IAgentClient() = default;
};

class CAgent {
public:
    CAgent(uint32_t id, uint32_t category, uint32_t characterKey, uint32_t agentType)
        : m_id(id), m_category(category), m_agentType(agentType), m_characterKey(characterKey) {}

    uint32_t GetAgentId() const { return m_id; }
    uint32_t GetCategory() const { return m_category; }
    uint32_t GetType() const { return m_agentType; }
    // Characters: the top four bits give the kind (2 monster, 3 player).
    uint32_t GetCharacterKey() const { return m_characterKey; }
    IAgentClient* GetClient() const { return m_client; }
    // The first two values of its position.
    void GetPosition(float* x, float* y) const {
        *x = m_position3[0];
        *y = m_position3[1];
    }
    void SetPosition(float x, float y) {
        m_position3[0] = x;
        m_position3[1] = y;
    }

    // The agent's motion state; the controlled character starts agent state
    // 61 only in states 4 and 5.
    uint32_t GetState() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }
    // Agent state 61 as the character drives it: the value of the start
    // form, the begin, and the end told whether a sequence was running.
    void SetSequenceValue(uint32_t value) { m_sequenceValue = value; }
    void BeginSequence() {
        m_sequenceRunning = true;
        ++m_sequenceBegins;
    }
    void EndSequence(bool wasRunning) {
        m_sequenceRunning = false;
        m_sequenceEndedRunning = wasRunning;
    }
    // Its two positions in three values each (the second is the position
    // the fast movement path keeps).
    void GetPositions(float position[3], float fast[3]) const {
        for (int i = 0; i < 3; ++i) {
            position[i] = m_position3[i];
            fast[i] = m_fast[i];
        }
    }
    void SetPositions(const float position[3], const float fast[3]) {
        for (int i = 0; i < 3; ++i) {
            m_position3[i] = position[i];
            m_fast[i] = fast[i];
        }
    }
    // Commands its client object sends the agent (13 and 15 end an order
    // state); the stand-in counts them and keeps the last.
    void Command(uint32_t command) {
        m_lastCommand = command;
        ++m_commands;
    }
    uint32_t GetLastCommand() const { return m_lastCommand; }
    // Values its client object forwards to its operations 71 and 72.
    void Forward(uint32_t operation, uint32_t value) {
        if (operation == 71 || operation == 72)
            m_forwarded[operation - 71] = value;
    }
    uint32_t GetForwarded(uint32_t operation) const {
        return operation == 71 || operation == 72 ? m_forwarded[operation - 71] : 0;
    }
    unsigned GetCommandCount() const { return m_commands; }
    // Its own movement test that the controlled character asks before it
    // ends an order on a long move (0: no objection).
    uint32_t GetMovementTest() const { return m_movementTest; }
    void SetMovementTest(uint32_t value) { m_movementTest = value; }
    // Resolves the placement that agent event 40 describes; the stand-in
    // copies the event's bytes after the id (up to the placement's size).
    struct Placement {
        uint8_t bytes[24] = {};
        uint32_t count = 0;
    };
    Placement ResolvePlacement(const uint8_t* event, uint32_t bytes) const {
        Placement placement;
        const uint32_t from = 5;
        placement.count = bytes > from ? bytes - from : 0;
        if (placement.count > sizeof placement.bytes)
            placement.count = sizeof placement.bytes;
        for (uint32_t i = 0; i < placement.count; ++i)
            placement.bytes[i] = event[from + i];
        return placement;
    }

    uint32_t GetSequenceValue() const { return m_sequenceValue; }
    bool IsSequenceRunning() const { return m_sequenceRunning; }
    unsigned GetSequenceBegins() const { return m_sequenceBegins; }
    bool SequenceEndedRunning() const { return m_sequenceEndedRunning; }

private:
    friend class CAgentWorld;
    uint32_t m_id;
    uint32_t m_category;
    uint32_t m_agentType;
    uint32_t m_characterKey;
    IAgentClient* m_client = nullptr;
    uint32_t m_state = 0;
    float m_position3[3] = {};
    float m_fast[3] = {};
    uint32_t m_lastCommand = 0;
    uint32_t m_forwarded[2] = {};
    unsigned m_commands = 0;
    uint32_t m_movementTest = 0;
    uint32_t m_sequenceValue = 0;
    unsigned m_sequenceBegins = 0;
    bool m_sequenceRunning = false;
    bool m_sequenceEndedRunning = false;
};

// Makes the client object of a new agent (null: the agent has none).
using AgentFactory = IAgentClient* (*)(void* owner, CAgent* agent);

class CAgentWorld {
public:
    CAgentWorld() = default;
    ~CAgentWorld();
    CAgentWorld(const CAgentWorld&) = delete;
    CAgentWorld& operator=(const CAgentWorld&) = delete;

    // One factory per agent type; a different second one for a type is an
    // assertion, the same one again is kept.
    void RegisterFactory(uint32_t agentType, AgentFactory factory, void* owner);
    void UnregisterFactory(uint32_t agentType, void* owner);

    // A new agent (null when the id is in use or the category or type is out
    // of range); the type's factory makes its client object.
    CAgent* Create(uint32_t id, uint32_t category, uint32_t characterKey, uint32_t agentType = AGENT_TYPE_CHAR);
    // Tells the client object, then frees the agent; false for an unknown id.
    bool Remove(uint32_t id);
    // Removes every agent, in id order.
    void RemoveAll();
    // Delivers an agent event to the agent's client object; false for an
    // unknown id or an agent without one.
    bool PostEvent(uint32_t id, uint32_t event, const void* data, uint32_t bytes);

    // Sets the agent's motion state and tells its client object; false for
    // an unknown id.
    bool SetAgentState(uint32_t id, uint32_t state);

    // The agent's client object lets go of it before the agent leaves.
    void DetachClient(uint32_t id, const IAgentClient* client);

    CAgent* Find(uint32_t id) const;
    unsigned Count() const { return m_agents.Count(); }

    bool IsBlindnessEnabled() const { return m_blindness; }
    void SetBlindnessEnabled(bool enabled) { m_blindness = enabled; }

private:
    struct Factory {
        AgentFactory make = nullptr;
        void* owner = nullptr;
    };
    TSortedArray<CAgent*> m_agents;
    Factory m_factories[AGENT_TYPES];
    bool m_blindness = true;
};

// The world of the calling thread.
CAgentWorld& AgentWorld();

// Agent events name content records by a 32-bit reference that the engine's
// agent world resolves; the stand-in asks an installed resolver (none: the
// reference names no record).
using AgentContentResolver = const void* (*)(uint32_t reference);
void AgentWorldSetContentResolver(AgentContentResolver resolver);
const void* AgentWorldResolveContent(uint32_t reference);
