#pragma once
// The quest and storyline state of a player as the game server reports it:
// the completed quests, a second quest list, the storylines, the
// guest-completion availability, the active quest with what its messages
// carried, and the listeners that follow it.
//
// The active quest is chosen by the story context (SetActiveQuest); until
// one is set the active-quest messages have no target and are dropped.
// Message 396 initializes the state once and registers it with the marker
// context (through the installed IQuestMarkers) and with the character
// context; both registrations last until the state is destroyed.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CContext;
class CQuestState;

// The quest the player follows now, with the values of the server's
// active-quest messages (387, 389, 391, 400-402, 404).
class CActiveQuest {
public:
    explicit CActiveQuest(const void* questDef) : m_questDef(questDef) {}

    const void* GetQuestDef() const { return m_questDef; }
    // Set by message 389 (the server completed the active quest).
    bool IsComplete() const { return m_complete; }
    void SetComplete() { m_complete = true; }
    uint32_t GetStep() const { return m_step; }
    uint32_t GetSecondStep() const { return m_secondStep; }
    void SetStep(uint32_t step) { m_step = step; }
    void SetSecondStep(uint32_t step) { m_secondStep = step; }
    // The values of the last operation (391: value; 401: a, b; 402: a, b, c).
    void Operate(uint32_t a, uint32_t b, uint32_t c) {
        m_values[0] = a;
        m_values[1] = b;
        m_values[2] = c;
        ++m_operations;
    }
    uint32_t GetValue(unsigned index) const { return index < 3 ? m_values[index] : 0; }
    // Operations of any kind, the one without values (387) included.
    uint32_t GetOperationCount() const { return m_operations; }
    void CountOperation() { ++m_operations; }

private:
    const void* m_questDef;
    bool m_complete = false;
    uint32_t m_step = 0;
    uint32_t m_secondStep = 0;
    uint32_t m_values[3] = {};
    uint32_t m_operations = 0;
};

class IQuestNotify {
public:
    // The story context chose another active quest (null: none).
    virtual void OnActiveQuestChanged(CQuestState*, const void* previousQuestDef) { (void)previousQuestDef; }
    // Message 387.
    virtual void OnActiveQuestUpdated(CQuestState*) {}
    // Message 385 for the active quest, once the quest reports complete.
    virtual void OnActiveQuestCompleted(CQuestState*) {}
    // Message 399 or the player's removal: every listener unregisters here.
    virtual void OnQuestStateShutdown(CQuestState*) {}

protected:
    ~IQuestNotify() = default;
};

// The marker context's quest markers follow the quest states that
// registered. The default (none installed) registers nothing.
class IQuestMarkers {
public:
    virtual void AddQuestState(CQuestState* quests) = 0;
    virtual void RemoveQuestState(CQuestState* quests) = 0;

protected:
    ~IQuestMarkers() = default;
};
// Null removes the installed one.
void CharCliSetQuestMarkers(IQuestMarkers* markers);

// The quest context's operation of message 395 (a value and a byte). Until
// the quest context installs it, message 395 is read and has no effect.
using CharQuestContextOperation = void (*)(uint32_t value, uint8_t flag);
void CharCliSetQuestContextOperation(CharQuestContextOperation operation);
void CharQuestContextOperate(uint32_t value, uint8_t flag);

class CQuestState {
public:
    struct Position {
        float x, y, z;
        uint32_t section;
    };

    CQuestState() = default;
    ~CQuestState();
    CQuestState(const CQuestState&) = delete;
    CQuestState& operator=(const CQuestState&) = delete;

    // ---- Life ----
    bool IsInitialized() const { return m_initialized; }
    // Marks the state initialized and makes the registrations not made yet;
    // false when it was initialized already.
    bool Initialize(CContext* context);
    bool IsRegisteredWithMarkers() const { return m_markers != nullptr; }
    bool IsRegisteredWithContext() const { return m_context != nullptr; }
    // Tells the listeners that the state goes away (each must unregister),
    // drops the active quest and empties the quest lists; false (nothing
    // done) when it was not initialized.
    bool Shutdown();

    // ---- The active quest ----
    CActiveQuest* GetActiveQuest() const { return m_activeQuest; }
    // The story context's choice; null clears it. Listeners hear a change.
    void SetActiveQuest(const void* questDef);

    // ---- Completed quests ----
    bool IsCompleted(const void* quest) const;
    // Lists the quest; false (nothing changed) when it is listed already.
    // For the active quest the listeners hear of it.
    bool Complete(const void* quest);
    void AddCompleted(const void* quest) { m_completed.Add(quest); }
    void RemoveCompleted(const void* quest);
    void ReplaceCompleted(const void* const* quests, unsigned count) { m_completed.Assign(quests, count); }
    void ReplaceSecond(const void* const* quests, unsigned count) { m_second.Assign(quests, count); }
    void UpdateQuest(const void* quest, uint32_t value) {
        m_lastQuest = quest;
        m_lastValue = value;
    }
    void SetSections(const Position& a, const Position& b) {
        m_sections[0] = a;
        m_sections[1] = b;
    }
    // True when either value changed.
    bool SetGuestCompletion(bool available, const void* successor);
    void SetStoryline(uint32_t storylineId) { m_storyline = storylineId; }
    void AddStoryline(uint32_t storylineId);
    void RemoveStoryline(uint32_t storylineId);
    // The state's own operations (397, 403).
    void Operate(uint32_t a, uint32_t b) {
        m_operation[0] = a;
        m_operation[1] = b;
        ++m_operations;
    }

    // ---- Listeners: appended unless present ----
    void AddNotify(IQuestNotify* notify);
    void RemoveNotify(IQuestNotify* notify);
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifyList.Notify(method, this, args...);
    }

    unsigned GetCompletedCount() const { return m_completed.Count(); }
    unsigned GetSecondCount() const { return m_second.Count(); }
    bool IsGuestCompletionAvailable() const { return m_guestAvailable; }
    const void* GetSuccessor() const { return m_successor; }
    uint32_t GetStoryline() const { return m_storyline; }
    unsigned GetStorylineCount() const { return m_storylines.Count(); }
    uint32_t GetOperationCount() const { return m_operations; }

private:
    class CContextLink;

    void DropActiveQuest();

    bool m_initialized = false;
    IQuestMarkers* m_markers = nullptr;
    CContext* m_context = nullptr;
    CContextLink* m_contextLink = nullptr;
    CActiveQuest* m_activeQuest = nullptr;
    TArray<const void*> m_completed;
    TArray<const void*> m_second;
    TArray<uint32_t> m_storylines;
    const void* m_lastQuest = nullptr;
    uint32_t m_lastValue = 0;
    Position m_sections[2] = {};
    bool m_guestAvailable = false;
    const void* m_successor = nullptr;
    uint32_t m_storyline = 0;
    uint32_t m_operation[2] = {};
    uint32_t m_operations = 0;
    TTagList<IQuestNotify> m_notifyList;
};

}  // namespace CharClient
