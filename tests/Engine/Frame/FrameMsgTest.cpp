// Frame ids, the class chain, notifications and broadcasts.

#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// Lies in the range from FRAME_MSG_EX upward that FrameSendMsg insists on. The tests send or
// broadcast it and then read the log through Got, which lists (frame id, class number) pairs in
// order of arrival, so one comparison checks the receivers, their order and that nobody else was
// reached.
constexpr uint32_t MSG_A = FRAME_MSG_EX + 5;

TEST_F(FrameTest, ThreeClassesGetCreateBaseFirstDestroyTopFirstAndHandOnOnlyWhenAsked) {
    g_frameBase[2] = TestFrameProc<1>;  // top 2 -> middle 1 -> base 0
    g_frameBase[1] = TestFrameProc<0>;
    bool middleHandles = true;
    // Returning true marks the message as handled at that class, and the classes below it no
    // longer get it. Class 1 can therefore cut class 0 off.
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        return hdr->msgId == MSG_A && cls == 1 && middleHandles;
    };
    const uint32_t id = FrameCreate(0, 0, 0, TestFrameProc<2>, nullptr);
    using V = std::vector<std::pair<uint32_t, int>>;
    EXPECT_EQ(Got(FRAME_MSG_CREATE), (V{{id, 0}, {id, 1}, {id, 2}}));
    EXPECT_EQ(Got(FRAME_MSG_CREATED), (V{{id, 2}, {id, 1}, {id, 0}}));

    FrameSendMsg(id, MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (V{{id, 2}, {id, 1}}));
    middleHandles = false;
    g_frameLog.clear();
    FrameSendMsg(id, MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (V{{id, 2}, {id, 1}, {id, 0}}));
    // The reserved field of the header carries the class's index in the chain, counted from the
    // base at 0, so the top of three classes sees 2.
    std::vector<uint32_t> indexes;
    for (const FrameLogEntry& e : g_frameLog)
        indexes.push_back(e.reserved);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{2, 1, 0}));

    EXPECT_TRUE(FrameHasClass(id, TestFrameProc<1>));
    EXPECT_FALSE(FrameHasClass(id, TestFrameProc<3>));
    g_frameLog.clear();
    FrameDestroy(id);
    EXPECT_EQ(Got(FRAME_MSG_DESTROY), (V{{id, 2}, {id, 1}, {id, 0}}));
}

TEST_F(FrameTest, AddedClassBecomesTopAndGetsCreate) {
    const uint32_t id = Make(0);
    g_frameLog.clear();
    // The base holds index 0, so the added class gets 1. FRAME_MSG_CREATE goes to the new class
    // alone; the class already there is not created a second time.
    EXPECT_EQ(FrameAddClass(id, TestFrameProc<4>, 0x10), 1u);
    EXPECT_EQ(Got(FRAME_MSG_CREATE), (std::vector<std::pair<uint32_t, int>>{{id, 4}}));
    FrameSendMsg(id, MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (std::vector<std::pair<uint32_t, int>>{{id, 4}, {id, 0}}));
}

TEST_F(FrameTest, ClassRegisterOnceAndReleaseWhenTheLastFrameGoes) {
    int registers = 0, releases = 0;
    // FrameProc is a plain function pointer, so the lambda may capture nothing. It reaches the
    // counters through static pointers, which are set anew on each run because the counters are
    // locals.
    static int* s_registers;
    static int* s_releases;
    s_registers = &registers;
    s_releases = &releases;
    FrameProc counting = [](const FrameMsgHeader* hdr, void* in, void* out) {
        if (hdr->msgId == FRAME_MSG_CLASS_REGISTER)
            ++*s_registers;
        if (hdr->msgId == FRAME_MSG_CLASS_RELEASE)
            ++*s_releases;
        FrameDefaultProc(hdr, in, out);
    };
    FrameCreate(0, 0, 0, counting, nullptr);
    FrameCreate(0, 0, 1, counting, nullptr);
    EXPECT_EQ(registers, 1);
    EXPECT_EQ(releases, 0);
    // Two frames share the class, so it registered once, and its release waits until shutdown has
    // taken both. The system is started again afterwards so that the test ends with it running.
    FrameShutdown();
    EXPECT_EQ(releases, 1);
    FrameStartForClient(1024, 768);
}

TEST_F(FrameTest, IdsStayUnusedUntilTheNextUpdateThenTheLastReleasedComesBack) {
    const uint32_t a = Make(0), b = Make(0);
    FrameDestroy(a);
    FrameDestroy(b);
    EXPECT_FALSE(FrameIsValid(a));
    // Ids freed since the last update are held back, so a stale id can't suddenly name a new frame
    // within the same update.
    const uint32_t c = Make(0);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // Were this second destroy to queue the id again, a would be handed out before b below.
    FrameDestroy(a);  // an id no longer valid is ignored
    FrameUpdate(0, 0, 0);
    // Freed ids come back last in, first out: a was destroyed before b, so b returns first.
    EXPECT_EQ(Make(0), b);
    EXPECT_EQ(Make(0), a);
    EXPECT_FALSE(FrameIsValid(0));
    EXPECT_FALSE(FrameIsValid(1000));
    EXPECT_TRUE(FrameIsValid(FrameGetRootId()));
}

TEST_F(FrameTest, NotifyGoesToTheParentUnlessTheFrameTakesIt) {
    const uint32_t parent = Make(0);
    const uint32_t child = Make(parent, 0, 42);
    bool childTakes = true;
    FrameNotifyRecord seen{};
    g_frameHook = [&](const FrameMsgHeader* hdr, void* in, void* out, int) {
        // Writing 1 to the output is how a frame claims its own notification; the parent then gets
        // no FRAME_MSG_NOTIFY. The return value plays no part in it.
        if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && childTakes)
            *static_cast<uint32_t*>(out) = 1;
        if (hdr->msgId == FRAME_MSG_NOTIFY)
            seen = *static_cast<FrameNotifyRecord*>(in);
        return false;
    };
    g_frameLog.clear();
    FrameNotify(child, FRAME_NOTIFY_EX + 1, 7, nullptr);
    EXPECT_EQ(Got(FRAME_MSG_NOTIFY_SELF).size(), 1u);
    EXPECT_TRUE(Got(FRAME_MSG_NOTIFY).empty());
    childTakes = false;
    FrameNotify(child, FRAME_NOTIFY_EX + 1, 7, nullptr);
    // The log was not cleared between the two calls, so the single entry also shows that the first
    // notification never reached the parent. The record names the child and its code 42, by which
    // a parent can tell its children apart.
    ASSERT_EQ(Got(FRAME_MSG_NOTIFY), (std::vector<std::pair<uint32_t, int>>{{parent, 0}}));
    EXPECT_EQ(seen.frameId, child);
    EXPECT_EQ(seen.childCode, 42u);
    EXPECT_EQ(seen.notifyId, FRAME_NOTIFY_EX + 1);
    EXPECT_EQ(seen.value, 7u);
}

TEST_F(FrameTest, BroadcastReachesSubscribersOnceInOrderAndSkipsThoseThatLeave) {
    const uint32_t a = Make(0), b = Make(0), c = Make(0), d = Make(0);
    FrameSubscribeMsg(a, MSG_A);
    FrameSubscribeMsg(b, MSG_A);
    FrameSubscribeMsg(b, MSG_A);  // twice is once
    FrameSubscribeMsg(c, MSG_A);
    // The change is made while the broadcast is under way. b has not had its turn and is dropped
    // from the walk, while d is held back although it is now on the list.
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int) {
        if (hdr->msgId == MSG_A && hdr->frameId == a) {
            FrameUnsubscribeMsg(b, MSG_A);
            FrameSubscribeMsg(d, MSG_A);  // joins for the next broadcast
        }
        return false;
    };
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    using V = std::vector<std::pair<uint32_t, int>>;
    EXPECT_EQ(Got(MSG_A), (V{{a, 0}, {c, 0}}));
    g_frameLog.clear();
    // The list is now a, c, d. Destroying c from a's handler must end its subscription before its
    // turn comes, and d, which joined during the last broadcast, is reached.
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int) {
        if (hdr->msgId == MSG_A && hdr->frameId == a)
            FrameDestroy(c);
        return false;
    };
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (V{{a, 0}, {d, 0}}));
    FrameBroadcastMsg(MSG_A + 1, nullptr, nullptr);  // nobody subscribed
}

// With one subscriber the walk has nothing to hold back: what its handler
// changes still counts from the next broadcast on, a nested one too.
TEST_F(FrameTest, ALoneSubscribersHandlerChangesTheListForTheNextBroadcastOnly) {
    const uint32_t a = Make(0), b = Make(0);
    FrameSubscribeMsg(a, MSG_A);
    int sent = 0;
    g_frameHook = [&](const FrameMsgHeader* hdr, void*, void*, int) {
        // The counter lets the handler act on the first delivery only; without it the nested
        // broadcast would reach a again and recurse without end.
        if (hdr->msgId == MSG_A && hdr->frameId == a && sent++ == 0) {
            FrameSubscribeMsg(b, MSG_A);
            FrameBroadcastMsg(MSG_A, nullptr, nullptr);  // a again, and b
            FrameUnsubscribeMsg(a, MSG_A);
        }
        return false;
    };
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    using V = std::vector<std::pair<uint32_t, int>>;
    // The outer broadcast delivers to a, the nested one to a and b. A fourth entry for b would
    // mean that the outer walk had picked up the subscriber added while it ran.
    EXPECT_EQ(Got(MSG_A), (V{{a, 0}, {a, 0}, {b, 0}}));
    g_frameLog.clear();
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (V{{b, 0}}));
    // Destroying a frame removes its subscriptions too, so the log stays as it was after the next
    // broadcast.
    FrameDestroy(b);
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);  // the list is empty again
    EXPECT_EQ(Got(MSG_A), (V{{b, 0}}));
}

TEST_F(FrameTest, BroadcastsFollowFirstSubscriptionsSharedSlotsAndARestartedSystem) {
    // MSG_A and MSG_A + 16 are asked about in turn, first while nobody has
    // subscribed to either, then as each gets its first subscriber.
    using V = std::vector<std::pair<uint32_t, int>>;
    const uint32_t a = Make(0), b = Make(0);
    // The second round asks about each id again right after the other one was asked about, so an
    // answer kept for one id and wrongly used for the other would show in the log.
    for (int round = 0; round < 2; ++round) {
        FrameBroadcastMsg(MSG_A + 16, nullptr, nullptr);
        FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    }
    EXPECT_TRUE(Got(MSG_A).empty());
    EXPECT_TRUE(Got(MSG_A + 16).empty());
    // Both ids have just been found without subscribers. The first subscription to MSG_A must
    // overturn that finding for MSG_A and leave MSG_A + 16 silent.
    FrameSubscribeMsg(a, MSG_A);
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    FrameBroadcastMsg(MSG_A + 16, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A), (V{{a, 0}}));
    EXPECT_TRUE(Got(MSG_A + 16).empty());
    FrameSubscribeMsg(b, MSG_A + 16);
    g_frameLog.clear();
    for (int round = 0; round < 2; ++round) {
        FrameBroadcastMsg(MSG_A + 16, nullptr, nullptr);
        FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    }
    EXPECT_EQ(Got(MSG_A), (V{{a, 0}, {a, 0}}));
    EXPECT_EQ(Got(MSG_A + 16), (V{{b, 0}, {b, 0}}));

    // A restarted frame system keeps no answer about the old one's records
    // (a kept one would be read after it was freed).
    FrameShutdown();
    FrameStartForClient(1024, 768);
    g_frameLog.clear();
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    FrameBroadcastMsg(MSG_A + 16, nullptr, nullptr);
    EXPECT_TRUE(Got(MSG_A).empty());
    EXPECT_TRUE(Got(MSG_A + 16).empty());
    // Subscribes to one of the two ids only, so the new system must tell them apart from the
    // start.
    const uint32_t c = Make(0);
    FrameSubscribeMsg(c, MSG_A + 16);
    g_frameLog.clear();
    FrameBroadcastMsg(MSG_A + 16, nullptr, nullptr);
    FrameBroadcastMsg(MSG_A, nullptr, nullptr);
    EXPECT_EQ(Got(MSG_A + 16), (V{{c, 0}}));
    EXPECT_TRUE(Got(MSG_A).empty());
}

// Has the full setup of FrameTest under a suite name of its own, by which a gtest filter can pick
// or leave out the tests that expect an assertion.
class FrameAssertTest : public FrameTest {};

TEST_F(FrameAssertTest, MisuseStopsWithItsText) {
    // The second argument is the text of the failed check. The send and notify calls use ids of
    // the frame system itself, which lie below the range open to callers, and 999 names no frame.
    EXPECT_ASSERTION(FrameSendMsg(Make(0), FRAME_MSG_KEY_FOCUS_MOVED, nullptr, nullptr), "msgId >= FRAME_MSG_EX");
    EXPECT_ASSERTION(FrameDestroy(0), "frameId");
    EXPECT_ASSERTION(FrameGetParent(999), "Validate(id)");
    EXPECT_ASSERTION(FrameNotify(Make(0), FRAME_NOTIFY_CLOSE, 0, nullptr), "notifyId >= FRAME_NOTIFY_EX");
    EXPECT_ASSERTION(FrameGetInstance(Make(0)), "ptr");
}

TEST_F(FrameAssertTest, BadClassChainsStop) {
    // A class that names itself as its base would make the walk down the chain endless.
    EXPECT_ASSERTION(
        {
            g_frameBase[3] = TestFrameProc<3>;
            Make(0);
            FrameCreate(0, 0, 0, TestFrameProc<3>, nullptr);
        },
        "baseProc != proc");
    // The chain 4, 3, 2, 1 asks for at least four classes, more than a frame can hold. Class 3
    // needs a base other than itself here, or the check for self-reference would stop first.
    EXPECT_ASSERTION(
        {
            g_frameBase[4] = TestFrameProc<3>;
            g_frameBase[3] = TestFrameProc<2>;
            g_frameBase[2] = TestFrameProc<1>;
            FrameCreate(0, 0, 0, TestFrameProc<4>, nullptr);
        },
        "m_numClasses < MAX_CLASSES");
}

}  // namespace
