#pragma once
// The checksum list the content servers publish beside a build: a pack file
// of type 'CRCM' whose chunk 'CRCM' (version 0) holds an array of 16-byte
// records {base id, file id, byte size of the stored file, checksum of the
// stored bytes}. The checksum is CRC-32C, or CRC-32 (IEEE) in older lists.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Packfile/Packfile.h"

constexpr uint32_t LAUNCH_CRC_LIST_TYPE = PackFourCC("CRCM");
constexpr uint32_t LAUNCH_CRC_LIST_CHUNK = PackFourCC("CRCM");
constexpr uint32_t LAUNCH_CRC_LIST_VERSION = 0;

#pragma pack(push, 1)
struct LaunchCrcRecord {
    uint32_t baseId;
    uint32_t fileId;
    uint32_t size;
    uint32_t crc;
};
struct LaunchCrcListChunk {
    uint32_t recordCount;
    LaunchCrcRecord* records;
};
#pragma pack(pop)

enum LaunchCrcListStatus : uint32_t {
    LAUNCH_CRC_LIST_OK = 0,
    LAUNCH_CRC_LIST_NOT_A_LIST = 1,  // no pack file of type 'CRCM'
    LAUNCH_CRC_LIST_DAMAGED = 2,     // its chunks cannot be read, or it has no records chunk
};

// An opened list: the records stay readable until LaunchCrcListClose.
struct LaunchCrcList {
    IPackFile* pack;
    const LaunchCrcRecord* records;
    uint32_t count;
};

// Opens a list from its bytes (copied); on failure *list is empty.
LaunchCrcListStatus LaunchCrcListOpen(const void* bytes, uint32_t size, LaunchCrcList* list);
void LaunchCrcListClose(LaunchCrcList* list);

// Appends the pack-file image of a list with the records.
bool LaunchCrcListWrite(const LaunchCrcRecord* records, uint32_t count, TArray<uint8_t>* out);
