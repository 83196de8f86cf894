#pragma once
// The portal transaction manager: turns changes of watch sets on portal
// objects into watch requests, keeps the outstanding request ids, spreads
// requests over time so that the client never floods the portal (a flood
// timer charging 3 s a request against 3 min), retries objects that the
// portal answered "busy", and sends user and group lookups. Ordinary users
// and channels with equal watch flags share one batch request of up to 513
// objects. Client context thread only; the context calls Update once a frame.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/FloodTimer/FloodTimer.h"
#include "Services/Random/RandomGenerators.h"
#include "Vara/Portal/PlObject.h"

// Transaction ids of the portal model: 29 bits, never 0. A reset does not
// rewind the counter: replies to ids issued before the reset are recognised
// and dropped, so that they cannot be taken for the answers of new requests.
class CPlTransactionIds {
public:
    static constexpr uint32_t ID_MASK = 0x1FFFFFFF;

    CPlTransactionIds() = default;
    // Continues after a given last id (a reset state; for tests of the wrap).
    explicit CPlTransactionIds(uint32_t last) : m_last(last & ID_MASK) { Reset(); }

    uint32_t Next();
    // Every id issued so far becomes stale.
    void Reset();
    // Issued since the last reset (and not 0).
    bool IsCurrent(uint32_t id) const;
    uint32_t Last() const { return m_last; }

private:
    uint32_t m_last = 0;
    uint32_t m_firstCurrent = 1;
    uint32_t m_issuedSinceReset = 0;
};

// The requests the manager sends; the portal glue implements them over the
// portal client. Flags are in the service's form.
class IPlCliRequestSender {
public:
    virtual void SendUserWatchBatch(const Guid* userIds, unsigned count, uint32_t flags) = 0;
    virtual void SendChannelWatchBatch(const char16_t* const* channelNames, unsigned count, uint32_t flags) = 0;
    virtual void SendWatch(uint32_t transactionId, EPortalObjectType kind, const PlWatchKey& key, uint32_t flags) = 0;
    virtual void SendLookupUser(uint32_t transactionId, const char16_t* name, const Guid& id, uint32_t flags) = 0;
    virtual void SendLookupGroup(uint32_t transactionId, const char16_t* name, const Guid& id, uint32_t flags) = 0;

protected:
    ~IPlCliRequestSender() = default;
};

// The portal's answer "busy" (the reply's first 16-bit word).
constexpr uint16_t PL_REPLY_BUSY = 42;

class CPlCliTransactionMgr {
public:
    static constexpr uint32_t FLOOD_CHARGE_MS = 3000;
    static constexpr uint32_t FLOOD_MAX_MS = 180000;
    static constexpr uint32_t FLOOD_HOLD_MS = 177000;
    static constexpr unsigned BATCH_MAX = 513;
    static constexpr unsigned USER_LOOKUP_NAME_CHARS = 72;
    static constexpr unsigned GROUP_LOOKUP_NAME_CHARS = 120;

    using ClockProc = uint32_t (*)();

    CPlCliTransactionMgr(CPlTransactionIds* ids, IPlCliRequestSender* sender, ClockProc clock = nullptr);
    ~CPlCliTransactionMgr();
    CPlCliTransactionMgr(const CPlCliTransactionMgr&) = delete;
    CPlCliTransactionMgr& operator=(const CPlCliTransactionMgr&) = delete;

    // Once a frame: the retry timer, then the watch queue, then the lookups.
    void Update();
    // Queues the object unless an entry already refers to it.
    void QueueWatch(IPortalObject* object);
    // A queued lookup of the same kind and key gains the flags and keeps its
    // id; else a new lookup with a new id. Returns the request id.
    uint32_t LookupUser(const char16_t* name, const Guid& id, uint32_t flags);
    uint32_t LookupGroup(const char16_t* name, const Guid& id, uint32_t flags);
    // A reply to a request id; true when the id was a watch request of the
    // manager (which then takes the reply).
    bool OnReply(uint32_t requestId, uint16_t result);
    // Seconds of the busy retry, both 0 for none (the mission context's range).
    void SetRetryRange(uint32_t minSeconds, uint32_t maxSeconds);
    void SeedRandom(uint32_t seed) { m_random.Seed(seed); }
    // Forgets every outstanding request and queued lookup (the model's reset).
    void Reset();

    unsigned QueuedWatches() const { return m_watchQueue.Count(); }
    unsigned QueuedLookups() const { return m_lookups.Count(); }
    unsigned OutstandingRequests() const { return m_requests.Count(); }
    uint32_t Backlog() const;

private:
    struct Lookup;
    struct Request {
        uint32_t id;
        TWeakRef<IPortalObject>* object;
    };

    uint32_t Now() const;
    void ServeRetries(uint32_t now);
    void ServeWatchQueue(uint32_t now);
    void ServeLookups(uint32_t now);
    unsigned SendBatch(unsigned last);
    void SendSingle(IPortalObject* object);
    uint32_t Lookup_(bool group, const char16_t* name, const Guid& id, uint32_t flags);
    void DropRequest(unsigned index);

    CPlTransactionIds* m_ids;
    IPlCliRequestSender* m_sender;
    ClockProc m_clock;
    CFloodTimer m_flood;
    CRandom m_random;
    TArray<TWeakRef<IPortalObject>*> m_watchQueue;
    TArray<TWeakRef<IPortalObject>*> m_retryList;
    TArray<Request> m_requests;
    TArray<Lookup*> m_lookups;
    uint32_t m_retryMin = 0;
    uint32_t m_retryMax = 0;
    bool m_retryRunning = false;
    uint32_t m_retryDue = 0;
};
