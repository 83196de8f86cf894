/*
 * Runs the client context on its own thread while the test thread, and in one test four more, post
 * to it, and checks how the loop ends. StartClient creates the context and waits until OnCreate
 * has published its pointer; FinishClient waits for the end and checks the order of the last
 * steps. The event handlers and hooks report through s_state, which points to the running test's
 * ClientState. Time moves only when a frame sleeps, so step lengths are exact however the threads
 * are scheduled.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "tests/Engine/Event/EvtTestSupport.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr unsigned PRODUCERS = 4;
constexpr uint32_t POSTS = 2000;

// A frame clock whose sleeps move it forward and give the processor away.
struct YieldingClock {
    // Atomic because the client thread moves it in Sleep while other threads may read it.
    static inline std::atomic<uint32_t> s_ms{0};
    static uint32_t GetMs() { return s_ms; }
    // A file time counts in units of 100 ns, 10000 to the millisecond.
    static FileTime GetRealTime() { return TIME_FILETIME_2001 + uint64_t{s_ms} * 10000; }
    static void Sleep(uint32_t ms) {
        s_ms += ms;
        std::this_thread::yield();
    }
    static void Install(uint32_t startMs) {
        s_ms = startMs;
        static constexpr EvtFrameClock clock = {&GetMs, &GetRealTime, &Sleep};
        EvtSetFrameClock(&clock);
    }
};

// Shared between the client thread and the test. Atomic members may be read while the client runs.
// The plain ones are written by its handlers and read by the test only after FinishClient;
// holdQuit goes the other way and has to be set before StartClient.
struct ClientState {
    std::atomic<EvtContext*> context{nullptr};
    std::atomic<bool> startedOnClientThread{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> exitedAfterDestroy{false};
    // The number expected next from each producer.
    uint32_t next[PRODUCERS] = {};
    uint32_t received = 0;
    bool ordered = true;
    bool stepsMatchPeriod = true;
    std::atomic<unsigned> ticks{0};
    unsigned quits = 0;
    // The quit handler waits for the test's word while holdQuit is set.
    bool holdQuit = false;
    std::atomic<bool> inQuit{false};
    std::atomic<bool> releaseQuit{false};
};
ClientState* s_state = nullptr;

// The payload behind the EventNet head is {producer, number}. Order is checked for each producer
// alone, since posts of different threads may mix freely: {2, 0} is right while next[2] is 0,
// whatever the others have sent. The copies avoid reading the data through a pointer that may not
// be aligned.
void OnNet(EvtArgs&, const void* data) {
    EventNet net;
    uint32_t sequence[2];
    memcpy(&net, data, sizeof net);
    memcpy(sequence, static_cast<const uint8_t*>(data) + sizeof net, sizeof sequence);
    s_state->ordered = s_state->ordered && net.subType == 600 && sequence[1] == s_state->next[sequence[0]];
    s_state->next[sequence[0]] = sequence[1] + 1;
    ++s_state->received;
}

void OnTick(EvtArgs&, const void* data) {
    EventFrame frame;
    memcpy(&frame, data, sizeof frame);
    // Every frame after the first waits out exactly one period.
    if (s_state->ticks++ && frame.elapsedMs != EvtGetFramePeriodMs())
        s_state->stepsMatchPeriod = false;
}

// Counts the quit and, if asked, holds the client thread inside the handler. The wait returns as
// soon as releaseQuit is true, even if that was set before the wait began.
void OnQuit(EvtArgs&, const void*) {
    ++s_state->quits;
    if (!s_state->holdQuit)
        return;
    s_state->inQuit = true;
    s_state->inQuit.notify_all();
    s_state->releaseQuit.wait(false);
}

void OnCreate(EvtArgs&, const void*) {
    EvtRegisterHandler(EVENT_NET, &OnNet, 0);
    EvtRegisterHandler(EVENT_TICK, &OnTick, 0);
    EvtRegisterHandler(EVENT_QUIT, &OnQuit, 0);
    // Stored last: a thread that sees the pointer can post at once and finds the handlers
    // registered.
    s_state->context = EvtContextGet();
}

void OnStart() {
    s_state->startedOnClientThread = std::u16string(ThreadGetName(ThreadGetCurrentId())) == u"ClientContextThreadProc";
}

void OnDestroy(EvtContext*) { s_state->destroyed = true; }

// Copies the flag OnDestroy sets, so it records whether the context was already gone when the exit
// hook ran.
void OnExit() { s_state->exitedAfterDestroy = s_state->destroyed.load(); }

EvtContext* StartClient(ClientState& state) {
    EvtTestStartup();
    // Has to be set before the context is created, as the hooks and handlers use it from the
    // client thread.
    s_state = &state;
    YieldingClock::Install(0xFFFFF000u);  // the clock wraps while it runs
    // 40 frames a second make a period of 25 ms. The clock starts 4096 ms before its wrap, so
    // about 164 frames lead up to it.
    EvtSetFrameRate(40);
    EvtSetDestroyHook(&OnDestroy);
    EvtCreateClientContext(&OnCreate, 0, nullptr, &OnStart, &OnExit);
    CHILD_CHECK(EvtClientThreadExists());
    CHILD_CHECK(TestWaitUntil([&] { return state.context.load() != nullptr; }));
    return state.context;
}

// Call it once a quit is under way, or the first wait does not return. Only after the second wait
// has seen the thread end are the plain members of the state free to read.
void FinishClient(ClientState& state) {
    // The context's end releases the main thread.
    PlatformWaitExit();
    EvtWaitClientThread();
    CHILD_CHECK(!EvtClientThreadExists());
    CHILD_CHECK(state.startedOnClientThread);
    CHILD_CHECK(state.destroyed);
    CHILD_CHECK(state.exitedAfterDestroy);
}

}  // namespace

TEST(EvtClientThread, RunsFramesWhileOtherThreadsPostUntilAQueuedQuit) {
    // All producers are joined before the quit is queued, so their 4 * 2000 = 8000 posts lie ahead
    // of it and have to be delivered. The post after it is refused, because the quit closes the
    // queue.
    EXPECT_CHILD_SUCCEEDS({
        ClientState state;
        EvtContext* context = StartClient(state);
        // Frames are already running when the producers start, so the posts
        // and the quit cannot all land in the first frame's take.
        CHILD_CHECK(TestWaitUntil([&] { return state.ticks.load() > 1; }));
        std::vector<std::thread> producers;
        for (uint32_t p = 0; p < PRODUCERS; ++p) {
            // The loop variable is captured by value, as it changes while the threads run.
            producers.emplace_back([context, p] {
                for (uint32_t n = 0; n < POSTS; ++n) {
                    const uint32_t sequence[2] = {p, n};
                    CHILD_CHECK(EvtPostNetEvent(context, 1, 600, sequence, sizeof sequence));
                }
            });
        }
        for (std::thread& producer : producers)
            producer.join();
        CHILD_CHECK(EvtContextGetQueue(context)->PostSimple(EVENT_QUIT, 0, nullptr));
        // Closed for good, for every thread.
        CHILD_CHECK(!EvtPostNetEvent(context, 1, 600, "x", 1));
        FinishClient(state);
        CHILD_CHECK(state.received == PRODUCERS * POSTS);
        CHILD_CHECK(state.ordered);
        CHILD_CHECK(state.quits == 1);
        CHILD_CHECK(state.ticks > 1);
        CHILD_CHECK(state.stepsMatchPeriod);
    });
}

// Here the quit is a request flag and not a queued record; the quit handler still runs, and just
// once.
TEST(EvtClientThread, AQuitRequestEndsTheLoopAtTheNextFrame) {
    EXPECT_CHILD_SUCCEEDS({
        ClientState state;
        StartClient(state);
        EvtQuit();
        CHILD_CHECK(EvtIsQuitRequested());
        FinishClient(state);
        CHILD_CHECK(state.quits == 1);
    });
}

// The main thread's shutdown waits for the client thread's last frame: a
// quit request does not release it while the client still handles the quit.
TEST(EvtClientThread, AQuitReleasesTheMainThreadOnlyOnceTheClientsContextIsGone) {
    // The test waits for inQuit first, so the exit signal is checked while the client is certainly
    // inside its quit handler. The release has to come before FinishClient: that waits for the
    // context's end, which the held handler would block.
    EXPECT_CHILD_SUCCEEDS({
        ClientState state;
        state.holdQuit = true;
        StartClient(state);
        EvtQuit();
        state.inQuit.wait(false);
        CHILD_CHECK(!PlatformIsExitSignaled());
        state.releaseQuit = true;
        state.releaseQuit.notify_all();
        FinishClient(state);
        CHILD_CHECK(state.quits == 1);
    });
}
