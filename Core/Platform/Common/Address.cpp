// NetAddress values: tests, parts, comparisons, text.

#include "Core/Platform/Common/Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"

namespace {

constexpr unsigned IPV6_TEXT_MAX = 54;  // what may stand between the brackets
constexpr uint8_t V4_MAPPED_PREFIX[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

// Unmaps an IPv4-mapped address, keeping its port; anything else as it is.
NetAddress Unmapped(const NetAddress& address) {
    NetAddress out;
    AddressUnmapV4(&out, address);
    return out;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Orders by family number first, so IPv4 (2) sorts before IPv6 (23). IPv4 values are converted to
// host order to compare as numbers, while IPv6 bytes already stand most significant first and
// memcmp suffices. Port and scope count only for other families, where the whole record is
// compared.
int CompareSameKind(const NetAddress& a, const NetAddress& b) {
    if (a.family != b.family)
        return a.family < b.family ? -1 : 1;
    if (a.family == NET_FAMILY_IPV4) {
        const uint32_t x = ntohl(a.ipv4);
        const uint32_t y = ntohl(b.ipv4);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (a.family == NET_FAMILY_IPV6)
        return Sign(std::memcmp(a.ipv6, b.ipv6, sizeof a.ipv6));
    return Sign(std::memcmp(&a, &b, sizeof a));
}

// Port 0 is a wildcard, so matching is not transitive: 80 and 443 both match 0 but not each other.
bool PortsMatch(const NetAddress& a, const NetAddress& b) { return !a.port || !b.port || a.port == b.port; }

bool IsBlank(char16_t ch) { return ch == u' ' || (ch >= 9 && ch <= 13); }

// A port number after ':' in C notation; false above 0xFFFF.
bool ParsePort(const char16_t* text, uint16_t* port) {
    const char16_t* end = nullptr;
    const uint32_t value = StrToUnsigned(text, &end, 0);
    if (value > 0xFFFF)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

bool ParseIPv6(NetAddress* out, const char16_t* text, uint16_t defaultPort) {
    const char16_t* close = StrChr(text + 1, u']');
    // The length is checked before the copy, so 54 characters and the terminator fit in inner.
    if (!close || close - (text + 1) > static_cast<ptrdiff_t>(IPV6_TEXT_MAX))
        return false;
    char inner[IPV6_TEXT_MAX + 1];
    const unsigned length = static_cast<unsigned>(close - (text + 1));
    StrConvertWideToAscii(inner, text + 1, sizeof inner, length);
    uint32_t scope = 0;
    // inet_pton takes no scope suffix, so the text is cut at the percent sign: "fe80::1%3" leaves
    // "fe80::1" and scope 3. The scope must be a plain decimal number; an interface name such as
    // "%eth0" fails.
    if (char* percent = StrChr(inner, '%')) {
        *percent = 0;
        const char* end = nullptr;
        scope = StrToUnsigned(percent + 1, &end, 10);
        if (end == percent + 1 || *end)
            return false;
    }
    uint8_t bytes[16];
    if (inet_pton(AF_INET6, inner, bytes) != 1)
        return false;
    uint16_t port = defaultPort;
    if (close[1] == u':' && !ParsePort(close + 2, &port))
        return false;
    // Nothing is written until every check has passed. The flow information in ipv4 is not set
    // here; it is zero because AddressParse clears the address first.
    out->family = NET_FAMILY_IPV6;
    out->port = htons(port);
    std::memcpy(out->ipv6, bytes, sizeof bytes);
    out->scopeId = htonl(scope);
    return true;
}

bool ParseIPv4(NetAddress* out, const char16_t* text, uint16_t defaultPort) {
    while (IsBlank(*text))
        ++text;
    uint32_t address = 0;
    unsigned parts = 0;
    const char16_t* cursor = text;
    for (;;) {
        // Requiring a digit here rejects signs, inner blanks and a trailing dot before the number
        // is parsed. The parts test catches a fifth part and keeps the shift below from going
        // negative.
        if (*cursor < u'0' || *cursor > u'9' || parts == 4)
            return false;
        const char16_t* end = nullptr;
        const uint32_t part = StrToUnsigned(cursor, &end, 0);
        if (end == cursor || part >= 256)
            return false;
        address |= part << (8 * (3 - parts));
        ++parts;
        cursor = end;
        if (*cursor != u'.')
            break;
        ++cursor;
    }
    uint16_t port = defaultPort;
    if (*cursor == u':') {
        if (!ParsePort(cursor + 1, &port))
            return false;
    } else if (*cursor && !IsBlank(*cursor)) {
        // A blank ends the address, and the text after it is not looked at.
        return false;
    }
    if (!address)
        return false;
    AddressMakeIPv4(out, address, port);
    return true;
}

}  // namespace

void AddressMakeIPv4(NetAddress* out, uint32_t address, uint16_t port) {
    *out = NetAddress();
    out->family = NET_FAMILY_IPV4;
    out->port = htons(port);
    out->ipv4 = htonl(address);
}

bool AddressIsIPv4(const NetAddress& address) { return address.family == NET_FAMILY_IPV4; }

bool AddressIsIPv6(const NetAddress& address) { return address.family == NET_FAMILY_IPV6; }

bool AddressIsV4Mapped(const NetAddress& address) {
    return address.family == NET_FAMILY_IPV6 && std::memcmp(address.ipv6, V4_MAPPED_PREFIX, 12) == 0;
}

bool AddressIsEmpty(const NetAddress& address) { return address.family == NET_FAMILY_EMPTY; }

// The fields add up to 28 bytes with no padding, which is what lets this and the other
// whole-record memcmp calls give a definite answer.
bool AddressIsZero(const NetAddress& address) {
    static const NetAddress zero;
    return std::memcmp(&address, &zero, sizeof zero) == 0;
}

// The sizes of sockaddr_in and sockaddr_in6; an empty or unknown family also gets 28.
unsigned AddressGetSockAddrLength(const NetAddress& address) { return AddressIsIPv4(address) ? 16 : 28; }

unsigned AddressGetType(const NetAddress& address) {
    if (AddressIsIPv4(address)) {
        const uint32_t ip = ntohl(address.ipv4);
        if ((ip >> 24) == 10)
            return ADDRESS_TYPE_PRIVATE_10;
        // 172.16 is 0xAC10, and the top 12 bits stay 0xAC1 up to 172.31; 172.32 gives 0xAC2 and
        // falls through.
        if ((ip >> 20) == 0xAC1)
            return ADDRESS_TYPE_PRIVATE_172;
        if ((ip >> 16) == 0xC0A8)
            return ADDRESS_TYPE_PRIVATE_192;
        if ((ip >> 8) == 0x7F0000)
            return ADDRESS_TYPE_LOOPBACK;
        if ((ip >> 24) == 127)
            return ADDRESS_TYPE_LOOPBACK_OTHER;
        if ((ip >> 16) == 0xA9FE)
            return ADDRESS_TYPE_LINK_LOCAL;
        return ADDRESS_TYPE_PUBLIC;
    }
    if (AddressIsIPv6(address)) {
        static const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(address.ipv6, loopback, 16) == 0)
            return ADDRESS_TYPE_LOOPBACK;
        if ((address.ipv6[0] & 0xFE) == 0xFC)
            return ADDRESS_TYPE_PRIVATE_192;
        if (address.ipv6[0] == 0xFE && (address.ipv6[1] & 0x80))
            return ADDRESS_TYPE_LINK_LOCAL;
    }
    return ADDRESS_TYPE_PUBLIC;
}

uint32_t AddressGetIPv4(const NetAddress& address) {
    if (AddressIsIPv4(address))
        return ntohl(address.ipv4);
    // A mapped address is also IPv6, so it has to be caught before the error branch. An empty
    // address returns 0 without a log line.
    if (AddressIsV4Mapped(address))
        return BytesLoadBe32(address.ipv6 + 12);
    if (AddressIsIPv6(address))
        LogPrintf(LOG_ERROR, u"Cannot convert IPv6 address to IPv4!");
    return 0;
}

uint16_t AddressGetPort(const NetAddress& address) {
    return AddressIsIPv4(address) || AddressIsIPv6(address) ? ntohs(address.port) : 0;
}

void AddressSetPort(NetAddress* address, uint16_t port) {
    if (AddressIsEmpty(*address))
        address->family = NET_FAMILY_IPV4;
    if (AddressIsIPv4(*address) || AddressIsIPv6(*address))
        address->port = htons(port);
    else
        LogPrintf(LOG_ERROR, u"Failed to set port number, unrecognized NetAddress contents!");
}

void AddressUnmapV4(NetAddress* out, const NetAddress& address) {
    if (!AddressIsV4Mapped(address)) {
        *out = address;
        return;
    }
    // The port and the embedded address are both read before AddressMakeIPv4 clears *out, so out
    // may point to the same object as address.
    const uint16_t port = ntohs(address.port);
    AddressMakeIPv4(out, BytesLoadBe32(address.ipv6 + 12), port);
}

void AddressGetNetwork(NetAddress* out, const NetAddress& address) {
    if (AddressIsIPv4(address) || AddressIsV4Mapped(address)) {
        AddressMakeIPv4(out, AddressGetIPv4(address) & 0xFFFFFF00u, 0);
    } else if (AddressIsIPv6(address)) {
        *out = address;
        // Port and scope stay as copied, whereas the IPv4 branch sets the port to 0.
        std::memset(out->ipv6 + 8, 0, 8);
    } else {
        if (!AddressIsEmpty(address))
            LogPrintf(LOG_ERROR, u"Unrecognized IP address version");
        *out = NetAddress();
    }
}

void AddressAdd(NetAddress* out, const NetAddress& address, uint32_t n) {
    *out = address;
    if (AddressIsIPv4(address)) {
        out->ipv4 = htonl(ntohl(address.ipv4) + n);
    } else if (AddressIsIPv6(address)) {
        const uint16_t group = static_cast<uint16_t>((address.ipv6[14] << 8 | address.ipv6[15]) + n);
        out->ipv6[14] = static_cast<uint8_t>(group >> 8);
        out->ipv6[15] = static_cast<uint8_t>(group);
    }
}

// Adding the two's complement subtracts under wrap-around: for n = 1 a last group of 5 plus
// 0xFFFFFFFF is cut to 4.
void AddressSubtract(NetAddress* out, const NetAddress& address, uint32_t n) { AddressAdd(out, address, 0u - n); }

bool AddressEqual(const NetAddress& left, const NetAddress& right) {
    const NetAddress a = Unmapped(left);
    const NetAddress b = Unmapped(right);
    if (a.family != b.family)
        return false;
    switch (a.family) {
    case NET_FAMILY_EMPTY:
        return true;
    case NET_FAMILY_IPV4:
        return a.ipv4 == b.ipv4 && PortsMatch(a, b);
    // Scope and flow information take no part in equality.
    case NET_FAMILY_IPV6:
        return std::memcmp(a.ipv6, b.ipv6, sizeof a.ipv6) == 0 && PortsMatch(a, b);
    default:
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
}

bool AddressNotEqual(const NetAddress& a, const NetAddress& b) { return !AddressEqual(a, b); }

bool AddressLess(const NetAddress& a, const NetAddress& b) { return CompareSameKind(Unmapped(a), Unmapped(b)) < 0; }

bool AddressGreater(const NetAddress& a, const NetAddress& b) { return CompareSameKind(Unmapped(a), Unmapped(b)) > 0; }

int AddressCompare(const NetAddress& left, const NetAddress& right) {
    NetAddress a = left;
    NetAddress b = right;
    if (a.family != b.family) {
        if (AddressIsIPv4(a) && AddressIsV4Mapped(b))
            b = Unmapped(b);
        else if (AddressIsIPv4(b) && AddressIsV4Mapped(a))
            a = Unmapped(a);
    }
    return CompareSameKind(a, b);
}

int AddressCompareWithPort(const NetAddress& a, const NetAddress& b) {
    const int order = AddressCompare(a, b);
    // Ports are compared exactly, with no wildcard for 0. The difference stays within 65535 either
    // way, so use only the sign of the result.
    return order ? order : static_cast<int>(AddressGetPort(a)) - static_cast<int>(AddressGetPort(b));
}

uint32_t AddressHash(const NetAddress& address) { return HashBytes(&address, sizeof address); }

bool AddressParse(NetAddress* out, const char16_t* text, uint16_t defaultPort) {
    ASSERTMSG(out, "addr");
    ASSERTMSG(text, "str");
    if (!out)
        return false;
    *out = NetAddress();
    if (!text)
        return false;
    // The bracket must be the very first character; leading blanks are skipped for IPv4 only.
    const bool parsed = text[0] == u'[' ? ParseIPv6(out, text, defaultPort) : ParseIPv4(out, text, defaultPort);
    if (!parsed)
        *out = NetAddress();
    return parsed;
}

bool AddressParseA(NetAddress* out, const char* text, uint16_t defaultPort) {
    ASSERTMSG(text, "str");
    char16_t wide[ADDRESS_TEXT_CHARS * 2];
    if (text)
        StrConvertUtf8ToWide(wide, text, ADDRESS_TEXT_CHARS * 2);
    // Null is passed on so that AddressParse still clears *out.
    return AddressParse(out, text ? wide : nullptr, defaultPort);
}

void AddressToStringA(const NetAddress& address, unsigned chars, char* buffer, unsigned format) {
    ASSERTMSG(buffer, "str");
    ASSERTMSG(format < ADDRESS_FORMATS, "format < ADDRESS_FORMATS");
    if (!buffer || !chars)
        return;
    char text[ADDRESS_TEXT_CHARS * 2];
    if (AddressIsIPv4(address)) {
        char dotted[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &address.ipv4, dotted, sizeof dotted);
        const unsigned used = StrCopyCount(buffer, dotted, chars);
        // IPv4 prints the port even when it is 0, while the IPv6 branch leaves a zero port out.
        // With no room after the address, the port is dropped.
        if (format == ADDRESS_FORMAT_ADDRESS_PORT && used + 1 < chars)
            StrPrintf(buffer + used, chars - used, ":%u", AddressGetPort(address));
        return;
    }
    if (AddressIsIPv6(address)) {
        char inner[INET6_ADDRSTRLEN + 16];
        if (!inet_ntop(AF_INET6, address.ipv6, inner, INET6_ADDRSTRLEN)) {
            StrCopy(text, "InvalidAddr v6", sizeof text);
        } else {
            if (const uint32_t scope = ntohl(address.scopeId)) {
                const unsigned used = StrLen(inner);
                StrPrintf(inner + used, sizeof inner - used, "%%%u", scope);
            }
            if (address.port)
                StrPrintf(text, sizeof text, "[%s]:%u", inner, AddressGetPort(address));
            else
                StrCopy(text, inner, sizeof text);
        }
        // With a port the text is "[::1]:80", and cutting after the bracket gives "[::1]". Without
        // one it is a bare "::1", which gets its brackets below, so both formats end up bracketed.
        if (format == ADDRESS_FORMAT_ADDRESS) {
            if (char* close = StrChr(text, ']'))
                close[1] = 0;
        }
        if (text[0] == '[')
            StrCopy(buffer, text, chars);
        else
            StrPrintf(buffer, chars, "[%s]", text);
        return;
    }
    if (AddressIsZero(address))
        StrCopy(buffer, "0.0.0.0", chars);
    else
        StrPrintf(buffer, chars, "InvalidAddr v%s", "?");
}

void AddressToString(const NetAddress& address, unsigned chars, char16_t* buffer, unsigned format) {
    ASSERTMSG(buffer, "str");
    if (!buffer || !chars)
        return;
    char narrow[ADDRESS_TEXT_CHARS * 2];
    AddressToStringA(address, sizeof narrow, narrow, format);
    StrConvertAsciiToWide(buffer, narrow, chars);
}

void AddressGetLoopbackAddresses(uint16_t port, TArray<NetAddress>* addresses) {
    addresses->Clear();
    NetAddress v4;
    // INADDR_LOOPBACK is in host order, as AddressMakeIPv4 expects.
    AddressMakeIPv4(&v4, INADDR_LOOPBACK, port);
    addresses->Add(v4);
    NetAddress v6;
    v6.family = NET_FAMILY_IPV6;
    v6.port = htons(port);
    // The constructor zeroed the other 15 bytes, so this one byte makes ::1.
    v6.ipv6[15] = 1;
    addresses->Add(v6);
}
