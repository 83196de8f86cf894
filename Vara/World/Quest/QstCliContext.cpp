// The quest context: the current quest, the storyline and objective
// indexes, and the exit toward a record's target map.

#include "Vara/World/Quest/QstCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Const/ConstMap.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace QuestClient {

namespace QS = QuestSchema;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

namespace {

// Turns quest ids and content records into the answers the client needs. BuildIndexes walks the
// storylines and fills two dictionaries keyed by record pointer; GetStorylineQuests and
// GetObjectivePlaces only look things up there, so they find nothing until it has run. SetCurrent
// and FindConnectionPoint do not need the indexes: the first checks an id and step against
// content, the second compares the mission context's map with a record's connections and takes the
// position from the constant map data.
constexpr uint32_t CONFIG_DEFAULT_STORYLINE = 312;

unsigned QuestListCount(const void* record, uint32_t countOffset) { return WldContentListCount(record, countOffset); }

const void* QuestListRecord(const void* record, uint32_t slotOffset, uint32_t index, uint32_t recordBytes) {
    return WldContentListRecord(record, slotOffset, index, recordBytes);
}

}  // namespace

CContext::~CContext() {
    m_storylineQuests.Free();
    m_objectivePlaces.Free();
}

const void* CContext::GetDefaultStoryline() const {
    if (!CfgTableHasValue(CONFIG_DEFAULT_STORYLINE))
        return nullptr;
    bool isConfiguration = false;
    const void* def = CfgTableGetDef(CONFIG_DEFAULT_STORYLINE, QS::CONTENT_TYPE_STORYLINE, &isConfiguration);
    // A null def, or one not reported as a configuration, is already the final answer. Only a
    // configuration needs the second lookup, which takes the storyline record from the table's
    // value.
    if (!def || !isConfiguration)
        return def;
    return ContentValueGetRecord(*CfgTableGetValue(CONFIG_DEFAULT_STORYLINE, QS::CONTENT_TYPE_STORYLINE),
                                 QS::CONTENT_TYPE_STORYLINE);
}

// Steps count from 0: a quest with 3 steps accepts 0 to 2. An unknown quest or a step out of range
// does not keep the previous quest but clears it, and a quest without steps can never become
// current.
void CContext::SetCurrent(uint32_t questId, uint32_t step) {
    const void* quest = ContentContext()->FindByDataId(QS::CONTENT_TYPE_QUEST, questId);
    if (quest && step < QuestListCount(quest, QS::QUEST_STEP_COUNT))
        m_current = {quest, step};
    else
        m_current = {nullptr, 0};
}

const TArray<const void*>* CContext::GetStorylineQuests(const void* storylineDef) const {
    ASSERTMSG(storylineDef, "storylineDef");
    return storylineDef ? m_storylineQuests.Get(storylineDef) : nullptr;
}

// Unlike GetStorylineQuests, this takes a null record without an assert and answers null.
const TArray<QuestStep>* CContext::GetObjectivePlaces(const void* objectiveDef) const {
    return objectiveDef ? m_objectivePlaces.Get(objectiveDef) : nullptr;
}

void CContext::BuildIndexes() {
    // One entry in either index is enough to make later calls do nothing. If a walk added no entry
    // at all, the next call walks the content again.
    if (m_storylineQuests.Count() || m_objectivePlaces.Count())
        return;
    Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* storyline = content->GetNext(QS::CONTENT_TYPE_STORYLINE, &cursor)) {
        const void* first = ProgressContentSlot(storyline, QS::STORYLINE_FIRST_QUEST, QS::QUEST_BYTES);
        // Skipping a storyline that already has an entry also keeps its objective places from
        // being added a second time.
        if (!first || m_storylineQuests.Get(storyline))
            continue;
        const bool indexObjectives =
            (ProgressContentU32(storyline, QS::STORYLINE_FLAGS) & QS::STORYLINE_FLAG_INDEX_OBJECTIVES) != 0;
        // This refers to the array inside the dictionary. The walk below adds dictionary entries
        // only to m_objectivePlaces, so m_storylineQuests does not change while the reference is
        // in use.
        TArray<const void*>& quests = m_storylineQuests.Add(storyline, TArray<const void*>(64));
        quests.Add(first);
        // Breadth first; the list grows while it is walked.
        for (unsigned at = 0; at < quests.Count(); ++at) {
            // The pointer is copied out because adding children below may move the array's
            // storage. With A having children B and C, and B having child C, the list grows from A
            // to A, B, C, and the visit to B adds nothing.
            const void* quest = quests[at];
            if (indexObjectives) {
                const unsigned steps = QuestListCount(quest, QS::QUEST_STEP_COUNT);
                for (unsigned s = 0; s < steps; ++s) {
                    const void* step = ProgressContentElement(quest, QS::QUEST_STEPS, s, QS::STEP_BYTES);
                    const unsigned objectives = QuestListCount(step, QS::STEP_OBJECTIVE_COUNT);
                    for (unsigned o = 0; o < objectives; ++o) {
                        const void* objective =
                            QuestListRecord(step, QS::STEP_OBJECTIVES, o, QS::OBJECTIVE_BYTES);
                        if (objective &&
                            (ProgressContentU32(objective, QS::OBJECTIVE_FLAGS) & QS::OBJECTIVE_FLAG_INDEXED)) {
                            // The key is the objective record, so an objective used by several
                            // steps or quests collects its places in one array, in the order the
                            // walk meets them.
                            TArray<QuestStep>* places = m_objectivePlaces.Get(objective);
                            if (!places)
                                places = &m_objectivePlaces.Add(objective, TArray<QuestStep>(32));
                            places->Add({quest, s});
                        }
                    }
                }
            }
            const unsigned children = QuestListCount(quest, QS::QUEST_CHILD_COUNT);
            for (unsigned c = 0; c < children; ++c) {
                const void* child = QuestListRecord(quest, QS::QUEST_CHILDREN, c, QS::QUEST_BYTES);
                if (!child)
                    continue;
                bool listed = false;
                // Listing a quest once is also what ends the walk when children form a loop: with
                // A leading to B and B back to A, the second A is not added and the loop over
                // quests runs out.
                for (const void* known : quests)
                    listed = listed || known == child;
                if (!listed)
                    quests.Add(child);
            }
        }
    }
}

const void* CContext::FindConnectionPoint(const void* connections, float (*outPoint)[4], uint32_t* outMapId,
                                          uint32_t flags) const {
    ASSERTMSG(outPoint, "outPoint");
    if (!outPoint || !connections)
        return nullptr;
    const MissionClient::CContext* mission = MissionClientContext();
    const uint32_t currentMap = mission ? mission->GetMapId() : 0;
    const uint32_t target = ProgressContentU32(connections, QS::CONNECTIONS_TARGET_MAP);
    // On the target map no exit is needed. Without a mission context the current map counts as 0.
    if (currentMap == target)
        return nullptr;
    const unsigned count = QuestListCount(connections, QS::CONNECTIONS_COUNT);
    for (unsigned i = 0; i < count; ++i) {
        const void* connection = ProgressContentElement(connections, QS::CONNECTIONS_ENTRIES, i, QS::CONNECTION_BYTES);
        if (!connection)
            continue;
        const uint32_t connectionFlags = ProgressContentU32(connection, QS::CONNECTION_FLAGS);
        const uint32_t source = ProgressContentU32(connection, QS::CONNECTION_SOURCE);
        // Unless the caller asks for other sources, a connection must start on the current map.
        if (!(flags & CONNECTION_ANY_SOURCE) && source != currentMap)
            continue;
        if (ProgressContentU32(connection, QS::CONNECTION_DESTINATION) != target || (connectionFlags & 0x1))
            continue;
        if ((flags & CONNECTION_ASK_FLAG_8) && !(connectionFlags & 0x8))
            continue;
        unsigned exits = 0;
        // The exits are looked up on the connection's source map, which may differ from the
        // current one under CONNECTION_ANY_SOURCE. For a connection from map 5 to map 9, the first
        // redirector of map 5 whose value1 is 9 gives the position.
        const ConstMapRedirector* redirectors = ConstMapGetRedirectors(source, &exits);
        for (unsigned r = 0; r < exits; ++r) {
            if (redirectors[r].value1 != target)
                continue;
            (*outPoint)[0] = static_cast<float>(redirectors[r].first[0]);
            (*outPoint)[1] = static_cast<float>(redirectors[r].first[1]);
            (*outPoint)[2] = static_cast<float>(redirectors[r].first[2]);
            (*outPoint)[3] = 0.0f;
            // The map id is optional, while outPoint is required. Both are written only when a
            // connection is returned, so a caller must test the result before reading them.
            if (outMapId)
                *outMapId = source;
            return connection;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace QuestClient

void QstCliContextStartup() { CQuestContextSlot::Register(); }
