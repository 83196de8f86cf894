#pragma once
// Process-unique 64-bit ids that are also unlikely to collide with ids made
// on other machines or at other times: the high word is the current time in
// seconds since 2001-01-01 UTC, the low word a counter mixed with a value of
// the host's network address. Any thread may make ids.

#include <cstdint>

struct NetAddress;

// An IPv4 address's four bytes in reversed order (its host-order value);
// for an address of another family, its 32-bit hash.
uint32_t UniqueIdHostValue(const NetAddress& address);

class CUniqueIdGenerator {
public:
    // The host value of the machine's first (most public) local address.
    CUniqueIdGenerator();
    explicit CUniqueIdGenerator(uint32_t hostValue);

    uint64_t Next();
    uint32_t GetHostValue() const { return m_host; }

private:
    uint32_t m_counter;
    uint32_t m_host;
};
