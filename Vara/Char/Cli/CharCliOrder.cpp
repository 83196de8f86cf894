// The order manager: the two tracks, the queue of the local order, the
// agent layer's callbacks and the queries.

#include "Vara/Char/Cli/CharCliOrder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliOrderKinds.h"

namespace CharClient {

namespace {

thread_local uint32_t t_clientBehaviorCounter = 0;

// Content configuration entries that name skills.
constexpr uint32_t CONFIG_SKILL_ON_TARGET = 530;
constexpr uint32_t CONFIG_SKILL_PAIR_A = 555;
constexpr uint32_t CONFIG_SKILL_PAIR_B = 556;
// A skill definition flag that keeps a running track-1 order of kind 101.
constexpr uint32_t SKILL_DEF_PROTECTS_CHANNEL = 0x8000;

// The operations of the character's listeners that the manager raises.
constexpr uint32_t NOTE_TRACK_ABORTED = 80;
constexpr uint32_t NOTE_TRACK_COMPLETED = 81;

// Bit 5 of the command flags picks the track: 0x30 gives track 1, 0x10 gives track 0.
// ORDER_BASE_FLAG_TRACK has the same value 0x20 but belongs to the order's own flags word, so the
// two must not be mixed up.
uint32_t TrackOf(uint32_t commandFlags) { return (commandFlags & ORDER_COMMAND_TRACK1) ? 1 : 0; }

}  // namespace

// ---- Records ----

bool OrderBehavior::Set(const void* bytes, uint32_t count) {
    // The length test comes before any write, so a refused call leaves the earlier data and size
    // as they were.
    if (count > ORDER_BEHAVIOR_MAX_BYTES)
        return false;
    // A null pointer is allowed with a count of 0, which memcpy itself does not permit. Bytes past
    // the new size keep their old contents, so readers must go by size.
    if (count)
        std::memcpy(data, bytes, count);
    size = count;
    return true;
}

OrderBehavior OrderNewClientBehavior() {
    OrderBehavior behavior;
    // The counter is raised before use, so a thread's first id is 0x80000001. The mask keeps bit
    // 31 out of the counting part; after 0x7FFFFFFF it wraps to 0 and ids repeat. Threads count
    // separately and can produce equal ids.
    behavior.id = 0x80000000u | (++t_clientBehaviorCounter & 0x7FFFFFFFu);
    return behavior;
}

OrderVector OrderNoVector() {
    const float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}

// All three components must be infinite, and the sign does not matter; one finite component makes
// it a real vector.
bool OrderIsNoVector(const OrderVector& v) { return std::isinf(v.x) && std::isinf(v.y) && std::isinf(v.z); }

// ---- COrder ----

COrder::COrder(COrderMgr* manager, uint8_t kind, uint32_t flags, uint32_t commandFlags, const OrderBehavior& behavior)
    : m_manager(manager), m_order(kind), m_flags(flags), m_commandFlags(commandFlags), m_behavior(behavior) {}

IOrderHost& COrder::Host() const { return m_manager->GetHost(); }

void COrder::Notify(uint32_t operation, std::initializer_list<uint32_t> values) const {
    OrderNote note;
    note.operation = operation;
    for (uint32_t value : values) {
        // Values past the sixth are dropped without a report, since the note has room for six.
        if (note.count < 6)
            note.values[note.count++] = value;
    }
    Host().Notify(note);
}

uint32_t COrder::Target(uint32_t agentId) const { return agentId && Host().AgentExists(agentId) ? agentId : 0; }

// The bytes must number at most 118, because the two header bytes share the 120-byte buffer with
// them.
void COrder::WriteLocalData(const void* bytes, uint32_t count, uint32_t commandType, bool withType) {
    uint8_t data[ORDER_BEHAVIOR_MAX_BYTES];
    data[0] = m_order;
    // The narrowing to one byte also drops ORDER_BASE_FLAG_ACTIVE (0x100). Flags 0x1E1, for
    // example, go out as 0x21.
    data[1] = static_cast<uint8_t>(m_flags & ~(ORDER_BASE_FLAG_STOP_TRACK1 | ORDER_BASE_FLAG_LOCAL));
    if (count)
        std::memcpy(data + 2, bytes, count);
    m_behavior.Set(data, count + 2);
    if (m_flags & ORDER_BASE_FLAG_TRACK)
        m_commandFlags |= ORDER_COMMAND_TRACK1;
    if (withType)
        m_commandFlags |= commandType;
}

// ---- COrderMgr ----

COrderMgr::COrderMgr(IOrderHost* host) : m_host(host) { ASSERT(host); }

// Teardown deletes the orders without OnAbort and without notes. Each slot is emptied before its
// order is deleted.
COrderMgr::~COrderMgr() {
    OrderDelete(std::exchange(m_active[0], nullptr));
    OrderDelete(std::exchange(m_active[1], nullptr));
    OrderDelete(std::exchange(m_queued, nullptr));
    m_timer.Stop();
}

// The slot is emptied before OnAbort runs, because an aborted cast may start a recovery order that
// lands in this same slot. The slot can therefore be occupied again on return, and callers that
// need it empty have to loop.
void COrderMgr::AbortSlot(uint32_t track) {
    COrder* order = std::exchange(m_active[track], nullptr);
    if (!order)
        return;
    order->OnAbort();
    order->m_flags &= ~ORDER_BASE_FLAG_ACTIVE;
    OrderDelete(order);
}

// A queued order has not started yet, so it is deleted without OnAbort.
void COrderMgr::Cancel() {
    COrder* order = std::exchange(m_queued, nullptr);
    if (!order)
        return;
    order->m_flags &= ~ORDER_BASE_FLAG_ACTIVE;
    OrderDelete(order);
}

void COrderMgr::NotifyTrackAborted(uint32_t track) {
    OrderNote note;
    note.operation = NOTE_TRACK_ABORTED;
    note.count = 1;
    note.values[0] = track;
    m_host->Notify(note);
}

// Tells whether a skill behaviour leaves the kind 101 order on track 1 alone. With track 0 empty,
// the skill named in the behaviour decides; with a cast there, only an update can protect, and the
// running cast's definition decides.
bool COrderMgr::ProtectsTrack1(const OrderBehavior& behavior) const {
    if (!m_active[1] || m_active[1]->GetKind() != ORDER_KIND_CHANNEL || behavior.Kind() != ORDER_KIND_SKILL)
        return false;
    if (!m_active[0]) {
        // The skill id occupies bytes 2 to 5, right after the header, so 6 bytes are the least
        // that can be read. It is copied out because that offset need not be aligned.
        if (behavior.size < 6)
            return false;
        uint32_t skillId;
        std::memcpy(&skillId, behavior.data + 2, sizeof skillId);
        const CharSkillDesc* skill = m_host->FindSkill(skillId);
        return skill && (skill->defFlags & SKILL_DEF_PROTECTS_CHANNEL);
    }
    if (!(behavior.HeaderFlags() & ORDER_BASE_FLAG_UPDATE))
        return false;
    const CharSkillDesc* casting = GetCastingSkillDef();
    return casting && (casting->defFlags & SKILL_DEF_PROTECTS_CHANNEL);
}

void COrderMgr::OnBehaviorBegin(uint32_t commandFlags, const OrderBehavior& behavior) {
    // Without two bytes there is no complete header, and HeaderFlags would report 0 as if no flag
    // were set.
    if (behavior.size < 2)
        return;
    const uint32_t header = behavior.HeaderFlags();
    if (header & ORDER_BASE_FLAG_INSTANT)
        return;
    const uint32_t track = TrackOf(commandFlags);
    // While the server's behaviour claims track 1, an aborted cast starts no
    // recovery there: it would replace the order this begin works on.
    const bool claimsTrack1 = m_beginClaimsTrack1;
    // The earlier value is put back afterwards instead of false, so a begin raised from within
    // another one does not cancel the outer claim.
    m_beginClaimsTrack1 = track == 1;
    Begin(track, commandFlags, behavior);
    m_beginClaimsTrack1 = claimsTrack1;
}

// Applies a begin in stages: check the bytes, clear the track of an order with another id, settle
// the other track, then create, update or simply confirm the order. A matching id without the
// update flag confirms the running order, such as a local prediction, and keeps the object.
void COrderMgr::Begin(uint32_t track, uint32_t commandFlags, const OrderBehavior& behavior) {
    const uint32_t header = behavior.HeaderFlags();
    COrder* running = m_active[track];
    const bool matches = running && running->Matches(behavior);
    // Server bytes are checked before anything changes: a behaviour that
    // could not be read leaves both tracks as they were.
    if (matches) {
        DATA_CHECK_VOID(behavior.Kind() == running->GetKind(), "order: %s (%u != %u)",
                        "m_order == behaviorData.id", running->GetKind(), behavior.Kind());
        if (header & ORDER_BASE_FLAG_UPDATE) {
            const uint32_t bytes = running->UpdateBytes();
            DATA_CHECK_VOID(bytes == 0 || behavior.size == bytes, "order: kind %u update of %u bytes, not %u",
                            behavior.Kind(), behavior.size, bytes);
        }
    } else if (!(header & ORDER_BASE_FLAG_UPDATE)) {
        const uint32_t bytes = OrderKindBytes(behavior.Kind());
        DATA_CHECK_VOID(bytes != ORDER_KIND_UNLISTED, "order: behaviour kind %u makes no order", behavior.Kind());
        DATA_CHECK_VOID(bytes == ORDER_BYTES_ANY || behavior.size == bytes, "order: kind %u of %u bytes, not %u",
                        behavior.Kind(), behavior.size, bytes);
    }

    if (running && !matches) {
        // An aborted cast can leave its recovery on the track: the new
        // behaviour replaces that as well.
        while (m_active[track])
            AbortSlot(track);
        // AbortSlot has deleted the order, so the pointer must be cleared before the tests below
        // use it.
        running = nullptr;
        if (header & ORDER_BASE_FLAG_UPDATE)
            return;
    }
    // An update needs an order to act on and never creates one. If its id did not match, the track
    // has already been cleared above.
    if (!running && (header & ORDER_BASE_FLAG_UPDATE))
        return;

    // This has to follow the clearing of the track. When a new cast replaces an old one, track 0
    // is empty by now, so the new skill's definition is consulted and not that of the cast just
    // aborted.
    const bool protect = track == 0 && ProtectsTrack1(behavior);
    const bool replaceable = !running || running->IsReplaceable();
    // Without ORDER_COMMAND_REPLACES, a controlled character accepts behaviours just for an order
    // it already runs; other characters go on to create one.
    if (!(commandFlags & ORDER_COMMAND_REPLACES)) {
        if (m_isControlled && !running)
            return;
    } else if (replaceable) {
        // With two tracks, 1 - track is the other one. Its order is aborted only if it is not
        // local, agrees to be replaced and is not protected from a track 0 skill.
        const uint32_t other = 1 - track;
        COrder* otherOrder = m_active[other];
        if (otherOrder && !otherOrder->IsLocal() && otherOrder->IsReplaceable() && !(track == 0 && protect))
            AbortSlot(other);
    }

    if (!running) {
        COrder* order = OrderCreate(this, commandFlags, behavior);
        if (!order)
            return;
        m_active[track] = order;
    } else if (header & ORDER_BASE_FLAG_UPDATE) {
        running->Update(behavior);
    }
    // Created, updated and confirmed orders all arrive here, so OnBegin can run more than once on
    // the same order.
    COrder* order = m_active[track];
    order->m_flags |= ORDER_BASE_FLAG_ACTIVE;
    order->OnBegin();
}

// A short record, an empty track or a different id returns null silently, which makes late
// messages about a replaced order harmless to its successor. Only a matching id with a different
// kind is logged.
COrder* COrderMgr::MatchingOrder(uint32_t track, const OrderBehavior& behavior, const char* what) const {
    COrder* running = m_active[track];
    if (behavior.size < 2 || !running || !running->Matches(behavior))
        return nullptr;
    DATA_CHECK(behavior.Kind() == running->GetKind(), nullptr, "order: %s %s (%u != %u)", what,
               "m_order == behaviorData.id", running->GetKind(), behavior.Kind());
    return running;
}

void COrderMgr::OnBehaviorAbort(uint32_t commandFlags, const OrderBehavior& behavior) {
    const uint32_t track = TrackOf(commandFlags);
    if (!MatchingOrder(track, behavior, "abort"))
        return;
    AbortSlot(track);
    NotifyTrackAborted(track);
}

void COrderMgr::OnBehaviorComplete(uint32_t commandFlags, const OrderBehavior& behavior) {
    const uint32_t track = TrackOf(commandFlags);
    COrder* running = MatchingOrder(track, behavior, "completion");
    if (!running)
        return;
    // OnComplete may return false to stay in its slot, inactive, until RemoveCompleted is called
    // for the track. It must not delete the order itself, because the flags are written right
    // after it.
    const bool done = running->OnComplete();
    running->m_flags &= ~ORDER_BASE_FLAG_ACTIVE;
    if (done)
        RemoveCompleted(track);
}

// Works like an abort, except that the manager raises no NOTE_TRACK_ABORTED for it.
void COrderMgr::OnBehaviorDiscard(uint32_t commandFlags, const OrderBehavior& behavior) {
    const uint32_t track = TrackOf(commandFlags);
    if (MatchingOrder(track, behavior, "discard"))
        AbortSlot(track);
}

// An interrupt carries no behaviour, so there is no id to compare. The kind is tested instead, and
// orders other than local and server skills keep running.
void COrderMgr::OnTrackInterrupt(uint32_t commandFlags) {
    const uint32_t track = TrackOf(commandFlags);
    COrder* running = m_active[track];
    if (!running || (running->GetKind() != ORDER_KIND_LOCAL_SKILL && running->GetKind() != ORDER_KIND_SKILL))
        return;
    AbortSlot(track);
    NotifyTrackAborted(track);
}

void COrderMgr::OnInstantBehavior(uint32_t commandFlags, const OrderBehavior& behavior) {
    COrder* running = m_active[TrackOf(commandFlags)];
    // The kind test is what makes the cast to CSkillOrder below valid.
    if (behavior.size < 1 || !running || running->GetKind() != ORDER_KIND_SKILL || !running->Matches(behavior))
        return;
    static_cast<CSkillOrder*>(running)->OnInstant(behavior);
}

void COrderMgr::CancelAll() {
    Cancel();
    AbortSlot(0);
    AbortSlot(1);
}

void COrderMgr::StopTimer() {
    // The timer must be queued when this is called; the destructor stops it directly, without that
    // condition.
    ASSERTMSG(m_timer.IsQueued(), "TimerIsLinked()");
    m_timer.Stop();
}

void COrderMgr::OnTimer() {
    OrderBehavior behavior = OrderNewClientBehavior();
    const uint8_t data[2] = {ORDER_KIND_COMMAND77, 0};
    behavior.Set(data, sizeof data);
    m_host->SendClientCommand(3, behavior);
    m_host->LeaveInstant49State();
}

void COrderMgr::RemoveCompleted(uint32_t track) {
    if (!DATA_CHECK_OK(track < ORDER_TRACKS && m_active[track], "activeOrder (track %u)", track))
        return;
    COrder* order = std::exchange(m_active[track], nullptr);
    // The flags are copied out because the order is deleted before they are tested. The slot is
    // already empty when the note goes out and the queued order is admitted, so both see the track
    // as free.
    const uint32_t flags = order->GetFlags();
    OrderDelete(order);
    OrderNote note;
    note.operation = NOTE_TRACK_COMPLETED;
    note.count = 1;
    note.values[0] = track == 1;
    m_host->Notify(note);
    // The queue is read after the note, so a change made by a listener counts. If admission is
    // refused here, the order stays queued.
    if (!(flags & ORDER_BASE_FLAG_HOLD_QUEUE) && m_queued)
        AdmitQueued();
}

// Requires a queued order. The host is asked first, then each running order may refuse, and last
// the queued order judges both tracks itself.
bool COrderMgr::MayStartQueued() const {
    const uint32_t track = m_queued->GetTrack();
    if (!m_host->TakesClientCommands() || m_host->GetStateValue() == 1 || !m_host->TrackFreeForClient(track))
        return false;
    for (COrder* running : m_active) {
        if (running && !running->AllowsQueued(*m_queued))
            return false;
    }
    return m_queued->CanStart(m_active[0], m_active[1]);
}

// True means the order has left the queue, even if its StartLocal then failed; false means it is
// still queued.
bool COrderMgr::AdmitQueued() {
    ASSERTMSG(m_queued, "m_queued");
    if (!MayStartQueued())
        return false;
    COrder* order = m_queued;
    if (order->GetFlags() & ORDER_BASE_FLAG_INSTANT) {
        ASSERTMSG(order->IsLocal(), "m_flags & ORDER_BASE_FLAG_LOCAL");
        // An instant order takes no track. It leaves the queue before it starts, so calls back
        // into the manager do not find it there, and it is deleted whatever StartLocal returns.
        m_queued = nullptr;
        order->StartLocal();
        OrderDelete(order);
        return true;
    }
    const uint32_t track = order->GetTrack();
    if (track == 0 && (order->GetFlags() & ORDER_BASE_FLAG_STOP_TRACK1) && IsTrackStoppable(1))
        RequestStopTrack(1, 0);
    // Aborting a cast can put its recovery on the track, so the loop runs until the slot is really
    // empty. The order remains in m_queued meanwhile, and StartRecovery preserves it.
    while (m_active[track])
        AbortSlot(track);
    m_active[track] = std::exchange(m_queued, nullptr);
    ASSERTMSG(order->IsLocal(), "m_flags & ORDER_BASE_FLAG_LOCAL");
    if (!order->StartLocal()) {
        // StartLocal may have changed the slot, so it is cleared only while it still holds this
        // order.
        if (m_active[track] == order)
            m_active[track] = nullptr;
        OrderDelete(order);
    }
    return true;
}

// Takes ownership of the order, which may already be deleted on return, so the caller must not use
// it afterwards.
void COrderMgr::QueueLocal(COrder* order) {
    Cancel();
    m_queued = order;
    if (!AdmitQueued() && m_queued == order)
        Cancel();
}

void COrderMgr::StartRecovery(uint32_t durationMs) {
    if (m_beginClaimsTrack1)
        return;
    // A recovery can be started from inside AdmitQueued, while the order being admitted is still
    // queued. Setting that order aside keeps the recovery from overwriting it. The recovery passes
    // the normal admission tests and is dropped if refused.
    COrder* aside = std::exchange(m_queued, nullptr);
    m_queued = OrderCreateRecovery(this, durationMs);
    if (!AdmitQueued() && m_queued)
        Cancel();
    ASSERT(!m_queued);
    m_queued = aside;
}

// ---- Queries ----

CSkillOrder* COrderMgr::FindCastingOrder() const {
    // Track 0 is searched first. Only kind 99 counts, so a local skill order (66) is not reported
    // by the queries built on this.
    for (COrder* order : m_active) {
        if (order && order->GetKind() == ORDER_KIND_SKILL)
            return static_cast<CSkillOrder*>(order);
    }
    return nullptr;
}

uint32_t COrderMgr::GetCastingSkillSlot() const {
    const CSkillOrder* order = FindCastingOrder();
    return order ? order->GetSlot() : ORDER_NO_SLOT;
}

uint32_t COrderMgr::GetCastingSkillValue() const {
    const CSkillOrder* order = FindCastingOrder();
    return order ? order->GetEquipmentValue() : 0;
}

const CharSkillDesc* COrderMgr::GetCastingSkillDef() const {
    const CSkillOrder* order = FindCastingOrder();
    return order ? order->GetSkillDef() : nullptr;
}

int32_t COrderMgr::GetCastingPhase() const {
    const CSkillOrder* order = FindCastingOrder();
    return order ? order->GetPhase() : -1;
}

uint32_t COrderMgr::GetCastingTarget() const {
    const CSkillOrder* order = FindCastingOrder();
    return order ? order->GetTarget() : 0;
}

bool COrderMgr::RetargetCast(uint32_t targetAgentId) {
    CSkillOrder* order = FindCastingOrder();
    if (!order)
        return false;
    order->SetTarget(targetAgentId);
    return true;
}

// Unlike FindCastingOrder, this also accepts a local skill order, so a predicted cast has its
// timeline too.
const CCharSkill* COrderMgr::GetSkillAnimation() const {
    for (COrder* order : m_active) {
        if (order && order->GetKind() == ORDER_KIND_SKILL)
            return &static_cast<CSkillOrder*>(order)->GetTimeline();
        if (order && order->GetKind() == ORDER_KIND_LOCAL_SKILL)
            return &static_cast<CLocalSkillOrder*>(order)->GetTimeline();
    }
    return nullptr;
}

// The first order that returns true wins, track 0 before track 1; castOnly limits the search to
// kinds 99 and 101. Both pointers must be valid, since they are zeroed when no order answers.
bool COrderMgr::GetProgress(uint32_t* start, uint32_t* duration, bool castOnly) const {
    for (COrder* order : m_active) {
        if (!order || (castOnly && order->GetKind() != ORDER_KIND_SKILL && order->GetKind() != ORDER_KIND_CHANNEL))
            continue;
        if (order->GetProgress(start, duration, castOnly))
            return true;
    }
    *start = 0;
    *duration = 0;
    return false;
}

bool COrderMgr::IsCastingConfiguredSkillOn(uint32_t targetAgentId) const {
    const CSkillOrder* order = FindCastingOrder();
    const uint32_t skill = m_host->GetConfiguredSkill(CONFIG_SKILL_ON_TARGET);
    // An entry of 0 names no skill, so it is rejected before the ids are compared.
    return order && order->GetTarget() == targetAgentId && order->GetSkillDef() && skill &&
           order->GetSkillDef()->id == skill;
}

bool COrderMgr::IsCastingConfiguredPairOn(uint32_t targetAgentId) const {
    const CSkillOrder* order = FindCastingOrder();
    if (!order || order->GetTarget() != targetAgentId || !order->GetSkillDef())
        return false;
    const uint32_t id = order->GetSkillDef()->id;
    const uint32_t a = m_host->GetConfiguredSkill(CONFIG_SKILL_PAIR_A), b = m_host->GetConfiguredSkill(CONFIG_SKILL_PAIR_B);
    // Either entry is enough, and an unset one is skipped without disabling the other.
    return (a && id == a) || (b && id == b);
}

// GetActive checks the range, so a track past 1 gives false.
bool COrderMgr::IsTrackStoppable(uint32_t track) const {
    const COrder* order = GetActive(track);
    return order && (order->GetFlags() & ORDER_BASE_FLAG_STOPPABLE);
}

bool COrderMgr::IsTrack0Immobile() const {
    if (!m_active[0])
        return false;
    switch (m_active[0]->GetKind()) {
        case 86:
        case 87:
        case 89:
        case 90:
        case 94:
            return true;
        default:
            return false;
    }
}

// An order on track 1 settles the answer alone. With kind 101 there and a skill (99) on track 0,
// the result is false; track 0 is consulted only when track 1 is empty and track1Only is false.
bool COrderMgr::IsCasting(bool track1Only) const {
    auto casting = [](const COrder* order) {
        const uint8_t kind = order->GetKind();
        return kind == ORDER_KIND_LOCAL_SKILL || kind == ORDER_KIND_SKILL || kind == ORDER_KIND_RECOVERY;
    };
    if (m_active[1])
        return casting(m_active[1]);
    return !track1Only && m_active[0] && casting(m_active[0]);
}

}  // namespace CharClient
