// The unique-id generator.

#include "Services/UniqueId/UniqueId.h"

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Time.h"

namespace {

// The machine always answers with one address at least (127.0.0.1 when it
// has no other); a host value of 0 would leave the counter alone in the id.
uint32_t LocalHostValue() {
    NetAddress address;
    return AddressGetLocalAddressList(1, &address) ? UniqueIdHostValue(address) : 0;
}

}  // namespace

uint32_t UniqueIdHostValue(const NetAddress& address) {
    return AddressIsIPv4(address) ? AddressGetIPv4(address) : AddressHash(address);
}

CUniqueIdGenerator::CUniqueIdGenerator() : CUniqueIdGenerator(LocalHostValue()) {}

CUniqueIdGenerator::CUniqueIdGenerator(uint32_t hostValue) : m_counter(0), m_host(hostValue) {}

uint64_t CUniqueIdGenerator::Next() {
    const uint32_t low = AtomicIncrement(&m_counter) ^ m_host;
    const uint32_t seconds = TimeFileTimeToSecondsSince2001(TimeGetFileTimeUtc());
    return (uint64_t{seconds} << 32) | low;
}
