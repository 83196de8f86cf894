// "StServer.ini": rights, systems with their server entries, this machine's
// addresses and the local nodes of "Tcpip".

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsServerInt.h"

namespace {

constexpr unsigned SYSTEMS_TOKEN_CHARS = 128;
constexpr unsigned SYSTEMS_SECTION_CHARS = STS_SYSTEM_NAME_BYTES + 16;
constexpr uint32_t SYSTEMS_PORT_MAX = 65535;

struct SystemsRightsName {
    const char16_t* name;
    uint32_t level;
};
constexpr SystemsRightsName SYSTEMS_RIGHTS_NAMES[] = {{u"None", STS_RIGHTS_NONE}, {u"Basic", STS_RIGHTS_BASIC}, {u"Server", STS_RIGHTS_SERVER}};

// Blank- or tab-separated words of a value.
bool SystemsNextToken(const char16_t** cursor, char16_t* token) {
    return StrTokenize(cursor, token, SYSTEMS_TOKEN_CHARS, u" \t");
}

// What a "Systems" line gives the entries it reads.
struct SystemsLine {
    TArray<NetAddress> addresses;
    // Points into the configuration's text and is not owned. ReadEntry copies it into the entries
    // while the line is being read.
    const char16_t* host = nullptr;
    // Set by a "*" among the addresses, or by a stack index that is missing or 0.
    bool anyAddress = false;
    // Host lines have no stack index value and keep this 1.
    uint32_t stackIndex = 1;
    uint32_t visibility = STS_VISIBILITY_ALL;
    bool isHost = false;
};

// Reads rights, then the "Systems" lines, then the local nodes. A "Systems" line names system
// types, and each type leads to a section "Systems.type" whose keys are system names and whose
// variables are servers. One server description thus yields an entry for each line that names its
// type. Faulty input is logged and skipped.
class CServerParser {
public:
    CServerParser(const Config* config, CStsServers* servers, const TArray<NetAddress>& machine)
        : m_config(config), m_servers(servers), m_machine(machine) {}

    void Parse() {
        unsigned line;
        for (const ConfigVar* var = ConfigGetVar(m_config, u"Rights", u"Right", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseRight(var, line);
        for (const ConfigVar* var = ConfigGetVar(m_config, u"Systems", u"Addr", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseAddrLine(var, line);
        for (const ConfigVar* var = ConfigGetVar(m_config, u"Systems", u"Host", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseHostLine(var, line);
        // Duplicates can come from different lines, so they are dropped only when the address and
        // host lines have both been read.
        for (StsSystem& system : m_servers->systems)
            DropDuplicates(system);
        for (const ConfigVar* var = ConfigGetVar(m_config, u"Tcpip", u"Address", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseLocalNode(var, line);
    }

private:
    void ParseRight(const ConfigVar* var, unsigned line) {
        const char16_t* name = ConfigVarGetString(var, 0, u"");
        const SystemsRightsName* rights = nullptr;
        for (const SystemsRightsName& entry : SYSTEMS_RIGHTS_NAMES) {
            if (!StrCmpI(entry.name, name))
                rights = &entry;
        }
        if (!rights) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid rights '%S' on line %d", name, line);
            return;
        }
        const char16_t* network = ConfigVarGetString(var, 1, u"");
        // The network is required, whereas the datacenter below may be empty. The comparison with
        // >= leaves room for the terminator.
        if (!network[0] || StrLen(network) >= STS_RIGHTS_NETWORK_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid network, line %d", line);
            return;
        }
        const char16_t* datacenter = ConfigVarGetString(var, 2, u"");
        if (StrLen(datacenter) >= STS_RIGHTS_DATACENTER_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid datacenter, line %d", line);
            return;
        }
        // The right is added after the checks, so a refused line leaves no partial one behind.
        StsRight& right = m_servers->rights.New();
        right.level = rights->level;
        StrConvertWideToUtf8(right.network, network, sizeof right.network);
        StrConvertWideToUtf8(right.datacenter, datacenter, sizeof right.datacenter);
    }

    // Value 3 (or 2 for a host line): an optional visibility name.
    bool ParseVisibility(const ConfigVar* var, unsigned index, unsigned line, uint32_t* mask) {
        const char16_t* name = ConfigVarGetString(var, index, u"");
        // Without a name the mask is left as the caller set it, so the caller's value works as the
        // default.
        if (!name[0])
            return true;
        if (StsVisibilityFromName(name, mask))
            return true;
        LogPrintfA(LOG_ERROR, "StsServer: invalid visibility '%S' on line {%d}", name, line);
        return false;
    }

    // Tells whether a line describes this process: the stack index must be the running one, and at
    // least one address must belong to the machine or have a type ordered after the private ones.
    bool IsMachineLine(const SystemsLine& system) const {
        if (system.stackIndex != StsAppGetStackIndex())
            return false;
        for (const NetAddress& address : system.addresses) {
            if (StsAddressListHas(m_machine, address) || AddressGetType(address) > ADDRESS_TYPE_PRIVATE_192)
                return true;
        }
        return false;
    }

    void ParseAddrLine(const ConfigVar* var, unsigned line) {
        SystemsLine system;
        const char16_t* cursor = ConfigVarGetString(var, 0, u"");
        char16_t token[SYSTEMS_TOKEN_CHARS];
        // The remaining words are still read after a bad one, so the line is refused as a whole
        // with a single message.
        bool bad = false;
        while (SystemsNextToken(&cursor, token)) {
            NetAddress address;
            if (!StrCmp(token, u"*"))
                system.anyAddress = true;
            else if (AddressParse(&address, token, 0))
                system.addresses.Add(address);
            else
                bad = true;
        }
        // A "*" sets a flag and adds no address, so a line with only "*" is refused here.
        if (bad || !system.addresses.Count()) {
            LogPrintfA(LOG_ERROR, "StsServer: missing or invalid address on line {%d}", line);
            return;
        }
        const char16_t* types = ConfigVarGetString(var, 1, u"");
        if (!types[0]) {
            LogPrintfA(LOG_ERROR, "StsServer: missing system type on line {%d}", line);
            return;
        }
        system.stackIndex = ConfigVarGetUnsigned(var, 2, 0);
        // A missing index and an explicit 0 mean the same: stack index 1, open to any address.
        if (!system.stackIndex) {
            system.stackIndex = 1;
            system.anyAddress = true;
        }
        if (system.stackIndex >= STS_STACK_INDEX_LIMIT) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid stackIndex (must be < %u) on line %d", STS_STACK_INDEX_LIMIT,
                       line);
            return;
        }
        if (!ParseVisibility(var, 3, line, &system.visibility))
            return;
        // The first matching line supplies the machine's addresses. A later match is logged, yet
        // its servers are still read below like those of other lines.
        if (IsMachineLine(system)) {
            if (m_servers->machineFound) {
                LogPrintfA(LOG_ERROR, "StsServer: duplicate matching system on line {%d}", line);
            } else {
                m_servers->machineFound = true;
                m_servers->machineAddresses = system.addresses;
                m_servers->machineAny = system.anyAddress;
            }
        }
        ReadTypes(types, system);
    }

    void ParseHostLine(const ConfigVar* var, unsigned line) {
        SystemsLine system;
        system.isHost = true;
        // A host line carries a name instead of addresses. Its entries have an empty address list,
        // and StsServerEntryCompare tells them apart by host.
        system.host = ConfigVarGetString(var, 0, u"");
        if (!system.host[0] || StrLen(system.host) >= STS_HOST_NAME_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: missing or invalid hostname on line {%d}", line);
            return;
        }
        const char16_t* types = ConfigVarGetString(var, 1, u"");
        if (!types[0]) {
            LogPrintfA(LOG_ERROR, "StsServer: missing system type on line {%d}", line);
            return;
        }
        // The visibility is value 2 here because a host line has no stack index before it.
        if (!ParseVisibility(var, 2, line, &system.visibility))
            return;
        ReadTypes(types, system);
    }

    void ReadTypes(const char16_t* types, const SystemsLine& system) {
        char16_t type[SYSTEMS_TOKEN_CHARS];
        // The parameter itself serves as the cursor and the caller's pointer does not move. "A B"
        // gives one ReadServers call for A and one for B.
        while (SystemsNextToken(&types, type))
            ReadServers(type, system);
    }

    // Finds the system or creates it. The reference points into the array and must not be kept
    // across another call, which may add a system and move the elements.
    StsSystem& SystemNamed(const char16_t* name) {
        const int found = m_servers->FindSystem(name);
        if (found >= 0)
            return m_servers->systems[static_cast<unsigned>(found)];
        StsSystem& system = m_servers->systems.New();
        StrCopy(system.name, name, STS_SYSTEM_NAME_CHARS);
        return system;
    }

    void ReadServers(const char16_t* type, const SystemsLine& system) {
        char16_t section[SYSTEMS_SECTION_CHARS];
        // For the type "Game" this is the section "Systems.Game".
        StrPrintf(section, SYSTEMS_SECTION_CHARS, u"Systems.%s", type);
        char16_t name[STS_SYSTEM_NAME_CHARS];
        const ConfigKey* key = ConfigGetFirstKey(m_config, section, STS_SYSTEM_NAME_CHARS, name);
        if (!key) {
            LogPrintfA(LOG_ERROR, "StsServer: no servers defined for system type, %S", type);
            return;
        }
        for (; key; key = ConfigGetNextKey(key, STS_SYSTEM_NAME_CHARS, name)) {
            unsigned line;
            for (const ConfigVar* var = ConfigKeyGetFirstVar(key, &line); var; var = ConfigVarGetNext(var, &line)) {
                // A fresh entry for each variable, so ports left by one that failed cannot leak
                // into the next.
                StsServerEntry entry;
                if (ReadEntry(var, line, type, system, &entry)) {
                    // The system is looked up only after its entry has been read successfully, so
                    // a name with nothing but faulty entries creates no system.
                    StsSystem& owner = SystemNamed(name);
                    // The position is stored instead of a pointer because it stays right when the
                    // array grows. DropDuplicates reorders the entries but not the systems.
                    entry.system = static_cast<uint32_t>(&owner - m_servers->systems.Data());
                    owner.entries.Add(static_cast<StsServerEntry&&>(entry));
                }
            }
        }
    }

    bool ReadPorts(const ConfigVar* var, unsigned line, StsServerEntry* entry) {
        const char16_t* cursor = ConfigVarGetString(var, 0, u"");
        char16_t token[SYSTEMS_TOKEN_CHARS];
        while (SystemsNextToken(&cursor, token)) {
            const char16_t* end = nullptr;
            const uint32_t port = StrToUnsigned(token, &end, 10);
            // Refuses a word without digits, a word with something after them such as "80x", and a
            // number that would not fit the 16-bit port.
            if (end == token || *end || port > SYSTEMS_PORT_MAX) {
                LogPrintfA(LOG_ERROR, "StsServer: invalid port number on line %d", line);
                return false;
            }
            // A zero ends the list: "6112 0 80" gives only 6112, and "0" alone ends in the missing
            // port error below.
            if (!port)
                break;
            entry->ports.Add(static_cast<uint16_t>(port));
        }
        if (!entry->ports.Count()) {
            LogPrintfA(LOG_ERROR, "StsServer: missing port number on line %d", line);
            return false;
        }
        return true;
    }

    bool ReadEntry(const ConfigVar* var, unsigned line, const char16_t* type, const SystemsLine& system,
                   StsServerEntry* entry) {
        if (!ReadPorts(var, line, entry))
            return false;
        entry->appIndex = ConfigVarGetUnsigned(var, 1, 0);
        // Servers reached by host name must have app index 0, which is also the value when none is
        // given.
        if (system.isHost && entry->appIndex) {
            LogPrintfA(LOG_ERROR, "StsServer: non-zero appIndex for server on 'host' system type, %S, line %u", type,
                       line);
            return false;
        }
        const char16_t* configName = ConfigVarGetString(var, 2, u"");
        if (StrLen(configName) >= STS_CONFIG_NAME_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: config name on line %d was more than %u characters", line,
                       STS_CONFIG_NAME_CHARS - 1);
            return false;
        }
        StrCopy(entry->configName, configName, STS_CONFIG_NAME_CHARS);
        // The entry starts with the visibility of its "Systems" line, and a name of its own in
        // value 3 replaces it.
        entry->visibility = system.visibility;
        if (!ParseVisibility(var, 3, line, &entry->visibility))
            return false;
        if (system.isHost) {
            StrCopy(entry->host, system.host, STS_HOST_NAME_CHARS);
            // The locality is fixed here for host entries. For entries with addresses this parser
            // does not set it.
            entry->locality = STS_CLASS_STACK;
        } else {
            entry->addresses = system.addresses;
        }
        entry->anyAddress = system.anyAddress;
        entry->stackIndex = system.stackIndex;
        StrConvertWideToUtf8(entry->systemType, type, sizeof entry->systemType);
        // The line of the server's own variable, not of the "Systems" line that led to it. The
        // duplicate message reports it.
        entry->line = line;
        return true;
    }

    void DropDuplicates(StsSystem& system) {
        TArray<StsServerEntry>& entries = system.entries;
        // Sorting brings equal entries next to each other, and the stable sort keeps them in
        // reading order, so the one read first survives.
        std::stable_sort(entries.Data(), entries.Data() + entries.Count(),
                         [](const StsServerEntry& a, const StsServerEntry& b) { return StsServerEntryCompare(a, b) < 0; });
        // Each entry is compared with the last one kept. The index does not advance after a
        // removal because the next entry has moved into its place: A A A B loses two at index 1,
        // then goes on to B. Starting at 1 also covers the empty list.
        for (unsigned i = 1; i < entries.Count();) {
            if (StsServerEntryCompare(entries[i - 1], entries[i])) {
                ++i;
                continue;
            }
            const StsServerEntry& entry = entries[i];
            // Stays empty in the message for a host entry, which has no addresses.
            char first[ADDRESS_TEXT_CHARS] = "";
            if (entry.addresses.Count())
                AddressToStringA(entry.addresses[0], sizeof first, first, ADDRESS_FORMAT_ADDRESS);
            LogPrintfA(LOG_ERROR, "StsServer: duplicate entry for %S%u@%s-%u, line %u", system.name, entry.appIndex,
                       first, entry.stackIndex, entry.line);
            entries.RemoveAt(i);
        }
    }

    void ParseLocalNode(const ConfigVar* var, unsigned line) {
        StsLocalNode pair;
        if (!AddressParse(&pair.remote, ConfigVarGetString(var, 0, u""), 0)) {
            LogPrintfA(LOG_ERROR, "StsServer: missing or invalid remoteAddr on line {%d}", line);
            return;
        }
        // The remote side is kept without its port, so the pair concerns the address as a whole.
        AddressSetPort(&pair.remote, 0);
        const char16_t* local = ConfigVarGetString(var, 1, u"");
        // The local side may be written as a node or as a plain address, which is turned into a
        // node. The line is refused only if neither form can be read.
        if (!StsNodeParse(&pair.local, nullptr, local)) {
            NetAddress address;
            if (!AddressParse(&address, local, 0)) {
                LogPrintfA(LOG_ERROR, "StsServer: missing or invalid localNode on line {%d}", line);
                return;
            }
            StsNodeFromAddress(&pair.local, address);
        }
        m_servers->localNodes.Add(pair);
    }

    const Config* m_config;
    CStsServers* m_servers;
    const TArray<NetAddress>& m_machine;
};

// Compares element by element, ports included. If one list begins with the whole of the other, the
// shorter sorts first: A B comes before A B C. The same addresses in another order count as
// different.
int SystemsCompareAddressLists(const TArray<NetAddress>& a, const TArray<NetAddress>& b) {
    const unsigned count = a.Count() < b.Count() ? a.Count() : b.Count();
    for (unsigned i = 0; i < count; ++i) {
        if (const int order = AddressCompareWithPort(a[i], b[i]))
            return order;
    }
    return a.Count() < b.Count() ? -1 : a.Count() > b.Count() ? 1 : 0;
}

}  // namespace

int CStsServers::FindSystem(const char16_t* name) const {
    for (unsigned i = 0; i < systems.Count(); ++i) {
        if (!StrCmpI(systems[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Sets both the sort order and what counts as a duplicate: addresses, host, stack index and app
// index. Ports, config name and visibility take no part, so entries differing only in those are
// duplicates.
int StsServerEntryCompare(const StsServerEntry& a, const StsServerEntry& b) {
    if (const int order = SystemsCompareAddressLists(a.addresses, b.addresses))
        return order;
    if (const int order = StrCmpI(a.host, b.host))
        return order;
    // Compared directly because the difference of two unsigned values would wrap and give the
    // wrong sign.
    if (a.stackIndex != b.stackIndex)
        return a.stackIndex < b.stackIndex ? -1 : 1;
    if (a.appIndex != b.appIndex)
        return a.appIndex < b.appIndex ? -1 : 1;
    return 0;
}

// The caller receives the new object and owns it. Rejected lines are only logged and do not make
// the parse fail.
CStsServers* StsServersParse(const Config* config, const TArray<NetAddress>& machine) {
    CStsServers* servers = MemNew<CStsServers>(MemCategoryGetNetworking());
    CServerParser(config, servers, machine).Parse();
    return servers;
}
