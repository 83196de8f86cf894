#pragma once
// The character animation state machine: chooses which named state of the
// model's animation machine a character view shows (idle, walking in one of
// eight directions, swimming in one of twenty-six, jumping, falling, being
// knocked down, dying, ...), requests transitions between them, runs the
// action lists the pack attaches to transitions and states, and turns their
// play-animation actions into requests on the character's animation slots.
//
// A request passes through three places: the pending request (at most one),
// the transition record (the transition that plays) and the active record
// (the state whose actions run). The locomotion chooser fills the gap
// whenever nothing holds. A model whose machine lacks a state never enters
// it; without a machine nothing plays.

#include <cstdint>

#include "Vara/AgentView/AvConst.h"
#include "Vara/Animation/AnimMachine.h"
#include "Vara/Animation/AvCharAnimation.h"
#include "Vara/Animation/AvCharMotion.h"

constexpr uint32_t CHAR_STATES = 186;
constexpr uint32_t CHAR_TRANSITION_NONE = 6;
constexpr uint32_t CHAR_EVADE_DIRECTIONS = 8;
constexpr uint32_t DIRECTIONS_2D = 8;
constexpr uint32_t DIRECTIONS_3D = 26;
constexpr uint32_t AV_ITEM_KIND_NONE = ~0u;
// Where an attacker stands to the character.
enum : uint32_t {
    AV_ATTACKER_NONE = 0,
    AV_ATTACKER_FRONT = 1,
    AV_ATTACKER_BEHIND = 2,
};

// State names by number (null from 186 on) and transition names (null for
// 6): the agent views' constants.
using AgentView::CharStateGetName;
using AgentView::CharTransitionGetName;
static_assert(CHAR_STATES == AgentView::CHAR_STATE_COUNT && CHAR_TRANSITION_NONE == AgentView::CHAR_TRANSITION_COUNT);
bool CharStateIsHitReaction(uint32_t state);
bool CharStateIsIdle(uint32_t state);
bool CharStateIsJump(uint32_t state);

// The 3-D direction index (0-25) of d relative to the facing, -1 for none.
int AvQuantizeDirection3d(const AvVec3& d, const AvVec3& reference);

// What the machine reads of the character view, its character and agent.
class IAvCharMachineHost {
public:
    virtual const char16_t* GetModelFileName() const = 0;
    // Character.
    virtual bool IsDead() const { return false; }
    virtual bool IsDowned() const { return false; }
    virtual bool IsAlert() const { return false; }
    virtual bool IsJumping() const { return false; }
    virtual bool IsGliding() const { return false; }
    virtual bool GlideBoost() const { return false; }
    virtual bool GlideBrake() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsImpaired() const { return false; }
    // Weapons out, and the main-hand item's kind (AV_ITEM_KIND_NONE without
    // one; 16 and 18 are weapons).
    virtual bool WeaponsOut() const { return false; }
    virtual uint32_t GetMainHandItemKind() const { return AV_ITEM_KIND_NONE; }
    virtual bool HasWardrobe() const { return false; }  // character flag 0x80000
    virtual bool HasCompositeAppearance() const { return false; }
    virtual float GetSpeciesWalkSpeed() const { return 100.0f; }
    virtual uint32_t GetCustomEvadeKind() const { return 0; }
    virtual bool IsBusy() const { return false; }       // the current action reports activity
    virtual bool PhysicsDeath() const { return false; }
    virtual void GetVariantTokens(uint64_t* t1, uint64_t* t2) const {
        *t1 = 0;
        *t2 = 0;
    }
    // Agent.
    virtual bool InWater() const { return false; }  // medium 2
    virtual float GetAgentSpeed() const { return 0.0f; }
    virtual float GetAgentTurnRate() const { return 0.0f; }
    virtual float GetAgentVelocitySquared() const { return 0.0f; }
    // View.
    virtual bool IsFrozen() const { return false; }
    virtual bool IsShown() const { return true; }
    virtual bool SuppressesFidgets() const { return false; }
    virtual bool LocalInputMoving() const { return false; }
    virtual bool HasVoiceSet() const { return false; }
    virtual void SetTimer(uint32_t key, uint32_t ms) = 0;
    virtual void KillTimer(uint32_t key) = 0;
    virtual uint32_t NowMs() const = 0;
    virtual float Random() = 0;  // [0, 1)
    virtual float GetHardLandingHeight() const { return 300.0f; }
    virtual void OnFallSound() {}
    // The emote's blend times; false when the emote has no content record.
    virtual bool GetEmoteTimings(uint32_t emoteId, float* blendIn, float* blendOut) const = 0;

protected:
    ~IAvCharMachineHost() = default;
};

class CAvCharMachine {
public:
    CAvCharMachine(IAvCharMachineHost* host, CAvCharAnimation* slots, const CAvCharMotion* motion)
        : m_host(host), m_slots(slots), m_motion(motion) {
        Init();
    }

    void Init();
    void Reset();
    // Finds the machine for the model and requests the first state.
    void OnModelLoaded(const CAnimMachine* machine);
    void Advance(float dt);
    bool CanJump() const;
    uint32_t GetActiveState() const { return m_active.state; }
    uint32_t GetTransitionTarget() const { return m_transition.target; }
    uint32_t GetPendingTarget() const { return m_pending.target; }
    uint32_t GetLandingName() const { return m_landingName; }
    uint32_t GetPlayedTransitionName() const { return m_lastTransitionName; }
    uint32_t GetJumpDirection() const { return m_jumpDirection; }
    uint64_t GetVariant() const { return m_variant; }
    void OnTurn(int index);

    void RequestTransition(uint32_t site, uint32_t target, uint32_t flags, uint32_t name);
    void RequestLocomotion(uint32_t site, uint32_t state);

    // Character events.
    void OnHit(bool attackerIsLocalOrTarget, uint32_t hitFlags, CAvCharAnimation* attacker, uint32_t attackerStepFlags);
    void OnLand(float fallHeight);
    void OnTimer(uint32_t key);
    void OnEmote(uint32_t emoteId, Token64 token, uint32_t durationMs);
    void OnDeath(uint32_t flags, uint32_t damageKind);
    void OnDowned();
    // previousLifeState: 1 dead, 2 downed; any other value (it comes from
    // the server) plays nothing.
    void OnRevive(uint32_t previousLifeState);
    // A weapon-state alert: flag 0x4 the alert stance alone, 0x8 the drawing
    // form of the weapon overlay.
    void OnAlert(uint32_t flags);
    void OnBlowout();
    void OnBlowoutEnd() { EndActive(); }
    void OnBlowoutRecover() { RequestTransition(__LINE__, 79, 0x8, CHAR_TRANSITION_NONE); }
    // attacker: AV_ATTACKER_*; distance: positive away from the attacker.
    void OnKnockback(uint32_t attacker, float distance);
    void OnKnockdown(bool attackerBehind, bool forward);
    void OnKnockdownEnd() { EndActive(); }
    void OnKnockdownRecover();
    void OnStun(uint32_t kind);
    void OnStunEnd(uint32_t kind);
    void OnSink() { RequestTransition(__LINE__, 147, 0x81, CHAR_TRANSITION_NONE); }
    void OnSinkEnd() { EndActive(); }
    void OnEvade(uint32_t direction);
    void OnOverlayCancel() { m_slots->FadeOutOverlay(); }
    void OnOverlayFadeOut();
    void OnOverlayEnd();

private:
    struct Record {
        const CAnimMachineStateView* object = nullptr;
        uint32_t state = CHAR_STATES;
        uint32_t flags = 0;
    };
    struct TransitionRecord {
        uint32_t status = 2;
        const CAnimMachineStateView* leaving = nullptr;
        const CAnimMachineStateView* entering = nullptr;
        uint32_t target = CHAR_STATES;
        uint32_t flags = 0;
        uint32_t name = CHAR_TRANSITION_NONE;
    };

    bool Has(uint32_t state) const;
    void UpdateVariant();
    void EndActive();
    bool ActiveFinished() const;
    bool TransitionFinished() const;
    bool MayIdle() const;
    bool IdleOverlaysAllowed() const;
    void CommitPending();
    bool RunTransition(const CAnimMachineStateView* leaving);
    void EnterTarget();
    void Enter(uint32_t state, uint32_t flags);
    bool Execute(uint32_t executionFlags, const CAnimMachineActionBlock* block, bool* played);
    bool PlayAction(uint32_t executionFlags, const CAnimMachineAction& action);
    void ChooseLocomotion();
    uint32_t JumpDirection();
    void UpdateDirections();

    IAvCharMachineHost* m_host;
    CAvCharAnimation* m_slots;
    const CAvCharMotion* m_motion;
    const CAnimMachine* m_machine = nullptr;
    uint32_t m_site = 0;
    Record m_active;
    TransitionRecord m_transition;
    TransitionRecord m_pending;
    uint32_t m_direction2d = 0;
    uint32_t m_direction3d = 0;
    uint32_t m_rawDirection = 17;
    uint32_t m_machineFlags = 0;
    uint32_t m_jumpDirection = 9;
    uint32_t m_lastFlinchMs = 0;
    uint32_t m_lastLargeHitMs = 0;
    bool m_hitTimed = false;
    bool m_flinchTimed = false;
    bool m_optionsSet = false;
    float m_optionBlendIn = -1.0f;
    float m_optionBlendOut = -1.0f;
    uint32_t m_optionFlags = 0;
    uint32_t m_landingName = CHAR_TRANSITION_NONE;
    uint32_t m_lastTransitionName = CHAR_TRANSITION_NONE;
    float m_rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_timeInTransition = 0.0f;
    float m_speed = 0.0f;
    uint64_t m_variant = 0;
    bool m_emoteReported = false;
};
