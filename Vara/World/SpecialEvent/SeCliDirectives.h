#pragma once
// A special event's directives: one per entry of the event's directive set
// (content type 146), each a chain of steps that the controlled player's
// progress manager records as complete. For every enabled directive the
// list knows the step the player is on, follows the progress manager to
// move on when that step is completed, and tells its listeners which
// directives advanced or were finished.
//
// Directive set layout (record builders and this reader share it): the
// common header, then a slot naming an array of definitions and their
// count. A definition (24 bytes) starts with a slot naming its steps and
// their count; a step (12 bytes) names its record in its second word, and
// that record names the progress definition (by data id) that completes it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace SeDirectiveSchema {
constexpr uint32_t CONTENT_TYPE_DIRECTIVE_SET = 146;
constexpr uint32_t SET_DIRECTIVES = ContentSchema::RECORD_HEADER_BYTES;  // slot: definitions
constexpr uint32_t SET_DIRECTIVE_COUNT = SET_DIRECTIVES + 4;              // u32
constexpr uint32_t SET_BYTES = SET_DIRECTIVE_COUNT + 4;
constexpr uint32_t DEF_STEPS = 0;       // slot: steps
constexpr uint32_t DEF_STEP_COUNT = 4;  // u32
constexpr uint32_t DEF_BYTES = 24;
constexpr uint32_t STEP_RECORD = 4;     // slot: the step's record
constexpr uint32_t STEP_BYTES = 12;
constexpr uint32_t STEP_PROGRESS_ID = ContentSchema::RECORD_HEADER_BYTES;  // u32 progress data id
constexpr uint32_t STEP_RECORD_BYTES = STEP_PROGRESS_ID + 4;
}  // namespace SeDirectiveSchema

namespace SpecialEventClient {

// Directive i answers to bit i of the masks; a list holds at most this many.
constexpr unsigned DIRECTIVES_MAX = 32;
constexpr int32_t DIRECTIVE_NO_STEP = -1;

class CDirectiveList;

class IEventDirectiveListNotify {
public:
    // A directive was enabled or disabled.
    virtual void OnDirectiveChanged(CDirectiveList* list, unsigned index) = 0;
    // Directives moved to a later step (advanced) or past their last one
    // (finished), bit i for directive i.
    virtual void OnDirectivesProgressed(CDirectiveList* list, uint32_t advanced, uint32_t finished) = 0;

protected:
    ~IEventDirectiveListNotify() = default;
};

class CDirective {
public:
    explicit CDirective(const void* def) : m_def(def) {}

    const void* GetDef() const { return m_def; }
    // The first step not yet complete, DIRECTIVE_NO_STEP when every step is
    // complete or the directive has none; its record, or null.
    int32_t GetStepIndex() const { return m_stepIndex; }
    const void* GetStep() const { return m_step; }
    bool IsEnabled() const { return m_enabled; }

private:
    friend class CDirectiveList;

    const void* m_def;
    const void* m_step = nullptr;
    int32_t m_stepIndex = DIRECTIVE_NO_STEP;
    bool m_enabled = false;
};

class CDirectiveList final : private CharClient::IProgressNotify, private CharClient::IPlayerNotify {
public:
    // One disabled directive per definition of the set (at most
    // DIRECTIVES_MAX; more is a content fault that keeps the first ones),
    // each placed on its step once; then the list follows the controlled
    // player, when there is one, and its progress manager.
    explicit CDirectiveList(const void* set);
    ~CDirectiveList();
    CDirectiveList(const CDirectiveList&) = delete;
    CDirectiveList& operator=(const CDirectiveList&) = delete;

    const void* GetSet() const { return m_set; }
    unsigned GetCount() const { return m_directives.Count(); }
    const CDirective& GetDirective(unsigned index) const { return m_directives[index]; }

    // Bit i enables directive i; each one whose state changes is placed on
    // its step when enabled and announced.
    void SetEnabledMask(uint32_t bits);
    // One directive; an index beyond the count or an unchanged state is
    // ignored.
    void SetEnabled(unsigned index, bool enabled);
    // Places every enabled directive on its step again; those whose step
    // changed are announced as advanced or finished.
    void ReevaluateAll();

    void AddNotify(IEventDirectiveListNotify* notify) { m_notifyList.Add(notify); }
    void RemoveNotify(IEventDirectiveListNotify* notify) { m_notifyList.Remove(notify); }

    // The player the list follows (null once it went).
    CharClient::CPlayer* GetPlayer() const { return m_player; }

private:
    void Evaluate(CDirective& directive);
    void Leave();
    void OnProgressChanged(CharClient::CProgress* record) override;
    void OnPlayerDeleted(CharClient::CPlayer* player) override;

    const void* m_set;
    TArray<CDirective> m_directives;
    CharClient::CPlayer* m_player = nullptr;
    TWorldListeners<IEventDirectiveListNotify> m_notifyList;
};

}  // namespace SpecialEventClient
