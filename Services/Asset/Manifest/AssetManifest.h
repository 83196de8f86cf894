#pragma once
// Manifests in the archive: pack files whose 'MFST' chunk lists the files of
// one manifest (base id, file id of the current version, size, flags), and
// the root manifest's 'TRMF' chunk, which names the build's manifests and
// its extra files. The content server sends a manifest in a raw form (a u32
// record count, then 12-byte records {baseId, fileId, size}, little-endian);
// AssetManifestFromRaw turns it into an 'MFST' pack file.

#include <cstdint>

#include "Services/Packfile/Packfile.h"

constexpr uint32_t ASSET_MANIFEST_FILE_TYPE = PackFourCC("MFST");
constexpr uint32_t ASSET_MANIFEST_CHUNK = PackFourCC("MFST");
constexpr uint32_t ASSET_MANIFEST_VERSION = 6;
constexpr uint32_t ASSET_ROOT_MANIFEST_CHUNK = PackFourCC("TRMF");
constexpr uint32_t ASSET_ROOT_MANIFEST_VERSION = 1;
// A raw manifest must list more records than this: a shorter one is a
// truncated or wrong answer, not a build.
constexpr uint32_t ASSET_MANIFEST_MIN_RECORDS = 100000;
constexpr uint32_t ASSET_MANIFEST_RAW_RECORD_BYTES = 12;

// The chunks in memory (64-bit layout, raw pointers after LockChunk).
#pragma pack(push, 1)
struct PackAssetManifestRecord {
    uint32_t baseId;
    uint32_t fileId;
    uint32_t size;
    uint32_t flags;
};
struct PackAssetManifestStream {
    uint32_t parentBaseId;
    uint32_t streamBaseId;
};
struct PackAssetManifestProperty {
    uint8_t type;
    uint32_t dataCount;
    uint8_t* data;
};
struct PackAssetManifestPropertyIndex {
    uint32_t baseId;
    uint32_t properyIndex;
};
struct PackAssetManifest {
    uint32_t buildId;
    uint64_t totalRecordSize;
    uint32_t recordCount;
    PackAssetManifestRecord* records;
    uint32_t streamCount;
    PackAssetManifestStream* streams;
    uint32_t propertyCount;
    PackAssetManifestProperty* properties;
    uint32_t propertyTableCount;
    PackAssetManifestPropertyIndex* propertyTable;
};
struct PackAssetManifestFile {
    uint32_t baseId;
    uint32_t fileId;
    uint32_t size;
    uint32_t flags;
    const char16_t* name;
};
struct PackAssetExtraFile {
    uint32_t baseId;
    uint32_t fileId;
    uint32_t size;
    uint32_t fileType;
};
struct PackAssetRootManifest {
    uint32_t buildId;
    uint32_t manifestCount;
    PackAssetManifestFile* manifests;
    uint32_t extraFileCount;
    PackAssetExtraFile* extraFiles;
};
#pragma pack(pop)

// The version tables (every 'MFST' version ever written, and 'TRMF').
extern const PackFilter ASSET_MANIFEST_FILTER;
extern const PackFilter ASSET_ROOT_MANIFEST_FILTER;
// The current schemas, for writers.
extern const PackFieldDef* const ASSET_MANIFEST_SCHEMA;
extern const PackFieldDef* const ASSET_ROOT_MANIFEST_SCHEMA;

// A new 'MFST' pack file (one reference for the caller) with the raw records
// (flags 0, no streams or properties), or null, logged, when the raw data is
// too short for its count or lists too few records.
IPackFile* AssetManifestFromRaw(const void* data, uint32_t bytes, uint32_t buildId);
// Bring the chunk to its current version before it is read; false when the
// chunk is newer than this program.
bool AssetManifestRegisterChunk(IPackFile* pack);
bool AssetRootManifestRegisterChunk(IPackFile* pack);
// The build id of the 'MFST' chunk, 0 when there is none.
uint32_t AssetManifestGetBuildId(IPackFile* pack);
// The first record of the base id; false (and zeros) when there is none or
// the chunk is missing (logged).
bool AssetManifestFindRecord(IPackFile* pack, uint32_t baseId, uint32_t* fileId, uint32_t* size);
