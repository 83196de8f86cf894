#pragma once
// The quest context: the quest and step the game server names as the
// character's current one, and two indexes built once from content: the
// quests of each storyline (its first quest and every quest reachable
// through child quests, breadth first) and, for storylines that ask for
// it, the (quest, step) places of each flagged objective. It also finds,
// for a record that lists map connections, the exit of the current map
// that leads toward the record's target map.
//
//   const TArray<const void*>* quests = QuestClientContext()->GetStorylineQuests(storyline);
//
// Storylines (type 51) and quests (type 42) are content records laid out
// as QuestSchema says. One context per client context thread, in property
// slot 64 (QuestClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace QuestSchema {
constexpr uint32_t CONTENT_TYPE_STORYLINE = 51;
constexpr uint32_t CONTENT_TYPE_QUEST = 42;
// A storyline: its first quest and its flags.
constexpr uint32_t STORYLINE_FIRST_QUEST = ContentSchema::RECORD_HEADER_BYTES;  // slot: quest record
constexpr uint32_t STORYLINE_FLAGS = STORYLINE_FIRST_QUEST + 4;                 // u32
constexpr uint32_t STORYLINE_BYTES = STORYLINE_FLAGS + 4;
constexpr uint32_t STORYLINE_FLAG_INDEX_OBJECTIVES = 0x1;
// A quest: its child quests (quest slots) and its steps (step entries).
constexpr uint32_t QUEST_CHILDREN = ContentSchema::RECORD_HEADER_BYTES;  // slot
constexpr uint32_t QUEST_CHILD_COUNT = QUEST_CHILDREN + 4;               // u32
constexpr uint32_t QUEST_STEPS = QUEST_CHILD_COUNT + 4;                  // slot
constexpr uint32_t QUEST_STEP_COUNT = QUEST_STEPS + 4;                   // u32
constexpr uint32_t QUEST_BYTES = QUEST_STEP_COUNT + 4;
// A step entry: its objectives (objective slots).
constexpr uint32_t STEP_OBJECTIVES = 0;
constexpr uint32_t STEP_OBJECTIVE_COUNT = 4;
constexpr uint32_t STEP_BYTES = 8;
// An objective.
constexpr uint32_t OBJECTIVE_FLAGS = 0;  // u32
constexpr uint32_t OBJECTIVE_BYTES = 4;
constexpr uint32_t OBJECTIVE_FLAG_INDEXED = 0x8;
// A record listing map connections: its target map and the connections.
constexpr uint32_t CONNECTIONS_TARGET_MAP = 0;  // u32 map id
constexpr uint32_t CONNECTIONS_ENTRIES = 4;     // slot: connection entries
constexpr uint32_t CONNECTIONS_COUNT = 8;       // u32
constexpr uint32_t CONNECTIONS_BYTES = 12;
constexpr uint32_t CONNECTION_FLAGS = 0;        // u32: bit 0 skip, bit 3 usable for flag-8 asks
constexpr uint32_t CONNECTION_DESTINATION = 4;  // u32 map id
constexpr uint32_t CONNECTION_SOURCE = 8;       // u32 map id
constexpr uint32_t CONNECTION_BYTES = 12;
// Lists longer than this are content faults (logged, not walked).
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace QuestSchema

namespace QuestClient {

struct QuestStep {
    const void* quest;
    uint32_t step;
};

// FindConnectionPoint's flags.
constexpr uint32_t CONNECTION_ASK_FLAG_8 = 0x1;      // only connections with their bit 3 set
constexpr uint32_t CONNECTION_ANY_SOURCE = 0x2;      // sources other than the current map too

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The storyline configuration 312 names; null when content has none.
    const void* GetDefaultStoryline() const;
    const QuestStep& GetCurrent() const { return m_current; }
    // The quest record of that id and the step when the quest has it;
    // otherwise none and 0.
    void SetCurrent(uint32_t questId, uint32_t step);

    // The storyline's quests, first quest first; null before the indexes
    // are built or for a storyline without quests.
    const TArray<const void*>* GetStorylineQuests(const void* storylineDef) const;
    // Where the objective is asked for; null for none.
    const TArray<QuestStep>* GetObjectivePlaces(const void* objectiveDef) const;
    // Once, while both indexes are empty (the view calls it).
    void BuildIndexes();
    // The connection of the record that leads from the current map toward
    // its target map, with the exit's position (x, y, z, 0) and the map it
    // lies on; null when none does.
    const void* FindConnectionPoint(const void* connections, float (*outPoint)[4], uint32_t* outMapId,
                                    uint32_t flags) const;

private:
    TDictionary<const void*, TArray<const void*>> m_storylineQuests;
    TDictionary<const void*, TArray<QuestStep>> m_objectivePlaces;
    QuestStep m_current = {nullptr, 0};
};

}  // namespace QuestClient

constexpr unsigned PROP_SLOT_QUEST_CLIENT = 64;
using CQuestContextSlot = TWorldContextSlot<QuestClient::CContext, PROP_SLOT_QUEST_CLIENT>;

inline QuestClient::CContext* QuestClientContext() { return CQuestContextSlot::Get(); }
void QstCliContextStartup();
