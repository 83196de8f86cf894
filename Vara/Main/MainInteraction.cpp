// The interact key's world in the client program.

#include "Vara/Main/MainInteraction.h"

#include "Core/Platform/Common/Console.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Ui/Services/Interaction/Interaction.h"
#include "Vara/World/AgentSelection/AsContext.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "Vara/World/Loot/LootCliContext.h"

namespace {

// The attitudes toward the controlled character it may attack, as the
// agent selection reads them (its Tab targets and skill targets).
constexpr uint32_t INTERACTION_ATTITUDE_ATTACKABLE_A = 1, INTERACTION_ATTITUDE_ATTACKABLE_B = 2;
// The chat of a system message.
constexpr uint32_t INTERACTION_CHAT_CHANNEL = 0;
constexpr uint32_t INTERACTION_CHAT_KIND_SYSTEM = 14;

// Null both when there is no agent world and when the id is not found in it.
CAgent* AgentOf(uint32_t id) {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetAgent(id) : nullptr;
}

// Used for the console line only; the name is not part of the request.
const char* CommandName(Ui::InteractionCommand command) {
    switch (command) {
    case Ui::INTERACTION_HELP: return "help";
    case Ui::INTERACTION_HELP_FAST: return "help (fast)";
    case Ui::INTERACTION_FINISH: return "finish";
    case Ui::INTERACTION_FINISH_FAST: return "finish (fast)";
    case Ui::INTERACTION_ATTACK: return "attack";
    case Ui::INTERACTION_INTERACT: return "interact";
    case Ui::INTERACTION_USE_OWN_GADGET: return "use own gadget";
    case Ui::INTERACTION_ATTACK_TARGET: return "attack target";
    }
    // Reached only by a value outside the cases above; with no default in the switch, compilers
    // can warn when a new command lacks a name.
    return "?";
}

// Keeps no state, so one object can serve the whole run. Agents come in as ids and are looked up
// again at the call: an agent that vanished between two calls gives a false or empty answer, not a
// stale pointer.
class CMainInteractionEnv final : public Ui::IInteractionEnv {
public:
    // 0 stands for no controlled character.
    uint32_t ControlledAgent() override {
        const CharClient::CCharacter* character = CharClientControlled();
        return character ? character->GetAgentId() : 0;
    }
    uint32_t InteractionSelection() override {
        return AgentSelection::AgentSelectionContext()->GetInteractionSelection();
    }
    // The characters have no skill state of their own yet: a standing
    // character may interact.
    bool InteractionAbility(uint32_t sourceAgent) override {
        // Looks up the agent it was asked about, not the controlled character, so an unknown id
        // cannot interact.
        CharClient::CContext* context = CharClientContext();
        const CharClient::CCharacter* character = context ? context->CharacterGet(sourceAgent) : nullptr;
        return character && !character->IsDowned() && !character->IsDead();
    }
    // Busy means that track 0 of the character's orders is active; without a character nothing is
    // busy.
    bool InteractionBusy() override {
        CharClient::CCharacter* character = CharClientControlled();
        return character && character->GetOrderMgr().GetOrders().IsTrackActive(0);
    }
    // Compares the target with the one the orders are casting at; the second argument makes no
    // difference here.
    bool ActsOn(uint32_t targetAgent, bool) override {
        CharClient::CCharacter* character = CharClientControlled();
        return character && character->GetOrderMgr().GetOrders().GetCastingTarget() == targetAgent;
    }
    // The order manager tells the movement context as it issues the
    // interaction (its interact request), so nothing here.
    void MovementTarget(uint32_t) override {}
    // Sorts the target's loot by what is open now. For a lootable A: nothing open gives CLOSED, A
    // itself open gives THIS_OPEN, and another lootable B open gives OTHER_OPEN.
    Ui::InteractionLoot Loot(uint32_t targetAgent) override {
        LootClient::CContext* loot = LootClient::LootClientContext();
        const LootClient::CLootable* lootable = loot ? loot->GetLootableByAgentId(targetAgent) : nullptr;
        // Loot that belongs to someone else is reported as no loot at all, the same as an agent
        // without a lootable.
        if (!lootable || !lootable->HasStatus(false) || lootable->IsOwnedByOther())
            return Ui::INTERACTION_LOOT_NONE;
        // The open lootable is compared by pointer, which works because both come from the same
        // loot context.
        const LootClient::CLootable* open = loot->GetLootingLootable();
        return !open ? Ui::INTERACTION_LOOT_CLOSED
               : open == lootable ? Ui::INTERACTION_LOOT_THIS_OPEN
                                  : Ui::INTERACTION_LOOT_OTHER_OPEN;
    }
    // Looks the lootable up again, as it may be gone since Loot was asked. Only its existence is
    // tested here; the status and owner tests are made in Loot alone.
    void UseLoot(uint32_t targetAgent, bool refresh) override {
        LootClient::CContext* loot = LootClient::LootClientContext();
        LootClient::CLootable* lootable = loot ? loot->GetLootableByAgentId(targetAgent) : nullptr;
        if (!lootable)
            return;
        ConsoleLine(CONSOLE_OUT, "Vl2: interact with agent %u (%s its loot)", targetAgent, refresh ? "refresh" : "open");
        if (refresh)
            lootable->Refresh();
        else
            lootable->RequestOpenDefault();
    }
    // False only when the agent does not exist, and kind is then left unwritten.
    bool AgentKind(uint32_t agent, uint32_t* kind) override {
        CAgent* found = AgentOf(agent);
        if (!found)
            return false;
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        // The order decides. The attack target test comes before the gadget test, so an agent that
        // passes both counts as an attack target. Item is what remains, which is also the answer
        // for a non-character while there is no gadget context.
        if (found->GetCategory() == AGENT_CATEGORY_CHAR)
            *kind = Ui::INTERACTION_AGENT_CHARACTER;
        else if (gadgets && gadgets->GetAttackTarget(agent))
            *kind = Ui::INTERACTION_AGENT_ATTACK_TARGET;
        else if (gadgets && gadgets->GetGadgetOfAgent(found))
            *kind = Ui::INTERACTION_AGENT_GADGET;
        else
            *kind = Ui::INTERACTION_AGENT_ITEM;
        return true;
    }
    // Needs both the agent, for the attitude, and the character, for its state; if either is
    // missing, out stays untouched. The finishable mark follows the downed state alone, whatever
    // the attitude, so telling friend from foe is left to relation and attackable.
    bool Character(uint32_t agent, Ui::InteractionCharacter* out) override {
        CharClient::CContext* context = CharClientContext();
        CAgent* found = AgentOf(agent);
        const CharClient::CCharacter* character = context && found ? context->CharacterGet(agent) : nullptr;
        if (!character)
            return false;
        // The attitude is the controlled side's toward this agent, so the same agent can read
        // differently for another player.
        out->relation = context->GetAttitudeToward(found);
        out->downed = character->IsDowned();
        out->defeated = character->IsDead();
        // A downed foe may be finished.
        out->finishable = character->IsDowned();
        // Exactly two attitude values count: 1 or 2 gives true, while 0 or 3 gives false.
        out->attackable =
            out->relation == INTERACTION_ATTITUDE_ATTACKABLE_A || out->relation == INTERACTION_ATTITUDE_ATTACKABLE_B;
        return true;
    }
    // Fills out from two sources: the gadget under the agent, and the controlled character's
    // inventory for the tool. It fails only when the gadget cannot be found; a missing character
    // or inventory still returns true, with both inventory marks false.
    bool Gadget(uint32_t agent, Ui::InteractionGadget* out) override {
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        CAgent* found = AgentOf(agent);
        GadgetClient::CGadget* gadget = gadgets && found ? gadgets->GetGadgetOfAgent(found) : nullptr;
        if (!gadget)
            return false;
        out->kind = gadget->GetType();
        // Written for resource nodes only. For other gadgets hasNode and nodeKind keep what the
        // caller put there, so the caller must pass a struct with its starting values set.
        if (GadgetClient::CResourceNode* node = gadget->AsResourceNode()) {
            out->hasNode = true;
            out->nodeKind = node->GetValue();
        }
        const CharClient::CCharacter* character = CharClientControlled();
        const CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
        out->hasInventory = inventory != nullptr;
        // Depends on nodeKind, so it has to come after the node step above.
        out->toolEquipped = inventory && inventory->HasGatheringToolOfType(out->nodeKind);
        return true;
    }
    // Every choice goes to the server as the character's interaction with
    // the agent; the server carries it out by the agent's state.
    void Issue(Ui::InteractionCommand command, uint32_t targetAgent) override {
        // Printed before the checks below, so this line alone does not prove that a request went
        // out.
        ConsoleLine(CONSOLE_OUT, "Vl2: interact with agent %u (%s)", targetAgent, CommandName(command));
        // The request needs orders that are under control; otherwise the command is dropped
        // without a message to the player.
        if (CharClient::CCharacter* character = CharClientControlled(); character && character->GetOrderMgr().GetOrders().IsControlled())
            character->GetOrderMgr().GetOrders().RequestInteract(targetAgent);
    }
    // Passes the text's id on, not a finished string.
    void SystemMessage(uint32_t textId) override {
        MainChatAddText(INTERACTION_CHAT_CHANNEL, INTERACTION_CHAT_KIND_SYSTEM, textId);
    }
};

}  // namespace

// The static object is built at the first install and lives until exit, so the pointer handed over
// stays valid; installing again hands over the same one.
void MainInteractionInstall() {
    static CMainInteractionEnv env;
    Ui::InteractionSetEnv(&env);
}

// Clears the environment whichever one is set; the object itself stays for a later install.
void MainInteractionRemove() { Ui::InteractionSetEnv(nullptr); }
