// The cast bar in the middle of the play screen.

#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"

namespace Ui {

namespace {

// Shows a bar that fills while the controlled character uses a skill. The root listens to one
// character; the event that starts a use makes it choose a bar kind, destroy the earlier bars and
// create a new one. Later events go through GetTrackingBar to the bar with the same skill id,
// which turns them into start, complete and stop messages for its segments. In each bar, Start
// adds the segments and calls Begin, which sets m_tracking; EndTracking clears it and sets the
// timer that leads to the fade-out. While m_tracking is set a second Start is refused, and once it
// is clear the progress and end calls do nothing.
constexpr uint32_t SKP_BAR_TIMER_END = 0, SKP_BAR_TIMER_CHANNEL = 1, SKP_BAR_TIMER_STAGE = 2;
constexpr uint32_t SKP_CHANNEL_SCHEME = 0, SKP_WARMUP_SCHEME = 5;
// The order kind the bars are chosen for: the server's cast of a skill.
constexpr uint32_t SKP_ORDER_KIND_CAST = 0;

// A zero frame is ignored, so callers can pass the result of FrameGetChild directly even when that
// part was not made.
void Send(uint32_t frame, uint32_t msg) {
    if (frame)
        FrameSendMsg(frame, msg, nullptr, nullptr);
}

}  // namespace

// ---- every bar ----

void CSkillProgressBar::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

// The size is fixed whatever the segments are. The root reads it back as the native size when it
// centres the bar.
void CSkillProgressBar::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{200, 50}; }

uint32_t CSkillProgressBar::AddSegment(uint32_t code, uint32_t scheme, float start, float end, float total,
                                       int depth) {
    // Start and end are seconds on a timeline of total seconds. The new segment is only set up
    // here; the caller sends the start message when its part of the use begins.
    const uint32_t segment = FrameCreate(m_frameId, 0, code, SkpSegmentProc, nullptr);
    FrameSetDepth(segment, depth);
    // The scheme travels as the pointer's own value, while range and speed below are passed as
    // addresses of locals that end with this method.
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_SCHEME, reinterpret_cast<void*>(uintptr_t{scheme}), nullptr);
    float range[3] = {start, end, total};
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_RANGE, range, nullptr);
    float speed = 1;
    FrameSendMsg(segment, SKP_SEGMENT_MSG_SET_SPEED, &speed, nullptr);
    return segment;
}

void CSkillProgressBar::Begin(uint32_t skillId) {
    m_skillId = skillId;
    FrameTweenOpacity(m_frameId, 0, 1, SKP_BAR_FADE_IN, 4);
    // The Start methods refuse to run while this is set, so they call Begin only after their
    // segments are made.
    m_tracking = true;
}

void CSkillProgressBar::EndTracking() {
    // Tracking ends at once, before the wait and the fade, so events that arrive meanwhile no
    // longer reach this bar.
    m_tracking = false;
    FrameSetTimer(m_frameId, SKP_BAR_TIMER_END, SKP_BAR_END_WAIT);
}

void CSkillProgressBar::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_TIMER)
        return;
    // A timer message without a record is taken as the end timer. Other ids go to the bar's own
    // OnTimer.
    const uint32_t id = in ? static_cast<const FrameTimerRecord*>(in)->id : SKP_BAR_TIMER_END;
    // The end's wait is over: fade out and go.
    if (id == SKP_BAR_TIMER_END)
        FrameTweenOpacity(m_frameId, 1, 0, SKP_BAR_FADE_OUT, 1);
    else
        OnTimer(id);
}

// ---- the warm-up bar ----

void CSkillProgressWarmup::Start(uint32_t skillId, float seconds, bool timed) {
    // A second start would add another segment under a child code already in use.
    if (m_tracking)
        return;
    m_timed = timed;
    // One segment from 0 to seconds, with the same total, covers the whole bar.
    Send(AddSegment(SKP_BAR_SEGMENT, SKP_WARMUP_SCHEME, 0, seconds, seconds, 0), SKP_SEGMENT_MSG_START);
    Begin(skillId);
}

void CSkillProgressWarmup::Trigger(uint32_t index) {
    // Only the first execute, index 0, completes the bar. Tracking ends with it, so the end event
    // that follows changes nothing.
    if (!m_tracking || index != 0)
        return;
    Send(FrameGetChild(m_frameId, SKP_BAR_SEGMENT), SKP_SEGMENT_MSG_COMPLETE);
    EndTracking();
}

void CSkillProgressWarmup::End(bool completed) {
    if (!m_tracking)
        return;
    // A timed bar completes at its execute: an end before it stops it.
    const bool complete = completed && !m_timed;
    // Only an untimed bar that ended normally is completed here; a timed one, or any use cut
    // short, is stopped.
    Send(FrameGetChild(m_frameId, SKP_BAR_SEGMENT), complete ? SKP_SEGMENT_MSG_COMPLETE : SKP_SEGMENT_MSG_STOP);
    EndTracking();
}

void CSkillProgressWarmup::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t segment = FrameGetChild(m_frameId, SKP_BAR_SEGMENT))
        FrameSetRect(segment, record->content);
}

void SkpWarmupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressWarmup>::Proc(hdr, in, out);
}

// ---- the channel bar ----

void CSkillProgressChannel::Start(uint32_t skillId, float execute1, float execute2) {
    if (m_tracking)
        return;
    m_execute1 = execute1;
    m_execute2 = execute2;
    m_executed = false;
    // With executes at 0.5 and 2 seconds, the warm-up part covers 0 to 0.5 and the channel part
    // 0.5 to 2, both on a timeline of 2. Without a first execute there is no warm-up part.
    if (execute1 != 0)
        Send(AddSegment(SKP_CHANNEL_WARMUP_PART, SKP_WARMUP_SCHEME, 0, execute1, execute2, 0), SKP_SEGMENT_MSG_START);
    // The channel part is made at the start so that it has its place on the bar, but with a
    // warm-up it stays unstarted until Trigger.
    const uint32_t channel = AddSegment(SKP_CHANNEL_PART, SKP_CHANNEL_SCHEME, execute1, execute2, execute2, 1);
    // A channel from the start fills at once and has no execute to wait for.
    if (execute1 == 0)
        Send(channel, SKP_SEGMENT_MSG_START);
    Begin(skillId);
    FrameInvalidateArrange(m_frameId);
}

void CSkillProgressChannel::Trigger(uint32_t index) {
    // A channel that began at 0 is already running, and m_executed keeps a repeated execute from
    // starting the channel part and its timer again.
    if (!m_tracking || index != 0 || m_execute1 == 0 || m_executed)
        return;
    Send(FrameGetChild(m_frameId, SKP_CHANNEL_WARMUP_PART), SKP_SEGMENT_MSG_COMPLETE);
    Send(FrameGetChild(m_frameId, SKP_CHANNEL_PART), SKP_SEGMENT_MSG_START);
    // The timer covers the channel part alone: executes at 0.5 and 2 give 1.5 seconds.
    FrameSetTimer(m_frameId, SKP_BAR_TIMER_CHANNEL, m_execute2 - m_execute1);
    m_executed = true;
}

void CSkillProgressChannel::End(bool completed) {
    if (!m_tracking)
        return;
    // Cut short, both parts stop; a channel that ends keeps its parts.
    if (!completed) {
        // A channel that began at 0 has no warm-up part, and Send passes over the missing frame.
        Send(FrameGetChild(m_frameId, SKP_CHANNEL_WARMUP_PART), SKP_SEGMENT_MSG_STOP);
        Send(FrameGetChild(m_frameId, SKP_CHANNEL_PART), SKP_SEGMENT_MSG_STOP);
    }
    EndTracking();
}

// Running out fills the channel part but does not end tracking; the bar stays until the
// character's end event calls End.
void CSkillProgressChannel::OnTimer(uint32_t id) {
    if (id == SKP_BAR_TIMER_CHANNEL)
        Send(FrameGetChild(m_frameId, SKP_CHANNEL_PART), SKP_SEGMENT_MSG_COMPLETE);
}

void CSkillProgressChannel::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& r = record->content;
    const float W = r.x1 - r.x0;
    // The warm-up part's share of the bar (the whole when the channel has no
    // length).
    const float share = m_execute2 > 0 ? m_execute1 / m_execute2 : 0;
    // Executes at 0.5 and 2 give a share of 0.25, so a bar 200 wide splits 50 from its left edge.
    // With a share of 0 the channel part takes the whole width.
    const float split = r.x0 + W * share;
    if (const uint32_t warmup = FrameGetChild(m_frameId, SKP_CHANNEL_WARMUP_PART))
        FrameSetRect(warmup, Rect2f{r.x0, r.y0, split, r.y1});
    if (const uint32_t channel = FrameGetChild(m_frameId, SKP_CHANNEL_PART))
        FrameSetRect(channel, Rect2f{split, r.y0, r.x1, r.y1});
}

void SkpChannelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressChannel>::Proc(hdr, in, out);
}

// ---- the charge bar ----

bool CSkillProgressCharge::Start(uint32_t skillId, const SkpSkillTiming& timing) {
    // The false result covers a bar already running as well as a sequence without stages, and is
    // returned before any segment or field is touched.
    const PackAnimSequenceDataV0* seq = timing.GetSequence();
    if (m_tracking || !seq || !seq->chargeStageCount || !seq->chargeStages)
        return false;
    // Stages past MAX_STAGES are dropped, and the total below counts only the kept ones, so these
    // still fill the whole bar.
    m_stageCount = std::min<uint32_t>(seq->chargeStageCount, MAX_STAGES);
    float total = 0;
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        // The stages are copied because the timing belongs to the caller's event handler and ends
        // with it, while the bar runs on.
        m_stages[i] = seq->chargeStages[i];
        total += static_cast<float>(m_stages[i].duration) / 1000;
    }
    m_hasLoop = timing.HasLoop();
    m_loopTerm = timing.GetLoopTermStepIndex();
    float start = 0;
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        const float end = start + static_cast<float>(m_stages[i].duration) / 1000;
        // Durations of 500 and 1000 ms give segments 0 to 0.5 and 0.5 to 1.5 on a total of 1.5
        // seconds. Schemes count up from 1 and stay at 4 from the fourth stage on.
        AddSegment(SKP_CHARGE_STAGE_FIRST + i, std::min<uint32_t>(i + 1, 4), start, end, total, static_cast<int>(i));
        start = end;
    }
    m_stageIndex = 0;
    // The first stage can start only now, because StartStage finds its segment by child code.
    StartStage();
    Begin(skillId);
    FrameInvalidateArrange(m_frameId);
    return true;
}

void CSkillProgressCharge::StartStage() {
    // Past the last stage there is nothing to start: a full charge sets no new timer and waits for
    // its release or its end.
    if (m_stageIndex >= m_stageCount)
        return;
    Send(FrameGetChild(m_frameId, SKP_CHARGE_STAGE_FIRST + m_stageIndex), SKP_SEGMENT_MSG_START);
    // The stage before may still have its time pending: only this stage's counts.
    FrameKillTimer(m_frameId, SKP_BAR_TIMER_STAGE);
    FrameSetTimer(m_frameId, SKP_BAR_TIMER_STAGE, static_cast<float>(m_stages[m_stageIndex].duration) / 1000);
}

void CSkillProgressCharge::SetChargeLevel(uint32_t level) {
    if (!m_tracking)
        return;
    // The count stops at the first stage whose ending level is above the given one. With ending
    // levels 1, 2 and 3, a level of 2 counts two stages.
    uint32_t reached = 0;
    while (reached < m_stageCount && m_stages[reached].endingChargeLevel <= level)
        ++reached;
    // A level below the stage reached keeps the stage.
    while (m_stageIndex < reached) {
        // Stages passed in one jump are completed one by one, each starting the next, so none is
        // left half filled. A jump from stage 0 to 2 completes 0, starts and completes 1, then
        // starts 2.
        Send(FrameGetChild(m_frameId, SKP_CHARGE_STAGE_FIRST + m_stageIndex), SKP_SEGMENT_MSG_COMPLETE);
        ++m_stageIndex;
        StartStage();
    }
}

void CSkillProgressCharge::OnTimer(uint32_t id) {
    // The time running out is treated as reaching the stage's own ending level. Advancing through
    // SetChargeLevel keeps completing one stage and starting the next in a single place, and
    // passes stages of equal ending level together.
    if (id == SKP_BAR_TIMER_STAGE && m_tracking && m_stageIndex < m_stageCount)
        SetChargeLevel(m_stages[m_stageIndex].endingChargeLevel);
}

void CSkillProgressCharge::Step(uint32_t step) {
    // Leaving the loop releases the charge.
    if (!m_tracking || !m_hasLoop || step != m_loopTerm)
        return;
    // At full charge m_stageIndex equals m_stageCount, a code no segment has, so nothing is
    // stopped and the completed stages keep their state.
    Send(FrameGetChild(m_frameId, SKP_CHARGE_STAGE_FIRST + m_stageIndex), SKP_SEGMENT_MSG_STOP);
    EndTracking();
}

void CSkillProgressCharge::End(bool completed) {
    if (!m_tracking)
        return;
    // Only a cut-short charge stops its current stage; after a normal end the segments get no
    // further message before the bar fades.
    if (!completed)
        Send(FrameGetChild(m_frameId, SKP_CHARGE_STAGE_FIRST + m_stageIndex), SKP_SEGMENT_MSG_STOP);
    EndTracking();
}

void CSkillProgressCharge::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& r = record->content;
    // Whole milliseconds are summed in 64 bits, so the last edge divides equal numbers and lands
    // at a share of exactly 1.
    uint64_t total = 0;
    for (uint32_t i = 0; i < m_stageCount; ++i)
        total += m_stages[i].duration;
    uint64_t before = 0;
    for (uint32_t i = 0; i < m_stageCount; ++i) {
        const uint32_t stage = FrameGetChild(m_frameId, SKP_CHARGE_STAGE_FIRST + i);
        // Stages of no length (all of them) share the bar evenly.
        const auto at = [&](uint64_t ms, uint32_t n) {
            const float share = total ? static_cast<float>(ms) / static_cast<float>(total)
                                      : static_cast<float>(n) / static_cast<float>(m_stageCount);
            return r.x0 + (r.x1 - r.x0) * share;
        };
        // The left edge is taken before this stage's time is added and the right edge after it, so
        // neighbours share one edge. Durations of 500 and 1500 on a width of 200 give edges at 0,
        // 50 and 200.
        const float x0 = at(before, i);
        before += m_stages[i].duration;
        if (stage)
            FrameSetRect(stage, Rect2f{x0, r.y0, at(before, i + 1), r.y1});
    }
}

void SkpChargeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressCharge>::Proc(hdr, in, out);
}

// ---- the gathering bar ----

void CSkillProgressGather::Start(uint32_t skillId, float seconds) {
    if (m_tracking)
        return;
    // The time comes from the sequence's first execute, which BeginTimed has checked to be above
    // 0.
    Send(AddSegment(SKP_BAR_SEGMENT, SKP_WARMUP_SCHEME, 0, seconds, seconds, 0), SKP_SEGMENT_MSG_START);
    Begin(skillId);
}

void CSkillProgressGather::End(bool completed) {
    (void)completed;
    if (!m_tracking)
        return;
    // A gathering gets the stop message however it ends, which is why the completed argument is
    // not used.
    Send(FrameGetChild(m_frameId, SKP_BAR_SEGMENT), SKP_SEGMENT_MSG_STOP);
    EndTracking();
}

void CSkillProgressGather::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t segment = FrameGetChild(m_frameId, SKP_BAR_SEGMENT))
        FrameSetRect(segment, record->content);
}

void SkpGatherProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressGather>::Proc(hdr, in, out);
}

uint32_t SkpUseOrderKind(uint32_t targetAgent) {
    // No target, no gadget context, or a target that is not a gadget all count as an ordinary
    // cast.
    const GadgetClient::CContext* gadgets = targetAgent ? GadgetClient::GadgetClientContext() : nullptr;
    const GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadget(targetAgent) : nullptr;
    return gadget && gadget->GetType() == GadgetClient::GADGET_TYPE_RESOURCE_NODE ? SKP_ORDER_KIND_GATHER
                                                                                 : SKP_ORDER_KIND_CAST;
}

// ---- the root ----

CSkillProgressWarmup* CSkillProgressRoot::GetBar() const {
    // The bar's kind is also its child code. The cast in each of these getters holds only because
    // a code is always created with the proc of its own class.
    const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_WARMUP);
    return bar ? static_cast<CSkillProgressWarmup*>(FrameGetInstance(bar)) : nullptr;
}

CSkillProgressChannel* CSkillProgressRoot::GetChannelBar() const {
    const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_CHANNEL);
    return bar ? static_cast<CSkillProgressChannel*>(FrameGetInstance(bar)) : nullptr;
}

CSkillProgressCharge* CSkillProgressRoot::GetChargeBar() const {
    const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_CHARGE);
    return bar ? static_cast<CSkillProgressCharge*>(FrameGetInstance(bar)) : nullptr;
}

CSkillProgressGather* CSkillProgressRoot::GetGatherBar() const {
    const uint32_t bar = FrameGetChild(m_frameId, SKP_BAR_GATHER);
    return bar ? static_cast<CSkillProgressGather*>(FrameGetInstance(bar)) : nullptr;
}

// Both tests are needed: the id keeps another skill's events away, and the tracking test leaves
// out a bar that has ended but is still on screen. Null tells the caller to ignore the event.
CSkillProgressBar* CSkillProgressRoot::GetTrackingBar(uint32_t skillId) const {
    CSkillProgressBar* bars[] = {GetBar(), GetChannelBar(), GetChargeBar(), GetGatherBar()};
    for (CSkillProgressBar* bar : bars)
        if (bar && bar->IsTracking() && bar->GetSkillId() == skillId)
            return bar;
    return nullptr;
}

// Each kind has its own child code, so all four are tried to clear whatever the last use left.
void CSkillProgressRoot::DestroyBars() {
    for (const uint32_t code : {SKP_BAR_WARMUP, SKP_BAR_CHANNEL, SKP_BAR_CHARGE, SKP_BAR_GATHER})
        if (const uint32_t bar = FrameGetChild(m_frameId, code))
            FrameDestroy(bar);
}

void CSkillProgressRoot::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // A character may already be under control when the root is made, so it does not wait for the
    // first message.
    Follow();
}

// Taking the null character removes the registration, so the character is not left holding a
// pointer to a destroyed root.
void CSkillProgressRoot::OnDestroy() { SetCharacter(nullptr); }

void CSkillProgressRoot::Follow() {
    CharClient::CContext* context = CharClientContext();
    // This runs on every update message. It costs little, because SetCharacter returns at once
    // when the character is unchanged.
    SetCharacter(context ? context->GetControlledCharacter() : nullptr);
}

void CSkillProgressRoot::SetCharacter(CharClient::CCharacter* character) {
    if (character == m_character)
        return;
    if (m_character) {
        // The bars show the old character's use, and its later events will no longer arrive to end
        // them, so they go with it.
        DestroyBars();
        m_character->RemoveNotify(this);
    }
    m_character = character;
    if (m_character)
        m_character->AddNotify(this);
}

SkpBarKind CSkillProgressRoot::BeginTimed(uint32_t skillId, uint32_t orderKind, const SkpSkillTiming& timing) {
    // Every reason to show nothing is tested before DestroyBars, so a use without a bar leaves the
    // present one alone.
    const SkpBarKind kind = SkpChooseBarKind(orderKind, timing);
    if (kind == SKP_BAR_NONE)
        return kind;
    // A gathering without an execute has no end to fill up to: no bar.
    if (kind == SKP_BAR_GATHER && !(timing.HasExecute1() && timing.GetExecute1() > 0))
        return SKP_BAR_NONE;
    // A charge without stages has nothing to fill: no bar.
    const PackAnimSequenceDataV0* seq = timing.GetSequence();
    if (kind == SKP_BAR_CHARGE && !(seq && seq->chargeStageCount && seq->chargeStages))
        return SKP_BAR_NONE;
    // A bar still fading makes way for the new use.
    DestroyBars();
    const FrameProc proc = kind == SKP_BAR_CHANNEL  ? SkpChannelProc
                           : kind == SKP_BAR_CHARGE ? SkpChargeProc
                           : kind == SKP_BAR_GATHER ? SkpGatherProc
                                                    : SkpWarmupProc;
    // The kind doubles as the child code, which lets the getters find the bar again by class.
    const uint32_t bar = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, kind, proc, nullptr);
    // The count only rises, so every new bar gets a higher depth than those before it.
    FrameSetDepth(bar, static_cast<int32_t>(m_barCount++));
    if (kind == SKP_BAR_CHARGE) {
        if (auto* charge = static_cast<CSkillProgressCharge*>(FrameGetInstance(bar)))
            charge->Start(skillId, timing);
    } else if (kind == SKP_BAR_GATHER) {
        if (auto* gather = static_cast<CSkillProgressGather*>(FrameGetInstance(bar)))
            gather->Start(skillId, timing.GetExecute1());
    } else if (kind == SKP_BAR_CHANNEL) {
        if (auto* channel = static_cast<CSkillProgressChannel*>(FrameGetInstance(bar)))
            channel->Start(skillId, timing.GetExecute1(), timing.GetExecute2());
    } else if (auto* warmup = static_cast<CSkillProgressWarmup*>(FrameGetInstance(bar))) {
        // The true marks the bar as timed: the skill's first execute completes it, and an end that
        // comes earlier stops it.
        warmup->Start(skillId, timing.GetExecute1(), true);
    }
    FrameInvalidateArrange(m_frameId);
    return kind;
}

void CSkillProgressRoot::OnCharacterEvent116(CharClient::CCharacter* character, uint32_t target, uint32_t skill,
                                             uint32_t slot, uint32_t phase, uint32_t durationMs) {
    (void)slot;
    // The registration is for one character, but the events name theirs, and one for another
    // character is dropped.
    if (character != m_character)
        return;
    // A later step of the use: the charge's release.
    if (phase != 0) {
        // Only phase 0 starts a bar. Of the bars here, the charge bar acts on a later step, when
        // that step is the one its loop ends with.
        if (CSkillProgressBar* bar = GetTrackingBar(skill))
            bar->Step(phase);
        return;
    }
    // Before the interface runs there is no art to draw a bar with.
    if (!MaterialCacheGet()->IsInitialized())
        return;
    // The skill's sequence says which bar its use shows.
    SkpSkillTiming timing;
    if (SkpSetSkillTiming(&timing, CharClient::SkillFind(skill), false)) {
        // The return follows even when BeginTimed shows no bar, so a skill with a sequence does
        // not fall back to the plain duration below.
        BeginTimed(skill, SkpUseOrderKind(target), timing);
        return;
    }
    // Without one, a use long enough to read shows a warm-up bar over its
    // own timeline.
    const float seconds = static_cast<float>(durationMs) / 1000;
    // The event's time is in milliseconds, so 1500 is compared as 1.5 seconds. A use below the
    // minimum leaves an earlier bar in place.
    if (!(seconds >= SKP_WARMUP_MIN_SECONDS))
        return;
    DestroyBars();
    const uint32_t bar = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SKP_BAR_WARMUP, SkpWarmupProc, nullptr);
    FrameSetDepth(bar, static_cast<int32_t>(m_barCount++));
    if (auto* warmup = static_cast<CSkillProgressWarmup*>(FrameGetInstance(bar)))
        warmup->Start(skill, seconds);
    FrameInvalidateArrange(m_frameId);
}

void CSkillProgressRoot::OnCharacterEvent110(CharClient::CCharacter* character, uint32_t skill, uint32_t index,
                                             uint32_t last) {
    (void)last;
    if (character != m_character)
        return;
    // Another skill's execute leaves the bar as it is.
    if (CSkillProgressBar* bar = GetTrackingBar(skill))
        bar->Trigger(index);
}

void CSkillProgressRoot::OnCharacterEvent108(CharClient::CCharacter* character, uint32_t target, uint32_t skill,
                                             uint32_t, uint32_t) {
    (void)target;
    // The end of another skill's use leaves the bar as it is.
    if (character != m_character)
        return;
    // This is the normal end of a use. What it means is left to the bar: an untimed warm-up
    // completes, while a gathering stops.
    if (CSkillProgressBar* bar = GetTrackingBar(skill))
        bar->End(true);
}

void CSkillProgressRoot::OnCharacterEvent102(CharClient::CCharacter* character, uint32_t target, uint32_t skill) {
    (void)target;
    if (character != m_character)
        return;
    // Here the use was cut short, so the bars stop the parts they still have running.
    if (CSkillProgressBar* bar = GetTrackingBar(skill))
        bar->End(false);
}

void CSkillProgressRoot::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    // Going through SetCharacter removes the bars and the registration while the pointer can still
    // be used. A new character is picked up by the next Follow.
    if (character == m_character)
        SetCharacter(nullptr);
}

void CSkillProgressRoot::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{100, 100}; }

void CSkillProgressRoot::OnArrange(FrameArrangeRecord* record) {
    const float W = record->width, H = record->height;
    for (const uint32_t code : {SKP_BAR_WARMUP, SKP_BAR_CHANNEL, SKP_BAR_CHARGE, SKP_BAR_GATHER})
        if (const uint32_t bar = FrameGetChild(m_frameId, code)) {
            const Coord2f n = FrameGetNativeSizeOrZero(bar);
            // Half the bar's size is taken from the middle point: a root 1000 wide puts a bar 200
            // wide at 500 - 100 = 400.
            FrameSetPosSize(bar, Coord2f{W / 2 - n.x / 2, H / 2 - n.y / 2}, n);
        }
}

void CSkillProgressRoot::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)in, (void)out;
    // The scene tells of a change of the controlled player.
    if (hdr->msgId == FRAME_MSG_EX)
        Follow();
}

void CSkillProgressRoot::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    // Checking on each update also catches a change of character that no message announced.
    if (msgId == FRAME_MSG_UPDATE)
        Follow();
}

void SkpRootProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillProgressRoot>::Proc(hdr, in, out);
}

}  // namespace Ui
