#pragma once
// The personal story of a player: the one active quest with its active goal
// and that goal's steps, the completed quests, the current quest of each
// storyline, the active and previous storylines, the completed steps, and
// the markers that show where the active quest continues.
//
// The server drives all of it (character messages 385-407). Each operation
// that a message calls checks what the message names against the state
// first and answers the check that failed (null when it passed), so that a
// message naming a quest, goal or step that is not the active one is
// dropped and changes nothing.
//
//   CQuestMgr& quests = player->GetQuestMgr();
//   if (const CQuest* quest = quests.GetActiveQuest()) quest->GetActiveGoal();
//
// Everything runs on the client context thread; nothing here takes locks.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentSchema.h"

// Quest (type 42) and storyline (type 51) records. The quest context reads
// the first four words after a quest's header (its child quests and its
// objective steps) and the first two after a storyline's (its first quest
// and its flags); the fields here follow them.
namespace CharQuestSchema {
constexpr uint32_t CONTENT_TYPE_QUEST = 42;
constexpr uint32_t CONTENT_TYPE_STORYLINE = 51;
constexpr uint32_t CONTENT_TYPE_STORYLINE_GROUP = 52;
constexpr uint32_t QUEST_TITLE = ContentSchema::RECORD_HEADER_BYTES + 16;  // u32 text id
constexpr uint32_t QUEST_LEVEL = QUEST_TITLE + 4;                          // u32 minimum level
constexpr uint32_t QUEST_STORYLINE = QUEST_LEVEL + 4;                      // slot: storyline record
constexpr uint32_t QUEST_GOALS = QUEST_STORYLINE + 4;                      // slot: goal entries
constexpr uint32_t QUEST_GOAL_COUNT = QUEST_GOALS + 4;                     // u32
constexpr uint32_t QUEST_REWARDS = QUEST_GOAL_COUNT + 4;                   // slot: reward entries
constexpr uint32_t QUEST_REWARD_COUNT = QUEST_REWARDS + 4;                 // u32
// What the story journal reads: the chapter the quest belongs to and its image.
constexpr uint32_t QUEST_CHAPTER = QUEST_REWARD_COUNT + 4;                 // slot: chapter record
constexpr uint32_t QUEST_IMAGE = QUEST_CHAPTER + 4;                        // u32 file id, 0 none
constexpr uint32_t QUEST_BYTES = QUEST_IMAGE + 4;
// A goal entry.
constexpr uint32_t GOAL_ID = 0;            // u32
constexpr uint32_t GOAL_MAP = 4;           // u32 map id
constexpr uint32_t GOAL_HAS_LOCATION = 8;  // u32, non-zero: the goal has a location
constexpr uint32_t GOAL_ACTIVE_TEXT = 12;  // u32 text id
constexpr uint32_t GOAL_DONE_TEXT = 16;    // u32 text id
constexpr uint32_t GOAL_STEPS = 20;        // slot: step entries
constexpr uint32_t GOAL_STEP_COUNT = 24;   // u32
constexpr uint32_t GOAL_BYTES = 28;
// A step entry.
constexpr uint32_t STEP_GUID = 0;   // 16 bytes, the key of the completed steps
constexpr uint32_t STEP_ID = 16;    // u32
constexpr uint32_t STEP_FLAGS = 20; // u32
constexpr uint32_t STEP_TEXT = 24;  // u32 text id
constexpr uint32_t STEP_BYTES = 28;
constexpr uint32_t STEP_FLAG_STARTS_HIDDEN = 0x02;
constexpr uint32_t STEP_FLAG_OWN_LOCATION = 0x04;
constexpr uint32_t STEP_FLAG_ALWAYS_HIDDEN = 0x10;
constexpr uint32_t STEP_FLAG_COMPLETES_GOAL = 0x40;
// A reward entry: kind 1 is an item.
constexpr uint32_t REWARD_KIND = 0;  // u32
constexpr uint32_t REWARD_ITEM = 4;  // slot: item record
constexpr uint32_t REWARD_BYTES = 8;
constexpr uint32_t REWARD_KIND_ITEM = 1;
// A storyline.
constexpr uint32_t STORYLINE_FLAGS = ContentSchema::RECORD_HEADER_BYTES + 4;  // u32; bit 0: story markers
constexpr uint32_t STORYLINE_MIN_LEVEL = STORYLINE_FLAGS + 4;                 // u32
constexpr uint32_t STORYLINE_RACE = STORYLINE_MIN_LEVEL + 4;                  // u32; 5 and above: any race
constexpr uint32_t STORYLINE_PREREQ = STORYLINE_RACE + 4;                     // slot: progress record
constexpr uint32_t STORYLINE_COMPLETION = STORYLINE_PREREQ + 4;               // slot: progress record
constexpr uint32_t STORYLINE_GROUP = STORYLINE_COMPLETION + 4;                // slot: storyline group
// What the story journal reads: the storyline that follows this one, the
// order within its group, its chapters (slots of chapter records) and its
// image.
constexpr uint32_t STORYLINE_LINK = STORYLINE_GROUP + 4;             // slot: storyline
constexpr uint32_t STORYLINE_ORDER = STORYLINE_LINK + 4;             // u32
constexpr uint32_t STORYLINE_CHAPTERS = STORYLINE_ORDER + 4;         // slot: chapter slots
constexpr uint32_t STORYLINE_CHAPTER_COUNT = STORYLINE_CHAPTERS + 4; // u32
constexpr uint32_t STORYLINE_IMAGE = STORYLINE_CHAPTER_COUNT + 4;    // u32 file id, 0 none
constexpr uint32_t STORYLINE_BYTES = STORYLINE_IMAGE + 4;
constexpr uint32_t STORYLINE_FLAG_MARKERS = 0x1;
constexpr uint32_t STORYLINE_RACE_ANY = 5;
// A storyline group: its flags; bit 0 picks the first of the finishing hints.
constexpr uint32_t STORYLINE_GROUP_FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t STORYLINE_GROUP_BYTES = STORYLINE_GROUP_FLAGS + 4;
constexpr uint32_t STORYLINE_GROUP_FLAG_FIRST_HINT = 0x1;
// The progress record (type 38) that, until met, has a finished storyline
// hint at what comes next, and the two hints (type 22) it may show.
constexpr const char* STORY_END_PROGRESS_GUID = "6C1F0B52-3E0A-4D7E-9A51-2B7C8E44D010";
constexpr const char* STORY_END_HINT_GUIDS[2] = {"6C1F0B52-3E0A-4D7E-9A51-2B7C8E44D011",
                                                 "6C1F0B52-3E0A-4D7E-9A51-2B7C8E44D012"};
}  // namespace CharQuestSchema

namespace CharClient {

class CContext;
class CPlayer;
class CQuest;
class CQuestMgr;

// Reading quest content. Fields outside the content read as 0 or null.
uint32_t QuestDefGetGoalCount(const void* questDef);
const void* QuestDefGetGoal(const void* questDef, uint32_t index);
const void* QuestDefFindGoal(const void* questDef, uint32_t goalId);
const void* QuestDefGetStoryline(const void* questDef);
uint32_t QuestDefGetLevel(const void* questDef);
uint32_t QuestGoalGetId(const void* goal);
uint32_t QuestGoalGetMap(const void* goal);
uint32_t QuestGoalGetStepCount(const void* goal);
const void* QuestGoalGetStep(const void* goal, uint32_t index);
uint32_t QuestStepGetId(const void* step);
uint32_t QuestStepGetFlags(const void* step);
Guid QuestStepGetGuid(const void* step);

// A world point on a map section. The invalid point is the largest finite
// float in each coordinate on section 0.
struct QuestPoint {
    float x, y, z;
    uint32_t section;
};
constexpr float QUEST_POINT_FAR = 3.4028235e38f;
constexpr QuestPoint QUEST_POINT_INVALID = {QUEST_POINT_FAR, QUEST_POINT_FAR, QUEST_POINT_FAR, 0};
bool QuestPointIsValid(const QuestPoint& point);

// The kinds of markers the quest manager places.
enum class QuestMarkerKind : uint32_t { Goal, SecondPoint };

// A marker that the marker context reports; kind 4 is a quest marker, and
// kind 27 markers are never pointed at.
struct QuestTrackedMarker {
    uint32_t kind;
    QuestPoint point;
    uint32_t values[2];
};
constexpr uint32_t QUEST_TRACKED_MARKER_KIND = 4;
constexpr uint32_t QUEST_MARKER_KIND_SKIPPED = 27;

// What the quest manager asks of the marker context and the world map,
// which belong to the world modules. Until one is installed no markers are
// placed and there is no controlled position.
class IQuestMarkers {
public:
    // A marker at the point; its handle (0: none was made).
    virtual uint32_t AddQuestMarker(QuestMarkerKind kind, const QuestPoint& point, const void* questDef, bool pointer) = 0;
    virtual void RemoveQuestMarker(uint32_t handle) = 0;
    // The controlled character's position; false without one.
    virtual bool GetControlledPoint(QuestPoint* point) const = 0;
    // The world map's quest pointer: shown at the point, or hidden.
    virtual void SetQuestPointer(const QuestPoint* point) { (void)point; }

protected:
    ~IQuestMarkers() = default;
};
// Null removes the installed one.
void CharCliSetQuestMarkers(IQuestMarkers* markers);
IQuestMarkers* CharCliGetQuestMarkers();

// The quest context's operation of message 395 (a value and a byte). Until
// the quest context installs it, message 395 is read and has no effect.
using CharQuestContextOperation = void (*)(uint32_t value, uint8_t flag);
void CharCliSetQuestContextOperation(CharQuestContextOperation operation);
void CharQuestContextOperate(uint32_t value, uint8_t flag);
// The storyline that configuration names as the default one (the world's
// configuration installs the query); replacing it as the active storyline
// keeps the previous storyline. Null without a query.
using CharQuestStorylineQuery = const void* (*)();
void CharCliSetQuestConfiguredStoryline(CharQuestStorylineQuery query);
const void* CharQuestConfiguredStoryline();

// The goal a story instance is for, as the quest context holds it: the
// quest and the index of the goal. The quest context installs the query;
// without it there is no pair.
struct QuestGoalPair {
    const void* questDef;
    uint32_t goalIndex;
};
using CharQuestInstanceGoalQuery = bool (*)(QuestGoalPair* out);
void CharCliSetQuestInstanceGoal(CharQuestInstanceGoalQuery query);
// The chat line that tells the player the story instance is not the one of
// the quest's active goal, and where it goes.
constexpr uint32_t QUEST_TEXT_OTHER_INSTANCE = 180367;
constexpr uint32_t QUEST_CHAT_CHANNEL_INSTANCE = 14;
constexpr uint32_t QUEST_CHAT_DISPLAY_INSTANCE = 9;
constexpr uint32_t QUEST_CHAT_CHANNEL_DEBUG = 12;

class IQuestNotify {
public:
    virtual void OnActiveGoalChanged(CQuest*, const void* previousGoal) { (void)previousGoal; }
    virtual void OnQuestCompletionRecorded(CQuest*) {}
    virtual void OnGuestCompletionChanged(CQuest*, bool previousAvailable, const void* previousSuccessor) {
        (void)previousAvailable, (void)previousSuccessor;
    }
    virtual void OnQuestCompleted(CQuest*) {}
    virtual void OnStepCompleted(CQuest*, const void* step) { (void)step; }
    virtual void OnStepChanged(CQuest*, const void* step) { (void)step; }
    virtual void OnStepRevealed(CQuest*, const void* step) { (void)step; }
    // The quest goes away: every listener unregisters here.
    virtual void OnQuestDestroyed(CQuest*) {}

protected:
    ~IQuestNotify() = default;
};

class IQuestMgrNotify {
public:
    virtual void OnActiveQuestChanged(CQuestMgr*, CQuest* previousQuest) { (void)previousQuest; }
    virtual void OnActiveStorylineChanged(CQuestMgr*, const void* previousStoryline) { (void)previousStoryline; }
    virtual void OnStorylineFinished(CQuestMgr*, const void* storyline) { (void)storyline; }
    virtual void OnStorylineReset(CQuestMgr*, const void* storyline) { (void)storyline; }
    // Message 399: every listener unregisters here.
    virtual void OnQuestMgrReset(CQuestMgr*) {}

protected:
    ~IQuestMgrNotify() = default;
};

// One step of the active goal.
struct CQuestStep {
    static constexpr uint8_t FLAG_COMPLETED = 0x1;
    static constexpr uint8_t FLAG_HIDDEN = 0x2;
    static constexpr uint8_t FLAG_MARKED = 0x4;

    const void* step;
    uint8_t flags;
    uint32_t objectiveId;

    bool IsCompleted() const { return flags & FLAG_COMPLETED; }
    bool IsHidden() const;
};

class CQuest {
public:
    CQuest(CQuestMgr* owner, const void* questDef, uint8_t status);
    ~CQuest();
    CQuest(const CQuest&) = delete;
    CQuest& operator=(const CQuest&) = delete;

    const void* GetGuestCompletionSuccessorQuestDef() const { return m_successor; }
    CQuestMgr* GetQuestMgr() const { return m_owner; }
    const void* GetQuestDef() const { return m_questDef; }
    const void* GetActiveGoal() const { return m_activeGoal; }
    const void* GetPreviousGoal() const { return m_previousGoal; }
    unsigned GetStepCount() const { return m_steps.Count(); }
    const CQuestStep& GetStep(unsigned index) const { return m_steps[index]; }
    bool IsComplete() const { return m_status & 0x1; }
    bool TestStatusFlag1() const { return m_status & 0x2; }
    // A goal before the active one is complete; the active goal is when the
    // quest is. False for a goal the quest lacks.
    bool IsGoalComplete(const void* goal) const;
    bool IsGuestCompletionAvailable() const { return m_guestAvailable; }
    bool IsFinalGoalActive() const;

    // Appended unless present.
    void RegisterNotify(IQuestNotify* notify);
    void UnregisterNotify(IQuestNotify* notify) { m_notifier.Remove(notify); }

    // Requests: false (nothing sent) when the quest offers no guest
    // completion, or is not complete for a reward choice.
    bool CanSendGuestCompletionAnswer() const { return m_guestAvailable; }
    bool SendGuestCompletionAnswer(uint8_t answer);
    bool CanChooseReward() const { return IsComplete(); }
    bool ChooseReward(uint32_t itemDataId);
    // The quest's title, name and id, its goals and the active goal's steps
    // and, once complete, how to choose a reward and the items to choose
    // from, as lines on the chat's debug channel.
    void PrintDebugInfo() const;

private:
    friend class CQuestMgr;

    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    CQuestStep* FindStep(uint32_t stepId);
    void FreeSteps() { m_steps.Clear(); }
    // The goal ends; after the last goal the quest completes.
    void CompleteGoal();
    void CompleteQuest();

    CQuestMgr* m_owner;
    const void* m_questDef;
    const void* m_activeGoal = nullptr;
    const void* m_previousGoal = nullptr;
    bool m_guestAvailable = false;
    const void* m_successor = nullptr;
    uint8_t m_status;
    TArray<CQuestStep> m_steps{64};
    TTagList<IQuestNotify> m_notifier;
};

class CQuestMgr final : private ICoreStatsNotify {
public:
    explicit CQuestMgr(CPlayer* player);
    ~CQuestMgr();
    CQuestMgr(const CQuestMgr&) = delete;
    CQuestMgr& operator=(const CQuestMgr&) = delete;

    CPlayer* GetPlayer() const { return m_player; }
    bool IsInitialized() const { return m_initialized; }
    CQuest* GetActiveQuest() const { return m_activeQuest; }
    const void* GetActiveStoryline() const { return m_activeStoryline; }
    const void* GetPreviousStoryline() const { return m_previousStoryline; }
    unsigned GetCompletedQuestCount() const { return m_completed.Count(); }
    const void* GetCompletedQuest(unsigned index) const { return index < m_completed.Count() ? m_completed[index] : nullptr; }
    unsigned GetStorylineQuestCount() const { return m_storylineQuests.Count(); }
    // The current quest of the storyline; null when none is listed.
    const void* GetStorylineQuest(const void* storyline) const;
    // The position in the completed list, or -1.
    int GetCompletionOrder(const void* questDef) const;
    bool IsQuestCompleted(const void* questDef) const { return GetCompletionOrder(questDef) >= 0; }
    bool IsStepCompleted(const Guid& step) const { return m_completedSteps.Lookup(step) != nullptr; }
    bool IsQuestLevelMet(const void* questDef) const;
    bool IsStorylineAvailable(const void* storyline) const;
    bool IsStorylineComplete(const void* storyline) const;
    bool ShowsStorylineQuestMarkers() const;
    bool IsQuestDone() const { return m_activeQuest && m_activeQuest->IsComplete() && !m_activeQuest->TestStatusFlag1(); }
    // In a story instance: a chat line unless the instance is for the
    // active quest's active goal.
    void CheckStoryInstanceGoal() const;

    // Where the active quest continues: the goal point, else the second
    // point, else the nearest tracked quest marker from the controlled
    // character; the invalid point when there is none.
    QuestPoint GetQuestLocation(uint32_t* firstValue = nullptr, uint32_t* secondValue = nullptr) const;
    uint32_t GetGoalMarker() const { return m_goalMarker; }
    uint32_t GetSecondMarker() const { return m_secondMarker; }
    bool IsQuestPointerShown() const { return m_pointerShown; }

    // The marker context's reports of quest markers (kind 4 only).
    void OnMarkerAdded(const QuestTrackedMarker* marker);
    void OnMarkerRemoved(const QuestTrackedMarker* marker);
    // The marker context goes away: the arrays empty, no marker is removed.
    void OnMarkerContextDestroyed();
    // The character context has the character's data: markers are tried again.
    void OnCharacterDataComplete();

    // Requests.
    bool SendStoryChoice(const void* record, uint8_t option);
    bool SendStoryRequest();

    // Appended unless present.
    void RegisterNotify(IQuestMgrNotify* notify);
    void UnregisterNotify(IQuestMgrNotify* notify) { m_notifier.Remove(notify); }

    // ---- The server's messages: the failed check, null when applied ----
    const char* RecordCompletedQuest(const void* questDef);               // 385
    const char* SetActiveQuest(const void* questDef, uint8_t status);    // 386
    const char* AnnounceActiveQuest();                                   // 387
    void SetPoints(const QuestPoint& goal, const QuestPoint& second);    // 388
    const char* ClearActiveQuest(uint32_t questDataId);                  // 389
    const char* SetGuestCompletion(bool available, const void* successor);  // 390
    const char* SetActiveGoal(uint32_t goalId);                          // 391
    void StartCompletedList(const void* storyline);                      // 392
    void AppendCompletedQuests(const void* const* quests, unsigned count);  // 393
    void AppendStorylineQuests(const void* const* quests, unsigned count);  // 394
    void Initialize();                                                   // 396
    const char* SetStorylineQuest(const void* questDef);                 // 398
    const char* Reset();                                                 // 399
    const char* CompleteStep(uint32_t stepId);                           // 400
    const char* SetStepMarked(uint32_t stepId, bool on);                 // 401
    const char* SetStepState(uint32_t stepId, uint8_t flags, uint32_t objectiveId);  // 402
    const char* SetStepObjective(uint32_t stepId, uint32_t objectiveId);  // 403
    const char* RevealStep(uint32_t stepId);                             // 404
    void SetActiveStoryline(const void* storyline, const void* configuredStoryline);  // 405
    void FinishStoryline(const void* storyline);                         // 406
    void ResetStoryline(const void* storyline);                          // 407

private:
    struct StepKey {
        Guid key;
    };

    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    void OnLevelChanged(CCharacter*, uint32_t previous) override;
    void OnCoreStatsUnreport(CCharacter*) override;
    void InsertSteps(const void* questDef);
    void RemoveSteps(const void* questDef);
    void ClearCompletedSteps();
    void DestroyActiveQuest();
    uint32_t GetLevel() const;
    bool RefreshGoalMarkers();
    void RemoveGoalMarkers();
    bool IsQuestPointerWanted() const;
    void UpdateQuestPointer();
    void UnregisterCoreStats();

    CPlayer* m_player;
    bool m_initialized = false;
    bool m_waitsForCharacter = false;
    CCoreStats* m_coreStats = nullptr;  // registered while the level is short
    CQuest* m_activeQuest = nullptr;
    const void* m_activeStoryline = nullptr;
    const void* m_previousStoryline = nullptr;
    TArray<const void*> m_storylineQuests{64};
    TArray<const void*> m_completed{64};
    THashTable<StepKey> m_completedSteps{8};
    TArray<QuestTrackedMarker> m_trackedMarkers{64};
    QuestPoint m_goalPoint = QUEST_POINT_INVALID;
    QuestPoint m_secondPoint = QUEST_POINT_INVALID;
    uint32_t m_goalMarker = 0;
    uint32_t m_secondMarker = 0;
    bool m_pointerShown = false;
    TTagList<IQuestMgrNotify> m_notifier;
};

}  // namespace CharClient
