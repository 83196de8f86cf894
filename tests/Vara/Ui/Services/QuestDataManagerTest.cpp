// The story journal's model over storylines and quests held in memory: the
// storyline list, the unlocked quests and their chapters, pages and their
// navigation, the page turn and the open marks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/Vara/Ui/Services/QuestDataFake.h"

namespace {

using namespace questfake;
using Ui::CQuestDataManager;

struct CListener final : Ui::IQuestUiManagerNotify {
    std::vector<std::string> calls;
    void OnPageChanged(int32_t old) override { calls.push_back("page " + std::to_string(old)); }
    // Keeps two decimals by cutting, not rounding: 0.5 becomes "0.500000" and then "0.50". This
    // gives the expected logs a fixed form.
    void OnPageTurn(float value) override { calls.push_back("turn " + std::to_string(value).substr(0, 4)); }
    void OnActiveQuestChanged(const void*) override { calls.push_back("active"); }
    void OnStoryMarked(const void* story, bool open, uint32_t) override {
        calls.push_back("story " + std::to_string(static_cast<const Story*>(story)->key) + (open ? " open" : " closed"));
    }
};

class QuestDataManager : public ::testing::Test {
protected:
    // The shared manager outlives the fixture, so the listener must be taken off again in
    // TearDown, before it is destroyed. The release in CInstalled's destructor comes later and is
    // no longer heard.
    void SetUp() override { journal->AddNotify(&listener); }
    void TearDown() override { journal->RemoveNotify(&listener); }
    // Storylines A (three quests reached), B (none) and C (two), one story each.
    void ThreeStorylines() {
        // The story keys are 10, 11 and 12, which fixes the list order and gives the names seen in
        // the listener's log. The orders all stay 0.
        for (uint32_t i = 0; i < 3; ++i)
            lines.push_back(world.NewStoryline(world.NewStory(10 + i)));
        a = world.Chain(lines[0], 4);
        world.Chain(lines[1], 2);
        c = world.Chain(lines[2], 3);
        for (int i = 0; i < 3; ++i)
            world.Complete(a[i]);
        world.Complete(c[0]);
        // The active quest is its storyline's current quest.
        world.active = c[1];
        // Resulting pages: 1 to 3 for the completed a[0] to a[2], none for the second storyline,
        // and 2001 and 2002 for c[0] and c[1]. a[3] and c[2] are not reached.
        world.current[lines[2]] = c[1];
    }

    // The declaration order matters: members are destroyed in reverse, so installed detaches the
    // manager while world still exists.
    CWorld world;
    CInstalled installed{&world};
    CQuestDataManager* journal = Ui::QuestDataManagerGet();
    CListener listener;
    std::vector<Storyline*> lines;
    std::vector<Quest*> a, c;
};

TEST_F(QuestDataManager, PagesAreTheUnlockedQuestsOfEachStorylineAndNavigationSkipsStorylinesWithout) {
    ThreeStorylines();
    journal->Build();
    ASSERT_EQ(journal->GetStorylineCount(), 3u);
    EXPECT_EQ(journal->GetUnlockedQuestCount(0), 3u);  // the fourth is not reached
    EXPECT_EQ(journal->GetUnlockedQuestCount(1), 0u);
    EXPECT_EQ(journal->GetUnlockedQuestCount(2), 2u);  // completed, then active
    EXPECT_EQ(journal->GetCurrentPage(), 2002);        // the active quest's page
    // Page 0 has type 1, a page with an unlocked quest type 2 and any other number type 3. Page
    // 2002 splits into storyline index 2 and place 2, hence quest index 1. The type 3 rows lie
    // just past a storyline's last quest, in the empty storyline, beyond the list, below zero and
    // on the bare multiple 1000.
    const struct {
        int32_t page;
        uint32_t type;
        int32_t questIndex;
        const void* quest;
    } pages[] = {{0, 1, -1, nullptr},    {1, 2, 0, a[0]},          {3, 2, 2, a[2]},         {4, 3, -1, nullptr},
                 {1001, 3, -1, nullptr}, {2001, 2, 0, c[0]},       {2002, 2, 1, c[1]},      {2003, 3, -1, nullptr},
                 {3001, 3, -1, nullptr}, {-1, 3, -1, nullptr},     {1000, 3, -1, nullptr}};
    for (const auto& p : pages) {
        EXPECT_EQ(journal->GetPageType(p.page), p.type) << p.page;
        EXPECT_EQ(journal->GetQuestIndexOfPage(p.page), p.questIndex) << p.page;
        EXPECT_EQ(journal->GetQuestOfPage(p.page), p.quest) << p.page;
    }
    EXPECT_EQ(journal->GetQuestPage(c[1]), 2002);
    EXPECT_EQ(journal->GetQuestPage(a[3]), -1);
    EXPECT_EQ(journal->GetStoryIndexOfPage(2001), 2);
    EXPECT_EQ(journal->GetStoryIndexOfPage(3001), -1);
    // The first page is worked out from the list index alone, so an empty storyline has one too,
    // although 1001 is not a page that can be shown.
    EXPECT_EQ(journal->GetStorylineFirstPage(lines[1]), 1001);
    // The start need not be a page itself: from 1001 the moves go to the nearest pages on either
    // side, 2001 and 3, and from 5000 back to the last page, 2002. -1 means there is nothing
    // further that way.
    const struct {
        int32_t from, next, previous;
    } moves[] = {{0, 1, -1}, {1, 2, 0}, {3, 2001, 2}, {2001, 2002, 3}, {2002, -1, 2001}, {1001, 2001, 3}, {5000, -1, 2002}};
    for (const auto& m : moves) {
        EXPECT_EQ(journal->GetNextPage(m.from), m.next) << m.from;
        EXPECT_EQ(journal->GetPreviousPage(m.from), m.previous) << m.from;
    }
    // NextPageOf returns the page held in walk and moves walk on to the following one. It sets -1
    // after the last page, so the loop still records 2002 before it ends.
    int32_t walk = 0;
    std::vector<int32_t> walked;
    while (walk != -1)
        walked.push_back(journal->NextPageOf(&walk));
    EXPECT_EQ(walked, (std::vector<int32_t>{0, 1, 2, 3, 2001, 2002}));
}

TEST_F(QuestDataManager, APageChangeTurnsThePageOverHalfASecondAndTheSamePageChangesNothing) {
    ThreeStorylines();
    journal->Build();
    listener.calls.clear();
    EXPECT_FLOAT_EQ(journal->GetPageTurnProgress(), 1.0f);  // built at rest
    // Build already opened the journal on the active quest's page, 2002, so this asks for the page
    // being shown and starts no turn.
    journal->SetCurrentPage(2002);
    journal->Advance(0.1f);
    EXPECT_TRUE(listener.calls.empty());
    journal->SetCurrentPage(1);
    EXPECT_EQ(journal->GetPreviousPageShown(), 2002);
    EXPECT_FLOAT_EQ(journal->GetPageTurnProgress(), 0.0f);
    journal->Advance(0.25f);
    EXPECT_FLOAT_EQ(journal->GetPageTurnProgress(), 0.5f);
    // The turn has now had 0.55 of its 0.5 seconds; the progress stops at 1 and does not run over.
    journal->Advance(0.3f);
    EXPECT_FLOAT_EQ(journal->GetPageTurnProgress(), 1.0f);
    journal->Advance(0.1f);
    // The listener hears what was left of the turn before each step: 1.00 at progress 0, then 0.50
    // at progress 0.5. The last Advance finds the turn finished and reports nothing.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"page 2002", "turn 1.00", "turn 0.50"}));
    // Not a page: refused.
    journal->SetCurrentPage(1001);
    EXPECT_EQ(journal->GetCurrentPage(), 1);
}

TEST_F(QuestDataManager, TheWalkFollowsThePlayersChainCountsBackStepsInTheEarlierChapterAndEndsInCycles) {
    Storyline* line = world.NewStoryline(world.NewStory(1));
    Chapter* one = world.NewChapter();
    Chapter* two = world.NewChapter();
    Chapter* elsewhere = world.NewChapter();  // not listed by the storyline
    line->chapters = {one, two};
    Quest* q1 = world.NewQuest(line, two);
    Quest* left = world.NewQuest(line, one, q1);   // back to chapter one
    Quest* right = world.NewQuest(line, two, q1);  // the branch not taken
    Quest* q3 = world.NewQuest(line, elsewhere, left);
    // Both successors of q3 were already walked and are completed, so completion alone would lead
    // the walk round for ever. It has to remember the quests it has taken.
    q3->next.push_back(q1);  // a cycle back to the start
    q3->next.push_back(left);
    for (const Quest* q : {q1, left, q3})
        world.Complete(q);
    journal->Build();
    ASSERT_EQ(journal->GetUnlockedQuestCount(0), 3u);
    EXPECT_EQ(journal->GetUnlockedQuest(0, 1), left);
    EXPECT_EQ(journal->GetUnlockedQuest(0, 2), q3);
    EXPECT_EQ(journal->GetQuestChapter(left), two);       // counted in the chapter it follows
    EXPECT_EQ(journal->GetQuestChapter(q3), elsewhere);  // an unknown chapter keeps its own
    EXPECT_EQ(journal->GetQuestChapter(right), two);
    EXPECT_EQ(journal->GetChapterIndex(line, elsewhere), 0xFFFFFFFFu);
    // The storyline's current quest is taken before any completed one.
    world.order.erase(left);
    // With left no longer completed and right current, the second Build must take the other branch
    // at q1. It is needed because the unlocked list comes from the walk made there.
    world.current[line] = right;
    journal->Build();
    EXPECT_EQ(journal->GetUnlockedQuest(0, 1), right);
    EXPECT_TRUE(journal->IsStorylineInProgress(line));
    // Completed quests in a cycle: the walk and the progress test end.
    Storyline* loop = world.NewStoryline(world.NewStory(2));
    std::vector<Quest*> ring = world.Chain(loop, 3);
    ring[2]->next.push_back(ring[0]);
    for (const Quest* q : ring)
        world.Complete(q);
    journal->Build();
    EXPECT_EQ(journal->GetUnlockedQuestCount(1), 3u);
    EXPECT_FALSE(journal->IsStorylineInProgress(loop));
    // The ring's quests have no chapter, so the null chapter matches them. No path reaches an end,
    // and the answer is 0 instead of a mean over no paths.
    EXPECT_EQ(journal->CountChapterPaths(ring[0], nullptr), 0u);  // no ending
}

TEST_F(QuestDataManager, AStorylineShowsAtMost999QuestsSoItsPagesNeverReachTheNextStorylines) {
    Storyline* longLine = world.NewStoryline(world.NewStory(1));
    Storyline* next = world.NewStoryline(world.NewStory(2));
    // Each storyline has a block of 1000 page numbers, and the first one's quests may use 1 to
    // 999. The thousandth completed quest would need page 1000, which already divides into
    // storyline index 1, so it is left out.
    for (const Quest* q : world.Chain(longLine, 1000))
        world.Complete(q);
    const std::vector<Quest*> after = world.Chain(next, 1);
    world.Complete(after[0]);
    journal->Build();
    EXPECT_EQ(journal->GetUnlockedQuestCount(0), 999u);
    EXPECT_EQ(journal->GetPageType(999), 2u);
    EXPECT_EQ(journal->GetPageType(1000), 3u);
    EXPECT_EQ(journal->GetQuestOfPage(1001), after[0]);
    // Navigation steps over the unused number 1000 to the next storyline's first quest.
    EXPECT_EQ(journal->GetNextPage(999), 1001);
}

// The mean number of quests on the paths from the quest to an end.
double MeanPathLength(const Quest* quest) {
    std::vector<unsigned> lengths;
    // n is the number of quests before q, so an end adds n + 1 with itself counted. A root that
    // forks into chains of 3 and 5 gives lengths 4 and 6 and a mean of 5. The quests must form no
    // cycle, or the recursion would not end; without one there is at least one end, so the
    // division is sound.
    std::function<void(const Quest*, unsigned)> walk = [&](const Quest* q, unsigned n) {
        if (q->next.empty())
            lengths.push_back(n + 1);
        for (const Quest* s : q->next)
            walk(s, n + 1);
    };
    walk(quest, 0);
    double sum = 0;
    for (unsigned l : lengths)
        sum += l;
    return sum / lengths.size();
}

TEST_F(QuestDataManager, ChapterPathsOfGeneratedChainsAndForksAreTheMeanPathLength) {
    // The fixed seed gives the same chains in each run, so a failing round can be repeated.
    std::mt19937 random(127);
    Storyline* line = world.NewStoryline(world.NewStory(1));
    Chapter* chapter = world.NewChapter();
    for (int round = 0; round < 40; ++round) {
        // A chain of 1-12 quests, or a root that forks into 2-4 chains.
        Quest* root = world.NewQuest(line, chapter, nullptr);
        const unsigned branches = round % 2 ? 1 : 2 + random() % 3;
        for (unsigned b = 0; b < branches; ++b) {
            Quest* tail = root;
            // A single branch adds 0 to 11 quests, making chains of 1 to 12 with the root. In a
            // fork the extra 1 gives each branch at least one quest; an empty branch would leave
            // fewer than the chosen number.
            for (unsigned i = 0, n = random() % 12 + (branches > 1); i < n; ++i)
                tail = world.NewQuest(line, chapter, tail);
        }
        // A successor in another chapter is no part of the chapter's paths.
        world.NewQuest(line, world.NewChapter(), root);
        root->next.pop_back();
        // The result is the mean length in quests, rounded, and not a number of paths: lengths 2
        // and 3 give 2.5 and so 3. Build is not called, so the count works from the quests
        // themselves.
        EXPECT_EQ(journal->CountChapterPaths(root, chapter), std::lround(MeanPathLength(root))) << round;
    }
    EXPECT_EQ(journal->CountChapterPaths(nullptr, chapter), 0u);
}

TEST_F(QuestDataManager, TheListTakesTheCharactersStorylinesInStoryThenOrderAndLinkedOnesOpenTogether) {
    Story* late = world.NewStory(20);
    Story* early = world.NewStory(10);
    Storyline* second = world.NewStoryline(early, 2);
    Storyline* third = world.NewStoryline(late, 0);
    Storyline* first = world.NewStoryline(early, 1);
    // Its order 0 under the lower story key would put it first in the list, so a filter that
    // failed to drop it would show at once.
    Storyline* otherRace = world.NewStoryline(early, 0);
    otherRace->filter = 3;
    Storyline* sameRace = world.NewStoryline(late, 1);
    sameRace->filter = 1;
    world.NewStoryline(nullptr);  // no story: never listed
    for (Storyline* s : {second, third, first, otherRace, sameRace})
        world.Chain(s, 1);
    // The first links on to the third: finished, it opens the third's start.
    first->link = third;
    // Only the storyline is marked complete, not its quest. So first itself has no unlocked quest,
    // while third, at list index 2, shows its start although nothing in it was completed or is
    // current.
    world.completedStorylines.insert(first);
    journal->Build();
    std::vector<const void*> order;
    for (uint32_t i = 0; i < journal->GetStorylineCount(); ++i)
        order.push_back(journal->GetStorylineDef(static_cast<int32_t>(i)));
    // The lower story key comes first, whatever the creation order: first and second under key 10
    // by orders 1 and 2, then third and sameRace under key 20 by orders 0 and 1.
    EXPECT_EQ(order, (std::vector<const void*>{first, second, third, sameRace}));
    EXPECT_EQ(journal->GetUnlockedQuestCount(2), 1u);
    EXPECT_EQ(journal->GetUnlockedQuestCount(0), 0u);
    EXPECT_EQ(journal->FindStorylineIndex(otherRace), -1);
}

TEST_F(QuestDataManager, TheActiveQuestMovesTheJournalAndWithNoMarksOnlyItsAndTheShownStoryStayOpen) {
    ThreeStorylines();
    journal->Build();
    journal->SetCurrentPage(1);
    listener.calls.clear();
    // The world must hold the new state before the manager is told, and the call passes the quest
    // that was active until now. No Build follows, yet page 2003 exists afterwards, so the call
    // itself takes up the newly reached c[2].
    world.Complete(c[1]);
    world.active = c[2];
    world.current[lines[2]] = c[2];
    journal->OnActiveQuestChanged(c[1]);
    EXPECT_EQ(journal->GetCurrentPage(), 2003);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"page 1", "active"}));
    // Page 3 belongs to story 10 and the active quest to story 12. These two are reported open,
    // and story 11 has neither reason to be.
    journal->SetCurrentPage(3);
    listener.calls.clear();
    journal->RefreshOpenMarks();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"story 10 open", "story 11 closed", "story 12 open"}));
    EXPECT_TRUE(journal->IsStoryOpen(lines[0]->story));
    EXPECT_FALSE(journal->IsStoryOpen(lines[1]->story));
    // Marks kept: each story is told its own state again.
    journal->SetStoryOpen(lines[1]->story, false);
    journal->SetStoryOpen(lines[2]->story, true);
    listener.calls.clear();
    journal->RefreshOpenMarks();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"story 10 open", "story 11 open", "story 12 closed"}));
    // Leaving the journal keeps the page for its next opening.
    journal->Release();
    // Page 0 is valid in a built journal, but after Release the request does not replace the
    // remembered page. The next Build returns to 3, not to the active quest's page as the first
    // one did.
    journal->SetCurrentPage(0);
    journal->Build();
    EXPECT_EQ(journal->GetCurrentPage(), 3);
}

TEST_F(QuestDataManager, AStorylinesImageIsItsOwnElseItsCurrentLastOrStartingQuests) {
    ThreeStorylines();
    a[0]->image = 501;
    a[1]->image = 502;
    a[2]->image = 502;  // shown once
    // The helper does not keep this storyline's quests, so the first is reached through start.
    lines[1]->start->image = 601;
    c[1]->image = 701;
    journal->Build();
    EXPECT_EQ(journal->GetStorylineImage(lines[0]), 502u);  // its last unlocked quest
    EXPECT_EQ(journal->GetStorylineImage(lines[1]), 601u);  // nothing unlocked: the start
    EXPECT_EQ(journal->GetStorylineImage(lines[2]), 701u);  // the current quest
    // The storyline's own image wins over the current quest's 701 and is seen without another
    // Build.
    lines[2]->image = 800;
    EXPECT_EQ(journal->GetStorylineImage(lines[2]), 800u);
    std::vector<uint32_t> images;
    journal->CollectStorylineImages(lines[0], &images);
    // Images of the unlocked quests come in walk order. The storyline's own 0 is left out, and the
    // second 502 is dropped as a repeat.
    EXPECT_EQ(images, (std::vector<uint32_t>{501, 502}));
    images.clear();
    journal->CollectStorylineImages(lines[2], &images);
    // The storyline's own image leads. c[0] has image 0 and adds nothing, so c[1]'s 701 follows
    // directly.
    EXPECT_EQ(images, (std::vector<uint32_t>{800, 701}));
    images.clear();
    journal->CollectStorylineImages(lines[1], &images);
    EXPECT_EQ(images, (std::vector<uint32_t>{601}));
}

}  // namespace
