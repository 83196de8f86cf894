// Arbitrary bytes as a run of world-context server messages through the
// world dispatcher: each step is a selector byte (the registered message it
// names), a length byte and that many wire bytes of the message's body.
// Whatever the bodies say, every handler takes the message (dropping what
// does not hold together) and the contexts keep their bounds.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Net/NetInt.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Mission/MsCliRejoin.h"
#include "Vara/World/Ride/RdCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace {

// Agents 1-15 exist; odd carriers have a seat record of three seats, one
// with an effect.
class CFuzzRideHost final : public RdClient::IRideHost {
public:
    bool AgentExists(uint32_t id) override { return id >= 1 && id <= 15; }
    uint32_t GetSeatRecordKey(uint32_t carrier) override { return carrier & 1 ? 7 : 0; }
    uint32_t StartSeatEffect(uint32_t, uint32_t, uint32_t) override { return ++effects; }
    void StopSeatEffect(uint32_t) override { --effects; }
    void AttachAgent(uint32_t, uint32_t) override {}
    void DetachAgent(uint32_t) override {}
    bool GetBoneTransform(uint32_t, uint64_t, Matrix43* out) override {
        out->SetIdentity();
        return true;
    }
    int effects = 0;
};
CFuzzRideHost s_rideHost;
const RdClient::SeatDef RIDE_SEATS[] = {{1, 2, {0, 0, 1}, 5, 0, 0}, {1, 2, {}, 0, 0, 0}, {1, 2, {}, 0, 0, 0}};
const RdClient::SeatRecordDef RIDE_RECORD = {7, RIDE_SEATS, 3};

// The registered ids, in order; selectors of the seeds index them.
uint16_t s_ids[WLD_SRV_MSG_END];
unsigned s_idCount = 0;

FuzzBytes Step(uint8_t selector, const FuzzBytes& body) {
    FuzzBytes step = {selector, static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body.begin(), body.end());
    return step;
}

uint8_t Selector(uint16_t id) {
    for (unsigned i = 0; i < s_idCount; ++i)
        if (s_ids[i] == id)
            return static_cast<uint8_t>(i);
    std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    seeds.Add(Step(Selector(952), {12}));
    seeds.Add(Step(Selector(953), {3, 0, 0x81, 0x01, 0xFF, 0x0F, 7}));
    FuzzBytes run = Step(Selector(954), {1, 40});
    const FuzzBytes clock = Step(Selector(966), {0x80, 0x80, 0x01, 0, 0, 0x80, 0x3F, 1});
    run.insert(run.end(), clock.begin(), clock.end());
    seeds.Add(run);
    seeds.Add(Step(Selector(792), {'K', 'e', 'y', 0, 5}));
    seeds.Add(Step(Selector(789), {2, 'A', 0, 0, 0, 0x80, 0x3F, 'B', 0, 1, 2, 3, 4}));
    seeds.Add(Step(Selector(810), {7, 0x85, 0x80, 0x80, 0x80, 0x0C, 3, 9, 1, 0}));
    seeds.Add(Step(Selector(814), {'h', 0, 'i', 0, 0, 0}));
    seeds.Add(Step(Selector(801), {40, 0, 3}));
    FuzzBytes redirect(28, 0);
    redirect.insert(redirect.end(), {0x01, 0x02, 40, 0, 7, 0});
    FuzzBytes instance = Step(Selector(812), redirect);
    const FuzzBytes enter = Step(Selector(800), {});
    instance.insert(instance.end(), enter.begin(), enter.end());
    seeds.Add(instance);
    FuzzBytes ride = Step(Selector(941), {1, 3, 0, 0});
    for (const FuzzBytes& more : {Step(Selector(941), {2, 3, 0, 0}), Step(Selector(942), {4, 20, 1, 0}),
                                  Step(Selector(942), {1, 0, 0, 4}), Step(Selector(941), {5, 2, 9, 0})})
        ride.insert(ride.end(), more.begin(), more.end());
    seeds.Add(ride);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    MissionCliSetRejoinStore(WldFuzz::ArchiveWithMaps(), 1);
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    for (uint32_t id = 0; id < WLD_SRV_MSG_END; ++id)
        if (WldMsgGetDef(id))
            s_ids[s_idCount++] = static_cast<uint16_t>(id);
    FuzzSeedsIfAsked(MakeSeeds);
    std::atexit(MsgChannelDestroyAll);
    // Joins the messages start wait for a login that never comes.
    std::atexit(GcTransDestroyAll);
    // The contexts go before the channels (the exit list runs backwards).
    WldFuzz::PropContextForProcess();
    RdClientContext()->SetHost(&s_rideHost);
    RdClientContext()->LoadSeatRecords(&RIDE_RECORD, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TArray<uint8_t> record;
    uint8_t packed[2 + 256];
    for (size_t at = 0; at + 2 <= size;) {
        const uint16_t id = s_ids[data[at] % s_idCount];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::memcpy(packed, &id, 2);
        std::memcpy(packed + 2, data + at + 2, length);
        at += 2 + length;
        const void* unpacked =
            MsgUnpackFromBuffer(&record, WldMsgGetDef(id), static_cast<uint32_t>(2 + length), packed);
        if (unpacked && !WldMsgDispatch(unpacked))
            std::abort();
    }
    // Every rider seated this run gets off again: no seat, count or effect
    // is left behind.
    RdClient::CContext* ride = RdClientContext();
    ride->Advance();
    for (uint32_t agent = 0; agent <= 16; ++agent) {
        if (ride->GetRiderCount(agent) > RIDE_RECORD.seatCount)
            std::abort();
        if (ride->IsRider(agent) && ride->GetCarrier(agent) == 0)
            std::abort();
    }
    for (uint32_t agent = 0; agent <= 16; ++agent)
        ride->OnAgentRemoved(agent);
    for (uint32_t agent = 0; agent <= 16; ++agent)
        if (ride->IsRider(agent) || ride->IsCarrier(agent) || ride->IsPending(agent))
            std::abort();
    if (s_rideHost.effects != 0)
        std::abort();
    TArray<uint32_t> words;
    SectorClientContext()->GetRevealBits(&words);
    if (words.Count() > SectorClient::CContext::REVEAL_WORDS_MAX)
        std::abort();
    const ContentTimeOfDay time = TimeOfDayClientContext()->GetTimeOfDay();
    if (time.hour > 23 || time.minute > 59 || time.second > 60)
        std::abort();
    return 0;
}
