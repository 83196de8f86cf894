// Skill events shown at once or held until their stamps are reached.

#include "Vara/Char/Cli/CharCliDeferredEvents.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace CharClient {

namespace {

ICharEventGate* s_eventGate = nullptr;
// A source character with this state bit has its events shown at once.
constexpr uint32_t SOURCE_STATE_UNGATED = 0x20000000;

// The finalized character of the source agent, or null.
CCharacter* SourceCharacter(uint32_t agentId) {
    CCharacter* source = agentId ? CharClientContext()->CharacterGet(agentId) : nullptr;
    return source && source->IsFinalized() ? source : nullptr;
}

}  // namespace

void CharSetEventGate(ICharEventGate* gate) { s_eventGate = gate; }

bool CharSkillEventRead(const uint8_t* bytes, uint32_t size, CharSkillEvent* out) {
    DATA_CHECK(bytes && size >= CHAR_EVENT_BYTES, false, "skill event: %u bytes", size);
    out->kind = bytes[0];
    out->sourceAgentId = BytesLoadLe32(bytes + 1);
    out->skillId = BytesLoadLe32(bytes + 5);
    out->stamp1 = bytes[9];
    out->stamp2 = bytes[10];
    out->valueA = BytesLoadLe32(bytes + 11);
    out->valueB = BytesLoadLe32(bytes + 15);
    out->extraValue = static_cast<uint16_t>(bytes[19] | bytes[20] << 8);
    out->extraFlag = bytes[21];
    return true;
}

bool CDeferredEvents::HandleEvent(const uint8_t* bytes, uint32_t size) {
    CharSkillEvent event;
    if (!CharSkillEventRead(bytes, size, &event))
        return false;
    CCharacter* source = SourceCharacter(event.sourceAgentId);
    if (event.stamp2 != CHAR_EVENT_NO_STAMP && s_eventGate && source &&
        !(source->GetFlags() & SOURCE_STATE_UNGATED) &&
        s_eventGate->HoldEvent(source, event.skillId, event.stamp1, event.stamp2)) {
        m_queue.Add({false, event});
        return true;
    }
    // Shown now, the event names its source agent whatever that agent is.
    Show(event, AgentGet(event.sourceAgentId) ? event.sourceAgentId : 0);
    return true;
}

void CDeferredEvents::ReleaseEvents(uint8_t stamp1, uint8_t stamp2) {
    // Records are shown in queue order; a listener may queue more, which
    // wait for the next release.
    TArray<Record> due;
    unsigned kept = 0;
    for (unsigned i = 0; i < m_queue.Count(); ++i) {
        const Record& record = m_queue[i];
        const bool isDue = CharStampBefore(record.event.stamp1, stamp1) ||
                           (record.event.stamp1 == stamp1 && !CharStampBefore(stamp2, record.event.stamp2));
        if (isDue)
            due.Add(record);
        else
            m_queue[kept++] = record;
    }
    m_queue.SetCount(kept);
    for (const Record& record : due)
        if (!record.done)
            Show(record.event, SourceCharacter(record.event.sourceAgentId) ? record.event.sourceAgentId : 0);
}

void CDeferredEvents::MarkSourceDone(uint32_t sourceAgentId) {
    for (Record& record : m_queue)
        if (record.event.sourceAgentId == sourceAgentId)
            record.done = true;
}

void CDeferredEvents::Show(const CharSkillEvent& event, uint32_t sourceAgentId) {
    CharSkillEventShown shown = {static_cast<float>(event.valueA), static_cast<float>(event.valueB), event.skillId,
                                 event.stamp1, event.stamp2, sourceAgentId, event.extraFlag, event.extraValue};
    m_owner->Notify(&ICharacterNotify::OnSkillEventShown, shown);
    // The character's own event notification, as for an event never held.
    const auto signedStamp = [](uint8_t stamp) { return stamp == CHAR_EVENT_NO_STAMP ? -1 : int32_t{stamp}; };
    m_owner->Notify(&ICharacterNotify::OnCharacterEvent14, shown.valueA, shown.valueB,
                    CharCliResolveContent(event.skillId), signedStamp(event.stamp1), signedStamp(event.stamp2),
                    sourceAgentId ? AgentGet(sourceAgentId) : nullptr, event.extraFlag, event.extraValue);
}

}  // namespace CharClient
