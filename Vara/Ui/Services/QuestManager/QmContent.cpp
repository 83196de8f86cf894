// The story journal's reading of storyline and quest records.

#include "Vara/Ui/Services/QuestManager/QmContent.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Services/QuestManager/QuestDataManager.h"

namespace Ui {

namespace {

namespace QD = QuestDataSchema;
namespace QS = CharQuestSchema;

// Reads one 32-bit field. A null record reads as 0, so the getters below can be given the null
// result of another getter without a test in between.
uint32_t QmWord(const void* record, uint32_t offset) {
    return record ? CharClient::ProgressContentU32(record, offset) : 0;
}
// Follows a field that refers to another record. A null record gives null, so chains such as
// storyline, story, key end in 0 when a link is absent.
const void* Slot(const void* record, uint32_t offset) {
    return record ? CharClient::ProgressContentSlot(record, offset, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
}
// Entry i of a list of record slots.
const void* ListSlot(const void* record, uint32_t slotOffset, uint32_t countOffset, uint32_t index) {
    const uint32_t count = QmWord(record, countOffset);
    // A null record has a count of 0, so any index is refused. The limit also keeps the size below
    // small: at most 0x10000 * 4 = 0x40000 bytes, far from overflowing 32 bits.
    if (index >= count || count > QD::LIST_MAX)
        return nullptr;
    // Asks for the whole slot array at once, so any index below the count lies within the range
    // that was checked.
    const uint8_t* slots = ContentArenaRange(QmWord(record, slotOffset), count * 4);
    // Each slot is a 4-byte little-endian arena offset, loaded byte-wise: index 3 is read from
    // bytes 12 to 15. The record it leads to must have room for at least a header.
    return slots ? ContentArenaRange(BytesLoadLe32(slots + index * 4), ContentSchema::RECORD_HEADER_BYTES) : nullptr;
}
uint32_t ListCount(const void* record, uint32_t countOffset) {
    const uint32_t count = QmWord(record, countOffset);
    // The same limit as in ListSlot, so that the count and the entries agree on which lists are
    // usable: 0x10000 records pass, 0x10001 do not.
    DATA_CHECK(count <= QD::LIST_MAX, 0, "story journal: a list of %u records", count);
    return count;
}

// Answers the journal's questions straight from the content records. Only the storyline list is
// kept here; everything else is read anew from the record passed in.
class CContentRecords final : public IQuestDataContent {
public:
    uint32_t GetStorylineCount() override {
        // Collected anew at each count, so GetStoryline has entries only after this was called,
        // and its indexes refer to the latest collection.
        Collect();
        return m_storylines.Count();
    }
    const void* GetStoryline(uint32_t index) override {
        return index < m_storylines.Count() ? m_storylines[index] : nullptr;
    }
    const void* GetStory(const void* storyline) override { return Slot(storyline, QS::STORYLINE_GROUP); }
    uint32_t GetStoryKey(const void* story) override { return QmWord(story, ContentSchema::RECORD_DATA_ID); }
    uint32_t GetStoryFlags(const void* story) override {
        // The mask is applied before the choice, so the result is exactly 0 or 1: flags of 0x6
        // give 1, flags of 0x4 give 0.
        return QmWord(story, QS::STORYLINE_GROUP_FLAGS) & QD::STORY_FLAG_FLAGGED ? 1 : 0;
    }
    uint32_t GetFilter(const void* storyline) override { return QmWord(storyline, QS::STORYLINE_RACE); }
    uint32_t GetLevel(const void* storyline) override { return QmWord(storyline, QS::STORYLINE_MIN_LEVEL); }
    const void* GetStartingQuest(const void* storyline) override { return Slot(storyline, QD::STORYLINE_FIRST_QUEST); }
    const void* GetLinkedStoryline(const void* storyline) override { return Slot(storyline, QD::STORYLINE_LINK); }
    uint32_t GetOrder(const void* storyline) override { return QmWord(storyline, QD::STORYLINE_ORDER); }
    const void* GetProgress(const void* storyline) override { return Slot(storyline, QS::STORYLINE_COMPLETION); }
    uint32_t GetChapterCount(const void* storyline) override {
        return ListCount(storyline, QD::STORYLINE_CHAPTER_COUNT);
    }
    const void* GetChapter(const void* storyline, uint32_t index) override {
        return ListSlot(storyline, QD::STORYLINE_CHAPTERS, QD::STORYLINE_CHAPTER_COUNT, index);
    }
    const void* GetQuestStoryline(const void* quest) override { return Slot(quest, QS::QUEST_STORYLINE); }
    const void* GetQuestChapter(const void* quest) override { return Slot(quest, QD::QUEST_CHAPTER); }
    uint32_t GetQuestLevel(const void* quest) override { return QmWord(quest, QS::QUEST_LEVEL); }
    uint32_t GetStorylineImage(const void* storyline) override { return QmWord(storyline, QD::STORYLINE_IMAGE); }
    uint32_t GetQuestImage(const void* quest) override { return QmWord(quest, QD::QUEST_IMAGE); }
    uint32_t GetSuccessorCount(const void* quest) override { return ListCount(quest, QD::QUEST_CHILD_COUNT); }
    const void* GetSuccessor(const void* quest, uint32_t index) override {
        return ListSlot(quest, QD::QUEST_CHILDREN, QD::QUEST_CHILD_COUNT, index);
    }

private:
    // The storylines of the loaded content (collected at each count).
    void Collect() {
        Content::CContext* content = ContentContext();
        // Emptied even when no content is loaded, so pointers from earlier content do not stay
        // behind.
        m_storylines.Clear();
        uint32_t cursor = 0;
        // The cursor carries the position from one call to the next, and a null record ends the
        // walk. Without a content context the first value is already null.
        while (const void* storyline = content ? content->GetNext(QS::CONTENT_TYPE_STORYLINE, &cursor) : nullptr)
            m_storylines.Add(storyline);
    }
    // Borrowed pointers to content records; nothing here frees them.
    TArray<const void*> m_storylines{64};
};

// Shared by all callers of QmContentRecords, so a count made by one also rebuilds the list that
// the others index.
CContentRecords s_records;

}  // namespace

IQuestDataContent* QmContentRecords() { return &s_records; }

}  // namespace Ui
