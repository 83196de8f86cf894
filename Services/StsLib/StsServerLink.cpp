// Linking the servers to the networks: this machine's own ranges, rights,
// and each server entry's datacenter, network and locality class.

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsServerInt.h"

namespace {

// Cuts the range holding the address into the part below it, the address
// alone and the part above it; an address in no range gets a one-address
// range in "<Local>". The address's own range.
StsRange* LinkMakeOwnRange(CStsNetworks* networks, const NetAddress& machineAddress) {
    NetAddress address;
    // An IPv4 address in its IPv6-mapped form is turned into plain IPv4 first, and the port is
    // cleared because range bounds are kept with port 0.
    AddressUnmapV4(&address, machineAddress);
    AddressSetPort(&address, 0);
    StsRange* range = networks->FindRange(address);
    if (!range) {
        StsRange& made = networks->ranges.New();
        made.low = address;
        made.high = address;
        StsAddressBlockKey(&made.block, address);
        made.datacenter = 0;
        return &made;
    }
    // The range's own slot keeps the address alone; the rest is added.
    const StsRange whole = *range;
    const unsigned at = static_cast<unsigned>(range - networks->ranges.Data());
    range->low = address;
    range->high = address;
    if (AddressCompare(whole.low, address) < 0) {
        StsRange& below = networks->ranges.New();
        below = whole;
        AddressSubtract(&below.high, address, 1);
    }
    if (AddressCompare(address, whole.high) < 0) {
        StsRange& above = networks->ranges.New();
        above = whole;
        AddressAdd(&above.low, address, 1);
    }
    return &networks->ranges[at];
}

void LinkMarkOwnRanges(CStsNetworks* networks, const CStsServers* servers, const TArray<NetAddress>& machine) {
    for (StsDatacenter& datacenter : networks->datacenters)
        datacenter.local = false;
    networks->datacenters[0].local = true;
    // Cleared before the cutting below, because the networks may have been linked before and the
    // parts cut off copy the flags of the whole range.
    for (StsRange& range : networks->ranges) {
        range.own = false;
        range.sameMachine = false;
    }
    TArray<NetAddress> own;
    if (servers->machineAny) {
        own = machine;
        NetAddress loopback;
        AddressMakeIPv4(&loopback, 0x7F000001u, 0);
        own.Add(loopback);
    } else {
        own = servers->machineAddresses;
    }
    for (const NetAddress& address : own) {
        StsRange* range = LinkMakeOwnRange(networks, address);
        range->own = true;
        range->sameMachine = true;
        range->rights = STS_RIGHTS_SERVER;
        // One own address is enough to make its whole datacenter local, which LinkPlaceEntry needs
        // for STS_CLASS_DATACENTER.
        networks->datacenters[range->datacenter].local = true;
    }
}

bool LinkNameMatches(const char* wanted, const char* name) { return !wanted[0] || !StrCmpI(wanted, name); }

void LinkComputeRights(CStsNetworks* networks, const CStsServers* servers) {
    for (StsRange& range : networks->ranges) {
        if (range.own) {
            range.rights = STS_RIGHTS_SERVER;
            continue;
        }
        // The highest matching level wins whatever the order of the rights, and the search ends
        // early at STS_RIGHTS_SERVER. A right with an empty network or datacenter matches all
        // names there.
        range.rights = STS_RIGHTS_NONE;
        const char* datacenter = networks->datacenters[range.datacenter].name;
        for (const StsRight& right : servers->rights) {
            if (range.rights == STS_RIGHTS_SERVER)
                break;
            if (right.level > range.rights && LinkNameMatches(right.network, range.network) &&
                LinkNameMatches(right.datacenter, datacenter))
                range.rights = right.level;
        }
    }
}

void LinkPlaceEntry(const CStsNetworks* networks, CStsServers* servers, StsServerEntry* entry) {
    for (NetAddress& address : entry->addresses) {
        if (AddressGetType(address) >= ADDRESS_TYPE_LOOPBACK)
            address = networks->ownAddress;
    }
    // The first address alone decides datacenter and network, while one matching address of the
    // list is enough for the machine test below. The caller must make sure that the entry has an
    // address.
    const StsRange* range = networks->FindRange(entry->addresses[0]);
    if (!range) {
        char text[ADDRESS_TEXT_CHARS];
        AddressToStringA(entry->addresses[0], sizeof text, text, ADDRESS_FORMAT_ADDRESS);
        LogPrintfA(LOG_ERROR, "StsServer: server on line {%d} {%s} wasn't specified in %S section", entry->line, text,
                   u"Addresses");
        entry->hasDatacenter = false;
        entry->locality = STS_CLASS_ELSEWHERE;
        return;
    }
    const StsDatacenter& datacenter = networks->datacenters[range->datacenter];
    entry->hasDatacenter = true;
    entry->datacenterId = datacenter.id;
    StrCopy(entry->datacenterName, datacenter.name, sizeof entry->datacenterName);
    StrCopy(entry->network, range->network, sizeof entry->network);
    bool onMachine = false;
    for (const NetAddress& address : entry->addresses)
        onMachine = onMachine || StsAddressListHas(servers->machineAddresses, address);
    // Take an entry on this machine while this process has stack index 1 and app index 2. Stack 1
    // with app index 3 gives STS_CLASS_STACK, and stack 2 gives STS_CLASS_MACHINE whatever its app
    // index.
    const bool sameStack = entry->stackIndex == StsAppGetStackIndex();
    const bool sameProcess = sameStack && entry->appIndex == StsAppGetIndex() &&
                             !StrCmpI(servers->systems[entry->system].name, StsAppGetProductName());
    if (onMachine && sameProcess)
        entry->locality = STS_CLASS_PROCESS;
    else if (onMachine && sameStack)
        entry->locality = STS_CLASS_STACK;
    else if (onMachine)
        entry->locality = STS_CLASS_MACHINE;
    else if (datacenter.local)
        entry->locality = STS_CLASS_DATACENTER;
    else
        entry->locality = STS_CLASS_ELSEWHERE;
}

}  // namespace

void StsServerLink(CStsNetworks* networks, CStsServers* servers, const TArray<NetAddress>& machine) {
    for (NetAddress& address : servers->machineAddresses) {
        if (AddressGetType(address) > ADDRESS_TYPE_LOOPBACK_OTHER)
            address = networks->ownAddress;
    }
    // The order matters: rights depend on the own flags, and placing entries needs the cut ranges
    // and the local datacenters. Both objects change in place, so the caller must keep readers
    // out.
    LinkMarkOwnRanges(networks, servers, machine);
    LinkComputeRights(networks, servers);
    for (StsSystem& system : servers->systems) {
        for (StsServerEntry& entry : system.entries) {
            // An entry without addresses isn't placed; it keeps its default STS_CLASS_ELSEWHERE
            // and no datacenter.
            if (entry.addresses.Count())
                LinkPlaceEntry(networks, servers, &entry);
        }
        // Class values grow with distance, 0x1 before 0x10 and so on, so ascending order puts the
        // nearest entries first. Full ties keep their previous order.
        std::stable_sort(system.entries.Data(), system.entries.Data() + system.entries.Count(),
                         [](const StsServerEntry& a, const StsServerEntry& b) {
                             if (a.locality != b.locality)
                                 return a.locality < b.locality;
                             return StsServerEntryCompare(a, b) < 0;
                         });
    }
}
