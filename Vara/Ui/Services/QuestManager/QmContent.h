#pragma once
// The story journal's view of the content's storylines (type 51) and quests
// (type 42). Past the fields the quest manager reads, a storyline holds its
// linked storyline, its order, its chapters and its image; a quest its
// chapter and its image. The storyline's group (type 52) is its story: its
// data id is the story's key and its flag 0x2 marks a flagged story.

#include <cstdint>

#include "Vara/Char/Cli/CharCliQuest.h"

namespace QuestDataSchema {
constexpr uint32_t STORYLINE_FIRST_QUEST = ContentSchema::RECORD_HEADER_BYTES;  // slot: quest
constexpr uint32_t STORYLINE_LINK = CharQuestSchema::STORYLINE_BYTES;           // slot: storyline
constexpr uint32_t STORYLINE_ORDER = STORYLINE_LINK + 4;                        // u32
constexpr uint32_t STORYLINE_CHAPTERS = STORYLINE_ORDER + 4;                    // slot: chapter slots
constexpr uint32_t STORYLINE_CHAPTER_COUNT = STORYLINE_CHAPTERS + 4;            // u32
constexpr uint32_t STORYLINE_IMAGE = STORYLINE_CHAPTER_COUNT + 4;               // u32 file id
constexpr uint32_t STORYLINE_BYTES = STORYLINE_IMAGE + 4;
constexpr uint32_t QUEST_CHILDREN = ContentSchema::RECORD_HEADER_BYTES;  // slot: quest slots
constexpr uint32_t QUEST_CHILD_COUNT = QUEST_CHILDREN + 4;               // u32
constexpr uint32_t QUEST_CHAPTER = CharQuestSchema::QUEST_BYTES;         // slot: chapter record
constexpr uint32_t QUEST_IMAGE = QUEST_CHAPTER + 4;                      // u32 file id
constexpr uint32_t QUEST_BYTES = QUEST_IMAGE + 4;
constexpr uint32_t STORY_FLAG_FLAGGED = 0x2;
// Lists longer than this are damaged content.
constexpr uint32_t LIST_MAX = 0x10000;
}  // namespace QuestDataSchema

namespace Ui {
class IQuestDataContent;
// The content database's storylines and quests.
IQuestDataContent* QmContentRecords();
}  // namespace Ui
