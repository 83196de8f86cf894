#pragma once
// The story journal's view of the content's storylines (type 51) and quests
// (type 42) as CharQuestSchema lays them out, with the first words that the
// quest context reads (a storyline's first quest, a quest's child quests).
// The storyline's group (type 52) is its story: its
// data id is the story's key and its flag 0x2 marks a flagged story.

#include <cstdint>

#include "Vara/Char/Cli/CharCliQuest.h"

namespace QuestDataSchema {
namespace QS = CharQuestSchema;
constexpr uint32_t STORYLINE_FIRST_QUEST = ContentSchema::RECORD_HEADER_BYTES;  // slot: quest
constexpr uint32_t STORYLINE_LINK = QS::STORYLINE_LINK;
constexpr uint32_t STORYLINE_ORDER = QS::STORYLINE_ORDER;
constexpr uint32_t STORYLINE_CHAPTERS = QS::STORYLINE_CHAPTERS;
constexpr uint32_t STORYLINE_CHAPTER_COUNT = QS::STORYLINE_CHAPTER_COUNT;
constexpr uint32_t STORYLINE_IMAGE = QS::STORYLINE_IMAGE;
constexpr uint32_t STORYLINE_BYTES = QS::STORYLINE_BYTES;
constexpr uint32_t QUEST_CHILDREN = ContentSchema::RECORD_HEADER_BYTES;  // slot: quest slots
constexpr uint32_t QUEST_CHILD_COUNT = QUEST_CHILDREN + 4;               // u32
constexpr uint32_t QUEST_CHAPTER = QS::QUEST_CHAPTER;
constexpr uint32_t QUEST_IMAGE = QS::QUEST_IMAGE;
constexpr uint32_t QUEST_BYTES = QS::QUEST_BYTES;
constexpr uint32_t STORY_FLAG_FLAGGED = 0x2;
// Lists longer than this are damaged content.
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace QuestDataSchema

namespace Ui {
class IQuestDataContent;
// The content database's storylines and quests.
IQuestDataContent* QmContentRecords();
}  // namespace Ui
