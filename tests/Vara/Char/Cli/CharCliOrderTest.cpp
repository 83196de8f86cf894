// The order manager against a host that writes lines: the behaviour kinds'
// notifications, damaged behaviours, local orders confirmed, refused and
// superseded, queue admission, the skill orders' timelines and recovery,
// and the requests' bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliOrderKinds.h"
#include "Vara/Char/Cli/CharCliOrderTrace.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

// Most begins in these tests carry this flag, since without it a controlled character starts
// nothing and an order on the other track is left alone.
constexpr uint32_t REPLACES = ORDER_COMMAND_REPLACES;
// This command flag picks the track an order runs on. The behaviour's own header has a separate
// track bit, and the tests normally set both so that they agree.
constexpr uint32_t TRACK1 = ORDER_COMMAND_TRACK1;
// 41 is 0x29, so it shows as 41 in the notify lines and as 29 00 00 00 in the command bytes.
constexpr uint32_t FOE = 41;

struct CLines {
    std::vector<std::string> lines;
    // Hands over the lines and leaves the list empty, so each check sees only what was written
    // since the last Take. Calling it without using the result discards lines a test does not care
    // about.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    // The user pointer must be the CLines that was given to the host together with this function.
    static void Sink(void* user, const char* line) { static_cast<CLines*>(user)->lines.push_back(line); }
};

// A behaviour record: the id, the header and the payload bytes.
class CBytes {
public:
    CBytes(uint8_t kind, uint8_t flags) { m_bytes = {kind, flags}; }
    // The comma expression appends the byte and returns the builder, which lets fields be chained
    // in wire order.
    CBytes& U8(uint8_t v) { return m_bytes.push_back(v), *this; }
    // The low byte goes first: 700 is 0x02BC and is stored as BC 02. U32 builds on this, so it is
    // little-endian as well.
    CBytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    CBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // Stores the float's bit pattern unchanged; 1.0f is 0x3F800000 and becomes 00 00 80 3F, as the
    // skill-at-point request shows.
    CBytes& F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    // resize fills the new bytes with zero, so the padding has fixed content.
    CBytes& Pad(unsigned n) {
        m_bytes.resize(m_bytes.size() + n);
        return *this;
    }
    // Leaves the builder unchanged, so one set of bytes can serve the begin, completion and abort
    // of an order, or several orders with different ids.
    OrderBehavior Make(uint32_t id) const {
        OrderBehavior b;
        b.id = id;
        b.Set(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
        return b;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// Two bytes without payload: enough for kinds that carry none, and for completions, aborts and
// instants, which the tests match by id and kind.
OrderBehavior Header(uint8_t kind, uint8_t flags, uint32_t id) { return CBytes(kind, flags).Make(id); }

// Ability data of steps (type, flags, duration) and events (type, time).
struct CAbility {
    struct StepDesc {
        uint8_t type, flags;
        uint32_t duration;
    };
    struct EventDesc {
        uint8_t type;
        uint32_t time;
    };
    // Packs the steps and events into byte records and points data at them. Bytes not set here
    // stay zero.
    CAbility(std::initializer_list<StepDesc> stepDescs, std::initializer_list<EventDesc> eventDescs,
             std::initializer_list<uint32_t> stages = {}) {
        for (const StepDesc& s : stepDescs) {
            uint8_t record[ABILITY_STEP_BYTES] = {};
            record[0] = s.type;
            record[5] = s.flags;
            durations.push_back(s.duration);
            // Taken after the push, so the reference counts from 1: the first step stores 1 and
            // the second 2.
            const uint32_t ref = static_cast<uint32_t>(durations.size());
            // A step of type 1 keeps its duration reference at byte 13, other steps at byte 9.
            // Memcpy is used because the offsets are not aligned.
            std::memcpy(record + (s.type == 1 ? 13 : 9), &ref, 4);
            steps.insert(steps.end(), record, record + sizeof record);
        }
        for (const EventDesc& e : eventDescs) {
            uint8_t record[ABILITY_EVENT_BYTES] = {};
            record[0] = e.type;
            std::memcpy(record + 1, &e.time, 4);
            events.insert(events.end(), record, record + sizeof record);
        }
        chargeStages = stages;
        // The pointers are taken only after the vectors are filled, since an insert may move their
        // storage.
        data.steps = steps.data();
        data.stepCount = static_cast<uint32_t>(stepDescs.size());
        data.events = events.data();
        data.eventCount = static_cast<uint32_t>(eventDescs.size());
        data.durations = durations.data();
        data.durationCount = static_cast<uint32_t>(durations.size());
        data.chargeStages = chargeStages.data();
        data.chargeStageCount = static_cast<uint32_t>(chargeStages.size());
    }
    // A copy's data would still point into the vectors of the object it was copied from.
    CAbility(const CAbility&) = delete;
    std::vector<uint8_t> steps, events;
    std::vector<uint32_t> durations, chargeStages;
    AbilityAnimationData data;
};

// The ability of skill 7: a 100 ms lead-in, a repeated 200 + 300 ms section
// and a 400 ms finish; the first event at 50 ms, a release at 700 ms.
const CAbility& CastAbility() {
    // The steps start at 0, 100, 300 and 600 ms and end at 1000, the duration the notify lines of
    // skill 7 show. Being static, the data outlives each order that refers to it.
    static const CAbility ability({{0, 0, 100}, {0, 0x10, 200}, {1, 0x20, 300}, {0, 0, 400}},
                                  {{0, 50}, {1, 150}, {3, 700}, {12, 900}});
    return ability;
}
// Only token 7 has data. Other tokens give null, which the test of a skill without a timeline
// relies on.
const AbilityAnimationData* FindCastAnimation(uint64_t token, uint64_t) {
    return token == 7 ? &CastAbility().data : nullptr;
}

// The orders run on the agent world of a property context of their own,
// stepped a millisecond at a time so that timers fire when they fall due.
void AdvanceMs(uint32_t ms) { chartest::Advance(ms, 1); }

class OrderTest : public ::testing::Test {
protected:
    // Prepares what a cast needs: the animation lookup, the target's agent and the skill's
    // definition. The finder is a global hook, so TearDown clears it again.
    void SetUp() override {
        CharCliSetAbilityAnimationFinder(FindCastAnimation);
        host.agents.Add(FOE);
        cast.id = 7;
        cast.animationToken = 7;
        // The host gets the address of cast, so a test can change a field such as defFlags and the
        // next cast goes by the new value.
        host.skills.Add(&cast);
    }
    void TearDown() override { CharCliSetAbilityAnimationFinder(nullptr); }

    // A server skill order of skill 7 in slot 2 on the foe.
    OrderBehavior Cast(uint32_t id, uint8_t phase = 0, uint8_t recordFlags = 0) const {
        // The payload is skill, slot, phase, target and record flags, 11 bytes, which makes 13
        // with the header. Without the last byte it becomes the refused 12-byte skill of the
        // damaged cases.
        return CBytes(ORDER_KIND_SKILL, 0).U32(7).U8(2).U8(phase).U32(FOE).U8(recordFlags).Make(id);
    }
    // An update carries only the phase and a flags byte after the header, 4 bytes in all. It must
    // name the id of the running cast.
    OrderBehavior CastUpdate(uint32_t id, uint8_t phase, uint8_t flags) const {
        return CBytes(ORDER_KIND_SKILL, ORDER_BASE_FLAG_UPDATE).U8(phase).U8(flags).Make(id);
    }

    // The order of these members matters: the world is built first and destroyed last, the host
    // writes to out, and the manager holds the host's address. Each must outlive the ones declared
    // after it.
    chartest::CWorldScope world;
    CLines out;
    COrderTraceHost host{CLines::Sink, &out};
    CharSkillDesc cast;
    COrderMgr orders{&host};
};

using Lines = std::vector<std::string>;

// ---- Behaviour kinds ----

struct KindCase {
    uint8_t kind;
    std::vector<uint8_t> payload;
    // The lines special to the kind; the closing notify 81 of a completion and notify 80 of an
    // abort are added by the test.
    Lines begin, complete, abort;
};

// Cuts off the two header bytes, so the builder can be used for a bare payload whose kind the test
// fills in later.
std::vector<uint8_t> Payload(const CBytes& bytes) {
    const OrderBehavior b = bytes.Make(0);
    return std::vector<uint8_t>(b.data + 2, b.data + b.size);
}

TEST_F(OrderTest, EachKindNotifiesOnBeginCompletionAndAbort) {
    // Kind 102 is given a step count of 1 here, so that a single completion ends it like the
    // simple kinds.
    const KindCase cases[] = {
        {63, Payload(CBytes(0, 0).U32(FOE).U32(300).U16(0).U16(500)), {"notify 4 (41 300)"}, {}, {"notify 5 ()"}},
        {68, Payload(CBytes(0, 0).U32(12).U32(FOE).U32(3)), {"notify 25 (12 41 3)"}, {"notify 26 (12)"},
         {"notify 24 (12)"}},
        {69, {}, {"notify 29 ()"}, {"notify 30 ()"}, {"notify 28 ()"}},
        {73, Payload(CBytes(0, 0).U32(FOE).U32(1).U32(900)), {}, {}, {}},
        {74, Payload(CBytes(0, 0).U32(FOE).U16(800)), {"notify 33 (41)"}, {"notify 34 ()"}, {"notify 34 ()"}},
        {76, Payload(CBytes(0, 0).U32(FOE)), {}, {}, {}},
        {79, Payload(CBytes(0, 0).U32(FOE).U32(250).U16(700)), {"notify 56 (41 250)"}, {}, {"notify 57 ()"}},
        {80, Payload(CBytes(0, 0).U32(FOE).U8(9).U16(700)), {"notify 59 (41 9)"}, {}, {"notify 60 ()"}},
        {81, {}, {"notify 62 ()"}, {"notify 63 ()"}, {"notify 63 ()"}},
        {82, {}, {"notify 65 ()"}, {"notify 66 ()"}, {"notify 64 ()"}},
        {85, Payload(CBytes(0, 0).U32(555)), {"notify 68 (555 0)"}, {}, {}},
        {87, {6}, {"notify 73 (6)"}, {"reset motion 0 1", "notify 74 ()"}, {"notify 74 ()"}},
        {96, Payload(CBytes(0, 0).U32(FOE)), {"notify 82 (41)"}, {}, {}},
        {98, Payload(CBytes(0, 0).U32(FOE).U16(100)), {"notify 100 (41)"}, {"notify 101 ()"}, {"notify 101 ()"}},
        {101, Payload(CBytes(0, 0).U32(FOE).U16(100).U8(2)), {"notify 125 (41 2)"}, {"notify 126 (2)"},
         {"notify 126 (2)"}},
        {102, Payload(CBytes(0, 0).U32(FOE).U32(1).U32(900)), {"notify 125 (41 5)"}, {"notify 126 (5)"},
         {"notify 126 (5)"}},
        {103, Payload(CBytes(0, 0).U32(FOE).U32(1).U32(100).Pad(16)), {}, {}, {}},
        {104, Payload(CBytes(0, 0).U32(556)), {"notify 132 (556 0)"}, {}, {}},
        {88, {1, 2, 3}, {}, {}, {}},
    };
    uint32_t id = 100;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        CBytes bytes(c.kind, 0);
        for (uint8_t b : c.payload)
            bytes.U8(b);
        // Each begin gets a fresh id, and the completion or abort that follows uses the same one,
        // because messages are matched to the running order by id.
        orders.OnBehaviorBegin(REPLACES, bytes.Make(++id));
        ASSERT_TRUE(orders.GetActive(0));
        EXPECT_TRUE(orders.GetActive(0)->IsActive());
        EXPECT_EQ(out.Take(), c.begin);
        orders.OnBehaviorComplete(REPLACES, bytes.Make(id));
        Lines complete = c.complete;
        // Kinds 63, 79 and 80 complete only in their recover step.
        const bool stays = c.kind == 63 || c.kind == 79 || c.kind == 80;
        if (!stays)
            complete.push_back("notify 81 (0)");
        EXPECT_EQ(out.Take(), complete);
        EXPECT_EQ(orders.GetActive(0) != nullptr, stays);
        // Removes the kinds that survived their completion, so the abort half starts on an empty
        // track; the lines this writes are thrown away.
        orders.CancelAll();
        out.Take();

        orders.OnBehaviorBegin(REPLACES, bytes.Make(++id));
        out.Take();
        orders.OnBehaviorAbort(REPLACES, bytes.Make(id));
        Lines abort = c.abort;
        // An aborted order closes with notify 80 where a completed one closes with 81. This holds
        // for every kind in the table, also for those whose completion did not end them.
        abort.push_back("notify 80 (0)");
        EXPECT_EQ(out.Take(), abort);
        EXPECT_FALSE(orders.GetActive(0));
    }
}

TEST_F(OrderTest, KnockBackRecoversThroughTheServersUpdate) {
    const CBytes knock = CBytes(ORDER_KIND_KNOCKBACK, 0).U32(FOE).U32(250).U16(700);
    // The same payload with the update flag. It is sent through OnBehaviorBegin and, because the
    // id matches, changes the running order instead of starting another.
    const CBytes recover = CBytes(ORDER_KIND_KNOCKBACK, ORDER_BASE_FLAG_UPDATE).U32(FOE).U32(250).U16(700);
    orders.OnBehaviorBegin(REPLACES, knock.Make(5));
    // This completion comes before the recover step, so the order stays and nothing is written for
    // it.
    orders.OnBehaviorComplete(REPLACES, knock.Make(5));
    EXPECT_TRUE(orders.GetActive(0));
    orders.OnBehaviorBegin(REPLACES, recover.Make(5));
    uint32_t start, duration;
    // During recovery the progress runs over the payload's last field, 700 ms.
    EXPECT_TRUE(orders.GetProgress(&start, &duration, false));
    EXPECT_EQ(duration, 700u);
    orders.OnBehaviorComplete(REPLACES, knock.Make(5));
    // Notify 58 marks the recover update. Notify 57, which an abort also gives, comes only with
    // the second completion, followed by the closing 81.
    EXPECT_EQ(out.Take(), (Lines{"notify 56 (41 250)", "notify 58 ()", "notify 57 ()", "notify 81 (0)"}));
    // A second recover update is the server's mistake: logged, nothing else.
    orders.OnBehaviorBegin(REPLACES, knock.Make(6));
    orders.OnBehaviorBegin(REPLACES, recover.Make(6));
    // Read after the first, valid recover update, so the difference of 1 belongs to the second one
    // alone.
    const unsigned failures = DataCheckGetFailures();
    orders.OnBehaviorBegin(REPLACES, recover.Make(6));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_TRUE(orders.GetActive(0));
}

TEST_F(OrderTest, CountedKindsNeedOneCompletionPerStep) {
    // Kind 102 with three steps; kind 103 whose update skips one completion.
    const CBytes steps = CBytes(102, 0).U32(FOE).U32(3).U32(900);
    orders.OnBehaviorBegin(REPLACES, steps.Make(1));
    // With a count of 3 the first two completions are only counted, and the third ends the order.
    orders.OnBehaviorComplete(REPLACES, steps.Make(1));
    orders.OnBehaviorComplete(REPLACES, steps.Make(1));
    EXPECT_TRUE(orders.GetActive(0));
    orders.OnBehaviorComplete(REPLACES, steps.Make(1));
    EXPECT_FALSE(orders.GetActive(0));

    const CBytes camera = CBytes(103, 0).U32(FOE).U32(1).U32(100).Pad(16);
    orders.OnBehaviorBegin(REPLACES, camera.Make(2));
    // The update's payload byte of 1 makes the order swallow one completion: the next one leaves
    // it on the track and the one after that ends it.
    orders.OnBehaviorBegin(REPLACES, CBytes(103, ORDER_BASE_FLAG_UPDATE).U8(1).Make(2));
    orders.OnBehaviorComplete(REPLACES, camera.Make(2));
    EXPECT_TRUE(orders.GetActive(0));
    orders.OnBehaviorComplete(REPLACES, camera.Make(2));
    EXPECT_FALSE(orders.GetActive(0));
}

TEST_F(OrderTest, ProgressAsksTheOrdersInTrackOrder) {
    // Both start at 1, so the zero sum below proves that a failed query clears them and does not
    // leave them untouched.
    uint32_t start = 1, duration = 1;
    EXPECT_FALSE(orders.GetProgress(&start, &duration, false));
    EXPECT_EQ(start + duration, 0u);
    // A channel of mode 1 answers only when not asked for casts alone.
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(101, ORDER_BASE_FLAG_TRACK).U32(FOE).U16(300).U8(1).Make(3));
    // The third argument asks for casts alone; the mode 1 channel is not counted as one, so the
    // answer is false although the order is running.
    EXPECT_FALSE(orders.GetProgress(&start, &duration, true));
    EXPECT_TRUE(orders.GetProgress(&start, &duration, false));
    EXPECT_EQ(duration, 300u);
    orders.OnBehaviorBegin(REPLACES, CBytes(80, 0).U32(FOE).U8(1).U16(500).Make(4));
    EXPECT_TRUE(orders.GetProgress(&start, &duration, false));
    // The answer now comes from the new kind 80 order. Its payload carries 500 while the reported
    // duration is 2500, so the field is not passed on as it is.
    EXPECT_EQ(duration, 2500u);
}

// ---- Damaged behaviours ----

TEST_F(OrderTest, DamagedBehavioursAreDroppedAndTheTracksStay) {
    const CBytes emote = CBytes(ORDER_KIND_EMOTE, 0).U32(12).U32(FOE).U32(3);
    orders.OnBehaviorBegin(REPLACES, emote.Make(9));
    // Begun without the replacing flag, so the emote stays on track 0 and both tracks are in use,
    // with ids 9 and 10.
    orders.OnBehaviorBegin(TRACK1, CBytes(98, ORDER_BASE_FLAG_TRACK).U32(FOE).U16(100).Make(10));
    out.Take();
    struct Case {
        const char* what;
        uint32_t commandFlags;
        OrderBehavior behavior;
        bool complete;
    };
    // The size cases are too short or one byte too long for their kind. The last three use the id
    // of a running order, 9 or 10, with a different kind, which shows that a matching id alone is
    // not enough.
    const Case cases[] = {
        {"unlisted kind", REPLACES, Header(200, 0, 11), false},
        {"kind 92 makes no server order", REPLACES, Header(92, 0, 11), false},
        {"short emote", REPLACES, CBytes(68, 0).U32(12).Make(11), false},
        {"long knock-down", REPLACES, CBytes(80, 0).U32(FOE).U8(1).U16(5).U8(0).Make(11), false},
        {"skill of 12 bytes", REPLACES, CBytes(99, 0).U32(7).U8(2).U8(0).U32(FOE).Make(11), false},
        {"begin naming another kind", REPLACES, CBytes(69, 0).Make(9), false},
        {"completion naming another kind", REPLACES, CBytes(69, 0).Make(9), true},
        {"abort naming another kind", REPLACES | TRACK1, CBytes(74, 0).Make(10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned failures = DataCheckGetFailures();
        // One case sends both the completion and the abort, so either call would show if it ended
        // an order it should leave.
        if (c.complete) {
            orders.OnBehaviorComplete(c.commandFlags, c.behavior);
            orders.OnBehaviorAbort(c.commandFlags, c.behavior);
        } else {
            orders.OnBehaviorBegin(c.commandFlags, c.behavior);
        }
        // Greater than, not plus 1, since the completion cases make two calls and each may count a
        // failure.
        EXPECT_GT(DataCheckGetFailures(), failures);
        ASSERT_TRUE(orders.GetActive(0) && orders.GetActive(1));
        EXPECT_EQ(orders.GetActive(0)->GetBehavior().id, 9u);
        EXPECT_EQ(orders.GetActive(1)->GetBehavior().id, 10u);
        EXPECT_EQ(out.Take(), Lines{});
    }
    // Too short to read, updates of nothing and strangers' completions are
    // ignored without a line.
    const unsigned failures = DataCheckGetFailures();
    // One byte is less than the two-byte header, so there is no full kind and flags to judge; it
    // is skipped without counting a data failure.
    OrderBehavior oneByte;
    oneByte.id = 12;
    oneByte.data[0] = 69;
    oneByte.size = 1;
    orders.OnBehaviorBegin(REPLACES, oneByte);
    // No running order has id 77. Such a message can simply arrive late, so it is not counted as
    // damage.
    orders.OnBehaviorComplete(REPLACES, emote.Make(77));
    EXPECT_EQ(DataCheckGetFailures(), failures);
    EXPECT_EQ(orders.GetActive(0)->GetBehavior().id, 9u);

    // A cast's update must be its 4 bytes: the phase stays.
    orders.CancelAll();
    orders.OnBehaviorBegin(REPLACES, Cast(50));
    // Three payload bytes make 5 with the header, one too many. The first would set phase 1, so
    // the phase of 0 below shows that nothing of the update was used.
    orders.OnBehaviorBegin(REPLACES, CBytes(99, ORDER_BASE_FLAG_UPDATE).U8(1).U8(2).U8(0).Make(50));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(orders.GetCastingPhase(), 0);
}

// ---- Begin's rules ----

TEST_F(OrderTest, BeginReplacesAcrossTracksAndProtectsChannels) {
    // Bit 4 of the command flags replaces the other track's server order.
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(98, ORDER_BASE_FLAG_TRACK).U32(FOE).U16(100).Make(1));
    // Without the replacing flag the new order takes track 0 and leaves the order on track 1
    // alone.
    orders.OnBehaviorBegin(0, Header(69, 0, 2));
    EXPECT_TRUE(orders.GetActive(1));
    orders.OnBehaviorBegin(REPLACES, Header(81, 0, 3));
    EXPECT_FALSE(orders.GetActive(1));
    // A running kind-102 order is not replaceable.
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(102, ORDER_BASE_FLAG_TRACK).U32(FOE).U32(2).U32(9).Make(4));
    // Kind 102 holds its track even against a begin with the replacing flag, unlike the kind 98
    // order above.
    orders.OnBehaviorBegin(REPLACES, Header(82, 0, 5));
    EXPECT_TRUE(orders.GetActive(1));
    orders.CancelAll();
    // A skill whose definition keeps channels leaves a track-1 channel.
    cast.defFlags = 0x8000;
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(101, ORDER_BASE_FLAG_TRACK).U32(FOE).U16(300).U8(2).Make(6));
    orders.OnBehaviorBegin(REPLACES, Cast(7));
    EXPECT_TRUE(orders.GetActive(1));
    orders.CancelAll();
    cast.defFlags = 0;
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(101, ORDER_BASE_FLAG_TRACK).U32(FOE).U16(300).U8(2).Make(8));
    orders.OnBehaviorBegin(REPLACES, Cast(9));
    EXPECT_FALSE(orders.GetActive(1));
}

TEST_F(OrderTest, TheControlledCharacterStartsNothingWithoutBit4ButStillAborts) {
    orders.SetControlled(true);
    orders.OnBehaviorBegin(0, Header(69, 0, 1));
    // A server behaviour without bit 4 is not started for the controlled character, even on an
    // empty track.
    EXPECT_FALSE(orders.GetActive(0));
    orders.OnBehaviorBegin(REPLACES, Header(69, 0, 2));
    out.Take();
    orders.OnBehaviorBegin(0, Header(81, 0, 3));
    EXPECT_FALSE(orders.GetActive(0));
    // Notify 28 is the abort line of kind 69: the running order is ended although the new
    // behaviour is not started in its place. No closing notify 80 follows, which is written when
    // the server aborts an order by message.
    EXPECT_EQ(out.Take(), Lines{"notify 28 ()"});
    // Repeating the running behaviour begins it again; an update runs first.
    orders.OnBehaviorBegin(REPLACES, Header(69, 0, 4));
    orders.OnBehaviorBegin(REPLACES, Header(69, 0, 4));
    // The second begin has the same id, so notify 29 comes twice with no abort between, and it is
    // still one order: CancelAll then writes a single notify 28.
    EXPECT_EQ(out.Take(), (Lines{"notify 29 ()", "notify 29 ()"}));
    orders.CancelAll();
    EXPECT_EQ(out.Take(), Lines{"notify 28 ()"});
    // With both tracks empty, cancelling again writes nothing.
    orders.CancelAll();
    EXPECT_EQ(out.Take(), Lines{});
}

// ---- Local orders ----

TEST_F(OrderTest, ALocalOrderIsConfirmedRefusedOrSuperseded) {
    orders.SetControlled(true);
    const OrderVector north{0, 1, 0}, east{1, 0, 0};
    // Predicted at once, without the active flag; the server's behaviour
    // with the same id confirms it.
    orders.RequestMoveFacing(north, east);
    COrder* local = orders.GetActive(0);
    ASSERT_TRUE(local);
    // The client picks the id of a local order, so the test has to read it back to play the
    // server's answer.
    const uint32_t id = local->GetBehavior().id;
    EXPECT_FALSE(local->IsActive());
    EXPECT_EQ(out.Take(), Lines{"move facing flags 0x0 [56 01] direction 0 1 0 facing 1 0 0"});
    orders.OnBehaviorBegin(REPLACES, Header(ORDER_KIND_MOVE_FACING, 1, id));
    // The same object is kept: confirming turns the active flag on but does not build a new order
    // or send the request again.
    EXPECT_EQ(orders.GetActive(0), local);
    EXPECT_TRUE(local->IsActive());
    orders.OnBehaviorComplete(REPLACES, Header(ORDER_KIND_MOVE_FACING, 1, id));
    EXPECT_FALSE(orders.GetActive(0));

    // Refused: the server's next behaviour on the track has another id.
    orders.RequestMoveFacing(north, east);
    // The move is still waiting for its answer. A behaviour with another id takes the track, and
    // the prediction is dropped.
    orders.OnBehaviorBegin(REPLACES, CBytes(ORDER_KIND_EMOTE, 0).U32(1).U32(0).U32(0).Make(55));
    ASSERT_TRUE(orders.GetActive(0));
    EXPECT_EQ(orders.GetActive(0)->GetKind(), ORDER_KIND_EMOTE);
    EXPECT_FALSE(orders.GetActive(0)->IsLocal());

    // Superseded: the next local order for the track replaces the last.
    orders.CancelAll();
    orders.RequestMoveFacing(north, east);
    const uint32_t first = orders.GetActive(0)->GetBehavior().id;
    orders.RequestMoveFacing(east, north);
    // Each request gets an id of its own; that is how a late message about the first order can be
    // told from one about the second.
    EXPECT_NE(orders.GetActive(0)->GetBehavior().id, first);
    // The first one's late completion no longer matches and is ignored.
    out.Take();
    orders.OnBehaviorComplete(REPLACES, Header(ORDER_KIND_MOVE_FACING, 1, first));
    EXPECT_TRUE(orders.GetActive(0));
    // The request started at once on the track, so nothing is left waiting.
    EXPECT_EQ(orders.GetQueued(), nullptr);
}

TEST_F(OrderTest, QueueAdmissionRules) {
    orders.SetControlled(true);
    // The first four settings go to the host or start an evade; the last says whether the move may
    // start. Each refused case changes one setting from the first case, so it tests a single rule.
    struct Case {
        const char* what;
        bool takes, track0Free;
        uint32_t stateValue;
        bool evadeRunning, admitted;
    };
    const Case cases[] = {
        {"everything allows", true, true, 0, false, true},
        {"the agent takes no client commands", false, true, 0, false, false},
        {"the track is busy", true, false, 0, false, false},
        {"state value 1", true, true, 1, false, false},
        {"state value 2", true, true, 2, false, true},
        {"an evade runs (the move's own test)", true, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the order of the previous case; otherwise an admitted move would still be on the
        // track.
        orders.CancelAll();
        if (c.evadeRunning)
            orders.OnBehaviorBegin(REPLACES, CBytes(87, 0).U8(1).Make(900));
        host.takesCommands = c.takes;
        host.trackFree[0] = c.track0Free;
        host.stateValue = c.stateValue;
        out.Take();
        orders.RequestMoveFacing({0, 1, 0}, {0, 1, 0});
        // In the evade case the running order is the evade itself, so the kind has to be tested
        // and not just the presence of an order.
        const COrder* running = orders.GetActive(0);
        EXPECT_EQ(running && running->GetKind() == ORDER_KIND_MOVE_FACING, c.admitted);
        EXPECT_EQ(out.Take().size(), c.admitted ? 1u : 0u);
        // A refused order is dropped and not kept for later: it will not start by itself when the
        // obstacle goes away.
        EXPECT_EQ(orders.GetQueued(), nullptr);
    }
    // Puts back the values the table changed, since the parts below need a host that allows
    // everything.
    host.takesCommands = true;
    host.trackFree[0] = true;
    host.stateValue = 0;

    // A kind-103 order that skips its next completion holds local orders back.
    orders.CancelAll();
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(103, ORDER_BASE_FLAG_TRACK).U32(FOE).U32(0).U32(1).Pad(16).Make(5));
    // The update makes the order skip one completion. While that is pending, a local order is
    // refused even though it would use the other track.
    orders.OnBehaviorBegin(REPLACES | TRACK1, CBytes(103, ORDER_BASE_FLAG_UPDATE | ORDER_BASE_FLAG_TRACK).U8(1).Make(5));
    orders.RequestMoveFacing({0, 1, 0}, {0, 1, 0});
    EXPECT_FALSE(orders.GetActive(0));
    // This completion is the skipped one. It lifts the hold, and the same request is accepted
    // next.
    orders.OnBehaviorComplete(REPLACES | TRACK1, Header(103, ORDER_BASE_FLAG_TRACK, 5));
    orders.RequestMoveFacing({0, 1, 0}, {0, 1, 0});
    EXPECT_TRUE(orders.GetActive(0));

    // An instant order starts and is gone; an evade stops a stoppable track 1.
    orders.CancelAll();
    out.Take();
    orders.RequestFloatAction(0.0f);
    // The order did its work and ended within the request, so only its line shows that it ran.
    EXPECT_EQ(out.Take(), Lines{"stop motion 0"});
    EXPECT_FALSE(orders.GetActive(0));
    orders.OnBehaviorBegin(REPLACES | TRACK1, Header(69, ORDER_BASE_FLAG_TRACK | ORDER_BASE_FLAG_STOPPABLE, 6));
    out.Take();
    orders.RequestEvade(0, false);
    const Lines evade = out.Take();
    ASSERT_EQ(evade.size(), 3u);
    // The evade first asks the server to stop track 1, with the same command that RequestStopTrack
    // sends: 00, then the track, then the argument, here 0.
    EXPECT_EQ(evade[0], "command flags 0x0 [00 01 00]");
    // rfind from position 0 tests only the start of the line; the direction after it is not fixed
    // here. The 57 is hex for 87, the evade's kind.
    EXPECT_EQ(evade[1].rfind("move direction flags 0x3 [57 00 00] direction", 0), 0u) << evade[1];
    EXPECT_EQ(evade[2], "reset motion 0 0");
    EXPECT_TRUE(orders.IsEvading());
    // A second evade fails the evade test while the first runs.
    EXPECT_FALSE(orders.EvadeAllowed());
}

TEST_F(OrderTest, RequestsSendTheirCommandBytes) {
    orders.SetControlled(true);
    orders.RequestStopTrack(1, 2);
    orders.RequestCommand1(FOE);
    orders.RequestWeaponSwap();
    orders.RequestUseSkill(false, 5, FOE);
    orders.RequestUseSkillAtPointOnly({1.0f, 2.0f, 0.0f, 3}, 6);
    // No cast is running, so this request writes nothing: the expected list has five lines for six
    // requests.
    orders.RequestRetargetCast(FOE, nullptr);
    EXPECT_EQ(out.Take(), (Lines{"command flags 0x0 [00 01 02]", "command flags 0x3 [01 29 00 00 00]",
                                 "command flags 0x3 [02]", "command flags 0x3 [19 29 00 00 00 05]",
                                 "command flags 0x3 [1b 00 00 80 3f 00 00 00 40 00 00 00 00 03 00 00 00 06]"}));
    // A skill in the slot is predicted by the local skill order.
    host.slots[5] = &cast;
    // The same request as above, now with a skill in slot 5. The command bytes do not change; what
    // is added is the predicted order and its motion lines ahead of them.
    orders.RequestUseSkill(false, 5, FOE);
    EXPECT_EQ(out.Take(), (Lines{"timed command flags 0x6 [42 02 02] for 1000 ms", "reset motion 0 0",
                                 "command flags 0x3 [19 29 00 00 00 05]"}));
    ASSERT_TRUE(orders.GetActive(0));
    EXPECT_EQ(orders.GetActive(0)->GetKind(), ORDER_KIND_LOCAL_SKILL);
    EXPECT_TRUE(orders.IsCasting(false));

    // The timed action and the pick-up predict timed commands; their
    // completions reset the motion (the action also notifies 63).
    orders.CancelAll();
    out.Take();
    orders.RequestTimedAction();
    // The server's completion is played with the id the client chose, so the local order takes it
    // as its own.
    const uint32_t action = orders.GetActive(0)->GetBehavior().id;
    orders.OnBehaviorComplete(REPLACES, Header(ORDER_KIND_TIMED_ACTION, 2, action));
    orders.RequestPickUp(FOE);
    EXPECT_EQ(out.Take(), (Lines{"timed command flags 0x6 [40 02 00] for 2000 ms", "reset motion 0 0",
                                 "reset motion 0 1", "notify 63 ()", "notify 81 (0)",
                                 "timed command flags 0x7 [41 02 01] for 1000 ms", "reset motion 0 0",
                                 "command flags 0x3 [15 29 00 00 00]"}));
    orders.CancelAll();
    // If the character cannot pick up, only the prediction is left out. The command is still sent
    // and the server decides.
    host.canPickUp = false;
    orders.RequestPickUp(FOE);
    EXPECT_EQ(out.Take(), Lines{"command flags 0x3 [15 29 00 00 00]"});

    // A running cast takes a new target: command 30 without a point.
    host.agents.Add(42);
    orders.OnBehaviorBegin(REPLACES, Cast(60));
    out.Take();
    orders.RequestRetargetCast(42, nullptr);
    // The target changes at once, without waiting for the server.
    EXPECT_EQ(orders.GetCastingTarget(), 42u);
    // The command number 1e is 30. The three groups 00 00 80 7f are infinity as floats and stand
    // for the missing point, and 2a is the new target 42. Notify 118 gives the new target before
    // the old one.
    EXPECT_EQ(out.Take(), (Lines{"command flags 0x3 [1e 00 00 80 7f 00 00 80 7f 00 00 80 7f 00 00 00 00 2a 00 00 00]",
                                 "notify 118 (42 41 0)"}));
    // The manager's timer sends {77, 0} and leaves the state of instant 49.
    orders.CancelAll();
    out.Take();
    orders.StartTimer(100);
    AdvanceMs(99);
    EXPECT_EQ(out.Take(), Lines{});
    // Stopped with 1 ms to go. The new start counts its own full 10 ms, and just one firing
    // follows.
    orders.StopTimer();
    orders.StartTimer(10);
    AdvanceMs(10);
    // 4d is 77 in hex, and the byte after it is the 0.
    EXPECT_EQ(out.Take(), (Lines{"client command flags 0x3 [4d 00]", "leave state 49"}));
}

// ---- Skill orders ----

TEST_F(OrderTest, ASkillCastPlaysItsTimelineOnTheAgentClock) {
    host.cameraFollows = false;
    const uint32_t t0 = AgentWorldGetTime();
    orders.OnBehaviorBegin(REPLACES, Cast(20));
    EXPECT_EQ(out.Take(), (Lines{"slot 2 casting", "notify 104 (41 7 2 1000 0)", "notify 116 (41 7 2 0 1000)"}));
    EXPECT_EQ(orders.GetCastingSkillSlot(), 2u);
    EXPECT_EQ(orders.GetCastingTarget(), FOE);
    // One millisecond short of the first event, then exactly on it: this pins the event to 50 ms,
    // neither early nor late.
    AdvanceMs(49);
    EXPECT_EQ(out.Take(), Lines{});
    AdvanceMs(1);
    EXPECT_EQ(out.Take(), Lines{"notify 103 (7)"});
    // Phase 1 (the loop) extends the end by the loop's 500 ms.
    orders.OnBehaviorBegin(REPLACES, CastUpdate(20, 1, 2));
    const CSkillOrder* order = orders.FindCastingOrder();
    // The plain end would be t0 + 1000. Entering the loop adds its two steps, 200 + 300, whatever
    // time has already passed.
    EXPECT_EQ(order->GetTimelineEnd(), t0 + 1500);
    EXPECT_EQ(out.Take(), Lines{"notify 116 (41 7 2 1 1000)"});
    // The clock now stands at 150 ms, where the ability's second event lies.
    AdvanceMs(100);
    EXPECT_EQ(out.Take(), Lines{"notify 106 (7 0)"});
    // A completion before the server's instant 54 leaves it running; the
    // one after ends it.
    orders.OnBehaviorComplete(REPLACES, Header(99, 0, 20));
    EXPECT_TRUE(orders.FindCastingOrder());
    EXPECT_EQ(orders.FindCastingOrder()->GetCompletedChannels(), 1u);
    // The value travels in the header's flags byte: 4 here, shown by notify 107 at once and again
    // by notify 108 at the end.
    orders.OnInstantBehavior(REPLACES, Header(53, 4, 20));
    // The completion above has stopped the cast. Beginning the same id again sets it running, so
    // instant 54 meets a running cast here and not a stopped one as in the last part of this test.
    orders.OnBehaviorBegin(REPLACES, Cast(20));
    orders.OnInstantBehavior(REPLACES, Header(54, 0, 20));
    orders.OnBehaviorComplete(REPLACES, Header(99, 0, 20));
    EXPECT_FALSE(orders.FindCastingOrder());
    const Lines lines = out.Take();
    EXPECT_EQ(lines.front(), "notify 107 (41 7 4)");
    // Counted from the end, because the second begin writes lines of its own in between.
    EXPECT_EQ(lines[lines.size() - 3], "notify 108 (41 7 4 1000)");
    EXPECT_EQ(lines[lines.size() - 2], "slot 2 idle");
    EXPECT_EQ(lines.back(), "notify 81 (0)");
    // Instant 54 after the order stopped running removes it at once.
    orders.OnBehaviorBegin(REPLACES, Cast(21));
    orders.OnBehaviorComplete(REPLACES, Header(99, 0, 21));
    out.Take();
    // The completion has already come, so there is no later message to wait for: the order writes
    // its closing lines and goes.
    orders.OnInstantBehavior(REPLACES, Header(54, 0, 21));
    EXPECT_EQ(out.Take(), (Lines{"notify 108 (41 7 0 1000)", "slot 2 idle", "notify 81 (0)"}));
}

// The flags byte is the server's: a cast run on track 0 whose flags name
// track 1 is still the one instant 54 ends, and the order on track 1 stays.
TEST_F(OrderTest, InstantFiftyFourEndsTheCastWhereverItsFlagsSayItRuns) {
    // The header names track 1 but the command flags do not, and the command flags decide: the
    // cast goes to track 0.
    orders.OnBehaviorBegin(REPLACES, CBytes(ORDER_KIND_SKILL, ORDER_BASE_FLAG_TRACK).U32(7).U8(2).U8(0).U32(FOE).U8(0).Make(50));
    ASSERT_TRUE(orders.GetActive(0));
    ASSERT_FALSE(orders.GetActive(1));
    orders.OnBehaviorComplete(REPLACES, Header(99, 0, 50));
    out.Take();
    // The cast has to be found by its id. Looking only on the track its header names would find
    // nothing and leave it in place.
    orders.OnInstantBehavior(REPLACES, Header(54, 0, 50));
    EXPECT_FALSE(orders.GetActive(0));
    EXPECT_FALSE(orders.FindCastingOrder());
    const Lines lines = out.Take();
    // Must be an assert, since front() on an empty list is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "notify 108 (41 7 0 1000)");
}

TEST_F(OrderTest, AnInterruptedCastRecoversForTheRestOfItsTimeline) {
    struct Case {
        uint32_t elapsed;
        bool firstEventFired;
        uint32_t recovery;  // 0: none
    };
    // The first event fires at 50 ms; a slow character delays it.
    host.animationSpeed = 0.04f;
    // At speed 0.04 the event at 50 ms moves to 50 / 0.04 = 1250 ms, later than any case waits, so
    // it never fires here. The recovery is the rest of the unscaled 1000 ms: 900 after 100 ms and
    // 40 after 960. After 961 ms the remaining 39 are too few, and after 1100 nothing is left.
    const Case cases[] = {{961, false, 0}, {960, false, 40}, {1100, false, 0}, {100, false, 900}};
    uint32_t id = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        orders.OnBehaviorBegin(REPLACES, Cast(++id));
        AdvanceMs(c.elapsed);
        out.Take();
        orders.OnBehaviorAbort(REPLACES, Header(99, 0, id));
        const COrder* recovery = orders.GetActive(1);
        // The cast is valid because recovery orders are what an aborted cast leaves on track 1.
        // Zero stands for no recovery.
        EXPECT_EQ(recovery ? static_cast<const CRecoveryOrder*>(recovery)->GetDuration() : 0u, c.recovery);
        orders.CancelAll();
    }
    // A server behaviour on track 1 that replaces the cast keeps track 1:
    // the cast leaves no recovery there.
    host.animationSpeed = 1.0f;
    orders.OnBehaviorBegin(REPLACES, Cast(++id));
    // The order being started already has a claim on track 1. A recovery placed there by the
    // ending cast would be overwritten or would displace it.
    orders.OnBehaviorBegin(REPLACES | TRACK1, Header(69, ORDER_BASE_FLAG_TRACK, 300));
    EXPECT_FALSE(orders.GetActive(0));
    ASSERT_TRUE(orders.GetActive(1));
    EXPECT_EQ(orders.GetActive(1)->GetKind(), 69);
    orders.CancelAll();
    // After the first event no recovery starts.
    orders.OnBehaviorBegin(REPLACES, Cast(++id));
    // At normal speed 60 ms is past the event at 50, which makes the difference to the cases
    // above.
    AdvanceMs(60);
    orders.OnBehaviorAbort(REPLACES, Header(99, 0, id));
    EXPECT_FALSE(orders.GetActive(1));
    // A recovery holds back the next local skill use.
    orders.SetControlled(true);
    host.slots[5] = &cast;
    orders.OnBehaviorBegin(REPLACES, Cast(++id));
    AdvanceMs(10);
    out.Take();
    orders.OnBehaviorAbort(REPLACES, Header(99, 0, id));
    // Stopped 10 ms into a timeline of 1000, so the recovery lasts 990. Its line comes before the
    // cast's own closing lines.
    EXPECT_EQ(out.Take(), (Lines{"timed command flags 0x24 [64 20] for 990 ms", "notify 102 (41 7)", "slot 2 idle",
                                 "notify 80 (0)"}));
    orders.RequestUseSkill(false, 5, FOE);
    EXPECT_FALSE(orders.GetActive(0));
    // The recovery on track 1 counts as casting although track 0 is empty; that is what refuses
    // the skill use.
    EXPECT_TRUE(orders.IsCasting(true));
}

TEST_F(OrderTest, ACastOfASkillWithoutTimelineStillEndsByTheServersMessages) {
    CharSkillDesc broken;
    broken.id = 8;
    broken.animationToken = 99;  // no animation data
    host.skills.Add(&broken);
    CLogCapture log;
    orders.OnBehaviorBegin(REPLACES, CBytes(99, 0).U32(8).U8(19).U8(0).U32(0).U8(0).Make(40));
    const std::vector<std::string> logged = log.Take();
    ASSERT_EQ(logged.size(), 1u);
    // The message prints the token in hex, so 99 appears as 63.
    EXPECT_NE(logged[0].find("could not find animation with token '63' variant '0' for skill '8'"),
              std::string::npos)
        << logged[0];
    // Without a timeline the phase is still taken from the update and passed on in notify 116,
    // with a duration of 0.
    orders.OnBehaviorBegin(REPLACES, CBytes(99, ORDER_BASE_FLAG_UPDATE).U8(3).U8(2).Make(40));
    orders.OnInstantBehavior(REPLACES, Header(54, 0, 40));
    // The ending depends on instant 54 and the completion alone, so a skill without data cannot
    // stay on its track.
    orders.OnBehaviorComplete(REPLACES, Header(99, 0, 40));
    EXPECT_FALSE(orders.FindCastingOrder());
    EXPECT_EQ(out.Take(), (Lines{"notify 104 (0 8 19 0 0)", "notify 116 (0 8 19 0 0)", "notify 116 (0 8 19 3 0)",
                                 "notify 108 (0 8 0 0)", "notify 81 (0)"}));
}

// ---- Timelines ----

TEST(CharSkillTimeline, RepeatSectionsActivationAndChargeStages) {
    struct Case {
        const char* what;
        // A reference, so the abilities must outlive the table; they are static for that reason.
        const CAbility& ability;
        // The end step is exclusive: 1 and 3 mean that steps 1 and 2 repeat, 200 + 300 = 500 ms.
        uint32_t repeat, first, end, activation, duration;
        bool timeline;
    };
    static const CAbility plain({{0, 0, 100}, {0, 0x10, 200}, {0, 0x20, 300}}, {}, {150, 450});
    static const CAbility marked({{0, 0, 100}, {0, 0x10, 200}, {0, 0x20, 300}, {0, 0, 400}}, {{0, 700}});
    static const CAbility early({{0, 0, 100}, {0, 0x10, 200}, {0, 0x20, 300}, {0, 0, 400}}, {{0, 200}});
    static const CAbility typeOne({{1, 0, 250}, {0, 0, 250}}, {{3, 10}, {4, 260}});
    static const CAbility unknown({{0, 0, 100}, {2, 0, 100}}, {});
    static const CAbility empty({}, {});
    // The activation values agree with taking the repeat time off once: 700 - 500 = 200 where an
    // event lies past the section's end at 600, otherwise the duration less 500, so 1000 - 500 =
    // 500 and 600 - 500 = 100. An unknown step type voids the whole timeline, while having no
    // steps is valid and gives zero times.
    const Case cases[] = {
        {"a 100, 200 (open), 300 (close) ms skill", plain, 500, 1, 3, 100, 600, true},
        {"a first event after the section's end", marked, 500, 1, 3, 200, 1000, true},
        {"a first event before it", early, 500, 1, 3, 500, 1000, true},
        {"type-1 steps, no section", typeOne, 0, CCharSkill::NONE, CCharSkill::NONE, 500, 500, true},
        {"an unknown step type", unknown, 0, CCharSkill::NONE, CCharSkill::NONE, 0, 0, false},
        {"no steps", empty, 0, CCharSkill::NONE, CCharSkill::NONE, 0, 0, true},
    };
    CharSkillDesc skill;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCharSkill timeline;
        timeline.InitFromData(skill, &c.ability.data, false);
        EXPECT_EQ(timeline.HasTimeline(), c.timeline);
        EXPECT_EQ(timeline.GetRepeatDuration(), c.repeat);
        EXPECT_EQ(timeline.GetRepeatFirstStep(), c.first);
        EXPECT_EQ(timeline.GetRepeatEndStep(), c.end);
        EXPECT_EQ(timeline.GetActivationTime(), c.activation);
        EXPECT_EQ(timeline.GetDuration(), c.duration);
    }
    CCharSkill timeline;
    timeline.InitFromData(skill, &plain.data, true);
    EXPECT_EQ(timeline.GetChargeStage(1), 450u);
    // There are two stages, 0 and 1; an index past the last gives NONE instead of reading beyond
    // the table.
    EXPECT_EQ(timeline.GetChargeStage(2), CCharSkill::NONE);
    // Step 2 starts after the first two steps, at 100 + 200.
    EXPECT_EQ(timeline.GetStepStart(2), 300u);
    EXPECT_TRUE(timeline.IsAlternate());

    // Events per step and the markers of the last release and type-3 events.
    timeline.InitFromData(skill, &typeOne.data, false);
    EXPECT_TRUE(timeline.HasType1Step());
    EXPECT_EQ(timeline.GetStepFirstEvent(0), 0u);
    // The event ranges are half open. Step 0 covers 0 to 250 ms and holds the event at 10, step 1
    // holds the one at 260, so the ranges are 0 to 1 and 1 to 2.
    EXPECT_EQ(timeline.GetStepEndEvent(0), 1u);
    EXPECT_EQ(timeline.GetStepEndEvent(1), 2u);
    EXPECT_EQ(timeline.GetActivationEvent(), 1u);
    EXPECT_EQ(timeline.GetActivationStep(), 1u);
    EXPECT_EQ(timeline.GetLastType3Event(), 0u);
    EXPECT_EQ(timeline.GetLastType3Step(), 1u);
}

// ---- Meters ----

TEST(CharMeter, ValueMaximumAndRateTables) {
    struct Case {
        const char* what;
        // A value of -1 marks the cases that only change the maximum.
        float max0, value0, newMax, value, current;
        bool accepted;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a lower maximum keeps the fill", 100, 30, 50, -1, 15, true},
        {"from maximum 0 the value is 0", 0, 0, 50, -1, 0, true},
        {"to maximum 0", 100, 30, 0, -1, 0, true},
        {"a value within", 100, 0, 100, 40, 40, true},
        {"a value above the maximum is clamped", 100, 0, 100, 140, 100, true},
        {"a negative value is clamped", 100, 50, 100, -5, 0, true},
        {"a value with maximum 0", 0, 0, 0, 5, 0, true},
        {"a value that is not finite is dropped", 100, 20, 100, inf, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCharMeter meter;
        meter.m_valueMax = c.max0;
        meter.current = c.value0;
        EXPECT_TRUE(CharMeterSetMax(meter, c.newMax));
        // The marker is matched with a small range instead of float equality. The real negative
        // case, -5, lies outside it and goes on to be clamped.
        if (c.value >= -1.5f && c.value <= -0.5f) {
            // The meter keeps its fraction: 30 of 100 becomes 15 of 50. A maximum of 0 on either
            // side gives 0 and avoids a division by zero.
            EXPECT_FLOAT_EQ(meter.current, c.current);
            continue;
        }
        // Out of range counts as accepted, since the value is clamped; only a value that is not
        // finite is refused, and then the old one stays.
        EXPECT_EQ(CharMeterSetValue(meter, c.value), c.accepted);
        EXPECT_FLOAT_EQ(meter.current, c.current);
    }
    CCharMeter meter;
    // A bad maximum or rate is refused and must not reach the meter, which is used for the sums
    // below.
    EXPECT_FALSE(CharMeterSetMax(meter, -1.0f));
    EXPECT_FALSE(CharMeterSetRate(meter, std::nanf("")));
    ASSERT_TRUE(CharMeterSetMax(meter, 100.0f));
    ASSERT_TRUE(CharMeterSetRate(meter, 10.0f));
    CharMeterAdvance(meter, 1000);
    // The first call has no earlier time to measure from, so it only sets the starting point.
    EXPECT_EQ(meter.current, 0.0f);
    CharMeterAdvance(meter, 3000);
    // 2000 ms have passed at a rate of 10 per second, which gives 20.
    EXPECT_FLOAT_EQ(meter.current, 20.0f);
    CharMeterAdvance(meter, 30000);
    // Another 27 seconds would add 270; the maximum stops it at 100.
    EXPECT_FLOAT_EQ(meter.current, 100.0f);
    CharMeterAdd(meter, -250.0f);
    EXPECT_EQ(meter.current, 0.0f);
}

}  // namespace

namespace {

TEST(CharPlayerHelpers, InteractionsByKindAndTheModeValue) {
    chartest::CWorldScope world;
    CAgent* station = chartest::CreateKeyframed(7001, 200);
    ASSERT_TRUE(station);
    CInteractionAgents interactions;
    // Kind 4 opened without an agent: open, but no agent to hand out.
    interactions.SetInteractionAgent(4, nullptr);
    // Whether a kind is open is kept apart from its agent, so a null agent still counts as open.
    EXPECT_TRUE(interactions.HasInteractionAgent(4));
    EXPECT_EQ(interactions.GetInteractionAgent(4), nullptr);
    interactions.SetInteractionAgent(4, station);
    EXPECT_EQ(interactions.GetInteractionAgent(4), station);
    // An agent that left the world is no longer handed out.
    chartest::Remove(7001);
    chartest::Collect();
    // The agent is looked up again on each call, so the test's own station pointer must not be
    // used from here on.
    EXPECT_EQ(interactions.GetInteractionAgent(4), nullptr);
    interactions.ClearInteractionAgent(4);
    EXPECT_FALSE(interactions.HasInteractionAgent(4));
    // Kind 5 was never opened; this shows that the kinds are kept apart.
    EXPECT_FALSE(interactions.HasInteractionAgent(5));

    CPlayerModeValue mode;
    // Unset, it answers 2, so the value alone does not tell whether one was set; IsSet has to be
    // asked.
    EXPECT_EQ(mode.Get(), 2u);
    EXPECT_FALSE(mode.IsSet());
    mode.Set(0);
    // Setting 0 counts as set, so zero must not be taken as a mark for no value.
    EXPECT_TRUE(mode.IsSet());
}

}  // namespace
