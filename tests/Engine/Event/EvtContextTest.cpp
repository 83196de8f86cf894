/*
 * Runs event contexts frame by frame on the test's own thread, under a clock that moves only as
 * the test says. Most handlers append a short text to s_trace, and a test compares the whole
 * trace, which checks order and absence together. The fixture's context has already run its
 * creation frame when a test begins. Running a second context makes that one current, so such a
 * test destroys it and puts the fixture's back. The frame rate tests at the end need no context
 * and work on the clock alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "tests/Engine/Event/EvtTestSupport.h"
#include "tests/Support/TestMallocCount.h"

namespace {

std::vector<std::string> s_trace;

void Trace(const std::string& what) { s_trace.push_back(what); }

// Each letter makes a separate function, so each can be registered and removed as a handler of its
// own. The trace holds the letter and the event id: 'a' called for event 25 gives "a25".
template <char NAME>
void Named(EvtArgs& args, const void*) {
    Trace(std::string(1, NAME) + std::to_string(args.id));
}

class EvtContextTest : public testing::Test {
protected:
    void SetUp() override {
        EvtTestStartup();
        // Cleared before the first frame, so that "create" is the first entry a test finds.
        s_trace.clear();
        m_context = EvtContextCreate(0, 0, &OnCreate, 0, nullptr, nullptr, nullptr);
        // The first frame dispatches the creation event.
        ASSERT_TRUE(EvtTestRunFrame(m_context));
    }
    void TearDown() override {
        // The context is null here when a quitting frame has already ended it.
        if (m_context)
            PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
    }
    // Runs a frame; the context is gone once it returns false.
    bool Frame(uint32_t advanceMs = 16) {
        const bool more = EvtTestRunFrame(m_context, advanceMs);
        // Forgets the pointer, so that TearDown does not destroy the context a second time.
        if (!more)
            m_context = nullptr;
        return more;
    }
    void Post(unsigned id, uint32_t bytes = 0, const void* data = nullptr) {
        EXPECT_TRUE(EvtContextGetQueue(m_context)->PostSimple(id, bytes, data));
    }
    void PostNet(uint32_t subType) {
        const uint32_t word = 0;
        EXPECT_TRUE(EvtPostNetEvent(m_context, 1, subType, &word, sizeof word));
    }
    static void OnCreate(EvtArgs&, const void*) { Trace("create"); }

    // Members are built before SetUp runs, so the context is created under this clock, at 1000 ms.
    CEvtTestClock m_clock{1000};
    EvtContext* m_context = nullptr;
};

TEST_F(EvtContextTest, TheFirstFrameOnlyStartsTheContext) {
    EXPECT_EQ(s_trace, std::vector<std::string>({"create"}));
    EXPECT_TRUE(EvtContextGetFlags(m_context) & EVT_CONTEXT_STARTED);
    EXPECT_EQ(EvtContextGet(), m_context);
    EXPECT_FALSE(EvtContextIsCapture());
    // The creation event set the thread's clock pair.
    EXPECT_EQ(TimeEventGetTimeMs(), EvtGetTimeMs());
    EXPECT_NE(TimeEventGetRealTime(), 0u);
}

TEST_F(EvtContextTest, CreationCarriesTheCreatorsBytes) {
    // Static because the handler is a plain function pointer: a lambda that captured locals would
    // not convert to one. Other tests here keep their results in statics for the same reason.
    static uint32_t s_extra;
    static uint32_t s_bytes;
    const EvtHandler onCreate = [](EvtArgs& args, const void* data) {
        EventCreate create;
        memcpy(&create, data, sizeof create);
        s_bytes = args.bytes;
        memcpy(&s_extra, static_cast<const uint8_t*>(data) + sizeof create, sizeof s_extra);
        EXPECT_EQ(create.extraBytes, sizeof s_extra);
    };
    const uint32_t extra = 0xC0FFEE;
    EvtContext* other = EvtContextCreate(0, 7, onCreate, sizeof extra, &extra, nullptr, nullptr);
    EXPECT_TRUE(EvtTestRunFrame(other));
    // The creator's bytes follow directly behind the EventCreate head, and the event's size counts
    // both.
    EXPECT_EQ(s_bytes, sizeof(EventCreate) + sizeof extra);
    EXPECT_EQ(s_extra, extra);
    EXPECT_EQ(EvtGetMapId(), 7u);
    PropContextDestroy(EvtContextGetPropContext(other));
    // The other context was current, as its map id 7 showed; the fixture's has to be back before
    // TearDown.
    PropContextSet(EvtContextGetPropContext(m_context));
}

TEST_F(EvtContextTest, HandlersRunByPriorityThenInRegistrationOrder) {
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'a'>, 0);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'b'>, 1);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'c'>, 0);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'d'>, -1);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'e'>, 1);
    s_trace.clear();
    Post(EVENT_KEY_DOWN);
    Frame();
    // Higher priorities come first, and equal ones keep the order of registration: b and e at 1, a
    // and c at 0, d at -1.
    EXPECT_EQ(s_trace, std::vector<std::string>({"b25", "e25", "a25", "c25", "d25"}));
}

void Stopper(EvtArgs& args, const void*) {
    Trace("stop");
    *args.stop = 1;
}

TEST_F(EvtContextTest, AHandlerThatStopsHidesTheEventFromLaterOnes) {
    EvtRegisterHandler(EVENT_KEY_DOWN, &Stopper, 0);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'a'>, 0);
    EvtRegisterHandler(EVENT_KEY_UP, &Named<'a'>, 0);
    s_trace.clear();
    Post(EVENT_KEY_DOWN);
    Post(EVENT_KEY_UP);
    Frame();
    // The stop holds for the one event being dispatched: "a" misses the key-down but still gets
    // the key-up queued behind it.
    EXPECT_EQ(s_trace, std::vector<std::string>({"stop", "a26"}));
}

void SelfRemover(EvtArgs& args, const void*) {
    Trace("u");
    EvtUnregisterHandler(args.id, &SelfRemover);
}

// The first time: registers one handler above itself and one beside it.
void Rearranger(EvtArgs& args, const void*) {
    // Static, so that the call for the second event only traces and does not register the two
    // handlers again.
    static bool s_done = false;
    Trace("r");
    if (s_done)
        return;
    s_done = true;
    EvtRegisterHandler(args.id, &Named<'x'>, 5);
    EvtRegisterHandler(args.id, &Named<'y'>, 0);
}

TEST_F(EvtContextTest, HandlersMayChangeTheListWhileTheyRun) {
    EvtRegisterHandler(EVENT_CHAR, &SelfRemover, 1);
    EvtRegisterHandler(EVENT_CHAR, &Rearranger, 0);
    EvtRegisterHandler(EVENT_CHAR, &Named<'b'>, 0);
    s_trace.clear();
    Post(EVENT_CHAR);
    Post(EVENT_CHAR);
    Frame();
    // The handler that left is gone from the second event on; the new one
    // above the running handler waits for the next event, and the one of
    // equal priority joins this dispatch at its end.
    EXPECT_EQ(s_trace, std::vector<std::string>({"u", "r", "b3", "y3", "x3", "r", "b3", "y3"}));
}

TEST_F(EvtContextTest, UnregisteringIgnoresHandlersThatAreNotThere) {
    EvtRegisterHandler(EVENT_CHAR, &Named<'a'>, 0);
    EvtRegisterHandler(EVENT_CHAR, &Named<'a'>, 0);
    EvtUnregisterHandler(EVENT_CHAR, &Named<'b'>);
    EvtUnregisterHandler(EVENT_CHAR, &Named<'a'>);
    s_trace.clear();
    Post(EVENT_CHAR);
    Frame();
    // "a" was registered twice and removed once, so one entry is left. Removing "b", which was not
    // there, changed nothing.
    EXPECT_EQ(s_trace, std::vector<std::string>({"a3"}));
}

void Decliner(EvtArgs& args, const void* data) {
    EventNet net;
    memcpy(&net, data, sizeof net);
    Trace("d" + std::to_string(net.subType));
    *args.decline = 1;
}

void NetSeer(EvtArgs&, const void* data) {
    EventNet net;
    memcpy(&net, data, sizeof net);
    Trace("s" + std::to_string(net.subType));
}

TEST_F(EvtContextTest, ADeclinedNetworkSubTypeIsNotDeliveredAgain) {
    EvtRegisterHandler(EVENT_NET, &Decliner, 1);
    EvtRegisterHandler(EVENT_NET, &NetSeer, 0);
    s_trace.clear();
    for (uint32_t subType : {7u, 7u, 8u, 600u, 600u})
        PostNet(subType);
    // The decline counts for one handler and one sub-type. After the first 7 the decliner is
    // passed over for the second, which the other handler still sees; 8 is new to it and arrives.
    Frame();
    // Sub-types from 512 up cannot be declined.
    EXPECT_EQ(s_trace, std::vector<std::string>({"d7", "s7", "s7", "d8", "s8", "d600", "s600", "d600", "s600"}));
}

TEST_F(EvtContextTest, FrameStepsAreCappedAndThePaidBackDebtIsBounded) {
    static std::vector<uint32_t> s_steps;
    s_steps.clear();
    EvtRegisterHandler(EVENT_TICK, [](EvtArgs&, const void* data) {
        EventFrame frame;
        memcpy(&frame, data, sizeof frame);
        s_steps.push_back(frame.elapsedMs);
    }, 0);

    // A step is at most 500 ms, and the rest is owed. The 3000 ms frame leaves 2500; five frames
    // of 16 ms each take 484 more to reach 500, 2420 in all, and the next gives 16 + 80 = 96.
    // Later 600 leaves 100, which the 10 ms frame pays as 110.
    struct Case {
        uint32_t advanceMs;
        uint32_t expectedStep;
    };
    // A non-interactive context owes everything above the cap.
    const Case cases[] = {
        {16, 16},   {3000, 500}, {16, 500}, {16, 500}, {16, 500}, {16, 500},
        {16, 500},  {16, 96},    {0, 0},    {600, 500}, {10, 110},
    };
    for (const Case& c : cases)
        Frame(c.advanceMs);
    // A clock that goes backwards: no step and no debt.
    Frame(static_cast<uint32_t>(-50));
    // The step is measured from the clock as it stood after going back, so this is a plain 20 and
    // the lost 50 ms are not made up.
    Frame(20);
    std::vector<uint32_t> expected;
    for (const Case& c : cases)
        expected.push_back(c.expectedStep);
    expected.push_back(0);
    expected.push_back(20);
    EXPECT_EQ(s_steps, expected);
}

TEST_F(EvtContextTest, AnInteractiveContextOwesAtMostOneCapAfterAStall) {
    static std::vector<uint32_t> s_steps;
    s_steps.clear();
    // The tick handler is registered inside the creation handler, while the new context is
    // current; registering it out here would put it on the fixture's context.
    EvtContext* interactive = EvtContextCreate(EVT_CONTEXT_INTERACTIVE, 0, [](EvtArgs&, const void*) {
        EvtRegisterHandler(EVENT_TICK, [](EvtArgs&, const void* data) {
            EventFrame frame;
            memcpy(&frame, data, sizeof frame);
            s_steps.push_back(frame.elapsedMs);
        }, 0);
    }, 0, nullptr, nullptr, nullptr);
    EvtTestRunFrame(interactive);
    for (uint32_t advance : {3000u, 16u, 16u, 16u, 16u})
        EvtTestRunFrame(interactive, advance);
    // 2500 ms were cut; 500 of them are owed and paid back 484 + 16.
    EXPECT_EQ(s_steps, std::vector<uint32_t>({500, 500, 32, 16, 16}));
    PropContextDestroy(EvtContextGetPropContext(interactive));
    PropContextSet(EvtContextGetPropContext(m_context));
}

void PostBack(EvtArgs& args, const void*) {
    Trace("p" + std::to_string(args.id));
    // Only the key-down posts. The key-up comes back to this same handler, and posting for it as
    // well would go on in each later frame.
    if (args.id == EVENT_KEY_DOWN) {
        EXPECT_TRUE(EvtContextGetQueue(EvtContextGet())->PostSimple(EVENT_KEY_UP, 0, nullptr));
    }
}

TEST_F(EvtContextTest, EachFrameHandlesExactlyWhatWasQueuedAtItsStart) {
    EvtRegisterHandler(EVENT_FRAME_BEGIN, &Named<'f'>, 0);
    EvtRegisterHandler(EVENT_TICK, &Named<'t'>, 0);
    EvtRegisterHandler(EVENT_KEY_DOWN, &PostBack, 0);
    EvtRegisterHandler(EVENT_KEY_UP, &PostBack, 0);
    s_trace.clear();
    Post(EVENT_KEY_DOWN);
    Frame();
    Frame();
    // The key-up posted during the first frame waits for the second, although the first had not
    // yet reached its tick.
    EXPECT_EQ(s_trace, std::vector<std::string>({"f1", "p25", "t2", "f1", "p26", "t2"}));
}

void QuitPoster(EvtArgs&, const void*) { EvtPostQuitEvent(); }

TEST_F(EvtContextTest, AQueuedQuitEndsTheContextAfterItsFrame) {
    EvtRegisterHandler(EVENT_KEY_DOWN, &QuitPoster, 0);
    EvtRegisterHandler(EVENT_QUIT, &Named<'q'>, 0);
    EvtRegisterHandler(EVENT_KEY_UP, &Named<'u'>, 0);
    EvtRegisterHandler(EVENT_TICK, &Named<'t'>, 0);
    s_trace.clear();
    EvtQueue* queue = EvtContextGetQueue(m_context);
    Post(EVENT_KEY_DOWN);
    // The quit was posted during this frame, so it is still waiting in the queue and the frame
    // ends normally with its tick.
    EXPECT_TRUE(Frame());
    // The quit is the last record the queue takes: later posts are refused.
    EXPECT_FALSE(queue->PostSimple(EVENT_KEY_UP, 0, nullptr));
    // This frame takes the quit, runs its handler and ends the context, which is why it returns
    // false.
    EXPECT_FALSE(Frame());
    // The tick of the quitting frame is skipped.
    EXPECT_EQ(s_trace, std::vector<std::string>({"t2", "q7"}));
    EXPECT_EQ(PropContextGet(), nullptr);
}

// Timer handlers share the signature of event handlers but get id 0 and no stop flag, so one timer
// cannot hold back another. The trace shows the parameter given when the timer was added.
template <char NAME>
void TimerNamed(EvtArgs& args, const void* data) {
    EventTimer timer;
    memcpy(&timer, data, sizeof timer);
    EXPECT_EQ(args.id, 0u);
    EXPECT_EQ(args.stop, nullptr);
    Trace(std::string(1, NAME) + std::to_string(timer.param));
}

TEST_F(EvtContextTest, TimersFireInDueOrderAcrossTheClockWrap) {
    // Five seconds before the millisecond clock wraps.
    EvtContext* wrapping;
    {
        CEvtTestClock::Set(0xFFFFFFFFu - 5000);
        wrapping = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {
            // Added out of due order, and with the wrap about 5 s away: the 4 s timer is due
            // before it, the 6 s and 7 s timers after it. Comparing the raw clock values would
            // take the wrapped, small due times for the earliest.
            EvtAddTimer(&TimerNamed<'a'>, 3, 7.0f);
            EvtAddTimer(&TimerNamed<'a'>, 1, 4.0f);
            EvtAddTimer(&TimerNamed<'a'>, 2, 6.0f);
        }, 0, nullptr, nullptr, nullptr);
        EvtTestRunFrame(wrapping);
    }
    s_trace.clear();
    for (int i = 0; i < 4; ++i)
        EvtTestRunFrame(wrapping, 2000);
    EXPECT_EQ(s_trace, std::vector<std::string>({"a1", "a2", "a3"}));
    PropContextDestroy(EvtContextGetPropContext(wrapping));
    PropContextSet(EvtContextGetPropContext(m_context));
}

void AddZeroTimer(EvtArgs& args, const void*) {
    Trace("add" + std::to_string(args.id));
    EvtAddTimer(&TimerNamed<'z'>, args.id, 0.0f);
}

TEST_F(EvtContextTest, AZeroTimerFiresAtTheNextTimerRun) {
    // Timers run at the start of the tick, after the queued events and before the tick handlers.
    // Both traces follow from that place.
    EvtRegisterHandler(EVENT_KEY_DOWN, &AddZeroTimer, 0);
    EvtRegisterHandler(EVENT_TICK, &Named<'t'>, 0);
    Post(EVENT_KEY_DOWN);
    Frame();
    // Added by a queued event: fires before this frame's tick handlers.
    EXPECT_EQ(s_trace, std::vector<std::string>({"create", "add25", "z25", "t2"}));
    EvtUnregisterHandler(EVENT_TICK, &Named<'t'>);
    EvtRegisterHandler(EVENT_TICK, &AddZeroTimer, 0);
    s_trace.clear();
    Frame();
    Frame();
    // Added by a tick handler: fires in the next frame's tick.
    EXPECT_EQ(s_trace, std::vector<std::string>({"add2", "z2", "add2"}));
}

TEST_F(EvtContextTest, TimerDelaysAreTruncatedAndStallsAreCaughtUpAtOnce) {
    static float s_elapsed;
    const EvtHandler measure = [](EvtArgs&, const void* data) {
        EventTimer timer;
        memcpy(&timer, data, sizeof timer);
        s_elapsed = timer.elapsed;
        Trace("m" + std::to_string(timer.param));
    };
    Frame();
    s_trace.clear();
    // 1.5 ms is cut to 1 ms: the timer does not fire in the frame without advance, but does after
    // one millisecond. Rounded up to 2 it would still be waiting.
    EvtAddTimer(measure, 1, 0.0015f);
    Frame(0);
    EXPECT_TRUE(s_trace.empty());
    Frame(1);
    EXPECT_EQ(s_trace, std::vector<std::string>({"m1"}));
    EXPECT_FLOAT_EQ(s_elapsed, 0.001f);

    // The clock is not capped: after a 3 s stall a 2 s timer fires at once,
    // although the frame reports only 500 ms.
    EvtAddTimer(measure, 2, 2.0f);
    Frame(3000);
    EXPECT_EQ(s_trace, std::vector<std::string>({"m1", "m2"}));
    // The handler is told the time that really passed, 3 s, and neither the 2 s asked for nor the
    // capped step.
    EXPECT_FLOAT_EQ(s_elapsed, 3.0f);
}

TEST_F(EvtContextTest, RemovingATimerTakesOneOfItsTwins) {
    EvtAddTimer(&TimerNamed<'r'>, 5, 0.01f);
    EvtAddTimer(&TimerNamed<'r'>, 5, 0.01f);
    EvtAddTimer(&TimerNamed<'r'>, 6, 0.01f);
    // Handler and parameter together choose the timer. One of the two twins goes; the call with 9
    // matches none and changes nothing.
    EvtRemoveTimer(&TimerNamed<'r'>, 5);
    EvtRemoveTimer(&TimerNamed<'r'>, 9);
    s_trace.clear();
    Frame(20);
    // The timers left are due at the same moment, so the test does not rely on their order.
    std::sort(s_trace.begin(), s_trace.end());
    EXPECT_EQ(s_trace, std::vector<std::string>({"r5", "r6"}));
}

TEST_F(EvtContextTest, BreadcrumbsAreSeparatedByTildesOnly) {
    EvtAppendEventsString(u"Map", u"a~b");
    EvtAppendEventsString(nullptr, u"plain");
    EvtAppendEventsString(u"", u"x");
    EvtAppendEventsStringF(u"n=%d~", 5);
    // A tilde ends each entry, so one inside the text is turned into ">", also when it comes from
    // the format string. Without a category, null or empty, the text stands alone with no
    // brackets.
    EXPECT_EQ(std::u16string(EvtGetEventsString()), u"Map(a>b)~plain~x~n=5>");
}

TEST_F(EvtContextTest, TheInputLayerPumpsInteractiveFramesAndSeesEveryEventFirst) {
    static const EvtInputProcs procs = {
        [](EvtContext*) { Trace("pump"); },
        [](EvtContext*, unsigned id, uint32_t, const void*) { Trace("mirror" + std::to_string(id)); },
    };
    EvtSetInputProcs(&procs);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'k'>, 0);
    s_trace.clear();
    Post(EVENT_KEY_DOWN);
    Frame();
    // Not interactive: no pump, but the mirror sees events 1, 25 and 2.
    EXPECT_EQ(s_trace, std::vector<std::string>({"mirror1", "mirror25", "k25", "mirror2"}));

    // There is no creation handler, yet the creation event is still dispatched: the mirror sees it
    // as event 5, after the pump.
    EvtContext* interactive = EvtContextCreate(EVT_CONTEXT_INTERACTIVE, 0, nullptr, 0, nullptr, nullptr, nullptr);
    s_trace.clear();
    EvtTestRunFrame(interactive);
    EXPECT_EQ(s_trace, std::vector<std::string>({"pump", "mirror5"}));
    EvtSetInputProcs(nullptr);
    PropContextDestroy(EvtContextGetPropContext(interactive));
    PropContextSet(EvtContextGetPropContext(m_context));
}

TEST_F(EvtContextTest, DispatchAllocatesNothing) {
    if (!TestMallocCountAvailable())
        GTEST_SKIP() << "the sanitizer owns the heap functions";
    EvtRegisterHandler(EVENT_KEY_DOWN, &Stopper, -1);
    EvtRegisterHandler(EVENT_KEY_DOWN, &Named<'a'>, 0);
    EvtRegisterHandler(EVENT_NET, &Decliner, 0);
    // Warm-up: these rounds let the queue get its chunks and make the decline of sub-type 3 happen
    // before counting starts.
    for (int i = 0; i < 4; ++i) {
        Post(EVENT_KEY_DOWN);
        PostNet(3);
        Frame();
    }
    s_trace.clear();
    // The trace must not allocate either. The counted rounds add two entries each, 200 in all, and
    // texts as short as "a25" and "stop" fit inside the string object.
    s_trace.reserve(1000);
    // Posts reuse the spare chunk; frames and dispatches allocate nothing.
    const uint64_t before = TestMallocCount();
    for (int i = 0; i < 100; ++i) {
        Post(EVENT_KEY_DOWN);
        PostNet(3);
        Frame();
    }
    EXPECT_EQ(TestMallocCount() - before, 0u);
    // The count does see the memory API.
    MemFree(MemAlloc(1, 8, 0, false, __FILE__, __LINE__, MemCategoryGetEvent()), __FILE__, __LINE__);
    EXPECT_EQ(TestMallocCount() - before, 1u);
}

TEST(EvtFrameRate, ThePeriodIsTheWholeMillisecondsOfOneFrame) {
    const struct {
        unsigned fps;
        // The division 1000 / fps drops the remainder: 3 gives 333, and 2000 gives 0, the same as
        // no limit. A rate of 0 gives 0 as well.
        uint32_t periodMs;
    } cases[] = {{0, 0}, {40, 25}, {3, 333}, {60, 16}, {1000, 1}, {2000, 0}};
    for (const auto& c : cases) {
        EvtSetFrameRate(c.fps);
        EXPECT_EQ(EvtGetFrameRate(), c.fps);
        EXPECT_EQ(EvtGetFramePeriodMs(), c.periodMs) << c.fps;
    }
    EvtSetFrameRate(0);
}

// The rest of the period is one sleep to the deadline: nothing spins.
TEST(EvtFrameRate, TheWaitSleepsToTheDeadline) {
    for (uint32_t periodMs : {25u, 333u, 2u, 1u}) {
        CEvtTestClock clock(0xFFFFFFF0u);  // across the wrap
        const uint32_t start = CEvtTestClock::Ms();
        // A third of the period is used up before the wait: of 25 ms 8 are gone and 17 remain, of
        // 333 ms 111 and 222, while a period of 1 ms remains whole.
        CEvtTestClock::Advance(periodMs / 3);  // the frame's own work
        // Tells the test clock the moment that must not be slept past; s_overslept reports if it
        // was.
        CEvtTestClock::s_deadline = start + periodMs;
        EvtWaitFramePeriod(start, periodMs);
        // The unsigned difference stays right over the wrap, which lies 16 ms after the start and
        // is crossed by the 25 and 333 ms periods.
        EXPECT_EQ(CEvtTestClock::Ms() - start, periodMs);
        EXPECT_FALSE(CEvtTestClock::s_overslept);
        EXPECT_EQ(CEvtTestClock::s_sleeps.load(), 1u) << periodMs;
        CEvtTestClock::s_deadline = 0;
    }
    // A frame that overran its period does not wait.
    CEvtTestClock clock(100);
    CEvtTestClock::Advance(30);
    EvtWaitFramePeriod(100, 25);
    EXPECT_EQ(CEvtTestClock::s_sleeps.load(), 0u);
}

// A frame waiter (a window waiting for its events) has the whole rest of the
// period in one wait: nothing sleeps or spins beside it.
TEST(EvtFrameRate, AFrameWaiterHasTheRestOfThePeriodAndNothingSpins) {
    static std::vector<uint32_t> waits;
    waits.clear();
    CEvtTestClock clock(1000);
    EvtSetFrameWaiter([](uint32_t ms) { waits.push_back(ms); });
    CEvtTestClock::Advance(10);
    EvtWaitFramePeriod(1000, 25);
    CEvtTestClock::Advance(30);  // a frame that overran its period
    EvtWaitFramePeriod(1010, 25);
    EvtSetFrameWaiter(nullptr);
    // The first call has 25 - 10 = 15 ms left. In the second 30 ms have passed since 1010, more
    // than the period, so the waiter is not called at all.
    EXPECT_EQ(waits, std::vector<uint32_t>{15});
    EXPECT_EQ(CEvtTestClock::s_sleeps.load(), 0u);
}

}  // namespace
