/*
 * Builds a small graph of stories, chapters, storylines and quests in memory and answers the
 * journal's questions about content and progress from it. The world owns its objects and hands out
 * raw pointers, which serve as links between them, as keys of the progress maps and, as const
 * void*, as the handles the journal passes back. Tests shape the graph with the New functions and
 * Chain, then set progress through Complete or by writing the public members. CInstalled makes one
 * world both sources for a scope and clears the shared manager at its end, so the world must
 * outlive it.
 */
#pragma once
// Storylines and quests held in memory for the story journal's tests and
// fuzz target, and the player's progress over them.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Vara/Ui/Services/QuestManager/QuestDataManager.h"

namespace questfake {

struct Story {
    uint32_t key = 0, flags = 0;
};
struct Chapter {
    int id = 0;
};
struct Storyline;
// The pointers only refer to objects the world owns, so a successor list may lead back to an
// earlier quest without any trouble at destruction.
struct Quest {
    Storyline* storyline = nullptr;
    Chapter* chapter = nullptr;
    std::vector<Quest*> next;
    uint32_t level = 0;
    uint32_t image = 0;
};
struct Storyline {
    Story* story = nullptr;
    // The default filter 5 is accepted for the default character filter 1; the list test also
    // accepts a storyline with 1 and drops one with 3.
    uint32_t filter = 5, level = 0, order = 0;
    Quest* start = nullptr;
    Storyline* link = nullptr;
    std::vector<Chapter*> chapters;
    int progress = 0;
    uint32_t image = 0;
};

class CWorld final : public Ui::IQuestDataContent, public Ui::IQuestDataProgress {
public:
    Story* NewStory(uint32_t key, uint32_t flags = 0) { return Keep(stories, Story{key, flags}); }
    // The size is read before the chapter is added, so ids count up from 0.
    Chapter* NewChapter() { return Keep(chapterList, Chapter{static_cast<int>(chapterList.size())}); }
    Storyline* NewStoryline(Story* story, uint32_t order = 0) {
        Storyline* s = Keep(storylines, Storyline{});
        s->story = story;
        s->order = order;
        return s;
    }
    Quest* NewQuest(Storyline* storyline, Chapter* chapter = nullptr, Quest* after = nullptr) {
        Quest* q = Keep(quests, Quest{storyline, chapter, {}, 0});
        // A quest made after another becomes its last successor and leaves the storyline's start
        // alone. Without a predecessor it becomes the start only if there is none yet, so a second
        // root is linked from nowhere and the caller must keep its pointer.
        if (after)
            after->next.push_back(q);
        else if (storyline && !storyline->start)
            storyline->start = q;
        return q;
    }
    // A chain of n quests from the storyline's start; the quests in order.
    std::vector<Quest*> Chain(Storyline* storyline, unsigned n, Chapter* chapter = nullptr) {
        std::vector<Quest*> chain;
        for (unsigned i = 0; i < n; ++i)
            chain.push_back(NewQuest(storyline, chapter, chain.empty() ? nullptr : chain.back()));
        return chain;
    }
    void Complete(const Quest* quest) {
        // Completing a quest again keeps its first number. The size is taken before the new key
        // goes in, so the first quest gets 0 and the second 1.
        if (!order.count(quest))
            order[quest] = static_cast<int32_t>(order.size());
    }

    // ---- content ----
    uint32_t GetStorylineCount() override { return static_cast<uint32_t>(storylines.size()); }
    const void* GetStoryline(uint32_t i) override { return i < storylines.size() ? storylines[i].get() : nullptr; }
    const void* GetStory(const void* s) override { return S(s)->story; }
    uint32_t GetStoryKey(const void* story) override { return static_cast<const Story*>(story)->key; }
    uint32_t GetStoryFlags(const void* story) override { return static_cast<const Story*>(story)->flags; }
    uint32_t GetFilter(const void* s) override { return S(s)->filter; }
    uint32_t GetLevel(const void* s) override { return S(s)->level; }
    const void* GetStartingQuest(const void* s) override { return S(s)->start; }
    const void* GetLinkedStoryline(const void* s) override { return S(s)->link; }
    uint32_t GetOrder(const void* s) override { return S(s)->order; }
    // A progress of 0 is reported as null, that is, as no progress at all; otherwise the caller
    // gets the address of the field itself.
    const void* GetProgress(const void* s) override { return S(s)->progress ? &S(s)->progress : nullptr; }
    uint32_t GetChapterCount(const void* s) override { return static_cast<uint32_t>(S(s)->chapters.size()); }
    const void* GetChapter(const void* s, uint32_t i) override {
        return i < S(s)->chapters.size() ? S(s)->chapters[i] : nullptr;
    }
    const void* GetQuestStoryline(const void* q) override { return Q(q)->storyline; }
    const void* GetQuestChapter(const void* q) override { return Q(q)->chapter; }
    uint32_t GetQuestLevel(const void* q) override { return Q(q)->level; }
    uint32_t GetStorylineImage(const void* s) override { return S(s)->image; }
    uint32_t GetQuestImage(const void* q) override { return Q(q)->image; }
    uint32_t GetSuccessorCount(const void* q) override { return static_cast<uint32_t>(Q(q)->next.size()); }
    const void* GetSuccessor(const void* q, uint32_t i) override {
        return i < Q(q)->next.size() ? Q(q)->next[i] : nullptr;
    }

    // ---- progress ----
    const void* GetActiveQuest() override { return active; }
    const void* GetStorylineCurrentQuest(const void* s) override {
        const auto found = current.find(S(s));
        return found == current.end() ? nullptr : found->second;
    }
    bool IsQuestCompleted(const void* q) override { return order.count(Q(q)) != 0; }
    // Returns -1 for a quest not completed, since 0 is the number of the first completed one.
    int32_t GetCompletionOrder(const void* q) override {
        const auto found = order.find(Q(q));
        return found == order.end() ? -1 : found->second;
    }
    bool IsStorylineCompleted(const void* s) override { return completedStorylines.count(S(s)) != 0; }
    // Storylines are available unless a test puts them in locked, so simple tests need no setup
    // for this.
    bool IsStorylineAvailable(const void* s) override { return !locked.count(S(s)); }
    uint32_t GetCharacterLevel() override { return level; }
    uint32_t GetCharacterFilter() override { return filter; }

    // Each object has its own heap block because a growing vector moves its elements. The links
    // and map keys would dangle if the objects were stored in the vectors directly.
    std::vector<std::unique_ptr<Story>> stories;
    std::vector<std::unique_ptr<Chapter>> chapterList;
    std::vector<std::unique_ptr<Storyline>> storylines;
    std::vector<std::unique_ptr<Quest>> quests;
    const Quest* active = nullptr;
    std::map<const Storyline*, const Quest*> current;
    std::map<const Quest*, int32_t> order;
    std::set<const Storyline*> completedStorylines, locked;
    uint32_t level = 80, filter = 1;

private:
    template <class T>
    static T* Keep(std::vector<std::unique_ptr<T>>& list, T value) {
        list.push_back(std::make_unique<T>(value));
        return list.back().get();
    }
    // No type check is possible on a void pointer. The result may be read only if the pointer came
    // from a world; any other address serves as a map key at most.
    static const Storyline* S(const void* s) { return static_cast<const Storyline*>(s); }
    static const Quest* Q(const void* q) { return static_cast<const Quest*>(q); }
};

// Installs the world for the scope.
struct CInstalled {
    explicit CInstalled(CWorld* world) {
        Ui::QuestDataSetContent(world);
        Ui::QuestDataSetProgress(world);
    }
    // Release runs while the world is still installed and alive. The sources are cleared
    // afterwards so that the shared manager does not keep pointers to a world about to be
    // destroyed.
    ~CInstalled() {
        Ui::QuestDataManagerGet()->Release();
        Ui::QuestDataManagerGet()->ResetPending();
        Ui::QuestDataSetContent(nullptr);
        Ui::QuestDataSetProgress(nullptr);
    }
};

}  // namespace questfake
