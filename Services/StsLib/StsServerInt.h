#pragma once
// The objects behind the server configuration: the networks of
// "Network.ini" and the servers of "StServer.ini", their parsers and the
// linking of the two.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Services/StsLib/StsNode.h"
#include "Services/StsLib/StsServer.h"

class Config;

constexpr unsigned STS_SYSTEM_NAME_CHARS = 64;
constexpr unsigned STS_CONFIG_NAME_CHARS = 64;  // 63 characters
constexpr unsigned STS_HOST_NAME_CHARS = 255;   // 254 characters
constexpr unsigned STS_RIGHTS_NETWORK_CHARS = 32;
constexpr unsigned STS_RIGHTS_DATACENTER_CHARS = 16;
constexpr uint32_t STS_DATACENTER_ID_MAX = 63;
constexpr uint32_t STS_STACK_INDEX_LIMIT = 100000;

struct StsDatacenter {
    char name[STS_DATACENTER_NAME_BYTES] = {};
    uint32_t id = 0;
    bool local = false;
};

struct StsRange {
    NetAddress low;    // ports 0
    NetAddress high;
    NetAddress block;  // IPv4: the /24 network; IPv6: the address
    uint32_t datacenter = 0;  // index into the datacenters
    char network[STS_NETWORK_NAME_BYTES] = {};
    uint32_t line = 0;  // 0 for ranges made for the machine's own addresses
    bool own = false;
    bool sameMachine = false;
    uint32_t rights = STS_RIGHTS_NONE;
};

class CStsNetworks {
public:
    // Null when no range holds the address.
    const StsRange* FindRange(const NetAddress& address) const;
    StsRange* FindRange(const NetAddress& address);
    int FindDatacenter(const char* name) const;

    TArray<StsDatacenter> datacenters;
    TArray<StsRange> ranges;
    NetAddress ownAddress;
};

struct StsRight {
    uint32_t level = STS_RIGHTS_NONE;
    char network[STS_RIGHTS_NETWORK_CHARS * 3] = {};
    char datacenter[STS_RIGHTS_DATACENTER_CHARS * 3] = {};
};

struct StsServerEntry {
    uint32_t system = 0;  // index into the systems
    TArray<uint16_t> ports;
    uint32_t appIndex = 0;
    char16_t configName[STS_CONFIG_NAME_CHARS] = {};
    uint32_t visibility = STS_VISIBILITY_ALL;
    char16_t host[STS_HOST_NAME_CHARS] = {};
    TArray<NetAddress> addresses;
    bool anyAddress = false;
    char systemType[STS_SYSTEM_NAME_BYTES] = {};
    uint32_t stackIndex = 1;
    bool hasDatacenter = false;
    uint32_t datacenterId = 0;
    char datacenterName[STS_DATACENTER_NAME_BYTES] = {};
    char network[STS_NETWORK_NAME_BYTES] = {};
    uint32_t locality = STS_CLASS_ELSEWHERE;
    uint32_t line = 0;
};

struct StsSystem {
    char16_t name[STS_SYSTEM_NAME_CHARS] = {};
    TArray<StsServerEntry> entries;
};

struct StsLocalNode {
    NetAddress remote;  // port 0
    StsNode local;
};

class CStsServers {
public:
    int FindSystem(const char16_t* name) const;

    TArray<StsRight> rights;
    TArray<StsSystem> systems;
    TArray<NetAddress> machineAddresses;
    bool machineAny = false;
    bool machineFound = false;
    TArray<StsLocalNode> localNodes;
};

// Parsers; machine is the machine's own address list.
CStsNetworks* StsNetworksParse(const Config* config, const TArray<NetAddress>& machine);
CStsServers* StsServersParse(const Config* config, const TArray<NetAddress>& machine);
// Ties the two together (both objects exist).
void StsServerLink(CStsNetworks* networks, CStsServers* servers, const TArray<NetAddress>& machine);
// Entries in duplicate-check order: addresses, host, stack index, app index.
int StsServerEntryCompare(const StsServerEntry& a, const StsServerEntry& b);

// The ordered list of class masks a visibility mask searches; its count.
unsigned StsVisibilityWiden(uint32_t mask, uint32_t out[4]);
// The visibility names of the files ("All", "Datacenter", ...); false when
// unknown.
bool StsVisibilityFromName(const char16_t* name, uint32_t* mask);

// The IPv4 /24 network or the IPv6 address, port 0.
void StsAddressBlockKey(NetAddress* key, const NetAddress& address);
// Address classes for choosing a local address: private, loopback, other.
unsigned StsAddressClass(const NetAddress& address);
bool StsAddressListHas(const TArray<NetAddress>& list, const NetAddress& address);
