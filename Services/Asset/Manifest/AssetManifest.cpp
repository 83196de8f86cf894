#include "Services/Asset/Manifest/AssetManifest.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// Ids and flags carry the tools' id hint above the type code.
constexpr uint32_t MANIFEST_FIELD_ID = 0x20000 | PACK_FIELD_DWORD;

constexpr PackFieldDef MANIFEST_RECORD_V0[] = {
    PackField(MANIFEST_FIELD_ID, "baseId"),
    PackField(MANIFEST_FIELD_ID, "fileId"),
    PackField(PACK_FIELD_DWORD, "size"),
    PackFieldEnd("PackAssetManifestRecordV0", 12),
};
constexpr PackFieldDef MANIFEST_RECORD[] = {
    PackField(MANIFEST_FIELD_ID, "baseId"),
    PackField(MANIFEST_FIELD_ID, "fileId"),
    PackField(PACK_FIELD_DWORD, "size"),
    PackField(MANIFEST_FIELD_ID, "flags"),
    PackFieldEnd("PackAssetManifestRecord", 16),
};
constexpr PackFieldDef MANIFEST_STREAM[] = {
    PackField(MANIFEST_FIELD_ID, "parentBaseId"),
    PackField(MANIFEST_FIELD_ID, "streamBaseId"),
    PackFieldEnd("PackAssetManifestStream", 8),
};
constexpr PackFieldDef MANIFEST_OPTIONS_V3[] = {
    PackField(MANIFEST_FIELD_ID, "baseId"),
    PackField(MANIFEST_FIELD_ID, "fileId"),
    PackField(MANIFEST_FIELD_ID, "flags"),
    PackFieldEnd("PackAssetManifestOptionsV3", 12),
};
constexpr PackFieldDef MANIFEST_PROPERTY[] = {
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackAssetManifestProperty", 9),
};
constexpr PackFieldDef MANIFEST_PROPERTY_INDEX[] = {
    PackField(PACK_FIELD_DWORD, "baseId"),
    PackField(PACK_FIELD_DWORD, "properyIndex"),
    PackFieldEnd("PackAssetManifestPropertyIndex", 8),
};

constexpr PackFieldDef MANIFEST_V0[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD_V0),
    PackFieldEnd("PackAssetManifestV0", 12),
};
constexpr PackFieldDef MANIFEST_V1[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldEnd("PackAssetManifestV1", 20),
};
constexpr PackFieldDef MANIFEST_V2[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldRef(PACK_FIELD_ARRAY, "noDeltaRecords", MANIFEST_RECORD_V0),
    PackFieldEnd("PackAssetManifestV2", 28),
};
constexpr PackFieldDef MANIFEST_V3[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldRef(PACK_FIELD_ARRAY, "options", MANIFEST_OPTIONS_V3),
    PackFieldEnd("PackAssetManifestV3", 28),
};
constexpr PackFieldDef MANIFEST_V4[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldRef(PACK_FIELD_ARRAY, "options", MANIFEST_OPTIONS_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "properties", MANIFEST_PROPERTY),
    PackFieldRef(PACK_FIELD_ARRAY, "propertyTable", MANIFEST_PROPERTY_INDEX),
    PackFieldEnd("PackAssetManifestV4", 44),
};
constexpr PackFieldDef MANIFEST_V5[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldRef(PACK_FIELD_ARRAY, "properties", MANIFEST_PROPERTY),
    PackFieldRef(PACK_FIELD_ARRAY, "propertyTable", MANIFEST_PROPERTY_INDEX),
    PackFieldEnd("PackAssetManifestV5", 36),
};
constexpr PackFieldDef MANIFEST_V6[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackField(PACK_FIELD_QWORD, "totalRecordSize"),
    PackFieldRef(PACK_FIELD_ARRAY, "records", MANIFEST_RECORD),
    PackFieldRef(PACK_FIELD_ARRAY, "streams", MANIFEST_STREAM),
    PackFieldRef(PACK_FIELD_ARRAY, "properties", MANIFEST_PROPERTY),
    PackFieldRef(PACK_FIELD_ARRAY, "propertyTable", MANIFEST_PROPERTY_INDEX),
    PackFieldEnd("PackAssetManifest", 44),
};
PACK_SCHEMA_CHECK(PackAssetManifestRecord, MANIFEST_RECORD);
PACK_SCHEMA_CHECK(PackAssetManifestStream, MANIFEST_STREAM);
PACK_SCHEMA_CHECK(PackAssetManifestProperty, MANIFEST_PROPERTY);
PACK_SCHEMA_CHECK(PackAssetManifestPropertyIndex, MANIFEST_PROPERTY_INDEX);
PACK_SCHEMA_CHECK(PackAssetManifest, MANIFEST_V6);

constexpr PackVersion MANIFEST_VERSIONS[] = {
    {MANIFEST_V0, nullptr, 0}, {MANIFEST_V1, nullptr, 0}, {MANIFEST_V2, nullptr, 0}, {MANIFEST_V3, nullptr, 0},
    {MANIFEST_V4, nullptr, 0}, {MANIFEST_V5, nullptr, 0}, {MANIFEST_V6, nullptr, 0},
};
static_assert(sizeof MANIFEST_VERSIONS / sizeof MANIFEST_VERSIONS[0] == ASSET_MANIFEST_VERSION + 1);

constexpr PackFieldDef ROOT_MANIFEST_FILE[] = {
    PackField(MANIFEST_FIELD_ID, "baseId"),
    PackField(MANIFEST_FIELD_ID, "fileId"),
    PackField(PACK_FIELD_DWORD, "size"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldEnd("PackAssetManifestFile", 20),
};
constexpr PackFieldDef ROOT_EXTRA_FILE[] = {
    PackField(MANIFEST_FIELD_ID, "baseId"),
    PackField(MANIFEST_FIELD_ID, "fileId"),
    PackField(PACK_FIELD_DWORD, "size"),
    PackField(PACK_FIELD_DWORD, "fileType"),
    PackFieldEnd("PackAssetExtraFile", 16),
};
constexpr PackFieldDef ROOT_MANIFEST_V0[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "extraFiles", ROOT_EXTRA_FILE),
    PackFieldEnd("PackAssetRootManifestV0", 12),
};
constexpr PackFieldDef ROOT_MANIFEST_V1[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldRef(PACK_FIELD_ARRAY, "manifests", ROOT_MANIFEST_FILE),
    PackFieldRef(PACK_FIELD_ARRAY, "extraFiles", ROOT_EXTRA_FILE),
    PackFieldEnd("PackAssetRootManifest", 20),
};
PACK_SCHEMA_CHECK(PackAssetManifestFile, ROOT_MANIFEST_FILE);
PACK_SCHEMA_CHECK(PackAssetExtraFile, ROOT_EXTRA_FILE);
PACK_SCHEMA_CHECK(PackAssetRootManifest, ROOT_MANIFEST_V1);

constexpr PackVersion ROOT_MANIFEST_VERSIONS[] = {{ROOT_MANIFEST_V0, nullptr, 0}, {ROOT_MANIFEST_V1, nullptr, 0}};

}  // namespace

const PackFilter ASSET_MANIFEST_FILTER = {ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION + 1, MANIFEST_VERSIONS};
const PackFilter ASSET_ROOT_MANIFEST_FILTER = {ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION + 1,
                                               ROOT_MANIFEST_VERSIONS};
const PackFieldDef* const ASSET_MANIFEST_SCHEMA = MANIFEST_V6;
const PackFieldDef* const ASSET_ROOT_MANIFEST_SCHEMA = ROOT_MANIFEST_V1;

IPackFile* AssetManifestFromRaw(const void* data, uint32_t bytes, uint32_t buildId) {
    if (!data || bytes < 4)
        return nullptr;
    const auto* raw = static_cast<const uint8_t*>(data);
    const uint32_t count = BytesLoadLe32(raw);
    if (count <= ASSET_MANIFEST_MIN_RECORDS) {
        LogPrintfA(LOG_ERROR, "Manifest is smaller than expected (%u files)", count);
        return nullptr;
    }
    // In 64 bits: a count near 2^32 must not wrap past the bytes.
    if (4 + static_cast<uint64_t>(count) * ASSET_MANIFEST_RAW_RECORD_BYTES > bytes) {
        LogPrintfA(LOG_ERROR, "Invalid manifest [bytes: %u; records: %u]", bytes, count);
        return nullptr;
    }
    auto* records = static_cast<PackAssetManifestRecord*>(
        MEM_ALLOC_ZERO(static_cast<size_t>(count) * sizeof(PackAssetManifestRecord), MemCategoryGetDownload()));
    const uint8_t* at = raw + 4;
    for (uint32_t i = 0; i < count; ++i, at += ASSET_MANIFEST_RAW_RECORD_BYTES) {
        records[i].baseId = BytesLoadLe32(at);
        records[i].fileId = BytesLoadLe32(at + 4);
        records[i].size = BytesLoadLe32(at + 8);
    }
    PackAssetManifest manifest = {};
    manifest.buildId = buildId;
    manifest.recordCount = count;
    manifest.records = records;
    IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
    pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, MANIFEST_V6, &manifest);
    MEM_FREE(records);
    return pack;
}

bool AssetManifestRegisterChunk(IPackFile* pack) {
    if (!pack->CanFilter(1, &ASSET_MANIFEST_FILTER))
        return false;
    pack->Filter(1, &ASSET_MANIFEST_FILTER, nullptr);
    return true;
}

bool AssetRootManifestRegisterChunk(IPackFile* pack) {
    if (!pack->CanFilter(1, &ASSET_ROOT_MANIFEST_FILTER))
        return false;
    pack->Filter(1, &ASSET_ROOT_MANIFEST_FILTER, nullptr);
    return true;
}

uint32_t AssetManifestGetBuildId(IPackFile* pack) {
    if (pack->GetChunkVersion(ASSET_MANIFEST_CHUNK) != static_cast<int>(ASSET_MANIFEST_VERSION))
        return 0;
    uint32_t bytes = 0;
    const auto* manifest =
        static_cast<const PackAssetManifest*>(pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes));
    if (!manifest)
        return 0;
    const uint32_t buildId = bytes >= sizeof(PackAssetManifest) ? manifest->buildId : 0;
    pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
    return buildId;
}

bool AssetManifestFindRecord(IPackFile* pack, uint32_t baseId, uint32_t* fileId, uint32_t* size) {
    *fileId = 0;
    *size = 0;
    if (pack->GetChunkVersion(ASSET_MANIFEST_CHUNK) != static_cast<int>(ASSET_MANIFEST_VERSION)) {
        LogPrintfA(LOG_ERROR, "Manifest chunk not found.");
        return false;
    }
    uint32_t bytes = 0;
    const auto* manifest =
        static_cast<const PackAssetManifest*>(pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes));
    if (!manifest)
        return false;
    bool found = false;
    if (bytes >= sizeof(PackAssetManifest)) {
        for (uint32_t i = 0; i < manifest->recordCount; ++i) {
            if (manifest->records[i].baseId == baseId) {
                *fileId = manifest->records[i].fileId;
                *size = manifest->records[i].size;
                found = true;
                break;
            }
        }
    }
    pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
    return found;
}
