// The story journal's walks over generated storylines and quests: successor
// lists from the input (cycles, joins, quests of other storylines), chapters
// that the storylines list, do not list or lack, completions, current and
// active quests, flagged stories and links. After building, every page is
// visited forwards and backwards and the pages, chapters and paths are
// asked for; the walks must end and the answers agree with each other.
//
// Input: a header (storylines, quests, chapters) then one record of bytes
// per quest: storyline, chapter, flags, and successors.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSeeds.h"
#include "tests/Vara/Ui/Services/QuestDataFake.h"

namespace {

using namespace questfake;

struct CReader {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
};

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two storylines; a chain of four with a step back and a cycle.
        seeds.Add(FuzzBytes{2, 6, 3,                //
                            0, 2, 0x03, 1, 1,       // quest 0 in chapter 1, completed, -> 1
                            0, 1, 0x03, 2, 2, 3,    // -> 2, 3
                            0, 3, 0x01, 1, 0,       // -> 0 (cycle), chapter not listed
                            0, 0, 0x04, 0,          // the current quest
                            1, 1, 0x03, 1, 5,       //
                            1, 1, 0x08, 0});
        seeds.Add(FuzzBytes{1, 3, 1, 0, 1, 0x03, 1, 1, 0, 1, 0x03, 1, 2, 0, 1, 0x03, 1, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in{data, size};
    CWorld world;
    CInstalled installed(&world);
    const unsigned storylineCount = in.Byte() % 6 + 1;
    const unsigned questCount = in.Byte() % 48 + 1;
    const unsigned chapterCount = in.Byte() % 5;
    std::vector<Chapter*> chapters;
    for (unsigned i = 0; i < chapterCount; ++i)
        chapters.push_back(world.NewChapter());
    std::vector<Storyline*> lines;
    for (unsigned i = 0; i < storylineCount; ++i) {
        const uint8_t bits = in.Byte();
        Storyline* line = world.NewStoryline(bits & 0x80 ? nullptr : world.NewStory(bits & 3, bits >> 2 & 1), bits >> 3 & 3);
        line->filter = bits >> 5 & 7;
        line->level = bits & 0x40 ? 90 : 0;
        // Chapters listed: a prefix of them, reversed on odd storylines.
        for (unsigned c = 0; c < chapterCount && c < (bits & 7u); ++c)
            line->chapters.push_back(chapters[i % 2 ? chapterCount - 1 - c : c]);
        lines.push_back(line);
    }
    std::vector<Quest*> quests;
    std::vector<std::vector<uint8_t>> edges;
    for (unsigned q = 0; q < questCount; ++q) {
        Storyline* line = lines[in.Byte() % storylineCount];
        const uint8_t chapter = in.Byte();
        Quest* quest = world.NewQuest(line, chapter % (chapterCount + 1) ? chapters[chapter % (chapterCount + 1) - 1] : nullptr);
        quest->level = chapter >> 4;
        const uint8_t flags = in.Byte();
        if (flags & 1)
            world.Complete(quest);
        if (flags & 4)
            world.current[line] = quest;
        if (flags & 8)
            world.active = quest;
        if (flags & 16)
            world.completedStorylines.insert(line);
        if (flags & 32)
            world.locked.insert(line);
        if (flags & 64)
            line->link = lines[q % storylineCount];
        std::vector<uint8_t> next(in.Byte() % 5);
        for (uint8_t& n : next)
            n = in.Byte();
        edges.push_back(next);
        quests.push_back(quest);
    }
    for (unsigned q = 0; q < questCount; ++q)
        for (uint8_t n : edges[q])
            quests[q]->next.push_back(quests[n % questCount]);

    Ui::CQuestDataManager* journal = Ui::QuestDataManagerGet();
    journal->Build();
    const uint32_t listed = journal->GetStorylineCount();
    Check(listed <= storylineCount);
    uint32_t pages = 0;
    for (uint32_t s = 0; s < listed; ++s) {
        const uint32_t count = journal->GetUnlockedQuestCount(static_cast<int32_t>(s));
        Check(count <= Ui::STORY_QUESTS_MAX);
        pages += count;
        for (uint32_t k = 0; k < count; ++k) {
            const int32_t page = static_cast<int32_t>(s) * 1000 + static_cast<int32_t>(k) + 1;
            Check(journal->GetPageType(page) == Ui::STORY_PAGE_QUEST);
            const void* quest = journal->GetQuestOfPage(page);
            Check(quest == journal->GetUnlockedQuest(static_cast<int32_t>(s), k));
            if (static_cast<const Quest*>(quest)->storyline == journal->GetStorylineDef(static_cast<int32_t>(s)))
                Check(journal->GetQuestPage(quest) == page);
        }
    }
    // Forwards through every page once, then back to the landing page.
    int32_t page = 0;
    uint32_t forward = 0;
    for (int32_t next; (next = journal->GetNextPage(page)) != -1; page = next) {
        Check(next > page && journal->GetPageType(next) != Ui::STORY_PAGE_TYPES);
        Check(++forward <= pages);
    }
    Check(forward == pages);
    uint32_t back = 0;
    while (page > 0) {
        const int32_t previous = journal->GetPreviousPage(page);
        Check(previous >= 0 && previous < page && journal->GetPageType(previous) != Ui::STORY_PAGE_TYPES);
        page = previous;
        Check(++back <= pages);
    }
    Check(back == pages);
    const int32_t active = journal->GetActiveQuestPage();
    Check(active == -1 || journal->GetPageType(active) == Ui::STORY_PAGE_QUEST);
    for (Quest* quest : quests) {
        (void)journal->CountChapterPaths(quest, journal->GetQuestChapter(quest));
        (void)journal->CountChapterPaths(quest, nullptr);
    }
    for (Storyline* line : lines) {
        (void)journal->IsStorylineInProgress(line);
        (void)journal->GetStoryNextStoryline(line->story, nullptr);
        (void)journal->IsStoryStarted(line->story);
    }
    journal->RefreshOpenMarks();
    journal->RefreshOpenMarks();
    if (active != -1)
        journal->SetCurrentPage(active);
    journal->Advance(0.3f);
    // Another active quest: the lists are walked again.
    world.active = quests[in.Byte() % questCount];
    journal->OnActiveQuestChanged(nullptr);
    journal->OnActiveQuestAdvanced(world.active);
    return 0;
}
