#pragma once
// Target nodes: the unit that STS socket managers connect to and that address
// resolution delivers. A node is an address (with its port) followed by four
// 32-bit numbers: the first is compared with the process's self id, the
// second with its application index, the top 8 bits of the third carry the
// connection copy number of a manager that multiplies connections. Nodes
// made from plain addresses have all four numbers 0.
//
// Text form: the address (":port" when the port is not 0), then the four
// numbers in decimal, each after one blank, then optionally a blank and a
// fifth number; the text may end at a ';'.

#include <cstdint>

#include "Core/Platform/Common/Address.h"

struct StsNode {
    NetAddress address;
    uint32_t number[4] = {};
};
static_assert(sizeof(StsNode) == 44);

constexpr unsigned STS_NODE_NUMBERS = 4;
// Longest address text a node text may start with.
constexpr unsigned STS_NODE_ADDRESS_CHARS = 53;
// Room for a node's text with a fifth number.
constexpr unsigned STS_NODE_TEXT_CHARS = 128;

void StsNodeFromAddress(StsNode* node, const NetAddress& address);
// Equal when the address bytes and all four numbers are.
bool StsNodeEqual(const StsNode& a, const StsNode& b);
// By address (then port), then the first, second, third and fourth numbers.
int StsNodeCompare(const StsNode& a, const StsNode& b);
// The byte-table hash of the 44 bytes.
uint32_t StsNodeHash(const StsNode& node);

// Fails, clearing the node, on anything but the text form above; a port
// written as 9 counts as none. *fifth (optional) gets the fifth number or 0.
bool StsNodeParse(StsNode* node, uint32_t* fifth, const char16_t* text);
// An address of at most length characters with an optional port (the same
// port rule).
bool StsNodeParseAddress(NetAddress* address, const char16_t* text, unsigned length);
// Writes the text form (the fifth number when it is not 0); its length.
unsigned StsNodeFormat(char16_t* text, unsigned size, const StsNode& node, uint32_t fifth);
