#pragma once
// How the interface uses the controlled character's skill bar: a key index
// mapped to its slot, a slot activated on the target the selection and the
// interface's options choose (a click may swap an invalid target for the
// best candidate), a slot's key released, and whether an agent is a valid
// target for a skill (attitude, death, range, where it lies on the screen).
// No state of its own; client context thread only.

#include <cstdint>

class CAgent;

namespace Ui {

constexpr uint32_t SKILLBAR_NO_SLOT = UINT32_MAX;
// Slots of key indexes 0 to 10; SKILLBAR_NO_SLOT for any other.
uint32_t SkillbarKeyIndexToSlot(uint32_t keyIndex);

// How the screen position is judged, and whether the range must reach.
enum : uint32_t {
    SKILLBAR_SCREEN_ANY = 0,
    SKILLBAR_SCREEN_CHOSEN = 1,
    SKILLBAR_SCREEN_CANDIDATE = 2,
};
enum : uint32_t {
    SKILLBAR_RANGE_ANY = 0,
    SKILLBAR_RANGE_REACH = 1,
};

// A skill with a range that is neither ground-targeted nor flagged 0x200000.
bool SkillbarSkillNeedsTarget(const void* skill);
bool SkillbarIsTargetValid(const CAgent* agent, uint32_t screenMode, const void* skill, uint32_t rangeMode);

// The agent selection the activation asks (the selection context installs
// it; without one there is no selection and no flag).
class ISkillbarSelection {
public:
    virtual uint32_t GetFlags() { return 0; }
    virtual CAgent* GetPreferredSelection(bool autoTarget) { return (void)autoTarget, nullptr; }
    virtual CAgent* GetLockedSelection() { return nullptr; }
    virtual CAgent* GetHoverSelection() { return nullptr; }
    virtual CAgent* GetSelectionForSkill() { return nullptr; }
    virtual CAgent* FindBestTarget() { return nullptr; }
    virtual bool CanSelect(CAgent* agent) { return (void)agent, true; }
    virtual void SetSelection(CAgent* agent) { (void)agent; }
    virtual void SetSkillTargetSelection(CAgent* agent) { (void)agent; }

protected:
    ~ISkillbarSelection() = default;
};
void SkillbarSetSelection(ISkillbarSelection* selection);
// Selection flags: a preferred selection first; every activation untargeted.
constexpr uint32_t SKILLBAR_SELECTION_PREFERRED = 0x80;
constexpr uint32_t SKILLBAR_SELECTION_NO_TARGET = 0x100;

// Where a world position lies on the screen: x and y in -1..1 across the
// view, w its depth; false when there is no view. Without a projection
// every position counts as on the screen.
using SkillbarProjection = bool (*)(const float world[3], float* x, float* y, float* w);
void SkillbarSetProjection(SkillbarProjection projection);

// skipChecks: a key press (the chosen target is used as it is); a click on
// the slot passes false. The target the activation chose, or null.
CAgent* SkillbarActivateSlot(uint32_t slot, bool skipChecks);
bool SkillbarReleaseSlot(uint32_t slot);

}  // namespace Ui
