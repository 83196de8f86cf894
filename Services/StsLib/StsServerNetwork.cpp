// "Network.ini": datacenters and the address ranges of their networks.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsServerInt.h"

namespace {

// The name of the entry that Parse puts first in the datacenters. An "Addr" line may use it as its
// center, and a "center" line with the same name is refused as a duplicate.
constexpr char NETWORK_LOCAL_DATACENTER[] = "<Local>";
constexpr unsigned NETWORK_DATACENTER_NAME_CHARS = 16;  // 15 characters
constexpr unsigned NETWORK_ADDRESS_CHARS = 53;
constexpr uint32_t NETWORK_OCTET_MAX = 255;

bool NetworkSameFamily(const NetAddress& a, const NetAddress& b) { return AddressIsIPv4(a) == AddressIsIPv4(b); }

// Both ends belong to the range. Checking the family of the low end is enough, since both ends of
// a parsed range come from the same base address.
bool NetworkRangeHolds(const StsRange& range, const NetAddress& address) {
    return NetworkSameFamily(range.low, address) && AddressCompare(range.low, address) <= 0 &&
           AddressCompare(address, range.high) <= 0;
}

bool NetworkRangesOverlap(const StsRange& a, const StsRange& b) {
    // Two inclusive ranges overlap when each starts no later than the other ends: .10-.20 and
    // .20-.30 share .20, while .10-.19 and .20-.30 share nothing.
    return NetworkSameFamily(a.low, b.low) && AddressCompare(a.low, b.high) <= 0 && AddressCompare(b.low, a.high) <= 0;
}

// A decimal octet at *cursor; false without a digit or above 255.
bool NetworkParseOctet(const char16_t** cursor, uint32_t* out) {
    const char16_t* p = *cursor;
    uint32_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + static_cast<uint32_t>(*p - u'0');
        // Testing after each digit keeps the value at 255 or less before the next multiplication,
        // so even a very long run of digits cannot overflow.
        if (value > NETWORK_OCTET_MAX)
            return false;
        ++p;
    }
    if (p == *cursor)
        return false;
    *out = value;
    *cursor = p;
    return true;
}

// "*", "n" or "lo-hi" (blanks allowed around the '-').
bool NetworkParseOctetRange(const char16_t* text, uint32_t* low, uint32_t* high) {
    if (!StrCmp(text, u"*")) {
        *low = 0;
        *high = NETWORK_OCTET_MAX;
        return true;
    }
    const char16_t* p = text;
    if (!NetworkParseOctet(&p, low))
        return false;
    while (*p == u' ')
        ++p;
    // A single number is a range of one address: "17" gives low 17 and high 17.
    if (!*p) {
        *high = *low;
        return true;
    }
    if (*p++ != u'-')
        return false;
    while (*p == u' ')
        ++p;
    // The text must end after the second number, and "20-10" fails because it runs backwards. The
    // outputs may already be written on failure, so callers have to test the result.
    return NetworkParseOctet(&p, high) && !*p && *high >= *low;
}

// Fills the networks in three passes: datacenters, then the address ranges that refer to them,
// then the machine's own address, which is looked up in those ranges. A bad line or range is
// logged and skipped, and the rest is still read.
class CNetworkParser {
public:
    CNetworkParser(CStsNetworks* networks, const TArray<NetAddress>& machine)
        : m_networks(networks), m_machine(machine) {}

    void Parse(const Config* config) {
        StsDatacenter& local = m_networks->datacenters.New();
        StrCopy(local.name, NETWORK_LOCAL_DATACENTER, sizeof local.name);
        // The local entry takes the highest valid id, so a configured center with that id passes
        // the range check but is then refused as a duplicate.
        local.id = STS_DATACENTER_ID_MAX;
        local.local = true;
        unsigned line;
        for (const ConfigVar* var = ConfigGetVar(config, u"Datacenters", u"center", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseCenter(var, line);
        for (const ConfigVar* var = ConfigGetVar(config, u"Addresses", u"Addr", &line); var;
             var = ConfigVarGetNext(var, &line))
            ParseAddr(var, line);
        ChooseOwnAddress();
    }

private:
    void ParseCenter(const ConfigVar* var, unsigned line) {
        const char16_t* name = ConfigVarGetString(var, 0, u"");
        const uint32_t id = ConfigVarGetUnsigned(var, 1, 0);
        const unsigned nameChars = StrLen(name);
        // The limit counts UTF-16 units of the configured name. The UTF-8 form made below can take
        // more bytes than that, hence its separate buffer size.
        if (!nameChars || nameChars >= NETWORK_DATACENTER_NAME_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid datacenter name, line {%u}", line);
            return;
        }
        if (!id || id > STS_DATACENTER_ID_MAX) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid datacenter id, line {%u}", line);
            return;
        }
        char utf8[STS_DATACENTER_NAME_BYTES];
        StrConvertWideToUtf8(utf8, name, sizeof utf8);
        if (m_networks->FindDatacenter(utf8) >= 0) {
            LogPrintfA(LOG_ERROR, "StsServer: duplicate datacenter name, line {%u}", line);
            return;
        }
        for (const StsDatacenter& datacenter : m_networks->datacenters) {
            if (datacenter.id == id) {
                LogPrintfA(LOG_ERROR, "StsServer: duplicate datacenter id, line {%u}", line);
                return;
            }
        }
        // The entry is added only after the checks have passed, so a refused line leaves nothing
        // half filled in the array.
        StsDatacenter& datacenter = m_networks->datacenters.New();
        StrCopy(datacenter.name, utf8, sizeof datacenter.name);
        datacenter.id = id;
    }

    void ParseAddr(const ConfigVar* var, unsigned line) {
        char center[STS_DATACENTER_NAME_BYTES];
        StrConvertWideToUtf8(center, ConfigVarGetString(var, 0, u""), sizeof center);
        const int datacenter = m_networks->FindDatacenter(center);
        if (datacenter < 0) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid center on line %d", line);
            return;
        }
        StsRange range;
        // This is the position in the datacenters array, not the configured id. It stays right
        // because the centers are read before the addresses and are only appended.
        range.datacenter = static_cast<uint32_t>(datacenter);
        range.line = line;
        StrConvertWideToUtf8(range.network, ConfigVarGetString(var, 1, u""), sizeof range.network);
        const char16_t* address = ConfigVarGetString(var, 2, u"");
        // A bracketed address stands for one host: low and high are the same, and further values
        // on the line are not read.
        if (address[0] == u'[') {
            if (StrLen(address) > NETWORK_ADDRESS_CHARS || !AddressParse(&range.low, address, 0)) {
                LogPrintfA(LOG_ERROR, "StsServer: invalid IPv6 address, line %d", line);
                return;
            }
            AddressSetPort(&range.low, 0);
            range.high = range.low;
            AddRange(range);
            return;
        }
        const char16_t* dot = StrRChr(address, u'.');
        char16_t network[NETWORK_ADDRESS_CHARS + 3];
        if (!dot || StrLen(address) > NETWORK_ADDRESS_CHARS) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid address, line %d", line);
            return;
        }
        StrCopy(network, address, static_cast<unsigned>(dot - address) + 2);
        StrCat(network, u"0", sizeof network / sizeof network[0]);
        NetAddress base;
        if (!AddressParse(&base, network, 0) || !AddressIsIPv4(base)) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid address, line %d", line);
            return;
        }
        // This relies on the order of the address type values: loopback and the types numbered
        // after it are refused.
        if (AddressGetType(base) >= ADDRESS_TYPE_LOOPBACK) {
            LogPrintfA(LOG_ERROR, "StServer:: invalid address (loopback), line %d", line);
            return;
        }
        AddOctetRange(range, base, dot + 1, line);
        for (unsigned index = 3;; ++index) {
            const char16_t* more = ConfigVarGetString(var, index, u"");
            if (!more[0])
                break;
            AddOctetRange(range, base, more, line);
        }
    }

    // The range is taken by value, so each call starts from the same datacenter, network and line,
    // and the ends set here do not reach the next call.
    void AddOctetRange(StsRange range, const NetAddress& base, const char16_t* text, unsigned line) {
        uint32_t low = 0;
        uint32_t high = 0;
        if (!NetworkParseOctetRange(text, &low, &high)) {
            LogPrintfA(LOG_ERROR, "StsServer: invalid range '%S', line %d", text, line);
            return;
        }
        // "0" alone names the network itself: no range.
        if (!low && !high)
            return;
        // The base ends in 0 and the octets are at most 255, so the sum cannot carry into the
        // third octet.
        AddressAdd(&range.low, base, low);
        AddressAdd(&range.high, base, high);
        AddRange(range);
    }

    void AddRange(StsRange& range) {
        StsAddressBlockKey(&range.block, range.low);
        // The range read first wins and a later overlapping one is dropped, even when both stand
        // on one line. The stored ranges are therefore disjoint, and FindRange has at most one
        // match to find.
        for (const StsRange& other : m_networks->ranges) {
            if (NetworkRangesOverlap(range, other)) {
                LogPrintfA(LOG_ERROR, "StsServer: address range on line {%d} overlaps range on line {%d}",
                           range.line, other.line);
                return;
            }
        }
        m_networks->ranges.Add(range);
    }

    // The machine address whose range has the earliest configuration line.
    void ChooseOwnAddress() {
        uint32_t best = 0;
        for (const NetAddress& address : m_machine) {
            const StsRange* range = m_networks->FindRange(address);
            if (range && range->line && (!best || range->line < best)) {
                best = range->line;
                m_networks->ownAddress = address;
            }
        }
        // Without a match the first machine address serves. With an empty list the own address
        // keeps its value apart from the port.
        if (!best && m_machine.Count())
            m_networks->ownAddress = m_machine[0];
        AddressSetPort(&m_networks->ownAddress, 0);
    }

    CStsNetworks* m_networks;
    const TArray<NetAddress>& m_machine;
};

}  // namespace

const StsRange* CStsNetworks::FindRange(const NetAddress& address) const {
    NetAddress plain;
    // Unmapping first lets an IPv4 address carried in IPv6 form match the IPv4 ranges.
    AddressUnmapV4(&plain, address);
    for (const StsRange& range : ranges) {
        if (NetworkRangeHolds(range, plain))
            return &range;
    }
    return nullptr;
}

StsRange* CStsNetworks::FindRange(const NetAddress& address) {
    return const_cast<StsRange*>(static_cast<const CStsNetworks*>(this)->FindRange(address));
}

// Returns the array position, or -1 if the name is unknown. Case is ignored, so "East" and "EAST"
// cannot both be configured.
int CStsNetworks::FindDatacenter(const char* name) const {
    for (unsigned i = 0; i < datacenters.Count(); ++i) {
        if (!StrCmpI(datacenters[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// The caller receives the new object and owns it. Bad lines only show in the log, so a result
// comes back for a faulty configuration too.
CStsNetworks* StsNetworksParse(const Config* config, const TArray<NetAddress>& machine) {
    CStsNetworks* networks = MemNew<CStsNetworks>(MemCategoryGetNetworking());
    CNetworkParser(networks, machine).Parse(config);
    return networks;
}

void StsAddressBlockKey(NetAddress* key, const NetAddress& address) {
    AddressUnmapV4(key, address);
    AddressSetPort(key, 0);
    if (AddressIsIPv4(*key))
        AddressMakeIPv4(key, AddressGetIPv4(*key) & 0xFFFFFF00u, 0);
}

unsigned StsAddressClass(const NetAddress& address) {
    const unsigned type = AddressGetType(address);
    // Relies on the private address types having consecutive values.
    if (type >= ADDRESS_TYPE_PRIVATE_10 && type <= ADDRESS_TYPE_PRIVATE_192)
        return 1;
    if (type == ADDRESS_TYPE_LOOPBACK_OTHER || type == ADDRESS_TYPE_LOOPBACK)
        return 2;
    return 3;
}

// Ports are ignored and both sides are unmapped, so the same host is found whichever form or port
// the list holds.
bool StsAddressListHas(const TArray<NetAddress>& list, const NetAddress& address) {
    NetAddress plain;
    AddressUnmapV4(&plain, address);
    AddressSetPort(&plain, 0);
    for (const NetAddress& entry : list) {
        NetAddress other;
        AddressUnmapV4(&other, entry);
        AddressSetPort(&other, 0);
        if (!AddressCompare(plain, other) && AddressIsIPv4(plain) == AddressIsIPv4(other))
            return true;
    }
    return false;
}
