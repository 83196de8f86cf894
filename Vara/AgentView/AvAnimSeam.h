#pragma once
// The seam between a character view and its animation: the animation slots,
// the character animation state machine and the character motion. A maker
// installed at start-up may give each view an animator of its own; without
// one the view gets CAvCharAnimator (AvCharAnimator.h), the motion, slots
// and machine over the view. CAvStandInAnimator follows the agent directly
// (position and facing as the agent has them) and names the state from the
// agent's movement: it stands in where no animation runs at all, as in the
// benchmark's floor of the views' own frame.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgPath.h"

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
    virtual void OnHit(bool attackerIsLocalOrTarget, uint32_t hitFlags) { (void)attackerIsLocalOrTarget, (void)hitFlags; }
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

class CAvStandInAnimator final : public IAvCharAnimator {
public:
    explicit CAvStandInAnimator(CAvCharacter* view);
    void Start() override;
    void Restart() override {}
    void UpdateMotion(float dt, const float cameraPoint[3]) override;
    void UpdateSlots(float dt) override { (void)dt; }
    void AdvanceMachine(float dt) override;
    void AdvanceSlotsLate(float dt) override { (void)dt; }
    void GetModelPosition(SectionPoint* out) const override { *out = m_position; }
    void GetFacing(float out[3]) const override;
    void GetVelocity(float out[3]) const override;
    void GetTransform(Matrix43* out, float scale) const override;
    const char16_t* GetStateName() const override;
    unsigned GetAnimationTokens(uint64_t* out, unsigned capacity) const override {
        (void)out, (void)capacity;
        return 0;
    }
    bool CanJump() const override { return false; }

private:
    CAvCharacter* m_view;
    SectionPoint m_position{0, 0, 0, 0};
    Coord3f m_facing{1, 0, 0};
    Coord3f m_velocity{0, 0, 0};
    // The agent's medium and whether its movement state is a standing one,
    // read with its place once per frame for the state step.
    uint32_t m_medium = 0;
    bool m_standing = false;
    bool m_hasAgent = false;
    uint32_t m_state = 62;  // "Ground Idle"
    // The unscaled transform of m_position and m_facing: most characters
    // stand still most frames, so it is rebuilt only when either changes.
    Matrix43 m_transform;
};

}  // namespace AgentView
