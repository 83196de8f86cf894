#pragma once
// Events that a skill of another agent caused on a character (a value pair,
// the skill and two synchronisation stamps of the causing skill's
// timeline). The character shows an event at once unless the character
// context's synchronisation gate holds it until the causing skill's
// timeline reaches the event's stamps; held events wait in the character's
// queue until the character is told which stamps were reached. Stamps are
// 8-bit and wrap: they are compared modulo 256, a stamp within 128 behind
// another is older. The queue goes with the character.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace CharClient {

class CCharacter;

constexpr uint32_t CHAR_EVENT_BYTES = 22;
constexpr uint8_t CHAR_EVENT_NO_STAMP = 255;

// The event's bytes as the instant behaviour carries them.
struct CharSkillEvent {
    uint8_t kind;
    uint32_t sourceAgentId;
    uint32_t skillId;
    uint8_t stamp1;  // CHAR_EVENT_NO_STAMP: none
    uint8_t stamp2;
    uint32_t valueA;
    uint32_t valueB;
    uint16_t extraValue;
    uint8_t extraFlag;
};
// What the character's listeners are shown (source 0: gone or none).
struct CharSkillEventShown {
    float valueA;
    float valueB;
    uint32_t skillId;
    uint8_t stamp1;
    uint8_t stamp2;
    uint32_t sourceAgentId;
    uint8_t extraFlag;
    uint16_t extraValue;
};
// False (logged) for fewer than CHAR_EVENT_BYTES bytes.
bool CharSkillEventRead(const uint8_t* bytes, uint32_t size, CharSkillEvent* out);

// Whether a.stamp is older than b, modulo 256.
inline bool CharStampBefore(uint8_t a, uint8_t b) { return static_cast<int8_t>(static_cast<uint8_t>(a - b)) < 0; }

// What the character context decides of an event caused by a source
// character: true holds it until its stamps are reached.
class ICharEventGate {
public:
    virtual bool HoldEvent(const CCharacter* source, uint32_t skillId, uint8_t stamp1, uint8_t stamp2) = 0;

protected:
    ~ICharEventGate() = default;
};
// Null: no gate, every event is shown at once.
void CharSetEventGate(ICharEventGate* gate);

class CDeferredEvents {
public:
    explicit CDeferredEvents(CCharacter* owner) : m_owner(owner) {}
    CDeferredEvents(const CDeferredEvents&) = delete;
    CDeferredEvents& operator=(const CDeferredEvents&) = delete;

    // Shows the event or queues it; false (logged) for bytes that are no event.
    bool HandleEvent(const uint8_t* bytes, uint32_t size);
    // Shows and removes every queued event whose stamps the pair reached:
    // stamp 1 older than s1, or equal to it with stamp 2 not newer than s2.
    // Events marked done are removed without being shown.
    void ReleaseEvents(uint8_t stamp1, uint8_t stamp2);
    // The queued events of a source are not shown when released.
    void MarkSourceDone(uint32_t sourceAgentId);
    void Clear() { m_queue.Clear(); }
    unsigned GetQueuedCount() const { return m_queue.Count(); }

private:
    struct Record {
        bool done;
        CharSkillEvent event;
    };
    void Show(const CharSkillEvent& event, uint32_t sourceAgentId);

    CCharacter* m_owner;
    TArray<Record> m_queue;
};

}  // namespace CharClient
