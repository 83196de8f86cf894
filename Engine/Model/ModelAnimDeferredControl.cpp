// The deferred control's command buffer: calls recorded with their local
// time while there is no real control, replayed in order onto it.

#include "Engine/Model/ModelAnimDeferredControl.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Stands in for an animation control that does not exist yet. Until Adopt supplies one, calls are
// packed into a byte buffer, each as a Head with the current local time followed by its arguments,
// and some also update local state so that queries have an answer. Arguments are read back in the
// order they were written, so a change to a command's layout must be made in its recorder, in
// Replay and in the other walks over the buffer. Adopt replays and frees the buffer; after that
// the recording methods forward to m_control, which this object owns.
template <class T>
void DeferredPut(uint8_t*& at, const T& value) {
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}
// Copies bytes instead of casting the pointer, because arguments are packed without padding and
// may be misaligned for their type. Each read moves the pointer on, so the order of calls matters.
template <class T>
T DeferredGet(const uint8_t*& at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

}  // namespace

CModelAnimDeferredControl::CModelAnimDeferredControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                                                     double clock)
    : IModelAnimControl(owner, id, request, clock) {
    if (request.flags & ANIM_PLAY_RESOLVE_ALT)
        m_flags |= ANIM_CONTROL_RESOLVE_ALT;
    // A control with the LOD hint starts out waiting for a refresh; Refresh takes the pending flag
    // down once the real control is ready.
    if (request.flags & ANIM_PLAY_LOD_HINT)
        m_flags |= ANIM_CONTROL_LOD_HINT | ANIM_CONTROL_PENDING_REFRESH;
}

CModelAnimDeferredControl::~CModelAnimDeferredControl() {
    FreeBuffer();
    MemDelete(m_control);
}

// Heap copies of track masks belong to their commands: freed with the
// buffer whether or not it was replayed.
void CModelAnimDeferredControl::FreeBuffer() {
    for (uint32_t at = 0; at < m_used;) {
        Head head;
        std::memcpy(&head, m_buffer.Data() + at, sizeof(head));
        if (head.op == DEFERRED_OP_SET_TRACK_MASK) {
            const uint8_t* args = m_buffer.Data() + at + sizeof(Head);
            const uint32_t count = DeferredGet<uint32_t>(args);
            // Mirrors SetTrackMask: a single entry lies in the command itself, so only larger
            // counts hold a pointer to free.
            if (count > 1)
                MEM_FREE(DeferredGet<ModelAnimTrackMaskEntry*>(args));
        }
        // The size covers the head and its arguments, so the walk can step over a command without
        // knowing its layout.
        at += head.size;
    }
    m_buffer.Free();
    m_used = 0;
}

// Returns the place for the arguments, just past the head. The caller must fill exactly
// argumentBytes there, and before the next Record, since growing the buffer may move it.
uint8_t* CModelAnimDeferredControl::Record(uint32_t op, uint32_t argumentBytes) {
    const uint32_t size = static_cast<uint32_t>(sizeof(Head)) + argumentBytes;
    if (m_used + size > m_buffer.Count()) {
        // Rounds the need up to a whole number of steps: with a step of 256, 300 bytes would
        // become 512.
        const uint32_t grown = (m_used + size + DEFERRED_BUFFER_STEP - 1) / DEFERRED_BUFFER_STEP * DEFERRED_BUFFER_STEP;
        m_buffer.SetCount(grown);
    }
    // Taken only after the buffer has grown, as an earlier pointer could be stale.
    uint8_t* at = m_buffer.Data() + m_used;
    DeferredPut(at, Head{m_localTime, op, size});
    m_used += size;
    return at;
}

void CModelAnimDeferredControl::SetWeight(float weight) {
    if (m_control)
        return m_control->SetWeight(weight);
    uint8_t* at = Record(DEFERRED_OP_SET_WEIGHT, sizeof(float));
    DeferredPut(at, weight);
    m_weight = weight;
}

void CModelAnimDeferredControl::SetRate(float rate) {
    // Runs with or without a real control, so this object's own rate and accumulated time stay
    // current. Before adoption AdvanceTo relies on that rate.
    IModelAnimControl::SetRate(rate);
    if (m_control)
        return m_control->SetRate(rate);
    uint8_t* at = Record(DEFERRED_OP_SET_RATE, sizeof(float));
    DeferredPut(at, rate);
}

void CModelAnimDeferredControl::SetActive(bool active) {
    if (m_control)
        return m_control->SetActive(active);
    uint8_t* at = Record(DEFERRED_OP_SET_ACTIVE, sizeof(uint32_t));
    DeferredPut(at, uint32_t{active});
    m_active = active;
}

void CModelAnimDeferredControl::AdvanceTo(double clock) {
    if (m_control) {
        // The real control keeps local time from here on; only the clock is still followed on this
        // side.
        m_clock = clock;
        return m_control->AdvanceTo(clock);
    }
    // A clock step of 0.5 at rate 2 and speed 1.5 adds 1.5 to local time. The step is measured
    // from the old m_clock, so that is replaced afterwards.
    m_localTime += (clock - m_clock) * m_rate * m_request.speed;
    m_clock = clock;
}

void CModelAnimDeferredControl::SetLocalTime(double time) {
    if (m_control)
        return m_control->SetLocalTime(time);
    // Not recorded as a command: later commands carry the new time in their heads, and Adopt sets
    // the final one.
    m_localTime = time;
}

double CModelAnimDeferredControl::GetLocalTime(bool clamped) const {
    if (m_control)
        return m_control->GetLocalTime(clamped);
    // Clamps only from below, as no duration is known yet to clamp against.
    return clamped ? std::fmax(m_localTime, 0.0) : m_localTime;
}

double CModelAnimDeferredControl::EaseIn(double seconds, bool fromCurrent) {
    if (m_control)
        return m_control->EaseIn(seconds, fromCurrent);
    uint8_t* at = Record(DEFERRED_OP_EASE_IN, sizeof(double) + sizeof(uint32_t));
    DeferredPut(at, seconds);
    // Widened to 32 bits because Replay reads it back as uint32_t; a bare bool would shift the
    // layout.
    DeferredPut(at, uint32_t{fromCurrent});
    // With no real control to ask, the end of the ease is given as local time plus its length.
    return m_localTime + seconds;
}

double CModelAnimDeferredControl::EaseOut(double seconds, bool fromCurrent) {
    if (m_control)
        return m_control->EaseOut(seconds, fromCurrent);
    uint8_t* at = Record(DEFERRED_OP_EASE_OUT, sizeof(double) + sizeof(uint32_t));
    DeferredPut(at, seconds);
    DeferredPut(at, uint32_t{fromCurrent});
    return m_localTime + seconds;
}

bool CModelAnimDeferredControl::IsComplete() const {
    if (m_control)
        return m_control->IsComplete();
    // Completion is compared with the clock, not with local time, and without a completion time
    // the control is never complete while deferred.
    return m_completionSet && m_clock >= m_completion;
}

double CModelAnimDeferredControl::GetCompletionTime() const {
    if (m_control)
        return m_control->GetCompletionTime();
    return m_completionSet ? m_completion : std::numeric_limits<double>::infinity();
}

void CModelAnimDeferredControl::SetCompletionTime(double clock) {
    if (m_control)
        return m_control->SetCompletionTime(clock);
    uint8_t* at = Record(DEFERRED_OP_SET_COMPLETION, sizeof(double));
    DeferredPut(at, clock);
    m_completionSet = true;
    m_completion = clock;
}

double CModelAnimDeferredControl::GetTotalDuration() const {
    // Infinity stands for a duration not yet known, so a caller comparing against it will not take
    // the animation for finished.
    return m_control ? m_control->GetTotalDuration() : std::numeric_limits<double>::infinity();
}

double CModelAnimDeferredControl::GetRemainingTime() const {
    return m_control ? m_control->GetRemainingTime() : std::numeric_limits<double>::infinity();
}

void CModelAnimDeferredControl::EaseOutAtEnd(double seconds, bool fromCurrent) {
    if (m_control)
        return m_control->EaseOutAtEnd(seconds, fromCurrent);
    uint8_t* at = Record(DEFERRED_OP_EASE_OUT_AT_END, sizeof(double) + sizeof(uint32_t));
    DeferredPut(at, seconds);
    DeferredPut(at, uint32_t{fromCurrent});
    // Raised when the call is recorded, not when it is replayed, so the state already shows while
    // the control is deferred.
    m_flags |= ANIM_CONTROL_FINISHING;
}

void CModelAnimDeferredControl::CompleteWithEaseOut(double seconds) {
    if (m_control)
        return m_control->CompleteWithEaseOut(seconds);
    uint8_t* at = Record(DEFERRED_OP_COMPLETE_WITH_EASE_OUT, sizeof(double));
    DeferredPut(at, seconds);
}

void CModelAnimDeferredControl::CompleteWithEaseOutAtTime(double clock, double seconds) {
    if (m_control)
        return m_control->CompleteWithEaseOutAtTime(clock, seconds);
    uint8_t* at = Record(DEFERRED_OP_COMPLETE_AT_TIME, 2 * sizeof(double));
    // Both arguments are doubles, so a swap here would go unnoticed; Replay reads the clock first.
    DeferredPut(at, clock);
    DeferredPut(at, seconds);
}

// A count of 0 records the clearing instead; one entry is kept in the
// command, more in a heap copy of their own.
void CModelAnimDeferredControl::SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) {
    if (m_control)
        return m_control->SetTrackMask(count, entries);
    if (!count)
        return ClearTrackMask();
    // The reserved size must match what is written below: the entry itself for a count of 1,
    // otherwise only a pointer.
    const uint32_t payload = count == 1 ? sizeof(ModelAnimTrackMaskEntry) : sizeof(ModelAnimTrackMaskEntry*);
    uint8_t* at = Record(DEFERRED_OP_SET_TRACK_MASK, sizeof(uint32_t) + payload);
    DeferredPut(at, count);
    if (count == 1) {
        DeferredPut(at, entries[0]);
        return;
    }
    auto* copy = static_cast<ModelAnimTrackMaskEntry*>(
        MEM_ALLOC(sizeof(ModelAnimTrackMaskEntry) * count, MemCategoryGetModelGranny()));
    // The replay may come long after this call, so the entries are copied and not referred to. The
    // copy belongs to the command, and FreeBuffer releases it.
    std::memcpy(copy, entries, sizeof(ModelAnimTrackMaskEntry) * count);
    DeferredPut(at, copy);
}

void CModelAnimDeferredControl::ClearTrackMask() {
    if (m_control)
        return m_control->ClearTrackMask();
    Record(DEFERRED_OP_CLEAR_TRACK_MASK, 0);
}

void CModelAnimDeferredControl::SetNamedValue(uint64_t token, float value, uint32_t flag) {
    if (m_control)
        return m_control->SetNamedValue(token, value, flag);
    uint8_t* at = Record(DEFERRED_OP_SET_NAMED_VALUE, sizeof(uint64_t) + sizeof(float) + sizeof(uint32_t));
    DeferredPut(at, token);
    DeferredPut(at, value);
    // Only the lowest bit is kept: 3 is recorded as 1, and 2 as 0.
    DeferredPut(at, flag & 1u);
}

void CModelAnimDeferredControl::RemoveNamedValue(uint64_t token) {
    if (m_control)
        return m_control->RemoveNamedValue(token);
    // Recorded without checking whether the value was ever set; the order of commands decides what
    // a lookup or the replay makes of it.
    uint8_t* at = Record(DEFERRED_OP_REMOVE_NAMED_VALUE, sizeof(uint64_t));
    DeferredPut(at, token);
}

// The last value set under the key, unless a later removal cancelled it.
bool CModelAnimDeferredControl::GetNamedValue(uint64_t token, int64_t loopIndex, float* value,
                                              uint32_t* flag) const {
    if (m_control)
        return m_control->GetNamedValue(token, loopIndex, value, flag);
    bool found = false;
    float foundValue = 0.0f;
    uint32_t foundFlag = 0;
    // Goes through to the end because later commands override earlier ones: set 1, remove, set 2
    // finds 2, while set 1, remove finds nothing.
    for (uint32_t at = 0; at < m_used;) {
        Head head;
        std::memcpy(&head, m_buffer.Data() + at, sizeof(head));
        const uint8_t* args = m_buffer.Data() + at + sizeof(Head);
        // Moved on before the tests below, so that a skipped command cannot stall the loop.
        at += head.size;
        if (head.op != DEFERRED_OP_SET_NAMED_VALUE && head.op != DEFERRED_OP_REMOVE_NAMED_VALUE)
            continue;
        // Both operations begin with the token, so it can be read before telling them apart.
        if (DeferredGet<uint64_t>(args) != token)
            continue;
        found = head.op == DEFERRED_OP_SET_NAMED_VALUE;
        if (found) {
            foundValue = DeferredGet<float>(args);
            foundFlag = DeferredGet<uint32_t>(args);
        }
    }
    if (!found)
        return false;
    // Either output may be null here, and both are left alone when nothing is found.
    if (value)
        *value = foundValue;
    if (flag)
        *flag = foundFlag;
    return true;
}

void CModelAnimDeferredControl::AddBone(uint64_t token) {
    if (m_control)
        return m_control->AddBone(token);
    uint8_t* at = Record(DEFERRED_OP_ADD_BONE, sizeof(uint64_t));
    DeferredPut(at, token);
}

void CModelAnimDeferredControl::RemoveBone(uint64_t token) {
    if (m_control)
        return m_control->RemoveBone(token);
    uint8_t* at = Record(DEFERRED_OP_REMOVE_BONE, sizeof(uint64_t));
    DeferredPut(at, token);
}

void CModelAnimDeferredControl::SetRootTransform(const float matrix[12]) {
    if (m_control)
        return m_control->SetRootTransform(matrix);
    uint8_t* at = Record(DEFERRED_OP_SET_ROOT_TRANSFORM, 12 * sizeof(float));
    std::memcpy(at, matrix, 12 * sizeof(float));
}

void CModelAnimDeferredControl::Refresh() {
    if (m_control && !m_control->IsPending())
        m_flags &= ~ANIM_CONTROL_PENDING_REFRESH;
}

// Takes ownership of the control, which the destructor deletes, and may be called only once. The
// clock is handed over before the replay, so the recorded calls reach a control that is already at
// the present clock.
void CModelAnimDeferredControl::Adopt(IModelAnimControl* control) {
    ASSERTMSG(!m_control, "!m_control");
    m_control = control;
    control->CopyClock(*this);
    control->AdvanceTo(m_clock);
    Replay();
    // Replay leaves the control at the time of the last command, or wherever a command moved it;
    // this brings it to the local time reached since.
    control->SetLocalTime(m_localTime);
}

void CModelAnimDeferredControl::Replay() {
    ASSERTMSG(m_control, "m_control");
    IModelAnimControl* real = m_control;
    // Read unclamped, because recorded times may be negative and are compared with it exactly.
    double last = real->GetLocalTime(false);
    for (uint32_t at = 0; at < m_used;) {
        Head head;
        std::memcpy(&head, m_buffer.Data() + at, sizeof(head));
        const uint8_t* args = m_buffer.Data() + at + sizeof(Head);
        at += head.size;
        // Each call must take effect at the local time it was made. Commands with the same time
        // share one move: times 0, 0 and 1.5 on a control at 0 move it once.
        if (head.time != last) {
            real->SetLocalTime(head.time);
            last = head.time;
        }
        switch (head.op) {
            case DEFERRED_OP_SET_WEIGHT:
                real->SetWeight(DeferredGet<float>(args));
                break;
            case DEFERRED_OP_SET_ACTIVE:
                real->SetActive(DeferredGet<uint32_t>(args) != 0);
                break;
            case DEFERRED_OP_SET_RATE:
                real->SetRate(DeferredGet<float>(args));
                break;
            case DEFERRED_OP_EASE_IN:
            case DEFERRED_OP_EASE_OUT:
            // The three eases share one argument layout, so they are decoded together and told
            // apart afterwards.
            case DEFERRED_OP_EASE_OUT_AT_END: {
                const double seconds = DeferredGet<double>(args);
                const bool fromCurrent = DeferredGet<uint32_t>(args) != 0;
                if (head.op == DEFERRED_OP_EASE_IN)
                    real->EaseIn(seconds, fromCurrent);
                else if (head.op == DEFERRED_OP_EASE_OUT)
                    real->EaseOut(seconds, fromCurrent);
                else
                    real->EaseOutAtEnd(seconds, fromCurrent);
                break;
            }
            case DEFERRED_OP_SET_COMPLETION:
                real->SetCompletionTime(DeferredGet<double>(args));
                break;
            case DEFERRED_OP_COMPLETE_WITH_EASE_OUT:
                real->CompleteWithEaseOut(DeferredGet<double>(args));
                break;
            case DEFERRED_OP_COMPLETE_AT_TIME: {
                // Read in a statement of its own, because C++ does not fix the order in which call
                // arguments are evaluated; two reads inside one call could come out swapped.
                const double clock = DeferredGet<double>(args);
                real->CompleteWithEaseOutAtTime(clock, DeferredGet<double>(args));
                break;
            }
            case DEFERRED_OP_SET_TRACK_MASK: {
                const uint32_t count = DeferredGet<uint32_t>(args);
                if (count == 1) {
                    const auto entry = DeferredGet<ModelAnimTrackMaskEntry>(args);
                    real->SetTrackMask(1, &entry);
                } else {
                    // The array is only lent for the call and is freed with the buffer at the end
                    // of the replay.
                    real->SetTrackMask(count, DeferredGet<ModelAnimTrackMaskEntry*>(args));
                }
                break;
            }
            case DEFERRED_OP_CLEAR_TRACK_MASK:
                real->ClearTrackMask();
                break;
            case DEFERRED_OP_SET_NAMED_VALUE: {
                // Token and value are read ahead of the call for the same reason as the clock
                // above, which leaves a single read among the arguments.
                const uint64_t token = DeferredGet<uint64_t>(args);
                const float value = DeferredGet<float>(args);
                real->SetNamedValue(token, value, DeferredGet<uint32_t>(args));
                break;
            }
            case DEFERRED_OP_REMOVE_NAMED_VALUE:
                real->RemoveNamedValue(DeferredGet<uint64_t>(args));
                break;
            case DEFERRED_OP_ADD_BONE:
                real->AddBone(DeferredGet<uint64_t>(args));
                break;
            case DEFERRED_OP_REMOVE_BONE:
                real->RemoveBone(DeferredGet<uint64_t>(args));
                break;
            case DEFERRED_OP_SET_ROOT_TRANSFORM: {
                float matrix[12];
                // Copied into a local array because the bytes in the buffer may not be aligned for
                // float.
                std::memcpy(matrix, args, sizeof(matrix));
                real->SetRootTransform(matrix);
                break;
            }
            default:
                ASSERTMSG(false, "unknown deferred operation");
        }
    }
    // Must wait until the loop is done, since commands are still being read from the buffer and
    // may point to heap masks that this frees. It also leaves nothing to be replayed twice.
    FreeBuffer();
}
