// The story journal's storylines, unlocked quests, chapters and pages.

#include "Vara/Ui/Services/QuestManager/QuestDataManager.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Services/QuestManager/QmContent.h"

namespace Ui {

namespace {

// GetChapterIndex returns this when the storyline is null or does not list the chapter. Its value
// is above every real index, so callers must test for it before comparing indices.
constexpr uint32_t NO_CHAPTER = 0xFFFFFFFF;
constexpr uint32_t FEATURE_IGNORED[] = {8, 9};

// The controlled player's progress.
class CPlayerProgress final : public IQuestDataProgress {
public:
    // With no context, player or active quest the answer is null, so callers need no check of
    // their own before asking.
    const void* GetActiveQuest() override {
        const CharClient::CQuestMgr* quests = Quests();
        const CharClient::CQuest* quest = quests ? quests->GetActiveQuest() : nullptr;
        return quest ? quest->GetQuestDef() : nullptr;
    }
    const void* GetStorylineCurrentQuest(const void* storyline) override {
        const CharClient::CQuestMgr* quests = Quests();
        return quests ? quests->GetStorylineQuest(storyline) : nullptr;
    }
    bool IsQuestCompleted(const void* quest) override {
        const CharClient::CQuestMgr* quests = Quests();
        return quests && quests->IsQuestCompleted(quest);
    }
    // Without a player the answer is -1, the same as for a quest that is not in the completed
    // list, so NextQuestInChain passes over it.
    int32_t GetCompletionOrder(const void* quest) override {
        const CharClient::CQuestMgr* quests = Quests();
        return quests ? quests->GetCompletionOrder(quest) : -1;
    }
    bool IsStorylineCompleted(const void* storyline) override {
        const CharClient::CQuestMgr* quests = Quests();
        return quests && quests->IsStorylineComplete(storyline);
    }
    bool IsStorylineAvailable(const void* storyline) override {
        const CharClient::CQuestMgr* quests = Quests();
        return quests && quests->IsStorylineAvailable(storyline);
    }
    uint32_t GetCharacterLevel() override {
        const CharClient::CCoreStats* stats = Stats();
        return stats ? stats->GetLevel() : 0;
    }
    // The filter value is the character's race. Without stats it is UINT32_MAX, which equals none
    // of the values 0 to 4, so Build then lists only storylines whose filter is above 4.
    uint32_t GetCharacterFilter() override {
        const CharClient::CCoreStats* stats = Stats();
        return stats ? stats->GetRace() : UINT32_MAX;
    }

private:
    // Looked up afresh on each query and not stored, so the answers follow a change of the
    // controlled player.
    static CharClient::CQuestMgr* Quests() {
        CharClient::CContext* context = CharClientContext();
        CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
        return player ? &player->GetQuestMgr() : nullptr;
    }
    static const CharClient::CCoreStats* Stats() {
        CharClient::CContext* context = CharClientContext();
        const CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        return character ? character->GetCoreStats() : nullptr;
    }
};

// Follows the controlled player's quest manager for the built manager.
class CQuestMgrBridge final : public CharClient::IQuestMgrNotify {
public:
    // Keeps the manager it registered with, so that Detach unregisters from that same one even if
    // the controlled player has changed since. Without a player nothing is followed.
    void Attach() {
        CharClient::CContext* context = CharClientContext();
        CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
        m_quests = player ? &player->GetQuestMgr() : nullptr;
        if (m_quests)
            m_quests->RegisterNotify(this);
    }
    void Detach() {
        if (m_quests)
            m_quests->UnregisterNotify(this);
        m_quests = nullptr;
    }
    // The signal carries the previous quest, and only its definition is passed on. The journal
    // reads the new active quest itself through s_progress.
    void OnActiveQuestChanged(CharClient::CQuestMgr*, CharClient::CQuest* previous) override {
        QuestDataManagerGet()->OnActiveQuestChanged(previous ? previous->GetQuestDef() : nullptr);
    }
    // Drops the registration and the pointer, so a later Detach from Release finds null and does
    // nothing.
    void OnQuestMgrReset(CharClient::CQuestMgr*) override { Detach(); }

private:
    CharClient::CQuestMgr* m_quests = nullptr;
};

CPlayerProgress s_playerProgress;
CQuestMgrBridge s_bridge;
// Never null: QuestDataSetProgress turns null into the default. Build also compares it with
// s_playerProgress to decide whether the bridge is needed.
IQuestDataProgress* s_progress = &s_playerProgress;
IQuestDataContent* s_content = nullptr;
CQuestDataManager s_questData;

// The fallback is chosen on each call, so setting the content to null takes effect at once.
IQuestDataContent* Content() { return s_content ? s_content : QmContentRecords(); }

}  // namespace

// Only the source changes here. The lists already built keep records of the former source until
// the next Build.
void QuestDataSetContent(IQuestDataContent* content) { s_content = content; }
void QuestDataSetProgress(IQuestDataProgress* progress) { s_progress = progress ? progress : &s_playerProgress; }

CQuestDataManager* QuestDataManagerGet() { return &s_questData; }

// While built, the stored quest is used, so that the unlocked lists and the active quest change
// together in OnActiveQuestChanged. Before Build and after Release the progress is asked directly.
const void* CQuestDataManager::GetActiveQuest() const { return m_built ? m_activeQuest : s_progress->GetActiveQuest(); }

// Gives the page where the active quest's chapter begins, which need not be the quest's own page.
// It is -1 if there is no active quest or its storyline is not listed.
int32_t CQuestDataManager::GetActiveQuestPage() const {
    const void* active = GetActiveQuest();
    if (!active)
        return -1;
    IQuestDataContent* content = Content();
    const void* storyline = content->GetQuestStoryline(active);
    // A flagged storyline is shown by its starting quest whatever quest is active.
    // ComputeUnlockedQuests lists that quest for flagged storylines even before it is completed.
    if (storyline && IsStorylineFlagged(storyline)) {
        const void* start = content->GetStartingQuest(storyline);
        DATA_CHECK(start, -1, "story journal: a storyline without a starting quest");
        return GetQuestPage(start);
    }
    // A quest without a chapter has nothing to be grouped by, so its own page is used.
    const void* chapter = GetQuestChapter(active);
    if (!chapter)
        return GetQuestPage(active);
    const int32_t index = FindStorylineIndex(storyline);
    if (index < 0)
        return -1;
    const std::vector<const void*>& quests = m_storylines[index].unlockedQuests;
    // The first unlocked quest of the same chapter gives the page. With the storyline at index 2
    // and that quest at position 4, the result is 2 * 1000 + 4 + 1 = 2005.
    for (uint32_t i = 0; i < quests.size(); ++i)
        if (GetQuestChapter(quests[i]) == chapter)
            return index * STORY_PAGES_PER_STORYLINE + static_cast<int32_t>(i) + 1;
    return -1;
}

const void* CQuestDataManager::GetStorylineCurrentQuest(const void* storyline) const {
    return storyline ? s_progress->GetStorylineCurrentQuest(storyline) : nullptr;
}

uint32_t CQuestDataManager::GetQuestImage(const void* quest) const {
    return quest ? Content()->GetQuestImage(quest) : 0;
}

// An image id of 0 at one step moves on to the next. GetQuestImage takes a null quest and gives 0,
// so a storyline without a current quest falls through in the same way.
uint32_t CQuestDataManager::GetStorylineImage(const void* storyline) const {
    ASSERTMSG(storyline, "storylineDef");
    if (!storyline)
        return 0;
    IQuestDataContent* content = Content();
    if (const uint32_t own = content->GetStorylineImage(storyline))
        return own;
    if (const uint32_t current = GetQuestImage(GetStorylineCurrentQuest(storyline)))
        return current;
    const int32_t index = FindStorylineIndex(storyline);
    if (index >= 0 && !m_storylines[index].unlockedQuests.empty())
        if (const uint32_t last = GetQuestImage(m_storylines[index].unlockedQuests.back()))
            return last;
    return GetQuestImage(content->GetStartingQuest(storyline));
}

// Appends to the list without clearing it, and ids that the caller already put there are not added
// again. The ids keep the order in which they are found.
void CQuestDataManager::CollectStorylineImages(const void* storyline, std::vector<uint32_t>* out) const {
    ASSERTMSG(out, "outList");
    if (!out || !storyline)
        return;
    auto add = [out](uint32_t image) {
        if (image && std::find(out->begin(), out->end(), image) == out->end())
            out->push_back(image);
    };
    IQuestDataContent* content = Content();
    add(content->GetStorylineImage(storyline));
    const int32_t index = FindStorylineIndex(storyline);
    if (index >= 0 && !m_storylines[index].unlockedQuests.empty()) {
        for (const void* quest : m_storylines[index].unlockedQuests)
            add(GetQuestImage(quest));
    } else {
        add(GetQuestImage(content->GetStartingQuest(storyline)));
    }
}

const void* CQuestDataManager::GetStoryCurrentStoryline(const void* story) const {
    for (const Entry& entry : m_storylines)
        if (Content()->GetStory(entry.storyline) == story && GetStorylineCurrentQuest(entry.storyline))
            return entry.storyline;
    return nullptr;
}

// The storyline with a current quest comes first, whatever its level or lock. Otherwise it is the
// first one in display order that is not completed and can be played, or null if there is none.
const void* CQuestDataManager::GetStoryNextStoryline(const void* story, bool* skipped) const {
    if (skipped)
        *skipped = false;
    if (const void* current = GetStoryCurrentStoryline(story))
        return current;
    for (const Entry& entry : m_storylines) {
        if (Content()->GetStory(entry.storyline) != story || IsStorylineCompleted(entry.storyline))
            continue;
        // The flag stays set even when a later storyline is returned. If the first needs a higher
        // level and the second is open, the second is returned with skipped true.
        if (IsStorylineAboveLevel(entry.storyline) || IsStorylineLocked(entry.storyline)) {
            if (skipped)
                *skipped = true;
            continue;
        }
        return entry.storyline;
    }
    return nullptr;
}

// A story counts as started once one of its listed storylines has a current quest or is completed.
bool CQuestDataManager::IsStoryStarted(const void* story) const {
    if (GetStoryCurrentStoryline(story))
        return true;
    for (const Entry& entry : m_storylines)
        if (Content()->GetStory(entry.storyline) == story && IsStorylineCompleted(entry.storyline))
            return true;
    return false;
}

uint32_t CQuestDataManager::GetChapterIndex(const void* storyline, const void* chapter) const {
    IQuestDataContent* content = Content();
    const uint32_t count = storyline ? content->GetChapterCount(storyline) : 0;
    for (uint32_t i = 0; i < count; ++i)
        if (content->GetChapter(storyline, i) == chapter)
            return i;
    return NO_CHAPTER;
}

// The chapter map is asked before the content, so a quest that ComputeUnlockedQuests moved to a
// later chapter counts there for the pages and the path count too.
const void* CQuestDataManager::GetQuestChapter(const void* quest) const {
    if (!quest)
        return nullptr;
    if (const void* const* mapped = m_chapterMap.Get(quest); mapped && *mapped)
        return *mapped;
    return Content()->GetQuestChapter(quest);
}

const void* CQuestDataManager::GetStorylineDef(int32_t storyIndex) const {
    return storyIndex >= 0 && static_cast<uint32_t>(storyIndex) < m_storylines.size()
               ? m_storylines[storyIndex].storyline
               : nullptr;
}

// A null storyline matches no entry. The index is a position in display order, so it holds only
// until the next Build.
int32_t CQuestDataManager::FindStorylineIndex(const void* storyline) const {
    for (uint32_t i = 0; i < m_storylines.size(); ++i)
        if (storyline && m_storylines[i].storyline == storyline)
            return static_cast<int32_t>(i);
    return STORY_INDEX_NULL;
}

// The stricter of two levels: a storyline of level 20 whose current quest needs 35 requires 35.
// Without a current quest only the storyline's own level counts.
uint32_t CQuestDataManager::GetStorylineRequiredLevel(const void* storyline) const {
    IQuestDataContent* content = Content();
    const void* current = GetStorylineCurrentQuest(storyline);
    return std::max(content->GetLevel(storyline), current ? content->GetQuestLevel(current) : 0u);
}

uint32_t CQuestDataManager::GetUnlockedQuestCount(int32_t storyIndex) const {
    ASSERTMSG(storyIndex >= 0 && static_cast<uint32_t>(storyIndex) < m_storylines.size(),
              "index < m_storylines.Count()");
    return GetStorylineDef(storyIndex) ? static_cast<uint32_t>(m_storylines[storyIndex].unlockedQuests.size()) : 0;
}

const void* CQuestDataManager::GetUnlockedQuest(int32_t storyIndex, uint32_t questIndex) const {
    if (!GetStorylineDef(storyIndex))
        return nullptr;
    const std::vector<const void*>& quests = m_storylines[storyIndex].unlockedQuests;
    return questIndex < quests.size() ? quests[questIndex] : nullptr;
}

// Looks only at the thousands, not at whether the page holds a quest: 1001 to 2000 all give index
// 1 if that storyline exists. The landing page gives index 0, so callers that mean a real
// storyline page must test for page > 0 first.
int32_t CQuestDataManager::GetStoryIndexOfPage(int32_t page) const {
    if (page == 0)
        return 0;
    if (page < 0)
        return STORY_INDEX_NULL;
    const int32_t index = (page - 1) / STORY_PAGES_PER_STORYLINE;
    return static_cast<uint32_t>(index) < m_storylines.size() ? index : STORY_INDEX_NULL;
}

const void* CQuestDataManager::GetStorylineOfPage(int32_t page) const {
    return GetStorylineDef(GetStoryIndexOfPage(page));
}

// Computed from the index alone, so the page is given even for a storyline with no unlocked quest,
// where GetPageType says it is no page.
int32_t CQuestDataManager::GetStorylineFirstPage(const void* storyline) const {
    ASSERTMSG(storyline, "storyline");
    const int32_t index = FindStorylineIndex(storyline);
    return index < 0 ? -1 : index * STORY_PAGES_PER_STORYLINE + 1;
}

// The inverse of GetQuestOfPage: position 2 in the storyline at index 1 is page 1003. A quest that
// is not unlocked, or whose storyline is not listed, has no page and gives -1.
int32_t CQuestDataManager::GetQuestPage(const void* quest) const {
    if (!quest)
        return -1;
    const int32_t index = FindStorylineIndex(Content()->GetQuestStoryline(quest));
    if (index < 0)
        return -1;
    const std::vector<const void*>& quests = m_storylines[index].unlockedQuests;
    const auto found = std::find(quests.begin(), quests.end(), quest);
    return found == quests.end() ? -1
                                 : index * STORY_PAGES_PER_STORYLINE + static_cast<int32_t>(found - quests.begin()) + 1;
}

uint32_t CQuestDataManager::GetPageType(int32_t page) const {
    if (page == 0)
        return STORY_PAGE_LANDING;
    return GetQuestIndexOfPage(page) >= 0 ? STORY_PAGE_QUEST : STORY_PAGE_TYPES;
}

// One is taken off first because quest pages start at 1: page 1003 gives 1002, so storyline 1 and
// quest 2. Pages up to 0 are rejected beforehand, since the landing page would otherwise give a
// remainder of -1.
int32_t CQuestDataManager::GetQuestIndexOfPage(int32_t page) const {
    if (page <= 0)
        return -1;
    const int32_t storyIndex = (page - 1) / STORY_PAGES_PER_STORYLINE;
    const int32_t questIndex = (page - 1) % STORY_PAGES_PER_STORYLINE;
    if (static_cast<uint32_t>(storyIndex) >= m_storylines.size() ||
        static_cast<uint32_t>(questIndex) >= m_storylines[storyIndex].unlockedQuests.size())
        return -1;
    return questIndex;
}

const void* CQuestDataManager::GetQuestOfPage(int32_t page) const {
    const int32_t questIndex = GetQuestIndexOfPage(page);
    // The index was checked against the lists just above, so the same division is a valid
    // storyline position here.
    return questIndex < 0 ? nullptr : m_storylines[(page - 1) / STORY_PAGES_PER_STORYLINE].unlockedQuests[questIndex];
}

// Steps over the gap after a storyline's last quest and over storylines with no unlocked quests.
// The end of the list gives -1, and so does a negative page, so a loop that has ended stays ended.
int32_t CQuestDataManager::GetNextPage(int32_t page) const {
    if (page < 0)
        return -1;
    int32_t tried = page + 1;
    while (GetPageType(tried) == STORY_PAGE_TYPES) {
        // With three quests in the first storyline, page 3 tries page 4, which is none. Then (4 -
        // 1) / 1000 + 1 = 1 is the next storyline and 1001 the next page tried.
        const int32_t next = (tried - 1) / STORY_PAGES_PER_STORYLINE + 1;
        if (static_cast<uint32_t>(next) >= m_storylines.size())
            return -1;
        tried = next * STORY_PAGES_PER_STORYLINE + 1;
    }
    return tried;
}

// From page 1001, page 1000 is tried and is no page, so the last quest of the storyline before is
// taken, page 3 if it has three. With no quests before, the landing page 0 is the answer, and
// before the landing page there is nothing.
int32_t CQuestDataManager::GetPreviousPage(int32_t page) const {
    if (page <= 0)
        return -1;
    const int32_t tried = page - 1;
    if (GetPageType(tried) != STORY_PAGE_TYPES)
        return tried;
    // The last page of the tried page's storyline (the last storyline when
    // it lies beyond the list), else of the nearest one before with pages.
    int32_t index = std::min((tried - 1) / STORY_PAGES_PER_STORYLINE, static_cast<int32_t>(m_storylines.size()) - 1);
    for (; index >= 0; --index) {
        const int32_t count = static_cast<int32_t>(m_storylines[index].unlockedQuests.size());
        const int32_t last = index * STORY_PAGES_PER_STORYLINE + count;
        if (count && last < page)
            return last;
    }
    return 0;
}

// True when the starting quest is completed and the walk along completed quests meets one that is
// not. A completed quest without successors is the end of the storyline and gives false.
bool CQuestDataManager::IsStorylineInProgress(const void* storyline) const {
    IQuestDataContent* content = Content();
    const void* quest = storyline ? content->GetStartingQuest(storyline) : nullptr;
    if (!quest || !IsQuestCompleted(quest))
        return false;
    Visited visited{quest};
    while (IsQuestCompleted(quest)) {
        const uint32_t count = content->GetSuccessorCount(quest);
        if (!count)
            return false;
        // Where the chain branches, the first completed successor is followed. If none is
        // completed, the first successor is taken, and being uncompleted it ends the loop with
        // true.
        const void* next = content->GetSuccessor(quest, 0);
        for (uint32_t i = 0; i < count; ++i)
            if (const void* successor = content->GetSuccessor(quest, i); IsQuestCompleted(successor)) {
                next = successor;
                break;
            }
        // Completed quests in a cycle: the storyline goes nowhere further.
        if (!next || !visited.insert(next).second)
            return false;
        quest = next;
    }
    return true;
}

bool CQuestDataManager::IsQuestCompleted(const void* quest) const { return quest && s_progress->IsQuestCompleted(quest); }

bool CQuestDataManager::IsCurrentStoryline(const void* storyline) const {
    return storyline && GetStorylineCurrentQuest(storyline) != nullptr;
}

bool CQuestDataManager::IsStorylineCompleted(const void* storyline) const {
    return storyline && s_progress->IsStorylineCompleted(storyline);
}

// Without a player the progress reports no storyline as available, so each one counts as locked.
bool CQuestDataManager::IsStorylineLocked(const void* storyline) const {
    return storyline && !s_progress->IsStorylineAvailable(storyline);
}

// A level of 0 means there is no character, and then a storyline with any required level is above
// it.
bool CQuestDataManager::IsStorylineAboveLevel(const void* storyline) const {
    const uint32_t required = GetStorylineRequiredLevel(storyline);
    const uint32_t level = s_progress->GetCharacterLevel();
    return level ? level < required : required != 0;
}

// Bit 0 of the parent story's flags. It makes the starting quest unlocked from the outset and
// fixes the active quest's page to that quest.
bool CQuestDataManager::IsStorylineFlagged(const void* storyline) const {
    const void* story = storyline ? Content()->GetStory(storyline) : nullptr;
    return story && (Content()->GetStoryFlags(story) & 1);
}

// Runs the turn down from 1 to 0: 0.1 seconds at a duration of 0.5 takes off 0.2. Listeners get
// the value from before the step and can read the new state with GetPageTurnProgress. Once it
// reaches 0 nothing more is sent.
void CQuestDataManager::Advance(float seconds) {
    if (!(m_pageTurn > 0))
        return;
    const float before = m_pageTurn;
    m_pageTurn = std::max(0.0f, m_pageTurn - seconds / STORY_PAGE_TURN_SECONDS);
    m_notify.Notify(&IQuestUiManagerNotify::OnPageTurn, before);
}

// Returns a number of quests per ending, not a number of paths. A chain of three quests gives 3 /
// 1 = 3. A quest that splits into two last ones gives (1 * 2 + 1 + 1) / 2 = 2, the length of
// either way.
uint32_t CQuestDataManager::CountChapterPaths(const void* quest, const void* chapter) const {
    if (!quest)
        return 0;
    IQuestDataContent* content = Content();
    std::vector<const void*> list{quest};
    Visited listed{quest};
    double count = 0;
    uint32_t endings = 0;
    for (size_t at = 0; at < list.size(); ++at) {
        const void* element = list[at];
        count += 1;
        uint32_t appended = 0;
        for (uint32_t i = 0, n = content->GetSuccessorCount(element); i < n; ++i) {
            const void* successor = content->GetSuccessor(element, i);
            // Only the given chapter is walked, with moved quests counted in the chapter they were
            // moved to. A quest whose successors all lie outside it is an ending.
            if (!successor || GetQuestChapter(successor) != chapter)
                continue;
            ++appended;
            // A quest met again (a cycle or a join) is not walked twice.
            if (listed.insert(successor).second)
                list.push_back(successor);
        }
        if (appended > 1)
            count *= appended;
        else if (!appended)
            ++endings;
    }
    // A walk that only runs in a cycle has no ending, and 0 is returned instead of dividing by
    // zero.
    return endings ? static_cast<uint32_t>(std::lround(count / endings)) : 0;
}

// Works like a post-increment for walking the pages: the old page is returned and the variable
// moves on. Starting at 0 the walk includes the landing page, and the variable becomes -1 after
// the last page.
int32_t CQuestDataManager::NextPageOf(int32_t* page) const {
    ASSERTMSG(page, "enumIndex");
    if (!page)
        return -1;
    const int32_t old = *page;
    *page = GetNextPage(old);
    return old;
}

// Picks the successor the player took. Those already visited are left out, which is what lets the
// caller's walk end when quests form a cycle. Null means that the chain stops here.
const void* CQuestDataManager::NextQuestInChain(const void* quest, const void* chapter, const void* storylineCurrent,
                                                bool useFirst, bool* chapterChanged, const Visited& visited) const {
    if (chapterChanged)
        *chapterChanged = false;
    IQuestDataContent* content = Content();
    const uint32_t count = quest ? content->GetSuccessorCount(quest) : 0;
    const void* chosen = nullptr;
    int64_t best = INT64_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        const void* successor = content->GetSuccessor(quest, i);
        if (!successor || visited.count(successor))
            continue;
        // The current quest ranks -1 and so beats every completed one, whose orders start at 0.
        // Among completed successors the earliest wins: orders 12 and 5 choose the one with 5. A
        // quest neither current nor completed is no candidate.
        int64_t rank = -1;
        if (successor != storylineCurrent) {
            rank = s_progress->GetCompletionOrder(successor);
            if (rank < 0)
                continue;
        }
        if (rank < best) {
            best = rank;
            chosen = successor;
        }
    }
    // This fallback ignores both the progress and the visited set, so a caller that passes
    // useFirst must guard its own walk against cycles.
    if (!chosen && useFirst && count)
        chosen = content->GetSuccessor(quest, 0);
    if (chosen && chapter && chapterChanged)
        *chapterChanged = GetQuestChapter(chosen) != chapter;
    return chosen;
}

// Rebuilds each storyline's list and the chapter map from nothing. It reads the active quest
// through GetActiveQuest, so m_activeQuest must be up to date before the call.
void CQuestDataManager::ComputeUnlockedQuests() {
    m_chapterMap.Clear();
    IQuestDataContent* content = Content();
    const void* active = GetActiveQuest();
    for (Entry& entry : m_storylines) {
        entry.unlockedQuests.clear();
        const void* quest = content->GetStartingQuest(entry.storyline);
        if (!quest)
            continue;
        const void* current = GetStorylineCurrentQuest(entry.storyline);
        // The starting quest has more ways to be listed than later ones. It also shows when the
        // storyline is flagged, or when the linked storyline is completed and this one is not, so
        // that a storyline can appear before its first quest is taken.
        bool reached = IsStorylineFlagged(entry.storyline) || IsQuestCompleted(quest) || quest == active ||
                       quest == current ||
                       (entry.linked && !IsStorylineCompleted(entry.storyline) && IsStorylineCompleted(entry.linked));
        // Holds the starting quest from the beginning, so a chain that leads back to it stops
        // there.
        Visited visited{quest};
        for (;;) {
            // A storyline's pages end at 999: more would be the next one's.
            if (reached && entry.unlockedQuests.size() < STORY_QUESTS_MAX)
                entry.unlockedQuests.push_back(quest);
            bool changed = false;
            const void* next = NextQuestInChain(quest, nullptr, current, false, &changed, visited);
            if (!next)
                break;
            reached = IsQuestCompleted(next) || next == active || next == current;
            visited.insert(next);
            if (const void* chapter = GetQuestChapter(quest)) {
                // A quest that goes back to an earlier chapter counts in the
                // one it follows; a chapter the storyline does not list
                // keeps the quest's own.
                const uint32_t previousIndex = GetChapterIndex(entry.storyline, chapter);
                // With chapter indices 0, 2, 1 along the chain, the third quest is mapped to the
                // chapter at index 2. The next step reads that mapped chapter through
                // GetQuestChapter, so a further quest at index 1 is moved as well.
                const uint32_t nextIndex = GetChapterIndex(entry.storyline, GetQuestChapter(next));
                if (previousIndex != NO_CHAPTER && nextIndex != NO_CHAPTER && nextIndex < previousIndex)
                    m_chapterMap.Add(next, chapter);
            }
            quest = next;
        }
    }
}

// Binary search for the first element not less than the record. The position is set whether or not
// the record is there, so it also serves as the place to insert. std::less gives a total order
// even for pointers to unrelated objects.
bool CQuestDataManager::SortedHas(const TArray<const void*>& array, const void* record, unsigned* at) {
    unsigned low = 0, high = array.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (std::less<const void*>()(array[mid], record))
            low = mid + 1;
        else
            high = mid;
    }
    *at = low;
    return low < array.Count() && array[low] == record;
}

// The array holds the open records in order and without duplicates. The result is true only when a
// record was removed; opening one, or asking for the state it already has, gives false.
bool CQuestDataManager::SetOpen(TArray<const void*>* array, const void* record, bool closed) {
    unsigned at = 0;
    const bool present = SortedHas(*array, record, &at);
    if (closed && present) {
        array->RemoveAt(at);
        return true;
    }
    if (!closed && !present)
        array->InsertAt(at) = record;
    return false;
}

bool CQuestDataManager::SetStorylineOpen(const void* storyline, bool closed) {
    return SetOpen(&m_openStorylines, storyline, closed);
}
bool CQuestDataManager::SetStoryOpen(const void* story, bool closed) { return SetOpen(&m_openStories, story, closed); }

bool CQuestDataManager::IsStorylineOpen(const void* storyline) const {
    unsigned at = 0;
    return SortedHas(m_openStorylines, storyline, &at);
}
bool CQuestDataManager::IsStoryOpen(const void* story) const {
    unsigned at = 0;
    return SortedHas(m_openStories, story, &at);
}

// Callers pass closed while listeners receive open, so the flag is turned round here. No state is
// kept for these entries.
void CQuestDataManager::NotifyEntry(const void* record, bool closed, uint32_t extra) {
    m_notify.Notify(&IQuestUiManagerNotify::OnEntryEvent, record, !closed, extra);
}

// The notification goes out before the set changes, so a listener that asks IsStorylineOpen during
// the call still gets the earlier state.
void CQuestDataManager::MarkStoryline(const void* storyline, bool closed, uint32_t extra) {
    m_notify.Notify(&IQuestUiManagerNotify::OnStorylineMarked, storyline, !closed, extra);
    SetStorylineOpen(storyline, closed);
}

void CQuestDataManager::MarkStory(const void* story, bool closed, uint32_t extra) {
    m_notify.Notify(&IQuestUiManagerNotify::OnStoryMarked, story, !closed, extra);
    SetStoryOpen(story, closed);
}

void CQuestDataManager::RefreshOpenMarks() {
    IQuestDataContent* content = Content();
    // Taken once before the loop, because the marks set below change both sets and would otherwise
    // switch the later rounds to the remembered branch.
    const bool remembered = m_openStories.Count() || m_openStorylines.Count();
    const void* shownStoryline = GetStorylineOfPage(m_currentPage);
    const void* activeStoryline = GetStorylineOfPage(GetActiveQuestPage());
    const void* previousStory = nullptr;
    for (uint32_t i = 0; i < m_storylines.size(); ++i) {
        const void* storyline = m_storylines[i].storyline;
        const void* story = content->GetStory(storyline);
        // The tests for a page above 0 matter because the landing page maps to the first
        // storyline, which would otherwise be kept open without being shown.
        const bool kept = (m_currentPage > 0 && storyline == shownStoryline) ||
                          (GetActiveQuestPage() > 0 && storyline == activeStoryline);
        if (!story) {
            MarkStoryline(storyline, remembered ? !IsStorylineOpen(storyline) : !kept, 0);
            continue;
        }
        // A remembered state is sent again as it stands. Storylines of one story lie next to each
        // other after Build's sort, so comparing with the previous story sends it once.
        if (remembered) {
            if (story != previousStory)
                MarkStory(story, !IsStoryOpen(story), 0);
        } else if (kept) {
            // A story may have been closed at its first storyline and is opened here when a later
            // one is the shown or active one. Storylines after that leave it open, since the story
            // is no longer new.
            MarkStory(story, false, 0);
        } else if (story != previousStory && !IsStoryOpen(story)) {
            MarkStory(story, true, 0);
        }
        previousStory = story;
    }
}

void CQuestDataManager::SetCurrentPage(int32_t page) {
    DATA_CHECK_VOID(GetPageType(page) != STORY_PAGE_TYPES, "story journal: page %d is no page", page);
    // Asking for the page already shown starts no turn and sends nothing.
    if (page == m_currentPage)
        return;
    const int32_t old = m_currentPage;
    m_previousPage = old;
    m_currentPage = page;
    // The turn starts at its full value and Advance runs it down. Page and turn are set before the
    // notification, so listeners read the new page and receive the old one as the argument.
    m_pageTurn = 1.0f;
    m_notify.Notify(&IQuestUiManagerNotify::OnPageChanged, old);
}

void CQuestDataManager::OpenQuest(const void* quest) {
    ASSERTMSG(quest, "questDef");
    if (!quest)
        return;
    // Remembered even if the quest has no page yet, for instance before Build, which then looks
    // the page up in the new lists.
    m_pendingQuest = quest;
    const int32_t page = GetQuestPage(quest);
    if (page != -1) {
        m_pendingPage = page;
        SetCurrentPage(page);
    }
}

// Also forgets the open marks, so the next RefreshOpenMarks chooses them from the shown and the
// active page.
void CQuestDataManager::ResetPending() {
    m_pendingPage = -1;
    m_pendingQuest = nullptr;
    m_openStories.Clear();
    m_openStorylines.Clear();
}

void CQuestDataManager::Build() {
    // Attached only on the first Build after a Release, so that rebuilding does not register the
    // bridge again. With another progress source set, the bridge is not used at all.
    if (s_progress == &s_playerProgress && !m_built)
        s_bridge.Attach();
    m_built = true;
    // Must be read before ComputeUnlockedQuests, because GetActiveQuest returns this stored value
    // from here on.
    m_activeQuest = s_progress->GetActiveQuest();
    IQuestDataContent* content = Content();
    m_storylines.clear();
    const uint32_t filter = s_progress->GetCharacterFilter();
    for (uint32_t i = 0, n = content->GetStorylineCount(); i < n; ++i) {
        const void* storyline = content->GetStoryline(i);
        const void* story = storyline ? content->GetStory(storyline) : nullptr;
        if (!story)
            continue;
        const uint32_t value = content->GetFilter(storyline);
        // A filter above 4 admits every character; a value from 0 to 4 must equal the character's
        // own.
        if (value > 4 || value == filter)
            m_storylines.push_back(Entry{content->GetStoryKey(story), storyline, nullptr, {}});
    }
    for (size_t i = 0; i < m_storylines.size(); ++i) {
        for (size_t j = i + 1; j < m_storylines.size(); ++j) {
            // An entry's link is the storyline that names it, not the one it names: if A links to
            // B, B's entry gets A. It is kept as a record and not as an index, so the sort below
            // does not disturb it.
            if (content->GetLinkedStoryline(m_storylines[i].storyline) == m_storylines[j].storyline)
                m_storylines[j].linked = m_storylines[i].storyline;
            else if (content->GetLinkedStoryline(m_storylines[j].storyline) == m_storylines[i].storyline)
                m_storylines[i].linked = m_storylines[j].storyline;
        }
    }
    // Page numbers follow from this order, so it must be settled before pages are looked up.
    // Entries equal in both story key and order stay in content order.
    std::stable_sort(m_storylines.begin(), m_storylines.end(), [content](const Entry& a, const Entry& b) {
        if (a.storyKey != b.storyKey)
            return a.storyKey < b.storyKey;
        return content->GetOrder(a.storyline) < content->GetOrder(b.storyline);
    });
    ComputeUnlockedQuests();
    int32_t page = -1;
    // The quest is preferred to the page number because its page can move when the lists change.
    // If the pending quest has no page, the pending page is not tried and the active quest's page
    // is used.
    if (m_pendingQuest)
        page = GetQuestPage(m_pendingQuest);
    else if (m_pendingPage != -1 && GetPageType(m_pendingPage) != STORY_PAGE_TYPES)
        page = m_pendingPage;
    if (page == -1)
        page = GetActiveQuestPage();
    // A page of lists built before (another character) is no page now.
    if (page == -1 && GetPageType(m_currentPage) == STORY_PAGE_TYPES)
        page = 0;
    if (page != -1)
        SetCurrentPage(page);
    // The journal opens on its page directly, so the turn that SetCurrentPage may have started is
    // cancelled.
    m_pageTurn = 0;
}

void CQuestDataManager::Release() {
    s_bridge.Detach();
    // The place is saved before the lists are cleared, as GetQuestOfPage needs them. The landing
    // page has no quest, so the next Build returns to it by its number, 0. The open marks are kept
    // as well.
    m_pendingPage = m_currentPage;
    m_pendingQuest = GetQuestOfPage(m_currentPage);
    m_storylines.clear();
    m_chapterMap.Clear();
    m_activeQuest = nullptr;
    m_built = false;
}

void CQuestDataManager::AddNotify(IQuestUiManagerNotify* notify) {
    // Adding the same listener twice has no effect, so it is called once for each event.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CQuestDataManager::OnActiveQuestChanged(const void* oldQuest) {
    if (!m_built)
        return;
    // The stored quest comes first, then the lists, then the page, as each depends on the one
    // before. Listeners are told last and see the finished state. If the new active quest has no
    // page, the shown page stays.
    m_activeQuest = s_progress->GetActiveQuest();
    ComputeUnlockedQuests();
    const int32_t page = GetActiveQuestPage();
    if (page != -1)
        SetCurrentPage(page);
    m_notify.Notify(&IQuestUiManagerNotify::OnActiveQuestChanged, oldQuest);
}

void CQuestDataManager::OnActiveQuestAdvanced(const void* quest) {
    if (!m_built || !quest)
        return;
    const int32_t index = FindStorylineIndex(Content()->GetQuestStoryline(quest));
    DATA_CHECK_VOID(index != STORY_INDEX_NULL, "story journal: the active quest's storyline is not listed");
    std::vector<const void*>& quests = m_storylines[index].unlockedQuests;
    // Appends to the existing list without walking the chain again. A quest already listed is not
    // repeated, and the limit keeps the page numbers out of the next storyline's range.
    if (quests.size() < STORY_QUESTS_MAX && std::find(quests.begin(), quests.end(), quest) == quests.end())
        quests.push_back(quest);
}

// Several storylines may share one progress record, and each of them is reported. A null record
// matches none.
void CQuestDataManager::OnProgressChanged(const void* progress) {
    for (const Entry& entry : m_storylines)
        if (progress && Content()->GetProgress(entry.storyline) == progress)
            m_notify.Notify(&IQuestUiManagerNotify::OnStorylineProgress, entry.storyline);
}

// A change of feature 8 or 9 is not passed on. Listeners are not told which feature changed, only
// that one did.
void CQuestDataManager::OnAccountFeatureChanged(uint32_t feature) {
    if (std::find(std::begin(FEATURE_IGNORED), std::end(FEATURE_IGNORED), feature) != std::end(FEATURE_IGNORED))
        return;
    m_notify.Notify(&IQuestUiManagerNotify::OnAccountFeaturesChanged);
}

}  // namespace Ui
