#pragma once
// Process-unique 64-bit ids that are also unlikely to collide with ids made
// on other machines or at other times: the high word is the current time in
// seconds since 2001-01-01 UTC, the low word a counter mixed with a value of
// the host's network address. Any thread may make ids.

#include <cstdint>

class CUniqueIdGenerator {
public:
    // hostValue: the host's IPv4 address in host byte order, or a hash of
    // its address of another family.
    explicit CUniqueIdGenerator(uint32_t hostValue);

    uint64_t Next();
    uint32_t GetHostValue() const { return m_host; }

private:
    uint32_t m_counter;
    uint32_t m_host;
};
