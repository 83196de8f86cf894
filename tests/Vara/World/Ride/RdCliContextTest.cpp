// The ride context over a host of the test's own: seating and getting off,
// orders that wait for their carrier, the 941/942 messages through the
// world dispatcher, agents that leave the world, and the seat transform.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/Ride/RdCliContext.h"
#include "Vara/World/Ride/RdCliMsg.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace RdClient;

// Agents 1-9 exist unless removed; carriers 5 and 6 have seat records 50 and
// 60 (60 with effects), 7 has none.
class CRideHost final : public IRideHost, public CTestLines {
public:
    std::set<uint32_t> agents = {1, 2, 3, 4, 5, 6, 7};
    uint32_t nextEffect = 100;
    Matrix43 carrierBone{}, riderBone{};
    bool bonesFound = true;

    bool AgentExists(uint32_t id) override { return agents.count(id) != 0; }
    uint32_t GetSeatRecordKey(uint32_t carrier) override { return carrier == 5 ? 50 : carrier == 6 ? 60 : 0; }
    uint32_t StartSeatEffect(uint32_t effect, uint32_t p1, uint32_t p2) override {
        lines.push_back("effect " + std::to_string(effect) + " " + std::to_string(p1) + " " + std::to_string(p2) +
                        " -> " + std::to_string(nextEffect));
        return nextEffect++;
    }
    void StopSeatEffect(uint32_t handle) override { lines.push_back("stop effect " + std::to_string(handle)); }
    void AttachAgent(uint32_t rider, uint32_t carrier) override {
        lines.push_back("attach " + std::to_string(rider) + " to " + std::to_string(carrier));
    }
    void DetachAgent(uint32_t rider) override { lines.push_back("detach " + std::to_string(rider)); }
    bool GetBoneTransform(uint32_t agent, uint64_t bone, Matrix43* out) override {
        *out = agent == 5 || agent == 6 ? carrierBone : riderBone;
        return bonesFound && bone != 0;
    }
};

const SeatDef RIDE_SEATS_50[] = {{11, 12, {1, 2, 3}, 0, 0, 0}, {13, 14, {4, 5, 6}, 0, 0, 0}};
const SeatDef RIDE_SEATS_60[] = {{11, 12, {0, 0, 9}, 77, 1, 2}};
const SeatRecordDef RIDE_RECORDS[] = {{0, RIDE_SEATS_60, 1}, {50, RIDE_SEATS_50, 2}, {60, RIDE_SEATS_60, 1}};

class RdCliContextTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        m_context.SetHost(&m_host);
        m_context.LoadSeatRecords(RIDE_RECORDS, 3);
    }
    CRideHost m_host;
    RdClient::CContext m_context;
};

TEST_F(RdCliContextTest, SeatsHoldOneRiderEachAndEffectsFollowTheSeat) {
    EXPECT_EQ(m_context.FindSeatRecord(0), nullptr);
    EXPECT_EQ(m_context.FindSeatRecord(50), &RIDE_RECORDS[1]);
    m_context.OnAttachMessage(1, 5, 1, 0);
    EXPECT_EQ(m_host.Take(), std::vector<std::string>{"attach 1 to 5"});
    EXPECT_EQ(m_context.GetCarrier(1), 5u);
    EXPECT_TRUE(m_context.IsRider(1));
    EXPECT_TRUE(m_context.IsCarrier(5));
    float offset[3];
    m_context.GetSeatOffset(offset, 1);
    EXPECT_EQ(offset[2], 6);
    // A second rider on the same seat takes it; the first gets off.
    m_context.OnAttachMessage(2, 5, 1, 0);
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"detach 1", "attach 2 to 5"}));
    EXPECT_EQ(m_context.GetRiderCount(5), 1u);
    EXPECT_EQ(m_context.GetSeatRider(5, 1), 2u);
    // Moving to another seat leaves the old one.
    m_context.OnAttachMessage(2, 5, 0, 0);
    EXPECT_EQ(m_context.GetSeatRider(5, 1), 0u);
    EXPECT_EQ(m_context.GetSeatRider(5, 0), 2u);
    EXPECT_EQ(m_context.GetRiderCount(5), 1u);
    (void)m_host.Take();
    // A seat past the record is refused with a data-check line.
    const unsigned failures = DataCheckGetFailures();
    m_context.OnAttachMessage(3, 5, 2, 0);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_FALSE(m_context.IsRider(3));

    m_context.OnAttachMessage(3, 6, 0, 0);
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"effect 77 1 2 -> 100", "attach 3 to 6"}));
    EXPECT_EQ(m_context.GetEffectHandle(3), 100u);
    m_context.OnAttachUpdateMessage(3, 6, 0, RIDE_FLAG_DETACH);
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"stop effect 100", "detach 3"}));
    EXPECT_FALSE(m_context.IsCarrier(6));
    // Getting off when riding nothing changes nothing.
    m_context.Detach(3);
    EXPECT_TRUE(m_host.Take().empty());

    // A carrier without a seat record still carries, without bookkeeping.
    m_context.OnAttachMessage(4, 7, 3, 0);
    EXPECT_EQ(m_host.Take(), std::vector<std::string>{"attach 4 to 7"});
    EXPECT_EQ(m_context.GetCarrier(4), 7u);
    EXPECT_FALSE(m_context.IsCarrier(7));
    m_context.GetSeatOffset(offset, 4);
    EXPECT_EQ(offset[0], 0);
}

TEST_F(RdCliContextTest, OrdersWaitForTheirCarrierAndTheLatestOneHolds) {
    m_host.agents.erase(5);
    m_context.OnAttachMessage(1, 5, 0, 0);
    m_context.OnAttachUpdateMessage(1, 5, 1, 0);
    EXPECT_TRUE(m_context.IsPending(1));
    EXPECT_EQ(m_context.GetPendingFlags(1), RIDE_FLAG_UPDATE);
    // A rider that is not there is dropped.
    m_context.OnAttachMessage(12, 5, 0, 0);
    EXPECT_FALSE(m_context.IsPending(12));
    m_context.Advance();
    EXPECT_TRUE(m_host.Take().empty());
    m_host.agents.insert(5);
    m_context.Advance();
    EXPECT_EQ(m_host.Take(), std::vector<std::string>{"attach 1 to 5"});
    EXPECT_EQ(m_context.GetSeatRider(5, 1), 1u);
    EXPECT_FALSE(m_context.IsPending(1));
    // A 942 with the detach flag gets off even without the carrier.
    m_host.agents.erase(6);
    m_context.OnAttachMessage(2, 6, 0, 0);
    m_context.OnAttachUpdateMessage(2, 6, 0, RIDE_FLAG_DETACH);
    EXPECT_FALSE(m_context.IsPending(2));
}

TEST_F(RdCliContextTest, AnAgentLeavingTheWorldTakesItsSeatingWithIt) {
    m_context.OnAttachMessage(1, 5, 0, 0);
    m_context.OnAttachMessage(2, 5, 1, 0);
    m_context.OnAttachMessage(3, 6, 0, 0);
    m_context.OnAttachMessage(4, 7, 0, 0);
    m_host.agents.erase(9);
    m_context.OnAttachMessage(8, 9, 0, 0);
    (void)m_host.Take();
    // The rider goes: its seat is free, the carrier keeps the other rider.
    m_host.agents.erase(1);
    m_context.OnAgentRemoved(1);
    EXPECT_FALSE(m_context.IsRider(1));
    EXPECT_EQ(m_context.GetRiderCount(5), 1u);
    EXPECT_EQ(m_context.GetSeatRider(5, 0), 0u);
    // The carrier goes: every rider gets off, its effect stops.
    m_context.OnAgentRemoved(6);
    EXPECT_FALSE(m_context.IsRider(3));
    EXPECT_FALSE(m_context.IsCarrier(6));
    m_context.OnAgentRemoved(7);
    EXPECT_FALSE(m_context.IsRider(4));
    EXPECT_EQ(m_host.Take(),
              (std::vector<std::string>{"detach 1", "stop effect 100", "detach 3", "detach 4"}));
    // A waiting rider that goes forgets its order.
    m_context.OnAgentRemoved(8);
    EXPECT_FALSE(m_context.IsPending(8));
}

TEST_F(RdCliContextTest, TheSeatTransformIsTheCarrierBoneOverTheRiderBone) {
    m_context.OnAttachMessage(1, 5, 0, 0);
    // The carrier's bone: a quarter turn about z and a lift; the rider's:
    // a shift along x.
    m_host.carrierBone = Matrix43{{{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 30}}};
    m_host.riderBone = Matrix43{{{1, 0, 0, 2}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    float position[4], direction[3];
    ASSERT_TRUE(m_context.GetSeatTransform(1, position, direction));
    // The rider's bone shifted back out of the carrier's seat.
    EXPECT_NEAR(position[0], 8, 1e-5);
    EXPECT_NEAR(position[1], 20, 1e-5);
    EXPECT_NEAR(position[2], 30, 1e-5);
    EXPECT_EQ(position[3], 0);
    EXPECT_NEAR(direction[0], 0, 1e-6);
    EXPECT_NEAR(direction[1], 1, 1e-6);
    m_host.bonesFound = false;
    EXPECT_FALSE(m_context.GetSeatTransform(1, position, direction));
    EXPECT_FALSE(m_context.GetSeatTransform(3, position, direction));
}

class RdCliMsgTest : public WorldContextTest {};

TEST_F(RdCliMsgTest, TheTwoMessagesReachTheThreadsContext) {
    CRideHost host;
    host.agents.erase(5);
    RdClientContext()->SetHost(&host);
    RdClientContext()->LoadSeatRecords(RIDE_RECORDS, 3);
    auto attach = [](uint16_t id, uint32_t rider, uint32_t carrier, uint32_t seat, uint32_t flags) {
        return std::string(MsgPeerWriter(id).Packed(rider).Packed(carrier).Packed(seat).Packed(flags));
    };
    ASSERT_TRUE(Feed(attach(941, 1, 5, 1, 0) + attach(941, 12, 5, 0, 0)));
    EXPECT_TRUE(RdClientContext()->IsPending(1));
    EXPECT_FALSE(RdClientContext()->IsPending(12));
    host.agents.insert(5);
    RdClientContext()->Advance();
    EXPECT_EQ(RdClientContext()->GetCarrier(1), 5u);
    ASSERT_TRUE(Feed(attach(942, 1, 0, 0, RIDE_FLAG_DETACH)));
    EXPECT_FALSE(RdClientContext()->IsRider(1));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"attach 1 to 5", "detach 1"}));
    RdClientContext()->SetHost(nullptr);
}

}  // namespace
