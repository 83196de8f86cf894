// The configuration context's cache and flag word.

#include "Vara/World/Config/CfgContext.h"

#include <cstring>

#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Config/CfgApi.h"

namespace ConfigClient {

// Finds the content record of a configuration id, caches it by id, and gives the rules access to
// the context's flag bits. GetConfig fills the cache on the first hit and must run before
// GetCachedValue, which only reads it. The free functions work on the calling thread's context,
// and the getters have a fixed answer when there is none.
const void* CContext::GetConfig(const ConfigMapping& mapping) {
    ASSERTMSG(mapping.config < CFG_CONFIGS, "configMapping.config < arrsize(m_cachedConfigs)");
    const void*& cached = m_cachedConfigs[mapping.config];
    if (cached)
        return cached;
    // Without the content (a session's contexts before it) nothing is found.
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(mapping.guid) : nullptr;
    if (!record)
        return nullptr;  // looked up again on the next call
    uint32_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_TYPE, sizeof type);
    if (type == Content::CONTENT_TYPE_CONFIGURATION)
        std::memcpy(&m_cachedValues[mapping.config],
                    static_cast<const uint8_t*>(record) + ContentSchema::CONFIG_RECORD_VALUE, sizeof(ContentValueCell));
    // Records of other types are cached too, but their value cell stays zeroed, so check the
    // record's type before trusting GetCachedValue.
    cached = record;
    return record;
}

const ContentValueCell* CContext::GetCachedValue(uint32_t config) const {
    ASSERT(config < CFG_CONFIGS);
    return m_cachedConfigs[config] ? &m_cachedValues[config] : nullptr;
}

bool CContext::MarkReported(uint32_t config) {
    ASSERT(config < CFG_CONFIGS);
    // The old mark is read before it is set, so the first call for an id returns false and later
    // ones true.
    const bool reported = m_reported[config] != 0;
    m_reported[config] = 1;
    return reported;
}

}  // namespace ConfigClient

const void* CfgContextGetConfig(const ConfigMapping& mapping) {
    ConfigClient::CContext* context = ConfigClientContext();
    return context ? context->GetConfig(mapping) : nullptr;
}

bool CfgApiGetOverride() {
    const ConfigClient::CContext* context = ConfigClientContext();
    return context && (context->GetFlags() & ConfigClient::CContext::FLAG_OVERRIDE);
}

bool CfgApiGetNotOverride() { return !CfgApiGetOverride(); }

bool CfgApiGetFlag1() {
    const ConfigClient::CContext* context = ConfigClientContext();
    return !context || (context->GetFlags() & ConfigClient::CContext::FLAG_1);
}

void CfgApiSetFlag1(bool value) {
    ConfigClient::CContext* context = ConfigClientContext();
    ASSERTMSG(context, "context");
    if (!context)
        return;
    // Bit 1 is cleared first and the other bits are kept: flags of 3 become 1 for false and stay 3
    // for true.
    const uint32_t flags = context->GetFlags() & ~ConfigClient::CContext::FLAG_1;
    context->SetFlags(flags | (value ? ConfigClient::CContext::FLAG_1 : 0));
}
