// The story journal over storyline and quest records written by the
// project's writer and loaded from a test archive: the content's own
// reading of stories, chapters, links and successor lists.

#include <gtest/gtest.h>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/QuestManager/QmContent.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Services/QuestDataFake.h"

namespace {

using namespace ContentSchema;
namespace QD = QuestDataSchema;
namespace QS = CharQuestSchema;

class QmContent : public ContentArchiveTest {
protected:
    // The manager is shared by the whole process, so whatever one test leaves in it would reach
    // the next. It is cleared before the base class tears down the archive, since the journal
    // hands out pointers to that archive's records. The progress pointer is dropped too, because
    // it refers to a world local to the test body.
    void TearDown() override {
        Ui::QuestDataManagerGet()->Release();
        Ui::QuestDataManagerGet()->ResetPending();
        Ui::QuestDataSetProgress(nullptr);
        ContentArchiveTest::TearDown();
    }
    // Story 7 (flagged) holds storyline 1 (order 2) and storyline 2 (order
    // 1, linked on to 1). Storyline 1 lists chapters A and B; its quests
    // 10 (chapter B) -> 11 (chapter A) and 12, and 11 -> 10 (a cycle).
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {QS::CONTENT_TYPE_QUEST, QS::CONTENT_TYPE_STORYLINE, QS::CONTENT_TYPE_STORYLINE_GROUP})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Adds a record and returns its offset, the form SetU32 and SetLocalSlot take. Offsets are
        // kept while more records and byte blocks are added, so an early record can still be
        // linked to one made after it.
        auto record = [&](uint32_t type, uint32_t dataId, uint32_t bytes) {
            return pack.RecordOffset(pack.AddStandardRecord(type, 0, nullptr, 0, dataId, nullptr, nullptr, bytes));
        };
        const uint32_t story = record(QS::CONTENT_TYPE_STORYLINE_GROUP, 7, QS::STORYLINE_GROUP_BYTES);
        pack.SetU32(story + QS::STORYLINE_GROUP_FLAGS, QD::STORY_FLAG_FLAGGED);
        // Chapters are records of the same type as the story; the field that points at a record
        // makes it one or the other. Their ids must differ from the story's 7 for Find to tell
        // them apart.
        const uint32_t chapterA = record(QS::CONTENT_TYPE_STORYLINE_GROUP, 20, QS::STORYLINE_GROUP_BYTES);
        const uint32_t chapterB = record(QS::CONTENT_TYPE_STORYLINE_GROUP, 21, QS::STORYLINE_GROUP_BYTES);
        uint32_t lines[2], quests[3];
        for (uint32_t i = 0; i < 2; ++i) {
            // lines[i] gets data id i + 1 and order 2 - i, so id 1 has order 2 and id 2 has order
            // 1. Record order and journal order differ, which lets the test see the sorting.
            lines[i] = record(QS::CONTENT_TYPE_STORYLINE, i + 1, QD::STORYLINE_BYTES);
            pack.SetLocalSlot(lines[i] + QS::STORYLINE_GROUP, story);
            pack.SetU32(lines[i] + QS::STORYLINE_RACE, QS::STORYLINE_RACE_ANY);
            pack.SetU32(lines[i] + QD::STORYLINE_ORDER, 2 - i);
        }
        pack.SetLocalSlot(lines[1] + QD::STORYLINE_LINK, lines[0]);
        // Two 4-byte slots, one per chapter. A chapter's index is its place in this block, so B
        // gets 1. The storyline stores the block and its length in separate fields, which must
        // agree.
        const uint32_t chapters = pack.AddBytes(8);
        pack.SetLocalSlot(chapters, chapterA);
        pack.SetLocalSlot(chapters + 4, chapterB);
        pack.SetLocalSlot(lines[0] + QD::STORYLINE_CHAPTERS, chapters);
        pack.SetU32(lines[0] + QD::STORYLINE_CHAPTER_COUNT, 2);
        for (uint32_t i = 0; i < 3; ++i) {
            quests[i] = record(QS::CONTENT_TYPE_QUEST, 10 + i, QD::QUEST_BYTES);
            pack.SetLocalSlot(quests[i] + QS::QUEST_STORYLINE, lines[0]);
        }
        pack.SetLocalSlot(lines[0] + QD::STORYLINE_FIRST_QUEST, quests[0]);
        // The second quest goes back to the earlier chapter, the case in which the journal counts
        // a quest in the chapter it follows. quests[2] gets neither a chapter nor successors.
        pack.SetLocalSlot(quests[0] + QD::QUEST_CHAPTER, chapterB);
        pack.SetLocalSlot(quests[1] + QD::QUEST_CHAPTER, chapterA);
        const uint32_t next0 = pack.AddBytes(8), next1 = pack.AddBytes(4);
        pack.SetLocalSlot(next0, quests[1]);
        pack.SetLocalSlot(next0 + 4, quests[2]);
        pack.SetLocalSlot(next1, quests[0]);
        pack.SetLocalSlot(quests[0] + QD::QUEST_CHILDREN, next0);
        pack.SetU32(quests[0] + QD::QUEST_CHILD_COUNT, 2);
        pack.SetLocalSlot(quests[1] + QD::QUEST_CHILDREN, next1);
        pack.SetU32(quests[1] + QD::QUEST_CHILD_COUNT, 1);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }
};

TEST_F(QmContent, TheJournalReadsStoriesChaptersLinksAndSuccessorsFromTheRecords) {
    Build();
    questfake::CWorld progress;  // the player's side only
    // QuestDataSetContent is not called, so storylines and quests come from the loaded records
    // while completion comes from this otherwise empty world.
    Ui::QuestDataSetProgress(&progress);
    const void* line1 = Find(QS::CONTENT_TYPE_STORYLINE, 1);
    const void* line2 = Find(QS::CONTENT_TYPE_STORYLINE, 2);
    const void* q10 = Find(QS::CONTENT_TYPE_QUEST, 10);
    const void* q11 = Find(QS::CONTENT_TYPE_QUEST, 11);
    const void* chapterB = Find(QS::CONTENT_TYPE_STORYLINE_GROUP, 21);
    ASSERT_TRUE(line1 && line2 && q10 && q11 && chapterB);
    // The records are not questfake::Quest objects. The cast only makes map keys: the world's
    // progress methods compare these addresses and never read through them.
    progress.order[static_cast<const questfake::Quest*>(q10)] = 0;
    progress.order[static_cast<const questfake::Quest*>(q11)] = 1;

    Ui::CQuestDataManager* journal = Ui::QuestDataManagerGet();
    journal->Build();
    ASSERT_EQ(journal->GetStorylineCount(), 2u);
    EXPECT_EQ(journal->GetStorylineDef(0), line2);  // order 1 first
    EXPECT_EQ(journal->GetStorylineDef(1), line1);
    EXPECT_TRUE(journal->IsStorylineFlagged(line1));
    // The flagged story's walk takes the chain the player completed; the
    // cycle back to 10 ends it, and 11 counts in 10's chapter B.
    ASSERT_EQ(journal->GetUnlockedQuestCount(1), 2u);
    EXPECT_EQ(journal->GetUnlockedQuest(1, 0), q10);
    EXPECT_EQ(journal->GetUnlockedQuest(1, 1), q11);
    EXPECT_EQ(journal->GetQuestChapter(q11), chapterB);
    EXPECT_EQ(journal->GetChapterIndex(line1, chapterB), 1u);
    // A page is 1000 times the list index plus the quest's place counted from 1: storyline index 1
    // and second quest give 1000 + 2.
    EXPECT_EQ(journal->GetQuestPage(q11), 1002);
    EXPECT_EQ(journal->GetUnlockedQuestCount(0), 0u);  // no starting quest
    EXPECT_EQ(Ui::QmContentRecords()->GetLinkedStoryline(line2), line1);
    EXPECT_EQ(Ui::QmContentRecords()->GetStoryKey(Ui::QmContentRecords()->GetStory(line1)), 7u);
}

}  // namespace
