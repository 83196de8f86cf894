// Target nodes: comparison, hashing and the text form.

#include "Services/StsLib/StsNode.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"

namespace {

// The port that a node text writes for "no port".
constexpr uint16_t NODE_NO_PORT = 9;

// Decimal digits at *cursor as a 32-bit number; false without a digit or
// past 2^32 - 1.
bool NodeParseNumber(const char16_t** cursor, uint32_t* out) {
    const char16_t* p = *cursor;
    uint64_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + static_cast<uint64_t>(*p - u'0');
        // Checked after every digit, so value is at most 4294967295 before the next multiplication
        // and cannot overflow 64 bits. "4294967295" passes; "4294967296" fails at its last digit.
        if (value > UINT32_MAX)
            return false;
        ++p;
    }
    // Both outputs are written only on success, so a failed call leaves the cursor where it was.
    if (p == *cursor)
        return false;
    *out = static_cast<uint32_t>(value);
    *cursor = p;
    return true;
}

// A semicolon ends a node like the end of the text does; what follows it is not looked at.
bool NodeIsEnd(char16_t ch) { return !ch || ch == u';'; }

}  // namespace

void StsNodeFromAddress(StsNode* node, const NetAddress& address) {
    *node = StsNode();
    // The numbers are reset by the assignment above.
    node->address = address;
}

// Compares raw bytes, the same ones StsNodeHash covers, so equal nodes have equal hashes.
bool StsNodeEqual(const StsNode& a, const StsNode& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int StsNodeCompare(const StsNode& a, const StsNode& b) {
    // The address with its port decides first, then the first number that differs: 1 2 sorts
    // before 1 3.
    if (const int byAddress = AddressCompareWithPort(a.address, b.address))
        return byAddress;
    for (unsigned i = 0; i < STS_NODE_NUMBERS; ++i) {
        if (a.number[i] != b.number[i])
            return a.number[i] < b.number[i] ? -1 : 1;
    }
    // Addresses that compare equal but differ in their bytes (an IPv4-mapped
    // form) stay apart, as their hashes do.
    const int bytes = std::memcmp(&a.address, &b.address, sizeof a.address);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

uint32_t StsNodeHash(const StsNode& node) { return HashBytes(&node, sizeof node); }

bool StsNodeParseAddress(NetAddress* address, const char16_t* text, unsigned length) {
    char16_t copy[STS_NODE_ADDRESS_CHARS + 1];
    // length may run past the end of the text; the shorter of the two counts. An empty or overlong
    // address is refused before the copy, which has room for STS_NODE_ADDRESS_CHARS and the
    // terminator.
    const unsigned chars = StrLen(text) < length ? StrLen(text) : length;
    if (!chars || chars > STS_NODE_ADDRESS_CHARS) {
        *address = NetAddress();
        return false;
    }
    StrCopy(copy, text, chars + 1);
    if (!AddressParse(address, copy, 0))
        return false;
    if (AddressGetPort(*address) == NODE_NO_PORT)
        AddressSetPort(address, 0);
    return true;
}

bool StsNodeParse(StsNode* node, uint32_t* fifth, const char16_t* text) {
    *node = StsNode();
    if (fifth)
        *fifth = 0;
    const char16_t* blank = StrChr(text, u' ');
    // Parsed into a local, so a failure at any point leaves the caller with a default node and a
    // fifth of 0.
    StsNode parsed;
    uint32_t extra = 0;
    if (!blank || !StsNodeParseAddress(&parsed.address, text, static_cast<unsigned>(blank - text)))
        return false;
    const char16_t* p = blank;
    for (uint32_t& number : parsed.number) {
        // Exactly one blank precedes each number; after a second one NodeParseNumber finds no
        // digit and the parse fails.
        if (*p != u' ')
            return false;
        ++p;
        if (!NodeParseNumber(&p, &number))
            return false;
    }
    // The extra number is optional, but a trailing blank without digits is an error.
    if (*p == u' ') {
        ++p;
        if (!NodeParseNumber(&p, &extra))
            return false;
    }
    if (!NodeIsEnd(*p))
        return false;
    *node = parsed;
    if (fifth)
        *fifth = extra;
    return true;
}

unsigned StsNodeFormat(char16_t* text, unsigned size, const StsNode& node, uint32_t fifth) {
    char16_t address[ADDRESS_TEXT_CHARS];
    AddressToString(node.address, ADDRESS_TEXT_CHARS, address,
                    AddressGetPort(node.address) ? ADDRESS_FORMAT_ADDRESS_PORT : ADDRESS_FORMAT_ADDRESS);
    // A fifth of 0 is left out, and StsNodeParse reports a missing one as 0, so the value survives
    // the round trip.
    if (fifth)
        return static_cast<unsigned>(StrPrintf(text, size, u"%s %u %u %u %u %u", address, node.number[0],
                                               node.number[1], node.number[2], node.number[3], fifth));
    return static_cast<unsigned>(StrPrintf(text, size, u"%s %u %u %u %u", address, node.number[0], node.number[1],
                                           node.number[2], node.number[3]));
}
