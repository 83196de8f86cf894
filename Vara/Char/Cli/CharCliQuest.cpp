// The personal story of a player: the active quest, its goals and steps,
// the completed and storyline quests, and the markers of the active quest.

#include "Vara/Char/Cli/CharCliQuest.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Content/ContentArena.h"

namespace QS = CharQuestSchema;

namespace CharClient {

namespace {

// Tracks the player's active quest through its goals and steps, keeps the lists of completed and
// storyline quests, and shows where the quest continues. Server updates enter through CQuestMgr,
// which changes its one CQuest and notifies the listeners of the quest or of the manager; its
// const char* methods return null on success and otherwise the text of the condition that failed.
// Quest, goal and step definitions are read in place from the content, so identity is compared by
// pointer. Markers and the pointer are derived from the server's points, the active goal, the
// player's level and the steps, and are refreshed when these change. The marker service and the
// story queries are installed from outside and may be absent.
IQuestMarkers* s_questMarkers = nullptr;
CharQuestContextOperation s_questContextOperation = nullptr;
CharQuestStorylineQuery s_configuredStoryline = nullptr;
CharQuestInstanceGoalQuery s_instanceGoal = nullptr;

// Squared distance: from (0,0,0) to (3,4,0) it gives 25, not 5. Nearest-point comparisons order
// the same way without the root.
float Distance2(const QuestPoint& a, const QuestPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void CharCliSetQuestMarkers(IQuestMarkers* markers) { s_questMarkers = markers; }
IQuestMarkers* CharCliGetQuestMarkers() { return s_questMarkers; }

void CharCliSetQuestContextOperation(CharQuestContextOperation operation) { s_questContextOperation = operation; }

// Does nothing while no operation is installed.
void CharQuestContextOperate(uint32_t value, uint8_t flag) {
    if (s_questContextOperation)
        s_questContextOperation(value, flag);
}

void CharCliSetQuestConfiguredStoryline(CharQuestStorylineQuery query) { s_configuredStoryline = query; }
void CharCliSetQuestInstanceGoal(CharQuestInstanceGoalQuery query) { s_instanceGoal = query; }
const void* CharQuestConfiguredStoryline() { return s_configuredStoryline ? s_configuredStoryline() : nullptr; }

// ---- Content ----

uint32_t QuestDefGetGoalCount(const void* questDef) { return ProgressContentCount(questDef, QS::QUEST_GOAL_COUNT); }

// An index at or past the count gives null. As a faulty count reads as 0, such a quest has no
// reachable goals.
const void* QuestDefGetGoal(const void* questDef, uint32_t index) {
    return index < QuestDefGetGoalCount(questDef) ? ProgressContentElement(questDef, QS::QUEST_GOALS, index, QS::GOAL_BYTES)
                                                  : nullptr;
}

// Searches by the goal's id, which is unrelated to its index; the first match wins and null means
// that the quest has no such goal.
const void* QuestDefFindGoal(const void* questDef, uint32_t goalId) {
    for (uint32_t i = 0, count = QuestDefGetGoalCount(questDef); i < count; ++i) {
        const void* goal = QuestDefGetGoal(questDef, i);
        if (goal && QuestGoalGetId(goal) == goalId)
            return goal;
    }
    return nullptr;
}

const void* QuestDefGetStoryline(const void* questDef) {
    return ProgressContentSlot(questDef, QS::QUEST_STORYLINE, QS::STORYLINE_BYTES);
}
uint32_t QuestDefGetLevel(const void* questDef) { return ProgressContentU32(questDef, QS::QUEST_LEVEL); }
uint32_t QuestGoalGetId(const void* goal) { return ProgressContentU32(goal, QS::GOAL_ID); }
uint32_t QuestGoalGetMap(const void* goal) { return ProgressContentU32(goal, QS::GOAL_MAP); }
uint32_t QuestGoalGetStepCount(const void* goal) { return ProgressContentCount(goal, QS::GOAL_STEP_COUNT); }

const void* QuestGoalGetStep(const void* goal, uint32_t index) {
    return index < QuestGoalGetStepCount(goal) ? ProgressContentElement(goal, QS::GOAL_STEPS, index, QS::STEP_BYTES)
                                               : nullptr;
}

uint32_t QuestStepGetId(const void* step) { return ProgressContentU32(step, QS::STEP_ID); }
uint32_t QuestStepGetFlags(const void* step) { return ProgressContentU32(step, QS::STEP_FLAGS); }

// The step must not be null, unlike for the getters above, because the bytes are read directly.
// They are copied since content data need not be aligned for a Guid.
Guid QuestStepGetGuid(const void* step) {
    Guid guid = {};
    std::memcpy(&guid, static_cast<const uint8_t*>(step) + QS::STEP_GUID, sizeof guid);
    return guid;
}

// A point is invalid only when all three coordinates are QUEST_POINT_FAR and the section is 0. One
// ordinary coordinate, or a nonzero section alone, makes it valid.
bool QuestPointIsValid(const QuestPoint& point) {
    return point.x != QUEST_POINT_FAR || point.y != QUEST_POINT_FAR || point.z != QUEST_POINT_FAR || point.section != 0;
}

// Combines the content's fixed flag with the live ones. A marked step therefore counts as hidden
// too, even after RevealStep has cleared FLAG_HIDDEN.
bool CQuestStep::IsHidden() const {
    return (QuestStepGetFlags(step) & QS::STEP_FLAG_ALWAYS_HIDDEN) || (flags & (FLAG_MARKED | FLAG_HIDDEN));
}

// ---- The quest ----

CQuest::CQuest(CQuestMgr* owner, const void* questDef, uint8_t status)
    : m_owner(owner), m_questDef(questDef), m_status(status) {}

// Listeners must unregister during OnQuestDestroyed; the assert catches one that would keep a
// pointer to the freed quest.
CQuest::~CQuest() {
    Notify(&IQuestNotify::OnQuestDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

// Uses the goals' content order: whichever of the asked goal and the active goal is met first
// decides. With goals 0 to 3 and goal 2 active, goals 0 and 1 read complete and goal 3 does not.
// The active goal itself is complete only with the quest, and a goal of another quest is not found
// ahead of the active one.
bool CQuest::IsGoalComplete(const void* goal) const {
    if (goal == m_activeGoal)
        return IsComplete();
    for (uint32_t i = 0, count = QuestDefGetGoalCount(m_questDef); i < count; ++i) {
        const void* entry = QuestDefGetGoal(m_questDef, i);
        if (entry == goal)
            return true;
        if (entry == m_activeGoal)
            return false;
    }
    return false;
}

bool CQuest::IsFinalGoalActive() const {
    const uint32_t count = QuestDefGetGoalCount(m_questDef);
    // The count is tested before count - 1, since an unsigned 0 would wrap to a huge index.
    return m_activeGoal && count && QuestDefGetGoal(m_questDef, count - 1) == m_activeGoal;
}

// Null and a listener already registered are ignored, so a caller may register repeatedly and is
// still told once.
void CQuest::RegisterNotify(IQuestNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

bool CQuest::SendGuestCompletionAnswer(uint8_t answer) {
    if (!CanSendGuestCompletionAnswer())
        return CharRequestRefuse(132, "m_guestCompletionIsAvailable");
    return CharRequestSend(CharMsgCli132{132, answer});
}

// Refused until the quest is complete. The choice goes to the server only; nothing in the quest
// changes here.
bool CQuest::ChooseReward(uint32_t itemDataId) {
    if (!CanChooseReward())
        return CharRequestRefuse(130, "IsComplete()");
    // A quest that offers no reward answers with none.
    const uint32_t id = ProgressContentCount(m_questDef, QS::QUEST_REWARD_COUNT) ? itemDataId : 0;
    return CharRequestSend(CharMsgCli130{130, id});
}

// The result points into m_steps, so it must not be used after the steps are freed or the array
// grows.
CQuestStep* CQuest::FindStep(uint32_t stepId) {
    for (CQuestStep& step : m_steps) {
        if (QuestStepGetId(step.step) == stepId)
            return &step;
    }
    return nullptr;
}

void CQuest::CompleteGoal() {
    m_previousGoal = m_activeGoal;
    const uint32_t count = QuestDefGetGoalCount(m_questDef);
    // Worked out before m_activeGoal is cleared, because the comparison needs the goal that is
    // ending.
    const bool last = count && QuestDefGetGoal(m_questDef, count - 1) == m_activeGoal;
    m_activeGoal = nullptr;
    // Every CQuestStep of the ending goal goes here; pointers obtained from FindStep are dead
    // afterwards.
    FreeSteps();
    if (!last)
        return;  // the server names the next goal
    CompleteQuest();
    Notify(&IQuestNotify::OnActiveGoalChanged, m_previousGoal);
}

// Marks the status and drops the goal and its steps before notifying, so listeners of
// OnQuestCompleted see a quest without an active goal.
void CQuest::CompleteQuest() {
    m_status |= 0x1;
    m_previousGoal = m_activeGoal;
    m_activeGoal = nullptr;
    FreeSteps();
    Notify(&IQuestNotify::OnQuestCompleted);
}

// ---- The manager ----

CQuestMgr::CQuestMgr(CPlayer* player) : m_player(player) {}

CQuestMgr::~CQuestMgr() {
    // An initialized manager ends through Reset, which tells the listeners, destroys the quest and
    // removes the markers. The steps below then find nothing left and matter for the uninitialized
    // case.
    if (m_initialized)
        Reset();
    else if (!m_notifier.IsEmpty())
        // A manager whose quests never came goes all the same: its
        // listeners let go of it as after a reset.
        Notify(&IQuestMgrNotify::OnQuestMgrReset);
    DestroyActiveQuest();
    // The core stats belong to the character and can outlive this manager, so they must not keep
    // it as a listener.
    UnregisterCoreStats();
    if (m_pointerShown && s_questMarkers)
        s_questMarkers->SetQuestPointer(nullptr);
}

// Returns the first listed quest of the storyline. SetStorylineQuest replaces matching entries,
// while AppendStorylineQuests adds without checking.
const void* CQuestMgr::GetStorylineQuest(const void* storyline) const {
    for (const void* quest : m_storylineQuests) {
        if (QuestDefGetStoryline(quest) == storyline)
            return quest;
    }
    return nullptr;
}

// The position in the completed list, from 0: the third entry gives 2. RecordCompletedQuest uses
// -1, not present, as its duplicate test.
int CQuestMgr::GetCompletionOrder(const void* questDef) const {
    for (unsigned i = 0; i < m_completed.Count(); ++i) {
        if (m_completed[i] == questDef)
            return static_cast<int>(i);
    }
    return -1;
}

// Reads as 0 while the player has no owned character or its core stats are not there, so a level
// requirement above 0 fails until they arrive.
uint32_t CQuestMgr::GetLevel() const {
    const CCharacter* character = m_player->GetCharOwned();
    const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats ? stats->GetLevel() : 0;
}

bool CQuestMgr::IsQuestLevelMet(const void* questDef) const { return GetLevel() >= QuestDefGetLevel(questDef); }

// A storyline without a completion record, or whose progress the player's manager does not hold,
// counts as not complete.
bool CQuestMgr::IsStorylineComplete(const void* storyline) const {
    const void* completion = ProgressContentSlot(storyline, QS::STORYLINE_COMPLETION);
    const CProgress* progress = completion ? m_player->GetProgressMgr().FindByDef(completion) : nullptr;
    return progress && progress->IsComplete();
}

// All conditions must hold: the minimum level, the race, a completed prerequisite where one is
// named, and the storyline not yet complete. With a minimum level of 10 and no character, the
// level reads 0 and the answer is false.
bool CQuestMgr::IsStorylineAvailable(const void* storyline) const {
    if (!storyline || GetLevel() < ProgressContentU32(storyline, QS::STORYLINE_MIN_LEVEL))
        return false;
    const uint32_t race = ProgressContentU32(storyline, QS::STORYLINE_RACE);
    // Values below STORYLINE_RACE_ANY name one race; the rest admit all of them. A named race
    // cannot be confirmed without core stats, so that case is refused.
    if (race < QS::STORYLINE_RACE_ANY) {
        const CCharacter* character = m_player->GetCharOwned();
        const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        if (!stats || stats->GetRace() != race)
            return false;
    }
    if (const void* prereq = ProgressContentSlot(storyline, QS::STORYLINE_PREREQ)) {
        const CProgress* progress = m_player->GetProgressMgr().FindByDef(prereq);
        if (!progress || !progress->IsComplete())
            return false;
    }
    return !IsStorylineComplete(storyline);
}

// Needs an active quest whose storyline both carries the marker flag and is already complete.
bool CQuestMgr::ShowsStorylineQuestMarkers() const {
    const void* storyline = m_activeQuest ? QuestDefGetStoryline(m_activeQuest->GetQuestDef()) : nullptr;
    return storyline && (ProgressContentU32(storyline, QS::STORYLINE_FLAGS) & QS::STORYLINE_FLAG_MARKERS) &&
           IsStorylineComplete(storyline);
}

// A null record is sent as id 0.
bool CQuestMgr::SendStoryChoice(const void* record, uint8_t option) {
    return CharRequestSend(CharMsgCli128{128, record ? ProgressContentId(record) : 0, option});
}

bool CQuestMgr::SendStoryRequest() { return CharRequestSend(CharMsgCli131{131}); }

void CQuestMgr::RegisterNotify(IQuestMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// Each content step of each goal of the quest.
template <class F>
static void ForEachQuestStep(const void* questDef, F visit) {
    // A goal that cannot be read has a step count of 0, so it is passed over without a test; a
    // null step is skipped because visit reads its GUID directly.
    for (uint32_t g = 0, goals = QuestDefGetGoalCount(questDef); g < goals; ++g) {
        const void* goal = QuestDefGetGoal(questDef, g);
        for (uint32_t s = 0, steps = QuestGoalGetStepCount(goal); s < steps; ++s) {
            if (const void* step = QuestGoalGetStep(goal, s))
                visit(step);
        }
    }
}

void CQuestMgr::InsertSteps(const void* questDef) {
    // FindOrAdd keeps one entry per GUID, so inserting a quest whose steps are partly recorded by
    // CompleteStep makes no duplicates.
    ForEachQuestStep(questDef, [this](const void* step) { m_completedSteps.FindOrAdd(QuestStepGetGuid(step)); });
}

void CQuestMgr::RemoveSteps(const void* questDef) {
    ForEachQuestStep(questDef, [this](const void* step) { m_completedSteps.Remove(QuestStepGetGuid(step)); });
}

void CQuestMgr::ClearCompletedSteps() {
    m_completedSteps.Free();
    m_completedSteps.Reserve(8);
}

void CQuestMgr::DestroyActiveQuest() {
    // The member is cleared first because the quest's destructor notifies listeners, which must
    // not reach a half-destroyed quest through the manager.
    CQuest* quest = m_activeQuest;
    m_activeQuest = nullptr;
    if (quest)
        MemDelete(quest);
}

// Refuses the active quest while it is not complete; another quest is recorded without that test.
// A quest already listed keeps its place and its steps are not inserted again, yet the active
// quest's listeners are told each time.
const char* CQuestMgr::RecordCompletedQuest(const void* questDef) {
    const bool active = m_activeQuest && m_activeQuest->GetQuestDef() == questDef;
    if (active && !m_activeQuest->IsComplete())
        return "m_activeQuest->IsComplete()";
    if (GetCompletionOrder(questDef) < 0) {
        m_completed.Add(questDef);
        InsertSteps(questDef);
    }
    if (active)
        m_activeQuest->Notify(&IQuestNotify::OnQuestCompletionRecorded);
    return nullptr;
}

const char* CQuestMgr::SetActiveQuest(const void* questDef, uint8_t status) {
    // The old quest is cleared through the full path with its own id, so the manager's listeners
    // hear of its end before it is freed.
    if (m_activeQuest)
        ClearActiveQuest(ProgressContentId(m_activeQuest->GetQuestDef()));
    // Only creates the quest. Listeners learn of it from AnnounceActiveQuest, and its goal comes
    // with SetActiveGoal.
    m_activeQuest = MemNew<CQuest>(MemCategoryGetCharClient(), this, questDef, status);
    const void* storyline = QuestDefGetStoryline(questDef);
    if (storyline != m_activeStoryline) {
        m_previousStoryline = m_activeStoryline;
        m_activeStoryline = storyline;
    }
    return nullptr;
}

const char* CQuestMgr::AnnounceActiveQuest() {
    if (!m_activeQuest)
        return "m_activeQuest";
    // Null here stands for no ending quest; ClearActiveQuest passes the quest that ends in the
    // same notification. The cast gives the argument the type CQuest* instead of that of nullptr.
    Notify(&IQuestMgrNotify::OnActiveQuestChanged, static_cast<CQuest*>(nullptr));
    // Points may have arrived before there was a quest to show them for. Markers that already
    // stand are left alone.
    if ((QuestPointIsValid(m_goalPoint) || QuestPointIsValid(m_secondPoint)) && !m_goalMarker && !m_secondMarker)
        RefreshGoalMarkers();
    return nullptr;
}

void CQuestMgr::SetPoints(const QuestPoint& goal, const QuestPoint& second) {
    m_goalPoint = goal;
    m_secondPoint = second;
    // The old markers must go first: RefreshGoalMarkers returns early while either handle is set,
    // and the new points would never be shown.
    RemoveGoalMarkers();
    RefreshGoalMarkers();
}

const char* CQuestMgr::ClearActiveQuest(uint32_t questDataId) {
    if (!m_activeQuest)
        return "m_activeQuest";
    // The id must name the active quest, so a message about some other quest cannot end this one.
    if (ProgressContentId(m_activeQuest->GetQuestDef()) != questDataId)
        return "m_activeQuest->GetQuestDef()->GetDataId() == questDataId";
    CQuest* quest = m_activeQuest;
    m_activeQuest = nullptr;
    m_activeStoryline = nullptr;
    // Sent while the quest object still exists but is no longer the active one, so listeners can
    // read the ending quest. It is freed right after and must not be kept.
    Notify(&IQuestMgrNotify::OnActiveQuestChanged, quest);
    MemDelete(quest);
    // With no active quest a pointer is no longer wanted, so this hides one that is shown.
    UpdateQuestPointer();
    return nullptr;
}

const char* CQuestMgr::SetGuestCompletion(bool available, const void* successor) {
    if (!m_activeQuest)
        return "m_activeQuest";
    CQuest& quest = *m_activeQuest;
    // A report that changes neither value is refused; a change of one is enough. With the same
    // availability but a new successor the update goes through.
    if (available == quest.m_guestAvailable && successor == quest.m_successor)
        return "(isAvailable != m_guestCompletionIsAvailable) || (successorQuestDef != m_guestCompletionSuccessorQuestDef)";
    const bool previousAvailable = quest.m_guestAvailable;
    const void* previousSuccessor = quest.m_successor;
    quest.m_guestAvailable = available;
    quest.m_successor = successor;
    quest.Notify(&IQuestNotify::OnGuestCompletionChanged, previousAvailable, previousSuccessor);
    return nullptr;
}

// Ends the active goal if there is one, then makes the named goal active and builds its live
// steps. All refusals come before any change, so a refused call leaves the quest as it was.
const char* CQuestMgr::SetActiveGoal(uint32_t goalId) {
    if (!m_activeQuest)
        return "m_activeQuest";
    CQuest& quest = *m_activeQuest;
    if (quest.IsComplete())
        return "!IsComplete()";
    const void* goal = QuestDefFindGoal(quest.m_questDef, goalId);
    if (!goal)
        return "goal";
    // The goal that is active ends first; when it was the last one the quest
    // is complete and cannot take another.
    if (quest.m_activeGoal) {
        const uint32_t count = QuestDefGetGoalCount(quest.m_questDef);
        if (QuestDefGetGoal(quest.m_questDef, count - 1) == quest.m_activeGoal)
            return "!IsComplete()";
        quest.CompleteGoal();
    }
    quest.m_activeGoal = goal;
    for (uint32_t i = 0, steps = QuestGoalGetStepCount(goal); i < steps; ++i) {
        // Only the hidden bit is taken over from the content's flags, so a step starts neither
        // completed nor marked. Its objective id starts at 0, which SetStepObjective requires.
        if (const void* step = QuestGoalGetStep(goal, i))
            quest.m_steps.Add(CQuestStep{step, static_cast<uint8_t>(QuestStepGetFlags(step) & CQuestStep::FLAG_HIDDEN), 0});
    }
    // Setting the same goal again rebuilds its steps without telling the listeners. Going from
    // goal A to goal B reports A as the previous one.
    if (quest.m_previousGoal != goal)
        quest.Notify(&IQuestNotify::OnActiveGoalChanged, quest.m_previousGoal);
    RefreshGoalMarkers();
    return nullptr;
}

// Begins a new completed list: it empties the quests and step GUIDs that AppendCompletedQuests
// then fills, possibly over several calls.
void CQuestMgr::StartCompletedList(const void* storyline) {
    m_previousStoryline = storyline;
    m_completed.Clear();
    ClearCompletedSteps();
}

// Adds in the order given, which GetCompletionOrder reports, and does not look for duplicates; the
// list must have been started empty.
void CQuestMgr::AppendCompletedQuests(const void* const* quests, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        m_completed.Add(quests[i]);
        InsertSteps(quests[i]);
    }
}

void CQuestMgr::AppendStorylineQuests(const void* const* quests, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        m_storylineQuests.Add(quests[i]);
}

void CQuestMgr::Initialize() {
    // Later calls do nothing, so the player's listeners are told once until Reset allows it again.
    if (m_initialized)
        return;
    m_initialized = true;
    m_player->Notify(&IPlayerNotify::OnQuestStateChanged);
}

// Keeps one current quest per storyline, or per group when the storyline belongs to one: a quest
// from storyline B replaces that of storyline A if both name the same group. Without a match the
// quest is added.
const char* CQuestMgr::SetStorylineQuest(const void* questDef) {
    const void* storyline = QuestDefGetStoryline(questDef);
    if (!storyline)
        return "storylineDef";
    const void* group = ProgressContentSlot(storyline, QS::STORYLINE_GROUP);
    for (const void*& entry : m_storylineQuests) {
        const void* entryStoryline = QuestDefGetStoryline(entry);
        const bool match = group ? entryStoryline && ProgressContentSlot(entryStoryline, QS::STORYLINE_GROUP) == group
                                 : entryStoryline == storyline;
        if (match) {
            entry = questDef;
            return nullptr;
        }
    }
    m_storylineQuests.Add(questDef);
    return nullptr;
}

const char* CQuestMgr::Reset() {
    if (!m_initialized)
        return "m_flags.TestBit(BIT_INITIALIZED)";
    // Listeners must unregister in this call, which comes while the active quest and the lists can
    // still be read.
    Notify(&IQuestMgrNotify::OnQuestMgrReset);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    DestroyActiveQuest();
    m_activeStoryline = nullptr;
    m_previousStoryline = nullptr;
    m_completed.Clear();
    ClearCompletedSteps();
    m_initialized = false;
    RemoveGoalMarkers();
    return nullptr;
}

const char* CQuestMgr::CompleteStep(uint32_t stepId) {
    if (!m_activeQuest)
        return "m_activeQuest";
    CQuest& quest = *m_activeQuest;
    if (quest.IsComplete())
        return "!IsComplete()";
    if (!quest.m_activeGoal)
        return "m_activeGoal";
    CQuestStep* found = quest.FindStep(stepId);
    if (!found)
        return "questStep";
    // Set before the loop below, which counts this step along with the others.
    found->flags |= CQuestStep::FLAG_COMPLETED;
    // The content pointer, GUID and flag are copied out because CompleteGoal frees the live steps,
    // and found with them, before they are used.
    const void* step = found->step;
    const Guid guid = QuestStepGetGuid(step);
    const bool ownLocation = QuestStepGetFlags(step) & QS::STEP_FLAG_OWN_LOCATION;
    bool goalDone = true;
    for (const CQuestStep& entry : quest.m_steps) {
        // One completed step with this flag ends the goal whatever the others say; otherwise all
        // must be completed. With steps 1 and 3 completed and step 2 open, the goal is done only
        // if 1 or 3 carries the flag. The loop runs on after an open step because a later one may
        // still decide.
        if (entry.IsCompleted() && (QuestStepGetFlags(entry.step) & QS::STEP_FLAG_COMPLETES_GOAL)) {
            goalDone = true;
            break;
        }
        goalDone = goalDone && entry.IsCompleted();
    }
    if (goalDone)
        quest.CompleteGoal();  // frees the steps
    quest.Notify(&IQuestNotify::OnStepCompleted, step);
    // The listeners may have changed the active quest, so the pointers are compared before quest
    // is read again. A goal that has just ended also stops here, without adding the GUID.
    if (m_activeQuest != &quest || quest.IsComplete() || !quest.m_activeGoal)
        return nullptr;
    m_completedSteps.FindOrAdd(guid);
    // While open, a visible step with its own place keeps the goal markers away; now that it is
    // completed they may return.
    if (ownLocation)
        RefreshGoalMarkers();
    return nullptr;
}

const char* CQuestMgr::SetStepMarked(uint32_t stepId, bool on) {
    if (!m_activeQuest || !m_activeQuest->m_activeGoal)
        return "m_activeGoal";
    CQuestStep* step = m_activeQuest->FindStep(stepId);
    if (!step)
        return "currStep != termStep";
    // Marking also makes the step read as hidden, see CQuestStep::IsHidden, which is why listeners
    // are told of a step change.
    step->flags = on ? step->flags | CQuestStep::FLAG_MARKED : step->flags & ~CQuestStep::FLAG_MARKED;
    m_activeQuest->Notify(&IQuestNotify::OnStepChanged, step->step);
    return nullptr;
}

const char* CQuestMgr::SetStepState(uint32_t stepId, uint8_t flags, uint32_t objectiveId) {
    if (!m_activeQuest || m_activeQuest->IsComplete() || !m_activeQuest->m_activeGoal)
        return "m_activeGoal";
    CQuestStep* step = m_activeQuest->FindStep(stepId);
    if (!step)
        return "currStep != termStep";
    // Replaces all live flags at once, including completed and marked, and overwrites an objective
    // id already set. No listener is told and no goal is completed here.
    step->flags = flags;
    step->objectiveId = objectiveId;
    return nullptr;
}

const char* CQuestMgr::SetStepObjective(uint32_t stepId, uint32_t objectiveId) {
    if (!m_activeQuest || !m_activeQuest->m_activeGoal)
        return "m_activeGoal";
    CQuestStep* step = m_activeQuest->FindStep(stepId);
    if (!step)
        return "currStep != termStep";
    // An objective id can be given once per step through this path; a second one is refused, even
    // if it is equal.
    if (step->objectiveId)
        return "!(*currStep)->m_objectiveId";
    step->objectiveId = objectiveId;
    return nullptr;
}

const char* CQuestMgr::RevealStep(uint32_t stepId) {
    if (!m_activeQuest)
        return "m_activeQuest";
    CQuestStep* step = m_activeQuest->FindStep(stepId);
    if (!step)
        return "currStep != termStep";
    step->flags &= ~CQuestStep::FLAG_HIDDEN;
    const void* content = step->step;
    m_activeQuest->Notify(&IQuestNotify::OnStepRevealed, content);
    // Clearing the flag may not be enough: a marked step, or one the content hides for good, stays
    // hidden and gets only the reveal notification.
    if (!step->IsHidden())
        m_activeQuest->Notify(&IQuestNotify::OnStepChanged, content);
    // A step that shows its own place takes over from the goal markers.
    if (QuestStepGetFlags(content) & QS::STEP_FLAG_OWN_LOCATION)
        RemoveGoalMarkers();
    return nullptr;
}

void CQuestMgr::SetActiveStoryline(const void* storyline, const void* configuredStoryline) {
    if (storyline == m_activeStoryline)
        return;
    const void* old = m_activeStoryline;
    // The configured storyline is never remembered as the previous one, so leaving it keeps the
    // earlier value. Leaving no storyline keeps it as well.
    if (old && old != configuredStoryline)
        m_previousStoryline = old;
    m_activeStoryline = storyline;
    Notify(&IQuestMgrNotify::OnActiveStorylineChanged, old);
}

void CQuestMgr::FinishStoryline(const void* storyline) {
    for (unsigned i = 0; i < m_storylineQuests.Count(); ++i) {
        if (QuestDefGetStoryline(m_storylineQuests[i]) == storyline) {
            // The last entry fills the gap, so [A, B, C] without A becomes [C, B]. The order of
            // this list carries no meaning for its lookup by storyline.
            m_storylineQuests[i] = m_storylineQuests.Top();
            m_storylineQuests.Pop();
            break;
        }
    }
    // A storyline that shows its markers points at what comes next until
    // the player has met the progress that says the story goes on.
    if (ProgressContentU32(storyline, QS::STORYLINE_FLAGS) & QS::STORYLINE_FLAG_MARKERS) {
        Guid guid;
        GuidFromStr(QS::STORY_END_PROGRESS_GUID, &guid);
        const void* record = ProgressContentFindByGuid(guid, CharProgressSchema::CONTENT_TYPE_PROGRESS);
        const CProgress* progress = record ? m_player->GetProgressMgr().FindByDef(record) : nullptr;
        // Progress that the server has not reported counts as not met, so the hint is shown then
        // as well.
        if (!progress || !progress->IsComplete()) {
            const void* group = ProgressContentSlot(storyline, QS::STORYLINE_GROUP, QS::STORYLINE_GROUP_BYTES);
            // A storyline without a readable group has group flags of 0 and so takes the second
            // hint.
            const bool first = ProgressContentU32(group, QS::STORYLINE_GROUP_FLAGS) & QS::STORYLINE_GROUP_FLAG_FIRST_HINT;
            GuidFromStr(QS::STORY_END_HINT_GUIDS[first ? 0 : 1], &guid);
            CharShowContentHint(guid, false);
        }
    }
    Notify(&IQuestMgrNotify::OnStorylineFinished, storyline);
}

void CQuestMgr::ResetStoryline(const void* storyline) {
    for (unsigned i = 0; i < m_storylineQuests.Count(); ++i) {
        if (QuestDefGetStoryline(m_storylineQuests[i]) == storyline) {
            m_storylineQuests[i] = m_storylineQuests.Top();
            m_storylineQuests.Pop();
            break;
        }
    }
    // Runs from the end so that filling a gap with the last entry is harmless: that entry has been
    // looked at already. Of four entries, removing index 1 moves index 3 there, and the loop goes
    // on at index 0.
    for (unsigned i = m_completed.Count(); i-- > 0;) {
        const void* quest = m_completed[i];
        if (QuestDefGetStoryline(quest) != storyline)
            continue;
        // The step GUIDs go together with the quest, so a storyline played again does not find
        // them completed.
        RemoveSteps(quest);
        m_completed[i] = m_completed.Top();
        m_completed.Pop();
    }
    Notify(&IQuestMgrNotify::OnStorylineReset, storyline);
}

// ---- Markers ----

void CQuestMgr::UnregisterCoreStats() {
    // m_coreStats is set exactly while this manager is registered there, so calling this again is
    // harmless.
    if (m_coreStats) {
        m_coreStats->UnregisterNotify(this);
        m_coreStats = nullptr;
    }
}

// Registered only while the active quest's level is not met; the refresh unregisters once it is.
void CQuestMgr::OnLevelChanged(CCharacter*, uint32_t) { RefreshGoalMarkers(); }

// The stats are going away, so the pointer to them must not be kept.
void CQuestMgr::OnCoreStatsUnreport(CCharacter*) { UnregisterCoreStats(); }

void CQuestMgr::OnCharacterDataComplete() {
    // Acts only when an earlier refresh found no core stats, and once for each such wait.
    if (!m_waitsForCharacter)
        return;
    m_waitsForCharacter = false;
    RefreshGoalMarkers();
}

// Updates the pointer, then puts up the markers for the valid points when nothing stands against
// it. Where the obstacle is a missing character or too low a level, it arranges to be called
// again. True means that markers stand or were requested now.
bool CQuestMgr::RefreshGoalMarkers() {
    UpdateQuestPointer();
    if (!QuestPointIsValid(m_goalPoint) && !QuestPointIsValid(m_secondPoint))
        return false;
    // Standing markers are kept as they are; a caller with new points must remove them first.
    if (m_goalMarker || m_secondMarker)
        return true;
    if (!m_activeQuest || !m_activeQuest->GetActiveGoal())
        return false;
    CCharacter* character = m_player->GetCharOwned();
    CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!stats) {
        m_waitsForCharacter = true;
        return false;
    }
    if (!IsQuestLevelMet(m_activeQuest->GetQuestDef())) {
        // Registers once, however often a refresh fails on the level; OnLevelChanged then tries
        // again.
        if (!m_coreStats) {
            m_coreStats = stats;
            stats->RegisterNotify(this);
        }
        return false;
    }
    UnregisterCoreStats();
    for (unsigned i = 0; i < m_activeQuest->GetStepCount(); ++i) {
        const CQuestStep& step = m_activeQuest->GetStep(i);
        // Tests FLAG_HIDDEN alone instead of IsHidden, so an open step that is marked still
        // withholds the goal markers if it shows its own place.
        if (!step.IsCompleted() && !(step.flags & CQuestStep::FLAG_HIDDEN) &&
            (QuestStepGetFlags(step.step) & QS::STEP_FLAG_OWN_LOCATION))
            return false;  // that step shows its own place
    }
    if (!s_questMarkers)
        return false;
    const void* questDef = m_activeQuest->GetQuestDef();
    // Either point may be missing and then gets no marker. Only the goal marker can be told that
    // the pointer is wanted; the second point's always gets false.
    if (QuestPointIsValid(m_goalPoint))
        m_goalMarker = s_questMarkers->AddQuestMarker(QuestMarkerKind::Goal, m_goalPoint, questDef, IsQuestPointerWanted());
    if (QuestPointIsValid(m_secondPoint))
        m_secondMarker = s_questMarkers->AddQuestMarker(QuestMarkerKind::SecondPoint, m_secondPoint, questDef, false);
    return true;
}

void CQuestMgr::RemoveGoalMarkers() {
    if (s_questMarkers) {
        if (m_pointerShown)
            s_questMarkers->SetQuestPointer(nullptr);
        if (m_goalMarker)
            s_questMarkers->RemoveQuestMarker(m_goalMarker);
        if (m_secondMarker)
            s_questMarkers->RemoveQuestMarker(m_secondMarker);
    }
    // Cleared even without a marker service, so that a later refresh starts afresh.
    m_pointerShown = false;
    m_goalMarker = m_secondMarker = 0;
}

// Needs an active goal and a sufficient level. After that, a goal point together with a second
// point is the one combination that refuses the pointer; a goal point alone, a second point alone
// or neither allows it.
bool CQuestMgr::IsQuestPointerWanted() const {
    if (!m_activeQuest || !m_activeQuest->GetActiveGoal() || !IsQuestLevelMet(m_activeQuest->GetQuestDef()))
        return false;
    // Without a goal point the pointer follows the tracked markers; with one
    // it shows only while there is no second point.
    return !QuestPointIsValid(m_goalPoint) || !QuestPointIsValid(m_secondPoint);
}

void CQuestMgr::UpdateQuestPointer() {
    const QuestPoint location = GetQuestLocation();
    const bool show = IsQuestPointerWanted() && QuestPointIsValid(location);
    // The service is called with null only if a pointer was shown, so repeated updates without one
    // cost no calls.
    if (s_questMarkers && (show || m_pointerShown))
        s_questMarkers->SetQuestPointer(show ? &location : nullptr);
    m_pointerShown = show && s_questMarkers;
}

// Prefers the goal point, then the second point, and otherwise takes the tracked marker nearest to
// the controlled point. firstValue receives the marker handle in the first two cases and the
// tracked marker's first value in the last. secondValue is written only when tracked markers are
// searched, and neither is written when there is no controlled point, so callers should set both
// beforehand.
QuestPoint CQuestMgr::GetQuestLocation(uint32_t* firstValue, uint32_t* secondValue) const {
    if (QuestPointIsValid(m_goalPoint) || QuestPointIsValid(m_secondPoint)) {
        if (firstValue)
            *firstValue = QuestPointIsValid(m_goalPoint) ? m_goalMarker : m_secondMarker;
        return QuestPointIsValid(m_goalPoint) ? m_goalPoint : m_secondPoint;
    }
    QuestPoint origin;
    if (!s_questMarkers || !s_questMarkers->GetControlledPoint(&origin))
        return QUEST_POINT_INVALID;
    const QuestTrackedMarker* best = nullptr;
    float bestDistance = QUEST_POINT_FAR;
    for (const QuestTrackedMarker& marker : m_trackedMarkers) {
        if (marker.kind == QUEST_MARKER_KIND_SKIPPED)
            continue;
        const float distance = Distance2(origin, marker.point);
        if (distance < bestDistance) {  // the earlier of equal distances stays
            bestDistance = distance;
            best = &marker;
        }
    }
    if (firstValue)
        *firstValue = best ? best->values[0] : 0;
    if (secondValue)
        *secondValue = best ? best->values[1] : 0;
    return best ? best->point : QUEST_POINT_INVALID;
}

void CQuestMgr::OnMarkerAdded(const QuestTrackedMarker* marker) {
    if (!marker || marker->kind != QUEST_TRACKED_MARKER_KIND)
        return;
    // Stores a copy, so the caller's record need not outlive the call.
    m_trackedMarkers.Add(*marker);
    UpdateQuestPointer();
}

void CQuestMgr::OnMarkerRemoved(const QuestTrackedMarker* marker) {
    if (!marker || marker->kind != QUEST_TRACKED_MARKER_KIND)
        return;
    for (unsigned i = 0; i < m_trackedMarkers.Count(); ++i) {
        const QuestTrackedMarker& entry = m_trackedMarkers[i];
        // A marker has no handle here, so it is recognised by its whole content. One matching
        // entry is removed per call, and two equal markers need two removals.
        if (std::memcmp(&entry, marker, sizeof entry) == 0) {
            m_trackedMarkers[i] = m_trackedMarkers.Top();
            m_trackedMarkers.Pop();
            UpdateQuestPointer();
            return;
        }
    }
}

void CQuestMgr::OnMarkerContextDestroyed() {
    // The handles are dropped without removal calls, because the context that held the markers is
    // gone.
    m_trackedMarkers.Free();
    m_goalMarker = m_secondMarker = 0;
    m_pointerShown = false;
}

// ---- The story instance and the debug lines ----

void CQuestMgr::CheckStoryInstanceGoal() const {
    // Compares the goal for which the current story instance was made with the player's own active
    // goal and adds a chat line when they differ. The line also appears without an active quest or
    // when its status flag is set; outside a story instance, or without a goal query or an answer
    // from it, nothing is said.
    QuestGoalPair pair = {};
    if (!CharWorld().IsCurrentMapStoryInstance() || !s_instanceGoal || !s_instanceGoal(&pair))
        return;
    if (m_activeQuest && !m_activeQuest->TestStatusFlag1()) {
        // The pair comes with the instance from the server.
        DATA_CHECK(pair.goalIndex < QuestDefGetGoalCount(pair.questDef), ,
                   "questGoalPair.goalIndex < questGoalPair.questDef->GetGoalCount() (%u)", pair.goalIndex);
        if (QuestDefGetGoal(pair.questDef, pair.goalIndex) == m_activeQuest->GetActiveGoal())
            return;
    }
    CharChatAddMessage(QUEST_TEXT_OTHER_INSTANCE, QUEST_CHAT_CHANNEL_INSTANCE, QUEST_CHAT_DISPLAY_INSTANCE);
}

namespace {

constexpr uint32_t QUEST_LINE_TEXT_LITERAL = 49787;
constexpr uint32_t QUEST_LINE_TEXT_NUMBER = 49780;

// An empty line is started with an encode and later pieces are appended, so callers can chain
// pieces from TextCoded{}. Null text counts as an empty string.
TextCoded QuestLineLiteral(TextCoded line, const char16_t* text) {
    const TextParam param = TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{text ? text : u""});
    return line.words ? TextAppendStrWithParams(line, QUEST_LINE_TEXT_LITERAL, {param}) : TextEncodeStrWithParams(QUEST_LINE_TEXT_LITERAL, {param});
}
TextCoded QuestLineNumber(TextCoded line, uint32_t value) {
    // Has no case for an empty line, so a literal or text must come first, as in both uses below.
    return TextAppendStrWithParams(line, QUEST_LINE_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, value)});
}
// A content text by its id; nothing for none.
TextCoded QuestLineText(TextCoded line, uint32_t textId) {
    // With id 0 the line comes back unchanged, so a missing title or name leaves a gap instead of
    // ending the output.
    if (!textId)
        return line;
    return line.words ? TextAppendStr(line, textId) : TextEncodeStr(textId);
}

// The record's internal name: its name record's text.
const char16_t* QuestInternalName(const void* record) {
    // A record without a name gives null, which QuestLineLiteral prints as nothing.
    const void* name = ProgressContentSlot(record, ContentSchema::RECORD_NAME, ContentSchema::NAME_RECORD_BYTES);
    const uint32_t text = ProgressContentU32(name, ContentSchema::NAME_TEXT);
    return text ? ContentArenaText(text) : nullptr;
}

}  // namespace

// Writes the quest to the debug chat channel: a title line, the goals before the active one, the
// active goal with its steps and, once the quest is complete, the rewards to choose from.
void CQuest::PrintDebugInfo() const {
    TextCoded line = QuestLineText(TextCoded{}, ProgressContentU32(m_questDef, QS::QUEST_TITLE));
    line = QuestLineLiteral(line, u" (Name: ");
    line = QuestLineLiteral(line, QuestInternalName(m_questDef));
    line = QuestLineNumber(QuestLineLiteral(line, u" Id: "), ProgressContentId(m_questDef));
    CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG, QuestLineLiteral(line, u")"));
    for (uint32_t i = 0, count = QuestDefGetGoalCount(m_questDef); i < count; ++i) {
        const void* goal = QuestDefGetGoal(m_questDef, i);
        // Goals are listed up to the active one. A completed quest has no active goal, so the loop
        // runs through and lists them all as completed.
        if (goal == m_activeGoal)
            break;
        CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG,
                        QuestLineText(QuestLineLiteral(TextCoded{}, u"[Goal]: (Completed) "), ProgressContentU32(goal, QS::GOAL_DONE_TEXT)));
    }
    if (m_activeGoal) {
        CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG,
                        QuestLineText(QuestLineLiteral(TextCoded{}, u"[Goal]: (Active) "), ProgressContentU32(m_activeGoal, QS::GOAL_ACTIVE_TEXT)));
        for (const CQuestStep& step : m_steps) {
            const TextCoded head = QuestLineLiteral(TextCoded{}, step.IsCompleted() ? u"  [Step]: (Completed) " : u"  [Step]: ");
            CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG, QuestLineText(head, ProgressContentU32(step.step, QS::STEP_TEXT)));
        }
    }
    if (!IsComplete())
        return;
    CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG,
                    QuestLineLiteral(TextCoded{}, u"Please choose one of the following items for your quest reward by typing "
                                         u"\" /.questcomplete #\". # is the item's data id"));
    for (uint32_t i = 0, count = ProgressContentCount(m_questDef, QS::QUEST_REWARD_COUNT); i < count; ++i) {
        const void* reward = ProgressContentElement(m_questDef, QS::QUEST_REWARDS, i, QS::REWARD_BYTES);
        // Only item rewards can be chosen by data id, so the other kinds are left out of the list.
        if (ProgressContentU32(reward, QS::REWARD_KIND) != QS::REWARD_KIND_ITEM)
            continue;
        const void* item = ProgressContentSlot(reward, QS::REWARD_ITEM, ContentSchema::ITEM_NAME_TEXT + 4);
        // Builds for instance "Data id (1234) = " and then the item's name; 1234 is the id that
        // ChooseReward takes.
        line = QuestLineLiteral(QuestLineNumber(QuestLineLiteral(TextCoded{}, u"Data id ("), ProgressContentId(item)), u") = ");
        CharChatAddText(QUEST_CHAT_CHANNEL_DEBUG, QuestLineText(line, ProgressContentU32(item, ContentSchema::ITEM_NAME_TEXT)));
    }
}

}  // namespace CharClient
