// The configuration table: the mapping built from the compiled rows, the
// typed lookups through the calling thread's context, and the reports.

#include "Vara/World/Config/CfgTable.h"

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Config/CfgContext.h"
#include "Vara/World/Config/CfgTableInt.h"

namespace {

constinit ConfigMapping s_mappings[CFG_CONFIGS] = {};
constinit bool s_built = false;

uint32_t RecordType(const void* record) {
    uint32_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_TYPE, sizeof type);
    return type;
}

// The entry of the id, checked as the callers must ask for it.
const ConfigMapping& CheckedMapping(uint32_t config, uint32_t contentType) {
    const ConfigMapping& mapping = CfgTableGetMapping(config);
    ASSERTMSG(mapping.contentType == CFG_TYPE_UNFILLED || mapping.contentType == contentType,
              "configMapping.contentType == contentType");
    return mapping;
}

// A missing or mistyped value is a content fault, not the program's: it is
// an error line, once per id and thread, and the caller goes on.
void Report(ConfigClient::CContext* context, const ConfigMapping& mapping, const char16_t* format) {
    if (context && context->MarkReported(mapping.config))
        return;
    char16_t guid[37];
    GuidToStr(mapping.guid, guid, 37);
    LogPrintfAt(LOG_ERROR, "Vara/Config/CfgTable", __LINE__, format, guid);
}

void BuildMappings() {
    for (uint32_t config = 0; config < CFG_CONFIGS; ++config) {
        ConfigMapping& mapping = s_mappings[config];
        mapping.config = config;
        mapping.contentType = config ? CFG_TYPE_UNFILLED : Content::CONTENT_TYPE_INTEGER;
        mapping.guid = CfgTableRowGuid(config);
        mapping.defaultValue = ContentValueInit(mapping.contentType);
    }
    for (unsigned i = 0; i < g_cfgRowCount; ++i) {
        const CfgRow& row = g_cfgRows[i];
        ASSERT(row.config && row.config < CFG_CONFIGS);
        ConfigMapping& mapping = s_mappings[row.config];
        mapping.contentType = row.contentType;
        if (row.defaultKind == CFG_DEFAULT_INTEGER)
            mapping.defaultValue = ContentValueInitInteger(static_cast<int32_t>(row.defaultBits));
        else if (row.defaultKind == CFG_DEFAULT_NUMBER)
            mapping.defaultValue = ContentValueInitNumber(std::bit_cast<float>(row.defaultBits));
        else
            mapping.defaultValue = ContentValueInit(row.contentType);
    }
    s_built = true;
}

// The content rules' view: the value of every row this build knows, and
// nothing for the others (as before the table was installed).
class CContentTable final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry >= CFG_CONFIGS || s_mappings[entry].contentType == CFG_TYPE_UNFILLED)
            return nullptr;
        return CfgTableGetValue(entry, s_mappings[entry].contentType);
    }
};
constinit CContentTable s_contentTable;

}  // namespace

Guid CfgTableRowGuid(uint32_t config) {
    Guid guid = {};
    if (!config)
        return guid;
    guid.data1 = 0x43464756u;  // "VGFC" as bytes
    guid.data2 = static_cast<uint16_t>(config);
    guid.data3 = 0x4127;
    const uint8_t tail[8] = {0x9A, 0x51, 0x0C, 0x0F, 0x1C, 0x00, 0x00, 0x01};
    std::memcpy(guid.data4, tail, sizeof tail);
    return guid;
}

bool CfgTableIsBuilt() { return s_built; }

const ConfigMapping& CfgTableGetMapping(uint32_t config) {
    ASSERT(s_built);
    ASSERTMSG(config < CFG_CONFIGS, "configMapping.config < arrsize(m_cachedConfigs)");
    const ConfigMapping& mapping = s_mappings[config < CFG_CONFIGS ? config : 0];
    ASSERTMSG(mapping.config == config, "configMapping.config == config");
    return mapping;
}

const ContentValueCell* CfgTableGetValue(uint32_t config, uint32_t contentType) {
    const ConfigMapping& mapping = CheckedMapping(config, contentType);
    ConfigClient::CContext* context = ConfigClientContext();
    const void* record = context ? context->GetConfig(mapping) : nullptr;
    if (!record) {
        Report(context, mapping, u"CfgTable: Unable to find %s, using default value.");
    } else if (RecordType(record) != Content::CONTENT_TYPE_CONFIGURATION) {
        Report(context, mapping, u"CfgTable: %s is not of type configuration, using default value.");
    } else {
        const ContentValueCell* cell = context->GetCachedValue(config);
        if (cell && cell->type == contentType)
            return cell;
        Report(context, mapping, u"CfgTable: Configuration %s has type mismatch, using default value.");
    }
    return &mapping.defaultValue;
}

const void* CfgTableGetDef(uint32_t config, uint32_t contentType, bool* isConfiguration) {
    const ConfigMapping& mapping = CheckedMapping(config, contentType);
    ConfigClient::CContext* context = ConfigClientContext();
    const void* record = context ? context->GetConfig(mapping) : nullptr;
    const uint32_t type = record ? RecordType(record) : 0;
    bool configuration = type == Content::CONTENT_TYPE_CONFIGURATION;
    // A configuration record must carry a value of the type asked for; one
    // that does not serves the caller no better than no record at all.
    if (configuration && context->GetCachedValue(config)->type != contentType)
        record = nullptr;
    if (!record || (!configuration && type != contentType)) {
        Report(context, mapping, u"CfgTable: Unable to find %s in content.");
        record = nullptr;
        configuration = false;
    }
    if (isConfiguration)
        *isConfiguration = configuration;
    return record;
}

const void* CfgTableGetRecord(uint32_t config, uint32_t contentType) {
    bool isConfiguration = false;
    const void* def = CfgTableGetDef(config, contentType, &isConfiguration);
    if (!def || !isConfiguration)
        return def;
    return ContentValueGetRecord(*ConfigClientContext()->GetCachedValue(config), contentType);
}

bool CfgTableHasValue(uint32_t config) {
    const ConfigMapping& mapping = CfgTableGetMapping(config);
    return CfgContextGetConfig(mapping) != nullptr;
}

void CfgTableStartup() {
    if (!s_built)
        BuildMappings();
    ContentConfigSetTable(&s_contentTable);
    CConfigContextSlot::Register();
}
