// A special event's directives over the controlled player's progress.

#include "Vara/World/SpecialEvent/SeCliDirectives.h"

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace SpecialEventClient {

namespace {

namespace DS = SeDirectiveSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

// Works out, for each directive of a set, the first step the player has not completed. The
// constructor takes the controlled player once, evaluates the directives and then listens to the
// player and its progress manager. Later completions, enabling and ReevaluateAll run Evaluate
// again and report changes to the list's own listeners. Leave ends the link, after which
// evaluation finds no step.
CharClient::CPlayer* ControlledPlayer() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

// The progress definition that completes a step's record.
uint32_t StepProgressId(const void* step) { return ProgressContentU32(step, DS::STEP_PROGRESS_ID); }

}  // namespace

CDirectiveList::CDirectiveList(const void* set) : m_set(set) {
    uint32_t count = ProgressContentCount(set, DS::SET_DIRECTIVE_COUNT);
    // An oversized set is cut, not refused. The limit matters because a directive's index is also
    // its bit in 32-bit masks, and shifting by 32 or more is undefined.
    if (!DATA_CHECK_OK(count <= DIRECTIVES_MAX, "count <= 32 (a directive set of %u)", count))
        count = DIRECTIVES_MAX;
    m_player = ControlledPlayer();
    for (uint32_t i = 0; i < count; ++i) {
        CDirective directive(ProgressContentElement(set, DS::SET_DIRECTIVES, i, DS::DEF_BYTES));
        Evaluate(directive);
        m_directives.Add(directive);
    }
    // Registered only after all directives are in place. Without a controlled player, the list
    // hears of no progress.
    if (m_player) {
        m_player->AddNotify(this);
        m_player->GetProgressMgr().AddNotify(this);
    }
}

CDirectiveList::~CDirectiveList() { Leave(); }

// Clearing m_player makes a second call harmless: when the player is deleted first, the destructor
// no longer touches it. The manager is reached through the player, so both removals must come
// before that.
void CDirectiveList::Leave() {
    if (!m_player)
        return;
    m_player->GetProgressMgr().RemoveNotify(this);
    m_player->RemoveNotify(this);
    m_player = nullptr;
}

// Without a player there is no progress to read: the directive has no step.
void CDirectiveList::Evaluate(CDirective& directive) {
    // Reset up front, so that each early return, and a chain with every step complete, leaves the
    // directive without a step.
    directive.m_step = nullptr;
    directive.m_stepIndex = DIRECTIVE_NO_STEP;
    if (!m_player)
        return;
    const CharClient::CProgressMgr& progress = m_player->GetProgressMgr();
    const uint32_t steps = ProgressContentCount(directive.m_def, DS::DEF_STEP_COUNT);
    for (uint32_t i = 0; i < steps; ++i) {
        const void* entry = ProgressContentElement(directive.m_def, DS::DEF_STEPS, i, DS::STEP_BYTES);
        const void* step = entry ? ProgressContentSlot(entry, DS::STEP_RECORD, DS::STEP_RECORD_BYTES) : nullptr;
        // A step without its record ends the chain: the directive is done.
        if (!step)
            return;
        const CharClient::CProgress* record = progress.Find(StepProgressId(step));
        // A missing record counts as incomplete. With step 0 complete and step 1 not, the index
        // becomes 1 and later steps are not looked at.
        if (!record || !record->IsComplete()) {
            directive.m_step = step;
            directive.m_stepIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

void CDirectiveList::SetEnabledMask(uint32_t bits) {
    // Bits past the last directive are ignored: 0x5 on three directives enables 0 and 2 and
    // disables 1. Each one that changes sends its own notice.
    for (unsigned i = 0; i < m_directives.Count(); ++i)
        SetEnabled(i, (bits >> i) & 1);
}

void CDirectiveList::SetEnabled(unsigned index, bool enabled) {
    // Covers an index out of range and a repeated state, so neither sends a notice.
    if (index >= m_directives.Count() || m_directives[index].m_enabled == enabled)
        return;
    CDirective& directive = m_directives[index];
    directive.m_enabled = enabled;
    // Disabled directives are skipped when progress changes, so the step may be out of date and is
    // found afresh before listeners hear of it.
    if (enabled)
        Evaluate(directive);
    m_notifyList.Notify(&IEventDirectiveListNotify::OnDirectiveChanged, this, index);
}

void CDirectiveList::ReevaluateAll() {
    uint32_t advanced = 0, finished = 0;
    for (unsigned i = 0; i < m_directives.Count(); ++i) {
        CDirective& directive = m_directives[i];
        if (!directive.m_enabled)
            continue;
        const int32_t before = directive.m_stepIndex;
        Evaluate(directive);
        // Only a changed index is reported: in finished if no step is left, otherwise in advanced.
        if (directive.m_stepIndex != before)
            (directive.m_stepIndex == DIRECTIVE_NO_STEP ? finished : advanced) |= 1u << i;
    }
    if (advanced || finished)
        m_notifyList.Notify(&IEventDirectiveListNotify::OnDirectivesProgressed, this, advanced, finished);
}

void CDirectiveList::OnProgressChanged(CharClient::CProgress* record) {
    // A record that is not complete cannot move a directive past its step, so it is ignored early.
    if (!record || !record->IsComplete())
        return;
    const uint32_t progressId = record->GetDefinitionId();
    uint32_t advanced = 0, finished = 0;
    for (unsigned i = 0; i < m_directives.Count(); ++i) {
        CDirective& directive = m_directives[i];
        // Only directives waiting on this very record are evaluated. A later step completed out of
        // order is picked up when Evaluate walks the chain to it.
        if (!directive.m_enabled || !directive.m_step || StepProgressId(directive.m_step) != progressId)
            continue;
        Evaluate(directive);
        (directive.m_stepIndex == DIRECTIVE_NO_STEP ? finished : advanced) |= 1u << i;
    }
    // One notice covers all directives moved by the record: if directive 0 goes on and directive 2
    // ends, advanced is 0x1 and finished 0x4.
    if (advanced || finished)
        m_notifyList.Notify(&IEventDirectiveListNotify::OnDirectivesProgressed, this, advanced, finished);
}

void CDirectiveList::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (player == m_player)
        Leave();
}

}  // namespace SpecialEventClient
