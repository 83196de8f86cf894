// The interface's use of the controlled character's skill bar.

#include "Vara/Ui/Services/Skillbar/Skillbar.h"

#include <algorithm>
#include <cmath>

#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/UiContext.h"

namespace Ui {

namespace {

// Turns a slot press into a call on the controlled character's skill bar, with a target picked
// from the installed selection. SkillbarActivateSlot takes a target by the selection's flags, may
// replace it with a candidate that SkillbarIsTargetValid accepts, writes it back to the selection
// and then presses the slot. SkillbarReleaseSlot ends the press and involves no target. The
// selection and the projection are the only state kept here; both are borrowed pointers, so
// whoever installs one must clear or replace it before it goes away.
ISkillbarSelection* s_selection = nullptr;
SkillbarProjection s_projection = nullptr;

// The interface's flags: choose targets for skills, and select a skill's
// target rather than only aim it.
constexpr unsigned UI_FLAG_AUTO_TARGET = 30;
constexpr unsigned UI_FLAG_SKILL_SELECTS = 34;

// Skill flags.
constexpr uint32_t SKILL_FLAG_NO_TARGET_NEEDED = 0x200000;
constexpr uint32_t SKILL_FLAG_NEVER_TARGETED = 0x40000000;
constexpr uint32_t SKILL_DATA_FLAG_HOVER = 0x400;

constexpr uint32_t AGENT_TYPE_ATTACK_TARGET = 11;

// Without a selection context: no selection and no flag.
struct CNoSelection final : ISkillbarSelection {};

ISkillbarSelection& Selection() {
    static CNoSelection none;
    return s_selection ? *s_selection : none;
}

bool UiFlag(unsigned flag) {
    CContext* ui = UiContextGet();
    return ui && ui->IsUiFlagSet(flag);
}

CharClient::CCharacter* Controlled() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledCharacter() : nullptr;
}

}  // namespace

// Index 0 gives slot 5, index 5 gives slot 0 and index 10 gives slot 18; index 11 is past the
// table and gives SKILLBAR_NO_SLOT.
uint32_t SkillbarKeyIndexToSlot(uint32_t keyIndex) {
    static constexpr uint32_t SLOTS[] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 18};
    return keyIndex < std::size(SLOTS) ? SLOTS[keyIndex] : SKILLBAR_NO_SLOT;
}

bool SkillbarSkillNeedsTarget(const void* skill) {
    if (!skill)
        return false;
    const uint32_t flags = CharClient::SkillGetFlags(skill);
    return CharClient::SkillGetRange(skill) > 0.0f &&
           !(flags & (CharClient::SkillFlag::GROUND_TARGETED | SKILL_FLAG_NO_TARGET_NEEDED));
}

// The tests run in a fixed order: a missing skill or controlled agent fails, a skill that needs no
// target passes even with a null agent, and only then is the agent itself judged.
bool SkillbarIsTargetValid(const CAgent* agent, uint32_t screenMode, const void* skill, uint32_t rangeMode) {
    CharClient::CCharacter* controlled = Controlled();
    if (!skill || !controlled || !controlled->GetAgent())
        return false;
    if (!SkillbarSkillNeedsTarget(skill))
        return true;
    if (!agent)
        return false;
    const uint32_t attitude = CharClientContext()->GetAttitudeToward(agent);
    if (attitude != 1 && attitude != 2)
        return false;
    // An agent that has no character passes the death test.
    if (const CharClient::CCharacter* character = CharClientContext()->CharacterGet(agent->GetAgentId());
        character && character->IsDead())
        return false;
    // Returns before the range and screen tests, so neither mode matters for this agent type.
    if (agent->GetType() == AGENT_TYPE_ATTACK_TARGET)
        return true;
    float at[3], from[3];
    CharAgentGetPosition(agent, at);
    CharAgentGetPosition(controlled->GetAgent(), from);
    // Distance runs from the controlled agent's centre to the target's edge. Centres 1000 apart
    // with a radius of 120 give 880, which a range of 900 reaches; a range of exactly 880 does
    // not, as the comparison is strict.
    const float distance =
        std::sqrt((at[0] - from[0]) * (at[0] - from[0]) + (at[1] - from[1]) * (at[1] - from[1]) +
                  (at[2] - from[2]) * (at[2] - from[2])) -
        agent->GetRadius();
    if (rangeMode == SKILLBAR_RANGE_REACH) {
        if (!(CharClient::SkillGetRange(skill) > std::max(0.0f, distance)))
            return false;
    } else if (rangeMode != SKILLBAR_RANGE_ANY) {
        return false;
    }
    float x = 0, y = 0, w = 1;
    // With nothing to project by, the three known modes pass and a larger value such as 3 fails.
    if (screenMode == SKILLBAR_SCREEN_ANY || !s_projection || !s_projection(at, &x, &y, &w))
        return screenMode <= SKILLBAR_SCREEN_CANDIDATE;
    const bool onScreen = x >= -1.0f && x < 1.0f && y >= -1.0f && y < 1.0f;
    // A chosen target may be off the screen or a little behind the view. A w of 50 passes at any x
    // and y; a w of -100 passes at x = 2 but fails at x = 0, y = 0; a w of -200 fails everywhere.
    if (screenMode == SKILLBAR_SCREEN_CHOSEN)
        return w > -200.0f && !(w < 0.0f && onScreen);
    if (screenMode == SKILLBAR_SCREEN_CANDIDATE)
        return w > 0.0f && onScreen;
    return false;
}

void SkillbarSetSelection(ISkillbarSelection* selection) { s_selection = selection; }
void SkillbarSetProjection(SkillbarProjection projection) { s_projection = projection; }

CAgent* SkillbarActivateSlot(uint32_t slot, bool skipChecks) {
    CharClient::CCharacter* character = Controlled();
    CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    if (!bar)
        return nullptr;
    ISkillbarSelection& selection = Selection();
    const uint32_t flags = selection.GetFlags();
    if (flags & SKILLBAR_SELECTION_NO_TARGET) {
        bar->PressActivationInput(slot, nullptr, false);
        return nullptr;
    }
    const bool autoTarget = UiFlag(UI_FLAG_AUTO_TARGET);
    const void* skill = bar->GetSlotSkillDef(slot);
    CAgent* target;
    if (flags & SKILLBAR_SELECTION_PREFERRED) {
        target = selection.GetPreferredSelection(autoTarget);
        // With automatic targeting off, the hovered agent is used only when it is also the locked
        // one.
        if (!target && skill && (CharClient::SkillGetFlags(skill) & SKILL_DATA_FLAG_HOVER) &&
            (autoTarget || selection.GetLockedSelection() == selection.GetHoverSelection()))
            target = selection.GetHoverSelection();
    } else {
        target = autoTarget ? selection.GetSelectionForSkill() : selection.GetLockedSelection();
    }
    if (skill) {
        if (CharClient::SkillGetFlags(skill) & SKILL_FLAG_NEVER_TARGETED) {
            target = nullptr;
        } else if (!skipChecks) {
            // A skill that needs no target counts as valid here and so starts no search. A
            // candidate must be in range and on the screen, otherwise the earlier target stays.
            if (autoTarget && !SkillbarIsTargetValid(target, SKILLBAR_SCREEN_CHOSEN, skill, SKILLBAR_RANGE_ANY) &&
                !(flags & SKILLBAR_SELECTION_PREFERRED)) {
                CAgent* candidate = selection.FindBestTarget();
                if (SkillbarIsTargetValid(candidate, SKILLBAR_SCREEN_CANDIDATE, skill, SKILLBAR_RANGE_REACH))
                    target = candidate;
            }
            // The first test is needed because SkillbarIsTargetValid accepts a null target for a
            // skill that needs none, and that null would then overwrite the selection.
            if (SkillbarSkillNeedsTarget(skill) &&
                SkillbarIsTargetValid(target, SKILLBAR_SCREEN_ANY, skill, SKILLBAR_RANGE_ANY)) {
                if (UiFlag(UI_FLAG_SKILL_SELECTS)) {
                    if (!selection.CanSelect(target))
                        target = nullptr;
                    selection.SetSelection(target);
                } else {
                    selection.SetSkillTargetSelection(target);
                }
            }
        }
    }
    // The press goes out even when target is null or failed the checks above.
    bar->PressActivationInput(slot, target, false);
    return target;
}

bool SkillbarReleaseSlot(uint32_t slot) {
    CharClient::CCharacter* character = Controlled();
    CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    if (!bar)
        return false;
    bar->ReleaseActivationInput(slot);
    return true;
}

}  // namespace Ui
