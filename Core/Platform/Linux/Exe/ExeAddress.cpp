// Host-name look-ups on the "AddressLookup" thread, the machine's own
// addresses, and NetAddress at the system calls.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/ExeAddressInt.h"

namespace {

// Resolves host names without blocking the caller, lists the machine's own addresses, and converts
// between NetAddress and the system's socket addresses. A look-up becomes a record queued under
// the module's lock; a look-up thread resolves the records in turn, and a pool task passes the
// result to the caller's notify and frees the record. Literal addresses skip the queue and are
// answered at once on the caller's thread. Cancelling or shutting down still answers a waiting
// look-up, with no addresses. ExeAddressStartup must have run before a name can be queued.
constexpr unsigned LOOKUP_HOST_CHARS = 128;
// Why a look-up gave no address, besides the resolver's own errors.
constexpr unsigned LOOKUP_ERROR_SHUTDOWN = 1115;
constexpr unsigned LOOKUP_ERROR_CANCELLED = 1223;

enum LookupState : unsigned {
    LOOKUP_QUEUED,
    LOOKUP_RUNNING,
    LOOKUP_ABANDONED,  // cancelled while the resolver has it: its answer is dropped
};

// A record belongs to the pending list until the resolver has finished with it or it is withdrawn,
// and then to the pool task that deletes it. While it is in the pending list, its state and link
// change only under the module's lock.
struct LookupRecord {
    TLink<LookupRecord> link;
    uint16_t defaultPort = 0;
    unsigned error = 0;
    IAddressLookupNotify* notify = nullptr;
    uint32_t id = 0;
    LookupState state = LOOKUP_QUEUED;
    addrinfo* result = nullptr;
    char16_t host[LOOKUP_HOST_CHARS] = {};
    // UTF-8 needs at most three bytes for one UTF-16 unit, so 127 units and the terminator fit in
    // the 384 bytes.
    char name[LOOKUP_HOST_CHARS * 3] = {};

    LookupRecord() = default;
    ~LookupRecord() {
        if (result)
            freeaddrinfo(result);
    }
    LookupRecord(const LookupRecord&) = delete;
    LookupRecord& operator=(const LookupRecord&) = delete;
};

// The lock guards the pending list, the thread pointer and the id counter, and also the state of
// the records in the list.
struct LookupModule {
    CCriticalSection lock;
    TList<LookupRecord> pending{static_cast<int>(offsetof(LookupRecord, link))};
    CThread* thread = nullptr;
    uint32_t lastId = 0;
};

constinit LookupModule* s_module = nullptr;
constinit std::atomic<AddressResolveHook> s_resolveHook{nullptr};

LookupRecord* NewRecord() { return MemNew<LookupRecord>(MemCategoryGetNetworking()); }

// On a Compute thread: the answer as addresses, then the caller's notify.
void CompleteOnPool(void* parameter) {
    LookupRecord* record = static_cast<LookupRecord*>(parameter);
    TArray<NetAddress> addresses;
    if (!record->error) {
        for (const addrinfo* entry = record->result; entry; entry = entry->ai_next) {
            NetAddress address;
            if (!AddressFromSockAddr(entry->ai_addr, &address))
                continue;
            AddressSetPort(&address, record->defaultPort);
            addresses.Add(address);
        }
    }
    // The address array is local to this function, so the notify must copy what it wants to keep.
    // A failed, cancelled or shut-down look-up arrives here as a count of 0; the error code itself
    // is not passed on.
    record->notify->OnLookup(record->host, addresses.Count(), addresses.Data());
    ASSERTMSG(!record->link.IsLinked(), "!m_link.IsLinked()");
    PerfDecrement(PERF_LOOKUPS_PENDING);
    MemDelete(record);
}

void Complete(LookupRecord* record) { ThreadPoolQueueCompute(CompleteOnPool, record); }

// A record the resolver still holds is left to the look-up thread; the
// caller gets a copy that completes now with the given error.
void Withdraw(LookupRecord* record, unsigned error, TList<LookupRecord>* completions) {
    record->link.Unlink();
    if (record->state != LOOKUP_RUNNING) {
        record->error = error;
        completions->InsertTail(record);
        return;
    }
    // Off the list, the record can no longer be found by a second cancel. The look-up thread reads
    // this state once the resolver returns and deletes the record then.
    record->state = LOOKUP_ABANDONED;
    // The copy goes straight to completion, so its UTF-8 name is left empty. It also takes over
    // the original's place in the pending counter, which the abandoned record does not decrement.
    LookupRecord* copy = NewRecord();
    copy->defaultPort = record->defaultPort;
    copy->notify = record->notify;
    copy->id = record->id;
    copy->error = error;
    StrCopy(copy->host, record->host, LOOKUP_HOST_CHARS);
    completions->InsertTail(copy);
}

void CompleteAll(TList<LookupRecord>* completions) {
    while (LookupRecord* record = completions->Head()) {
        // Queueing hands the record to another thread, which may delete it at once, so it has to
        // leave this list first.
        record->link.Unlink();
        Complete(record);
    }
}

unsigned LookupThreadProc(IThread* thread, void*) {
    LookupModule* module = s_module;
    for (;;) {
        LookupRecord* record = nullptr;
        {
            CCriticalSectionScope scope(module->lock);
            // The oldest queued record is taken, so names are resolved in the order they came in.
            // The record stays linked while it runs, which is how a cancel can still find it by
            // its id.
            for (LookupRecord* next = module->pending.Head(); next; next = module->pending.Next(next)) {
                if (next->state == LOOKUP_QUEUED) {
                    record = next;
                    break;
                }
            }
            if (record)
                record->state = LOOKUP_RUNNING;
        }
        if (!record) {
            if (thread->Sleep(SYNC_WAIT_INFINITE) == THREAD_SLEEP_STOP)
                break;
            continue;
        }

        // The name is read without the lock here and in getaddrinfo. That works because a running
        // record is freed by this thread alone; Withdraw merely marks it.
        if (const AddressResolveHook hook = s_resolveHook.load(std::memory_order_seq_cst))
            hook(record->name);
        addrinfo hints = {};
        hints.ai_family = AF_UNSPEC;
        // Without a socket type the resolver would list the same address once for each type, and
        // the notify would see duplicates.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int error = getaddrinfo(record->name, nullptr, &hints, &result);

        bool abandoned;
        {
            CCriticalSectionScope scope(module->lock);
            // The check and the unlinking share one hold of the lock, so a cancel comes either
            // before both, and abandons the record, or after both, and finds nothing.
            abandoned = record->state == LOOKUP_ABANDONED;
            if (!abandoned)
                record->link.Unlink();
        }
        // Stored before the abandoned case is handled, so that the record's destructor frees the
        // resolver's list on that path too.
        record->result = result;
        if (abandoned) {
            MemDelete(record);
            continue;
        }
        // The resolver's errors can be negative; they are kept as magnitudes, so -2 becomes 2, and
        // 0 still means success.
        record->error = error ? static_cast<unsigned>(error < 0 ? -error : error) : 0;
        Complete(record);
    }
    return 0;
}

// Orders the machine's addresses: the most public first.
unsigned LocalRank(const NetAddress& address) {
    const unsigned type = AddressGetType(address);
    if (AddressIsIPv6(address)) {
        // IPv6 types without a case of their own rank as public, so such an address ties at 0 with
        // a public IPv4 one.
        switch (type) {
        case ADDRESS_TYPE_PRIVATE_192: return 1;
        case ADDRESS_TYPE_LOOPBACK: return 4;
        case ADDRESS_TYPE_LINK_LOCAL: return 5;
        default: return 0;
        }
    }
    switch (type) {
    case ADDRESS_TYPE_LOOPBACK_OTHER:
    case ADDRESS_TYPE_LOOPBACK: return 4;
    case ADDRESS_TYPE_LINK_LOCAL: return 5;
    default: return type;  // public 0, then the private ranges 1 to 3
    }
}

bool LocalBefore(const NetAddress& a, const NetAddress& b) {
    const unsigned rankA = LocalRank(a);
    const unsigned rankB = LocalRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    // Equal ranks fall back to comparing the raw bytes, so their order does not follow the order
    // in which the system lists its interfaces.
    return std::memcmp(&a, &b, sizeof a) < 0;
}

}  // namespace

// The port and the IPv4 address are copied unconverted, because NetAddress holds them in network
// byte order as the socket structures do. For another family the output is zeroed and its length
// is 0.
bool AddressToSockAddr(const NetAddress& address, sockaddr_storage* out, socklen_t* outLength) {
    std::memset(out, 0, sizeof *out);
    if (AddressIsIPv4(address)) {
        sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(out);
        v4->sin_family = AF_INET;
        v4->sin_port = address.port;
        v4->sin_addr.s_addr = address.ipv4;
        *outLength = sizeof *v4;
        return true;
    }
    if (AddressIsIPv6(address)) {
        sockaddr_in6* v6 = reinterpret_cast<sockaddr_in6*>(out);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = address.port;
        // For IPv6 the ipv4 field carries the flow information; AddressFromSockAddr puts it back
        // there.
        v6->sin6_flowinfo = address.ipv4;
        std::memcpy(&v6->sin6_addr, address.ipv6, 16);
        // The system wants the scope id in host order while NetAddress keeps it in network order,
        // hence the swap here and the reverse one in AddressFromSockAddr.
        v6->sin6_scope_id = ntohl(address.scopeId);
        *outLength = sizeof *v6;
        return true;
    }
    *outLength = 0;
    return false;
}

bool AddressFromSockAddr(const sockaddr* address, NetAddress* out) {
    *out = NetAddress();
    if (address->sa_family == AF_INET) {
        const sockaddr_in* v4 = reinterpret_cast<const sockaddr_in*>(address);
        out->family = NET_FAMILY_IPV4;
        out->port = v4->sin_port;
        out->ipv4 = v4->sin_addr.s_addr;
        return true;
    }
    if (address->sa_family == AF_INET6) {
        const sockaddr_in6* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        out->family = NET_FAMILY_IPV6;
        out->port = v6->sin6_port;
        out->ipv4 = v6->sin6_flowinfo;
        std::memcpy(out->ipv6, &v6->sin6_addr, 16);
        out->scopeId = htonl(v6->sin6_scope_id);
        return true;
    }
    return false;
}

void AddressSetResolveHook(AddressResolveHook hook) { s_resolveHook.store(hook, std::memory_order_seq_cst); }

// The result holds at least one entry: if the interfaces can't be read or give no IP address,
// loopback is added. The array's former contents are dropped.
void AddressGetLocalAddresses(TArray<NetAddress>* addresses) {
    ASSERTMSG(addresses, "addrs");
    if (!addresses)
        return;
    addresses->Clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            NetAddress address;
            // An interface may have no address at all, and the list also holds link-layer entries,
            // which AddressFromSockAddr turns down.
            if (!entry->ifa_addr || !AddressFromSockAddr(entry->ifa_addr, &address))
                continue;
            address.port = 0;
            addresses->Add(address);
        }
        freeifaddrs(list);
    }
    if (!addresses->Count()) {
        NetAddress loopback;
        AddressMakeIPv4(&loopback, INADDR_LOOPBACK, 0);
        addresses->Add(loopback);
    }
    // Few entries: an insertion sort.
    for (unsigned i = 1; i < addresses->Count(); ++i) {
        // A copy is needed because the shifting overwrites slot i. With ranks 4, 0, 2 the passes
        // give 0, 4, 2 and then 0, 2, 4.
        const NetAddress moving = (*addresses)[i];
        unsigned j = i;
        for (; j > 0 && LocalBefore(moving, (*addresses)[j - 1]); --j)
            (*addresses)[j] = (*addresses)[j - 1];
        (*addresses)[j] = moving;
    }
}

// The list is sorted before it is cut, so a short buffer receives the most public addresses. The
// return value is the number written, not the number found.
unsigned AddressGetLocalAddressList(unsigned count, NetAddress* destAddresses) {
    ASSERT(count);
    ASSERT(destAddresses);
    if (!count || !destAddresses)
        return 0;
    TArray<NetAddress> addresses;
    AddressGetLocalAddresses(&addresses);
    const unsigned copied = addresses.Count() < count ? addresses.Count() : count;
    for (unsigned i = 0; i < copied; ++i)
        destAddresses[i] = addresses[i];
    return copied;
}

// The notify may run before this returns: a literal address is answered inside the call and leaves
// the id at 0. Other names are answered later from a pool thread, under a nonzero id.
void AddressLookup(uint32_t* outId, const char16_t* host, uint16_t defaultPort, IAddressLookupNotify* notify) {
    ASSERT(host);
    ASSERT(notify);
    if (outId)
        *outId = 0;
    if (!host || !notify)
        return;
    PlatformInit();
    NetAddress literal;
    if (AddressParse(&literal, host, defaultPort)) {
        notify->OnLookup(host, 1, &literal);
        return;
    }

    LookupRecord* record = NewRecord();
    record->notify = notify;
    record->defaultPort = defaultPort;
    StrCopy(record->host, host, LOOKUP_HOST_CHARS);
    StrConvertWideToUtf8(record->name, record->host, sizeof record->name);
    // A port in the name replaces the default: "host:8080" resolves "host" with port 8080. A port
    // of 0 or above 65535, as in "host:70000", is cut off too but leaves the default in force. The
    // notify still gets the text with its port, since host is not changed.
    if (char* colon = StrChr(record->name, ':')) {
        *colon = 0;
        const char* end = nullptr;
        const uint32_t port = StrToUnsigned(colon + 1, &end, 10);
        if (port && port <= 0xFFFF)
            record->defaultPort = static_cast<uint16_t>(port);
    }
    if (!PlatformIsRunning()) {
        // No look-up thread and no pool to answer on after a shutdown.
        notify->OnLookup(record->host, 0, nullptr);
        MemDelete(record);
        return;
    }
    // Counted only after the early returns, because CompleteOnPool takes the pending count down
    // again and those paths do not reach it.
    PerfIncrement(PERF_LOOKUPS_PENDING);
    PerfIncrement(PERF_LOOKUPS_STARTED);

    LookupModule* module = s_module;
    ASSERTMSG(module, "ExeAddressStartup");
    TRef<CThread> wake;
    {
        CCriticalSectionScope scope(module->lock);
        if (!module->thread)
            ThreadCreate(LookupThreadProc, nullptr, u"AddressLookup", &module->thread);
        // Zero means that there is nothing to cancel, so the counter steps from 0xFFFFFFFF to 1.
        if (++module->lastId == 0)
            ++module->lastId;
        // The id reaches the caller's variable before the lock is released. The look-up thread
        // needs that lock to pick up the record, so no notify for it can run before the id is set.
        record->id = module->lastId;
        if (outId)
            *outId = record->id;
        module->pending.InsertTail(record);
        wake = module->thread;
    }
    wake->Wake();
}

// An id that is unknown or already answered is ignored. A match is completed after the lock is
// released, and its notify runs on a pool thread, possibly after this function has returned.
void AddressLookupCancel(uint32_t id) {
    LookupModule* module = s_module;
    if (!module || !id)
        return;
    TList<LookupRecord> completions(static_cast<int>(offsetof(LookupRecord, link)));
    {
        CCriticalSectionScope scope(module->lock);
        for (LookupRecord* record = module->pending.Head(); record; record = module->pending.Next(record)) {
            if (record->id == id) {
                Withdraw(record, LOOKUP_ERROR_CANCELLED, &completions);
                break;
            }
        }
    }
    CompleteAll(&completions);
}

void AddressLookupShutdown() {
    LookupModule* module = s_module;
    if (!module)
        return;
    TRef<CThread> thread;
    TList<LookupRecord> completions(static_cast<int>(offsetof(LookupRecord, link)));
    {
        CCriticalSectionScope scope(module->lock);
        // The module's reference moves to this function.
        thread = TRef<CThread>::Adopt(std::exchange(module->thread, nullptr));
        while (LookupRecord* record = module->pending.Head())
            Withdraw(record, LOOKUP_ERROR_SHUTDOWN, &completions);
    }
    CompleteAll(&completions);
    // This must happen outside the lock: the thread takes the lock after the resolver returns, and
    // holding it here would deadlock. The wait can last as long as a getaddrinfo call in progress.
    if (thread)
        thread->StopAndWait();
}

void ExeAddressStartup() {
    if (s_module)
        return;
    s_module = MemNew<LookupModule>(MemCategoryGetNetworking());
    // The pointer is cleared as the module is deleted, so a later cancel or shutdown finds null
    // and returns.
    StartupRegisterExit([] { MemDelete(std::exchange(s_module, nullptr)); });
}
