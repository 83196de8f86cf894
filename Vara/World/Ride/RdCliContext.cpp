// The ride context: seating, pending orders and seat transforms.

#include "Vara/World/Ride/RdCliContext.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"

namespace RdClient {

// Server orders arrive through OnAttachMessage and OnAttachUpdateMessage, which seat the rider at
// once with Attach or, while the carrier does not exist, park the order in m_pending until Advance
// finds the carrier. Attach and Detach keep two tables in step: m_riders, keyed by rider, and
// m_carriers, which holds the seats and the count of a carrier that has a seat record. The getters
// read those tables. The host must be set before orders arrive, since without one they are
// dropped.
CContext::~CContext() {
    // Nothing is owned: the agents and records are the caller's.
    m_riders.Clear();
    m_carriers.Clear();
    m_records.Clear();
    m_pending.Clear();
}

void CContext::LoadSeatRecords(const SeatRecordDef* records, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (records[i].key)
            m_records.Add(records[i].key, &records[i]);
}

const SeatRecordDef* CContext::FindSeatRecord(uint32_t key) const {
    const SeatRecordDef* const* record = m_records.Get(key);
    return record ? *record : nullptr;
}

bool CContext::Attach(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags) {
    ASSERTMSG(m_host, "host");
    if (!m_host)
        return false;
    // Key 0 is never stored, so a carrier without a seat record gives null here. Its rider is
    // still seated below, but with no seat table, no count and no effect.
    const SeatRecordDef* record = FindSeatRecord(m_host->GetSeatRecordKey(carrier));
    // This runs before anything is detached, so a refused order leaves the rider in its present
    // seat. With 2 seats, indices 0 and 1 pass; without a record the index goes unchecked.
    DATA_CHECK(!record || seatIndex < record->seatCount, false, "ride: seat %u of carrier %u past its %u seats",
               seatIndex, carrier, record ? record->seatCount : 0);
    // A rider that sits somewhere already leaves that seat first, and so
    // does whoever holds the seat it is ordered onto: each seat has one
    // rider and the carrier's count counts each once.
    if (m_riders.Get(rider))
        Detach(rider);
    uint32_t effect = NO_EFFECT;
    if (record) {
        Carrier& entry = m_carriers[carrier];
        // A fresh entry has no seats yet; it gets one zero per seat of the record, and 0 means
        // empty.
        if (entry.seats.Count() == 0)
            for (uint32_t i = 0; i < record->seatCount; ++i)
                entry.seats.Add(0);
        if (seatIndex < entry.seats.Count() && entry.seats[seatIndex] && entry.seats[seatIndex] != rider)
            Detach(entry.seats[seatIndex]);
        // Detach may have removed the carrier's entry.
        Carrier& seated = m_carriers[carrier];
        // If rider 7 alone held seat 0 and rider 9 is ordered there, Detach(7) takes the count
        // from 1 to 0 and drops the entry. The lookup above then makes a new one with no seats,
        // which is filled again here.
        if (seated.seats.Count() == 0)
            for (uint32_t i = 0; i < record->seatCount; ++i)
                seated.seats.Add(0);
        const SeatDef& seat = record->seats[seatIndex];
        if (seat.effectId)
            effect = m_host->StartSeatEffect(seat.effectId, seat.effectParam1, seat.effectParam2);
        seated.seats[seatIndex] = rider;
        ++seated.riderCount;
    }
    // Written for carriers without a record too; OnAgentRemoved later finds such riders through
    // this table alone.
    m_riders.Add(rider, Rider{carrier, effect, seatIndex, flags});
    m_host->AttachAgent(rider, carrier);
    return true;
}

void CContext::Detach(uint32_t rider) {
    Rider* entry = m_riders.Get(rider);
    if (!entry)
        return;
    const Rider seated = *entry;
    // Null for a carrier without a seat record, which never gets an entry; the effect, the rider's
    // entry and the host are still dealt with below.
    if (Carrier* carrier = m_carriers.Get(seated.carrier)) {
        if (carrier->riderCount)
            --carrier->riderCount;
        if (seated.seat < carrier->seats.Count() && carrier->seats[seated.seat] == rider)
            carrier->seats[seated.seat] = 0;
        // The last rider takes the entry with it, so a Carrier reference or pointer held across
        // Detach may dangle.
        if (carrier->riderCount == 0)
            m_carriers.Remove(seated.carrier);
    }
    if (seated.effect != NO_EFFECT && m_host)
        m_host->StopSeatEffect(seated.effect);
    m_riders.Remove(rider);
    if (m_host)
        m_host->DetachAgent(rider);
}

void CContext::Advance() {
    if (!m_host || m_pending.Count() == 0)
        return;
    // The riders are gathered first because the second loop removes entries from m_pending, which
    // must not change while it is being walked.
    TArray<uint32_t> ready(m_pending.Count());
    for (auto& entry : m_pending)
        if (m_host->AgentExists(entry.value.carrier))
            ready.Add(entry.key);
    for (uint32_t rider : ready) {
        const Pending order = *m_pending.Get(rider);
        // Removed before Attach, so an order that Attach refuses is not tried again every frame.
        m_pending.Remove(rider);
        (void)Attach(rider, order.carrier, order.seat, order.flags);
    }
}

uint32_t CContext::GetCarrier(uint32_t rider) const {
    const Rider* entry = m_riders.Get(rider);
    return entry ? entry->carrier : 0;
}

const SeatDef* CContext::SeatOf(uint32_t rider) const {
    const Rider* entry = m_riders.Get(rider);
    if (!entry || !m_host)
        return nullptr;
    // The record is looked up anew from the carrier's current key, so the stored seat index is
    // checked against it again. A rider seated without a record gives null.
    const SeatRecordDef* record = FindSeatRecord(m_host->GetSeatRecordKey(entry->carrier));
    return record && entry->seat < record->seatCount ? &record->seats[entry->seat] : nullptr;
}

void CContext::GetSeatOffset(float out[3], uint32_t rider) const {
    const SeatDef* seat = SeatOf(rider);
    for (unsigned k = 0; k < 3; ++k)
        out[k] = seat ? seat->offset[k] : 0.0f;
}

void CContext::OnAttachMessage(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags) {
    if (!m_host || !m_host->AgentExists(rider))
        return;
    if (m_host->AgentExists(carrier)) {
        // The newer order replaces a waiting one, which Advance would otherwise carry out later
        // and move the rider again.
        m_pending.Remove(rider);
        (void)Attach(rider, carrier, seatIndex, flags);
    } else {
        // Until Advance carries the order out, the rider keeps the seat it has.
        m_pending.Add(rider, Pending{carrier, seatIndex, flags});
    }
}

void CContext::OnAttachUpdateMessage(uint32_t rider, uint32_t carrier, uint32_t seatIndex, uint32_t flags) {
    if (!m_host || !m_host->AgentExists(rider))
        return;
    // Tested before the carrier is looked at, so getting off works even when the carrier id names
    // no agent.
    if (flags & RIDE_FLAG_DETACH) {
        m_pending.Remove(rider);
        Detach(rider);
        return;
    }
    if (m_host->AgentExists(carrier)) {
        m_pending.Remove(rider);
        (void)Attach(rider, carrier, seatIndex, flags);
    } else {
        // The update bit is added to waiting orders alone: flags 1 reads back as 3 from
        // GetPendingFlags.
        m_pending.Add(rider, Pending{carrier, seatIndex, flags | RIDE_FLAG_UPDATE});
    }
}

bool CContext::GetSeatTransform(uint32_t rider, float position[4], float direction[3]) const {
    const SeatDef* seat = SeatOf(rider);
    if (!seat)
        return false;
    // SeatOf returned a seat, so the rider's entry and the host are both known to exist here.
    const uint32_t carrier = m_riders.Get(rider)->carrier;
    Matrix43 carrierBone, riderBone;
    if (!m_host->GetBoneTransform(carrier, seat->carrierBone, &carrierBone) ||
        !m_host->GetBoneTransform(rider, seat->riderBone, &riderBone))
        return false;
    // The rider's bone is inverted so that the product relates the two bones. Equal bone
    // transforms cancel to the identity, giving position 0, 0, 0 and direction 1, 0, 0.
    riderBone.Invert();
    Matrix43 m;
    MathMatrixMultiply(&m, carrierBone, riderBone);
    for (unsigned k = 0; k < 3; ++k)
        position[k] = m.m[k][3];
    position[3] = 0;
    // The first column is the direction and the fourth is the position. A column of 0, 3, 4 has
    // length 5 and gives 0, 0.6, 0.8; a zero column gives zeros instead of a division by zero.
    const float x[3] = {m.m[0][0], m.m[1][0], m.m[2][0]};
    const float length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (unsigned k = 0; k < 3; ++k)
        direction[k] = length > 0 ? x[k] / length : 0.0f;
    return true;
}

void CContext::OnAgentRemoved(uint32_t agent) {
    Detach(agent);
    m_pending.Remove(agent);
    if (Carrier* carrier = m_carriers.Get(agent)) {
        // The riders are copied out because Detach clears the seats being walked and, with the
        // last rider, removes the entry that holds them.
        TArray<uint32_t> riders(carrier->seats.Count());
        for (uint32_t rider : carrier->seats)
            if (rider)
                riders.Add(rider);
        for (uint32_t rider : riders)
            Detach(rider);
        m_carriers.Remove(agent);
    }
    // Riders seated on it without seat bookkeeping (a carrier without a
    // seat record).
    TArray<uint32_t> unseated(8);
    for (auto& entry : m_riders)
        if (entry.value.carrier == agent)
            unseated.Add(entry.key);
    for (uint32_t rider : unseated)
        Detach(rider);
}

// Counts seat bookkeeping, so a carrier without a seat record reads 0 even while agents ride it.
uint32_t CContext::GetRiderCount(uint32_t carrier) const {
    const Carrier* entry = m_carriers.Get(carrier);
    return entry ? entry->riderCount : 0;
}

uint32_t CContext::GetSeatRider(uint32_t carrier, uint32_t seat) const {
    const Carrier* entry = m_carriers.Get(carrier);
    return entry && seat < entry->seats.Count() ? entry->seats[seat] : 0;
}

uint32_t CContext::GetPendingFlags(uint32_t rider) const {
    const Pending* entry = m_pending.Get(rider);
    return entry ? entry->flags : 0;
}

// NO_EFFECT stands both for an agent that rides nothing and for a seat without an effect.
uint32_t CContext::GetEffectHandle(uint32_t rider) const {
    const Rider* entry = m_riders.Get(rider);
    return entry ? entry->effect : NO_EFFECT;
}

}  // namespace RdClient

void RdCliContextStartup() { CRideContextSlot::Register(); }
