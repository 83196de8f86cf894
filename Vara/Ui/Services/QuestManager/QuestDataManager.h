#pragma once
// The data model of the hero panel's story journal: the player's storylines
// in display order, the quests of each that the player has reached (walked
// from the storyline's starting quest along the chain the player took), the
// chapters those quests count in, the journal's pages and the page turn.
//
// Pages: 0 is the landing page; storyIndex * 1000 + questIndex + 1 is the
// page of an unlocked quest (a storyline shows at most 999); anything else
// is no page.
//
//   Ui::CQuestDataManager* journal = Ui::QuestDataManagerGet();
//   journal->Build();
//   journal->SetCurrentPage(journal->GetNextPageFromCurrent());
//
// The content's records and the player's progress come through two small
// interfaces (the defaults read the content database and the controlled
// player's quest manager). Walks over content are bounded by a visited set:
// chains with cycles end. Client context thread only.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"

namespace Ui {

constexpr int32_t STORY_INDEX_NULL = -1;
constexpr uint32_t STORY_PAGE_LANDING = 1;
constexpr uint32_t STORY_PAGE_QUEST = 2;
constexpr uint32_t STORY_PAGE_TYPES = 3;  // not a page
constexpr int32_t STORY_PAGES_PER_STORYLINE = 1000;
constexpr uint32_t STORY_QUESTS_MAX = 999;
constexpr float STORY_PAGE_TURN_SECONDS = 0.5f;

// The storylines and quests of the content.
class IQuestDataContent {
public:
    virtual uint32_t GetStorylineCount() = 0;
    virtual const void* GetStoryline(uint32_t index) = 0;
    // The storyline's parent story (null: none), its key and flags.
    virtual const void* GetStory(const void* storyline) = 0;
    virtual uint32_t GetStoryKey(const void* story) = 0;
    virtual uint32_t GetStoryFlags(const void* story) = 0;
    virtual uint32_t GetFilter(const void* storyline) = 0;
    virtual uint32_t GetLevel(const void* storyline) = 0;
    virtual const void* GetStartingQuest(const void* storyline) = 0;
    virtual const void* GetLinkedStoryline(const void* storyline) = 0;
    virtual uint32_t GetOrder(const void* storyline) = 0;
    virtual const void* GetProgress(const void* storyline) = 0;
    virtual uint32_t GetChapterCount(const void* storyline) = 0;
    virtual const void* GetChapter(const void* storyline, uint32_t index) = 0;
    virtual const void* GetQuestStoryline(const void* quest) = 0;
    virtual const void* GetQuestChapter(const void* quest) = 0;
    virtual uint32_t GetQuestLevel(const void* quest) = 0;
    // Image file ids (0: none).
    virtual uint32_t GetStorylineImage(const void* storyline) = 0;
    virtual uint32_t GetQuestImage(const void* quest) = 0;
    virtual uint32_t GetSuccessorCount(const void* quest) = 0;
    virtual const void* GetSuccessor(const void* quest, uint32_t index) = 0;

protected:
    ~IQuestDataContent() = default;
};

// The player's progress: the quest manager's queries and the character's.
class IQuestDataProgress {
public:
    virtual const void* GetActiveQuest() = 0;
    virtual const void* GetStorylineCurrentQuest(const void* storyline) = 0;
    virtual bool IsQuestCompleted(const void* quest) = 0;
    // The position in the completed list, or -1.
    virtual int32_t GetCompletionOrder(const void* quest) = 0;
    virtual bool IsStorylineCompleted(const void* storyline) = 0;
    virtual bool IsStorylineAvailable(const void* storyline) = 0;
    // The controlled character's level (0: none) and its value of the
    // storylines' filter kind.
    virtual uint32_t GetCharacterLevel() = 0;
    virtual uint32_t GetCharacterFilter() = 0;

protected:
    ~IQuestDataProgress() = default;
};

// Null restores the defaults.
void QuestDataSetContent(IQuestDataContent* content);
void QuestDataSetProgress(IQuestDataProgress* progress);

class IQuestUiManagerNotify {
public:
    virtual void OnEntryEvent(const void* record, bool open, uint32_t extra) { (void)record, (void)open, (void)extra; }
    virtual void OnStorylineMarked(const void* storyline, bool open, uint32_t extra) {
        (void)storyline, (void)open, (void)extra;
    }
    virtual void OnStoryMarked(const void* story, bool open, uint32_t extra) { (void)story, (void)open, (void)extra; }
    virtual void OnActiveQuestChanged(const void* oldQuest) { (void)oldQuest; }
    virtual void OnStorylineProgress(const void* storyline) { (void)storyline; }
    virtual void OnPageChanged(int32_t oldPage) { (void)oldPage; }
    virtual void OnPageTurn(float value) { (void)value; }
    virtual void OnAccountFeaturesChanged() {}

protected:
    ~IQuestUiManagerNotify() = default;
};

class CQuestDataManager {
public:
    using Visited = std::unordered_set<const void*>;

    CQuestDataManager() = default;
    ~CQuestDataManager() = default;
    CQuestDataManager(const CQuestDataManager&) = delete;
    CQuestDataManager& operator=(const CQuestDataManager&) = delete;

    const void* GetActiveQuest() const;
    int32_t GetActiveQuestPage() const;
    const void* GetStorylineCurrentQuest(const void* storyline) const;
    // Images: a quest's own; a storyline's own, else that of its current
    // quest, its last unlocked quest or its starting quest; the storyline's
    // own followed by those of its unlocked quests (or the starting quest),
    // each once.
    uint32_t GetQuestImage(const void* quest) const;
    uint32_t GetStorylineImage(const void* storyline) const;
    void CollectStorylineImages(const void* storyline, std::vector<uint32_t>* out) const;
    const void* GetStoryCurrentStoryline(const void* story) const;
    const void* GetStoryNextStoryline(const void* story, bool* skipped) const;
    bool IsStoryStarted(const void* story) const;
    uint32_t GetChapterIndex(const void* storyline, const void* chapter) const;
    const void* GetQuestChapter(const void* quest) const;
    const void* GetStorylineDef(int32_t storyIndex) const;
    int32_t FindStorylineIndex(const void* storyline) const;
    uint32_t GetStorylineCount() const { return static_cast<uint32_t>(m_storylines.size()); }
    uint32_t GetStorylineRequiredLevel(const void* storyline) const;
    uint32_t GetUnlockedQuestCount(int32_t storyIndex) const;
    const void* GetUnlockedQuest(int32_t storyIndex, uint32_t questIndex) const;
    int32_t GetStoryIndexOfPage(int32_t page) const;
    const void* GetStorylineOfPage(int32_t page) const;
    int32_t GetStorylineFirstPage(const void* storyline) const;
    int32_t GetQuestPage(const void* quest) const;
    uint32_t GetPageType(int32_t page) const;
    const void* GetQuestOfPage(int32_t page) const;
    int32_t GetQuestIndexOfPage(int32_t page) const;
    int32_t GetCurrentPage() const { return m_currentPage; }
    int32_t GetPreviousPageShown() const { return m_previousPage; }
    int32_t GetNextPage(int32_t page) const;
    int32_t GetNextPageFromCurrent() const { return GetNextPage(m_currentPage); }
    int32_t GetPreviousPage(int32_t page) const;
    int32_t GetPreviousPageFromCurrent() const { return GetPreviousPage(m_currentPage); }
    float GetPageTurnProgress() const { return 1.0f - m_pageTurn; }
    static float GetPageTurnDuration() { return STORY_PAGE_TURN_SECONDS; }
    bool IsStorylineInProgress(const void* storyline) const;
    bool IsActiveQuest(const void* quest) const { return quest && quest == GetActiveQuest(); }
    bool IsQuestCompleted(const void* quest) const;
    bool IsCurrentStoryline(const void* storyline) const;
    bool IsStorylineCompleted(const void* storyline) const;
    bool IsStorylineLocked(const void* storyline) const;
    bool IsStorylineAboveLevel(const void* storyline) const;
    bool IsStorylineFlagged(const void* storyline) const;
    void Advance(float seconds);
    uint32_t CountChapterPaths(const void* quest, const void* chapter) const;
    int32_t NextPageOf(int32_t* page) const;
    const void* NextQuestInChain(const void* quest, const void* chapter, const void* storylineCurrent, bool useFirst,
                                 bool* chapterChanged, const Visited& visited) const;
    void RefreshOpenMarks();
    void SetCurrentPage(int32_t page);
    void MarkStoryline(const void* storyline, bool closed, uint32_t extra);
    void MarkStory(const void* story, bool closed, uint32_t extra);
    void NotifyEntry(const void* record, bool closed, uint32_t extra);
    bool SetStorylineOpen(const void* storyline, bool closed);
    bool SetStoryOpen(const void* story, bool closed);
    bool IsStorylineOpen(const void* storyline) const;
    bool IsStoryOpen(const void* story) const;
    void OpenQuest(const void* quest);
    void ResetPending();
    void Build();
    void Release();
    bool IsBuilt() const { return m_built; }
    void AddNotify(IQuestUiManagerNotify* notify);
    void RemoveNotify(IQuestUiManagerNotify* notify) { m_notify.Remove(notify); }

    // What the quest manager and the active quest report.
    void OnActiveQuestChanged(const void* oldQuest);
    void OnActiveQuestAdvanced(const void* quest);
    void OnProgressChanged(const void* progress);
    void OnAccountFeatureChanged(uint32_t feature);

private:
    struct Entry {
        uint32_t storyKey;
        const void* storyline;
        const void* linked;
        std::vector<const void*> unlockedQuests;
    };
    void ComputeUnlockedQuests();
    static bool SortedHas(const TArray<const void*>& array, const void* record, unsigned* at);
    static bool SetOpen(TArray<const void*>* array, const void* record, bool closed);

    std::vector<Entry> m_storylines;
    TTagList<IQuestUiManagerNotify> m_notify;
    int32_t m_currentPage = 0;
    int32_t m_pendingPage = -1;
    const void* m_pendingQuest = nullptr;
    int32_t m_previousPage = 0;
    float m_pageTurn = 0;
    bool m_built = false;
    const void* m_activeQuest = nullptr;  // followed while built
    TArray<const void*> m_openStories{64};
    TArray<const void*> m_openStorylines{64};
    TDictionary<const void*, const void*> m_chapterMap{8};
};

CQuestDataManager* QuestDataManagerGet();

}  // namespace Ui
