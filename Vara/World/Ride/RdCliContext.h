#pragma once
// The ride context: seats agents (riders) on other agents (carriers) at
// numbered seats as the game server orders it. It remembers who rides whom
// and on which seat, starts and stops the seat's visual effect, attaches
// the rider's agent to the carrier, and answers where a rider sits (the
// seat's offset, and the seat's transform from a bone of each model).
// Orders for a carrier that does not exist yet wait in a pending table and
// are carried out on the first frame the carrier exists.
//
// Riders and carriers are kept by agent id, not by agent object: an agent
// that leaves the world (OnAgentRemoved) takes its seating with it, so
// nothing here ever reaches an agent that is gone.
//
// One context per client context thread (property slot 66); no locks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"

namespace RdClient {

// One seat of a seat record (content type 245).
struct SeatDef {
    uint64_t riderBone = 0;    // bone name tokens
    uint64_t carrierBone = 0;
    float offset[3] = {};
    uint32_t effectId = 0;     // 0: no effect
    uint32_t effectParam1 = 0;
    uint32_t effectParam2 = 0;
};
struct SeatRecordDef {
    uint32_t key = 0;  // records with key 0 are skipped
    const SeatDef* seats = nullptr;
    uint32_t seatCount = 0;
};

// The agents, their models and the world view as the ride context needs
// them.
class IRideHost {
public:
    virtual bool AgentExists(uint32_t agentId) = 0;
    // The seat-record key of the carrier's character, 0 for none.
    virtual uint32_t GetSeatRecordKey(uint32_t carrierId) = 0;
    // Starts a seat effect through the world view; its handle (not -1).
    virtual uint32_t StartSeatEffect(uint32_t effectId, uint32_t param1, uint32_t param2) = 0;
    virtual void StopSeatEffect(uint32_t handle) = 0;
    virtual void AttachAgent(uint32_t riderId, uint32_t carrierId) = 0;
    virtual void DetachAgent(uint32_t riderId) = 0;
    // The model's transform of a bone; false when the query fails.
    virtual bool GetBoneTransform(uint32_t agentId, uint64_t bone, Matrix43* out) = 0;

protected:
    ~IRideHost() = default;
};

constexpr uint32_t NO_EFFECT = 0xFFFFFFFFu;
constexpr uint32_t RIDE_FLAG_UPDATE = 2;
constexpr uint32_t RIDE_FLAG_DETACH = 4;

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void SetHost(IRideHost* host) { m_host = host; }

    // Stores the records with a non-zero key (a later one replaces an
    // earlier one of the same key); they must outlive the context's use.
    void LoadSeatRecords(const SeatRecordDef* records, unsigned count);
    void Advance();
    // A seat index past the carrier's seat record is logged and refused.
    bool Attach(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags);
    void Detach(uint32_t rider);
    const SeatRecordDef* FindSeatRecord(uint32_t key) const;
    // The carrier, 0 when the agent rides nothing.
    uint32_t GetCarrier(uint32_t rider) const;
    void GetSeatOffset(float out[3], uint32_t rider) const;
    bool IsRider(uint32_t agent) const { return m_riders.Get(agent) != nullptr; }
    bool IsCarrier(uint32_t agent) const { return m_carriers.Get(agent) != nullptr; }
    void OnAttachMessage(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags);
    void OnAttachUpdateMessage(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags);
    bool GetSeatTransform(uint32_t rider, float position[4], float direction[3]) const;
    // The agent left the world: its seat, its riders' seats and its pending
    // order go.
    void OnAgentRemoved(uint32_t agent);

    // The carrier's rider count and the rider on a seat (0 for none).
    uint32_t GetRiderCount(uint32_t carrier) const;
    uint32_t GetSeatRider(uint32_t carrier, uint32_t seat) const;
    bool IsPending(uint32_t rider) const { return m_pending.Get(rider) != nullptr; }
    uint32_t GetPendingFlags(uint32_t rider) const;
    uint32_t GetEffectHandle(uint32_t rider) const;

private:
    struct Rider {
        uint32_t carrier = 0;
        uint32_t effect = NO_EFFECT;
        uint32_t seat = 0;
        uint32_t flags = 0;
    };
    struct Carrier {
        TArray<uint32_t> seats;
        uint32_t riderCount = 0;
    };
    struct Pending {
        uint32_t carrier = 0;
        uint32_t seat = 0;
        uint32_t flags = 0;
    };
    const SeatDef* SeatOf(uint32_t rider) const;

    IRideHost* m_host = nullptr;
    TDictionary<uint32_t, Rider> m_riders{8};
    TDictionary<uint32_t, Carrier> m_carriers{8};
    TDictionary<uint32_t, const SeatRecordDef*> m_records{8};
    TDictionary<uint32_t, Pending> m_pending{8};
};

}  // namespace RdClient

constexpr unsigned PROP_SLOT_RIDE_CLIENT = 66;
using CRideContextSlot = TWorldContextSlot<RdClient::CContext, PROP_SLOT_RIDE_CLIENT>;
inline RdClient::CContext* RdClientContext() { return CRideContextSlot::Get(); }
void RdCliContextStartup();
