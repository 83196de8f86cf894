#pragma once
// The neighbours a character tells of agent events and agent calls whose
// modules live elsewhere: the order manager of the progression modules, the
// trait watcher with the sync state, the effect context, the configuration
// values the agent calls compare against and the camera a teleport turns.
// Each installs itself; until then the character answers neutrally (nothing
// is told, nothing is taken, no threshold is met, no camera turns).

#include <cstdint>

#include "Engine/Agent/AgChar.h"

namespace CharClient {

class CCharacter;

// What the character tells of its order events besides its own orders
// (CCharacter::GetOrders), which hear them first: tools and tests listen here.
class IOrderManagerHooks {
public:
    // Agent events 37 and 38 changed the life state.
    virtual void OnOwnerDead(CCharacter& owner) { (void)owner; }
    virtual void OnOwnerDowned(CCharacter& owner) { (void)owner; }
    // Agent events 53, 54 and 56 with the dispatcher's flags and the bytes.
    virtual void OnAgentEvent(CCharacter& owner, uint32_t flags, const uint8_t* event, uint32_t bytes) {
        (void)owner, (void)flags, (void)event, (void)bytes;
    }
    // The agent's command callbacks (CHAR_ORDER_CALLBACK_*) with the
    // command's flags and behaviour record (null for the stop), unchanged.
    virtual void OnOrderCallback(CCharacter& owner, uint32_t callback, uint32_t flags, const AgentBehavior* behavior) {
        (void)owner, (void)callback, (void)flags, (void)behavior;
    }
    // The controlled character's order ends: it lost control of layer 0 or
    // landed after a fall past the configured distance.
    virtual void OnControlledStopped(CCharacter& owner) { (void)owner; }
    virtual void OnControlledMovedFar(CCharacter& owner) { (void)owner; }

protected:
    ~IOrderManagerHooks() = default;
};
void CharCliSetOrderManagerHooks(IOrderManagerHooks* hooks);

// The agent's calls the order manager hears, numbered as the agent's
// listener orders them.
enum : uint32_t {
    CHAR_ORDER_CALLBACK_INTERRUPTED = 16,
    CHAR_ORDER_CALLBACK_STARTED = 17,
    CHAR_ORDER_CALLBACK_FINISHED = 18,
    CHAR_ORDER_CALLBACK_SUPERSEDED = 19,
    CHAR_ORDER_CALLBACK_STOP = 21,
};

// The trait watcher of the context and the sync state of the characters.
class ITraitWatcher {
public:
    // Whether the watcher takes the combat event (agent event 36) that the
    // source character caused on the target.
    virtual bool AcceptCombatEvent(CCharacter& source, CCharacter& target, const uint8_t* event) {
        return (void)source, (void)target, (void)event, false;
    }
    // The source character's sync state handles a taken event.
    virtual void HandleSyncEvent(CCharacter& source, const uint8_t* event) { (void)source, (void)event; }

protected:
    ~ITraitWatcher() = default;
};
void CharCliSetTraitWatcher(ITraitWatcher* watcher);

// The placement that agent event 40 describes: the event's bytes after the
// id, up to the placement's size.
struct CharAgentPlacement {
    uint8_t bytes[24] = {};
    uint32_t count = 0;
};
CharAgentPlacement CharResolvePlacement(const uint8_t* event, uint32_t bytes);

// The effect context: an agent's effect event (39) and a placed effect (40).
class IEffectContext {
public:
    virtual void OnAgentEffect(CAgent* agent, uint32_t id) { (void)agent, (void)id; }
    virtual void OnPlacedEffect(CAgent* agent, uint32_t id, const CharAgentPlacement& placement) {
        (void)agent, (void)id, (void)placement;
    }

protected:
    ~IEffectContext() = default;
};
void CharCliSetEffectContext(IEffectContext* context);
// The installed one (null for none); gadgets play their effects through it too.
IEffectContext* CharCliGetEffectContext();

// A configuration value (table, entry); false when there is none.
using CharConfigValueQuery = bool (*)(uint32_t table, uint32_t entry, float* value);
void CharCliSetConfigValueQuery(CharConfigValueQuery query);
// The table and entry the agent calls read.
constexpr uint32_t CHAR_CONFIG_MOVE_TABLE = 126;
constexpr uint32_t CHAR_CONFIG_TELEPORT_TABLE = 38;
constexpr uint32_t CHAR_CONFIG_DISTANCE_ENTRY = 341;

// The world view's camera as a teleport turns it.
class ITeleportCamera {
public:
    // Whether the camera takes a new heading now.
    virtual bool AcceptsHeading() const = 0;
    virtual float GetPitch() const = 0;
    virtual void SetHeading(float heading, float pitch) = 0;
    // The destination in the frame of the origin's section.
    virtual SectionPoint ToSectionFrame(const SectionPoint& point, uint32_t section) const = 0;

protected:
    ~ITeleportCamera() = default;
};
void CharCliSetTeleportCamera(ITeleportCamera* camera);

// The map's rules asked about an agent: whether they keep the character
// from falling (the agent's override query).
using CharMapRuleQuery = bool (*)(CAgent* agent, uint32_t operation);
void CharCliSetMapRuleQuery(CharMapRuleQuery query);
constexpr uint32_t CHAR_MAP_RULE_OVERRIDE = 44;

// The speed and duration of a move that brings its own (the agent's default).
constexpr float CHAR_AGENT_DEFAULT_DISTANCE = 367.0f;
constexpr uint32_t CHAR_AGENT_DEFAULT_COUNT = 800;
// Commands that end an order state (NotifyEvent52 and 54 with true).
constexpr uint32_t CHAR_AGENT_COMMAND_52 = 13;
constexpr uint32_t CHAR_AGENT_COMMAND_54 = 15;

// The agent's own operations that the character calls and the agent engine
// does not give: the commands that end an order state, the values passed
// to operations 71 and 72, and the movement test the controlled character
// asks before a long landing ends its order (0: no objection). Without
// them nothing is sent and the test never objects.
class ICharAgentOps {
public:
    virtual void Command(CAgent* agent, uint32_t command) { (void)agent, (void)command; }
    virtual void Forward(CAgent* agent, uint32_t operation, uint32_t value) {
        (void)agent, (void)operation, (void)value;
    }
    virtual uint32_t MovementTest(const CAgent* agent) const { return (void)agent, 0u; }

protected:
    ~ICharAgentOps() = default;
};
void CharCliSetAgentOps(ICharAgentOps* ops);

// Agent events name content records by a 32-bit reference; the installed
// resolver finds them (none: the reference names no record).
using CharContentResolver = const void* (*)(uint32_t reference);
void CharCliSetContentResolver(CharContentResolver resolver);
const void* CharCliResolveContent(uint32_t reference);

}  // namespace CharClient
