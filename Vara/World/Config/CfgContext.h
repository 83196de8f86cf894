#pragma once
// The configuration context: the records found for each configuration id
// (looked up by Guid on first use; a miss is tried again next time) and the
// two-bit flag word the account context sets. One per client context thread,
// in property slot 26.

#include <cstdint>

#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldContext.h"

namespace ConfigClient {

class CContext {
public:
    static constexpr uint32_t FLAG_OVERRIDE = 0x1;  // nothing in the client sets it
    static constexpr uint32_t FLAG_1 = 0x2;         // set at creation, then the account context's

    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The record of the entry's Guid, or null; cached once found.
    const void* GetConfig(const ConfigMapping& mapping);
    // The value cell of the cached configuration record, copied out of the
    // record (content records are not aligned); null until GetConfig found
    // a configuration record for the id.
    const ContentValueCell* GetCachedValue(uint32_t config) const;
    // Whether the id's missing or mistyped value was reported already; the
    // first call for an id answers false and marks it.
    bool MarkReported(uint32_t config);

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

private:
    const void* m_cachedConfigs[CFG_CONFIGS] = {};
    ContentValueCell m_cachedValues[CFG_CONFIGS] = {};
    uint8_t m_reported[CFG_CONFIGS] = {};
    uint32_t m_flags = FLAG_1;
};

}  // namespace ConfigClient

constexpr unsigned PROP_SLOT_CONFIG_CLIENT = 26;
using CConfigContextSlot = TWorldContextSlot<ConfigClient::CContext, PROP_SLOT_CONFIG_CLIENT>;

inline ConfigClient::CContext* ConfigClientContext() { return CConfigContextSlot::Get(); }

// The record of the entry's Guid through the calling thread's context (null
// without one, or while the content has no such record).
const void* CfgContextGetConfig(const ConfigMapping& mapping);
