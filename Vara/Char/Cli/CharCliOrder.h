#pragma once
// The orders of a character: what it is doing right now, at most one order
// per track (two tracks), made from the behaviours the server begins,
// completes and aborts on the character's command tracks, or made by the
// client for the controlled character as a prediction that the server's
// behaviour with the same id later confirms or replaces.
//
// The manager sees its character through IOrderHost: the notifications of
// the character's listeners, the agent's client-control operations, the
// state tests of queue admission, skills and their timelines, the camera.
// Every operation has a neutral default, so a host only answers what it
// knows.
//
// Behaviour bytes come from the server: a kind that makes no order, data of
// the wrong length or a header that names another kind than the order it
// addresses is logged and dropped, and the tracks stay as they were.

#include <cstdint>

#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/Cli/CharCliCharSkill.h"

namespace CharClient {

constexpr uint32_t ORDER_TRACKS = 2;
constexpr uint32_t ORDER_BEHAVIOR_MAX_BYTES = 120;
constexpr uint32_t ORDER_NO_SLOT = 19;

// Order flags (the low byte is the behaviour header's flags byte).
constexpr uint32_t ORDER_BASE_FLAG_STOPPABLE = 0x01;
constexpr uint32_t ORDER_BASE_FLAG_HOLD_QUEUE = 0x02;
constexpr uint32_t ORDER_BASE_FLAG_UPDATE = 0x04;
constexpr uint32_t ORDER_BASE_FLAG_INSTANT = 0x10;
constexpr uint32_t ORDER_BASE_FLAG_TRACK = 0x20;
constexpr uint32_t ORDER_BASE_FLAG_STOP_TRACK1 = 0x40;
constexpr uint32_t ORDER_BASE_FLAG_LOCAL = 0x80;
constexpr uint32_t ORDER_BASE_FLAG_ACTIVE = 0x100;

// Command flags of the agent layer that the manager reads.
constexpr uint32_t ORDER_COMMAND_REPLACES = 0x10;  // bit 4
constexpr uint32_t ORDER_COMMAND_TRACK1 = 0x20;    // bit 5

// The kinds that have names of their own.
enum : uint8_t {
    ORDER_KIND_TIMED_ACTION = 64,
    ORDER_KIND_PICK_UP = 65,
    ORDER_KIND_LOCAL_SKILL = 66,
    ORDER_KIND_EMOTE = 68,
    ORDER_KIND_FACE = 72,
    ORDER_KIND_KNOCKBACK = 79,
    ORDER_KIND_KNOCKDOWN = 80,
    ORDER_KIND_COMMAND77 = 77,
    ORDER_KIND_MOVE_FACING = 86,
    ORDER_KIND_EVADE = 87,
    ORDER_KIND_FLOAT_ACTION = 89,
    ORDER_KIND_VALUE_FACING = 90,
    ORDER_KIND_STOP_MOTION = 92,
    ORDER_KIND_SKILL = 99,
    ORDER_KIND_RECOVERY = 100,
    ORDER_KIND_CHANNEL = 101,
};

// A behaviour record: an id and up to 120 data bytes whose first two are the
// header {kind, flags}, and the two words that travel with it.
struct OrderBehavior {
    uint32_t id = 0;
    uint32_t size = 0;
    uint8_t data[ORDER_BEHAVIOR_MAX_BYTES] = {};
    uint32_t extra[2] = {};

    uint8_t Kind() const { return size >= 1 ? data[0] : 0; }
    uint8_t HeaderFlags() const { return size >= 2 ? data[1] : 0; }
    // Sets the data; false (nothing kept) past 120 bytes.
    bool Set(const void* bytes, uint32_t count);
};
// A behaviour of the client with a fresh id of the calling thread (bit 31
// set, so that no server id meets it).
OrderBehavior OrderNewClientBehavior();

struct OrderVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct OrderPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t section = 0;
};
// (+inf, +inf, +inf): no point, no vector.
OrderVector OrderNoVector();
bool OrderIsNoVector(const OrderVector& v);

// A notification of the character's listeners by its operation number with
// up to six values (agents by id, 0 for none; floats by their bits).
struct OrderNote {
    uint32_t operation = 0;
    uint32_t count = 0;
    uint32_t values[6] = {};
};

class COrder;

class IOrderHost {
public:
    // ---- The character ----
    virtual void Notify(const OrderNote& note) { (void)note; }
    // Whether an agent of the id exists (0 never does).
    virtual bool AgentExists(uint32_t agentId) const { return agentId != 0; }
    virtual uint32_t GetOwnAgentId() const { return 0; }
    // The character's state value of queue admission (1 refuses), its state
    // word and its effects.
    virtual uint32_t GetStateValue() const { return 0; }
    virtual uint32_t GetStateWord() const { return 0; }
    virtual bool HasEffect(uint32_t effect) const { return (void)effect, false; }
    virtual bool CanAct() const { return true; }
    virtual bool IsPlayer() const { return true; }
    virtual float GetAnimationSpeed() const { return 1.0f; }
    // The character leaves the state instant behaviour 49 set (telling the
    // server with its command 15).
    virtual void LeaveInstant49State() {}
    // Enters or leaves the timed movement state (bits 0x2000000, 0x4000000).
    virtual bool EnterTimedState(bool subMode) { return (void)subMode, false; }
    virtual void LeaveTimedState() {}
    // Endurance and the evade's cost.
    virtual uint32_t GetEndurance() const { return 0xFFFFFFFFu; }
    virtual uint32_t GetEvadeCost() const { return 0; }
    virtual void ReportRefusedEvade() {}
    virtual float GetEvadeSpeed() const { return 1.0f; }

    // ---- Clocks ----
    // The millisecond clock of start times and the agent world's time of
    // timelines (the timers run on the agent world's clock).
    virtual uint32_t NowMs() const { return AgentWorldGetTime(); }
    virtual uint32_t AgentTimeMs() const { return AgentWorldGetTime(); }

    // ---- The agent ----
    virtual bool TakesClientCommands() const { return true; }
    virtual bool TrackFreeForClient(uint32_t track) const { return (void)track, true; }
    virtual uint32_t GetMovementState() const { return 0; }
    virtual bool MayAct() const { return true; }
    virtual bool ShowsCast() const { return true; }
    virtual OrderVector GetFacing() const { return {0.0f, 1.0f, 0.0f}; }
    virtual float GetQuery107() const { return 0.0f; }
    virtual bool MovementCanControl() const { return false; }
    // A client command or behaviour handed to the agent layer.
    virtual void SendClientBehavior(uint32_t commandFlags, const OrderBehavior& behavior) {
        (void)commandFlags, (void)behavior;
    }
    virtual void SendClientCommand(uint32_t commandFlags, const OrderBehavior& behavior) {
        (void)commandFlags, (void)behavior;
    }
    virtual void IssueTimedCommand(uint32_t commandFlags, const OrderBehavior& behavior, uint32_t ms) {
        (void)commandFlags, (void)behavior, (void)ms;
    }
    virtual void ResetClientMotion(uint32_t track, uint32_t mode) { (void)track, (void)mode; }
    virtual void StopClientMotion(uint32_t mode) { (void)mode; }
    virtual void IssueFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& facing) {
        (void)commandFlags, (void)behavior, (void)facing;
    }
    virtual void IssueMoveFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& direction,
                                 const OrderVector& facing) {
        (void)commandFlags, (void)behavior, (void)direction, (void)facing;
    }
    virtual void IssueMoveDirection(uint32_t commandFlags, const OrderBehavior& behavior,
                                    const OrderVector& direction, const OrderVector& facing, float speed) {
        (void)commandFlags, (void)behavior, (void)direction, (void)facing, (void)speed;
    }
    virtual void IssueFloatCommand(uint32_t commandFlags, const OrderBehavior& behavior, float value) {
        (void)commandFlags, (void)behavior, (void)value;
    }
    virtual void IssueValueFacing(uint32_t commandFlags, const OrderBehavior& behavior, float value,
                                  const OrderVector& facing) {
        (void)commandFlags, (void)behavior, (void)value, (void)facing;
    }
    // The point the character reaches after the time.
    virtual OrderPoint PredictPoint(uint32_t ms) const { return (void)ms, OrderPoint{}; }

    // ---- Skills ----
    virtual const CharSkillDesc* FindSkill(uint32_t skillId) const { return (void)skillId, nullptr; }
    virtual const CharSkillDesc* GetSkillInSlot(uint32_t slot) const { return (void)slot, nullptr; }
    virtual bool HasSkillbar() const { return false; }
    virtual void MarkSlotCasting(uint32_t slot, bool casting) { (void)slot, (void)casting; }
    virtual uint32_t GetEquipmentValue(uint32_t slot) const { return (void)slot, 0; }
    // The skill rules: whether the skill may be predicted, whether its
    // local order is stoppable, whether it may start now.
    virtual bool CanPredictSkill(const CharSkillDesc& skill) const { return (void)skill, true; }
    virtual bool IsSkillStoppable(const CharSkillDesc& skill) const { return (void)skill, false; }
    virtual bool SkillMayStart(const CharSkillDesc& skill, uint32_t slot) const { return (void)skill, (void)slot, true; }
    // The skill that a content configuration value names (0: none).
    virtual uint32_t GetConfiguredSkill(uint32_t entry) const { return (void)entry, 0; }
    // Ground targeting of a skill use: the selection, the world view's mode
    // and the movement context's target for the skill's range.
    virtual bool HasSelection() const { return false; }
    virtual bool IsGroundTargeting() const { return false; }
    virtual OrderPoint GroundTarget(const CharSkillDesc& skill) const { return (void)skill, OrderPoint{}; }
    // A pick-up of the item agent may start (item rules, inventory, range).
    virtual bool CanPickUp(uint32_t itemAgentId) const { return (void)itemAgentId, true; }

    // ---- Camera ----
    virtual bool CameraFollowsCharacter() const { return false; }
    virtual bool CameraAimAt(const OrderPoint& point, float seconds) { return (void)point, (void)seconds, false; }
    virtual void CameraEnterMode(uint32_t mode, uint32_t argument) { (void)mode, (void)argument; }
    virtual void CameraLeaveMode() {}
    virtual bool CameraForward(OrderVector* forward) const { return (void)forward, false; }
    // The movement context's operation 2 with an agent (an interaction).
    virtual void MovementInteract(uint32_t agentId) { (void)agentId; }

protected:
    ~IOrderHost() = default;
};

class COrderMgr;

// One order. The manager owns it through the slot that holds it.
class COrder {
public:
    COrder(COrderMgr* manager, uint8_t kind, uint32_t flags, uint32_t commandFlags, const OrderBehavior& behavior);
    virtual ~COrder() = default;
    COrder(const COrder&) = delete;
    COrder& operator=(const COrder&) = delete;

    virtual void OnAbort() {}
    virtual void OnBegin() {}
    virtual bool OnComplete() { return true; }
    virtual bool StartLocal() { return true; }
    virtual bool CanStart(const COrder* track0, const COrder* track1) { return (void)track0, (void)track1, true; }
    virtual bool AllowsQueued(const COrder& queued) { return (void)queued, true; }
    virtual bool IsReplaceable() { return true; }
    virtual void Update(const OrderBehavior& behavior) { (void)behavior; }
    // The timing of an order that has one: false to ask the next order.
    virtual bool GetProgress(uint32_t* start, uint32_t* duration, bool castOnly) const {
        return (void)start, (void)duration, (void)castOnly, false;
    }
    // The data length of an update of this kind (0: any).
    virtual uint32_t UpdateBytes() const { return 0; }

    uint8_t GetKind() const { return m_order; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetCommandFlags() const { return m_commandFlags; }
    uint32_t GetTrack() const { return (m_flags & ORDER_BASE_FLAG_TRACK) ? 1 : 0; }
    const OrderBehavior& GetBehavior() const { return m_behavior; }
    bool Matches(const OrderBehavior& behavior) const { return behavior.id == m_behavior.id; }
    bool IsActive() const { return (m_flags & ORDER_BASE_FLAG_ACTIVE) != 0; }
    bool IsLocal() const { return (m_flags & ORDER_BASE_FLAG_LOCAL) != 0; }

protected:
    friend class COrderMgr;
    IOrderHost& Host() const;
    void Notify(uint32_t operation, std::initializer_list<uint32_t> values) const;
    // A target agent id kept only when the agent exists.
    uint32_t Target(uint32_t agentId) const;
    // Writes the header {kind, flags without 0x40 and 0x80} and the bytes,
    // adds the track bit and the command type to the command flags.
    void WriteLocalData(const void* bytes, uint32_t count, uint32_t commandType, bool withType = true);

    COrderMgr* m_manager;
    uint8_t m_order;
    uint32_t m_flags;
    uint32_t m_commandFlags;
    OrderBehavior m_behavior;
};

class CSkillOrder;

// The order manager of one character.
class COrderMgr {
public:
    explicit COrderMgr(IOrderHost* host);
    ~COrderMgr();
    COrderMgr(const COrderMgr&) = delete;
    COrderMgr& operator=(const COrderMgr&) = delete;

    IOrderHost& GetHost() const { return *m_host; }
    void SetControlled(bool controlled) { m_isControlled = controlled; }
    bool IsControlled() const { return m_isControlled; }

    // ---- The agent layer's callbacks (track = bit 5 of the command flags) ----
    void OnBehaviorBegin(uint32_t commandFlags, const OrderBehavior& behavior);
    void OnBehaviorAbort(uint32_t commandFlags, const OrderBehavior& behavior);
    void OnBehaviorComplete(uint32_t commandFlags, const OrderBehavior& behavior);
    void OnBehaviorDiscard(uint32_t commandFlags, const OrderBehavior& behavior);
    void OnTrackInterrupt(uint32_t commandFlags);
    // Instant behaviours 53, 54 and 56 for the running skill order.
    void OnInstantBehavior(uint32_t commandFlags, const OrderBehavior& behavior);
    // The character died or was downed.
    void CancelAll();
    // The manager's timer: started by the character; fired it sends {77, 0}.
    void StartTimer(uint32_t delayMs) { m_timer.Start(delayMs); }
    void StopTimer();

    // ---- Queries ----
    COrder* GetActive(uint32_t track) const { return track < ORDER_TRACKS ? m_active[track] : nullptr; }
    COrder* GetQueued() const { return m_queued; }
    CSkillOrder* FindCastingOrder() const;
    uint32_t GetCastingSkillSlot() const;
    uint32_t GetCastingSkillValue() const;
    const CharSkillDesc* GetCastingSkillDef() const;
    int32_t GetCastingPhase() const;
    uint32_t GetCastingTarget() const;
    // The server moved the running cast to another target; false without one.
    bool RetargetCast(uint32_t targetAgentId);
    OrderPoint GetLastGroundTarget() const { return m_lastGroundTarget; }
    const CCharSkill* GetSkillAnimation() const;
    bool GetProgress(uint32_t* start, uint32_t* duration, bool castOnly) const;
    bool IsCastingConfiguredSkillOn(uint32_t targetAgentId) const;
    bool IsCastingConfiguredPairOn(uint32_t targetAgentId) const;
    bool IsTrackStoppable(uint32_t track) const;
    bool IsEmoting() const { return KindOn(0, ORDER_KIND_EMOTE); }
    bool IsEvading() const { return KindOn(0, ORDER_KIND_EVADE); }
    bool IsTrack0Immobile() const;
    bool IsTrackActive(uint32_t track) const { return GetActive(track) != nullptr; }
    bool IsCasting(bool track1Only) const;

    // ---- Requests of the controlled character (false: not controlled) ----
    void RequestStopTrack(uint32_t track, uint8_t reason);
    void RequestCommand1(uint32_t agentId) { SendAgentCommand(1, agentId); }
    void RequestWeaponSwap() { SendCommand(2); }
    void RequestCommand3() { SendCommand(3); }
    void RequestCommand4(bool flag);
    void RequestCommand5() { SendCommand(5); }
    void RequestCommand6() { SendCommand(6); }
    void RequestCommand7() { SendCommand(7); }
    void RequestEvade(uint8_t directionCode, bool cameraRelative);
    void RequestEvadeCommand8(uint8_t directionCode, bool cameraRelative) {
        SendEvadeCommand(8, directionCode, cameraRelative);
    }
    void RequestEvadeCommand9(uint8_t directionCode, bool cameraRelative) {
        SendEvadeCommand(9, directionCode, cameraRelative);
    }
    void RequestFace(const OrderVector& facing);
    void RequestCommand10(uint32_t agentId) { SendAgentCommand(10, agentId); }
    void RequestCommand11(uint32_t agentId) { SendAgentCommand(11, agentId); }
    void RequestInteract(uint32_t agentId);
    void RequestCommand77();
    void RequestCommand16() { SendCommand(16); }
    void RequestCommand17();
    void RequestCommand18() { SendCommand(18); }
    void RequestCommand19() { SendCommand(19); }
    void RequestCommand20() { SendCommand(20); }
    void RequestMoveFacing(const OrderVector& direction, const OrderVector& facing);
    void RequestFloatAction(float value);
    void RequestValueFacing(float value, const OrderVector& facing);
    void RequestStopMotion();
    bool RequestAlwaysTrue() { return true; }
    void RequestPickUp(uint32_t itemAgentId);
    // The timed action of 2000 ms (local order 64).
    void RequestTimedAction();
    void RequestCommand22() { SendCommand(22); }
    void RequestCommand23(uint32_t agentId) { SendAgentCommand(23, agentId); }
    void RequestCommand24(uint32_t agentId) { SendAgentCommand(24, agentId); }
    void RequestUseSkill(bool forcePoint, uint32_t slot, uint32_t targetAgentId);
    void RequestUseSkillAtPoint(const OrderPoint& point, const OrderVector& vector, uint32_t slot);
    void RequestUseSkillAtPointOnly(const OrderPoint& point, uint32_t slot) {
        RequestUseSkillAtPoint(point, OrderNoVector(), slot);
    }
    void RequestCommand29() { SendCommand(29); }
    void RequestRetargetCast(uint32_t targetAgentId, const OrderPoint* point);
    // The evade test of order 87 and commands 8 and 9.
    bool EvadeAllowed();

    // ---- Used by the orders ----
    void RemoveCompleted(uint32_t track);
    // The recovery order of an interrupted cast, admitted with the queued
    // order set aside.
    void StartRecovery(uint32_t durationMs);
    void NotifyTrackAborted(uint32_t track);

private:
    class CTimer final : public CAgentTimer {
    public:
        explicit CTimer(COrderMgr* owner) : m_owner(owner) {}
        ~CTimer() override = default;

    private:
        void Fire() override { m_owner->OnTimer(); }
        COrderMgr* m_owner;
    };

    bool KindOn(uint32_t track, uint8_t kind) const {
        return m_active[track] && m_active[track]->GetKind() == kind;
    }
    void OnTimer();
    // Clears the slot, aborts the order and deletes it.
    void AbortSlot(uint32_t track);
    void Cancel();
    bool MayStartQueued() const;
    bool AdmitQueued();
    // The local request pattern: the order replaces any queued one and
    // starts at once or is dropped.
    void QueueLocal(COrder* order);
    bool CheckControlled() const;
    void SendCommand(uint8_t command, const void* params = nullptr, uint32_t bytes = 0, uint32_t flags = 3);
    void SendAgentCommand(uint8_t command, uint32_t agentId);
    void SendEvadeCommand(uint8_t command, uint8_t directionCode, bool cameraRelative);
    bool ProtectsTrack1(const OrderBehavior& behavior) const;
    void Begin(uint32_t track, uint32_t commandFlags, const OrderBehavior& behavior);
    // The track's running order when the behaviour names it (a header of
    // another kind is logged); else null.
    COrder* MatchingOrder(uint32_t track, const OrderBehavior& behavior, const char* what) const;

    IOrderHost* m_host;
    CTimer m_timer{this};
    COrder* m_active[ORDER_TRACKS] = {};
    COrder* m_queued = nullptr;
    bool m_isControlled = false;
    bool m_beginClaimsTrack1 = false;
    OrderPoint m_lastGroundTarget;
};

// The order of a server behaviour (the factory of the behaviour kinds); null
// (logged) for a kind that makes no order or data of the wrong length.
COrder* OrderCreate(COrderMgr* manager, uint32_t commandFlags, const OrderBehavior& behavior);
// The local orders of the requests.
COrder* OrderCreateLocal(COrderMgr* manager, uint8_t kind, uint32_t flags);
void OrderDelete(COrder* order);

// The evade geometry: false for a direction code past 7.
bool OrderEvadeGeometry(uint8_t directionCode, const OrderVector& facing, OrderVector* direction,
                        OrderVector* outFacing);

}  // namespace CharClient
