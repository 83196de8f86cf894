/*
 * Runs one character view's animation by answering the motion, slot and state machine components
 * as their host and passing their requests on to the shown model. UpdateMotion takes a snapshot of
 * the agent, advances the millisecond clock and then the motion; the agent getters read that
 * snapshot until EndFrame drops it. UpdateSlots binds to the model now shown before the slots
 * update, so a swap restarts slots and machine together. Requests come back through Play, which
 * wraps the model's animation id in a counted handle, and AdvanceSlotsLate commits the slots at
 * the end.
 */
#include "Vara/AgentView/AvCharAnimator.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Animation/AnimManager.h"

namespace AgentView {

namespace {

// A started animation of a view's model, followed by the id the model gave
// it: once the model no longer knows the id, or the view shows another
// model, the animation reads as stopped. The handle holds no reference: the
// view drops its model when it swaps, and the slots restart on the new one
// the same frame. The model port takes no rate, fade or stop of a started
// animation, so those are kept here and the animation runs out on the
// model's own clock.
class CPortHandle final : public IAvAnimHandle {
public:
    CPortHandle(const CAvCharacter* view, IAvModel* model, uint32_t id, float rate)
        : m_view(view), m_model(model), m_id(id), m_rate(rate) {}
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0)
            MemDelete(this);
    }
    // Stop sets just a flag here, so the two time getters go on answering from the model after it
    // while this one turns false.
    bool IsPlaying() const override {
        float current, remaining;
        return !m_stopped && Times(&current, &remaining);
    }
    float GetRemainingTime() const override {
        float current = 0.0f, remaining = 0.0f;
        return Times(&current, &remaining) ? remaining : 0.0f;
    }
    float GetPosition() const override {
        float current = 0.0f, remaining = 0.0f;
        return Times(&current, &remaining) ? current : 0.0f;
    }
    float GetRate() const override { return m_rate; }
    void SetRate(float rate) override { m_rate = rate; }
    float GetMoveSpeed() const override { return 0.0f; }
    void FadeOut(float seconds) override { (void)seconds; }
    void Stop(bool afterBlendOut) override {
        (void)afterBlendOut;
        m_stopped = true;
    }
    void Notify(uint32_t value) override { (void)value; }

private:
    // The pointer comparison has to come first: the handle holds no reference, so m_model may be
    // called only while the view still shows that model. On false the outputs may be unset, which
    // is why the getters fall back to 0.
    bool Times(float* current, float* remaining) const {
        return m_view->GetModelComponent().GetShownModel() == m_model &&
               m_model->GetAnimationTimes(m_id, current, remaining);
    }

    const CAvCharacter* m_view;
    IAvModel* m_model;
    uint32_t m_id;
    float m_rate;
    // Starts at the one reference that Play hands to its caller.
    uint32_t m_refs = 1;
    bool m_stopped = false;
};

class CAnimatorMaker final : public IAvCharAnimatorMaker {
public:
    IAvCharAnimator* Create(CAvCharacter* view) override {
        return MemNew<CAvCharAnimator>(MemCategoryGetAgentView(), view, manager);
    }
    const CAnimManager* manager = nullptr;
};

// Static because the installed maker is kept by pointer. A second AvUseCharAnimator call changes
// the manager for animators created from then on; existing ones keep theirs.
CAnimatorMaker s_managerMaker;

// The model layer additive requests (flinches) play on.
constexpr uint32_t LAYER_ADDITIVE = 2;

bool Finite(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

void AvUseCharAnimator(const CAnimManager* manager) {
    s_managerMaker.manager = manager;
    AvSetCharAnimatorMaker(&s_managerMaker);
}

// The machine takes the addresses of the slots and the motion, which are declared before it and so
// are constructed first. The random seed mixes in the view's address so that different views tend
// to run different sequences.
CAvCharAnimator::CAvCharAnimator(CAvCharacter* view, const CAnimManager* manager)
    : m_view(view),
      m_manager(manager),
      m_motion(this),
      m_slots(this),
      m_machine(this, &m_slots, &m_motion),
      m_random(0x9E3779B9u ^ reinterpret_cast<uintptr_t>(view)) {}

CAvCharAnimator::~CAvCharAnimator() = default;

void CAvCharAnimator::Start() {
    m_motion.Init();
    m_motion.Reset();
}

void CAvCharAnimator::Restart() {
    // Forgetting the bound model makes BindModel take the shown one for new, so slots and machine
    // restart even when the model is the same.
    m_boundModel = nullptr;
    BindModel();
}

void CAvCharAnimator::BindModel() {
    IAvModel* shown = m_view->GetModelComponent().GetShownModel();
    if (shown == m_boundModel)
        return;
    // Set before the slots and the machine are touched, because GetAnimModel and Play answer from
    // this pointer if either calls back.
    m_boundModel = shown;
    m_slots.Restart();
    m_machine.Reset();
    if (!shown)
        return;
    const CAnimManager* manager = m_manager ? m_manager : AnimManagerGet();
    const char16_t* file = GetModelFileName();
    // Called with null when there is no manager or no file name, so the machine still learns that
    // a model arrived.
    m_machine.OnModelLoaded(manager && file ? manager->FindMachine(file) : nullptr);
}

void CAvCharAnimator::AdvanceClock(float dt) {
    // Whole milliseconds, the rest carried, so that short frames add up.
    if (std::isfinite(dt) && dt > 0.0f) {
        // A frame of 16.6 ms adds 16 to the clock and carries 0.6; the next one makes 17.2, adds
        // 17 and carries 0.2.
        m_clockRest += dt * 1000.0f;
        const float whole = std::floor(m_clockRest);
        m_clockRest -= whole;
        m_nowMs += static_cast<uint32_t>(whole);
    }
    if (m_stopDueMs && m_nowMs >= m_stopDueMs) {
        // Cleared before the call, so that the motion may add a new stop timer from inside
        // OnStopTimer without losing it.
        m_stopDueMs = 0;
        m_motion.OnStopTimer();
    }
    if (!m_timersSet)
        return;
    // Cleared before the loop, not after it: OnTimer may call SetTimer and fill an entry the loop
    // has already passed, and then the flag SetTimer raises is what keeps that timer checked.
    m_timersSet = false;
    for (Timer& timer : m_timers) {
        if (timer.dueMs && m_nowMs >= timer.dueMs) {
            // Freed first, so that the machine can set the same key again from OnTimer.
            timer.dueMs = 0;
            m_machine.OnTimer(timer.key);
        }
        m_timersSet |= timer.dueMs != 0;
    }
}

void CAvCharAnimator::UpdateMotion(float dt, const float cameraPoint[3]) {
    (void)cameraPoint;
    m_frame.valid = false;
    // The snapshot comes before the clock and the motion, since a due stop timer and the motion's
    // step both ask for the agent's values.
    ReadAgent(&m_frame);
    AdvanceClock(dt);
    m_motion.Advance(dt);
}

void CAvCharAnimator::UpdateSlots(float dt) {
    BindModel();
    m_slots.Update(dt);
}

void CAvCharAnimator::AdvanceMachine(float dt) { m_machine.Advance(dt); }

// The requests of this frame start on the model once it has advanced.
void CAvCharAnimator::AdvanceSlotsLate(float dt) {
    (void)dt;
    m_slots.Commit();
}

void CAvCharAnimator::GetModelPosition(SectionPoint* out) const {
    const AvSectionPoint& at = m_motion.GetModelPosition();
    *out = {at.position.x, at.position.y, at.position.z, at.section};
}

void CAvCharAnimator::GetFacing(float out[3]) const {
    const AvVec3& f = m_motion.GetFacing();
    out[0] = f.x, out[1] = f.y, out[2] = f.z;
}

void CAvCharAnimator::GetVelocity(float out[3]) const {
    const AvVec3 v = m_motion.GetVelocity();
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

void CAvCharAnimator::GetTransform(Matrix43* out, float scale) const {
    // A zero, negative or NaN scale fails the comparison and falls back to 1.
    const float s = scale > 0.0f ? scale : 1.0f;
    m_motion.GetTransform(out, {s, s, s});
}

const char16_t* CAvCharAnimator::GetStateName() const {
    // The state shown: the active one, else the one a transition is taking
    // the character to; null while nothing plays (no machine yet).
    uint32_t state = m_machine.GetActiveState();
    if (state >= CHAR_STATES)
        state = m_machine.GetTransitionTarget();
    return state < CHAR_STATES ? CharStateGetName(state) : nullptr;
}

// Returns how many of the two slots hold an animation, full body first, even when fewer fit: with
// a capacity of 1 and both holding, one token is written and 2 is returned.
unsigned CAvCharAnimator::GetAnimationTokens(uint64_t* out, unsigned capacity) const {
    auto& slots = const_cast<CAvCharAnimation&>(m_slots);
    const CAvCharAnimationSlot* playing[2] = {&slots.FullBody(), &slots.Overlay()};
    unsigned count = 0;
    for (const CAvCharAnimationSlot* slot : playing) {
        if (!slot->HoldsAnimation())
            continue;
        if (count < capacity)
            out[count] = slot->token.Bits();
        ++count;
    }
    return count;
}

// ---- Hosts ----------------------------------------------------------------------------

bool CAvCharAnimator::IsPlayer() const { return m_view->GetCharacter()->IsPlayer(); }

bool CAvCharAnimator::IsDead() const { return m_view->GetCharacter()->GetLifeState() == 1; }

bool CAvCharAnimator::IsDowned() const { return m_view->GetCharacter()->GetLifeState() == 2; }

uint32_t CAvCharAnimator::GetLocale() const { return m_view->GetCharacter()->GetLocale(); }

bool CAvCharAnimator::WeaponsOut() const { return m_view->GetGear().Facts().weaponsDrawn; }

uint32_t CAvCharAnimator::GetMainHandItemKind() const {
    const AvItem* item = m_view->GetGear().GetMainHandItem();
    if (!item)
        return AV_ITEM_KIND_NONE;
    // An item without a definition counts as armor, which keeps it apart from an empty hand.
    return item->def ? item->def->itemType : AV_ITEM_TYPE_ARMOR;
}

// A linear congruential step that wraps at 32 bits. The top 24 bits are divided by 2^24, which a
// float holds exactly, so the result lies in [0, 1): a shifted value of 8388608 gives 0.5, and 1
// is not reached.
float CAvCharAnimator::Random() {
    m_random = m_random * 1664525u + 1013904223u;
    return static_cast<float>(m_random >> 8) / 16777216.0f;
}

bool CAvCharAnimator::GetFloatRate(float* rate) const {
    // No configuration record carries the float rate here.
    (void)rate;
    return false;
}

void CAvCharAnimator::ReadAgent(FrameAgent* out) const {
    *out = FrameAgent{};
    // Valid even without an agent: the defaults (zero position, velocity and speed, facing +x,
    // movement state 1) then serve the frame and the getters need not ask again.
    out->valid = true;
    const IAgent* agent = m_view->GetAgent();
    if (!agent)
        return;
    out->hasAgent = true;
    SectionPoint at;
    agent->GetSectionPoint(&at);
    out->position = {at.section, {at.x, at.y, at.z}};
    float v[3] = {0, 0, 0};
    agent->GetVelocity(v);
    // A velocity with a NaN or infinite part is dropped whole and the zero default stays, which
    // keeps it out of the motion.
    if (Finite(v))
        out->velocity = {v[0], v[1], v[2]};
    float f[3] = {1, 0, 0};
    agent->GetFacing(f);
    out->facing = {f[0], f[1], f[2]};
    out->medium = agent->GetMedium();
    const CAgentChar* character = agent->GetCore() ? agent->GetCore()->AsChar() : nullptr;
    out->movementState = character ? character->GetMovementState() : 1;
    const float speed = agent->GetCurrentSpeed();
    out->speed = std::isfinite(speed) ? speed : 0.0f;
}

// Outside a frame the agent is read anew on each call into m_live. The next such call overwrites
// the returned reference, so copy what you need, as the getters do.
const CAvCharAnimator::FrameAgent& CAvCharAnimator::Agent() const {
    if (m_frame.valid)
        return m_frame;
    ReadAgent(&m_live);
    return m_live;
}

AvSectionPoint CAvCharAnimator::GetAgentPosition() const { return Agent().position; }

AvVec3 CAvCharAnimator::GetAgentVelocity() const { return Agent().velocity; }

AvVec3 CAvCharAnimator::GetAgentFacing() const { return Agent().facing; }

uint32_t CAvCharAnimator::GetAgentMedium() const { return Agent().medium; }

uint32_t CAvCharAnimator::GetAgentMovementState() const { return Agent().movementState; }

float CAvCharAnimator::GetAgentCurrentSpeed() const { return Agent().speed; }

IAvAnimModel* CAvCharAnimator::GetAnimModel() { return m_boundModel ? this : nullptr; }

bool CAvCharAnimator::IsControlled() const { return m_view->GetCharacter()->IsControlled(); }

bool CAvCharAnimator::IsModelLoading() const {
    return m_view->IsLoading() || m_view->GetModelComponent().IsProxyShown();
}

const char16_t* CAvCharAnimator::GetModelFileName() const {
    return m_view->GetModelComponent().GetModelFileName();
}

float CAvCharAnimator::GetAgentVelocitySquared() const {
    const AvVec3 v = GetAgentVelocity();
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

bool CAvCharAnimator::IsShown() const { return m_view->HasModel(); }

bool CAvCharAnimator::HasVoiceSet() const { return m_view->GetGear().Sound().HasVoiceSet(); }

// Restarts a running timer of the same key, else takes the first free entry. With the clock at
// 500, 100 ms falls due at 601; the extra millisecond also keeps a 0 ms timer set from OnTimer
// from firing in the same pass.
void CAvCharAnimator::SetTimer(uint32_t key, uint32_t ms) {
    Timer* free = nullptr;
    for (Timer& timer : m_timers) {
        if (timer.dueMs && timer.key == key) {
            free = &timer;
            break;
        }
        // The search goes on past a free entry, because the key may be running further along and
        // two entries would fire it twice.
        if (!timer.dueMs && !free)
            free = &timer;
    }
    // Every key the machine sets is one of a few: a full table drops the
    // new timer instead of one that runs.
    if (free) {
        *free = {key, m_nowMs + ms + 1};
        m_timersSet = true;
    }
}

// Leaves m_timersSet alone; the next AdvanceClock works it out again from the entries.
void CAvCharAnimator::KillTimer(uint32_t key) {
    for (Timer& timer : m_timers)
        if (timer.key == key)
            timer.dueMs = 0;
}

// For an unknown emote both outputs stay untouched.
bool CAvCharAnimator::GetEmoteTimings(uint32_t emoteId, float* blendIn, float* blendOut) const {
    AvCharEmote emote;
    if (!AvCharContent()->GetEmote(emoteId, &emote))
        return false;
    *blendIn = emote.blendIn;
    *blendOut = emote.blendOut;
    return true;
}

IAvAnimHandle* CAvCharAnimator::Play(uint32_t layer, const ModelAnimPlayDesc& request, float syncTime) {
    if (!m_boundModel)
        return nullptr;
    AvAnimPlay play;
    play.token = request.token;
    play.flags = request.flags;
    // The slot's sync time is added to the request's own start: 0.25 and 0.5 start the animation
    // at 0.75.
    play.offset = request.startOffset + syncTime;
    play.rate = request.speed;
    play.duration = request.duration;
    play.easeIn = request.easeIn;
    play.easeOut = request.easeOut;
    const uint32_t id = m_boundModel->PlayAnimation(layer, play);
    // Id 0 means the model started nothing, so the caller gets null and no handle. Otherwise the
    // caller owns one reference and must release it.
    if (!id)
        return nullptr;
    return MemNew<CPortHandle>(MemCategoryGetAgentView(), m_view, m_boundModel, id, request.speed);
}

// Fire and forget: the model's id is dropped, so an additive animation has no handle to query or
// stop it by, and the request's start offset is not passed on.
void CAvCharAnimator::PlayAdditive(const ModelAnimPlayDesc& request) {
    if (!m_boundModel)
        return;
    AvAnimPlay play;
    play.token = request.token;
    play.flags = request.flags;
    play.rate = request.speed;
    play.duration = request.duration;
    play.easeIn = request.easeIn;
    play.easeOut = request.easeOut;
    m_boundModel->PlayAnimation(LAYER_ADDITIVE, play);
}

}  // namespace AgentView
