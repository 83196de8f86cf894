#pragma once
// The seam between a character view and its animation: the animation slots,
// the character animation state machine and the character motion. A maker
// installed at start-up may give each view an animator of its own; without
// one the view gets CAvCharAnimator (AvCharAnimator.h), the motion, slots
// and machine over the view.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgPath.h"

class CAvCharMachine;

namespace AgentView {

class CAvCharacter;

class IAvCharAnimator {
public:
    virtual ~IAvCharAnimator() = default;
    // The view's start: the motion, the slots and the machine begin.
    virtual void Start() = 0;
    // The view's reset after its model was replaced: the slots restart and
    // the machine resets and reloads.
    virtual void Restart() = 0;
    // The per-frame steps, in the view's order: motion, slots, machine, and
    // the slots' second step after the model's.
    virtual void UpdateMotion(float dt, const float cameraPoint[3]) = 0;
    virtual void UpdateSlots(float dt) = 0;
    virtual void AdvanceMachine(float dt) = 0;
    virtual void AdvanceSlotsLate(float dt) = 0;
    // The motion's answers.
    virtual void GetModelPosition(SectionPoint* out) const = 0;
    virtual void GetFacing(float out[3]) const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void GetTransform(Matrix43* out, float scale) const = 0;
    // The machine's answers: the current state's name (null while no state
    // plays) and the animation tokens playing now (their count, at most
    // capacity written).
    virtual const char16_t* GetStateName() const = 0;
    virtual unsigned GetAnimationTokens(uint64_t* out, unsigned capacity) const = 0;
    virtual bool CanJump() const = 0;
    // The view's frame is over (its components ran after the slots' step).
    virtual void EndFrame() {}
    // A hit the character took: the machine's hit reaction.
    virtual void OnHit(bool attackerIsLocalOrTarget, uint32_t hitFlags) {
        (void)attackerIsLocalOrTarget, (void)hitFlags;
    }
    // The state machine that the character's other events reach (null: an
    // animator without one).
    virtual CAvCharMachine* GetMachine() { return nullptr; }
};

class IAvCharAnimatorMaker {
public:
    virtual IAvCharAnimator* Create(CAvCharacter* view) = 0;

protected:
    ~IAvCharAnimatorMaker() = default;
};

// Installs the maker (null: every view gets a CAvCharAnimator).
void AvSetCharAnimatorMaker(IAvCharAnimatorMaker* maker);
IAvCharAnimator* AvCreateCharAnimator(CAvCharacter* view);

}  // namespace AgentView
