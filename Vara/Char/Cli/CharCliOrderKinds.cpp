// The behaviour orders: what each kind reads from its behaviour, which
// notifications it raises on begin, update, completion and abort, and the
// local starts of the kinds that the requests predict.

#include "Vara/Char/Cli/CharCliOrderKinds.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

namespace {

// Tested only by CCommand77Order::CanStart, and only when neither track runs a skill, because a
// running skill decides the answer first.
constexpr uint32_t EFFECT_NO_ACTION = 31;

// Neither reader looks at b.size. OrderCreate compares the size with OrderKindBytes before it
// builds a kind that reads through them, so a new field here needs its byte count raised there
// too.
uint32_t Le16(const OrderBehavior& b, unsigned at) { return BytesLoadLe16(b.data + at); }
uint32_t Le32(const OrderBehavior& b, unsigned at) { return BytesLoadLe32(b.data + at); }

// Accepts null, which stands for a track that runs no order.
bool RunsKind(const COrder* order, uint8_t a, uint8_t b) {
    return order && (order->GetKind() == a || order->GetKind() == b);
}

// Kinds 69, 81 and 82: a notification each for begin, completion and abort.
class CNoteOrder final : public COrder {
public:
    // The three notification numbers come from OrderCreate. Kind 81 passes 63 for both completion
    // and abort, so a listener cannot tell its two endings apart, while 69 and 82 use separate
    // numbers.
    CNoteOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b, uint32_t begin,
               uint32_t complete, uint32_t abort)
        : COrder(m, kind, flags, cf, b), m_begin(begin), m_complete(complete), m_abort(abort) {}
    void OnBegin() override { Notify(m_begin, {}); }
    bool OnComplete() override { return Notify(m_complete, {}), true; }
    void OnAbort() override { Notify(m_abort, {}); }

private:
    uint32_t m_begin, m_complete, m_abort;
};

// Kinds 74 and 98: a target and a duration; the begin names the target.
class CTimedTargetOrder final : public COrder {
public:
    // The start time is taken at construction, not in OnBegin, so reported progress also counts
    // the time an order spends waiting to begin.
    CTimedTargetOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b,
                      uint32_t begin, uint32_t end)
        : COrder(m, kind, flags, cf, b), m_target(Target(Le32(b, 2))), m_start(Host().NowMs()),
          m_duration(Le16(b, 6)), m_begin(begin), m_end(end) {}
    void OnBegin() override { Notify(m_begin, {m_target}); }
    bool OnComplete() override { return Notify(m_end, {}), true; }
    // Abort and completion raise the same number, so listeners see one end event whichever way the
    // order finishes.
    void OnAbort() override { Notify(m_end, {}); }
    bool GetProgress(uint32_t* start, uint32_t* duration, bool) const override {
        *start = m_start;
        *duration = m_duration;
        return true;
    }

private:
    uint32_t m_target, m_start, m_duration, m_begin, m_end;
};

// Kind 63: a hit with an optional recover delay.
class CStaggerOrder final : public COrder {
public:
    // The fields fill the 14 bytes that OrderKindBytes gives for 63: target at 2, value at 6, then
    // two 16-bit numbers at 10 and 12.
    CStaggerOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, 63, flags, cf, b), m_target(Target(Le32(b, 2))), m_value(Le32(b, 6)),
          m_recoverDelay(Le16(b, 10)), m_duration(Le16(b, 12)), m_start(Host().NowMs()) {}
    // The current step picks the notification: 4 with target and value for the hit, 7 for the wait
    // before recovery, 6 for the recovery itself.
    void OnBegin() override {
        if (m_step == 0)
            Notify(4, {m_target, m_value});
        else
            Notify(m_step == STEP_RECOVER ? 6 : 7, {});
    }
    // Refuses to finish until the updates have brought the order to its recover step, so a
    // completion that comes earlier leaves it running and raises nothing.
    bool OnComplete() override {
        if (m_step != STEP_RECOVER)
            return false;
        Notify(5, {});
        return true;
    }
    void OnAbort() override { Notify(5, {}); }
    void Update(const OrderBehavior&) override {
        // A second recover update from the server changes nothing.
        if (!DATA_CHECK_OK(m_step != STEP_RECOVER, "order 63: %s", "m_step != STEP_RECOVER"))
            return;
        // Steps run 0, 2, 1 when there is a recover delay and 0, 1 when there is none. A delay of
        // 300 therefore needs two updates before OnComplete can succeed, and a delay of 0 needs
        // one.
        m_step = m_step == 0 ? (m_recoverDelay ? 2u : STEP_RECOVER) : STEP_RECOVER;
    }
    bool GetProgress(uint32_t* start, uint32_t* duration, bool) const override {
        *start = m_start;
        *duration = m_duration;
        return true;
    }

private:
    static constexpr uint32_t STEP_RECOVER = 1;
    uint32_t m_target, m_value, m_recoverDelay, m_duration, m_start;
    // 0 is the hit, 2 the wait before recovery and STEP_RECOVER (1) the last step; the numbers do
    // not rise in time order, so do not compare them with less or greater.
    uint32_t m_step = 0;
};

// Kinds 79 (knock-back) and 80 (knock-down): a hit, then the recover step
// that the server's update announces.
class CKnockOrder final : public COrder {
public:
    CKnockOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, kind, flags, cf, b), m_target(Target(Le32(b, 2))), m_start(Host().NowMs()) {
        // The two kinds pack the value differently. Knock-back has 32 bits at 6 and its duration
        // at 10, 12 bytes in all; knock-down has a single byte at 6, which moves the duration to 7
        // and ends at 9 bytes.
        if (kind == ORDER_KIND_KNOCKBACK) {
            m_value = Le32(b, 6);
            m_duration = Le16(b, 10);
        } else {
            m_value = b.data[6];
            m_duration = Le16(b, 7);
        }
    }
    bool KnockBack() const { return m_order == ORDER_KIND_KNOCKBACK; }
    void OnBegin() override {
        if (m_recover)
            Notify(KnockBack() ? 58 : 61, {});
        else
            Notify(KnockBack() ? 56 : 59, {m_target, m_value});
    }
    // Completion counts only after Update has set m_recover; before that it returns false and
    // raises nothing.
    bool OnComplete() override {
        if (!m_recover)
            return false;
        Notify(KnockBack() ? 57 : 60, {});
        return true;
    }
    // Raises the end notification at either step, so an abort during the hit still closes what
    // OnBegin announced.
    void OnAbort() override { Notify(KnockBack() ? 57 : 60, {}); }
    void Update(const OrderBehavior&) override {
        if (!DATA_CHECK_OK(!m_recover, "order %u: %s", m_order,
                           KnockBack() ? "m_step == STEP_KNOCKBACK" : "m_step == STEP_KNOCKDOWN"))
            return;
        m_recover = true;
    }
    // A knock-down reports 2000 more than the server sent: a duration of 1500 gives 3500. A
    // knock-back reports its duration unchanged.
    bool GetProgress(uint32_t* start, uint32_t* duration, bool) const override {
        *start = m_start;
        *duration = KnockBack() ? m_duration : m_duration + 2000;
        return true;
    }

private:
    uint32_t m_target, m_start;
    uint32_t m_value = 0, m_duration = 0;
    bool m_recover = false;
};

// An emote with its target and one further value. All three go out on begin, while completion (26)
// and abort (24) repeat only the emote, which lets a listener match the end to the start.
class CEmoteOrder final : public COrder {
public:
    CEmoteOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, ORDER_KIND_EMOTE, flags, cf, b), m_emote(Le32(b, 2)), m_target(Target(Le32(b, 6))),
          m_valueB(Le32(b, 10)) {}
    void OnBegin() override { Notify(25, {m_emote, m_target, m_valueB}); }
    bool OnComplete() override { return Notify(26, {m_emote}), true; }
    void OnAbort() override { Notify(24, {m_emote}); }

private:
    uint32_t m_emote, m_target, m_valueB;
};

// Kind 73: completes when its count runs out.
class CCountOrder final : public COrder {
public:
    CCountOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, 73, flags, cf, b), m_target(Target(Le32(b, 2))), m_start(Host().NowMs()), m_count(Le32(b, 6)),
          m_duration(Le32(b, 10)) {}
    // Each call uses up one count, so a count of 3 answers false, false, true. Zero is tested
    // first because decrementing an unsigned 0 would wrap to 4294967295 and the order would
    // practically never end.
    bool OnComplete() override { return m_count == 0 || --m_count == 0; }
    bool GetProgress(uint32_t* start, uint32_t* duration, bool) const override {
        *start = m_start;
        *duration = m_duration;
        return true;
    }

private:
    uint32_t m_target, m_start, m_count, m_duration;
};

// Kinds 76 and 96: a target; 96 names it on begin.
class CTargetOrder final : public COrder {
public:
    CTargetOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, kind, flags, cf, b), m_target(Target(Le32(b, 2))) {}
    // Kind 76 begins without a notification; it only holds its place as an order.
    void OnBegin() override {
        if (m_order == 96)
            Notify(82, {m_target});
    }

private:
    uint32_t m_target;
};

// Kinds 85 and 104: a content record of type 209 named on begin.
class CContentOrder final : public COrder {
public:
    CContentOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, kind, flags, cf, b), m_content(Le32(b, 2)) {}
    // Kind 85 raises 68 and kind 104 raises 132; the second value is 0 for both.
    void OnBegin() override { Notify(m_order == 85 ? 68 : 132, {m_content, 0}); }

private:
    uint32_t m_content;
};

// Kind 101: a channel with a mode.
class CChannelOrder final : public COrder {
public:
    CChannelOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, ORDER_KIND_CHANNEL, flags, cf, b), m_duration(Le16(b, 6)), m_target(Target(Le32(b, 2))),
          m_start(Host().NowMs()), m_mode(b.data[8]) {}
    void OnBegin() override { Notify(125, {m_target, m_mode}); }
    bool OnComplete() override { return Notify(126, {m_mode}), true; }
    void OnAbort() override { Notify(126, {m_mode}); }
    // With castOnly set, only mode 2 reports progress. On false the outputs are left unwritten, so
    // callers must test the result before reading them.
    bool GetProgress(uint32_t* start, uint32_t* duration, bool castOnly) const override {
        if (castOnly && m_mode != 2)
            return false;
        *start = m_start;
        *duration = m_duration;
        return true;
    }

private:
    uint32_t m_duration, m_target, m_start, m_mode;
};

// Kind 102: a channel of steps; every completion uses one.
class CStepsOrder final : public COrder {
public:
    CStepsOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, 102, flags, cf, b), m_target(Target(Le32(b, 2))), m_start(Host().NowMs()),
          m_stepsRemaining(Le32(b, 6)), m_duration(Le32(b, 10)) {}
    // The flag records that 125 went out, so that OnAbort raises the matching 126 only for an
    // order that really began. The 5 stands where CChannelOrder passes its mode, so both kinds
    // share one pair of notifications.
    void OnBegin() override {
        m_flags |= FLAG_BEGUN;
        Notify(125, {m_target, 5});
    }
    // With 3 steps the first two completions return false and the third raises 126 and finishes.
    bool OnComplete() override {
        // A count the server sent as 0, or ran out: done at once.
        if (m_stepsRemaining && --m_stepsRemaining)
            return false;
        Notify(126, {5});
        return true;
    }
    void OnAbort() override {
        if (m_flags & FLAG_BEGUN)
            Notify(126, {5});
    }
    bool IsReplaceable() override { return false; }
    bool GetProgress(uint32_t* start, uint32_t* duration, bool) const override {
        *start = m_start;
        *duration = m_duration;
        return true;
    }

private:
    // This bit lies in the same m_flags word as the header flags, and CCameraOrder gives 0x400
    // another meaning, so test it only when the order's class is known.
    static constexpr uint32_t FLAG_BEGUN = 0x400;
    uint32_t m_target, m_start, m_stepsRemaining, m_duration;
};

// Kind 103: steps with the camera aimed at a point.
class CCameraOrder final : public COrder {
public:
    CCameraOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, 103, flags, cf, b), m_target(Target(Le32(b, 2))), m_start(Host().NowMs()),
          m_stepsRemaining(Le32(b, 6)) {
        // Widened before the multiplication, because the product of two 32-bit numbers from the
        // server may not fit in 32 bits. For example, 3 steps of 2000 make 6000, which is passed
        // to the camera as 6.0.
        m_total = static_cast<uint64_t>(m_stepsRemaining) * Le32(b, 10);
        // memcpy takes the four bytes as they stand and does not depend on the alignment of offset
        // 14.
        std::memcpy(&m_point.x, b.data + 14, 4);
        std::memcpy(&m_point.y, b.data + 18, 4);
        std::memcpy(&m_point.z, b.data + 22, 4);
        m_point.section = Le32(b, 26);
        // The aim is requested during construction, ahead of OnBegin, and only if the camera
        // follows this character. The flag is set only when the aim succeeds, and OnBegin and
        // Release do nothing to the camera without it.
        if (Host().CameraFollowsCharacter() && Host().CameraAimAt(m_point, static_cast<float>(m_total) / 1000.0f))
            m_flags |= FLAG_CAMERA;
    }
    void OnBegin() override {
        // The camera may have moved to another character since construction, so this is asked
        // again before its mode is changed.
        if ((m_flags & FLAG_CAMERA) && Host().CameraFollowsCharacter())
            Host().CameraEnterMode(ORDER_CAMERA_MODE_SKILL, 1);
    }
    bool OnComplete() override {
        // A pending skip swallows exactly one completion and leaves the step count as it was. With
        // 2 steps left and a skip pending, the order needs three completions.
        if (m_flags & FLAG_SKIP) {
            m_flags &= ~FLAG_SKIP;
            return false;
        }
        if (m_stepsRemaining && --m_stepsRemaining)
            return false;
        Release();
        return true;
    }
    void OnAbort() override { Release(); }
    bool IsReplaceable() override { return false; }
    void Update(const OrderBehavior& b) override {
        // The size is tested before data[2] is read. Skip is a flag and not a counter, so several
        // such updates before one completion still swallow only that one.
        if (b.size == 3 && b.data[2] != 0)
            m_flags |= FLAG_SKIP;
    }
    // Orders from the server may always queue behind this one. A locally predicted order must wait
    // until no skip is pending and the steps have run down to 0.
    bool AllowsQueued(const COrder& queued) override {
        return !queued.IsLocal() || (!(m_flags & FLAG_SKIP) && m_stepsRemaining == 0);
    }

private:
    static constexpr uint32_t FLAG_CAMERA = 0x400;
    static constexpr uint32_t FLAG_SKIP = 0x800;
    // Shared by completion and abort, so that either ending leaves the camera mode, provided the
    // camera still follows this character.
    void Release() {
        if ((m_flags & FLAG_CAMERA) && Host().CameraFollowsCharacter())
            Host().CameraLeaveMode();
    }
    uint32_t m_target, m_start, m_stepsRemaining;
    uint64_t m_total = 0;
    OrderPoint m_point;
};

// ---- Kinds the requests predict ----

class CTimedActionOrder final : public COrder {
public:
    using COrder::COrder;
    // The timed action writes 0 and runs for 2000, the pick-up writes 1 and runs for 1000. As in
    // the other local starts that hand m_behavior to the host, the local data is written first;
    // keep that order.
    bool StartLocal() override {
        const uint8_t value = m_order == ORDER_KIND_TIMED_ACTION ? 0 : 1;
        WriteLocalData(&value, 1, m_order == ORDER_KIND_TIMED_ACTION ? 6 : 7);
        Host().IssueTimedCommand(m_commandFlags, m_behavior, m_order == ORDER_KIND_TIMED_ACTION ? 2000 : 1000);
        Host().ResetClientMotion(0, 0);
        return true;
    }
    bool OnComplete() override {
        // Counterpart of the (0, 0) call in StartLocal; CEvadeOrder uses the same pair around its
        // motion.
        Host().ResetClientMotion(0, 1);
        if (m_order == ORDER_KIND_TIMED_ACTION)
            Notify(63, {});
        return true;
    }
    // Only the pick-up has conditions. It is refused in movement states 4 and 5, under a blocking
    // state bit, without a target the host lets it pick up, or while either track runs a skill or
    // its recovery.
    bool CanStart(const COrder* track0, const COrder* track1) override {
        if (m_order != ORDER_KIND_PICK_UP)
            return true;
        const uint32_t state = Host().GetMovementState();
        if (state == 4 || state == 5 || (Host().GetStateWord() & ORDER_STATE_BLOCKING))
            return false;
        if (!m_target || !Host().CanPickUp(m_target))
            return false;
        return !RunsKind(track0, ORDER_KIND_SKILL, ORDER_KIND_RECOVERY) &&
               !RunsKind(track1, ORDER_KIND_SKILL, ORDER_KIND_RECOVERY);
    }
    // Filled by OrderSetTarget after creation. While it is 0, CanStart refuses a pick-up, so the
    // setter has to run before that check.
    uint32_t m_target = 0;
};

// Kinds 72, 86, 89 and 90: facing, motion with facing, a float value, a
// value with facing.
class CMotionOrder final : public COrder {
public:
    // These are placeholders until OrderSetVectors or OrderSetValue replaces them. Kind
    // VALUE_FACING starts at -1 so that an unset value differs from a real 0.
    CMotionOrder(COrderMgr* m, uint8_t kind, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, kind, flags, cf, b), m_first(OrderNoVector()), m_second(OrderNoVector()),
          m_value(kind == ORDER_KIND_VALUE_FACING ? -1.0f : 0.0f) {}
    // Each kind issues its own host command from the stored vectors and value, so the setters must
    // have run by now; otherwise the placeholders are sent.
    bool StartLocal() override {
        WriteLocalData(nullptr, 0, 0, false);
        switch (m_order) {
            case ORDER_KIND_FACE: Host().IssueFacing(m_commandFlags, m_behavior, m_first); break;
            case ORDER_KIND_MOVE_FACING: Host().IssueMoveFacing(m_commandFlags, m_behavior, m_first, m_second); break;
            case ORDER_KIND_FLOAT_ACTION: Host().IssueFloatCommand(m_commandFlags, m_behavior, m_value); break;
            default: Host().IssueValueFacing(m_commandFlags, m_behavior, m_value, m_first); break;
        }
        return true;
    }
    // Only moving with facing is held back, and only by an evade on track 0; the other three kinds
    // may start at any time.
    bool CanStart(const COrder* track0, const COrder*) override {
        return m_order != ORDER_KIND_MOVE_FACING || !track0 || track0->GetKind() != ORDER_KIND_EVADE;
    }
    OrderVector m_first, m_second;
    float m_value;
};

// Kind 77 (the server's and the local order share it).
class CCommand77Order final : public COrder {
public:
    using COrder::COrder;
    bool StartLocal() override {
        WriteLocalData(nullptr, 0, 0, false);
        // The command is sent when movement cannot be controlled or when query 107 is above 0.
        // Otherwise nothing is sent, yet the order still counts as started.
        if (!(Host().MovementCanControl() && !(Host().GetQuery107() > 0.0f)))
            Host().SendClientCommand(m_commandFlags, m_behavior);
        return true;
    }
    bool CanStart(const COrder* track0, const COrder* track1) override {
        // The first skill found decides alone, track 0 before track 1: the command may start once
        // that skill has had its first event. If track 0 qualifies, a skill on track 1 is not
        // looked at, nor are the effect and state checks below.
        for (const COrder* order : {track0, track1}) {
            if (order && order->GetKind() == ORDER_KIND_SKILL)
                return (order->GetFlags() & CSkillOrder::FLAG_FIRST_EVENT) != 0;
            if (order && order->GetKind() == ORDER_KIND_LOCAL_SKILL)
                return (order->GetFlags() & CSkillOrder::FLAG_FIRST_EVENT) != 0;
        }
        if (Host().HasEffect(EFFECT_NO_ACTION))
            return false;
        return !(Host().GetStateWord() & ORDER_STATE_BLOCKING) && Host().MayAct();
    }
};

// Stops the client's motion directly; unlike the other local starts, it hands no behaviour to the
// host.
class CStopMotionOrder final : public COrder {
public:
    using COrder::COrder;
    bool StartLocal() override {
        WriteLocalData(nullptr, 0, 0, false);
        Host().StopClientMotion(0);
        return true;
    }
};

// An evade, either sent by the server or predicted locally. The local path goes through
// OrderSetEvade, CanStart and StartLocal, where OrderEvadeGeometry turns the direction code into a
// vector; 73 announces the begin and 74 either ending.
class CEvadeOrder final : public COrder {
public:
    // The size test is for local orders, whose fresh behaviour also passes through here; server
    // data has already been checked to be 3 bytes. A local order gets its direction from
    // OrderSetEvade.
    CEvadeOrder(COrderMgr* m, uint32_t flags, uint32_t cf, const OrderBehavior& b)
        : COrder(m, ORDER_KIND_EVADE, flags, cf, b), m_direction(b.size >= 3 ? b.data[2] : 0) {}
    void OnBegin() override { Notify(73, {m_direction}); }
    bool OnComplete() override {
        Host().ResetClientMotion(0, 1);
        Notify(74, {});
        return true;
    }
    void OnAbort() override { Notify(74, {}); }
    bool CanStart(const COrder*, const COrder*) override { return m_manager->EvadeAllowed(); }
    bool StartLocal() override {
        WriteLocalData(&m_direction, 1, 3);
        OrderVector facing = Host().GetFacing(), forward;
        // The camera's forward replaces the character's facing only if asked for, available and
        // longer than 0.01 (squared, 0.0001), since a shorter vector gives no dependable
        // direction.
        if (m_cameraRelative && Host().CameraForward(&forward) &&
            forward.x * forward.x + forward.y * forward.y + forward.z * forward.z > 0.0001f)
            facing = forward;
        OrderVector direction, outFacing;
        // An unknown direction code stops the start before any move is issued.
        if (!OrderEvadeGeometry(m_direction, facing, &direction, &outFacing))
            return false;
        Host().IssueMoveDirection(m_commandFlags, m_behavior, direction, outFacing, Host().GetEvadeSpeed());
        Host().ResetClientMotion(0, 0);
        return true;
    }
    uint8_t m_direction;
    bool m_cameraRelative = false;
};

// The arguments are taken by value, so the constructor sees a copy of the behaviour that is gone
// once Make returns. A constructor must copy what it needs and keep no reference to it.
template <class T, class... A>
COrder* Make(A... args) {
    return MemNew<T>(MemCategoryGetCharClient(), args...);
}

}  // namespace

// Sizes count the whole behaviour including its first two bytes. Kind 103 has 2, then three 32-bit
// fields (12), three coordinates (12) and a section (4), which makes 30. A new server kind must be
// listed here or OrderCreate turns it down.
uint32_t OrderKindBytes(uint8_t kind) {
    switch (kind) {
        case 63: return 14;
        case 68: return 14;
        case 73: return 14;
        case 74: return 8;
        case 76: return 6;
        case 79: return 12;
        case 80: return 9;
        case 85: return 6;
        case 87: return 3;
        case 96: return 6;
        case 98: return 8;
        case 99: return 13;
        case 101: return 9;
        case 102: return 14;
        case 103: return 30;
        case 104: return 6;
        // These kinds pass at any size, so their classes must not read data at fixed offsets
        // without testing b.size themselves.
        case 69: case 71: case 72: case 77: case 81: case 82: case 84: case 86: case 88: case 89: case 90: case 91:
        case 93: case 94: case 95: case 97:
            return ORDER_BYTES_ANY;
        default:
            return ORDER_KIND_UNLISTED;
    }
}

// An unlisted kind or a wrong size yields nullptr, so callers must be ready for no order. Both
// checks come before the switch because the constructors read their fields straight away.
COrder* OrderCreate(COrderMgr* m, uint32_t cf, const OrderBehavior& b) {
    const uint8_t kind = b.Kind();
    const uint32_t bytes = OrderKindBytes(kind);
    DATA_CHECK(bytes != ORDER_KIND_UNLISTED, nullptr, "order: %s (%u)",
               "No valid case for switch variable 'behaviorOrder.order'", kind);
    DATA_CHECK(bytes == ORDER_BYTES_ANY || b.size == bytes, nullptr, "order: kind %u: %s (%u, not %u)", kind,
               "m_dataBytes == sizeof(T)", b.size, bytes);
    const uint32_t flags = b.HeaderFlags();
    switch (kind) {
        case 63: return Make<CStaggerOrder>(m, flags, cf, b);
        case 68: return Make<CEmoteOrder>(m, flags, cf, b);
        case 69: return Make<CNoteOrder>(m, kind, flags, cf, b, 29u, 30u, 28u);
        case 81: return Make<CNoteOrder>(m, kind, flags, cf, b, 62u, 63u, 63u);
        case 82: return Make<CNoteOrder>(m, kind, flags, cf, b, 65u, 66u, 64u);
        case 72:
        case 86:
        case 89:
        case 90: return Make<CMotionOrder>(m, kind, flags, cf, b);
        case 73: return Make<CCountOrder>(m, flags, cf, b);
        case 74: return Make<CTimedTargetOrder>(m, kind, flags, cf, b, 33u, 34u);
        case 98: return Make<CTimedTargetOrder>(m, kind, flags, cf, b, 100u, 101u);
        case 76:
        case 96: return Make<CTargetOrder>(m, kind, flags, cf, b);
        case 77: return Make<CCommand77Order>(m, kind, flags, cf, b);
        case 79:
        case 80: return Make<CKnockOrder>(m, kind, flags, cf, b);
        case 85:
        case 104: return Make<CContentOrder>(m, kind, flags, cf, b);
        case 87: return Make<CEvadeOrder>(m, flags, cf, b);
        // The skill order takes neither the kind nor the header flags as arguments, only the
        // behaviour itself.
        case 99: return Make<CSkillOrder>(m, cf, b);
        case 101: return Make<CChannelOrder>(m, flags, cf, b);
        case 102: return Make<CStepsOrder>(m, flags, cf, b);
        case 103: return Make<CCameraOrder>(m, flags, cf, b);
        // Reached by the listed kinds without a class of their own: 71, 84, 88, 91, 93, 94, 95 and
        // 97. They run with the base behaviour.
        default: return MemNew<COrder>(MemCategoryGetCharClient(), m, kind, flags, cf, b);
    }
}

// Builds a predicted order on a fresh client behaviour, with the local flag added and command
// flags of 0. The target, vectors, value or direction are not parameters; the caller sets them
// with the OrderSet functions before the order is started.
COrder* OrderCreateLocal(COrderMgr* m, uint8_t kind, uint32_t flags) {
    const OrderBehavior b = OrderNewClientBehavior();
    flags |= ORDER_BASE_FLAG_LOCAL;
    switch (kind) {
        case ORDER_KIND_TIMED_ACTION:
        case ORDER_KIND_PICK_UP: return Make<CTimedActionOrder>(m, kind, flags, 0u, b);
        case ORDER_KIND_FACE:
        case ORDER_KIND_MOVE_FACING:
        case ORDER_KIND_FLOAT_ACTION:
        case ORDER_KIND_VALUE_FACING: return Make<CMotionOrder>(m, kind, flags, 0u, b);
        case ORDER_KIND_COMMAND77: return Make<CCommand77Order>(m, kind, flags, 0u, b);
        case ORDER_KIND_STOP_MOTION: return Make<CStopMotionOrder>(m, kind, flags, 0u, b);
        case ORDER_KIND_EVADE: {
            COrder* order = Make<CEvadeOrder>(m, flags, 0u, b);
            return order;
        }
        // A kind without a local start is a caller's mistake, not bad data, hence an assertion
        // here where OrderCreate uses a data check.
        default: ASSERT_NO_VALID_CASE(kind); return nullptr;
    }
}

// Orders come from MemNew and must be released here, not with plain delete.
void OrderDelete(COrder* order) { MemDelete(order); }

COrder* OrderCreateRecovery(COrderMgr* manager, uint32_t durationMs) {
    return Make<CRecoveryOrder>(manager, durationMs);
}

// Does nothing for any kind but the pick-up, so callers may pass the target without sorting the
// kinds first.
void OrderSetTarget(COrder* order, uint32_t agentId) {
    if (order->GetKind() == ORDER_KIND_PICK_UP)
        static_cast<CTimedActionOrder*>(order)->m_target = agentId;
}

// The cast is unchecked: order must be one of the four motion kinds. Both vectors are overwritten,
// so pass OrderNoVector() for one that the kind does not use.
void OrderSetVectors(COrder* order, const OrderVector& first, const OrderVector& second) {
    auto* motion = static_cast<CMotionOrder*>(order);
    motion->m_first = first;
    motion->m_second = second;
}

void OrderSetValue(COrder* order, float value) { static_cast<CMotionOrder*>(order)->m_value = value; }

// Likewise unchecked, for evade orders only. It must run before StartLocal, which writes the
// direction and reads the camera choice.
void OrderSetEvade(COrder* order, uint8_t directionCode, bool cameraRelative) {
    auto* evade = static_cast<CEvadeOrder*>(order);
    evade->m_direction = directionCode;
    evade->m_cameraRelative = cameraRelative;
}

// Turns the code into ix and iy and rotates the facing by them. With facing (0, 1, 0), code 0
// gives (0, -1, 0), straight back; code 3 gives (0, 1, 0), straight ahead; code 6 gives (-1, 0, 0)
// and code 7 (1, 0, 0).
bool OrderEvadeGeometry(uint8_t code, const OrderVector& f, OrderVector* direction, OrderVector* outFacing) {
    ASSERTMSG(outFacing, "localFacing");
    ASSERTMSG(direction, "localDirection");
    const float s45 = 0.70710678f, s30 = 0.5f, c30 = 0.8660254f;
    float ix, iy;
    switch (code) {
        case 0: ix = 0.0f, iy = 1.0f; break;
        case 1: ix = s45, iy = s45; break;
        case 2: ix = -s45, iy = s45; break;
        case 3: ix = 0.0f, iy = -1.0f; break;
        case 4: ix = s30, iy = -c30; break;
        case 5: ix = -s30, iy = -c30; break;
        case 6: ix = 1.0f, iy = 0.0f; break;
        case 7: ix = -1.0f, iy = 0.0f; break;
        // Returns false with both outputs unwritten.
        default: return DATA_CHECK_OK(false, "evade: %s (%u)", "No valid case for switch variable 'direction'", code);
    }
    auto normalised = [](OrderVector v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A zero or non-finite vector is returned unchanged instead of being divided by its
        // length.
        if (length > 0.0f && std::isfinite(length))
            v = {v.x / length, v.y / length, v.z / length};
        return v;
    };
    // The result is normalised again because a sidestep drops the height: facing (0, 0.6, 0.8)
    // with code 6 gives (-0.6, 0, 0), which becomes (-1, 0, 0). The outgoing facing is the input
    // at unit length, whatever the code.
    const OrderVector facing = normalised(f);
    *outFacing = facing;
    *direction = normalised({-(facing.x * iy) - facing.y * ix, facing.x * ix - facing.y * iy, -(iy * facing.z)});
    return true;
}

}  // namespace CharClient
