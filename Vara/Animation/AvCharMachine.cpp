/*
 * Decides which animation state a character is in and plays it through the slots of
 * CAvCharAnimation. Requests, from events such as a hit or from the movement mode, land in one
 * pending record where the latest wins. Advance turns that record into a transition, plays the
 * transition's actions if the machine has them, and enters the target state once they are done.
 * Locomotion is chosen anew during Advance, but gives way to a waiting event and to unfinished
 * states whose flags do not let it through. CHAR_STATES as a state number means none.
 */
#include "Vara/Animation/AvCharMachine.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"

namespace {


constexpr uint32_t LAND = 0;
constexpr uint32_t LAND_HARD = 1;
constexpr uint32_t LIGHTWEIGHT = 2;

// These tables turn a quantized direction into a state number. Those with eight entries take the
// 2D direction; in those with nine the last entry is for a jump without a direction.
// s_jumpDirection gives an index into the nine-entry tables instead.
constexpr uint8_t s_stateGroundRun[] = {81, 82, 84, 97, 96, 98, 85, 83};
constexpr uint8_t s_stateGroundSlide[] = {87, 87, 87, 86, 86, 86, 87, 87};
constexpr uint8_t s_stateGroundSprint[] = {89, 90, 84, 97, 96, 98, 85, 91};
constexpr uint8_t s_stateGroundWalk[] = {99, 100, 102, 97, 96, 98, 103, 101};
constexpr uint8_t s_stateGroundLimp[] = {70, 71, 73, 68, 67, 69, 74, 72};
constexpr uint8_t s_stateAirJump[] = {23, 24, 25, 26, 27, 28, 29, 30, 22};
// Indexed by AvQuantizeDirection3d: 0 to 7 level, 8 steeply down, 9 to 16 sloping down, 17 steeply
// up, 18 to 25 sloping up. The order must match that function.
constexpr uint8_t s_stateWaterLimp[] = {133, 134, 136, 122, 121, 123, 137, 135, 124, 128, 129, 131, 126,
                                        125, 127, 132, 130, 138, 142, 143, 145, 140, 139, 141, 146, 144};
constexpr uint8_t s_stateWaterSurfaceSwim[] = {154, 155, 157, 152, 151, 153, 158, 156};
constexpr uint8_t s_stateWaterSwim[] = {171, 172, 174, 160, 159, 161, 175, 173, 162, 166, 167, 169, 164,
                                        163, 165, 170, 168, 176, 180, 181, 183, 178, 177, 179, 184, 182};
constexpr uint8_t s_jumpDirection[] = {3, 4, 6, 1, 0, 2, 7, 5};
constexpr uint8_t s_stateAirJumpPrepare[] = {32, 33, 34, 35, 36, 37, 38, 39, 31};
constexpr uint8_t s_stateAirFall[] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
constexpr uint8_t s_stateAirGlide[] = {14, 17, 17, 12, 11, 13, 18, 18};
constexpr uint8_t s_stateAirGlideBoost[] = {19, 20, 17, 12, 11, 13, 18, 21};
constexpr uint8_t s_stateAirGlideBrake[] = {11, 12, 12, 12, 11, 13, 13, 13};
constexpr uint8_t s_stateGroundEvade[] = {53, 53, 53, 57, 57, 57, 58, 59};
constexpr uint8_t s_stateWaterEvade[] = {108, 108, 108, 112, 112, 112, 113, 114};

constexpr uint32_t FLINCH_TOKEN_LOW = 0x289420E0;
constexpr uint32_t LARGE_HIT_INTERVAL_MS = 750;
constexpr uint32_t FLINCH_INTERVAL_MS = 500;
constexpr uint32_t TIMER_END = 0;
constexpr uint32_t TIMER_FIDGET = 2;

// Gives the five-bit letter code used by tokens and variants, 'a' or 'A' being 1 and 'u' 21;
// anything else gives 0, which stands for no letter.
uint64_t MachineLetterCode(char letter) {
    if (letter >= 'a' && letter <= 'z')
        return static_cast<uint64_t>(letter - 'a' + 1);
    if (letter >= 'A' && letter <= 'Z')
        return static_cast<uint64_t>(letter - 'A' + 1);
    return 0;
}

}  // namespace

// These lists go by number and must follow a change to the state numbering. Enter asks for a
// random start for these states, and OnHit adds no reaction while one is active, being entered or
// pending.
bool CharStateIsHitReaction(uint32_t s) {
    return (s >= 42 && s <= 44) || (s >= 46 && s <= 49) || s == 61 || (s >= 63 && s <= 66) || s == 92 || s == 105 ||
           s == 116 || s == 117 || s == 119 || s == 120 || s == 147 || s == 149;
}
bool CharStateIsIdle(uint32_t s) { return s == 41 || s == 62 || s == 104 || s == 118; }
bool CharStateIsJump(uint32_t s) { return s >= 22 && s <= 30; }

// Returns -1 for a vector that is almost zero or has no finite pitch, so callers can keep their
// last direction. The pitch picks the band and the 2D direction the place in it: a climb of 45
// degrees with 2D direction 2 gives 18 + 2 = 20.
int AvQuantizeDirection3d(const AvVec3& d, const AvVec3& reference) {
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    const float pitch = std::atan2(d.z, horizontal);
    if (!std::isfinite(pitch) || (horizontal <= 1e-4f && std::fabs(d.z) <= 1e-4f))
        return -1;
    constexpr float STEEP = 1.1780972f;    // 67.5 degrees
    constexpr float SLOPED = 0.39269908f;  // 22.5 degrees
    if (pitch > STEEP)
        return 17;
    if (pitch < -STEEP)
        return 8;
    const int h = AvQuantizeDirection2d(d, reference);
    if (h < 0)
        return -1;
    if (pitch > SLOPED)
        return 18 + h;
    if (pitch < -SLOPED)
        return 9 + h;
    return h;
}

// Two values mean not known yet: 17 for the raw direction, which is outside 0 to 7, and 9 for the
// jump direction, which JumpDirection replaces on first use.
void CAvCharMachine::Init() {
    m_machine = nullptr;
    m_site = 0;
    m_active = Record{};
    m_transition = TransitionRecord{};
    m_pending = TransitionRecord{};
    m_direction2d = 0;
    m_direction3d = 0;
    m_rawDirection = 17;
    m_machineFlags = 0;
    m_jumpDirection = 9;
    m_hitTimed = m_flinchTimed = false;
    m_optionsSet = false;
    m_optionBlendIn = m_optionBlendOut = -1.0f;
    m_optionFlags = 0;
    m_landingName = CHAR_TRANSITION_NONE;
    m_rotation[0] = m_rotation[1] = m_rotation[2] = 0.0f;
    m_rotation[3] = 1.0f;
    m_timeInTransition = 0.0f;
    m_speed = 0.0f;
    m_variant = 0;
}

// The speed is kept because Advance refreshes it only outside the standing modes.
void CAvCharMachine::Reset() {
    const float speed = m_speed;
    Init();
    m_speed = speed;
}

bool CAvCharMachine::Has(uint32_t state) const {
    return m_machine && m_machine->FindState(CharStateGetName(state), m_variant) != nullptr;
}

bool CAvCharMachine::CanJump() const { return Has(22); }

void CAvCharMachine::OnModelLoaded(const CAnimMachine* machine) {
    m_speed = m_host->GetAgentSpeed();
    m_machine = machine;
    if (!machine) {
        char name[260];
        const char16_t* model = m_host->GetModelFileName();
        unsigned i = 0;
        for (; model && model[i] && i + 1 < sizeof name; ++i)
            name[i] = model[i] < 0x80 ? static_cast<char>(model[i]) : '?';
        name[i] = 0;
        LogPrintfA(LOG_ERROR, "Couldn't find animation state machine for model %s", name);
    }
    // Has looks states up by variant, so the key must be current first.
    UpdateVariant();
    const bool water = m_host->InWater();
    // 0x1081 makes a character that is already dead when its model loads start at the end of the
    // animation and hold it there.
    if (m_host->IsDead())
        RequestTransition(__LINE__, water ? 105 : 49, 0x1081, CHAR_TRANSITION_NONE);
    else if (water ? Has(148) : Has(88))
        RequestTransition(__LINE__, water ? 148 : 88, 0, CHAR_TRANSITION_NONE);
}

// The key has the stance letter in bits 0 to 4, the first token from bit 5 and the second from bit
// 35: 'u' with a first token of 1 gives 21 + 32 = 53. Flag 2 tells RequestLocomotion of a change
// and lasts until the next call.
void CAvCharMachine::UpdateVariant() {
    uint64_t t1 = 0, t2 = 0;
    m_host->GetVariantTokens(&t1, &t2);
    const uint64_t value = MachineLetterCode(m_slots->PrimaryStance()) | (t1 << 5) | (t2 << 35);
    if (value != m_variant) {
        m_variant = value;
        m_machineFlags |= 2;
    } else {
        m_machineFlags &= ~2u;
    }
}

// A state held with 0x80 plays with AV_PLAY_MANUAL_END, which DetectEnd does not end by itself, so
// the slot has to be marked here. The record stays until Advance clears it.
void CAvCharMachine::EndActive() {
    if (m_active.state == CHAR_STATES)
        return;
    m_active.flags |= 0x2;
    if (m_active.flags & 0x80)
        m_slots->MarkEnded(&m_slots->FullBody());
}

// 0x102 covers a state that was ended and one that played nothing. A finished slot does not count
// while a request is pending, because the state's own animation may still be waiting for Commit.
bool CAvCharMachine::ActiveFinished() const {
    return m_active.state != CHAR_STATES &&
           ((m_active.flags & 0x102) || (m_slots->FullBodyFinished() && !m_slots->FullBodyPending().HoldsAnimation()));
}

bool CAvCharMachine::TransitionFinished() const {
    return m_transition.target != CHAR_STATES && ((m_transition.status & 3) || m_slots->FullBodyFinished());
}

// Keeps idle states from cutting off a state or transition requested with 0x8, which movement may
// still interrupt.
bool CAvCharMachine::MayIdle() const {
    if (m_active.state != CHAR_STATES && !ActiveFinished() && (m_active.flags & 0x8))
        return false;
    if (TransitionFinished())
        return true;
    return !(m_transition.flags & 0x8);
}

bool CAvCharMachine::IdleOverlaysAllowed() const {
    return AvIsStandingMode(m_motion->GetMovementMode()) && !m_host->InWater() && !m_host->IsDead() &&
           !m_host->IsAlert() && !m_host->IsBusy();
}

// Keeps one request; a later one replaces it, and a call on a frozen character drops even the one
// waiting. Enter reads the flags: 0x1 fades the overlay, 0x80 holds the animation until it is
// ended, 0x800 loops, 0x1000 starts at the end. ChooseLocomotion may replace states with 0x4 or
// 0x8 before they finish.
void CAvCharMachine::RequestTransition(uint32_t site, uint32_t target, uint32_t flags, uint32_t name) {
    if (target >= CHAR_STATES)
        LogPrintfA(LOG_ERROR, "Transition requested for bad state %u from line %u", target, site);
    ASSERTMSG(target < CHAR_STATES, "toState < CHAR_STATES");
    m_site = site;
    m_pending = TransitionRecord{};
    m_landingName = CHAR_TRANSITION_NONE;
    if (m_host->IsFrozen())
        return;
    // An idle request starts a wait of 5 to 20 seconds before a fidget: a random 0.5 gives 12.5
    // seconds, passed as 12500 ms.
    if (CharStateIsIdle(target)) {
        const float seconds = 15.0f * m_host->Random() + 5.0f;
        m_host->SetTimer(TIMER_FIDGET, static_cast<uint32_t>(seconds * 1000.0f));
    } else if (m_machineFlags & 1) {
        flags |= 0x1;
    }
    m_pending.status = 2;
    m_pending.target = target;
    m_pending.flags = flags;
    m_pending.name = name;
}

// Drops a state that is already active or being entered, unless a landing or turn name or a new
// variant gives reason to play it again. CHAR_STATES means nothing was chosen.
void CAvCharMachine::RequestLocomotion(uint32_t site, uint32_t state) {
    if (state >= CHAR_STATES)
        return;
    const bool fresh = m_landingName == CHAR_TRANSITION_NONE;
    const bool sameVariant = !(m_machineFlags & 2);
    bool repeat = false;
    if (state == m_active.state || state == m_transition.target) {
        if (fresh && sameVariant)
            return;
        repeat = true;
    }
    uint32_t name = m_landingName;
    // A change within 2 seconds of the last transition asks for the lightweight one; RunTransition
    // falls back to the unnamed one if it is absent.
    if (fresh && m_timeInTransition <= 2.0f)
        name = LIGHTWEIGHT;
    uint32_t flags = fresh ? 0x4u : 0x24u;
    if (!sameVariant)
        flags |= 0x200;
    if (repeat)
        flags |= 0x400;
    const uint32_t mode = m_motion->GetMovementMode();
    if (mode == 8 || mode == 9)
        flags |= 0x800;
    if (CharStateIsJump(state))
        flags |= 0x80;
    RequestTransition(site, state, flags, name);
}

// Shares the landing name field, so the next RequestLocomotion asks for the named transition even
// if the state stays the same. Other indexes clear it.
void CAvCharMachine::OnTurn(int index) {
    m_landingName = index == 2 ? 4u : index == 4 ? 3u : index == 6 ? 5u : CHAR_TRANSITION_NONE;
}

// Combines three sources in order: the action's own values, options set by an earlier action, then
// the e bits from Enter or RunTransition, which come last and win. Rotation and options serve one
// play and are then reset.
bool CAvCharMachine::PlayAction(uint32_t e, const CAnimMachineAction& action) {
    Token64 token = action.GetSequence();
    float blendIn = action.GetBlendInTime();
    float blendOut = action.GetBlendOutTime();
    uint32_t flags = action.GetFlags();
    if (m_optionsSet) {
        if (m_optionBlendIn >= 0.0f)
            blendIn = m_optionBlendIn;
        if (m_optionBlendOut >= 0.0f)
            blendOut = m_optionBlendOut;
        if (m_optionFlags & 1)
            flags |= 0x8;
        if (m_optionFlags & 2)
            flags |= 0x20;
        m_optionsSet = false;
        m_optionBlendIn = m_optionBlendOut = -1.0f;
        m_optionFlags = 0;
    }
    if (!(blendIn >= 0.0f))
        blendIn = 0.0f;
    if (!(blendOut >= 0.0f))
        blendOut = 0.0f;
    uint32_t play = 0;
    if (flags & 0x1)
        play |= AV_PLAY_DRIVES_FACING;
    if (flags & 0x4)
        play |= AV_PLAY_NO_SPEED_SCALE;
    if (flags & 0x8)
        play |= AV_PLAY_SYNC;
    if (flags & 0x20)
        play |= AV_PLAY_LOOP;
    if (e & 0x1)
        play |= AV_PLAY_DEBUG;
    if (e & 0x2)
        play &= ~AV_PLAY_SYNC;
    if (e & 0x4)
        play |= AV_PLAY_SYNC;
    if (e & 0x8)
        play |= AV_PLAY_MANUAL_END;
    if (e & 0x10)
        play |= AV_PLAY_RANDOM_START;
    if (e & 0x20)
        play |= AV_PLAY_LOOP;
    if (e & 0x40)
        play |= AV_PLAY_BLEND_PAIR;
    if (e & 0x80)
        play |= AV_PLAY_START_AT_END;
    // 0 is a one-shot that DetectEnd can finish, while -1 runs until it is replaced or ended.
    const float length = (flags & 0x10) ? 0.0f : -1.0f;
    char stance = (flags & 0x2) ? m_slots->SecondaryStance() : m_slots->PrimaryStance();
    if (m_host->IsGliding())
        stance = 'u';
    // A token whose first letter is empty takes the stance: low bits of 0 become 21 for 'u'. A
    // token with its own letter is left as it is.
    if (!(token.Bits() & 0x1F))
        token = Token64(token.Bits() | MachineLetterCode(stance));
    const bool result = m_slots->PlayFullBody(token, length, blendIn, blendOut, m_rotation, play);
    m_rotation[0] = m_rotation[1] = m_rotation[2] = 0.0f;
    m_rotation[3] = 1.0f;
    return result;
}

// Options and rotation wait in members for the next play action, even one in a later block. The
// played result tells the caller whether there is an animation to wait for.
bool CAvCharMachine::Execute(uint32_t e, const CAnimMachineActionBlock* block, bool* played) {
    *played = false;
    if (!block)
        return true;  // an action variant without actions
    bool result = true;
    for (unsigned i = 0; i < block->GetActionCount(); ++i) {
        const CAnimMachineAction* action = block->GetAction(i);
        if (!action)
            continue;
        switch (action->GetType()) {
        case ANIM_ACTION_PLAY_ANIMATION:
            result = PlayAction(e, *action);
            *played = true;
            break;
        case ANIM_ACTION_SET_ANIMATION_OPTIONS:
            m_optionsSet = true;
            m_optionBlendIn = action->GetBlendInTime();
            m_optionBlendOut = action->GetBlendOutTime();
            m_optionFlags = action->GetFlags();
            break;
        case ANIM_ACTION_SET_ROTATION:
            action->GetRotation(m_rotation);
            break;
        default:
            break;
        }
    }
    return result;
}

// Looks for the named transition out of the old state, then a normal landing in place of a hard
// one, then the unnamed one. Finding none is no failure: status 2 stays set and the target is
// entered directly. False means the machine lacks the target state.
bool CAvCharMachine::RunTransition(const CAnimMachineStateView* leaving) {
    m_lastTransitionName = CHAR_TRANSITION_NONE;
    if (!leaving)
        return true;
    const char16_t* targetName = CharStateGetName(m_transition.target);
    const CAnimMachineStateView* target = m_machine ? m_machine->FindState(targetName, m_variant) : nullptr;
    if (!target)
        return false;
    m_transition.entering = target;
    const uint32_t name = m_transition.name;
    const CAnimMachineTransitionView* found = leaving->FindTransition(targetName, CharTransitionGetName(name), m_variant);
    m_lastTransitionName = name;
    if (!found && name != CHAR_TRANSITION_NONE) {
        if (name == LAND_HARD) {
            found = leaving->FindTransition(targetName, CharTransitionGetName(LAND), m_variant);
            m_lastTransitionName = LAND;
        }
        if (!found) {
            found = leaving->FindTransition(targetName, nullptr, m_variant);
            m_lastTransitionName = CHAR_TRANSITION_NONE;
        }
    }
    if (!found)
        return true;
    if (const CAnimMachineActionBlock* actions = found->GetActions()) {
        bool played = false;
        // 0x40 becomes AV_PLAY_BLEND_PAIR, with which ComputeBlendIn prefers the transition's own
        // blend times on both of its sides.
        Execute(0x40, actions, &played);
        if (played)
            m_transition.status &= ~2u;
        else
            m_transition.status |= 2;
    }
    return true;
}

void CAvCharMachine::CommitPending() {
    if (m_pending.target == CHAR_STATES)
        return;
    // If a transition is cut short, the character leaves from the state it was about to enter, not
    // from the one before it.
    const CAnimMachineStateView* leaving = m_transition.entering ? m_transition.entering : m_active.object;
    if (m_transition.target != CHAR_STATES)
        m_transition.status |= 1;
    m_transition = TransitionRecord{};
    m_transition.status = 2;
    m_transition.leaving = leaving;
    m_transition.target = m_pending.target;
    m_transition.flags = m_pending.flags;
    m_transition.name = m_pending.name;
    m_pending = TransitionRecord{};
    m_landingName = CHAR_TRANSITION_NONE;
    if (RunTransition(leaving) && m_active.state != CHAR_STATES)
        EndActive();
    m_timeInTransition = 0.0f;
}

// The old state is ended before its record is overwritten, as EndActive needs its flags. A state
// missing from the machine is marked ended, so Advance clears it in the same step.
void CAvCharMachine::Enter(uint32_t state, uint32_t flags) {
    EndActive();
    m_active = Record{nullptr, state, flags};
    const CAnimMachineStateView* object = m_machine ? m_machine->FindState(CharStateGetName(state), m_variant) : nullptr;
    if (!object) {
        m_active.flags |= 0x2;
        return;
    }
    m_active.object = object;
    if (flags & 0x1)
        m_slots->FadeOutOverlay();
    // Repeating a state keeps the position only if no transition animation came between. After a
    // variant change the flags are 0x604: with the 0x40 that EnterTarget adds for a silent
    // transition e is 4, sync, and without it 2, no sync. After a landing, 0x424, e stays 0 and
    // the action's own flag decides.
    uint32_t e = ((flags & 0x400) && !(flags & 0x20)) ? 4u : 0u;
    if (!(flags & 0x40) && e == 4)
        e = 2;
    if (flags & 0x80)
        e |= 0x8;
    if (flags & 0x800)
        e |= 0x20;
    if (CharStateIsHitReaction(state))
        e |= 0x10;
    if (flags & 0x10)
        e |= 0x1;
    if (flags & 0x1000)
        e |= 0x80;
    bool played = false;
    Execute(e, object->GetActions(m_variant), &played);
    // Without an animation there is nothing to wait for, so the state counts as finished.
    if (!played)
        m_active.flags |= 0x100;
}

void CAvCharMachine::EnterTarget() {
    if (m_transition.target == CHAR_STATES)
        return;
    if (!(m_transition.status & 3) && !m_slots->FullBodyFinished())
        return;
    const bool silent = (m_transition.status & 2) != 0;
    m_transition.status |= 1;
    Enter(m_transition.target, m_transition.flags | (silent ? 0x40u : 0u));
}

// Fixed on first use and kept until OnLand puts back 9, so turning in the air does not switch
// between the directional states.
uint32_t CAvCharMachine::JumpDirection() {
    if (m_jumpDirection == 9)
        m_jumpDirection = m_rawDirection < 8 ? s_jumpDirection[m_rawDirection] : 8;
    return m_jumpDirection;
}

// Standing or an unusable vector keeps the last 2D and 3D directions for the locomotion tables. An
// unusable one sets just the raw direction to 17, which makes the next jump a straight one.
void CAvCharMachine::UpdateDirections() {
    if (AvIsStandingMode(m_motion->GetMovementMode()))
        return;
    const AvVec3 d = m_motion->GetMovementDirection();
    const AvVec3 f = m_motion->GetFacingDirection();
    const int d2 = AvQuantizeDirection2d(d, f);
    const int d3 = AvQuantizeDirection3d(d, f);
    if (d2 >= 0) {
        m_direction2d = static_cast<uint32_t>(d2);
        m_rawDirection = static_cast<uint32_t>(d2);
    } else {
        m_rawDirection = 17;
    }
    if (d3 >= 0)
        m_direction3d = static_cast<uint32_t>(d3);
}

// Events come first: a pending request, or an unfinished state or transition without 0x4 or 0x8,
// leaves the choice for a later Advance.
void CAvCharMachine::ChooseLocomotion() {
    if (m_host->IsDead() || m_pending.target != CHAR_STATES)
        return;
    CAvCharAnimationSlot* overlay = nullptr;
    if (m_slots->OverlayPending().HoldsAnimation())
        overlay = &m_slots->OverlayPending();
    else if (m_slots->Overlay().IsActive())
        overlay = &m_slots->Overlay();
    // An overlay with AV_PLAY_HOLDS does not block the choice, and a non-idle result then fades it
    // out. Other whole-body overlays stop the choice here.
    if (overlay && (overlay->flags & AV_PLAY_HOLDS))
        m_machineFlags |= 1;
    else if (overlay && overlay->layer == 0)
        return;
    if (m_active.state != CHAR_STATES && !ActiveFinished() && !(m_active.flags & 0xC))
        return;
    if (m_transition.target != CHAR_STATES && !TransitionFinished() && !(m_transition.flags & 0xC))
        return;
    const uint32_t d2 = m_direction2d < DIRECTIONS_2D ? m_direction2d : 0;
    const uint32_t d3 = m_direction3d < DIRECTIONS_3D ? m_direction3d : 0;
    const float speed = m_speed;
    const float turn = m_host->GetAgentTurnRate();
    uint32_t state = CHAR_STATES;
    // If idling is not allowed, state stays CHAR_STATES and RequestLocomotion ignores it.
    auto idleWater = [&] {
        if (MayIdle())
            state = m_host->IsDowned() ? 107 : m_host->IsAlert() ? 104 : 118;
    };
    switch (m_motion->GetMovementMode()) {
    case 0:
        if (m_host->IsDowned()) {
            state = 52;
        } else if (m_host->IsJumping()) {
            m_jumpDirection = 8;
            state = 31;
        } else if (!m_host->IsAlert() && speed == 0.0f && m_host->GetAgentVelocitySquared() > 11025.0f) {
            // 11025 is 105 squared: a character with no speed of its own whose velocity is still
            // above 105 slides.
            state = s_stateGroundSlide[d2];
        } else if (speed >= 280.0f) {
            state = Has(s_stateGroundSprint[d2]) ? s_stateGroundSprint[d2] : s_stateGroundRun[d2];
        } else if (speed >= 105.0f) {
            state = s_stateGroundRun[d2];
        } else if (speed == 0.0f) {
            state = turn > 0.0f ? 94 : turn < 0.0f ? 95 : m_host->IsAlert() ? 41 : 62;
        } else {
            state = s_stateGroundWalk[d2];
        }
        break;
    case 1:
        if (m_host->IsDowned()) {
            state = 52;
        } else if (m_host->IsJumping()) {
            m_jumpDirection = 8;
            state = 31;
        } else if (turn > 0.0f) {
            state = 94;
        } else if (turn < 0.0f) {
            state = 95;
        } else if (MayIdle()) {
            state = m_host->IsAlert() ? 41 : 62;
        }
        break;
    case 2:
        state = s_stateGroundSlide[d2];
        break;
    case 3:
        if (m_host->IsJumping()) {
            m_jumpDirection = m_rawDirection < 8 ? s_jumpDirection[m_rawDirection] : 8;
            state = s_stateAirJumpPrepare[m_jumpDirection];
        } else if (m_host->IsImpaired()) {
            state = Has(s_stateGroundLimp[d2]) ? s_stateGroundLimp[d2] : s_stateGroundWalk[d2];
        } else {
            const bool paced = m_host->HasCompositeAppearance() || m_host->IsPlayer() || m_host->HasWardrobe();
            // Characters that are not paced get no sprint, and run from 20 above the species' walk
            // speed: with 80, walking ends at 100.
            const float sprint = paced ? 280.0f : INFINITY;
            const float walk = paced ? 105.0f : m_host->GetSpeciesWalkSpeed() + 20.0f;
            if (speed >= sprint)
                state = Has(s_stateGroundSprint[d2]) ? s_stateGroundSprint[d2] : s_stateGroundRun[d2];
            else if (speed >= walk)
                state = s_stateGroundRun[d2];
            else
                state = s_stateGroundWalk[d2];
        }
        break;
    case 4:
        if (m_host->IsDowned()) {
            state = 9;
        } else if (m_host->IsGliding() && m_host->IsPlayer()) {
            state = m_host->GlideBoost()   ? s_stateAirGlideBoost[d2]
                    : m_host->GlideBrake() ? s_stateAirGlideBrake[d2]
                                           : s_stateAirGlide[d2];
        } else {
            state = s_stateAirFall[JumpDirection()];
        }
        break;
    case 5:
        state = s_stateAirJump[JumpDirection()];
        break;
    case 6:
        idleWater();
        break;
    case 7:
        if (m_slots->Overlay().IsActive() && (m_slots->Overlay().flags & AV_PLAY_SKILL_TRIGGERS))
            idleWater();
        else if (m_host->IsImpaired() || m_host->IsDowned())
            state = s_stateWaterLimp[d3];
        else
            state = s_stateWaterSwim[d3];
        break;
    case 8:
        if (m_host->IsJumping())
            m_jumpDirection = 8;
        if (MayIdle())
            state = 150;
        break;
    case 9:
        // Called for its effect: it stores the direction so the jump states can use it later.
        if (m_host->IsJumping())
            JumpDirection();
        state = s_stateWaterSurfaceSwim[d2];
        break;
    default:
        break;
    }
    RequestLocomotion(__LINE__, state);
    m_machineFlags &= ~1u;
}

// The order matters: variant, speed and directions feed the choice of locomotion, that choice is
// committed in the same step, and a transition without an animation enters its target at once.
// Ended records are cleared last because CommitPending still needs the state being left.
void CAvCharMachine::Advance(float dt) {
    m_timeInTransition += dt;
    UpdateVariant();
    if (!AvIsStandingMode(m_motion->GetMovementMode()))
        m_speed = m_host->GetAgentSpeed();
    if (ActiveFinished())
        EndActive();
    // Latched, because the slot stops looking finished as soon as another animation starts in it.
    if (m_transition.target != CHAR_STATES && ((m_transition.status & 3) || m_slots->FullBodyFinished()))
        m_transition.status |= 1;
    UpdateDirections();
    ChooseLocomotion();
    if (!IdleOverlaysAllowed() && m_slots->Overlay().HoldsAnimation() &&
        (m_slots->Overlay().flags & AV_PLAY_IDLE_OVERLAY))
        m_slots->FadeOutOverlay();
    CommitPending();
    EnterTarget();
    if (m_active.state != CHAR_STATES && (m_active.flags & 0x2))
        m_active = Record{};
    if (TransitionFinished())
        m_transition = TransitionRecord{};
}

// ---- Events ----------------------------------------------------------------------------

void CAvCharMachine::OnHit(bool attackerIsLocalOrTarget, uint32_t hitFlags, CAvCharAnimation* attacker,
                           uint32_t attackerStepFlags) {
    // The attacker pauses for 0.2 or 0.08 seconds unless its step flags forbid it. The zero
    // duration for this character's own slots sets the rate without starting a pause.
    if (!attackerIsLocalOrTarget)
        return;
    if (attacker && !(attackerStepFlags & 0x2)) {
        attacker->SetHitPause((attackerStepFlags & 0x1) ? 0.2f : 0.08f, AV_HIT_PAUSE_RATE);
        m_slots->SetHitPause(0.0f, AV_HIT_PAUSE_RATE);
    }
    if (m_host->IsFrozen() || hitFlags == 1 || hitFlags == 2 || !m_host->IsShown())
        return;
    if (CharStateIsHitReaction(m_active.state) || CharStateIsHitReaction(m_transition.target) ||
        CharStateIsHitReaction(m_pending.target))
        return;
    const uint32_t now = m_host->NowMs();
    const bool still = AvIsStandingMode(m_motion->GetMovementMode()) && !m_host->IsBusy() &&
                       m_host->GetAgentSpeed() == 0.0f;
    // Unsigned subtraction survives the clock wrapping: from 0xFFFFFF00 to 0x100 is 512 ms, too
    // soon for a large reaction at 750 but enough for a flinch at 500. The timed flags let the
    // first hit through.
    if (still && (!m_hitTimed || now - m_lastLargeHitMs >= LARGE_HIT_INTERVAL_MS)) {
        RequestTransition(__LINE__, m_host->InWater() ? 117 : 61, 0x9, CHAR_TRANSITION_NONE);
        m_lastLargeHitMs = now;
        m_hitTimed = true;
    } else if (!m_flinchTimed || now - m_lastFlinchMs >= FLINCH_INTERVAL_MS) {
        const Token64 token(uint64_t{FLINCH_TOKEN_LOW & ~0x1Fu} | MachineLetterCode(m_slots->PrimaryStance()));
        m_slots->PlayFlinch(token, 0.0f, 0.1f, 0.1f);
        m_lastFlinchMs = now;
        m_flinchTimed = true;
    }
}

// Picks the transition name for the next locomotion request: a fall of up to 32 gives none, one
// below the host's limit a normal landing, and from the limit on a hard one. The jump direction is
// released even in water.
void CAvCharMachine::OnLand(float fallHeight) {
    m_jumpDirection = 9;
    if (m_host->InWater() || m_active.state == 40 || m_transition.target == 40)
        return;
    if (fallHeight <= 32.0f)
        m_landingName = CHAR_TRANSITION_NONE;
    else if (fallHeight < m_host->GetHardLandingHeight())
        m_landingName = LAND;
    else
        m_landingName = LAND_HARD;
}

void CAvCharMachine::OnTimer(uint32_t key) {
    if (key == TIMER_END) {
        if (!(m_active.flags & 0x4))
            EndActive();
        return;
    }
    if (key != TIMER_FIDGET)
        return;
    // No new timer is set on this path; the next idle request starts it again.
    if (m_host->SuppressesFidgets() || m_transition.target != CHAR_STATES || m_host->HasVoiceSet() ||
        m_host->LocalInputMoving())
        return;
    const uint32_t active = m_active.state;
    if (active == 41 || active == 62)
        RequestTransition(__LINE__, 60, 0x18, CHAR_TRANSITION_NONE);
    else if (active == 104 || active == 118)
        RequestTransition(__LINE__, 115, 0x18, CHAR_TRANSITION_NONE);
    m_host->SetTimer(TIMER_FIDGET, static_cast<uint32_t>((15.0f * m_host->Random() + 5.0f) * 1000.0f));
}

void CAvCharMachine::OnEmote(uint32_t emoteId, Token64 token, uint32_t durationMs) {
    float blendIn = 0.25f, blendOut = 0.25f;
    if (!m_host->GetEmoteTimings(emoteId, &blendIn, &blendOut)) {
        // The emote id comes from the server: an id without a record plays nothing.
        if (!m_emoteReported)
            LogPrintfA(LOG_ERROR, "character animation: emote %u has no content record", emoteId);
        m_emoteReported = true;
        return;
    }
    // The limit is ten days in milliseconds. A duration of 0, or one at or above the limit, plays
    // without an end, and 2500 gives 2.5 seconds.
    const float start = durationMs > 0 && durationMs < 864000000u ? static_cast<float>(durationMs) / 1000.0f : -1.0f;
    m_slots->PlayOverlay(0, token, start, blendIn, blendOut, 0);
    // A whole-body emote must not compete with the machine, so the active state, the transition
    // and the pending request are closed.
    if (m_slots->OverlayPending().layer == 0) {
        EndActive();
        if (m_transition.target != CHAR_STATES)
            m_transition.status |= 1;
        m_pending = TransitionRecord{};
        m_landingName = CHAR_TRANSITION_NONE;
    }
}

// The slots are emptied first, so the death state has no older animation to wait for or blend
// from. The flags are tested before the surroundings; a character in 51 or 52, the downed states,
// gets 44, and otherwise the damage kind decides. A physics death requests no state.
void CAvCharMachine::OnDeath(uint32_t flags, uint32_t damageKind) {
    const uint32_t previous = m_active.state;
    m_slots->ClearAll();
    m_host->KillTimer(TIMER_FIDGET);
    uint32_t state;
    if (flags & 0x20) {
        state = 50;
    } else if (flags & 0x8) {
        state = 45;
    } else if (m_host->PhysicsDeath()) {
        m_slots->CancelFullBody();
        return;
    } else if (m_host->InWater()) {
        state = 105;
    } else if (previous == 51 || previous == 52) {
        state = 44;
    } else {
        state = damageKind == 0 ? 43 : damageKind == 2 ? 46 : damageKind == 3 ? 47 : damageKind == 4 ? 48 : 49;
    }
    // 49 steps in when the machine lacks the chosen state. 0x80 keeps the animation held until
    // something ends it, as OnRevive does.
    RequestTransition(__LINE__, Has(state) ? state : 49, 0x81, CHAR_TRANSITION_NONE);
}

// 0x8 on the airborne state 9 lets locomotion move on to 52 once the character, still downed, is
// on the ground.
void CAvCharMachine::OnDowned() {
    if (m_host->InWater())
        RequestTransition(__LINE__, 106, 0x1, CHAR_TRANSITION_NONE);
    else if (m_motion->GetMovementMode() == 4)
        RequestTransition(__LINE__, 9, 0x9, CHAR_TRANSITION_NONE);
    else
        RequestTransition(__LINE__, 51, 0x1, CHAR_TRANSITION_NONE);
}

// Ending the active state lets go of the death animation that 0x80 was holding. In water no state
// is requested, and the locomotion choice in Advance takes over.
void CAvCharMachine::OnRevive(uint32_t previousLifeState) {
    m_pending = TransitionRecord{};
    EndActive();
    if (m_host->InWater())
        return;
    uint32_t state;
    if (previousLifeState == 2) {
        state = 78;
    } else if (previousLifeState == 1) {
        state = m_host->IsPlayer() ? 78 : Has(80) ? 80 : 77;
    } else {
        LogPrintfA(LOG_ERROR, "character animation: revive from life state %u", previousLifeState);
        return;
    }
    RequestTransition(__LINE__, state, 0x8, CHAR_TRANSITION_NONE);
}

void CAvCharMachine::OnAlert(uint32_t flags) {
    if (m_host->IsDead())
        return;
    const bool water = m_host->InWater();
    if (flags & 0x4) {
        const uint32_t state = water ? 185 : 93;
        if (Has(state))
            RequestTransition(__LINE__, state, 0, CHAR_TRANSITION_NONE);
        return;
    }
    if (!m_host->WeaponsOut() || m_host->IsGliding())
        return;
    const uint32_t kind = m_host->GetMainHandItemKind();
    // The token is put together by hand: the item kind picks the high word and flag 0x8 the low
    // one, whose lowest ten bits are free for two letters. Stance 'a' with 'g' gives 1 + 7 * 32 =
    // 225.
    const uint64_t high = kind == AV_ITEM_KIND_NONE ? 0x5u : (kind == 18 || kind == 16) ? 0x889Du : 0x1F7A5u;
    const uint64_t low = (flags & 0x8) ? 0xC3223400u : 0xDF49B400u;
    const uint64_t first = MachineLetterCode(water ? 'w' : m_slots->PrimaryStance());
    const uint64_t second = MachineLetterCode(water ? 'w' : 'g');
    const Token64 token((high << 32) | low | first | (second << 5));
    // The length of 0.65 cuts the overlay short on the move; when standing, in water or with 0x8
    // it is 0 and the overlay plays out.
    float start = 0.65f, blend = 0.1f;
    if (water) {
        start = 0.0f;
        blend = 0.5f;
    } else if ((flags & 0x8) || AvIsStandingMode(m_motion->GetMovementMode())) {
        start = 0.0f;
    }
    m_slots->PlayOverlay(1, token, start, blend, blend, 0x100);
}

void CAvCharMachine::OnBlowout() {
    EndActive();
    RequestTransition(__LINE__, 42, 0x81, CHAR_TRANSITION_NONE);
}

// A distance above 0 gives 64 from behind and 63 from the front, other distances the reverse; with
// neither side the result is 63. In water 63 and 64 become 119 and 120.
void CAvCharMachine::OnKnockback(uint32_t attacker, float distance) {
    uint32_t state = 63;
    if (attacker == AV_ATTACKER_BEHIND)
        state = distance > 0.0f ? 64 : 63;
    else if (attacker == AV_ATTACKER_FRONT)
        state = distance > 0.0f ? 63 : 64;
    if (m_host->InWater())
        state += 56;
    RequestTransition(__LINE__, state, 0x1, CHAR_TRANSITION_NONE);
}

// With the attacker behind, forward false gives 66, while forward true gives 65 in directions 2
// and 6 and 66 otherwise. 0x80 holds the animation until something such as OnKnockdownRecover ends
// it.
void CAvCharMachine::OnKnockdown(bool attackerBehind, bool forward) {
    bool front = forward;
    if (attackerBehind && (!forward || m_direction2d == 2 || m_direction2d == 6))
        front = !front;
    RequestTransition(__LINE__, front ? 66 : 65, 0x81, CHAR_TRANSITION_NONE);
}

void CAvCharMachine::OnKnockdownRecover() {
    RequestTransition(__LINE__, m_active.state == 65 ? 77 : 79, 0x8, CHAR_TRANSITION_NONE);
}

void CAvCharMachine::OnStun(uint32_t kind) {
    if (kind == 0 || kind == 1 || kind == 5)
        return;
    // Without 0x4 or 0x8, locomotion cannot cut the stun short.
    RequestTransition(__LINE__, m_host->InWater() ? 149 : 92, 0x1, CHAR_TRANSITION_NONE);
}

void CAvCharMachine::OnStunEnd(uint32_t kind) {
    if (kind == 2 || kind == 3 || kind == 5)
        return;
    EndActive();
}

// The direction indexes the evade tables, so a value out of range is refused. Custom kinds 1 to 3
// map to three states in a row, kind 2 to 55 or in water 110, with 57 or 112 if the machine lacks
// them. Flags of 0 keep locomotion out until the evade is over.
void CAvCharMachine::OnEvade(uint32_t direction) {
    if (direction >= CHAR_EVADE_DIRECTIONS) {
        LogPrintfA(LOG_ERROR, "character animation: evade direction %u out of range", direction);
        return;
    }
    const bool water = m_host->InWater();
    const uint32_t kind = m_host->GetCustomEvadeKind();
    uint32_t state;
    if (kind >= 1 && kind <= 3) {
        state = (water ? 109u : 54u) + (kind - 1);
        if (!Has(state))
            state = water ? 112 : 57;
    } else {
        state = water ? s_stateWaterEvade[direction] : s_stateGroundEvade[direction];
    }
    RequestTransition(__LINE__, state, 0, CHAR_TRANSITION_NONE);
}

// The pause is cleared first: while it runs, ApplyRates holds the overlay at the pause rate and
// DetectEnd does not end a playing slot.
void CAvCharMachine::OnOverlayFadeOut() {
    m_slots->ClearHitPause();
    m_slots->FadeOutOverlay();
}

void CAvCharMachine::OnOverlayEnd() {
    m_slots->ClearHitPause();
    m_slots->EndOverlay();
}
