// The unique-id generator.

#include "Services/UniqueId/UniqueId.h"

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Time.h"

CUniqueIdGenerator::CUniqueIdGenerator(uint32_t hostValue) : m_counter(0), m_host(hostValue) {
    AtomicExchange(&m_counter, 0u);
}

uint64_t CUniqueIdGenerator::Next() {
    const uint32_t low = AtomicIncrement(&m_counter) ^ m_host;
    const uint32_t seconds = TimeFileTimeToSecondsSince2001(TimeGetFileTimeUtc());
    return (uint64_t{seconds} << 32) | low;
}
