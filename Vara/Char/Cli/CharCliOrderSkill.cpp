// The skill orders: the server's cast that plays the skill's timeline, the
// local prediction of a skill use and the recovery after an interrupted
// cast.

#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliOrderKinds.h"

namespace CharClient {

namespace {

// Plays a server cast phase by phase and predicts a skill use until that cast arrives. The server
// order reads its record when built, OnBegin ties the current phase to the agent's clock, and
// AdvanceEvents notifies what is due and sets the timer for the next event. Update moves to
// another phase, and instant 54 lets the order finish. An interrupted cast may hand its remaining
// time to a recovery order, and a local skill order will not start while such a recovery runs.
constexpr uint32_t SKILL_DATA_CAMERA = 0x1000;
constexpr uint32_t SKILL_DATA_TRACK1 = 0x02;
constexpr uint32_t CONFIG_SKILL_WITHOUT_PROGRESS = 529;
// An interrupted cast shorter than this leaves no recovery.
constexpr int32_t RECOVERY_MIN_MS = 40;

}  // namespace

// ---- Server skill order ----

CSkillOrder::CSkillOrder(COrderMgr* manager, uint32_t commandFlags, const OrderBehavior& b)
    : COrder(manager, ORDER_KIND_SKILL, b.HeaderFlags(), commandFlags, b) {
    // The skill id is in bytes 2 to 5, then come the slot, the phase, the target in bytes 8 to 11
    // and the flags in byte 12, so the record must have at least 13 bytes.
    const uint32_t skillId = BytesLoadLe32(b.data + 2);
    m_slot = b.data[6];
    m_phase = b.data[7];
    m_target = Target(BytesLoadLe32(b.data + 8));
    const uint8_t recordFlags = b.data[12];
    m_skillDef = Host().FindSkill(skillId);
    // The server's cast of a skill the content lacks, or that is no ability,
    // still runs and ends by its messages; it has no timeline to play.
    if (DATA_CHECK_OK(m_skillDef, "skill order: skill %u not in the content", skillId) &&
        DATA_CHECK_OK(m_skillDef->isAbility, "skill order: %s (%u)",
                      "m_skillDef->GetType() == Content::SKILL_TYPE_ABILITY", skillId))
        m_timeline.Init(*m_skillDef, (recordFlags & 2) != 0);
    // FLAG_START_DUE makes the first OnBegin that animates send notification 104, once for the
    // order.
    m_flags |= FLAG_ANIMATE | FLAG_START_DUE;
    if (recordFlags & 1)
        m_flags |= FLAG_RELEASE_ALL;
    if (m_slot != ORDER_NO_SLOT && Host().HasSkillbar()) {
        Host().MarkSlotCasting(m_slot, true);
        // Remembered so that the destructor clears only a mark that this order has set.
        m_slotMarked = true;
    }
    if (Host().CanAct())
        m_equipmentValue = Host().GetEquipmentValue(m_slot);
    const uint32_t duration = m_timeline.GetDuration();
    if (duration && m_skillDef && (m_skillDef->dataFlags & SKILL_DATA_CAMERA) && Host().CameraFollowsCharacter()) {
        const OrderPoint point = Host().PredictPoint(duration);
        // The flag is kept only when the camera accepts the aim, and it decides whether the mode
        // is entered and left later. The camera takes seconds, so 1500 ms become 1.5.
        if (Host().CameraAimAt(point, static_cast<float>(duration) / 1000.0f))
            m_flags |= FLAG_CAMERA;
    }
}

CSkillOrder::~CSkillOrder() {
    // The timer's Fire calls back into this order, so it must be stopped before the order goes.
    m_timer.Stop();
    if (m_slotMarked)
        Host().MarkSlotCasting(m_slot, false);
    if ((m_flags & FLAG_CAMERA) && Host().CameraFollowsCharacter())
        Host().CameraLeaveMode();
}

// Converts timeline time to real time: 1000 ms at speed 1.25 take 800 ms.
uint32_t CSkillOrder::Scaled(uint32_t ms) const {
    float speed = Host().GetAnimationSpeed();
    // Written as a negated comparison so that NaN is caught along with zero and negative speeds;
    // all of them, and infinity, count as speed 1.
    if (!(speed > 0.0f) || !std::isfinite(speed))
        speed = 1.0f;
    const double scaled = std::round(static_cast<double>(ms) / speed);
    // Converting a double too large for the integer would be undefined, so the result is capped
    // first.
    return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
}

// The end step lies outside the channel: first 2 and end 5 cover phases 2, 3 and 4.
bool CSkillOrder::InChannel(uint32_t phase) const {
    const uint32_t first = m_timeline.GetRepeatFirstStep(), end = m_timeline.GetRepeatEndStep();
    return first != CCharSkill::NONE && end != CCharSkill::NONE && phase >= first && phase < end;
}

// Can run for more than one phase of the same order, so FLAG_BEGUN guards what must happen once:
// fixing the timeline's end and entering the camera mode.
void CSkillOrder::OnBegin() {
    const uint32_t now = Host().AgentTimeMs();
    if (!(m_flags & FLAG_BEGUN)) {
        m_flags |= FLAG_BEGUN;
        m_timelineEnd = now + m_timeline.GetDuration();
        if ((m_flags & FLAG_CAMERA) && Host().CameraFollowsCharacter())
            Host().CameraEnterMode(ORDER_CAMERA_MODE_SKILL, 1);
    }
    if (!(m_flags & FLAG_ANIMATE))
        return;
    const uint32_t duration = m_timeline.GetDuration();
    // Stands after the animation test, so a cast that begins without animating puts 104 off until
    // a phase that animates.
    if (m_flags & FLAG_START_DUE) {
        Notify(104, {m_target, SkillId(), m_slot, duration, m_equipmentValue});
        m_flags &= ~FLAG_START_DUE;
    }
    Notify(116, {m_target, SkillId(), m_slot, m_phase, duration});
    // Places the start of the whole timeline, not of the phase, because event times count from
    // there. At speed 1, with now 10000 and a step start of 600, this gives 9400, and an event at
    // 750 falls due at 10150.
    m_phaseStart = now - Scaled(m_timeline.GetStepStart(m_phase));
    if (m_phase < m_timeline.GetStepCount()) {
        m_cursor = m_timeline.GetStepFirstEvent(m_phase);
        m_endIndex = m_timeline.GetStepEndEvent(m_phase);
    } else {
        // A phase past the timeline's steps plays no events.
        m_cursor = m_endIndex = 0;
    }
    AdvanceEvents(false);
}

void CSkillOrder::Update(const OrderBehavior& b) {
    m_phase = b.data[2];
    // Each update to the first repeated step adds one repeat: an end of 5000 with a repeat of 800
    // becomes 5800.
    if (m_timeline.GetRepeatFirstStep() != CCharSkill::NONE && m_phase == m_timeline.GetRepeatFirstStep())
        m_timelineEnd += m_timeline.GetRepeatDuration();
    const uint8_t flags = b.data[3];
    // Both flags are set or cleared anew by every update; none carries over from the phase before.
    m_flags = (flags & 2) ? m_flags | FLAG_ANIMATE : m_flags & ~FLAG_ANIMATE;
    m_flags = (flags & 1) ? m_flags | FLAG_RELEASE_ALL : m_flags & ~FLAG_RELEASE_ALL;
}

// Notifies the events from the cursor up to the first one not yet due, then waits for it by timer.
// With all set, due times are ignored and the rest of the phase plays at once. The cursor stays
// between calls, so no event plays twice within a phase.
void CSkillOrder::AdvanceEvents(bool all) {
    const uint32_t now = Host().AgentTimeMs();
    const uint32_t skill = SkillId();
    while (m_cursor < m_endIndex) {
        AbilityEvent event;
        if (!m_timeline.GetEvent(m_cursor, &event))
            break;
        const uint32_t due = m_phaseStart + Scaled(event.timeMs);
        // The signed difference stays right when the millisecond clock wraps: due 5 and now
        // 0xFFFFFFFB give 10, still ahead.
        if (!all && static_cast<int32_t>(due - now) > 0) {
            m_timer.Start(due - now);
            return;
        }
        switch (event.type) {
            case 0:
                m_flags |= FLAG_FIRST_EVENT;
                Notify(103, {skill});
                break;
            case 1: Notify(106, {skill, m_equipmentValue}); break;
            case 2: Notify(109, {skill}); break;
            case 3:
            case 4:
            case 5: {
                const uint32_t end = m_timeline.GetRepeatEndStep();
                // The last activation needs a phase at or past the end of the repeat, if there is
                // one. It makes the order no longer stoppable, which OnAbort tests.
                const bool last = (end == CCharSkill::NONE || m_phase >= end) &&
                                  m_cursor == m_timeline.GetActivationEvent();
                if (last)
                    m_flags &= ~ORDER_BASE_FLAG_STOPPABLE;
                Notify(110, {skill, event.type - 3u, last});
                break;
            }
            case 7:
            case 8: Notify(123, {skill, event.type - 7u, m_slot, m_equipmentValue}); break;
            case 9:
            case 10: Notify(124, {skill, event.type - 9u}); break;
            case 12: Notify(133, {}); break;
            case 13: Notify(134, {}); break;
            default: break;
        }
        ++m_cursor;
    }
    // No event is left in the phase, but a timer from an earlier call may still be running, as
    // when OnComplete plays the rest early.
    m_timer.Stop();
}

bool CSkillOrder::OnComplete() {
    // The remaining events go out before 117, so listeners get them ahead of the phase's end.
    if (m_flags & FLAG_RELEASE_ALL) {
        AdvanceEvents(true);
        Notify(117, {m_target, SkillId(), m_slot, m_phase});
    }
    if (InChannel(m_phase))
        ++m_channels;
    // A finished phase does not finish the cast; that takes FLAG_FINISHED, which instant 54 sets.
    if (!(m_flags & FLAG_FINISHED))
        return false;
    Notify(108, {m_target, SkillId(), m_value, m_timeline.GetDuration()});
    return true;
}

void CSkillOrder::OnAbort() {
    // Recovery follows only a cast that has begun, cannot be stopped, has not reached its first
    // event and is shown.
    if ((m_flags & FLAG_BEGUN) && !(m_flags & ORDER_BASE_FLAG_STOPPABLE) && !(m_flags & FLAG_FIRST_EVENT) &&
        Host().ShowsCast()) {
        const int32_t left = static_cast<int32_t>(m_timelineEnd - Host().AgentTimeMs());
        // With an end of 10500, an abort at 10460 leaves 40 ms and starts a recovery, while 10461
        // leaves 39 and does not. Past the end the signed value is negative and fails too.
        if (left >= RECOVERY_MIN_MS)
            m_manager->StartRecovery(static_cast<uint32_t>(left));
    }
    Notify(102, {m_target, SkillId()});
}

void CSkillOrder::OnInstant(const OrderBehavior& b) {
    switch (b.Kind()) {
        case 53:
            DATA_CHECK_VOID(b.size == 2, "skill order: instant 53 of %u bytes", b.size);
            m_value = b.data[1];
            Notify(107, {m_target, SkillId(), m_value});
            break;
        case 54:
            // An active order is only marked here and ends through OnComplete. Otherwise the end
            // is notified and the order removed at once.
            if (m_flags & ORDER_BASE_FLAG_ACTIVE) {
                m_flags |= FLAG_FINISHED;
                break;
            }
            Notify(108, {m_target, SkillId(), m_value, m_timeline.GetDuration()});
            // The track that runs the order: the server's command layer
            // decides it, whatever the record's header says.
            m_manager->RemoveCompleted(m_manager->GetActive(1) == this ? 1 : 0);
            break;
        case 56: {
            DATA_CHECK_VOID(b.size == 3, "skill order: instant 56 of %u bytes", b.size);
            OrderBehavior update;
            // Recasts the instant into the layout that Update reads, with the phase in byte 2 and
            // the flags in byte 3. Instant 56 with bytes 3 and 2 means phase 3, animated.
            const uint8_t bytes[4] = {ORDER_KIND_SKILL, 0, b.data[1], b.data[2]};
            update.Set(bytes, sizeof bytes);
            Update(update);
            break;
        }
        default: break;
    }
}

// Writes neither output. True needs a skill configured under entry 529 and this order casting that
// skill; an entry of 0 gives false.
bool CSkillOrder::GetProgress(uint32_t*, uint32_t*, bool) const {
    const uint32_t skill = Host().GetConfiguredSkill(CONFIG_SKILL_WITHOUT_PROGRESS);
    return skill && m_skillDef && m_skillDef->id == skill;
}

// ---- Local skill order ----

CLocalSkillOrder::CLocalSkillOrder(COrderMgr* manager, uint32_t flags, const CharSkillDesc& skill, uint32_t slot,
                                   uint32_t targetAgentId)
    : COrder(manager, ORDER_KIND_LOCAL_SKILL, flags, 0, OrderNewClientBehavior()), m_skill(&skill), m_slot(slot),
      m_target(Target(targetAgentId)) {
    if (Host().IsSkillStoppable(skill))
        m_flags |= ORDER_BASE_FLAG_STOPPABLE;
    if (skill.dataFlags & SKILL_DATA_TRACK1)
        m_flags |= ORDER_BASE_FLAG_TRACK;
    if (skill.isAbility)
        m_timeline.Init(skill, false);
}

// On either track a recovery, another prediction or a server cast before its first event refuses
// the start. A cast past that event does not, and then the host decides.
bool CLocalSkillOrder::CanStart(const COrder* track0, const COrder* track1) {
    for (const COrder* order : {track0, track1}) {
        if (!order)
            continue;
        const uint8_t kind = order->GetKind();
        if (kind == ORDER_KIND_RECOVERY || kind == ORDER_KIND_LOCAL_SKILL)
            return false;
        if (kind == ORDER_KIND_SKILL && !(order->GetFlags() & CSkillOrder::FLAG_FIRST_EVENT))
            return false;
    }
    return Host().SkillMayStart(*m_skill, m_slot);
}

bool CLocalSkillOrder::StartLocal() {
    const uint8_t value = 2;
    // Must come before the timed command, which sends the behaviour filled in here.
    WriteLocalData(&value, 1, 6);
    Host().IssueTimedCommand(m_commandFlags, m_behavior, 1000);
    // Orders that cannot be stopped reset the motion with mode 0 here and with mode 1 in
    // OnComplete.
    if (!(m_flags & ORDER_BASE_FLAG_STOPPABLE))
        Host().ResetClientMotion(GetTrack(), 0);
    return true;
}

void CLocalSkillOrder::OnBegin() { Notify(111, {m_skill->id}); }

bool CLocalSkillOrder::OnComplete() {
    if (!(m_flags & ORDER_BASE_FLAG_STOPPABLE))
        Host().ResetClientMotion(GetTrack(), 1);
    Notify(112, {});
    return true;
}

// The same notification as on completion, so a listener that saw 111 gets 112 either way.
void CLocalSkillOrder::OnAbort() { Notify(112, {}); }

// ---- Recovery order ----

CRecoveryOrder::CRecoveryOrder(COrderMgr* manager, uint32_t durationMs)
    : COrder(manager, ORDER_KIND_RECOVERY, ORDER_BASE_FLAG_LOCAL | ORDER_BASE_FLAG_TRACK, 0,
             OrderNewClientBehavior()),
      m_duration(durationMs) {}

bool CRecoveryOrder::StartLocal() {
    WriteLocalData(nullptr, 0, 4);
    // The host's timed command runs for the rest of the interrupted cast, as measured by
    // CSkillOrder::OnAbort.
    Host().IssueTimedCommand(m_commandFlags, m_behavior, m_duration);
    return true;
}

}  // namespace CharClient
