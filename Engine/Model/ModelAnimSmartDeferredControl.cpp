// The smart deferred control: a control whose animation is still loading.
// Until its real control exists it answers from what it was told, on the
// same clock model; once the real control exists every request replays on it
// in a fixed order, each once, and the deferred control only forwards.

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelFile.h"

namespace {
// Holds the state of a control whose animation is not there yet. Most requests test m_real first:
// once it is set they go straight to it, until then they write members here and, for several of
// them, mark a bit in m_state. AdvanceTo moves m_clock and m_localTime, and the easing, completion
// and time queries are worked out from those two. Replay takes over the real control, brings its
// clock up to m_clock, passes on what was asked for and then empties the recorded state.
constexpr double DEFERRED_INF = std::numeric_limits<double>::infinity();
}  // namespace

// Loop duration and speed come from the caller because there is no animation to read them from.
// Completion starts at infinity, which GetCompletionTime returns until a clock is set.
CModelAnimSmartDeferredControl::CModelAnimSmartDeferredControl(CModel* owner, uint32_t id,
                                                               const ModelAnimPlayDesc& request, CModelFile* bank,
                                                               double loopDuration, double clock)
    : IModelAnimControl(owner, id, request, clock), m_bank(bank), m_loopDuration(loopDuration),
      m_speed(request.speed), m_completion(DEFERRED_INF) {
    // The bank is optional; the reference taken here is given back in the destructor.
    if (m_bank)
        m_bank->AddRef();
    if (request.flags & ANIM_PLAY_RESOLVE_ALT)
        m_flags |= ANIM_CONTROL_RESOLVE_ALT;
    if (request.flags & ANIM_PLAY_LOD_HINT)
        m_flags |= ANIM_CONTROL_LOD_HINT | ANIM_CONTROL_PENDING_REFRESH;
    if (request.rootTransform) {
        // The matrix is copied, so the request's pointer need not outlive this call.
        std::memcpy(m_transform, request.rootTransform, sizeof(m_transform));
        m_state |= TRANSFORM_PENDING;
    }
}

CModelAnimSmartDeferredControl::~CModelAnimSmartDeferredControl() {
    // Replay hands ownership of the real control to this object; it is deleted before the bank
    // reference is released.
    MemDelete(m_real);
    if (m_bank)
        m_bank->Release();
}

void CModelAnimSmartDeferredControl::SetWeight(float weight) {
    if (m_real)
        return m_real->SetWeight(weight);
    m_weight = weight;
    // Without this bit Replay leaves the real control's own weight alone.
    m_state |= WEIGHT_PENDING;
}

float CModelAnimSmartDeferredControl::GetEffectiveWeight() const {
    if (m_real)
        return m_real->GetEffectiveWeight();
    return m_weight * GetEaseFactor();
}

void CModelAnimSmartDeferredControl::SetRate(float rate) {
    // Unlike the other setters, the base call runs in both cases, so the rate kept here stays
    // current beside the real control's.
    IModelAnimControl::SetRate(rate);
    if (m_real)
        m_real->SetRate(rate);
}

void CModelAnimSmartDeferredControl::SetActive(bool active) {
    if (m_real)
        return m_real->SetActive(active);
    m_active = active;
    m_state |= ACTIVE_PENDING;
}

void CModelAnimSmartDeferredControl::AdvanceTo(double clock) {
    if (m_real) {
        m_clock = clock;
        return m_real->AdvanceTo(clock);
    }
    // Uses the old m_clock, so it must come before the assignment below: going from clock 2.0 to
    // 2.5 at speed 2 adds 1.0. The sum is not wrapped at the loop's end.
    m_localTime += (clock - m_clock) * m_speed;
    m_clock = clock;
}

void CModelAnimSmartDeferredControl::SetLocalTime(double time) {
    if (m_real)
        return m_real->SetLocalTime(time);
    m_localTime = time;
}

double CModelAnimSmartDeferredControl::GetLocalTime(bool clamped) const {
    if (m_real)
        return m_real->GetLocalTime(clamped);
    if (!clamped)
        return m_localTime;
    // Clamps and does not wrap: a local time of 3.5 in a loop of 2 gives 2, not 1.5.
    return std::fmin(std::fmax(m_localTime, 0.0), m_loopDuration);
}

int64_t CModelAnimSmartDeferredControl::GetLoopIndex() const {
    if (m_real)
        return m_real->GetLoopIndex();
    // Written as a negated test so that a NaN duration is refused along with zero and negative
    // ones.
    if (!(m_loopDuration > 0.0))
        return 0;
    // Truncates toward zero: 5.0 in a loop of 2.0 is loop 2, and -1.0 is loop 0.
    const double loops = std::trunc(m_localTime / m_loopDuration);
    // The bound keeps the cast within int64_t; an infinite or NaN quotient fails the comparison
    // and gives 0.
    return std::fabs(loops) < 9.0e15 ? static_cast<int64_t>(loops) : 0;
}

double CModelAnimSmartDeferredControl::GetUnwrappedLocalTime() const {
    if (m_real)
        return m_real->GetUnwrappedLocalTime();
    return m_localTime + static_cast<double>(GetLoopIndex()) * m_loopDuration;
}

double CModelAnimSmartDeferredControl::EaseIn(double seconds, bool fromCurrent) {
    if (m_real)
        return m_real->EaseIn(seconds, fromCurrent);
    const double end = ModelAnimEaseInAt(&m_ease, m_clock, seconds, fromCurrent);
    // EASE_IN and EASE_OUT replace each other, so Replay finds one ease to pass on, the latest.
    m_state = (m_state & ~(EASE_OUT | EASE_FROM_CURRENT)) | EASE_IN | (fromCurrent ? EASE_FROM_CURRENT : 0);
    return end;
}

double CModelAnimSmartDeferredControl::EaseOut(double seconds, bool fromCurrent) {
    if (m_real)
        return m_real->EaseOut(seconds, fromCurrent);
    const double end = ModelAnimEaseOutAt(&m_ease, m_clock, seconds, fromCurrent);
    m_state = (m_state & ~(EASE_IN | EASE_FROM_CURRENT)) | EASE_OUT | (fromCurrent ? EASE_FROM_CURRENT : 0);
    return end;
}

float CModelAnimSmartDeferredControl::GetEaseFactor() const {
    if (m_real)
        return m_real->GetEaseFactor();
    return ModelAnimEaseFactor(m_ease, m_clock);
}

bool CModelAnimSmartDeferredControl::IsCompletionSet() const {
    if (m_real)
        return m_real->IsCompletionSet();
    // A request with a duration of zero or more counts as set even before a completion clock is
    // recorded, so this can be true while IsComplete is still false.
    return (m_state & COMPLETION_SET) != 0 || m_request.duration >= 0.0f;
}

bool CModelAnimSmartDeferredControl::IsComplete() const {
    if (m_real)
        return m_real->IsComplete();
    return (m_state & COMPLETION_SET) && m_clock >= m_completion;
}

double CModelAnimSmartDeferredControl::GetCompletionTime() const {
    if (m_real)
        return m_real->GetCompletionTime();
    // The call only logs. m_completion changes only together with COMPLETION_SET, so infinity is
    // returned here.
    if (!(m_state & COMPLETION_SET))
        LogPrintfA(LOG_ERROR, "SmartDeferredControl::GetCompletionTime called when complete not set, returning #INF.");
    return m_completion;
}

void CModelAnimSmartDeferredControl::SetCompletionTime(double clock) {
    if (m_real)
        return m_real->SetCompletionTime(clock);
    m_completion = clock;
    m_state |= COMPLETION_SET;
}

double CModelAnimSmartDeferredControl::GetTotalDuration() const {
    if (m_real)
        return m_real->GetTotalDuration();
    return ModelAnimTotalDuration(m_loopDuration, PlayLength(), m_speed);
}

double CModelAnimSmartDeferredControl::GetRemainingTime() const {
    if (m_real)
        return m_real->GetRemainingTime();
    return ModelAnimRemainingTime(m_loopDuration, PlayLength(), m_speed, m_localTime);
}

void CModelAnimSmartDeferredControl::CompleteWithEaseOutAtTime(double clock, double seconds) {
    if (m_real)
        return m_real->CompleteWithEaseOutAtTime(clock, seconds);
    // EaseOut works from m_clock, so the clock is moved to the requested time for the call and put
    // back afterwards. Completion falls on the end that EaseOut returns.
    const double now = m_clock;
    m_clock = clock;
    SetCompletionTime(EaseOut(seconds, true));
    m_clock = now;
}

void CModelAnimSmartDeferredControl::CompleteWithEaseOut(double seconds) {
    if (m_real)
        return m_real->CompleteWithEaseOut(seconds);
    SetCompletionTime(EaseOut(seconds, true));
}

void CModelAnimSmartDeferredControl::EaseOutAtEnd(double seconds, bool fromCurrent) {
    if (m_real)
        return m_real->EaseOutAtEnd(seconds, fromCurrent);
    m_state |= COMPLETION_SET;
    const double remaining = GetRemainingTime();
    // When less time is left than the ease asks for, the ease starts now and takes just the time
    // that remains.
    if (seconds > remaining) {
        CompleteWithEaseOut(remaining);
    } else {
        // With clock 10, loop duration 4 and local time 1, end is 13; an ease of 0.5 is then
        // placed from 12.5 by moving m_clock for the call.
        const double end = m_clock + (m_loopDuration - GetLocalTime(true));
        const double now = m_clock;
        m_clock = end - seconds;
        EaseOut(seconds, true);
        m_clock = now;
        m_completion = end;
    }
    m_flags |= ANIM_CONTROL_FINISHING;
    m_state |= EASE_OUT;
}

void CModelAnimSmartDeferredControl::SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) {
    if (m_real)
        return m_real->SetTrackMask(count, entries);
    // A new mask replaces the old one as a whole, and the entries are copied into the list.
    m_trackMask.Clear();
    for (uint32_t i = 0; i < count; ++i)
        m_trackMask.Add(entries[i]);
}

void CModelAnimSmartDeferredControl::ClearTrackMask() {
    if (m_real)
        return m_real->ClearTrackMask();
    m_trackMask.Clear();
}

void CModelAnimSmartDeferredControl::SetNamedValue(uint64_t token, float value, uint32_t flag) {
    if (m_real)
        return m_real->SetNamedValue(token, value, flag);
    // A token has at most one entry: setting it again overwrites both value and flag.
    for (Named& named : m_named)
        if (named.token == token) {
            named.value = value;
            named.flag = flag;
            return;
        }
    m_named.Add(Named{token, value, flag});
}

void CModelAnimSmartDeferredControl::RemoveNamedValue(uint64_t token) {
    if (m_real)
        return m_real->RemoveNamedValue(token);
    for (uint32_t i = 0; i < m_named.Count(); ++i)
        if (m_named[i].token == token) {
            // The last entry fills the gap, so order is not kept. Stopping at the first match is
            // enough because tokens are unique.
            m_named[i] = m_named[m_named.Count() - 1];
            m_named.SetCount(m_named.Count() - 1);
            return;
        }
}

bool CModelAnimSmartDeferredControl::GetNamedValue(uint64_t token, int64_t loopIndex, float* value,
                                                   uint32_t* flag) const {
    if (m_real)
        return m_real->GetNamedValue(token, loopIndex, value, flag);
    for (const Named& named : m_named) {
        if (named.token != token)
            continue;
        // A value with a zero flag is shifted by whole loops: 0.5 at loop 2 of duration 3 gives
        // 6.5. Negative loop indices count as 0, and a nonzero flag returns the value unshifted.
        const double loops = static_cast<double>(loopIndex > 0 ? loopIndex : 0);
        *value = named.flag ? named.value : static_cast<float>(named.value + loops * m_loopDuration);
        *flag = named.flag;
        return true;
    }
    return false;
}

void CModelAnimSmartDeferredControl::AddBone(uint64_t token) {
    if (m_real)
        return m_real->AddBone(token);
    // Duplicates are refused, so RemoveBone can stop at the first match.
    for (uint64_t bone : m_bones)
        if (bone == token)
            return;
    m_bones.Add(token);
}

void CModelAnimSmartDeferredControl::RemoveBone(uint64_t token) {
    if (m_real)
        return m_real->RemoveBone(token);
    for (uint32_t i = 0; i < m_bones.Count(); ++i)
        if (m_bones[i] == token) {
            m_bones[i] = m_bones[m_bones.Count() - 1];
            m_bones.SetCount(m_bones.Count() - 1);
            return;
        }
}

void CModelAnimSmartDeferredControl::SetRootTransform(const float matrix[12]) {
    if (m_real)
        return m_real->SetRootTransform(matrix);
    std::memcpy(m_transform, matrix, sizeof(m_transform));
    m_state |= TRANSFORM_PENDING;
}

void CModelAnimSmartDeferredControl::Replay(IModelAnimControl* real) {
    // Runs once per control: a second call would overwrite the pointer to a control this object
    // owns.
    ASSERTMSG(!m_real, "!m_control");
    // From here on this object's own methods forward, so the code below reads the members
    // directly.
    m_real = real;
    // The clock comes first because the ease lengths below are counted from m_clock.
    real->CopyClock(*this);
    real->AdvanceTo(m_clock);
    // Only what was asked for is sent; otherwise the real control keeps the state it was created
    // with.
    if (m_state & ACTIVE_PENDING)
        real->SetActive(m_active != 0);
    if (m_state & COMPLETION_SET)
        real->SetCompletionTime(m_completion);
    if (m_state & TRANSFORM_PENDING)
        real->SetRootTransform(m_transform);
    if (m_state & WEIGHT_PENDING)
        real->SetWeight(m_weight);
    const bool fromCurrent = (m_state & EASE_FROM_CURRENT) != 0;
    // Only the rest of the ease is passed on: one ending at 12 with the clock at 11.5 becomes 0.5
    // seconds, and one already over becomes 0.
    if (m_state & EASE_OUT)
        real->EaseOut(std::fmax(0.0, m_ease.out1 - m_clock), fromCurrent);
    else if (m_state & EASE_IN)
        real->EaseIn(std::fmax(0.0, m_ease.in1 - m_clock), fromCurrent);
    if (m_trackMask.Count())
        real->SetTrackMask(m_trackMask.Count(), m_trackMask.Data());
    for (const Named& named : m_named)
        real->SetNamedValue(named.token, named.value, named.flag);
    for (uint64_t bone : m_bones)
        real->AddBone(bone);
    // The lists have been handed over and later requests bypass them, so their memory can go.
    m_trackMask.Free();
    m_named.Free();
    m_bones.Free();
    m_state = 0;
}
