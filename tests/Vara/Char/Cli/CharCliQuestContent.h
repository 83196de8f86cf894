#pragma once
// Quest and storyline records written with the content pack builder as the
// quest manager reads them: a quest's goals with their steps, its rewards
// and its storyline. The tests and the fuzz target share these writers.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Content/ContentWrite.h"

namespace chartest {

struct QuestStepDesc {
    uint32_t id;
    uint32_t flags = 0;
    uint32_t text = 0;
};
struct QuestGoalDesc {
    uint32_t id;
    std::vector<QuestStepDesc> steps;
    uint32_t map = 0;
    uint32_t activeText = 0, doneText = 0;
};
struct QuestDesc {
    uint32_t id;
    std::vector<QuestGoalDesc> goals;
    uint32_t storyline = 0;  // offset of the storyline record; 0 for none
    uint32_t level = 0;
    std::vector<uint32_t> rewardItems = {};  // offsets of item records (kind 1)
    uint32_t title = 0;
    const char16_t* name = nullptr;  // the internal name
};

// The step's GUID: its id in the first word, so that steps of different
// quests never share one.
inline Guid QuestStepGuid(uint32_t stepId) {
    Guid guid = {};
    std::memcpy(&guid, &stepId, sizeof stepId);
    reinterpret_cast<uint8_t*>(&guid)[15] = 0x51;
    return guid;
}

inline uint32_t WriteQuestRecord(CContentPackBuilder& pack, const QuestDesc& desc) {
    namespace QS = CharQuestSchema;
    const uint32_t quest = pack.RecordOffset(
        pack.AddStandardRecord(QS::CONTENT_TYPE_QUEST, 0, nullptr, 0, desc.id, desc.name, nullptr, QS::QUEST_BYTES));
    pack.SetU32(quest + QS::QUEST_LEVEL, desc.level);
    pack.SetU32(quest + QS::QUEST_TITLE, desc.title);
    if (desc.storyline)
        pack.SetLocalSlot(quest + QS::QUEST_STORYLINE, desc.storyline);
    const uint32_t goals = pack.AddBytes(static_cast<uint32_t>(desc.goals.size()) * QS::GOAL_BYTES + 4);
    for (uint32_t g = 0; g < desc.goals.size(); ++g) {
        const QuestGoalDesc& goal = desc.goals[g];
        const uint32_t at = goals + g * QS::GOAL_BYTES;
        pack.SetU32(at + QS::GOAL_ID, goal.id);
        pack.SetU32(at + QS::GOAL_MAP, goal.map);
        pack.SetU32(at + QS::GOAL_ACTIVE_TEXT, goal.activeText);
        pack.SetU32(at + QS::GOAL_DONE_TEXT, goal.doneText);
        const uint32_t steps = pack.AddBytes(static_cast<uint32_t>(goal.steps.size()) * QS::STEP_BYTES + 4);
        for (uint32_t s = 0; s < goal.steps.size(); ++s) {
            const uint32_t step = steps + s * QS::STEP_BYTES;
            pack.SetGuid(step + QS::STEP_GUID, QuestStepGuid(goal.steps[s].id));
            pack.SetU32(step + QS::STEP_ID, goal.steps[s].id);
            pack.SetU32(step + QS::STEP_FLAGS, goal.steps[s].flags);
            pack.SetU32(step + QS::STEP_TEXT, goal.steps[s].text);
        }
        pack.SetLocalSlot(at + QS::GOAL_STEPS, steps);
        pack.SetU32(at + QS::GOAL_STEP_COUNT, static_cast<uint32_t>(goal.steps.size()));
    }
    pack.SetLocalSlot(quest + QS::QUEST_GOALS, goals);
    pack.SetU32(quest + QS::QUEST_GOAL_COUNT, static_cast<uint32_t>(desc.goals.size()));
    if (!desc.rewardItems.empty()) {
        const uint32_t rewards = pack.AddBytes(static_cast<uint32_t>(desc.rewardItems.size()) * QS::REWARD_BYTES + 4);
        for (uint32_t r = 0; r < desc.rewardItems.size(); ++r) {
            pack.SetU32(rewards + r * QS::REWARD_BYTES + QS::REWARD_KIND, QS::REWARD_KIND_ITEM);
            pack.SetLocalSlot(rewards + r * QS::REWARD_BYTES + QS::REWARD_ITEM, desc.rewardItems[r]);
        }
        pack.SetLocalSlot(quest + QS::QUEST_REWARDS, rewards);
        pack.SetU32(quest + QS::QUEST_REWARD_COUNT, static_cast<uint32_t>(desc.rewardItems.size()));
    }
    return quest;
}

// A storyline; group is the offset of a storyline-group record (0: none).
inline uint32_t WriteStorylineRecord(CContentPackBuilder& pack, uint32_t id, uint32_t group = 0, uint32_t flags = 0) {
    namespace QS = CharQuestSchema;
    const uint32_t storyline = pack.RecordOffset(pack.AddStandardRecord(QS::CONTENT_TYPE_STORYLINE, 0, nullptr, 0, id,
                                                                        nullptr, nullptr, QS::STORYLINE_BYTES));
    pack.SetU32(storyline + QS::STORYLINE_FLAGS, flags);
    pack.SetU32(storyline + QS::STORYLINE_RACE, QS::STORYLINE_RACE_ANY);
    if (group)
        pack.SetLocalSlot(storyline + QS::STORYLINE_GROUP, group);
    return storyline;
}

}  // namespace chartest
