// Resolvers: literal names, DNS names and names of the server configuration.

#include "Services/StsLib/StsAddress.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsServer.h"
#include "Services/StsLib/StsTimer.h"

namespace {

// Turns a name into a list of nodes for an owner and keeps that list current. A resolver is
// literal, DNS or configuration by the form of its name: a literal delivers at once, a DNS name is
// looked up again and again, and a configuration name is resolved whenever its watch reports. If
// the configuration gives a host instead of addresses, a nested resolver handles the host and its
// answers pass through the outer one. One global lock guards the list of resolvers and their
// changing state, and owners are called outside it. Cancel starts the end, and the owner's
// OnResolverDestroyed is the last call.
enum ResolverKind : unsigned {
    RESOLVER_LITERAL,
    RESOLVER_CONFIGURATION,
    RESOLVER_DNS,
};

// Null selects the platform's AddressLookup. A start and its cancel are chosen separately, so both
// pointers have to belong to the same look-up service, or an id reaches a cancel that did not
// issue it.
constinit StsLookupStartProc s_lookupStart = nullptr;
constinit StsLookupCancelProc s_lookupCancel = nullptr;

void ResolverLookupStart(uint32_t* outId, const char16_t* host, uint16_t port, IAddressLookupNotify* notify) {
    if (StsLookupStartProc start = AtomicLoadAcquire(&s_lookupStart))
        start(outId, host, port, notify);
    else
        AddressLookup(outId, host, port, notify);
}

void ResolverLookupCancel(uint32_t id) {
    if (StsLookupCancelProc cancel = AtomicLoadAcquire(&s_lookupCancel))
        cancel(id);
    else
        AddressLookupCancel(id);
}

// "ExPortal" gives "portal": a leading "Ex" before an upper-case letter goes.
void ResolverServicePart(char16_t* out, unsigned chars, const char16_t* service) {
    // The tests stop at the first mismatch, so a name shorter than three characters is not read
    // past its end. "Extra" keeps its start, because the third letter is lower case.
    if (service[0] == u'E' && service[1] == u'x' && service[2] >= u'A' && service[2] <= u'Z')
        service += 2;
    StrCopyLower(out, service, chars);
}

}  // namespace

// Lives by reference count. The first reference is dropped by EndWatch after a cancel or a closed
// watch; a running look-up and a nested resolver each hold another, so their late calls still find
// the object.
class CStsAddress final : public CStsTask, private IStsMonitorNotify, private IStsAddressOwner {
public:
    CStsAddress(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort, const char16_t* context,
                const char16_t* fallbackHost, const char16_t* serviceName);

    void AddRef() { m_refCount.AddRef(); }
    void Release();
    void Start();
    void Refresh(uint32_t delayMs);
    void Cancel();
    void OnLookupDone(const TArray<StsNode>& nodes);

    const char16_t* GetName() const { return m_name; }
    const char16_t* GetLookupName() const { return m_lookupName; }
    uint16_t GetPort() const { return m_defaultPort; }

    TLink<CStsAddress> m_link;

private:
    friend struct MemAccess;
    ~CStsAddress();

    int32_t Run() override;

    // The "StServer.ini" watch.
    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override;
    void OnWatchClosed() override;

    // A nested resolver's calls.
    void OnResolveFailed(CStsAddress* resolver) override;
    void OnAddresses(CStsAddress* resolver, const StsNode* nodes, unsigned count) override;
    void OnResolverDestroyed(CStsAddress* resolver) override;

    bool ParseLiteral(StsNode* node) const;
    void StartLookup();
    void Deliver(const StsNode* nodes, unsigned count);
    void ResolveFromConfiguration();
    void UseHost(const char16_t* host, uint16_t port, uint32_t mask, const char16_t* system);
    void EndWatch();

    CRefCount m_refCount{1};
    // Not counted: the owner has to stay valid until its OnResolverDestroyed call.
    IStsAddressOwner* m_owner;
    unsigned m_kind = RESOLVER_DNS;
    char16_t m_name[STS_ADDRESS_NAME_CHARS] = {};
    char16_t m_lookupName[STS_ADDRESS_NAME_CHARS] = {};
    char16_t m_context[STS_ADDRESS_NAME_CHARS] = {};
    char16_t m_fallbackHost[STS_ADDRESS_NAME_CHARS] = {};
    uint16_t m_defaultPort;
    uint32_t m_visibility = STS_VISIBILITY_ALL;
    // Under the global lock.
    bool m_cancelled = false;
    // Not zero while a look-up is running, which keeps a second one from starting.
    uint32_t m_cancelId = 0;
    CStsWatch* m_monitor = nullptr;
    // The nested resolver for a configured host. It also tells a current nested resolver from a
    // replaced one, whose addresses are ignored.
    CStsAddress* m_hostMonitor = nullptr;
    TArray<StsNode> m_nodes{5};  // the last list, for filtering again
    bool m_hasNodes = false;
};

namespace {

constinit CCriticalSection s_resolverLock;
// The link sits at a fixed place of an object with a virtual table: offsetof
// works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr int RESOLVER_LINK = static_cast<int>(offsetof(CStsAddress, m_link));
#pragma GCC diagnostic pop
constinit TList<CStsAddress> s_resolvers(RESOLVER_LINK);

// One DNS look-up: holds its resolver until the answer has been handled on
// the Compute pool.
class CResolverLookup final : public IAddressLookupNotify, public CStsTask {
public:
    explicit CResolverLookup(CStsAddress* resolver) : m_resolver(resolver) { m_resolver->AddRef(); }

    void OnLookup(const char16_t*, unsigned count, const NetAddress* addresses) override {
        // The addresses are copied into the task, since they are handled later. No addresses gives
        // an empty list, which OnLookupDone treats as a failure.
        m_nodes.SetCount(count);
        for (unsigned i = 0; i < count; ++i)
            StsNodeFromAddress(&m_nodes[i], addresses[i]);
        StsTaskRunNow(this);
    }

    int32_t Run() override {
        m_resolver->OnLookupDone(m_nodes);
        // May be the last reference and destroy the resolver, so it comes after the answer has
        // been handled.
        m_resolver->Release();
        MemDelete(this);
        return STS_TASK_NEVER;
    }

private:
    friend struct ::MemAccess;
    ~CResolverLookup() = default;

    CStsAddress* m_resolver;
    TArray<StsNode> m_nodes;
};

}  // namespace

CStsAddress::CStsAddress(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort,
                         const char16_t* context, const char16_t* fallbackHost, const char16_t* serviceName)
    : m_owner(owner), m_defaultPort(defaultPort) {
    StrCopy(m_name, name, STS_ADDRESS_NAME_CHARS);
    // Text after a semicolon is a visibility filter. It is cut off before the kind is chosen, so
    // the literal test and the look-up name see only the bare host.
    if (char16_t* letters = StrChr(m_name, u';')) {
        *letters = 0;
        StsVisibilityParse(&m_visibility, letters + 1, STS_VISIBILITY_ALL);
    }
    if (context)
        StrCopy(m_context, context, STS_ADDRESS_NAME_CHARS);
    if (fallbackHost)
        StrCopy(m_fallbackHost, fallbackHost, STS_ADDRESS_NAME_CHARS);
    StsNode node;
    if (m_name[0] == u'@') {
        m_kind = RESOLVER_CONFIGURATION;
    } else if (ParseLiteral(&node)) {
        m_kind = RESOLVER_LITERAL;
    } else {
        m_kind = RESOLVER_DNS;
        // With the service "ExPortal", "example.com" is looked up as "_portal._tcp.example.com". A
        // name that already starts with an underscore is taken as a complete record name.
        if (serviceName && serviceName[0] && m_name[0] != u'_') {
            char16_t service[STS_ADDRESS_NAME_CHARS];
            ResolverServicePart(service, STS_ADDRESS_NAME_CHARS, serviceName);
            StrPrintf(m_lookupName, STS_ADDRESS_NAME_CHARS, u"_%s._tcp.%s", service, m_name);
        } else {
            StrCopy(m_lookupName, m_name, STS_ADDRESS_NAME_CHARS);
        }
    }
}

CStsAddress::~CStsAddress() {
    StsTaskDestroyTimer(this);
    ASSERTMSG(!m_monitor, "!m_monitor");
    ASSERTMSG(!m_hostMonitor, "!m_hostMonitor");
    ASSERTMSG(!m_cancelId, "!m_cancelId");
}

void CStsAddress::Release() {
    if (!m_refCount.Release())
        return;
    // The owner hears first: a shutdown that waits for every resolver to be
    // gone goes on only once no owner is being called any more.
    m_owner->OnResolverDestroyed(this);
    {
        CCriticalSectionScope scope(s_resolverLock);
        m_link.Unlink();
    }
    MemDelete(this);
}

// Tries the node form first, then an address that takes the default port if it names none.
// Literals are parsed again for each delivery instead of keeping the node.
bool CStsAddress::ParseLiteral(StsNode* node) const {
    NetAddress address;
    if (StsNodeParse(node, nullptr, m_name))
        return true;
    if (!AddressParse(&address, m_name, m_defaultPort))
        return false;
    StsNodeFromAddress(node, address);
    return true;
}

void CStsAddress::Start() {
    {
        // Listed before anything is started, so StsAddressCancelAll can find the resolver from
        // then on.
        CCriticalSectionScope scope(s_resolverLock);
        s_resolvers.InsertTail(this);
    }
    // Literal and DNS resolvers need the watch only when filtered, because a configuration change
    // can then alter which nodes pass.
    const bool watch = m_kind == RESOLVER_CONFIGURATION || m_visibility != STS_VISIBILITY_ALL;
    if (watch) {
        // The first delivery of a configuration resolver comes from here.
        CStsWatch* monitor = StsMonitorAdd(u"StServer.ini", this);
        CCriticalSectionScope scope(s_resolverLock);
        m_monitor = monitor;
    }
    if (m_kind == RESOLVER_LITERAL) {
        StsNode node;
        ParseLiteral(&node);
        // Calls the owner from inside Start, so for a literal the addresses arrive before
        // StsAddressCreate has returned the resolver.
        Deliver(&node, 1);
    } else if (m_kind == RESOLVER_DNS) {
        Refresh(0);
    }
}

void CStsAddress::Refresh(uint32_t delayMs) {
    CStsWatch* again = nullptr;
    bool literal = false;
    {
        CCriticalSectionScope scope(s_resolverLock);
        if (m_cancelled)
            return;
        if (delayMs) {
            // Scheduled under the lock that also guards m_cancelled: once Cancel has set the flag,
            // no new timer can appear behind EndWatch's back. The mask keeps the delay from
            // turning negative as a signed number; 0x80000001 becomes 1.
            StsTaskSchedule(this, static_cast<int32_t>(delayMs & 0x7FFFFFFF), true);
            return;
        }
        switch (m_kind) {
        case RESOLVER_LITERAL:
            literal = true;
            break;
        case RESOLVER_CONFIGURATION:
            // Only noted here and used after the lock is released, because OnConfig takes the same
            // lock.
            again = m_monitor;
            break;
        default:
            StartLookup();
            break;
        }
    }
    if (again)
        StsWatchNotifyAgain(again);
    if (literal) {
        StsNode node;
        ParseLiteral(&node);
        Deliver(&node, 1);
    }
}

// Under the global lock.
void CStsAddress::StartLookup() {
    // A refresh during a running look-up adds nothing; the answer on its way serves both.
    if (m_cancelId)
        return;
    CResolverLookup* lookup = MemNew<CResolverLookup>(MemCategoryGetNetworking(), this);
    uint32_t id = 0;
    ResolverLookupStart(&id, m_lookupName, m_defaultPort, lookup);
    // An answer that came before the start returned has cleared nothing yet.
    m_cancelId = id;
}

void CStsAddress::OnLookupDone(const TArray<StsNode>& nodes) {
    {
        CCriticalSectionScope scope(s_resolverLock);
        // Cleared even for a cancelled resolver, since the destructor asserts that no look-up is
        // left.
        m_cancelId = 0;
        if (m_cancelled)
            return;
    }
    if (nodes.Count())
        Deliver(nodes.Data(), nodes.Count());
    else
        m_owner->OnResolveFailed(this);
    // Keeps DNS names current: success and failure both schedule the next look-up. If the owner
    // cancelled during its call, Refresh sees the flag and does nothing.
    Refresh(STS_ADDRESS_REFRESH_MS);
}

int32_t CStsAddress::Run() {
    Refresh(0);
    // The timer does not repeat by itself; the end of the look-up schedules the next run.
    return STS_TASK_NEVER;
}

void CStsAddress::Deliver(const StsNode* nodes, unsigned count) {
    if (m_visibility == STS_VISIBILITY_ALL) {
        m_owner->OnAddresses(this, nodes, count);
        return;
    }
    TArray<StsNode> filtered;
    {
        CCriticalSectionScope scope(s_resolverLock);
        // The unfiltered list is kept, because nodes hidden now may pass after the next
        // configuration change. Filtering works on a copy outside the lock, and the owner may get
        // an empty list.
        m_nodes.Assign(nodes, count);
        m_hasNodes = true;
        filtered = m_nodes;
    }
    StsServerFilterNodes(&filtered, m_visibility);
    m_owner->OnAddresses(this, filtered.Data(), filtered.Count());
}

void CStsAddress::OnConfig(const Config*) {
    if (StsAppStopping())
        return;
    if (m_kind == RESOLVER_CONFIGURATION) {
        ResolveFromConfiguration();
        return;
    }
    TArray<StsNode> kept;
    {
        CCriticalSectionScope scope(s_resolverLock);
        // Before the first delivery there is nothing to filter again.
        if (m_cancelled || !m_hasNodes)
            return;
        kept = m_nodes;
    }
    Deliver(kept.Data(), kept.Count());
}

void CStsAddress::ResolveFromConfiguration() {
    char16_t system[STS_ADDRESS_SYSTEM_CHARS];
    // Skips the "@" and splits at the colon: "@Auth:ab" gives the system "Auth" and the letters
    // "ab" for the mask. Without a colon the default mask stays. This mask picks servers from the
    // configuration, while m_visibility is applied later in Deliver.
    StrCopy(system, m_name + 1, STS_ADDRESS_SYSTEM_CHARS);
    uint32_t mask = STS_VISIBILITY_WIDEN_DATACENTER;
    if (char16_t* colon = StrChr(system, u':')) {
        *colon = 0;
        StsVisibilityParse(&mask, colon + 1, STS_VISIBILITY_WIDEN_DATACENTER);
    }
    TArray<StsServerInfo> infos;
    const char16_t* logContext = m_fallbackHost[0] ? nullptr : (m_context[0] ? m_context : u"StsAddress");
    StsServerGetServerInfos(&infos, system, mask, logContext, 0, 0);
    TArray<StsNode> nodes;
    char16_t host[STS_HOST_NAME_BYTES] = {};
    uint16_t hostPort = m_defaultPort;
    for (const StsServerInfo& info : infos) {
        const bool isHost = info.hostName[0] != 0;
        // A system is either one host or a set of plain addresses. On a clash the loop stops and
        // keeps what came first: two addresses followed by a host deliver the two addresses, and a
        // host followed by an address uses the host.
        if ((isHost && (host[0] || nodes.Count())) || (!isHost && host[0])) {
            LogPrintfA(LOG_ERROR, "%S: host combined with other hosts or addresses (%S)",
                       m_context[0] ? m_context : u"StsAddress", m_name);
            break;
        }
        if (isHost) {
            StrConvertUtf8ToWide(host, info.hostName, STS_HOST_NAME_BYTES);
            hostPort = AddressGetPort(info.address);
            continue;
        }
        StsNode& node = nodes.New();
        StsNodeFromAddress(&node, info.address);
        node.number[1] = info.appIndex;
    }
    // The fallback serves only when the configuration lists no server at all, and it goes with the
    // default port.
    if (!infos.Count() && m_fallbackHost[0])
        StrCopy(host, m_fallbackHost, STS_HOST_NAME_BYTES);
    if (host[0]) {
        UseHost(host, hostPort, mask, system);
        return;
    }
    Deliver(nodes.Data(), nodes.Count());
}

void CStsAddress::UseHost(const char16_t* host, uint16_t port, uint32_t mask, const char16_t* system) {
    char16_t letters[STS_VISIBILITY_TEXT_CHARS];
    StsVisibilityFormat(letters, STS_VISIBILITY_TEXT_CHARS, mask);
    char16_t name[STS_ADDRESS_NAME_CHARS];
    // Writes the mask back as letters, because the nested resolver's constructor reads its filter
    // from the text after the semicolon.
    StrPrintf(name, STS_ADDRESS_NAME_CHARS, u"%s;%s", host, letters);
    CStsAddress* old;
    {
        CCriticalSectionScope scope(s_resolverLock);
        if (m_cancelled)
            return;
        // The constructor has cut the letters from m_name, so this compares bare hosts. An
        // unchanged host keeps its nested resolver and does not start over with each configuration
        // report.
        if (m_hostMonitor && !StrCmpI(m_hostMonitor->m_name, host))
            return;
        // Taken out under the lock but cancelled after it, as Cancel takes the lock itself. With
        // the member cleared, the old resolver's end does not trigger another resolve.
        old = std::exchange(m_hostMonitor, nullptr);
    }
    if (old)
        old->Cancel();
    // The nested resolver holds this one until it is destroyed.
    AddRef();
    // The system name serves as the service name, so a DNS host is looked up as a service record
    // of that system. No fallback is passed on.
    CStsAddress* nested =
        MemNew<CStsAddress>(MemCategoryGetNetworking(), this, name, port, m_context, nullptr, system);
    {
        CCriticalSectionScope scope(s_resolverLock);
        m_hostMonitor = nested;
    }
    // Must follow the store above: a literal host delivers inside Start, and OnAddresses drops
    // calls from a resolver that is not m_hostMonitor.
    nested->Start();
}

void CStsAddress::OnResolveFailed(CStsAddress*) { m_owner->OnResolveFailed(this); }

void CStsAddress::OnAddresses(CStsAddress* resolver, const StsNode* nodes, unsigned count) {
    {
        CCriticalSectionScope scope(s_resolverLock);
        if (m_cancelled || resolver != m_hostMonitor)
            return;
    }
    // The nested resolver has applied the mask from the configuration; this applies the outer
    // resolver's own filter and reports under its name.
    Deliver(nodes, count);
}

void CStsAddress::OnResolverDestroyed(CStsAddress* resolver) {
    bool again;
    {
        CCriticalSectionScope scope(s_resolverLock);
        // True only if the nested resolver ended by itself, since Cancel and UseHost clear the
        // member before they cancel it. The configuration is then resolved anew.
        again = resolver == m_hostMonitor && !m_cancelled;
        if (resolver == m_hostMonitor)
            m_hostMonitor = nullptr;
    }
    if (again && !StsAppStopping())
        ResolveFromConfiguration();
    // Gives back the reference UseHost took. It may destroy this resolver, so it stays last.
    Release();
}

void CStsAddress::Cancel() {
    CStsWatch* monitor;
    CStsAddress* nested;
    {
        CCriticalSectionScope scope(s_resolverLock);
        // A second cancel does nothing, so the first reference is not dropped twice.
        if (m_cancelled)
            return;
        m_cancelled = true;
        monitor = m_monitor;
        nested = std::exchange(m_hostMonitor, nullptr);
    }
    if (nested)
        nested->Cancel();
    // Closing the watch ends the resolver through OnWatchClosed.
    if (monitor)
        StsWatchClose(monitor);
    else
        EndWatch();
}

void CStsAddress::OnWatchClosed() {
    {
        CCriticalSectionScope scope(s_resolverLock);
        m_monitor = nullptr;
        // Closed by the shutdown's closing of every watch: the resolver stops.
        m_cancelled = true;
    }
    EndWatch();
}

void CStsAddress::EndWatch() {
    uint32_t lookup;
    {
        CCriticalSectionScope scope(s_resolverLock);
        // The id is left in place: the look-up's answer clears it in OnLookupDone. No new look-up
        // can follow, because m_cancelled is already set on both ways here.
        lookup = m_cancelId;
    }
    // The look-up's answer still comes, empty, and its reference goes then.
    if (lookup)
        ResolverLookupCancel(lookup);
    StsTaskDestroyTimer(this);
    Release();
}

// ---- Module ----

CStsAddress* StsAddressCreate(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort,
                              const char16_t* context, const char16_t* fallbackHost, const char16_t* serviceName) {
    ASSERT(owner && name);
    CStsAddress* resolver =
        MemNew<CStsAddress>(MemCategoryGetNetworking(), owner, name, defaultPort, context, fallbackHost, serviceName);
    // The caller gets no reference of its own. It ends the resolver with StsAddressCancel and must
    // not use the pointer after OnResolverDestroyed.
    resolver->Start();
    return resolver;
}

CStsAddress* StsAddressCreateHost(IStsAddressOwner* owner, const char16_t* name, uint16_t defaultPort,
                                  const char16_t* context, const char16_t* fallbackHost) {
    // Without a service name the host is looked up as it stands.
    return StsAddressCreate(owner, name, defaultPort, context, fallbackHost, nullptr);
}

void StsAddressRefresh(CStsAddress* resolver, uint32_t delayMs) { resolver->Refresh(delayMs); }

void StsAddressCancel(CStsAddress* resolver) { resolver->Cancel(); }

const char16_t* StsAddressGetName(const CStsAddress* resolver) { return resolver->GetName(); }

uint16_t StsAddressGetPort(const CStsAddress* resolver) { return resolver->GetPort(); }

const char16_t* StsAddressGetLookupName(const CStsAddress* resolver) { return resolver->GetLookupName(); }

void StsAddressCancelAll() {
    TArray<CStsAddress*> resolvers;
    {
        CCriticalSectionScope scope(s_resolverLock);
        for (CStsAddress* resolver = s_resolvers.Head(); resolver; resolver = s_resolvers.Next(resolver)) {
            // The reference keeps each resolver alive once the lock is released. Cancelling inside
            // the walk would not do, because Cancel takes this lock and a final Release unlinks
            // from this list.
            resolver->AddRef();
            resolvers.Add(resolver);
        }
    }
    for (CStsAddress* resolver : resolvers) {
        resolver->Cancel();
        resolver->Release();
    }
}

bool StsAddressQueryAllGone() {
    {
        CCriticalSectionScope scope(s_resolverLock);
        if (!s_resolvers.Head())
            return true;
    }
    // Reached only while resolvers remain, so each unsuccessful query also checks whether the
    // shutdown has taken too long.
    StsAppCheckShutdownTimeout();
    return false;
}

unsigned StsAddressGetCount() {
    CCriticalSectionScope scope(s_resolverLock);
    unsigned count = 0;
    for (CStsAddress* resolver = s_resolvers.Head(); resolver; resolver = s_resolvers.Next(resolver))
        ++count;
    return count;
}

void StsAddressSetLookup(StsLookupStartProc start, StsLookupCancelProc cancel) {
    // Two separate stores, so a look-up running meanwhile could see a mixed pair; set them before
    // resolvers start. Null for both brings back the platform's look-up.
    AtomicStoreRelease(&s_lookupStart, start);
    AtomicStoreRelease(&s_lookupCancel, cancel);
}
