// The requests of the controlled character: client commands to the server
// and the local orders that predict them.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliOrderKinds.h"

namespace CharClient {

namespace {

// Turns the player's wishes into client commands, local orders or both, once the manager is known
// to drive the controlled character. Commands pass through SendCommand, which puts the command
// byte before parameters packed by CParams and hands the result to the host. Local orders go
// through QueueLocal, so that the character can react before the server answers. Skill uses and
// pick-ups take both paths with the order queued before the command is sent, and a retarget
// instead changes the cast that is already running.
constexpr uint32_t STATE_TIMED = 0x2000000;
constexpr uint32_t EFFECT_NO_EVADE = 57;
// Overrides the state and movement tests and the two blocking effects below, but neither
// EFFECT_NO_EVADE nor the endurance cost.
constexpr uint32_t EFFECT_EVADE_ANYWAY = 56;
constexpr uint32_t EFFECT_EVADE_BLOCK_A = 21;
constexpr uint32_t EFFECT_EVADE_BLOCK_B = 22;
// Skill flags of the skill-use requests.
constexpr uint32_t SKILL_DEF_ALWAYS_POINT = 0x40000000;
constexpr uint32_t SKILL_DEF_NO_GROUND_MEMORY = 0x80000;

// Packs the parameters of a client command.
class CParams {
public:
    CParams& U8(uint8_t v) { return Put(&v, 1); }
    // Stored low byte first whatever the machine's own order, so 0x1234 becomes 34 12 00 00.
    CParams& U32(uint32_t v) {
        uint8_t b[4];
        BytesStoreLe32(b, v);
        return Put(b, 4);
    }
    CParams& F32(float v) { return Put(&v, 4); }
    CParams& Vector(const OrderVector& v) { return F32(v.x).F32(v.y).F32(v.z); }
    // Takes 16 bytes: three floats and the section.
    CParams& Point(const OrderPoint& p) { return F32(p.x).F32(p.y).F32(p.z).U32(p.section); }
    const uint8_t* Data() const { return m_bytes; }
    uint32_t Count() const { return m_count; }

private:
    // Has no bound test, so the callers keep the total within the 64 bytes. The longest here,
    // command 28, takes 16 + 12 + 1 = 29.
    CParams& Put(const void* p, uint32_t n) {
        std::memcpy(m_bytes + m_count, p, n);
        m_count += n;
        return *this;
    }
    uint8_t m_bytes[64] = {};
    uint32_t m_count = 0;
};

}  // namespace

// Returns the state besides asserting it, so a request still stops where the assertion lets
// execution go on.
bool COrderMgr::CheckControlled() const {
    ASSERTMSG(m_isControlled, "m_isControlled");
    return m_isControlled;
}

// The command byte leads and the parameters follow, so bytes + 1 must fit
// ORDER_BEHAVIOR_MAX_BYTES. Command 12 for agent 0x1234 gives the five bytes 0c 34 12 00 00. The
// flags travel beside the bytes, not in them.
void COrderMgr::SendCommand(uint8_t command, const void* params, uint32_t bytes, uint32_t flags) {
    if (!CheckControlled())
        return;
    uint8_t data[ORDER_BEHAVIOR_MAX_BYTES];
    data[0] = command;
    // A command without parameters may pass null, which memcpy must not get even for a length of
    // zero.
    if (bytes)
        std::memcpy(data + 1, params, bytes);
    OrderBehavior behavior = OrderNewClientBehavior();
    behavior.Set(data, bytes + 1);
    m_host->SendClientBehavior(flags, behavior);
}

void COrderMgr::SendAgentCommand(uint8_t command, uint32_t agentId) {
    ASSERTMSG(agentId, "targetAgent && targetAgent->GetAgentId()");
    CParams p;
    p.U32(agentId);
    SendCommand(command, p.Data(), p.Count());
}

void COrderMgr::RequestStopTrack(uint32_t track, uint8_t reason) {
    CParams p;
    // Any track other than 1 is sent as 0.
    p.U8(track == 1 ? 1 : 0).U8(reason);
    SendCommand(0, p.Data(), p.Count(), 0);
}

// Bit 0 of the sent byte carries the flag; bit 1 tells that the client has already entered the
// timed state itself. With the flag set, a free track 0 sends 3 and a busy one sends 1. Nothing is
// sent when the state already holds.
void COrderMgr::RequestCommand4(bool flag) {
    if (!CheckControlled() || !m_host->IsPlayer() || (m_host->GetStateWord() & STATE_TIMED))
        return;
    uint8_t value = flag ? 0x01 : 0x00;
    if (m_host->TrackFreeForClient(0)) {
        // A host that refuses the state ends the request, so the server hears of no state that the
        // client did not enter.
        if (!m_host->EnterTimedState(flag))
            return;
        value |= 0x02;
    }
    SendCommand(4, &value, 1);
}

void COrderMgr::RequestCommand17() {
    if (!CheckControlled() || !(m_host->GetStateWord() & STATE_TIMED))
        return;
    m_host->LeaveTimedState();
    SendCommand(17);
}

// The tests run from the hard refusals to the ones that a state or effect can lift.
// SendEvadeCommand asks this when it sends, while RequestEvade queues its order without asking.
bool COrderMgr::EvadeAllowed() {
    IOrderHost& h = *m_host;
    if (!h.CanAct() || h.HasEffect(EFFECT_NO_EVADE))
        return false;
    const uint32_t state = h.GetMovementState();
    // Movement states 0, 1, 3 and 6 to 9 allow an evade; 2, 4, 5 and anything from 10 up do not.
    const bool movable = state <= 1 || state == 3 || (state >= 6 && state <= 9);
    // A blocking state or an unsuitable movement state is forgiven by the timed state or by effect
    // 56.
    if (((h.GetStateWord() & ORDER_STATE_BLOCKING) || !movable) && !(h.GetStateWord() & STATE_TIMED) &&
        !h.HasEffect(EFFECT_EVADE_ANYWAY))
        return false;
    // An evade on either track excludes a second one.
    if (KindOn(0, ORDER_KIND_EVADE) || KindOn(1, ORDER_KIND_EVADE))
        return false;
    // Endurance equal to the cost is enough. This is the one refusal that is reported to the host.
    if (h.GetEndurance() < h.GetEvadeCost()) {
        h.ReportRefusedEvade();
        return false;
    }
    // Bit 0 of the state word lifts the two blocking effects, as effect 56 does.
    if ((h.GetStateWord() & 1) || h.HasEffect(EFFECT_EVADE_ANYWAY))
        return true;
    return !h.HasEffect(EFFECT_EVADE_BLOCK_A) && !h.HasEffect(EFFECT_EVADE_BLOCK_B);
}

void COrderMgr::RequestEvade(uint8_t directionCode, bool cameraRelative) {
    if (!CheckControlled())
        return;
    COrder* order = OrderCreateLocal(this, ORDER_KIND_EVADE, ORDER_BASE_FLAG_STOP_TRACK1);
    OrderSetEvade(order, directionCode, cameraRelative);
    QueueLocal(order);
}

void COrderMgr::SendEvadeCommand(uint8_t command, uint8_t directionCode, bool cameraRelative) {
    if (!CheckControlled() || !EvadeAllowed())
        return;
    OrderVector facing = m_host->GetFacing(), forward;
    // The limit applies to the squared length, so a camera direction of about 0.01 or shorter is
    // dropped and the character's own facing stays in use.
    if (cameraRelative && m_host->CameraForward(&forward) &&
        forward.x * forward.x + forward.y * forward.y + forward.z * forward.z > 0.0001f)
        facing = forward;
    OrderVector direction, outFacing;
    // A direction code that the geometry refuses sends no command.
    if (!OrderEvadeGeometry(directionCode, facing, &direction, &outFacing))
        return;
    CParams p;
    p.Vector(direction).Vector(outFacing);
    SendCommand(command, p.Data(), p.Count());
}

void COrderMgr::RequestFace(const OrderVector& facing) {
    if (!CheckControlled())
        return;
    COrder* order = OrderCreateLocal(this, ORDER_KIND_FACE, ORDER_BASE_FLAG_INSTANT);
    OrderSetVectors(order, facing, OrderNoVector());
    QueueLocal(order);
}

void COrderMgr::RequestInteract(uint32_t agentId) {
    if (!CheckControlled())
        return;
    OrderNote note;
    note.operation = 46;
    m_host->Notify(note);
    SendAgentCommand(12, agentId);
    // Movement is told only while track 0 runs no order; the server gets the command either way.
    if (!m_active[0])
        m_host->MovementInteract(agentId);
}

void COrderMgr::RequestCommand77() {
    if (CheckControlled())
        QueueLocal(OrderCreateLocal(this, ORDER_KIND_COMMAND77, ORDER_BASE_FLAG_INSTANT));
}

void COrderMgr::RequestMoveFacing(const OrderVector& direction, const OrderVector& facing) {
    if (!CheckControlled())
        return;
    COrder* order = OrderCreateLocal(this, ORDER_KIND_MOVE_FACING, ORDER_BASE_FLAG_STOPPABLE);
    OrderSetVectors(order, direction, facing);
    QueueLocal(order);
}

void COrderMgr::RequestFloatAction(float value) {
    if (!CheckControlled())
        return;
    // A value of zero becomes a stop order instead of an action with no value. Negative zero
    // compares equal and stops too.
    if (value == 0.0f) {
        RequestStopMotion();
        return;
    }
    COrder* order = OrderCreateLocal(this, ORDER_KIND_FLOAT_ACTION, ORDER_BASE_FLAG_STOPPABLE);
    OrderSetValue(order, value);
    QueueLocal(order);
}

void COrderMgr::RequestValueFacing(float value, const OrderVector& facing) {
    if (!CheckControlled())
        return;
    if (value == 0.0f) {
        RequestStopMotion();
        return;
    }
    COrder* order = OrderCreateLocal(this, ORDER_KIND_VALUE_FACING, ORDER_BASE_FLAG_STOPPABLE);
    OrderSetVectors(order, facing, OrderNoVector());
    OrderSetValue(order, value);
    QueueLocal(order);
}

void COrderMgr::RequestStopMotion() {
    if (CheckControlled())
        QueueLocal(OrderCreateLocal(this, ORDER_KIND_STOP_MOTION, ORDER_BASE_FLAG_INSTANT));
}

void COrderMgr::RequestPickUp(uint32_t itemAgentId) {
    ASSERTMSG(itemAgentId, "itemAgent");
    if (!CheckControlled())
        return;
    COrder* order = OrderCreateLocal(this, ORDER_KIND_PICK_UP, ORDER_BASE_FLAG_HOLD_QUEUE);
    OrderSetTarget(order, itemAgentId);
    QueueLocal(order);
    SendAgentCommand(21, itemAgentId);
}

void COrderMgr::RequestTimedAction() {
    if (CheckControlled())
        QueueLocal(OrderCreateLocal(this, ORDER_KIND_TIMED_ACTION, ORDER_BASE_FLAG_HOLD_QUEUE));
}

// A skill that can be predicted gets a local order, and the server gets either command 26 with a
// point or command 25 with a target. Without a skill in the slot, or without prediction, command
// 25 still goes out and no order is queued.
void COrderMgr::RequestUseSkill(bool forcePoint, uint32_t slot, uint32_t targetAgentId) {
    if (!CheckControlled())
        return;
    const CharSkillDesc* skill = m_host->GetSkillInSlot(slot);
    if (skill && m_host->CanPredictSkill(*skill)) {
        // Must come before QueueLocal, or it would run with the new order already queued.
        Cancel();
        const bool alwaysPoint = (skill->defFlags & SKILL_DEF_ALWAYS_POINT) != 0;
        const bool usePoint = m_host->HasSelection() || (m_host->IsGroundTargeting() && !alwaysPoint);
        // forcePoint holds the point back unless the skill's flag demands it. With a selection,
        // forcePoint set and the flag clear, usePoint is true but sendPoint is false, so the
        // target goes out by command 25.
        const bool sendPoint = usePoint && (!forcePoint || alwaysPoint);
        OrderPoint point;
        if (usePoint)
            point = m_host->GroundTarget(*skill);
        QueueLocal(MemNew<CLocalSkillOrder>(MemCategoryGetCharClient(), this,
                                            ORDER_BASE_FLAG_LOCAL | ORDER_BASE_FLAG_HOLD_QUEUE, *skill, slot,
                                            targetAgentId));
        if (sendPoint) {
            CParams p;
            p.Point(point).U8(static_cast<uint8_t>(slot));
            SendCommand(26, p.Data(), p.Count());
            return;
        }
    }
    CParams p;
    p.U32(targetAgentId).U8(static_cast<uint8_t>(slot));
    SendCommand(25, p.Data(), p.Count());
}

void COrderMgr::RequestUseSkillAtPoint(const OrderPoint& point, const OrderVector& vector, uint32_t slot) {
    if (!CheckControlled())
        return;
    const CharSkillDesc* skill = m_host->GetSkillInSlot(slot);
    if (skill && m_host->CanPredictSkill(*skill)) {
        Cancel();
        QueueLocal(MemNew<CLocalSkillOrder>(MemCategoryGetCharClient(), this,
                                            ORDER_BASE_FLAG_LOCAL | ORDER_BASE_FLAG_HOLD_QUEUE, *skill, slot, 0u));
    }
    CParams p;
    // Without a vector command 27 carries 17 bytes; with one, command 28 carries 29. The slot is
    // the last byte in both.
    if (OrderIsNoVector(vector)) {
        p.Point(point).U8(static_cast<uint8_t>(slot));
        SendCommand(27, p.Data(), p.Count());
    } else {
        p.Point(point).Vector(vector).U8(static_cast<uint8_t>(slot));
        SendCommand(28, p.Data(), p.Count());
    }
    // The point is remembered whether or not the skill was predicted, but not for an empty slot or
    // a skill whose flag forbids it.
    if (skill && !(skill->defFlags & SKILL_DEF_NO_GROUND_MEMORY))
        m_lastGroundTarget = point;
}

// Does nothing unless a cast is running. The order's target changes at once, ahead of any answer
// from the server.
void COrderMgr::RequestRetargetCast(uint32_t targetAgentId, const OrderPoint* point) {
    if (!CheckControlled())
        return;
    CSkillOrder* casting = FindCastingOrder();
    if (!casting)
        return;
    // Read before SetTarget overwrites it, since the note reports the old target beside the new
    // one.
    const uint32_t previous = casting->GetTarget();
    casting->SetTarget(targetAgentId);
    OrderPoint sent;
    if (point) {
        sent = *point;
    } else {
        const OrderVector none = OrderNoVector();
        // A missing point is sent as the no-vector marker with section 0, so the command keeps its
        // length of 20 bytes.
        sent = {none.x, none.y, none.z, 0};
    }
    CParams p;
    p.Point(sent).U32(targetAgentId);
    SendCommand(30, p.Data(), p.Count());
    OrderNote note;
    note.operation = 118;
    note.count = 3;
    // Reads back what SetTarget stored after passing the id through Target(), whereas the command
    // carries the id as given.
    note.values[0] = casting->GetTarget();
    note.values[1] = previous;
    note.values[2] = point != nullptr;
    m_host->Notify(note);
}

}  // namespace CharClient
