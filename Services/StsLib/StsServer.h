#pragma once
// The server configuration: which datacenters and networks exist
// ("Network.ini"), which systems run where with which rights and visibility
// ("StServer.ini"), which addresses are this machine's, and how near each
// server is to this process. Both files arrive through the configuration
// watches (StsMonitor.h); without server configuration they are empty, so
// every query finds nothing and every setting takes its default.
//
// Each delivery parses a new object outside the lock and swaps it in whole
// under a writer-preferring read/write lock; queries copy what they answer
// under the read lock. Bad lines are logged with severity Error and their
// line number, and skipped: a file never fails as a whole.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Services/StsLib/StsNode.h"

class Config;
class ConfigVar;

// Locality classes of a server relative to this process.
constexpr uint32_t STS_CLASS_PROCESS = 0x1;
constexpr uint32_t STS_CLASS_STACK = 0x10;
constexpr uint32_t STS_CLASS_MACHINE = 0x100;
constexpr uint32_t STS_CLASS_DATACENTER = 0x1000;
constexpr uint32_t STS_CLASS_ELSEWHERE = 0x10000;

// Visibility masks: sets of classes ("p" "s" "m" "d" "a") plus option bits
// ("S" "M" "D": widen from that level outwards; "x": exclude this process).
constexpr uint32_t STS_VISIBILITY_PROCESS = 0x1;
constexpr uint32_t STS_VISIBILITY_STACK = 0x11;
constexpr uint32_t STS_VISIBILITY_MACHINE = 0x111;
constexpr uint32_t STS_VISIBILITY_DATACENTER = 0x1111;
constexpr uint32_t STS_VISIBILITY_ALL = 0x11111;
constexpr uint32_t STS_VISIBILITY_CLASSES = 0x11111;
constexpr uint32_t STS_VISIBILITY_WIDEN_STACK = 0x10000000;
constexpr uint32_t STS_VISIBILITY_WIDEN_MACHINE = 0x20000000;
constexpr uint32_t STS_VISIBILITY_WIDEN_DATACENTER = 0x40000000;
constexpr uint32_t STS_VISIBILITY_EXCLUDE_SELF = 0x80000000;
constexpr unsigned STS_VISIBILITY_TEXT_CHARS = 16;

// Rights levels.
constexpr uint32_t STS_RIGHTS_NONE = 0;
constexpr uint32_t STS_RIGHTS_BASIC = 1;
constexpr uint32_t STS_RIGHTS_SERVER = 2;

constexpr unsigned STS_DATACENTER_NAME_BYTES = 46;
constexpr unsigned STS_NETWORK_NAME_BYTES = 94;
constexpr unsigned STS_SYSTEM_NAME_BYTES = 94;
constexpr unsigned STS_CONFIG_NAME_BYTES = 190;
constexpr unsigned STS_HOST_NAME_BYTES = 255;

// Letters to a mask; false when a letter is unknown (the mask is then the
// default).
bool StsVisibilityParse(uint32_t* mask, const char16_t* letters, uint32_t defaultMask);
// "a", "d", "m", "s" or "p" for the widest class the mask holds whole, then
// "x", "S", "M", "D" for its option bits.
void StsVisibilityFormat(char16_t* text, unsigned chars, uint32_t mask);

// The callback of the watches of "Network.ini" and "StServer.ini".
void StsServerOnConfig(const Config* config);
// Registers those watches (the initial stage).
void StsServerInitialize();
// Drops both objects (tests; after shutdown).
void StsServerReset();

// A server entry copied out of the configuration.
struct StsServerInfo {
    char systemName[STS_SYSTEM_NAME_BYTES];
    char configName[STS_CONFIG_NAME_BYTES];
    uint32_t visibility;
    char hostName[STS_HOST_NAME_BYTES];
    NetAddress address;  // the first address with the first port
    uint32_t appIndex;
    uint32_t stackIndex;
    uint32_t line;
    char systemType[STS_SYSTEM_NAME_BYTES];
};

// The entries of a system (name: the system, optionally '.' and a
// configuration name; null: every system) that the visibility mask admits,
// nearest first, searching outwards as its S, M and D bits say. appIndex 0
// matches any; every bit of requiredBits must be in an entry's visibility.
// With a log context, no match (or a match only farther out) is logged.
unsigned StsServerGetServerInfos(TArray<StsServerInfo>* infos, const char16_t* name, uint32_t mask,
                                 const char16_t* logContext, uint32_t appIndex, uint32_t requiredBits);

struct StsAddressInfo {
    bool own;
    bool sameMachine;
    uint32_t datacenterId;
    char datacenterName[STS_DATACENTER_NAME_BYTES];
    uint32_t rights;
    uint32_t line;
    char networkName[STS_NETWORK_NAME_BYTES];
};
// The range that holds the address; an address in no range gives "Unknown"
// and zeros, except loopback and link-local addresses, which are answered
// for StsAppGetAddress. Whether a range was found.
bool StsServerGetAddressInfo(StsAddressInfo* info, const NetAddress& address);
uint32_t StsServerGetDatacenterId(const NetAddress& address);
// Keeps the nodes the mask admits, nearest class first, at the front.
void StsServerFilterNodes(TArray<StsNode>* nodes, uint32_t mask);
void StsServerGetMachineAddresses(TArray<NetAddress>* addresses);
// The local nodes "Tcpip" pairs with the target's address (port ignored).
void StsServerGetLocalNodes(TArray<StsNode>* nodes, const NetAddress& target);
// The local address to bind for a connect to the target; false: any.
bool StsServerChooseLocalAddress(NetAddress* local, const NetAddress& target);
// The configuration hash that program ids derive from.
uint32_t StsServerGetHash();

// ---- Settings ----

// The most specific line of the key for this process: the key forms
// key.Override.index, key.name.index, key.Override, key.name and key, each
// in the sections Network.<datacenter>.<network>, Network.<datacenter>,
// Network.*.<network> and Network.*.
const ConfigVar* StsSettingFind(const Config* config, const char16_t* name, const char16_t* key, unsigned* outLine);
const char16_t* StsSettingGetString(const Config* config, const char16_t* name, const char16_t* key, unsigned index,
                                    const char16_t* defaultValue);
uint32_t StsSettingGetNumber(const Config* config, const char16_t* name, const char16_t* key, unsigned index,
                             uint32_t defaultValue);
