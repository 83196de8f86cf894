// vl2-charplay's instance and combat steps and their printers.

#include "tools/CharPlay/CharPlayInstance.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using CombatClient::BuffData;
using CombatClient::ICombatant;

// Hands the variadic arguments on as a va_list, so every line of both printers passes through
// CharPlayVPrint with its prefix. The format attribute has the compiler check the arguments
// against the format, which is parameter 2, with its values starting at parameter 3.
__attribute__((format(printf, 2, 3))) void Print(const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint(prefix, format, args);
    va_end(args);
}

// Content records arrive as untyped memory, so the id is copied from its fixed offset; memcpy
// keeps the read valid whatever the record's alignment. A null record gives 0.
uint32_t RecordId(const void* record) {
    uint32_t id = 0;
    if (record)
        std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
    return id;
}

class CInstancePrinter final : public InstanceClient::IContextNotify {
public:
    void OnInstanceInfo() override { Print("instance", "instance described"); }
    void OnRemovalState(bool canLeave) override { Print("instance", "can leave: %s", canLeave ? "yes" : "no"); }
    void OnJoinableReady(const InstanceClient::InstanceJoinable& joinable) override {
        // The name is read with JOINABLE_NAME_CHARS as its bound. The narrowed string is a
        // temporary that lives until Print returns, so its c_str() must not be kept beyond the
        // call.
        Print("instance", "joinable group %d \"%s\" with %u entries", joinable.instanceEntryGroupIndex,
              CharPlayNarrow(joinable.name, InstanceClient::JOINABLE_NAME_CHARS).c_str(), joinable.entries.Count());
        for (unsigned i = 0; i < joinable.entries.Count(); ++i) {
            const InstanceClient::InstanceJoinableEntry& entry = joinable.entries[i];
            Print("instance", "entry %u \"%s\" value %u", entry.entryIndex,
                  CharPlayNarrow(entry.name, InstanceClient::JOINABLE_NAME_CHARS).c_str(), entry.value);
        }
    }
    void OnJoinableEnded(int groupIndex) override { Print("instance", "joinable group %d ended", groupIndex); }
    // True while the printer is registered with the instance context. It keeps a repeated
    // "instance-watch" from registering twice and tells CharPlayInstanceStop whether there is a
    // listener to remove.
    bool m_watching = false;
};

// Follows one combatant at a time: "combat-watch" registers it and sets m_agentId, and either the
// combatant's destruction or CharPlayInstanceStop takes it off again.
class CCombatPrinter final : public CombatClient::ICombatantNotify {
public:
    void OnBuffAdded(ICombatant* c, const BuffData& buff) override { Line(c, "applied", buff); }
    void OnBuffActivated(ICombatant* c, const BuffData& buff) override { Line(c, "active", buff); }
    void OnBuffUpdated(ICombatant* c, const BuffData& buff) override { Line(c, "lasts", buff); }
    void OnBuffRemoved(ICombatant* c, const BuffData& buff) override { Line(c, "removed", buff); }
    void OnStatusKeyOn(ICombatant* c, uint32_t key) override {
        Print("combat", "agent %u status key %u on", AgentIdOf(c), key);
    }
    void OnStatusKeyOff(ICombatant* c, uint32_t key) override {
        Print("combat", "agent %u status key %u off", AgentIdOf(c), key);
    }
    void OnBreakBarChanged(ICombatant* c) override {
        // The bar may be null even in a change notice; nothing is printed then.
        const CombatClient::BreakBar* bar = c->GetBreakBar();
        if (bar)
            Print("combat", "agent %u break bar %.2f, kind %u, state %u", AgentIdOf(c), static_cast<double>(bar->value),
                  bar->kind, bar->state);
    }
    void OnBreakBarRemoved(ICombatant* c) override { Print("combat", "agent %u break bar gone", AgentIdOf(c)); }
    void OnCombatantDestroyed(ICombatant* c) override {
        // The registration has to end with the combatant. Clearing the id as well keeps
        // CharPlayInstanceStop from removing it a second time and lets a later "combat-watch"
        // follow another agent.
        c->RemoveCombatantNotify(this);
        m_agentId = 0;
    }
    // The agent being watched; 0 means none, and only then does "combat-watch" accept a new one.
    uint32_t m_agentId = 0;

private:
    // A combatant without a character is printed as agent 0.
    static uint32_t AgentIdOf(ICombatant* c) { return c->GetCharacter() ? c->GetCharacter()->GetAgentId() : 0; }
    static void Line(ICombatant* c, const char* what, const BuffData& buff) {
        Print("combat", "agent %u buff %u of skill %u %s (%u ms, %s)", AgentIdOf(c), buff.buffId,
              RecordId(buff.skillDef), what, buff.duration, buff.isActive ? "active" : "inactive");
    }
};

// The instance context's view of the client as far as the tool has one:
// the controlled character, standing at the origin, no world view.
class CPlayInstanceWorld final : public InstanceClient::IInstanceWorld {
public:
    // The character context is used unchecked here, so it must exist for as long as this world is
    // set.
    bool HasControlledCharacter() override { return CharClientContext()->GetControlledCharacter() != nullptr; }
    bool IsCharacterReady() override { return HasControlledCharacter(); }
    bool GetCharacterPosition(InstanceClient::InsPosition* out) override {
        *out = {};
        // The position is zeroed before the check, so the caller gets defined values even when the
        // answer is false.
        return HasControlledCharacter();
    }
    // A fixed level, given whether or not there is a controlled character.
    uint32_t GetCharacterLevel() override { return 80; }
};

CInstancePrinter s_instance;
CPlayInstanceWorld s_world;
CCombatPrinter s_combat;

// Null when the agent has no character or the character has no combatant. The lookup is made
// afresh for every use, so no combatant pointer is held between steps.
ICombatant* CombatantOf(uint32_t agentId) {
    CharClient::CCharacter* character = CharClientContext()->CharacterGet(agentId);
    return character ? character->GetCombatant() : nullptr;
}

}  // namespace

void CharPlayInstanceStartup() {
    InsCliContextStartup();
    CmbtCliContextStartup();
    // The context hears the game's messages from the start, as the client's
    // play has it: its world answers for the controlled character whether or
    // not a script watches the context.
    InstanceClient::InstanceClientSetWorld(&s_world);
}

// The argument count is part of the match: "combat-watch" without an agent id returns false, just
// like an unknown name. *ok is already true by then, so the caller must look at the return value
// first.
bool CharPlayInstanceCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    InstanceClient::CContext* instance = InstanceClientContext();
    if (name == "instance-watch" && n.empty()) {
        *ok = instance != nullptr;
        // Watching again while already registered counts as success and changes nothing.
        if (*ok && !s_instance.m_watching) {
            instance->AddListener(&s_instance);
            s_instance.m_watching = true;
        }
    } else if (name == "instance-prompt" && n.empty()) {
        // What the view asks each frame: whether to offer the joinable group.
        *ok = instance != nullptr;
        if (*ok)
            instance->InsCheckJoinPrompt();
    } else if (name == "instance-leave" && n.empty()) {
        *ok = instance != nullptr;
        // Only a missing context fails the step. When Leave() declines, the step still holds and
        // the line reads "not sent".
        const bool sent = *ok && instance->Leave();
        Print("instance", "leave: %s", sent ? "sent" : "not sent");
    } else if (name == "combat-watch" && n.size() == 1) {
        // The order of the conditions matters: registering comes last, so it happens only for a
        // combatant that was found and while no other is watched. With agent 7 watched,
        // "combat-watch 9" fails and 7 stays watched.
        ICombatant* combatant = CombatantOf(n[0]);
        *ok = combatant && !s_combat.m_agentId && combatant->AddCombatantNotify(&s_combat);
        // Set only after the registration succeeded, since CharPlayInstanceStop takes a nonzero id
        // to mean that there is a printer to remove.
        if (*ok)
            s_combat.m_agentId = n[0];
    } else {
        return false;
    }
    return true;
}

void CharPlayInstanceStop() {
    if (s_combat.m_agentId) {
        // The agent may have gone since the watch began; then there is nothing to remove the
        // printer from and only the id is cleared.
        if (ICombatant* combatant = CombatantOf(s_combat.m_agentId))
            combatant->RemoveCombatantNotify(&s_combat);
        s_combat.m_agentId = 0;
    }
    // The map is left while the printer and the world are still in place, so whatever the context
    // reports or asks during this call is still printed and answered.
    if (InstanceClient::CContext* instance = InstanceClientContext())
        instance->OnMapLeft();
    if (s_instance.m_watching) {
        // No null check is needed for the watch to have begun: m_watching is set only after a
        // context was found, and this runs before the client context goes.
        InstanceClientContext()->RemoveListener(&s_instance);
        s_instance.m_watching = false;
    }
    // Last, because the context may ask its world until the steps above are done.
    InstanceClient::InstanceClientSetWorld(nullptr);
}
