/*
 * Checks how message definitions become a channel's lookup tables, and the byte counters and
 * connection lookup beside them. Registration fills tables indexed by message id; opening a
 * channel returns it with the largest receive size and takes a reference, which the caller gives
 * back with MsgChannelRelease. Channels and counters last for the process, so the tests use
 * protocol numbers of their own and compare counters by difference. Misuse is expected to assert,
 * and each such case sits in a small function that runs inside the assertion check.
 */
#include "Services/Msg/MsgChannel.h"

#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPerf.h"
#include "Services/Msg/MsgProp.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"

namespace {

bool Accept(void*, const void*) { return true; }

// Each test registers on protocols of its own: channels live for the process.
constinit MsgFieldDef s_send5[] = {MsgId(5), MsgField(MP_BUFFER_VAR_LARGE, 8000), MsgEnd()};
constinit MsgFieldDef s_recv3[] = {MsgId(3), MsgField(MP_STRING, 64), MsgEnd()};
constinit MsgFieldDef s_recv433[] = {MsgId(433), MsgField(MP_BYTE), MsgEnd()};

using MsgChannelDeathTest = TestDataHome;
using MsgPropDeathTest = TestDataHome;

}  // namespace

TEST(MsgChannel, TablesGrowToTheLargestIdAndMaxSizeCountsReceivesOnly) {
    MsgFieldDef* sends[] = {s_send5};
    const MsgRecvDef recvs[] = {{s_recv3, &Accept}, {s_recv433, &Accept}};
    // The largest receive id is 433, so the receive table gets 434 slots, from 0 to 433.
    MsgChannelRegister(101, 0, 1, sends, 2, recvs, 35);

    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(101, 0, &maxSize);
    ASSERT_NE(channel, nullptr);
    // 2 bytes of message id plus 132 for the string of up to 64 characters.
    EXPECT_EQ(maxSize, 2u + 132u);  // the send definition's 8006 is not counted
    EXPECT_EQ(MsgChannelGetRecvCount(channel), 434u);
    EXPECT_EQ(MsgChannelGetRecv(channel, 3)->moduleId, 35u);
    EXPECT_EQ(MsgChannelGetRecv(channel, 3)->dispatchType, 1u);
    EXPECT_NE(MsgChannelGetRecv(channel, 433), nullptr);
    // An id inside the table without a definition and an id past its end both give null, so
    // callers need one check only.
    EXPECT_EQ(MsgChannelGetRecv(channel, 200), nullptr);
    EXPECT_EQ(MsgChannelGetRecv(channel, 434), nullptr);
    EXPECT_EQ(MsgChannelGetSend(channel, 5)->defArray, s_send5);
    EXPECT_EQ(MsgChannelGetSend(channel, 3), nullptr);
    MsgChannelRelease(channel);

    // Nothing is registered on 102. The size is written even on failure, replacing the 134 left by
    // the first open.
    EXPECT_EQ(MsgChannelOpen(102, 0, &maxSize), nullptr);
    EXPECT_EQ(maxSize, 0u);
}

TEST(MsgChannel, RawRegistrationsPassTheValuesAddress) {
    // Static because the channel keeps the pointer to the definition and doesn't copy it, as the
    // defArray check in the test above shows.
    static MsgFieldDef recv[] = {MsgId(1), MsgEnd()};
    const MsgRecvDef recvs[] = {{recv, &Accept}};
    MsgChannelRegisterRecvRaw(103, 0, 1, recvs, 4);
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(103, 0, &maxSize);
    // Raw registrations are marked 0, where the ordinary ones above carry 1.
    EXPECT_EQ(MsgChannelGetRecv(channel, 1)->dispatchType, 0u);
    MsgChannelRelease(channel);
    MsgChannelUnregister(103, 0);
    EXPECT_EQ(MsgChannelOpen(103, 0, &maxSize), nullptr);
}

// The second definition differs from the first but claims the same id 9, whose slot is already
// taken.
static void RegisterTwice() {
    static MsgFieldDef a[] = {MsgId(9), MsgEnd()};
    static MsgFieldDef b[] = {MsgId(9), MsgField(MP_BYTE), MsgEnd()};
    const MsgRecvDef first[] = {{a, &Accept}};
    const MsgRecvDef second[] = {{b, &Accept}};
    MsgChannelRegisterRecv(110, 0, 1, first, 1);
    MsgChannelRegisterRecv(110, 0, 1, second, 2);
}

static void RegisterTooLarge() {
    // 2 + 8185 + 6: one byte over the limit.
    static MsgFieldDef big[] = {MsgId(1), MsgField(MP_BUFFER_VAR_LARGE, 8185), MsgEnd()};
    const MsgRecvDef recvs[] = {{big, &Accept}};
    MsgChannelRegisterRecv(111, 0, 1, recvs, 1);
}

static void RegisterAfterOpen() {
    static MsgFieldDef late[] = {MsgId(1), MsgEnd()};
    const MsgRecvDef recvs[] = {{late, &Accept}};
    MsgChannelRegisterRecv(112, 0, 1, recvs, 1);
    uint32_t maxSize;
    // The reference from this open is not released, so the count is above 1 when the next
    // registration checks it.
    MsgChannelOpen(112, 0, &maxSize);
    MsgChannelRegisterRecv(112, 0, 1, recvs, 1);
}

// A string needs a length limit, because the largest size of a message is worked out from it; 0
// would leave it without one.
static void SizeWithoutParam() {
    static MsgFieldDef noParam[] = {MsgId(1), MsgField(MP_STRING, 0), MsgEnd()};
    MsgDefGetMaxSize(noParam);
}

TEST_F(MsgChannelDeathTest, DefinitionErrorsAreAssertions) {
    EXPECT_ASSERTION(RegisterTwice(), "!target->defArray");
    EXPECT_ASSERTION(RegisterTooLarge(), "maxSize <= MSG_MAX_BUFFER_SIZE");
    EXPECT_ASSERTION(RegisterAfterOpen(), "channel->GetRefCount() == 1");
    EXPECT_ASSERTION(SizeWithoutParam(), "def->fieldType == MP_OPTIONAL || def->param > 0");
}

TEST(MsgPerf, CountersKeepTotalsAndARateOverRecentBuckets) {
    CFakeClock clock(100000);
    // Other tests in the process may have added to counter 3, so the total is measured from here.
    const uint32_t before = MsgPerfGetTotal(3);
    // 100 bytes every 512 ms bucket: about 195 bytes per second.
    for (int i = 0; i < 8; ++i) {
        MsgPerfAdd(3, 100);
        CFakeClock::AdvanceMs(512);
    }
    EXPECT_EQ(MsgPerfGetTotal(3) - before, 800u);
    // 800 bytes over 8 * 512 = 4096 ms is about 195 per second. The bounds are wide because the
    // result depends on how much of the current bucket counts.
    const uint32_t rate = MsgPerfGetRate(3);
    EXPECT_GE(rate, 150u);
    EXPECT_LE(rate, 250u);
    // Two adds in one bucket land in the same slot.
    MsgPerfAdd(3, 100);
    MsgPerfAdd(3, 100);
    EXPECT_EQ(MsgPerfGetTotal(3) - before, 1000u);
    // Nothing for more than eight buckets: no rate.
    CFakeClock::AdvanceMs(9 * 512);
    // Adding 0 leaves the total as it is, so a rate other than 0 could only come from buckets that
    // should have expired.
    MsgPerfAdd(3, 0);
    EXPECT_EQ(MsgPerfGetRate(3), 0u);
}

// The property context exists but no connection was stored in it, so the lookup must assert and
// not return null.
static void ConnectionBeforeItWasSet() {
    MsgPropStartup();
    PropContextSet(PropContextCreate(0));
    MsgPropGetConn();
}

TEST_F(MsgPropDeathTest, MisuseOfCountersAndConnectionsIsAnAssertion) {
    // Counters 0 to 3 exist, so 4 is the first index out of range.
    EXPECT_ASSERTION(MsgPerfAdd(4, 1), "counter < arrsize(s_tables)");
    EXPECT_ASSERTION(ConnectionBeforeItWasSet(), "prop->msgConns[0]");
}
