// The standard control: one animation through one kit control. The kit
// control runs on the control time; its rate is the request's speed, and its
// start clock is placed so that the local time at the play's start is the
// start offset. The control keeps its own completion clock and never lets
// the kit control's clock pass it, so a finished play holds its last frame.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {
// Plays one animation through a kit control and decides when it starts, fades and ends. Create
// works out the play range, start clock, ease curves and completion; AdvanceTo then converts the
// clock to control time and passes it on, capped at m_completion. m_kitClock, m_startKitClock,
// m_completion and the curves are all in control time, so lengths given in seconds are multiplied
// by m_rate first. m_ease keeps copies of the curves set on the kit control, ease in at 0 and ease
// out at 1, so that they can be evaluated and stretched later.
constexpr double STANDARD_TINY = 1e-6;
// Width of a curve that acts as a step. It has to stay above the spacing of doubles at the clock's
// size, which is about 1.2e-10 near a clock of one million.
constexpr double STANDARD_STEP = 1e-9;
}  // namespace

// Create must finish the setup: AdvanceTo, GetLocalTime and others use m_control without testing
// it.
CModelAnimStandardControl::CModelAnimStandardControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                                                     const CKitSkeleton& skeleton, double clock)
    : ModelAnimControlBase(owner, id, request, skeleton, clock) {}

// Takes ownership of trackMask, which is freed on failure and kept by the control on success.
// Returns null without an animation or instance, or when the animation has track groups and none
// is found for the instance; an animation with no track groups is accepted.
CModelAnimStandardControl* CModelAnimStandardControl::Create(CModel* owner, uint32_t id,
                                                             const ModelAnimPlayDesc& request,
                                                             const ModelAnimationDataV33* data,
                                                             const KitAnimation* animation,
                                                             CKitModelInstance* instance, const KitMirrorData* mirror,
                                                             double clock, KitTrackMask* trackMask,
                                                             IModelAnimDataSource* source,
                                                             IModelAnimEffectTargets* targets) {
    if (!animation || !instance || (animation->trackGroupCount && !KitFindTrackGroup(*animation, *instance))) {
        KitTrackMaskFree(trackMask);
        return nullptr;
    }
    auto* control = MemNew<CModelAnimStandardControl>(MemCategoryGetModelGranny(), owner, id, request,
                                                      instance->Skeleton(), clock);
    control->m_data = data;
    control->m_trackMask = trackMask;
    // Recorded before AdditiveSetup, so it tells only whether the caller passed a mask.
    control->m_maskRequested = trackMask != nullptr;
    if (trackMask)
        control->m_flags |= ANIM_CONTROL_TRACK_MASK;
    const bool additive = data && data->isAdditive;
    control->m_blendMode = ModelAnimBlendMode(request.quaternionMode, additive);
    // An additive animation drives only the bones its skeleton shares with
    // ours; the others are masked out before the kit control takes the mask.
    if (additive)
        control->AdditiveSetup(instance->Skeleton());

    // The play range: the start offset stays inside it, a zero length plays
    // to the animation's end.
    const double d = std::isfinite(animation->duration) && animation->duration > 0.0f ? animation->duration : 0.0;
    // A negative length plays on without an end, zero plays to the animation's end, and a positive
    // one plays for that much local time.
    double length = request.duration;
    double offset = request.startOffset > 0.0f ? request.startOffset : 0.0;
    if (length >= 0.0) {
        // An offset at or past the limit is pulled back to just before it: with d 2, length 0 and
        // offset 3 the limit is 2, so the offset becomes 2 minus the lead, and not below 0.
        const double limit = length == 0.0 ? d : length;
        if ((request.flags & ANIM_PLAY_START_AT_END) || limit <= offset)
            offset = std::max(0.0, limit - ANIM_START_AT_END_LEAD);
    }
    if (length == 0.0) {
        // With d 2 and offset 0.5 the length becomes 1.5 and the offset stays 0.5.
        length = std::max(0.0, d - offset);
        offset = d - length;
    }
    control->m_playLength = length;
    control->m_startOffset = offset;
    control->m_easeInTime = request.easeIn;
    control->m_easeOutTime = request.easeOut;

    KitControlDesc desc{animation, clock, instance};
    // An additive animation is played unmirrored even when the request asks for mirroring.
    desc.mirror = (request.flags & ANIM_PLAY_MIRROR) && !additive ? mirror : nullptr;
    desc.blendMode = control->m_blendMode;
    desc.trackMask = control->m_trackMask;
    // The request's root transform carries the animation's root bone.
    desc.basis = control->m_rootTransform;
    CKitControl* kit = KitPlayControl(desc);
    ASSERTMSG(kit, "control");
    control->m_control = kit;
    kit->SetUserData(control);
    kit->SetRate(request.speed);
    kit->SetWeight(1.0f);

    const double speed = request.speed;
    const double start = clock + request.delay;
    // Must be set before CompleteAt below, which compares the end with m_kitClock.
    control->m_kitClock = clock;
    control->m_startKitClock = start;
    // The ease in also keeps the control weightless before its start; a
    // zero ease in is a step just before the start clock, so the control
    // weighs fully from that clock on.
    if (request.easeIn >= 0.0f) {
        control->m_ease[0] = request.easeIn >= static_cast<float>(STANDARD_TINY)
                                 ? KitEaseCurve{start, start + request.easeIn, {0.0f, 0.0f, 1.0f, 1.0f}}
                                 : KitEaseCurve{start - STANDARD_STEP, start, {0.0f, 0.0f, 1.0f, 1.0f}};
        kit->SetEase(KIT_EASE_IN, control->m_ease[0]);
        // This call replaces the flags, while the ease out further down adds its bit to them. A
        // negative easeIn sets no curve at all.
        kit->SetEaseFlags(KIT_EASE_IN);
    }
    if (length < 0.0) {
        // A count of 0 means no limit, which is also how GetLoopIndex reads it.
        kit->SetLoopCount(0);
    } else {
        // One more loop than the length needs does no harm: the completion
        // clock stops the kit control first.
        kit->SetLoopCount(std::max(1u, ModelAnimLoopCount(d, length + offset)));
        // Length is local time, so it is divided by the speed's size: length 3 at speed -2 ends
        // 1.5 after start. At speed 0 the end is not reached.
        const double end = speed != 0.0 ? start + length / std::fabs(speed) : StandardNever();
        // A play that ends at the present clock, such as one of zero length with no delay, gets
        // weight 0 here.
        control->CompleteAt(end);
        if (request.easeOut >= static_cast<float>(STANDARD_TINY)) {
            control->m_ease[1] = {end - request.easeOut, end, {1.0f, 1.0f, 0.0f, 0.0f}};
            kit->SetEase(KIT_EASE_OUT, control->m_ease[1]);
            kit->SetEaseFlags(kit->EaseFlags() | KIT_EASE_OUT);
        }
    }
    // With start 10, offset 1 and speed 2 the start clock is 9.5, so by clock 10 the local time
    // has reached 1. At speed 0 there is nothing to divide by and the offset is not applied.
    kit->SetStartClock(speed != 0.0 ? start - offset / speed : start);
    kit->SetClock(clock);
    if (data)
        control->m_effects.Build(*data, animation, targets, source, &instance->Skeleton(), 0.0, d,
                                 control->m_rootTransform != nullptr);
    return control;
}

void CModelAnimStandardControl::SampleEffects(CAnimSampleStateControl* state) {
    // Effects are built only when Create was given animation data.
    if (m_effects.Built())
        m_effects.Sample(*m_control, m_trackMask, state);
}

// Restarts the play at kitClock, using the offset and length Create stored. easeOutKit is a length
// in control time, not in seconds.
void CModelAnimStandardControl::PlayFrom(double kitClock, double easeOutKit) {
    const double speed = m_control->Rate();
    m_startKitClock = kitClock;
    m_control->SetStartClock(speed != 0.0 ? kitClock - m_startOffset / speed : kitClock);
    const double end = m_playLength >= 0.0 && speed != 0.0 ? kitClock + m_playLength / std::fabs(speed) : kNever;
    m_completion = end;
    // The order of the eases matters: EaseOutKit replaces the flags with the ease out alone, so
    // the ease in has to be added after it.
    m_control->SetEaseFlags(0);
    if (easeOutKit >= STANDARD_TINY && end < kNever)
        EaseOutKit(end - easeOutKit, easeOutKit, false);
    // Weightless until its new start.
    m_ease[0] = {kitClock - STANDARD_STEP, kitClock, {0.0f, 0.0f, 1.0f, 1.0f}};
    m_control->SetEase(KIT_EASE_IN, m_ease[0]);
    m_control->SetEaseFlags(m_control->EaseFlags() | KIT_EASE_IN);
    m_control->SetClock(std::min(m_kitClock, m_completion));
}

CModelAnimStandardControl::~CModelAnimStandardControl() { KitFreeControl(m_control); }

double CModelAnimStandardControl::StandardNever() { return kNever; }

bool CModelAnimStandardControl::PlaysLodAnimation() const {
    return m_data && m_data->animLod && m_control &&
           m_control->Animation() == reinterpret_cast<const KitAnimation*>(m_data->animLod->data.animation);
}

float CModelAnimStandardControl::GetEffectiveWeight() const { return m_control->EffectiveWeight(); }

void CModelAnimStandardControl::AdvanceTo(double clock) {
    m_clock = clock;
    // m_kitClock keeps running past the completion while the kit control is held there.
    m_kitClock = GetControlTime();
    m_control->SetClock(std::min(m_kitClock, m_completion));
}

void CModelAnimStandardControl::SetLocalTime(double time) {
    const double speed = m_control->Rate();
    // Moves the start clock instead of the current one: clock 10, time 3 and speed 2 give a start
    // of 8.5. At speed 0 no start clock would produce the time, so the call does nothing.
    if (speed != 0.0)
        m_control->SetStartClock(m_control->Clock() - time / speed);
}

double CModelAnimStandardControl::GetLocalTime(bool clamped) const {
    const double local = m_control->LocalTime();
    if (!clamped)
        return local;
    const double d = m_control->Duration();
    return std::min(std::max(local, 0.0), d);
}

double CModelAnimStandardControl::GetUnwrappedLocalTime() const {
    // Loops before the first count as 0, so they subtract nothing from the local time.
    const double loops = static_cast<double>(std::max<int64_t>(GetLoopIndex(), 0));
    return GetLocalTime(false) + loops * m_control->Duration();
}

int64_t CModelAnimStandardControl::GetLoopIndex() const {
    const int64_t loop = m_control->LoopIndex();
    // With a count of 2, index 2 is reported as 1.
    const uint32_t count = m_control->LoopCount();
    // The end of the last loop still counts as that loop.
    return count && loop >= static_cast<int64_t>(count) ? static_cast<int64_t>(count) - 1 : loop;
}

float CModelAnimStandardControl::GetEaseFactor() const {
    const float weight = m_control->Weight();
    // Also keeps the division below away from a zero weight.
    if (!m_control->Active() || weight == 0.0f)
        return 0.0f;
    // Dividing the weight out leaves the ease alone: 0.3 effective at weight 0.6 is 0.5.
    return m_control->EffectiveWeight() / weight;
}

double CModelAnimStandardControl::EaseIn(double seconds, bool fromCurrent) {
    // Kept in seconds so that RateChanged can scale it again; at rate 2, half a second is 1.0 of
    // control time.
    m_easeInTime = static_cast<float>(seconds);
    const double length = seconds * m_rate;
    const float from = fromCurrent ? std::min(GetEaseFactor(), 1.0f) : 0.0f;
    m_ease[0] = {m_kitClock, m_kitClock + length, {from, from, 1.0f, 1.0f}};
    m_control->SetEase(KIT_EASE_IN, m_ease[0]);
    // Replaces the flags, so a running ease out is dropped. Below STANDARD_TINY no curve is
    // applied.
    m_control->SetEaseFlags(length >= STANDARD_TINY ? KIT_EASE_IN : 0);
    return m_kitClock + length;
}

// Start and length are in control time. Returns the end clock, which callers use as the
// completion.
double CModelAnimStandardControl::EaseOutKit(double start, double length, bool fromCurrent) {
    float level = 1.0f;
    if (fromCurrent) {
        // The old curves are read before m_ease[1] is overwritten. The lower one wins, so an ease
        // in at 0.4 and an ease out at 0.8 start the new fade at 0.4; the level has to carry this
        // because the ease in flag is dropped below.
        const uint32_t flags = m_control->EaseFlags();
        const float in = (flags & KIT_EASE_IN) ? KitEaseValue(m_ease[0], m_control->Clock()) : 1.0f;
        const float out = (flags & KIT_EASE_OUT) ? KitEaseValue(m_ease[1], m_control->Clock()) : 1.0f;
        level = std::min(in, out);
    }
    const double end = start + length;
    // An instant ease out is a step at the end: the control weighs nothing
    // from the clock it completes at.
    m_ease[1] = length >= STANDARD_TINY ? KitEaseCurve{start, end, {level, level, 0.0f, 0.0f}}
                                        : KitEaseCurve{end - STANDARD_STEP, end, {level, level, 0.0f, 0.0f}};
    m_control->SetEase(KIT_EASE_OUT, m_ease[1]);
    m_control->SetEaseFlags(KIT_EASE_OUT);
    return end;
}

double CModelAnimStandardControl::EaseOut(double seconds, bool fromCurrent) {
    m_easeOutTime = static_cast<float>(seconds);
    return EaseOutKit(m_kitClock, seconds * m_rate, fromCurrent);
}

void CModelAnimStandardControl::CompleteAt(double kitClock) {
    // Completing now or in the past also takes the weight away. SetCompletionTime leaves the
    // weight as it is.
    if (kitClock < m_kitClock + STANDARD_TINY)
        m_control->SetWeight(0.0f);
    m_completion = kitClock;
    m_control->SetClock(std::min(m_kitClock, m_completion));
}

void CModelAnimStandardControl::SetCompletionTime(double kitClock) {
    m_completion = kitClock;
    // A completion earlier than the present pulls the kit control back to that clock.
    m_control->SetClock(std::min(m_kitClock, m_completion));
}

double CModelAnimStandardControl::GetTotalDuration() const {
    return ModelAnimTotalDuration(m_control->Duration(), m_playLength, m_control->Rate());
}

double CModelAnimStandardControl::GetRemainingTime() const {
    if (!IsCompletionSet())
        return kNever;
    // In control time, like b in EaseOutAtEnd, so the two can be compared directly.
    return std::max(0.0, m_completion - m_kitClock);
}

void CModelAnimStandardControl::EaseOutAtEnd(double seconds, bool) {
    const double b = m_rate * seconds;
    // Too little time is left for the full ease, so it starts now and is shortened to end at the
    // completion already set. Without a completion the remaining time is kNever, and the code goes
    // on below.
    if (GetRemainingTime() <= b) {
        CompleteAt(EaseOutKit(m_kitClock, GetRemainingTime(), true));
        return;
    }
    const double speed = std::fabs(static_cast<double>(m_control->Rate()));
    const double left = m_control->Duration() - m_control->LocalTime();
    // Turns the local time left in the loop into control time: duration 4, local 1 and speed 2
    // leave 1.5. At speed 0 the end is now.
    const double end = m_kitClock + (speed > 0.0 ? left / speed : 0.0);
    if (b >= STANDARD_TINY)
        m_easeOutTime = static_cast<float>(seconds);
    EaseOutKit(end - b, b, true);
    CompleteAt(end);
    m_flags = (m_flags & ~ANIM_CONTROL_HOLD) | ANIM_CONTROL_FINISHING;
}

void CModelAnimStandardControl::CompleteWithEaseOut(double seconds) {
    CompleteWithEaseOutAtTime(m_kitClock, seconds);
}

void CModelAnimStandardControl::CompleteWithEaseOutAtTime(double kitClock, double seconds) {
    m_easeOutTime = static_cast<float>(seconds);
    m_flags &= ~ANIM_CONTROL_HOLD;
    // While control time stands still a fade would make no progress, so the control completes at
    // the given clock without one.
    if (m_rate == 0.0f || m_paused) {
        CompleteAt(kitClock);
        return;
    }
    CompleteAt(EaseOutKit(kitClock, m_rate * seconds, true));
}

float CModelAnimStandardControl::GetMoveSpeed() const { return m_data ? m_data->moveSpeed : 0.0f; }

void CModelAnimStandardControl::RateChanged() {
    const uint32_t flags = m_control->EaseFlags();
    if (flags & KIT_EASE_IN) {
        // The start stays and the end moves: a start of 10 with 0.5 seconds at rate 2 ends at 11.
        m_ease[0].endClock = m_ease[0].startClock + m_easeInTime * m_rate;
        m_control->SetEase(KIT_EASE_IN, m_ease[0]);
    }
    if (flags & KIT_EASE_OUT) {
        // Here the end stays and the start moves, so the fade still finishes at the same control
        // time: an end of 12 with 0.5 seconds at rate 2 starts at 11.
        m_ease[1].startClock = m_ease[1].endClock - m_easeOutTime * m_rate;
        m_control->SetEase(KIT_EASE_OUT, m_ease[1]);
        // Keeps the completion on the clock where the fade reaches zero; a control without a
        // completion is not given one.
        if (IsCompletionSet())
            m_completion = m_ease[1].endClock;
    }
}
