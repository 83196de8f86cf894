#pragma once
// NetAddress: the program's one socket address for IPv4 and IPv6, and the
// asynchronous host-name look-ups.
//
// The address keeps the 28-byte layout of the socket address records that
// peers and stored data know: the family (2 IPv4, 23 IPv6, 0 empty) in host
// order, every other field in network order. An IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) counts as its IPv4 address where the operations say so.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint16_t NET_FAMILY_EMPTY = 0;
constexpr uint16_t NET_FAMILY_IPV4 = 2;
constexpr uint16_t NET_FAMILY_IPV6 = 23;

struct NetAddress {
    uint16_t family;
    uint16_t port;       // network order
    uint32_t ipv4;       // IPv4: the address; IPv6: the flow information (network order)
    uint8_t ipv6[16];    // IPv6 address; zero for IPv4
    uint32_t scopeId;    // IPv6 scope; zero for IPv4

    NetAddress() : family(0), port(0), ipv4(0), ipv6{}, scopeId(0) {}
};
static_assert(sizeof(NetAddress) == 28);

// Address types (AddressGetType).
enum AddressType : unsigned {
    ADDRESS_TYPE_PUBLIC = 0,
    ADDRESS_TYPE_PRIVATE_10 = 1,      // 10/8
    ADDRESS_TYPE_PRIVATE_172 = 2,     // 172.16/12
    ADDRESS_TYPE_PRIVATE_192 = 3,     // 192.168/16, fc00::/7
    ADDRESS_TYPE_LOOPBACK_OTHER = 4,  // 127/8 outside 127.0.0/24
    ADDRESS_TYPE_LOOPBACK = 5,        // 127.0.0/24, ::1
    ADDRESS_TYPE_LINK_LOCAL = 6,      // 169.254/16, fe80::/9
};

// Formats of AddressToString.
constexpr unsigned ADDRESS_FORMAT_ADDRESS = 0;
constexpr unsigned ADDRESS_FORMAT_ADDRESS_PORT = 1;
constexpr unsigned ADDRESS_FORMATS = 2;

// The text of an address needs at most this many characters.
constexpr unsigned ADDRESS_TEXT_CHARS = 64;

// Host-order address and port.
void AddressMakeIPv4(NetAddress* out, uint32_t address, uint16_t port);
bool AddressIsIPv4(const NetAddress& address);
bool AddressIsIPv6(const NetAddress& address);
bool AddressIsV4Mapped(const NetAddress& address);
bool AddressIsEmpty(const NetAddress& address);  // family 0
bool AddressIsZero(const NetAddress& address);   // all 28 bytes 0
unsigned AddressGetSockAddrLength(const NetAddress& address);
unsigned AddressGetType(const NetAddress& address);

// Host order; the embedded address of a mapped IPv6 address; 0 (and an
// error line) for another IPv6 address.
uint32_t AddressGetIPv4(const NetAddress& address);
// Host order; 0 for other families.
uint16_t AddressGetPort(const NetAddress& address);
// An empty address becomes IPv4 with the port.
void AddressSetPort(NetAddress* address, uint16_t port);
// A mapped IPv6 address as plain IPv4 with its port; anything else copied.
void AddressUnmapV4(NetAddress* out, const NetAddress& address);
// IPv4: the last byte and the port cleared; IPv6: the last eight address
// bytes cleared.
void AddressGetNetwork(NetAddress* out, const NetAddress& address);
// IPv4: on the 32-bit address; IPv6: on the last 16-bit group.
void AddressAdd(NetAddress* out, const NetAddress& address, uint32_t n);
void AddressSubtract(NetAddress* out, const NetAddress& address, uint32_t n);

// A port of 0 on either side matches any port; a mapped operand compares as
// IPv4.
bool AddressEqual(const NetAddress& a, const NetAddress& b);
bool AddressNotEqual(const NetAddress& a, const NetAddress& b);
// Ports ignored.
bool AddressLess(const NetAddress& a, const NetAddress& b);
bool AddressGreater(const NetAddress& a, const NetAddress& b);
int AddressCompare(const NetAddress& a, const NetAddress& b);
int AddressCompareWithPort(const NetAddress& a, const NetAddress& b);
uint32_t AddressHash(const NetAddress& address);

// "a.b.c.d[:port]" (parts in C notation, 1 to 4 of them) or "[ipv6][:port]";
// on failure the address is cleared.
bool AddressParse(NetAddress* out, const char16_t* text, uint16_t defaultPort);
bool AddressParseA(NetAddress* out, const char* text, uint16_t defaultPort);
void AddressToString(const NetAddress& address, unsigned chars, char16_t* buffer, unsigned format);
void AddressToStringA(const NetAddress& address, unsigned chars, char* buffer, unsigned format);

// The machine's own addresses, most public first; 127.0.0.1 when it has none.
void AddressGetLocalAddresses(TArray<NetAddress>* addresses);
unsigned AddressGetLocalAddressList(unsigned count, NetAddress* destAddresses);
// 127.0.0.1 and ::1 with the port.
void AddressGetLoopbackAddresses(uint16_t port, TArray<NetAddress>* addresses);

// ---- Look-ups ----

class IAddressLookupNotify {
public:
    // Once per look-up: on a Compute thread, or on the caller's thread before
    // AddressLookup returns for a text that is an address already. A failed
    // or cancelled look-up gives no address.
    virtual void OnLookup(const char16_t* host, unsigned count, const NetAddress* addresses) = 0;

protected:
    ~IAddressLookupNotify() = default;
};

// "host[:port]": a port after the name replaces the default. *outId gets the
// look-up's id, or 0 when the text was an address.
void AddressLookup(uint32_t* outId, const char16_t* host, uint16_t defaultPort, IAddressLookupNotify* notify);
// The pending look-up completes with no address; its late answer is dropped.
void AddressLookupCancel(uint32_t id);
// Completes every pending look-up with no address and stops the look-up
// thread (platform shutdown).
void AddressLookupShutdown();

// The start-up of the look-up module: its lock and pending list.
void ExeAddressStartup();
