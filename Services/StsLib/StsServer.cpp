// The current networks and servers objects, their swap, and the queries.

#include "Services/StsLib/StsServer.h"

#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsServerInt.h"

namespace {

// Keeps the parsed networks and servers behind one read/write lock and answers queries from them.
// Deliveries enter through StsServerOnConfig, which parses one file, swaps the new object in and
// links it with its partner once both are present. Queries work on pointers into these objects and
// copy their answers out before the read lock is released. Visibility queries ask
// StsVisibilityWiden for a list of class masks and try them in turn until one gives a match.
// Settings are looked up with the datacenter and network of this process's own server entry.
constexpr char16_t SERVER_NETWORK_FILE[] = u"Network.ini";
constexpr char16_t SERVER_SERVERS_FILE[] = u"StServer.ini";
constexpr unsigned SERVER_CLASS_MASKS = 4;

// Guards both pointers and the objects behind them, since StsServerLink changes those objects in
// place. A pointer taken from either object is valid while the lock is held.
constinit CLock s_serverLock;
constinit CStsNetworks* s_networks = nullptr;
constinit CStsServers* s_servers = nullptr;

// The watches of both files.
class CServerFileWatch final : public IStsMonitorNotify {
public:
    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override { StsServerOnConfig(config); }
    void OnWatchClosed() override {}
};
constinit CServerFileWatch s_networkWatch;
constinit CServerFileWatch s_serverWatch;

void ServerCopyInfo(StsServerInfo* info, const CStsServers& servers, const StsServerEntry& entry) {
    *info = StsServerInfo();
    StrConvertWideToUtf8(info->systemName, servers.systems[entry.system].name, sizeof info->systemName);
    StrConvertWideToUtf8(info->configName, entry.configName, sizeof info->configName);
    info->visibility = entry.visibility;
    StrConvertWideToUtf8(info->hostName, entry.host, sizeof info->hostName);
    if (entry.addresses.Count())
        info->address = entry.addresses[0];
    AddressSetPort(&info->address, entry.ports.Count() ? entry.ports[0] : 0);
    info->appIndex = entry.appIndex;
    info->stackIndex = entry.stackIndex;
    info->line = entry.line;
    StrCopy(info->systemType, entry.systemType, sizeof info->systemType);
}

struct ServerQuery {
    char16_t system[STS_SYSTEM_NAME_CHARS] = {};
    const char16_t* configName = nullptr;  // into system, after its '.'
    uint32_t appIndex = 0;
    uint32_t required = 0;
};

bool ServerEntryMatches(const StsServerEntry& entry, const ServerQuery& query, uint32_t classMask, bool excludeSelf) {
    // An entry is usable once StsServerLink has given it a datacenter, or when it names a host.
    // Until both files are loaded, an entry with bare addresses therefore stays out of the
    // results.
    if (!entry.hasDatacenter && !entry.host[0])
        return false;
    // The entry's distance must be allowed twice, by its own visibility and by this process's.
    // With locality 0x1000 and visibility 0x111 the AND is 0, so an entry on another machine that
    // is visible to its own machine alone is rejected.
    if (!(entry.locality & entry.visibility) || !(entry.locality & StsAppGetOwnVisibility()))
        return false;
    if ((entry.visibility & query.required) != query.required)
        return false;
    if (query.configName && StrCmpI(query.configName, entry.configName))
        return false;
    if (query.appIndex && query.appIndex != entry.appIndex)
        return false;
    return (entry.locality & classMask) && !(excludeSelf && entry.locality == STS_CLASS_PROCESS);
}

// Under the read lock.
unsigned ServerFindServers(TArray<const StsServerEntry*>* found, const ServerQuery& query, uint32_t mask, bool* widened) {
    *widened = false;
    if (!s_servers)
        return 0;
    uint32_t classMasks[SERVER_CLASS_MASKS];
    const unsigned steps = StsVisibilityWiden(mask, classMasks);
    const bool excludeSelf = (mask & STS_VISIBILITY_EXCLUDE_SELF) != 0;
    // The first step with a match ends the search, so farther entries are not mixed with nearer
    // ones. The collected pointers refer into s_servers and must not outlive the read lock. The
    // found list has to be empty on entry, as its count decides when to stop.
    for (unsigned step = 0; step < steps; ++step) {
        // Matches come system by system, so the nearest-first order made by StsServerLink holds
        // inside one system, not across them.
        for (const StsSystem& system : s_servers->systems) {
            if (query.system[0] && StrCmpI(query.system, system.name))
                continue;
            for (const StsServerEntry& entry : system.entries) {
                if (ServerEntryMatches(entry, query, classMasks[step], excludeSelf))
                    found->Add(&entry);
            }
        }
        if (found->Count()) {
            *widened = step > 0;
            return found->Count();
        }
    }
    return 0;
}

// The class of an address's range relative to this process, for filtering.
uint32_t ServerNodeClass(const NetAddress& address) {
    const StsRange* range = s_networks ? s_networks->FindRange(address) : nullptr;
    if (!range)
        return STS_CLASS_ELSEWHERE;
    // A node in one of the machine's own ranges counts as STS_CLASS_STACK, as its address alone
    // can't tell which process it is. A mask of STS_CLASS_PROCESS by itself therefore keeps no
    // node.
    if (range->own)
        return STS_CLASS_STACK;
    if (range->sameMachine)
        return STS_CLASS_MACHINE;
    if (s_networks->datacenters[range->datacenter].local)
        return STS_CLASS_DATACENTER;
    return STS_CLASS_ELSEWHERE;
}

// The product's own entry of class 1: what an "x" filter leaves out.
const StsServerEntry* ServerOwnEntry() {
    if (!s_servers)
        return nullptr;
    const int system = s_servers->FindSystem(StsAppGetProductName());
    if (system < 0)
        return nullptr;
    for (const StsServerEntry& entry : s_servers->systems[static_cast<unsigned>(system)].entries) {
        if (entry.locality == STS_CLASS_PROCESS && entry.appIndex == StsAppGetIndex())
            return &entry;
    }
    return nullptr;
}

bool ServerIsSelfNode(const StsNode& node) {
    return node.number[0] == StsAppGetSelfId() && node.number[1] == StsAppGetIndex() && ServerOwnEntry();
}

void ServerFillAddressInfo(StsAddressInfo* info, const StsRange& range) {
    const StsDatacenter& datacenter = s_networks->datacenters[range.datacenter];
    info->own = range.own;
    info->sameMachine = range.sameMachine;
    info->datacenterId = datacenter.id;
    StrCopy(info->datacenterName, datacenter.name, sizeof info->datacenterName);
    info->rights = range.rights;
    info->line = range.line;
    StrCopy(info->networkName, range.network, sizeof info->networkName);
}

// Appends the UTF-16 units low byte first and without a terminator, so the hash input doesn't
// depend on the machine's byte order: u"Az" becomes 41 00 7A 00.
void ServerAppendWide(TArray<uint8_t>* bytes, const char16_t* text) {
    const unsigned start = bytes->Count();
    const unsigned length = StrLen(text);
    bytes->SetCount(start + length * 2);
    for (unsigned i = 0; i < length; ++i) {
        (*bytes)[start + 2 * i] = static_cast<uint8_t>(text[i]);
        (*bytes)[start + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

void ServerAppendUtf8AsWide(TArray<uint8_t>* bytes, const char* text) {
    char16_t wide[STS_NETWORK_NAME_BYTES];
    StrConvertUtf8ToWide(wide, text, STS_NETWORK_NAME_BYTES);
    ServerAppendWide(bytes, wide);
}

void ServerAppendU32(TArray<uint8_t>* bytes, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        bytes->Add(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void StsServerInitialize() {
    StsMonitorAdd(SERVER_NETWORK_FILE, &s_networkWatch);
    StsMonitorAdd(SERVER_SERVERS_FILE, &s_serverWatch);
}

void StsServerReset() {
    CStsNetworks* networks;
    CStsServers* servers;
    {
        // The pointers are cleared under the write lock and the objects freed after it. Once the
        // write lock has been held, no reader can still be inside the old objects, and later
        // readers see null.
        CLockWriteScope scope(s_serverLock);
        networks = std::exchange(s_networks, nullptr);
        servers = std::exchange(s_servers, nullptr);
    }
    MemDelete(networks);
    MemDelete(servers);
}

void StsServerOnConfig(const Config* config) {
    const char16_t* name = ConfigGetFileName(config);
    const bool isNetwork = !StrCmpI(name, SERVER_NETWORK_FILE);
    if (!isNetwork && StrCmpI(name, SERVER_SERVERS_FILE))
        return;
    TArray<NetAddress> machine;
    StsAppGetLocalAddresses(&machine);
    CStsNetworks* oldNetworks = nullptr;
    CStsServers* oldServers = nullptr;
    bool replacedNetworks = false;
    {
        CStsNetworks* networks = isNetwork ? StsNetworksParse(config, machine) : nullptr;
        CStsServers* servers = isNetwork ? nullptr : StsServersParse(config, machine);
        CLockWriteScope scope(s_serverLock);
        if (isNetwork) {
            oldNetworks = std::exchange(s_networks, networks);
            // Stays false for the first networks object, so no repeat notification is sent then.
            // The notification goes out after the lock is released, because the server file's own
            // watch leads back to this function, which takes the write lock.
            replacedNetworks = oldNetworks != nullptr;
        } else {
            oldServers = std::exchange(s_servers, servers);
        }
        // Either file may arrive first, and linking waits for both. After a later delivery the
        // object that stayed is linked again, because its flags, rights or localities were worked
        // out from the partner just replaced.
        if (s_networks && s_servers)
            StsServerLink(s_networks, s_servers, machine);
    }
    MemDelete(oldNetworks);
    MemDelete(oldServers);
    // Queries that depend on the networks are made again by the watchers.
    if (replacedNetworks)
        StsMonitorNotifyAgain(SERVER_SERVERS_FILE);
}

unsigned StsServerGetServerInfos(TArray<StsServerInfo>* infos, const char16_t* name, uint32_t mask,
                                 const char16_t* logContext, uint32_t appIndex, uint32_t requiredBits) {
    ServerQuery query;
    if (name) {
        StrCopy(query.system, name, STS_SYSTEM_NAME_CHARS);
        // Splits at the first dot: "Auth.Main" gives system "Auth" and configuration "Main", while
        // ".Main" leaves the system empty, which matches all systems. configName points into
        // query.system, so a copy of the query would still refer to the original's buffer.
        if (char16_t* dot = StrChr(query.system, u'.')) {
            *dot = 0;
            query.configName = dot + 1;
        }
    }
    query.appIndex = appIndex;
    query.required = requiredBits;
    bool widened = false;
    unsigned count;
    {
        CLockReadScope scope(s_serverLock);
        // Copying has to finish inside this scope, as a later delivery frees the entries. Results
        // are appended: infos isn't cleared, and the returned count covers the new ones alone.
        TArray<const StsServerEntry*> found;
        count = ServerFindServers(&found, query, mask, &widened);
        for (const StsServerEntry* entry : found)
            ServerCopyInfo(&infos->New(), *s_servers, *entry);
    }
    if (logContext && (!count || widened))
        LogPrintfA(LOG_ERROR, "{%S}: %s (%S)", logContext,
                   count ? "no local servers found in config file; using remote servers"
                         : "no servers found in config file",
                   name ? name : u"");
    return count;
}

bool StsServerGetAddressInfo(StsAddressInfo* info, const NetAddress& address) {
    *info = StsAddressInfo();
    {
        // This scope ends before the recursive call below. The lock prefers writers, so taking it
        // a second time while a writer waits could block both threads.
        CLockReadScope scope(s_serverLock);
        if (const StsRange* range = s_networks ? s_networks->FindRange(address) : nullptr) {
            ServerFillAddressInfo(info, *range);
            return true;
        }
    }
    const unsigned type = AddressGetType(address);
    if (type == ADDRESS_TYPE_LOOPBACK || type == ADDRESS_TYPE_LINK_LOCAL) {
        NetAddress own;
        StsAppGetAddress(&own);
        // The recursive call gets an address that is neither loopback nor link-local, so it can't
        // recurse again.
        if (AddressGetType(own) != ADDRESS_TYPE_LOOPBACK && AddressGetType(own) != ADDRESS_TYPE_LINK_LOCAL)
            return StsServerGetAddressInfo(info, own);
    }
    StrCopy(info->datacenterName, "Unknown", sizeof info->datacenterName);
    StrCopy(info->networkName, "Unknown", sizeof info->networkName);
    return false;
}

uint32_t StsServerGetDatacenterId(const NetAddress& address) {
    StsAddressInfo info;
    StsServerGetAddressInfo(&info, address);
    return info.datacenterId;
}

void StsServerFilterNodes(TArray<StsNode>* nodes, uint32_t mask) {
    uint32_t classMasks[SERVER_CLASS_MASKS];
    const unsigned steps = StsVisibilityWiden(mask, classMasks);
    const bool excludeSelf = (mask & STS_VISIBILITY_EXCLUDE_SELF) != 0;
    TArray<StsNode> kept;
    CLockReadScope scope(s_serverLock);
    // Stops after the first step that keeps a node, and preserves the input order within that
    // step. If no step matches, the caller's list ends up empty.
    for (unsigned step = 0; step < steps && !kept.Count(); ++step) {
        for (const StsNode& node : *nodes) {
            if ((ServerNodeClass(node.address) & classMasks[step]) && !(excludeSelf && ServerIsSelfNode(node)))
                kept.Add(node);
        }
    }
    *nodes = std::move(kept);
}

void StsServerGetMachineAddresses(TArray<NetAddress>* addresses) {
    CLockReadScope scope(s_serverLock);
    if (s_servers)
        *addresses = s_servers->machineAddresses;
    else
        addresses->SetCount(0);
}

void StsServerGetLocalNodes(TArray<StsNode>* nodes, const NetAddress& target) {
    nodes->SetCount(0);
    NetAddress remote = target;
    AddressSetPort(&remote, 0);
    CLockReadScope scope(s_serverLock);
    if (!s_servers)
        return;
    for (const StsLocalNode& pair : s_servers->localNodes) {
        if (AddressEqual(pair.remote, remote))
            nodes->Add(pair.local);
    }
}

bool StsServerChooseLocalAddress(NetAddress* local, const NetAddress& target) {
    TArray<NetAddress> machine;
    StsServerGetMachineAddresses(&machine);
    TArray<StsNode> nodes;
    StsServerGetLocalNodes(&nodes, target);
    for (const StsNode& node : nodes) {
        if (StsAddressListHas(machine, node.address)) {
            *local = node.address;
            return true;
        }
    }
    const unsigned targetClass = StsAddressClass(target);
    NetAddress own;
    StsAppGetAddress(&own);
    // Without a usable pair the address must be of the target's class, so a private target isn't
    // given a loopback source. The process's own address is tried before the machine's list.
    if (StsAddressClass(own) == targetClass) {
        *local = own;
        return true;
    }
    for (const NetAddress& address : machine) {
        if (StsAddressClass(address) == targetClass) {
            *local = address;
            return true;
        }
    }
    return false;
}

uint32_t StsServerGetHash() {
    TArray<uint8_t> bytes;
    CLockReadScope scope(s_serverLock);
    if (!s_servers)
        return HashBytes(nullptr, 0);
    // Systems in ascending order of name, case-sensitive.
    TArray<const StsSystem*> systems;
    for (const StsSystem& system : s_servers->systems) {
        unsigned at = 0;
        while (at < systems.Count() && StrCmp(systems[at]->name, system.name) < 0)
            ++at;
        systems.InsertAt(at) = &system;
    }
    for (const StsSystem* system : systems) {
        ServerAppendWide(&bytes, system->name);
        TArray<const StsServerEntry*> entries;
        for (const StsServerEntry& entry : system->entries) {
            unsigned at = 0;
            // The stored order begins with locality, which depends on the process that asks.
            // Sorting by StsServerEntryCompare alone takes that out of the hash. With <= an entry
            // goes after its equals.
            while (at < entries.Count() && StsServerEntryCompare(*entries[at], entry) <= 0)
                ++at;
            entries.InsertAt(at) = &entry;
        }
        for (const StsServerEntry* entry : entries) {
            for (const NetAddress& address : entry->addresses) {
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(&address);
                for (unsigned i = 0; i < sizeof address; ++i)
                    bytes.Add(raw[i]);
            }
            ServerAppendU32(&bytes, entry->appIndex);
            if (entry->hasDatacenter) {
                ServerAppendUtf8AsWide(&bytes, entry->datacenterName);
                ServerAppendU32(&bytes, entry->datacenterId);
                ServerAppendUtf8AsWide(&bytes, entry->network);
            }
            ServerAppendWide(&bytes, entry->configName);
            ServerAppendUtf8AsWide(&bytes, entry->systemType);
        }
    }
    return HashBytes(bytes.Data(), bytes.Count());
}

// ---- Settings ----

const ConfigVar* StsSettingFind(const Config* config, const char16_t* name, const char16_t* key, unsigned* outLine) {
    constexpr unsigned KEY_CHARS = 256;
    char16_t datacenter[STS_DATACENTER_NAME_BYTES] = {};
    char16_t network[STS_NETWORK_NAME_BYTES] = {};
    {
        CLockReadScope scope(s_serverLock);
        // Without an own entry both names stay empty, and the sections built from them get empty
        // parts; Network.* isn't affected.
        if (const StsServerEntry* own = ServerOwnEntry()) {
            StrConvertUtf8ToWide(datacenter, own->datacenterName, STS_DATACENTER_NAME_BYTES);
            StrConvertUtf8ToWide(network, own->network, STS_NETWORK_NAME_BYTES);
        }
    }
    const uint32_t index = StsAppGetIndex();
    char16_t keys[5][KEY_CHARS];
    StrPrintf(keys[0], KEY_CHARS, u"%s.Override.%u", key, index);
    StrPrintf(keys[1], KEY_CHARS, u"%s.%s.%u", key, name, index);
    StrPrintf(keys[2], KEY_CHARS, u"%s.Override", key);
    StrPrintf(keys[3], KEY_CHARS, u"%s.%s", key, name);
    StrCopy(keys[4], key, KEY_CHARS);
    char16_t sections[4][KEY_CHARS];
    StrPrintf(sections[0], KEY_CHARS, u"Network.%s.%s", datacenter, network);
    StrPrintf(sections[1], KEY_CHARS, u"Network.%s", datacenter);
    StrPrintf(sections[2], KEY_CHARS, u"Network.*.%s", network);
    StrCopy(sections[3], u"Network.*", KEY_CHARS);
    // The key form is the outer loop, so a more specific key wins even from a wider section. With
    // key "Port", name "Auth" and index 2, "Port.Override.2" in Network.* beats "Port.Auth.2" in
    // the section of the exact network. At most 5 * 4 = 20 lookups are made.
    for (const char16_t* keyForm : keys) {
        for (const char16_t* section : sections) {
            if (const ConfigVar* var = ConfigGetVar(config, section, keyForm, outLine))
                return var;
        }
    }
    if (outLine)
        *outLine = 0;
    return nullptr;
}

const char16_t* StsSettingGetString(const Config* config, const char16_t* name, const char16_t* key, unsigned index,
                                    const char16_t* defaultValue) {
    // This index is handed to ConfigVarGetString and isn't the application index in the key, which
    // StsSettingFind gets by itself. A missing line is passed on as null together with the
    // default.
    return ConfigVarGetString(StsSettingFind(config, name, key, nullptr), index, defaultValue);
}

uint32_t StsSettingGetNumber(const Config* config, const char16_t* name, const char16_t* key, unsigned index,
                             uint32_t defaultValue) {
    return ConfigVarGetUnsigned(StsSettingFind(config, name, key, nullptr), index, defaultValue);
}
