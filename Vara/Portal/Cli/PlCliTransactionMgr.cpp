// The portal transaction manager and the model's transaction ids.
#include "Vara/Portal/Cli/PlCliTransactionMgr.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Portal/PortalConst.h"

// ---- Transaction ids ----

uint32_t CPlTransactionIds::Next() {
    // The mask wraps the counter within 29 bits: after 0x1FFFFFFF the sum 0x20000000 masks to 0,
    // which the next step turns into 1.
    m_last = (m_last + 1) & ID_MASK;
    if (!m_last)
        m_last = 1;
    // The count stops at ID_MASK, the number of distinct nonzero ids, so it can never wrap back to
    // a small value.
    if (m_issuedSinceReset < ID_MASK)
        ++m_issuedSinceReset;
    return m_last;
}

void CPlTransactionIds::Reset() {
    // The first current id is the one Next will return, so it needs the same skip over 0.
    m_firstCurrent = ((m_last + 1) & ID_MASK) ? ((m_last + 1) & ID_MASK) : 1;
    m_issuedSinceReset = 0;
}

bool CPlTransactionIds::IsCurrent(uint32_t id) const {
    // Just after a reset m_last lies behind m_firstCurrent, and the span below would wrap to
    // nearly the whole range; the zero count keeps stale ids from passing.
    if (!id || id > ID_MASK || !m_issuedSinceReset)
        return false;
    if (m_issuedSinceReset >= ID_MASK)
        return true;  // every id has been issued since the reset
    // The ids since the reset run from m_firstCurrent through m_last, skipping 0.
    const uint32_t distance = (id - m_firstCurrent) & ID_MASK;
    // Masked subtraction keeps the test right across the wrap. If m_firstCurrent is 0x1FFFFFFE and
    // three ids were issued, m_last is 1 and the span is 3. Id 1 has distance 3 and passes; id 2
    // has distance 4 and fails.
    const uint32_t issuedSpan = (m_last - m_firstCurrent) & ID_MASK;
    return distance <= issuedSpan;
}

// ---- Manager ----

struct CPlCliTransactionMgr::Lookup {
    // Kind, name and id together form the key by which Lookup_ merges requests.
    bool group;
    uint32_t requestId;
    uint32_t flags;
    // Sized for the longer group names; user names use only the first USER_LOOKUP_NAME_CHARS.
    char16_t name[GROUP_LOOKUP_NAME_CHARS];
    Guid id;
};

namespace {

using WeakObject = TWeakRef<IPortalObject>;

// The list that receives the reference owns it and must release it with MemDelete; the object
// itself is not owned.
WeakObject* NewWeak(IPortalObject* object) {
    auto* weak = MemNew<WeakObject>(MemCategoryGetUncategorized());
    weak->Set(object);
    return weak;
}

// Orders field by field, so that the sort has a consistent order for ids.
bool GuidLess(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

// The queue's order: gone objects last; then ascending class; within a
// class, groups by id and other objects by watch flags. The end is served first.
bool QueueLess(const WeakObject* a, const WeakObject* b) {
    const IPortalObject* x = a->Get();
    const IPortalObject* y = b->Get();
    // Two gone objects compare as equal, which keeps the ordering valid for the sort.
    if (!x || !y)
        return x && !y;
    const uint32_t classX = x->GetWatchClass();
    const uint32_t classY = y->GetWatchClass();
    if (classX != classY)
        return classX < classY;
    // Objects of one class must share a type, or comparing ids or flags between them would mean
    // nothing.
    ASSERTMSG(x->GetPortalObjectType() == y->GetPortalObjectType(),
              "object1->GetPortalObjectType() == object2->GetPortalObjectType()");
    if (x->GetPortalObjectType() == PORTAL_OBJECT_TYPE_GROUP) {
        PlWatchKey keyX, keyY;
        x->GetWatchKey(&keyX);
        y->GetWatchKey(&keyY);
        return GuidLess(keyX.id, keyY.id);
    }
    // Puts equal flags side by side, which lets SendBatch gather a batch by walking backwards.
    return x->GetWatchFlags() < y->GetWatchFlags();
}

// Each kind has its own translation of watch flags; gem vault flags pass unchanged. A kind without
// a case raises the assertion and yields 0.
uint32_t ServiceFlags(EPortalObjectType kind, uint32_t flags) {
    switch (kind) {
        case PORTAL_OBJECT_TYPE_CHANNEL: return PlUtilFlagsToNet(PORTAL_FLAG_SET_CHANNEL_WATCH, flags);
        case PORTAL_OBJECT_TYPE_GROUP: return PlUtilFlagsToNet(PORTAL_FLAG_SET_GROUP_WATCH, flags);
        case PORTAL_OBJECT_TYPE_LEADER: return PlUtilFlagsToNet(PORTAL_FLAG_SET_LEADER_WATCH, flags);
        case PORTAL_OBJECT_TYPE_USER: return PlUtilFlagsToNet(PORTAL_FLAG_SET_USER_WATCH, flags);
        case PORTAL_OBJECT_TYPE_GEM_VAULT: return flags;
        default: ErrorAssertFailed("No valid case for switch variable 'object'", __FILE__, __LINE__); return 0;
    }
}

}  // namespace

// The manager keeps ids and sender as plain pointers and never deletes them, so both must stay
// valid while it is in use.
CPlCliTransactionMgr::CPlCliTransactionMgr(CPlTransactionIds* ids, IPlCliRequestSender* sender, ClockProc clock)
    : m_ids(ids), m_sender(sender), m_clock(clock) {
    ASSERT(ids && sender);
    m_watchQueue.SetChunk(21);
    m_retryList.SetChunk(21);
    m_flood.ChargeAt(0, FLOOD_MAX_MS, Now());
}

CPlCliTransactionMgr::~CPlCliTransactionMgr() { Reset(); }

uint32_t CPlCliTransactionMgr::Now() const { return m_clock ? m_clock() : TimeGetMs(); }

uint32_t CPlCliTransactionMgr::Backlog() const { return m_flood.GetBacklog(FLOOD_MAX_MS, Now()); }

// The arrays hold raw pointers, so each entry is deleted before its array is cleared. The flood
// timer is left alone: a reset does not win the client a new allowance. Replies to forgotten
// requests then make OnReply return false.
void CPlCliTransactionMgr::Reset() {
    for (WeakObject* weak : m_watchQueue)
        MemDelete(weak);
    m_watchQueue.Clear();
    for (WeakObject* weak : m_retryList)
        MemDelete(weak);
    m_retryList.Clear();
    m_retryRunning = false;
    for (const Request& request : m_requests)
        MemDelete(request.object);
    m_requests.Clear();
    for (Lookup* lookup : m_lookups)
        MemDelete(lookup);
    m_lookups.Clear();
}

void CPlCliTransactionMgr::SetRetryRange(uint32_t minSeconds, uint32_t maxSeconds) {
    m_retryMin = minSeconds;
    // Keeps the range from being inverted: 10 and 5 become 10 and 10.
    m_retryMax = maxSeconds < minSeconds ? minSeconds : maxSeconds;
}

// The queue records only which object changed. Its key and flags are read when the request is
// sent, so several changes before that end in one request with the latest flags.
void CPlCliTransactionMgr::QueueWatch(IPortalObject* object) {
    ASSERTMSG(object, "object");
    for (const WeakObject* weak : m_watchQueue) {
        if (weak->Get() == object)
            return;
    }
    m_watchQueue.Add(NewWeak(object));
}

void CPlCliTransactionMgr::Update() {
    const uint32_t now = Now();
    // Runs ahead of the flood test because it only queues objects again and charges nothing.
    ServeRetries(now);
    // The hold is the ceiling less one charge, 180000 - 3000 = 177000 ms. From there on, sorting
    // and serving wait for a later frame.
    if (m_flood.GetBacklog(FLOOD_MAX_MS, now) >= FLOOD_HOLD_MS)
        return;
    ServeWatchQueue(now);
    // Lookups come second and get only the allowance that the watches left over.
    ServeLookups(now);
}

void CPlCliTransactionMgr::ServeRetries(uint32_t now) {
    // The signed difference survives the wrap of the millisecond clock: with a due time of
    // 0xFFFFFFF0 and now at 5, it is 21, so the retry is due.
    if (!m_retryRunning || static_cast<int32_t>(now - m_retryDue) < 0)
        return;
    m_retryRunning = false;
    // SetPendingWatch queues the object again (through QueueWatch).
    TArray<WeakObject*> due;
    for (WeakObject* weak : m_retryList)
        due.Add(weak);
    // The list is emptied before any object is called, so the loop runs over a private copy.
    m_retryList.Clear();
    for (WeakObject* weak : due) {
        if (IPortalObject* object = weak->Get())
            object->SetPendingWatch();
        MemDelete(weak);
    }
}

void CPlCliTransactionMgr::ServeWatchQueue(uint32_t now) {
    if (!m_watchQueue.Count())
        return;
    std::stable_sort(m_watchQueue.begin(), m_watchQueue.end(), QueueLess);
    // The sort put gone objects at the end, so popping until a valid one appears leaves only live
    // entries, as SendBatch requires.
    while (m_watchQueue.Count() && !m_watchQueue.Top()->IsValid())
        MemDelete(m_watchQueue.Pop());
    unsigned end = m_watchQueue.Count();
    // One charge pays for one request, whether it carries a single object or a full batch. Here
    // end is the number of entries still unserved.
    while (end && m_flood.ChargeAt(FLOOD_CHARGE_MS, FLOOD_MAX_MS, now)) {
        IPortalObject* object = m_watchQueue[end - 1]->Get();
        ASSERTMSG(object, "matchingObjectIter->IsValid()");
        const uint32_t watchClass = object->GetWatchClass();
        unsigned first = end - 1;
        if (watchClass == 0 || watchClass == 2)
            first = SendBatch(end - 1);  // ordinary users and channels
        else
            SendSingle(object);
        // Covers the whole range just sent, from first up to end, and frees the queue's
        // references.
        for (unsigned i = first; i < end; ++i) {
            if (IPortalObject* served = m_watchQueue[i]->Get())
                served->ClearPendingWatch();
            MemDelete(m_watchQueue[i]);
        }
        end = first;
    }
    // The slots from end onwards hold deleted pointers and must be cut off; entries the allowance
    // did not reach stay for a later Update.
    m_watchQueue.SetCount(end);
}

// Sends the entry at last together with matching entries just before it, and returns the index of
// the first one included. All entries up to last must be live.
unsigned CPlCliTransactionMgr::SendBatch(unsigned last) {
    const IPortalObject* head = m_watchQueue[last]->Get();
    const EPortalObjectType kind = head->GetPortalObjectType();
    const uint32_t flags = head->GetWatchFlags();
    unsigned first = last;
    // Stops at exactly BATCH_MAX entries: with last at 600 and all matching, first ends at 88, and
    // 600 - 88 + 1 = 513.
    while (first > 0 && last - first + 1 < BATCH_MAX) {
        const IPortalObject* before = m_watchQueue[first - 1]->Get();
        if (before->GetPortalObjectType() != kind || before->GetWatchFlags() != flags)
            break;
        --first;
    }
    const unsigned count = last - first + 1;
    if (kind == PORTAL_OBJECT_TYPE_USER) {
        TArray<Guid> ids;
        ids.SetCount(count);
        for (unsigned i = 0; i < count; ++i) {
            const IPortalObject* user = m_watchQueue[first + i]->Get();
            ASSERTMSG(user->GetPortalObjectType() == PORTAL_OBJECT_TYPE_USER,
                      "(*headerIter)->GetPortalObjectType() == PORTAL_OBJECT_TYPE_USER");
            ASSERTMSG(user->GetWatchFlags() == flags, "user->GetWatchFlags() == watchFlags");
            PlWatchKey key;
            user->GetWatchKey(&key);
            ids[i] = key.id;
        }
        // Batches carry no transaction id and add nothing to m_requests, so the busy retry in
        // OnReply covers only objects sent by SendSingle.
        m_sender->SendUserWatchBatch(ids.Data(), count, ServiceFlags(kind, flags));
    } else if (kind == PORTAL_OBJECT_TYPE_CHANNEL) {
        TArray<const char16_t*> names;
        names.SetCount(count);
        for (unsigned i = 0; i < count; ++i) {
            const IPortalObject* channel = m_watchQueue[first + i]->Get();
            ASSERTMSG(channel->GetPortalObjectType() == PORTAL_OBJECT_TYPE_CHANNEL,
                      "(*headerIter)->GetPortalObjectType() == PORTAL_OBJECT_TYPE_CHANNEL");
            ASSERTMSG(channel->GetWatchFlags() == flags, "channel->GetWatchFlags() == watchFlags");
            PlWatchKey key;
            channel->GetWatchKey(&key);
            names[i] = key.name;
        }
        m_sender->SendChannelWatchBatch(names.Data(), count, ServiceFlags(kind, flags));
    } else {
        ErrorAssertFailed("No valid case for switch variable 'object->GetPortalObjectType()'", __FILE__, __LINE__);
    }
    return first;
}

void CPlCliTransactionMgr::SendSingle(IPortalObject* object) {
    const EPortalObjectType kind = object->GetPortalObjectType();
    ASSERTMSG(kind != PORTAL_OBJECT_TYPE_LEADERBOARD && kind < PORTAL_OBJECT_TYPES, "object");
    PlWatchKey key;
    object->GetWatchKey(&key);
    const uint32_t id = m_ids->Next();
    m_sender->SendWatch(id, kind, key, ServiceFlags(kind, object->GetWatchFlags()));
    // Needs a weak reference of its own, since ServeWatchQueue deletes the queue's right after
    // this call.
    m_requests.Add({id, NewWeak(object)});
}

// Fills the gap with the last request, so the order of m_requests is not kept: dropping index 1 of
// A, B, C leaves A, C. The reference must be freed before its slot is overwritten.
void CPlCliTransactionMgr::DropRequest(unsigned index) {
    MemDelete(m_requests[index].object);
    m_requests[index] = m_requests.Top();
    m_requests.Pop();
}

bool CPlCliTransactionMgr::OnReply(uint32_t requestId, uint16_t result) {
    for (unsigned i = 0; i < m_requests.Count(); ++i) {
        if (m_requests[i].id != requestId)
            continue;
        IPortalObject* object = m_requests[i].object->Get();
        // A retry needs a busy answer, a range other than 0 to 0 and an object that still exists.
        // Other replies just close the request.
        if (result == PL_REPLY_BUSY && (m_retryMin || m_retryMax) && object) {
            bool listed = false;
            for (const WeakObject* weak : m_retryList)
                listed = listed || weak->Get() == object;
            // An object is listed once, even if several of its requests come back busy.
            if (!listed)
                m_retryList.Add(NewWeak(object));
            // The first busy reply sets the deadline, and later ones join it, so all listed
            // objects are retried together.
            if (!m_retryRunning) {
                m_retryRunning = true;
                // The range is in seconds and the clock in milliseconds: a draw of 7 gives a delay
                // of 7000.
                m_retryDue = Now() + m_random.Range(m_retryMin, m_retryMax) * 1000;
            }
        }
        DropRequest(i);
        return true;
    }
    return false;
}

uint32_t CPlCliTransactionMgr::LookupUser(const char16_t* name, const Guid& id, uint32_t flags) {
    return Lookup_(false, name, id, flags);
}

uint32_t CPlCliTransactionMgr::LookupGroup(const char16_t* name, const Guid& id, uint32_t flags) {
    return Lookup_(true, name, id, flags);
}

uint32_t CPlCliTransactionMgr::Lookup_(bool group, const char16_t* name, const Guid& id, uint32_t flags) {
    char16_t key[GROUP_LOOKUP_NAME_CHARS];
    // The name is copied under the limit of its kind before the comparison, so it is compared in
    // the same form as the stored names.
    StrCopy(key, name ? name : u"", group ? GROUP_LOOKUP_NAME_CHARS : USER_LOOKUP_NAME_CHARS);
    for (Lookup* lookup : m_lookups) {
        if (lookup->group == group && std::memcmp(&lookup->id, &id, sizeof id) == 0 &&
            StrCmp(lookup->name, key) == 0) {
            // Flags 2 and then 4 for the same key give one lookup with flags 6, and both callers
            // hold the same id. This works only until ServeLookups sends it; after that the key
            // gets a new lookup.
            lookup->flags |= flags;
            return lookup->requestId;
        }
    }
    auto* lookup = MemNew<Lookup>(MemCategoryGetUncategorized());
    ASSERTMSG(lookup, "requestData");
    lookup->group = group;
    lookup->requestId = m_ids->Next();
    lookup->flags = flags;
    StrCopy(lookup->name, key, GROUP_LOOKUP_NAME_CHARS);
    lookup->id = id;
    m_lookups.Add(lookup);
    return lookup->requestId;
}

void CPlCliTransactionMgr::ServeLookups(uint32_t now) {
    unsigned served = 0;
    // The count is tested first, so no charge is spent when no lookup is left.
    while (served < m_lookups.Count() && m_flood.ChargeAt(FLOOD_CHARGE_MS, FLOOD_MAX_MS, now)) {
        Lookup* lookup = m_lookups[served++];
        if (lookup->group)
            m_sender->SendLookupGroup(lookup->requestId, lookup->name, lookup->id, lookup->flags);
        else
            m_sender->SendLookupUser(lookup->requestId, lookup->name, lookup->id, lookup->flags);
        MemDelete(lookup);
    }
    if (served) {
        // Moves the unserved lookups to the front in their old order, so the oldest goes first
        // next time: with 2 of 5 served, entries 2 to 4 move to 0 to 2 and the count becomes 3.
        for (unsigned i = served; i < m_lookups.Count(); ++i)
            m_lookups[i - served] = m_lookups[i];
        m_lookups.SetCount(m_lookups.Count() - served);
    }
}
