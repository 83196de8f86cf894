// The gadget context: gadgets and attack targets by agent id.

#include "Vara/World/Gadget/GdCliContext.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"

namespace GadgetClient {

namespace {

using CGadgetSlot = TWorldContextSlot<CContext, PROP_SLOT_GADGET_CLIENT>;

// The creation data the agent layer hands on: the agent behaviour record
// of the create command (null when none came).
bool GdCreation(const void* createData, const uint8_t** bytes, uint32_t* size) {
    const auto* behavior = static_cast<const AgentBehavior*>(createData);
    *bytes = behavior ? behavior->Data() : nullptr;
    *size = behavior ? behavior->size : 0;
    return behavior != nullptr;
}

void GdRegister(uint32_t type, IAgentFactory* factory) {
    // A factory already registered for the type stays, and without an agent context nothing is
    // registered.
    if (AgentContextGet() && !AgentGetFactory(type))
        AgentRegisterFactory(type, factory);
}

void GdUnregister(uint32_t type, IAgentFactory* factory) {
    // Compares the factory first, so that a context going away does not unregister one that
    // belongs to somebody else.
    if (AgentContextGet() && AgentGetFactory(type) == factory)
        AgentUnregisterFactory(type);
}

// The combat context's way to a gadget agent's combatant, on the calling
// thread's context.
CombatClient::ICombatant* GdCombatantOf(uint32_t agentId, bool) {
    // The property context is tested first because the slot lookup reads through it. A thread
    // without one, an emptied slot and agent id 0 all end as no combatant.
    CContext* context = PropContextGetSafe() ? GadgetClientContext() : nullptr;
    CGadget* gadget = context && agentId ? context->GetGadget(agentId) : nullptr;
    return gadget ? gadget->GetCombatant() : nullptr;
}

// The character context's way to a gadget's attitude: a gadget agent's
// own gadget's, an attack target's gadget's.
bool GdAttitudeOf(const CAgent* agent, uint32_t* attitude) {
    CContext* context = PropContextGetSafe() ? GadgetClientContext() : nullptr;
    if (!context || !agent)
        return false;
    // An attack target has no attitude of its own here, so its owner's is reported; false leaves
    // the output untouched.
    const CGadget* gadget = context->GetGadgetOrOwnerOfAgent(agent);
    if (!gadget)
        return false;
    *attitude = gadget->GetAttitude();
    return true;
}

}  // namespace

CContext* GadgetClientContext() { return CGadgetSlot::Get(); }

// The two lookups are plain functions that find the context anew at each call. They therefore need
// no removal in the destructor: once the slot is emptied they find no context and answer null or
// false. The factories do hold a pointer to this object and must be unregistered.
CContext::CContext() : m_gadgets(64), m_targets(16), m_advance(64) {
    CombatClient::CombatClientSetGadgetLookup(&GdCombatantOf);
    CharClient::CharCliSetGadgetAttitudeLookup(&GdAttitudeOf);
    GdRegister(AGENT_TYPE_GADGET, &m_gadgetFactory);
    GdRegister(AGENT_TYPE_GADGET_ATTACK_TARGET, &m_targetFactory);
}

// The factories go first, so the agent layer can no longer reach this object through them while
// DestroyAll tells the listeners and frees everything.
CContext::~CContext() {
    GdUnregister(AGENT_TYPE_GADGET, &m_gadgetFactory);
    GdUnregister(AGENT_TYPE_GADGET_ATTACK_TARGET, &m_targetFactory);
    DestroyAll();
}

void CContext::Advance() {
    // A gadget whose barrier reaches zero leaves the list during its step:
    // walking from the end keeps every other entry's place.
    for (unsigned i = m_advance.Count(); i-- > 0;)
        if (i < m_advance.Count())
            if (CHealth* meter = m_advance[i]->GetHealth())
                meter->AdvanceBarrier();
}

// Each call scans the whole table for the lowest id at or above the cursor. With gadgets 5, 9 and
// 20 and a cursor of 6 it returns 9 and sets the cursor to 10. The cursor is an id, not a table
// place, so gadgets may be added or removed between calls.
CGadget* CContext::GetNextGadget(uint32_t* cursor) const {
    if (!cursor)
        return nullptr;
    // Ascending agent ids, so that a walk does not depend on the table.
    CGadget* best = nullptr;
    for (unsigned i = 0; i < m_gadgets.Capacity(); ++i) {
        if (!m_gadgets.IsUsed(i))
            continue;
        CGadget* gadget = m_gadgets.At(i).value;
        if (gadget->GetAgentId() >= *cursor && (!best || gadget->GetAgentId() < best->GetAgentId()))
            best = gadget;
    }
    if (best)
        *cursor = best->GetAgentId() + 1;
    return best;
}

CGadget* CContext::GetGadget(uint32_t agentId) const {
    if (!agentId)
        return nullptr;
    // The table yields a pointer to the stored pointer, null for an unknown id, hence the second
    // step.
    CGadget* const* gadget = m_gadgets.Get(agentId);
    return gadget ? *gadget : nullptr;
}

CGadget* CContext::GetGadgetOfAgent(const CAgent* agent) const {
    if (!agent || agent->GetType() != AGENT_TYPE_GADGET)
        return nullptr;
    return GetGadget(agent->GetAgentId());
}

CGadget* CContext::GetGadgetOrOwnerOfAgent(const CAgent* agent) const {
    // Attack targets have agent ids of their own, so the owner is reached through the target
    // object, not by looking up this id among the gadgets.
    if (agent && agent->GetType() == AGENT_TYPE_GADGET_ATTACK_TARGET) {
        const CAttackTarget* target = GetAttackTarget(agent->GetAgentId());
        return target ? target->GetOwner() : nullptr;
    }
    return GetGadgetOfAgent(agent);
}

CAttackTarget* CContext::GetAttackTarget(uint32_t agentId) const {
    if (!agentId)
        return nullptr;
    CAttackTarget* const* target = m_targets.Get(agentId);
    return target ? *target : nullptr;
}

void CContext::DestroyAll() {
    // Lowest agent id first, whatever the tables' layout: the listeners hear
    // the removals in one order in every build.
    TArray<uint32_t> ids;
    // Targets go before gadgets because each was made with a pointer to its owner. The ids are
    // copied out since a removal changes the table being walked, and each is looked up again in
    // case a listener has already removed it. The outer loop repeats for anything added meanwhile.
    while (m_targets.Count()) {
        ids.Clear();
        for (const auto& entry : m_targets)
            ids.Add(entry.key);
        ids.Sort();
        for (const uint32_t id : ids)
            if (CAttackTarget* const* target = m_targets.Get(id))
                RemoveAttackTarget(*target);
    }
    while (m_gadgets.Count()) {
        ids.Clear();
        for (const auto& entry : m_gadgets)
            ids.Add(entry.key);
        ids.Sort();
        for (const uint32_t id : ids)
            if (CGadget* const* gadget = m_gadgets.Get(id))
                RemoveGadget(*gadget);
    }
    m_advance.Clear();
}

void CContext::LinkAdvance(CGadget* gadget) {
    // The flag on the gadget keeps it from being listed twice without a search of the list.
    if (!gadget || gadget->IsAdvanceLinked())
        return;
    gadget->SetAdvanceLinked(true);
    m_advance.Add(gadget);
}

void CContext::UnlinkAdvance(CGadget* gadget) {
    if (!gadget || !gadget->IsAdvanceLinked())
        return;
    gadget->SetAdvanceLinked(false);
    for (unsigned i = 0; i < m_advance.Count(); ++i)
        if (m_advance[i] == gadget) {
            m_advance.RemoveAt(i);
            return;
        }
}

// The order matters: listeners can still find the gadget by id, the table entry is removed while
// the object can still give its id, and the advance list drops its pointer before the memory is
// freed, or the next Advance would read a freed gadget.
void CContext::RemoveGadget(CGadget* gadget) {
    m_notifier.Notify(&IContextNotify::OnGadgetRemoved, gadget);
    m_gadgets.Remove(gadget->GetAgentId());
    UnlinkAdvance(gadget);
    MemDelete(gadget);
}

void CContext::RemoveAttackTarget(CAttackTarget* target) {
    // Told before the table changes, so a listener can still look the target up by id.
    m_notifier.Notify(&IContextNotify::OnAttackTargetRemoved, target);
    m_targets.Remove(target->GetAgentId());
    MemDelete(target);
}

IAgentNotify* CContext::MakeGadget(CAgent* agent, const void* createData) {
    DATA_CHECK(agent->GetCategory() == AGENT_CATEGORY_KEYFRAMED, nullptr, "gadget agent %u of category %u",
               agent->GetAgentId(), agent->GetCategory());
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    (void)GdCreation(createData, &bytes, &size);
    // The agent's owner value carries its gadget type.
    CGadget* gadget = GadgetCreate(agent, agent->GetOwnerValue(), bytes, size);
    if (!gadget)
        return nullptr;
    // Reached only once the new gadget exists, so a failed creation leaves the old one in place.
    // The old entry must go before the add, since both use the same agent id.
    if (CGadget* old = GetGadget(agent->GetAgentId()))
        RemoveGadget(old);
    m_gadgets.Add(agent->GetAgentId(), gadget);
    return gadget;
}

IAgentNotify* CContext::MakeAttackTarget(CAgent* agent, const void* createData) {
    DATA_CHECK(agent->GetCategory() == AGENT_CATEGORY_KEYFRAMED, nullptr, "attack target agent %u of category %u",
               agent->GetAgentId(), agent->GetCategory());
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    (void)GdCreation(createData, &bytes, &size);
    // Covers a missing record too, which arrives as null bytes with size 0. The size must match
    // exactly; a longer record is refused like a shorter one.
    DATA_CHECK(bytes && size == ATTACK_TARGET_BYTES, nullptr, "attack target %u: creation data of %u bytes, not 13",
               agent->GetAgentId(), size);
    uint32_t ownerId;
    // The first four bytes are the owner's agent id, copied because the byte pointer may not be
    // aligned for a 32-bit read.
    std::memcpy(&ownerId, bytes, 4);
    // The owner must already have its gadget when the target arrives; an owner id of 0 finds none
    // and is refused.
    CGadget* owner = GetGadget(ownerId);
    DATA_CHECK(owner && owner->IsCombatant(), nullptr, "attack target %u: owner %u is no combat gadget",
               agent->GetAgentId(), ownerId);
    // All checks are done by now, so a refused record never costs the agent its existing target.
    if (CAttackTarget* old = GetAttackTarget(agent->GetAgentId()))
        RemoveAttackTarget(old);
    auto* target = MemNew<CAttackTarget>(WldMemCategory(), agent, owner, bytes);
    m_targets.Add(agent->GetAgentId(), target);
    return target;
}

}  // namespace GadgetClient

void GdCliContextStartup() { GadgetClient::CGadgetSlot::Register(); }
