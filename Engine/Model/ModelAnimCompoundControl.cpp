// The compound control: a start, a loop and an end animation as one play.
// Each part is a standard control on the same kit instance, started where
// the one before it ends; parts that another follows ease out over 1e-6 s
// at their end, so a finished part stops weighing at once. An endless loop
// keeps its end prepared and inactive until EaseOutAtEnd starts it.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

constexpr float COMPOUND_TINY = 1e-6f;

// A missing animation or an unusable duration counts as 0, which keeps the sums in Create finite.
double CompoundDuration(const KitAnimation* animation) {
    return animation && std::isfinite(animation->duration) && animation->duration > 0.0f ? animation->duration
                                                                                         : 0.0;
}

// Each part is given a mask of its own, so the parts never share one. The initial weight of 1 is
// overwritten for every bone.
KitTrackMask* CompoundMaskCopy(const KitTrackMask* mask) {
    if (!mask)
        return nullptr;
    KitTrackMask* copy = KitTrackMaskCreate(mask->weights.Count(), 1.0f);
    for (uint32_t bone = 0; bone < mask->weights.Count(); ++bone)
        KitTrackMaskSet(copy, bone, mask->weights[bone]);
    return copy;
}

}  // namespace

// Lays the parts out along one timeline. Length, offset, delay and ease-in are running values:
// each part uses up its share and leaves the rest for the next. A length of 0 means no time limit,
// and a negative one means looping until ended.
CModelAnimCompoundControl* CModelAnimCompoundControl::Create(CModel* owner, uint32_t id,
                                                             const ModelAnimPlayDesc& request,
                                                             const ModelAnimationDataV33* const data[3],
                                                             const KitAnimation* const animations[3],
                                                             CKitModelInstance* instance,
                                                             const KitMirrorData* mirror, double clock,
                                                             const KitTrackMask* trackMask,
                                                             IModelAnimDataSource* source,
                                                             IModelAnimEffectTargets* targets) {
    ASSERTMSG(animations[1] && (animations[0] || animations[2]), "loop && (start || end)");
    if (!instance)
        return nullptr;
    auto* control = MemNew<CModelAnimCompoundControl>(MemCategoryGetModelGranny(), owner, id, request,
                                                      instance->Skeleton(), clock);
    bool additive = false;
    // One additive part is enough to make the blend mode of the whole compound additive.
    for (int i = 0; i < 3; ++i)
        additive = additive || (data[i] && data[i]->isAdditive);
    control->m_blendMode = ModelAnimBlendMode(request.quaternionMode, additive);

    // The natural lengths of the start, the loop and the end, in that order.
    const double s = CompoundDuration(animations[0]);
    const double u = CompoundDuration(animations[1]);
    const double t = CompoundDuration(animations[2]);
    double length = request.duration;
    double offset = request.startOffset > 0.0f ? request.startOffset : 0.0;
    double delay = request.delay;
    float easeIn = request.easeIn;
    const bool atEnd = (request.flags & ANIM_PLAY_START_AT_END) != 0;
    // An offset past everything is pulled back to just before the end. With parts of 1, 2 and 1 s,
    // an offset of 5 becomes 4 less the lead. The next test does the same against a requested
    // length.
    if (length == 0.0 && (atEnd || s + u + t <= offset))
        offset = std::max(0.0, s + u + t - ANIM_START_AT_END_LEAD);
    if (length > 0.0 && (atEnd || length <= offset))
        offset = std::max(0.0, length - ANIM_START_AT_END_LEAD);
    // Comes after the offset tests, which treat 0 as the natural length and would no longer match
    // once it is -1.
    if (length == 0.0 && (request.flags & ANIM_PLAY_COMPOUND_END))
        length = -1.0;  // loops until ended

    bool failed = false;
    // Builds one part from a copy of the request with its own timing. Failure is gathered in one
    // variable, so the result can be tested after several parts.
    auto part = [&](int which, double partDelay, float partEaseIn, float partEaseOut, double partLength,
                    double partOffset) {
        ModelAnimPlayDesc r = request;
        r.delay = static_cast<float>(partDelay);
        r.easeIn = partEaseIn;
        r.easeOut = partEaseOut;
        r.duration = static_cast<float>(partLength);
        r.startOffset = static_cast<float>(partOffset);
        // The start-at-end request has already been turned into an offset for the compound; left
        // set, it would apply again to each part.
        r.flags &= ~ANIM_PLAY_START_AT_END;
        r.rootTransform = nullptr;
        r.boneMaskCount = 0;
        CModelAnimStandardControl* made = CModelAnimStandardControl::Create(
            owner, id, r, data[which], animations[which], instance, mirror, clock, CompoundMaskCopy(trackMask), source,
            targets);
        failed = failed || !made;
        return made;
    };

    if (animations[0]) {
        // An offset at or beyond the start skips it and carries the rest over: a start of 1 s and
        // an offset of 1.5 begin the play 0.5 s into the next part.
        if (s <= offset) {
            offset -= s;  // the start is skipped
        } else {
            double startLength = 0.0;
            bool endsInStart = false;
            if (length > 0.0) {
                // A limited play gives the start its full time if it fits: 5 s with a start of 1
                // leaves 4 for the rest. With only 0.5 s requested, the start gets all of it and
                // no other part is made.
                if (s < length) {
                    length -= s;
                } else {
                    startLength = length;
                    endsInStart = true;
                }
            }
            control->m_parts[START] = part(0, delay, easeIn, COMPOUND_TINY, startLength, offset);
            // The next part begins when this one runs out, so a start of 1 s entered at 0.25 adds
            // 0.75 to the delay. Offset and ease-in then go to zero, because they belong to the
            // first part played.
            delay += s - offset;
            offset = 0.0;
            easeIn = 0.0f;
            if (endsInStart || failed) {
                if (failed) {
                    // Deleting the control also deletes the parts made so far, through its
                    // destructor.
                    MemDelete(control);
                    return nullptr;
                }
                return control;
            }
        }
    }
    // The end can be scheduled now only if the length is not negative. An endless play cannot tell
    // when its end is due.
    const bool timedEnd = animations[2] && length >= 0.0;
    // When the remaining time is no longer than the end animation, the end takes all of it. With
    // 0.8 s left and an end of 1 s, the loop is dropped and the end is given 0.8.
    const bool skipLoop = timedEnd && length != 0.0 && length <= t;
    if (!skipLoop) {
        if (offset < u || length < 0.0) {
            // The loop gets what the end leaves over: 4 s with an end of 1 gives 3. Zero and
            // negative lengths are passed on unchanged, as they mean a single pass and endless
            // looping.
            const double loopLength = length <= 0.0 ? length : (animations[2] ? length - t : length);
            const float easeOut = timedEnd ? COMPOUND_TINY : request.easeOut;
            control->m_parts[LOOP] = part(1, delay, easeIn, easeOut, loopLength, offset);
            // Without a length of its own the loop counts as one pass, less the part skipped by
            // the offset.
            delay += loopLength > 0.0 ? loopLength : u - offset;
            offset = 0.0;
            easeIn = 0.0f;
        } else {
            // The offset reaches past the loop as well, so the remainder moves on into the end.
            offset -= u;
        }
    }
    if (!timedEnd) {
        if (animations[2]) {
            // Created inactive, with no delay or length of its own; EaseOutAtEnd supplies the
            // timing once it is known. The part may be null if creation failed, hence the test
            // before it is switched off.
            control->m_parts[PREPARED_END] = part(2, 0.0, 0.0f, 0.0f, 0.0, 0.0);
            if (control->m_parts[PREPARED_END])
                control->m_parts[PREPARED_END]->SetActive(false);
        }
    } else {
        control->m_parts[END] = part(2, delay, easeIn, request.easeOut, length < t ? length : t, offset);
    }
    // Catches a failed loop or end, so callers never receive a compound with a part missing
    // through failure.
    if (failed) {
        MemDelete(control);
        return nullptr;
    }
    return control;
}

// The compound owns its parts. No part may stand in two slots, or it would be deleted twice.
CModelAnimCompoundControl::~CModelAnimCompoundControl() {
    for (CModelAnimStandardControl* part : m_parts)
        MemDelete(part);
}

void CModelAnimCompoundControl::SampleEffects(CAnimSampleStateControl* state) {
    // Samples the slots from START to END only, unlike the setters below, which walk the whole
    // array.
    for (uint32_t i = START; i <= END; ++i)
        if (m_parts[i])
            m_parts[i]->SampleEffects(state);
}

uint32_t CModelAnimCompoundControl::KitControlCount() const {
    uint32_t count = 0;
    for (const CModelAnimStandardControl* part : m_parts)
        count += part ? 1 : 0;
    return count;
}

// The index counts existing parts, not slots, and so matches KitControlCount. It is lowered only
// at filled slots: with no start, index 1 is the part after the loop.
CKitControl* CModelAnimCompoundControl::KitControl(uint32_t index) const {
    for (const CModelAnimStandardControl* part : m_parts)
        if (part && index-- == 0)
            return part->KitControl(0);
    return nullptr;
}

void CModelAnimCompoundControl::SetWeight(float weight) {
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->SetWeight(weight);
}

// SetWeight gives all parts the same weight, so the first one present can answer for the compound.
float CModelAnimCompoundControl::GetWeight() const {
    for (const CModelAnimStandardControl* part : m_parts)
        if (part)
            return part->GetWeight();
    ASSERTMSG(false, "0 && \"Compound Control invalid in GetWeight\"");
    return 0.0f;
}

bool CModelAnimCompoundControl::GetActive() const {
    for (const CModelAnimStandardControl* part : m_parts)
        if (part)
            return part->GetActive();
    ASSERTMSG(false, "0 && \"Compound Control invalid in GetActive\"");
    return false;
}

float CModelAnimCompoundControl::GetEffectiveWeight() const {
    float weight = 0.0f;
    // Parts take turns, so the largest effective weight is that of the part now playing; a sum
    // could count two at a handover.
    for (const CModelAnimStandardControl* part : m_parts)
        if (part)
            weight = std::max(weight, part->GetEffectiveWeight());
    return weight;
}

void CModelAnimCompoundControl::SetRate(float rate) {
    // The base class keeps the rate as well, because EaseOutAtEnd needs it later to scale the ease
    // time.
    IModelAnimControl::SetRate(rate);
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->SetRate(rate);
}

void CModelAnimCompoundControl::SetActive(bool active) {
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->SetActive(active);
}

void CModelAnimCompoundControl::AdvanceTo(double clock) {
    m_clock = clock;
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->AdvanceTo(clock);
}

void CModelAnimCompoundControl::SetLocalTime(double time) {
    for (CModelAnimStandardControl* part : m_parts)
        if (part) {
            // Each part receives the time measured from its own beginning. With a start lasting 1
            // s, a time of 5 sets the start to 5 and the next part to 4; a part not reached yet
            // gets a negative time.
            part->SetLocalTime(time);
            time -= part->GetTotalDuration();
        }
}

// Gives the position on a line where the parts follow each other with one pass each. The first
// part that weighs decides: 0.5 s into a loop after a start of 1 s is 1.5.
double CModelAnimCompoundControl::GetLocalTime(bool clamped) const {
    double sum = 0.0;
    double local = -1.0;
    for (const CModelAnimStandardControl* part : m_parts) {
        if (!part)
            continue;
        if (part->GetEffectiveWeight() > 0.0f) {
            local = sum + part->GetLocalTime(false);
            break;
        }
        sum += part->GetLoopDuration();
    }
    // If no part weighs, the sum of all passes stands in, which is the end of the line.
    if (local < 0.0)
        local = sum;
    return clamped ? std::min(std::max(local, 0.0), GetLoopDuration()) : local;
}

double CModelAnimCompoundControl::GetUnwrappedLocalTime() const {
    const CModelAnimStandardControl* loop = m_parts[LOOP];
    // Adds the loop's earlier passes, which GetLocalTime leaves out: at loop index 3 with a 2 s
    // loop that is 6 s more. A negative index, before the loop begins, counts as 0.
    const double loops = loop ? static_cast<double>(std::max<int64_t>(loop->GetLoopIndex(), 0)) : 0.0;
    return GetLocalTime(false) + (loop ? loop->GetLoopDuration() * loops : 0.0);
}

double CModelAnimCompoundControl::GetLoopDuration() const {
    double sum = 0.0;
    for (const CModelAnimStandardControl* part : m_parts)
        if (part)
            sum += part->GetLoopDuration();
    return sum;
}

// Returns the slot of the first part that weighs, or PARTS when none does, so check the result
// before using it as an index.
uint32_t CModelAnimCompoundControl::GetActiveSegment() const {
    for (uint32_t i = 0; i < PARTS; ++i)
        if (m_parts[i] && m_parts[i]->GetEffectiveWeight() > 0.0f)
            return i;
    return PARTS;
}

double CModelAnimCompoundControl::EaseIn(double, bool) {
    LogPrintfA(LOG_ERROR, "EaseIn not implemented yet for Compound Controls");
    return 0.0;
}

// Ends every part, the prepared end included, and returns the latest completion time among them.
double CModelAnimCompoundControl::EaseOut(double seconds, bool) {
    double end = 0.0;
    for (CModelAnimStandardControl* part : m_parts)
        if (part) {
            part->CompleteWithEaseOut(seconds);
            end = std::max(end, part->GetCompletionTime());
        }
    m_flags &= ~ANIM_CONTROL_HOLD;
    return end;
}

void CModelAnimCompoundControl::CompleteWithEaseOut(double seconds) { EaseOut(seconds, true); }

void CModelAnimCompoundControl::CompleteWithEaseOutAtTime(double clock, double seconds) {
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->CompleteWithEaseOutAtTime(clock, seconds);
    m_flags &= ~ANIM_CONTROL_HOLD;
}

float CModelAnimCompoundControl::GetEaseFactor() const {
    float factor = 0.0f;
    // Finished parts are left out so that an old ease factor cannot hide the current one; 0 means
    // that all are finished.
    for (const CModelAnimStandardControl* part : m_parts)
        if (part && !part->IsComplete())
            factor = std::max(factor, part->GetEaseFactor());
    return factor;
}

// One part without a completion time is enough for false. IsComplete works the same way.
bool CModelAnimCompoundControl::IsCompletionSet() const {
    for (const CModelAnimStandardControl* part : m_parts)
        if (part && !part->IsCompletionSet())
            return false;
    return true;
}

bool CModelAnimCompoundControl::IsComplete() const {
    for (const CModelAnimStandardControl* part : m_parts)
        if (part && !part->IsComplete())
            return false;
    return true;
}

// Asks the parts from last to first, since the last one present decides when the compound is over.
// -1 means that no completion is known.
double CModelAnimCompoundControl::GetCompletionTime() const {
    if (m_parts[PREPARED_END])
        return m_parts[PREPARED_END]->GetCompletionTime();
    if (m_parts[END])
        return m_parts[END]->GetCompletionTime();
    if (m_parts[LOOP] && m_parts[LOOP]->IsCompletionSet())
        return m_parts[LOOP]->GetCompletionTime();
    if (m_parts[START] && m_parts[START]->IsCompletionSet())
        return m_parts[START]->GetCompletionTime();
    return -1.0;
}

void CModelAnimCompoundControl::SetCompletionTime(double kitClock) {
    for (CModelAnimStandardControl* part : m_parts)
        if (part)
            part->SetCompletionTime(kitClock);
}

double CModelAnimCompoundControl::GetTotalDuration() const {
    const CModelAnimStandardControl* loop = m_parts[LOOP];
    // A loop without a set completion, or with a negative play length, has no finite total, so -1
    // is returned instead of a sum.
    if (loop && (!loop->IsCompletionSet() || loop->PlayLength() < 0.0))
        return -1.0;
    double sum = 0.0;
    for (const CModelAnimStandardControl* part : m_parts)
        if (part)
            sum += part->GetTotalDuration();
    return sum;
}

double CModelAnimCompoundControl::GetRemainingTime() const {
    // Once EaseOutAtEnd has run, only the end part counts, and the loop's state no longer matters.
    if (m_flags & ANIM_CONTROL_FINISHING) {
        const CModelAnimStandardControl* end = m_parts[END];
        return end && !end->IsComplete() ? end->GetRemainingTime() : 0.0;
    }
    const CModelAnimStandardControl* loop = m_parts[LOOP];
    if (loop && (!loop->IsCompletionSet() || loop->PlayLength() < 0.0))
        return -1.0;
    double after = 0.0;
    // Walks backwards and adds up the parts still to come until it meets the one playing. With 0.5
    // s left in the loop and an end of 1 s the result is 1.5. If no part weighs, the whole
    // sequence is returned.
    for (uint32_t i = PARTS; i-- > 0;) {
        const CModelAnimStandardControl* part = m_parts[i];
        if (!part)
            continue;
        if (part->GetEffectiveWeight() > 0.0f)
            return part->GetRemainingTime() + after;
        after += part->GetLoopDuration();
    }
    return after;
}

// Leads an endless or still running play into its end part. With fromCurrent the playing pass is
// finished first; otherwise the change happens at once. A timed end that is already playing is
// left alone, so a repeated call does not restart it.
void CModelAnimCompoundControl::EaseOutAtEnd(double seconds, bool fromCurrent) {
    CModelAnimStandardControl* timed = m_parts[END];
    if (timed && timed->GetEffectiveWeight() > 0.0f && !timed->IsComplete())
        return;
    // How long the playing parts still need to reach the end of their loop.
    double b = 0.0;
    if (fromCurrent)
        for (uint32_t i = START; i <= END; ++i) {
            const CModelAnimStandardControl* part = m_parts[i];
            if (!part || !(part->GetEffectiveWeight() > 0.0f))
                continue;
            // Converts animation time into clock time, regardless of direction: 0.5 s left at half
            // speed takes 1 s. A stopped part gives 0, which avoids the division and does not hold
            // up the end.
            const double speed = std::fabs(static_cast<double>(part->KitControl(0)->Rate()));
            const double left = part->GetLoopDuration() - part->GetLocalTime(true);
            b = std::max(b, speed > 0.0 ? left / speed : 0.0);
        }
    // A prepared end is preferred; a timed end not yet playing is otherwise moved to the new time.
    CModelAnimStandardControl* end = m_parts[PREPARED_END] ? m_parts[PREPARED_END] : timed;
    const double now = end ? end->KitClock() : 0.0;
    for (uint32_t i = START; i <= END; ++i) {
        CModelAnimStandardControl* part = m_parts[i];
        // The other parts stop at the moment the end begins and with no ease, so no gap or overlap
        // is planned between them.
        if (part && part != end && !part->IsComplete())
            part->CompleteWithEaseOutAtTime(part->KitClock() + b, 0.0);
    }
    // Without an end animation the parts above still complete, but the flags stay as they were.
    if (!end)
        return;
    end->SetActive(true);
    end->PlayFrom(now + b, m_rate * seconds);
    // The end moves to the END slot, where GetRemainingTime looks for it. The old slot must be
    // cleared, or setters would reach the part twice and the destructor would delete it twice.
    m_parts[END] = end;
    m_parts[PREPARED_END] = nullptr;
    m_flags = (m_flags & ~ANIM_CONTROL_HOLD) | ANIM_CONTROL_FINISHING;
}

float CModelAnimCompoundControl::GetMoveSpeed() const {
    // The first unfinished part in slot order answers, so the speed changes over as each part
    // completes.
    for (const CModelAnimStandardControl* part : m_parts)
        if (part && !part->IsComplete())
            return part->GetMoveSpeed();
    return 0.0f;
}

const ModelAnimationDataV33* CModelAnimCompoundControl::GetAnimationData() const {
    // The loop's data represents the whole compound. It is null when Create left the loop out,
    // even though other parts exist.
    return m_parts[LOOP] ? m_parts[LOOP]->GetAnimationData() : nullptr;
}
