#pragma once
// The animator every character view gets: the character motion, the
// animation slots and the character animation state machine over the view.
// It answers the three components' questions from the view, its character
// source and its agent, keeps the machine's and the motion's timers on a
// clock of its own (advanced by the view's frames), and plays the slots'
// requests on the view's shown model through the model port. When the shown
// model changes the slots restart and the machine reloads the animation
// manager's machine for the new model file.

#include <cstdint>

#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/Animation/AvCharAnimation.h"
#include "Vara/Animation/AvCharMachine.h"
#include "Vara/Animation/AvCharMotion.h"

class CAnimManager;

namespace AgentView {

class IAvModel;

class CAvCharAnimator final : public IAvCharAnimator,
                              public IAvCharMotionHost,
                              public IAvCharAnimationHost,
                              public IAvCharMachineHost,
                              public IAvAnimModel {
public:
    // manager: where the machine of the model comes from (null: the calling
    // thread's animation manager, looked up when a model arrives).
    explicit CAvCharAnimator(CAvCharacter* view, const CAnimManager* manager = nullptr);
    ~CAvCharAnimator() override;
    CAvCharAnimator(const CAvCharAnimator&) = delete;
    CAvCharAnimator& operator=(const CAvCharAnimator&) = delete;

    // ---- IAvCharAnimator ----
    void Start() override;
    void Restart() override;
    void UpdateMotion(float dt, const float cameraPoint[3]) override;
    void UpdateSlots(float dt) override;
    void AdvanceMachine(float dt) override;
    void AdvanceSlotsLate(float dt) override;
    void GetModelPosition(SectionPoint* out) const override;
    void GetFacing(float out[3]) const override;
    void GetVelocity(float out[3]) const override;
    void GetTransform(Matrix43* out, float scale) const override;
    const char16_t* GetStateName() const override;
    unsigned GetAnimationTokens(uint64_t* out, unsigned capacity) const override;
    bool CanJump() const override { return m_machine.CanJump(); }
    void EndFrame() override { m_frame.valid = false; }
    void OnHit(bool attackerIsLocalOrTarget, uint32_t hitFlags) override {
        m_machine.OnHit(attackerIsLocalOrTarget, hitFlags, nullptr, 0);
    }

    CAvCharMachine* GetMachine() override { return &m_machine; }

    CAvCharMachine& Machine() { return m_machine; }
    CAvCharAnimation& Slots() { return m_slots; }
    const CAvCharMotion& Motion() const { return m_motion; }

    // ---- Shared by the hosts ----
    bool IsPlayer() const override;
    bool IsDead() const override;
    bool IsDowned() const override;
    bool WeaponsOut() const override;
    uint32_t GetMainHandItemKind() const override;
    bool IsFrozen() const override { return false; }
    bool IsAlert() const override { return false; }
    float Random() override;

    // ---- IAvCharMotionHost ----
    uint32_t GetLocale() const override;
    bool GetFloatRate(float* rate) const override;
    AvSectionPoint GetAgentPosition() const override;
    AvVec3 GetAgentVelocity() const override;
    AvVec3 GetAgentFacing() const override;
    uint32_t GetAgentMedium() const override;
    uint32_t GetAgentMovementState() const override;
    float GetAgentCurrentSpeed() const override;
    bool HasStopTimer() const override { return m_stopDueMs != 0; }
    void AddStopTimer(uint32_t ms) override { m_stopDueMs = m_nowMs + ms + 1; }
    void RemoveStopTimer() override { m_stopDueMs = 0; }
    void OnTurn(int index) override { m_machine.OnTurn(index); }

    // ---- IAvCharAnimationHost ----
    IAvAnimModel* GetAnimModel() override;
    uint32_t GetMovementMode() const override { return m_motion.GetMovementMode(); }
    bool IsControlled() const override;
    float GetSpeed() const override { return GetAgentCurrentSpeed(); }
    bool IsModelLoading() const override;

    // ---- IAvCharMachineHost ----
    const char16_t* GetModelFileName() const override;
    bool InWater() const override { return GetAgentMedium() == 2; }
    float GetAgentSpeed() const override { return GetAgentCurrentSpeed(); }
    float GetAgentVelocitySquared() const override;
    bool IsShown() const override;
    bool HasVoiceSet() const override;
    void SetTimer(uint32_t key, uint32_t ms) override;
    void KillTimer(uint32_t key) override;
    uint32_t NowMs() const override { return m_nowMs; }
    bool GetEmoteTimings(uint32_t emoteId, float* blendIn, float* blendOut) const override;

    // ---- IAvAnimModel ----
    IAvAnimHandle* Play(uint32_t layer, const ModelAnimPlayDesc& request, float syncTime) override;
    void PlayAdditive(const ModelAnimPlayDesc& request) override;

private:
    struct Timer {
        uint32_t key;
        uint32_t dueMs;  // 0: free
    };
    static constexpr unsigned TIMERS = 8;

    void AdvanceClock(float dt);
    void BindModel();
    // The agent's answers, read once at the start of the view's frame: the
    // motion, the machine and the view's other components ask for them
    // many times a frame, and the agent does not move within it.
    struct FrameAgent {
        bool valid = false;
        bool hasAgent = false;
        AvSectionPoint position;
        AvVec3 velocity;
        AvVec3 facing{1, 0, 0};
        uint32_t medium = 0;
        uint32_t movementState = 1;
        float speed = 0.0f;
    };
    void ReadAgent(FrameAgent* out) const;
    const FrameAgent& Agent() const;
    FrameAgent m_frame;
    mutable FrameAgent m_live;

    CAvCharacter* m_view;
    const CAnimManager* m_manager;
    // The motion's transform keeps the last valid one it gave out, so the
    // const answer of the seam goes through a mutable component.
    mutable CAvCharMotion m_motion;
    CAvCharAnimation m_slots;
    CAvCharMachine m_machine;
    // The model the slots play on and the machine was loaded for.
    IAvModel* m_boundModel = nullptr;
    uint32_t m_nowMs = 1;
    float m_clockRest = 0.0f;
    uint32_t m_stopDueMs = 0;
    Timer m_timers[TIMERS] = {};
    bool m_timersSet = false;  // some timer runs
    uint32_t m_random;
};

// Installs a maker that gives every view a CAvCharAnimator over the
// manager (null: the calling thread's); AvSetCharAnimatorMaker(nullptr)
// brings the default back.
void AvUseCharAnimator(const CAnimManager* manager);

}  // namespace AgentView
