#pragma once
// Which interaction the controlled character performs on the agent the
// player asks it to interact with (the interact key, the interact button):
// a loot container on the agent first, then by the agent's kind help a
// downed ally, finish a defeated foe, attack, gather at a resource node with
// its tool, use one's own gadget, or the plain interaction.
//
// The world is seen through IInteractionEnv, which the game installs (the
// character, loot and gadget contexts and the agent selection); without one
// nothing is issued. Client context thread only.

#include <cstdint>

namespace Ui {

// The agent kinds an interaction selection holds.
enum InteractionAgentKind : uint32_t {
    INTERACTION_AGENT_CHARACTER = 0,
    INTERACTION_AGENT_GADGET = 10,
    INTERACTION_AGENT_ITEM = 11,
    INTERACTION_AGENT_ATTACK_TARGET = 15,
};

// The commands the controlled character's interaction issues.
enum InteractionCommand : uint32_t {
    INTERACTION_HELP,
    INTERACTION_HELP_FAST,
    INTERACTION_FINISH,
    INTERACTION_FINISH_FAST,
    INTERACTION_ATTACK,
    INTERACTION_INTERACT,
    INTERACTION_USE_OWN_GADGET,
    INTERACTION_ATTACK_TARGET,
};

// A loot container's state on the target's agent.
enum InteractionLoot : uint32_t {
    INTERACTION_LOOT_NONE,         // no usable container on the agent
    INTERACTION_LOOT_OTHER_OPEN,   // usable, another container is open
    INTERACTION_LOOT_THIS_OPEN,    // usable and the open one
    INTERACTION_LOOT_CLOSED,       // usable, no container is open
};

// A character as the interaction reads it.
struct InteractionCharacter {
    bool blocking = false;        // refuses every interaction
    bool downed = false;
    bool defeated = false;
    bool finishable = false;
    bool helpBlocked = false;     // the second blocking state: no help
    uint32_t relation = 0;        // to the controlled character, 0 to 3
    bool attackable = false;      // the controlled character may attack it
};

// A gadget as the interaction reads it.
struct InteractionGadget {
    uint32_t kind = 0;              // 15: a resource node
    bool ownGadget = false;         // the controlled character's own gadget
    bool hasNode = false;           // a resource node's record
    uint32_t nodeKind = 0;          // 3 needs no tool
    bool hasInventory = false;      // the controlled character's inventory
    bool toolEquipped = false;      // an equipped gathering tool for nodeKind
};

class IInteractionEnv {
public:
    virtual ~IInteractionEnv() = default;
    // The controlled character's agent, 0 without one.
    virtual uint32_t ControlledAgent() = 0;
    // The agent under the agent selection's interaction selection.
    virtual uint32_t InteractionSelection() = 0;
    // The controlled character's interaction ability (skill state) is usable.
    virtual bool InteractionAbility(uint32_t sourceAgent) = 0;
    // The controlled character's interaction is busy.
    virtual bool InteractionBusy() = 0;
    // The interaction already acts on the target (help / finish).
    virtual bool ActsOn(uint32_t targetAgent, bool finish) = 0;
    // The movement context is told the target.
    virtual void MovementTarget(uint32_t targetAgent) = 0;
    virtual InteractionLoot Loot(uint32_t targetAgent) = 0;
    // INTERACTION_LOOT_THIS_OPEN: refresh; INTERACTION_LOOT_CLOSED: open.
    virtual void UseLoot(uint32_t targetAgent, bool refresh) = 0;
    // The agent's kind; false for an agent the world does not have.
    virtual bool AgentKind(uint32_t agent, uint32_t* kind) = 0;
    virtual bool Character(uint32_t agent, InteractionCharacter* character) = 0;
    virtual bool Gadget(uint32_t agent, InteractionGadget* gadget) = 0;
    virtual void Issue(InteractionCommand command, uint32_t targetAgent) = 0;
    // A chat system message (message kind 14) of the text id.
    virtual void SystemMessage(uint32_t textId) = 0;
};

void InteractionSetEnv(IInteractionEnv* env);
IInteractionEnv* InteractionGetEnv();

// Chooses and issues the controlled character's interaction with the agent;
// true when a command was issued (or a loot container was used).
bool InteractionInteractWith(uint32_t targetAgent);
// The interact key: the interaction with the interaction selection.
bool InteractionInteractWithSelection();
// The fast forms of help and finish: the target is the interaction
// selection (and, to finish, not defeated) and the source may interact.
bool InteractionCanFastHelp(uint32_t sourceAgent, uint32_t targetAgent);
bool InteractionCanFastFinish(uint32_t sourceAgent, uint32_t targetAgent);

// The text shown when a resource node's tool is missing.
constexpr uint32_t INTERACTION_TEXT_NO_TOOL = 315096;

}  // namespace Ui
