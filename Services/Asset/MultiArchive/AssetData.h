#pragma once
// The asset data table: which version of every versioned file the client
// should hold. The manifest layer fills it; the archive routing reads it to
// send a base id to the main archive, and the loaders read the file id, size
// and flags. A second store keeps small byte records per (id, kind) that the
// manifests carry (remapped ids and records other modules ask for).
//
// Any thread may read (a shared lock); changes take the exclusive lock.
// Record bytes never move once stored: the pointers the getters hand out
// stay valid for the life of the process.

#include <cstdint>

#include "Core/Collections/Array.h"

// Set while the file id of the entry is stored in the main archive.
constexpr uint32_t CACHED_FLAG = 0x8000000;

// Adds the entry when the base id has none (the first addition wins). The
// flags must not carry CACHED_FLAG.
void AssetDataAdd(uint32_t baseId, uint32_t fileId, uint32_t flags, uint32_t size);
// Whether the base id has an entry; outputs may be null and are zeroed when it has none.
bool AssetDataFind(uint32_t baseId, uint32_t* fileId, uint32_t* flags, uint32_t* size, bool* cached);
void AssetDataSetCached(uint32_t baseId, bool cached);

struct AssetDataBytes {
    const uint8_t* data;
    uint32_t length;
};
// Adds a record of the key unless one with the same bytes exists.
void AssetDataAddRecord(uint32_t id, uint32_t kind, uint32_t length, const void* data);
// Appends every record of the key in the order they were added; false when the key has none.
bool AssetDataGetRecords(uint32_t id, uint32_t kind, TArray<AssetDataBytes>* records);
bool AssetDataGetFirstRecord(uint32_t id, uint32_t kind, AssetDataBytes* record);

// Registers the teardown that frees the table at exit.
void AssetDataStartup();
// Empties the table (exit, and tests).
void AssetDataClear();
