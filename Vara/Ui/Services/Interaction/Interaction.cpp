// The interact key's choice of interaction.

#include "Vara/Ui/Services/Interaction/Interaction.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"

namespace Ui {
namespace {

// Turns a request to interact with the selected agent into at most one command for the installed
// environment. InteractionInteractWith checks that the request still holds, lets loot take
// precedence, and then chooses by agent kind. Characters and gadgets have helpers that read the
// target's state from the environment and pick the command. A true result means the request was
// dealt with, which includes loot and an action already under way, not only a command issued.
constexpr uint32_t GADGET_KIND_RESOURCE_NODE = 15;
constexpr uint32_t NODE_KIND_NO_TOOL = 3;

// Borrowed, as nothing here frees it. While it is null, requests return false and nothing is
// issued.
IInteractionEnv* s_interactionEnv = nullptr;

// The constant result lets the callers issue a command and report success in one return.
bool IssueInteraction(IInteractionEnv* env, InteractionCommand command, uint32_t target) {
    env->Issue(command, target);
    return true;
}

bool InteractWithCharacter(IInteractionEnv* env, uint32_t controlled, uint32_t target, bool ability) {
    InteractionCharacter c;
    if (!env->Character(target, &c)) {
        LogPrintfA(LOG_ERROR, "interaction: agent %u has no character", target);
        return false;
    }
    if (c.blocking)
        return false;
    // Help a downed ally.
    if (c.downed && (c.relation == 1 || c.relation == 2) && !c.helpBlocked) {
        // Refused outright, so that a downed ally does not fall through to the ordinary
        // interaction at the end.
        if (!ability)
            return false;
        // An action already under way on this target counts as success and is not issued a second
        // time.
        if (env->ActsOn(target, false))
            return true;
        return IssueInteraction(env, InteractionCanFastHelp(controlled, target) ? INTERACTION_HELP_FAST : INTERACTION_HELP,
                     target);
    }
    // Finish a foe that may be finished.
    if (!c.defeated && c.finishable && (c.relation == 0 || c.relation == 3)) {
        if (!ability)
            return false;
        if (env->ActsOn(target, true))
            return true;
        return IssueInteraction(env,
                     InteractionCanFastFinish(controlled, target) ? INTERACTION_FINISH_FAST : INTERACTION_FINISH,
                     target);
    }
    // Reached by everyone neither helped nor finished, including a downed ally whose help is
    // blocked.
    return IssueInteraction(env, c.attackable ? INTERACTION_ATTACK : INTERACTION_INTERACT, target);
}

// A gadget, node or inventory the server's state has not sent is refused,
// not asserted on.
bool InteractWithGadget(IInteractionEnv* env, uint32_t target) {
    InteractionGadget g;
    if (!env->Gadget(target, &g)) {
        LogPrintfA(LOG_ERROR, "interaction: agent %u has no gadget", target);
        return false;
    }
    if (g.kind == GADGET_KIND_RESOURCE_NODE) {
        if (!g.hasNode) {
            LogPrintfA(LOG_ERROR, "interaction: gadget %u has no resource node", target);
            return false;
        }
        // The checks build on each other: the node kind is read only with a node present, and the
        // tool only with an inventory. Missing state is logged, while a missing tool is told to
        // the player.
        if (g.nodeKind != NODE_KIND_NO_TOOL) {
            if (!g.hasInventory) {
                LogPrintfA(LOG_ERROR, "interaction: no inventory for resource node %u", target);
                return false;
            }
            if (!g.toolEquipped) {
                env->SystemMessage(INTERACTION_TEXT_NO_TOOL);
                return false;
            }
        }
        return IssueInteraction(env, INTERACTION_INTERACT, target);
    }
    return IssueInteraction(env, g.ownGadget ? INTERACTION_USE_OWN_GADGET : INTERACTION_INTERACT, target);
}

}  // namespace

void InteractionSetEnv(IInteractionEnv* env) { s_interactionEnv = env; }
IInteractionEnv* InteractionGetEnv() { return s_interactionEnv; }

bool InteractionInteractWith(uint32_t targetAgent) {
    ASSERTMSG(targetAgent, "targetAgent");
    IInteractionEnv* env = s_interactionEnv;
    if (!env || !targetAgent)
        return false;
    const uint32_t controlled = env->ControlledAgent();
    // The selection may have changed since the caller picked its target; only the agent selected
    // now is accepted.
    if (!controlled || env->InteractionSelection() != targetAgent)
        return false;
    const bool ability = env->InteractionAbility(controlled);
    // Being busy refuses the request only when the controlled agent lacks the interaction ability.
    if (!ability && env->InteractionBusy())
        return false;
    // Set before the target is examined, so it stays set even when the request is refused further
    // down.
    env->MovementTarget(targetAgent);
    // Loot is settled before the agent's kind is asked for. When other loot is open the request
    // counts as handled and nothing is done; only INTERACTION_LOOT_NONE goes on to the kinds.
    switch (env->Loot(targetAgent)) {
    case INTERACTION_LOOT_NONE: break;
    case INTERACTION_LOOT_OTHER_OPEN: return true;
    case INTERACTION_LOOT_THIS_OPEN: env->UseLoot(targetAgent, true); return true;
    case INTERACTION_LOOT_CLOSED: env->UseLoot(targetAgent, false); return true;
    }
    uint32_t kind = 0;
    if (!env->AgentKind(targetAgent, &kind))
        return false;
    switch (kind) {
    case INTERACTION_AGENT_CHARACTER: return InteractWithCharacter(env, controlled, targetAgent, ability);
    case INTERACTION_AGENT_GADGET: return InteractWithGadget(env, targetAgent);
    case INTERACTION_AGENT_ITEM: return false;
    case INTERACTION_AGENT_ATTACK_TARGET: return IssueInteraction(env, INTERACTION_ATTACK_TARGET, targetAgent);
    default:
        // The interaction selection holds no other kind.
        LogPrintfA(LOG_ERROR, "interaction: agent %u of kind %u has no interaction", targetAgent, kind);
        return false;
    }
}

bool InteractionInteractWithSelection() {
    IInteractionEnv* env = s_interactionEnv;
    // Without an environment or a selection the target is 0, and the test below keeps it from
    // reaching the assertion in InteractionInteractWith.
    const uint32_t target = env ? env->InteractionSelection() : 0;
    return target && InteractionInteractWith(target);
}

bool InteractionCanFastHelp(uint32_t sourceAgent, uint32_t targetAgent) {
    ASSERTMSG(sourceAgent, "sourceCharacter");
    ASSERTMSG(targetAgent, "targetCharacter");
    IInteractionEnv* env = s_interactionEnv;
    if (!env || !sourceAgent || !targetAgent || env->InteractionSelection() != targetAgent)
        return false;
    return env->InteractionAbility(sourceAgent);
}

bool InteractionCanFastFinish(uint32_t sourceAgent, uint32_t targetAgent) {
    // Finishing fast has the same conditions as helping fast, plus a target not yet defeated. A
    // true result also proves that the environment is set, which the direct use of
    // s_interactionEnv below relies on.
    if (!InteractionCanFastHelp(sourceAgent, targetAgent))
        return false;
    InteractionCharacter c;
    return s_interactionEnv->Character(targetAgent, &c) && !c.defeated;
}

}  // namespace Ui
