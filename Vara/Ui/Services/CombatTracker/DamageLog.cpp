// The player's recent incoming hits for the death breakdown.

#include "Vara/Ui/Services/CombatTracker/DamageLog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"

namespace Ui {

// Records the hits on the controlled character in a list with the newest at the head, and tells
// listeners when that character dies. EnterVara registers with the combat tracker and the
// character context and binds the character; from then on OnEventAdded filters tracker events into
// entries, Advance drops old ones from the tail and OnDied sends the notice. Entries name their
// attacker by an index into m_sources, so a slot must keep its index while an entry refers to it.
// LeaveVara undoes the registrations and empties the log.
float CDamageLogEntry::GetAge() const {
    const uint32_t now = TimeGetMs();
    // A stamp later than now counts as age 0; the plain unsigned difference would wrap to as much
    // as 49 days.
    return static_cast<float>(now - std::min(now, m_time)) / 1000.0f;
}

CDamageLog::CDamageLog() : m_entries(static_cast<int>(offsetof(CDamageLogEntry, m_link))) {}

CDamageLog::~CDamageLog() {
    Clear();
    for (Source* source : m_sources)
        MemDelete(source);
}

CDamageLogEntry* CDamageLog::GetPrevEntry(const CDamageLogEntry* entry) const {
    ASSERTMSG(entry, "node");
    return m_entries.Prev(entry);
}

CDamageLogEntry* CDamageLog::GetNextEntry(const CDamageLogEntry* entry) const {
    ASSERTMSG(entry, "node");
    return m_entries.Next(entry);
}

unsigned CDamageLog::GetEntryCount() const {
    unsigned count = 0;
    for (CDamageLogEntry* entry = m_entries.Head(); entry; entry = m_entries.Next(entry))
        ++count;
    return count;
}

const char16_t* CDamageLog::GetSourceName(int sourceIndex) const {
    if (sourceIndex < 0 || static_cast<unsigned>(sourceIndex) >= m_sources.Count())
        return nullptr;
    const Source* source = m_sources[static_cast<unsigned>(sourceIndex)];
    // A stored name ends with a terminator that counts as one element, so fewer than two means an
    // empty name, reported as null like a released slot.
    if (!source || source->name.Count() < 2)
        return nullptr;
    return source->name.Data();
}

void CDamageLog::FreeEntry(CDamageLogEntry* entry) {
    m_entries.Unlink(entry);
    MemDelete(entry);
}

void CDamageLog::Clear() {
    // Entries go before sources: the release step keeps a source that an entry still refers to.
    while (CDamageLogEntry* entry = m_entries.Head())
        FreeEntry(entry);
    ReleaseUnreferencedSources();
}

void CDamageLog::ReleaseUnreferencedSources() {
    for (unsigned index = 0; index < m_sources.Count(); ++index) {
        if (!m_sources[index])
            continue;
        bool referenced = false;
        for (CDamageLogEntry* entry = m_entries.Head(); entry && !referenced; entry = m_entries.Next(entry))
            referenced = entry->m_sourceIndex == static_cast<int>(index);
        if (referenced)
            continue;
        MemDelete(m_sources[index]);
        // The slot is emptied, not removed, so the indexes of the other sources stay right;
        // FindSource hands this index out again.
        m_sources[index] = nullptr;
        m_freeSources.Push(index);
    }
}

// Gives one index per agent id, so repeated hits by one attacker share a source. The name is
// copied at the first hit and can be read after the attacker is gone.
int CDamageLog::FindSource(const CAgent* agent) {
    const uint32_t agentId = agent->GetAgentId();
    for (unsigned index = 0; index < m_sources.Count(); ++index)
        if (m_sources[index] && m_sources[index]->agentId == agentId)
            return static_cast<int>(index);
    // Released slots are used first: with 1 on the free list and m_nextSource at 3, the result is
    // 1 and m_nextSource stays 3.
    const unsigned index = m_freeSources.Count() ? m_freeSources.Pop() : m_nextSource++;
    while (m_sources.Count() <= index)
        m_sources.Add(nullptr);
    Source* source = MemNew<Source>(MemCategoryGetUI());
    source->agentId = agentId;
    // A character's name, or a gadget's: its own name when the server gave
    // one, else its coded name text (the breakdown shows either).
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->CharacterGet(agentId) : nullptr;
    const char16_t* name = character ? character->GetName() : nullptr;
    if (!character && agent->GetType() == COMBAT_AGENT_TYPE_GADGET) {
        const GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        if (const GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadget(agentId) : nullptr)
            name = gadget->GetNameOverride() ? gadget->GetNameOverride() : gadget->GetNameText().words;
    }
    for (; name && *name; ++name)
        source->name.Add(*name);
    source->name.Add(u'\0');
    m_sources[index] = source;
    return static_cast<int>(index);
}

bool CDamageLog::AtFullHealth() const {
    CharClient::CHealth* health = m_bound ? m_bound->GetHealth() : nullptr;
    return health && health->GetHealth() == health->GetMaxHealth();
}

void CDamageLog::Advance(float) {
    if (!m_bound)
        return;
    if (!m_entries.IsEmpty() && AtFullHealth())
        Clear();
    // A dead character's entries stop ageing here, so the breakdown stays readable; the
    // full-health check above still runs.
    if (!m_bound->IsAlive())
        return;
    while (CDamageLogEntry* oldest = m_entries.Tail()) {
        // The tail is the oldest, so the first entry young enough ends the loop. An entry aged
        // exactly 45 seconds stays.
        if (!(oldest->GetAge() > DAMAGE_LOG_ENTRY_SECONDS))
            break;
        FreeEntry(oldest);
    }
}

void CDamageLog::Bind(CharClient::CCharacter* character) {
    if (m_bound)
        m_bound->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_bound = character;
    if (m_bound)
        m_bound->AddNotify(static_cast<CharClient::ICharacterNotify*>(this));
}

void CDamageLog::EnterVara() {
    if (m_registered)
        return;
    CombatTrackerGet()->RegisterNotify(this);
    CharClient::CContext* context = CharClientContext();
    if (context)
        context->AddNotify(static_cast<CharClient::IContextNotify*>(this));
    Bind(context ? context->GetControlledCharacter() : nullptr);
    m_registered = true;
}

void CDamageLog::LeaveVara() {
    Clear();
    if (!m_registered)
        return;
    CombatTrackerGet()->UnregisterNotify(this);
    if (CharClient::CContext* context = CharClientContext())
        context->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
    Bind(nullptr);
    m_registered = false;
}

void CDamageLog::RegisterNotify(IDamageLogNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CDamageLog::UnregisterNotify(IDamageLogNotify* notify) { m_notifier.Remove(notify); }

void CDamageLog::OnControlledCharacterChanged(CharClient::CCharacter*) {
    CharClient::CContext* context = CharClientContext();
    Bind(context ? context->GetControlledCharacter() : nullptr);
}

void CDamageLog::OnEventAdded(CCombatTrackerEvent* event) {
    if (!m_bound || event->GetEventType() != COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT)
        return;
    if (event->HasHitFlag4()) {
        // The first event with this flag passes and sets the latch; later flagged ones are dropped
        // until OnDowned clears it.
        if (m_downedLatch)
            return;
        m_downedLatch = true;
    }
    if (event->GetTargetAgentId() != m_bound->GetAgentId())
        return;
    const float amount = event->GetHealthDelta() + event->GetSecondaryHealthDelta();
    // Both deltas are summed before the sign decides: -300 and 100 give -200, a hit of 200. A
    // positive sum is healing and makes no entry, but clears the log at full health.
    if (amount > 0.0f) {
        if (AtFullHealth())
            Clear();
        return;
    }
    const CAgent* source = event->GetSourceAgent();
    if (!source || (source->GetType() != COMBAT_AGENT_TYPE_CHARACTER && source->GetType() != COMBAT_AGENT_TYPE_GADGET))
        return;
    CDamageLogEntry* entry = MemNew<CDamageLogEntry>(MemCategoryGetUI());
    entry->m_skill = event->GetSourceSkillDef();
    entry->m_sourceIndex = FindSource(source);
    entry->m_total += std::fabs(amount);
    entry->m_count += 1;
    entry->m_time = TimeGetMs();
    // Insertion at the head keeps the list in order of arrival, which the ageing loop and the cap
    // below rely on.
    m_entries.InsertHead(entry);
    // Nothing ages while the character is dead: keep the newest hits only.
    unsigned count = GetEntryCount();
    // With 201 entries the test 201 > 200 frees one, then 200 > 200 ends the loop.
    while (count-- > DAMAGE_LOG_MAX_ENTRIES)
        FreeEntry(m_entries.Tail());
}

void CDamageLog::OnDied(CharClient::CCharacter* character, uint32_t) {
    if (character == m_bound && !m_entries.IsEmpty())
        m_notifier.Notify(&IDamageLogNotify::OnDeathLogReady);
}

void CDamageLog::OnDowned(CharClient::CCharacter* character, uint32_t) {
    if (character == m_bound)
        m_downedLatch = false;
}

CDamageLog* DamageLogGet() {
    static CDamageLog s_log;
    return &s_log;
}

}  // namespace Ui
