#pragma once
// The bytes of the archive container: the header at offset 0 (two versions),
// the file table of 24-byte entries and the directory of {file id, table
// index} pairs. Every field is read and written one at a time, little-endian;
// the writer stores big-endian on request (archives made for big-endian
// machines), while reading only knows little-endian.

#include <cstdint>

constexpr uint32_t ARCHIVE_MAGIC_BASE = 0x1A4C5432;  // plus the program id
constexpr uint32_t ARCHIVE_VERSION_1 = 0xCABA0001;
// The version word of a header held in memory that came from a version-0 file.
constexpr uint32_t ARCHIVE_VERSION_0_WORD = 512;

constexpr uint32_t ARCHIVE_HEADER_SIZE = 40;
constexpr uint32_t ARCHIVE_HEADER_V0_SIZE = 32;
constexpr uint32_t ARCHIVE_HEADER_CHECKED_BYTES = 16;  // what the header checksum covers
constexpr uint32_t ARCHIVE_HEADER_TAIL_SIZE = 16;      // MFT offset, MFT size, flags
constexpr uint32_t ARCHIVE_HEADER_TAIL_OFFSET = 24;
constexpr uint32_t ARCHIVE_HEADER_V0_TAIL_OFFSET = 16;

constexpr uint32_t ARCHIVE_BLOCK_SIZE_DEFAULT = 512;
constexpr uint32_t ARCHIVE_BLOCK_SIZE_MAX = 0x10000;

constexpr uint32_t ARCHIVE_FLAG_MODIFYING = 1;  // a change was in progress
constexpr uint32_t ARCHIVE_FLAG_REPAIR = 2;     // repair at the next open

constexpr uint32_t MFT_SIGNATURE = 0x1A74664D;  // "Mft", 0x1A
constexpr uint32_t MFT_ENTRY_SIZE = 24;
constexpr uint32_t MFT_FIXED_ENTRIES = 16;  // descriptor, header, directory, table, reserved

constexpr uint32_t INDEX_DESCRIPTOR = 0;
constexpr uint32_t INDEX_HEADER = 1;
constexpr uint32_t INDEX_DIRECTORY = 2;
constexpr uint32_t INDEX_MFT = 3;
constexpr uint32_t INDEX_FIRST_FILE = 16;

// Whether an entry's space has a place fixed by the format (the header's, at
// offset 0) instead of one the allocator chose.
constexpr bool IsFixedLocation(uint32_t index) { return index == INDEX_HEADER; }

constexpr uint8_t FLAG_ENTRY_USED = 1;
constexpr uint8_t FLAG_FIRST_STREAM = 2;
constexpr uint8_t FLAG_FIXED_ENTRY = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;

constexpr uint32_t ARCHIVE_DIR_PAIR_SIZE = 8;

// The header in its version-1 layout, which is also how memory holds a
// version-0 header.
struct ArchiveHeader {
    uint32_t magic;
    uint32_t headerSize;
    uint32_t version;
    uint32_t blockSize;
    uint32_t crc;  // CRC-32C of the first 16 bytes
    uint32_t reserved;
    uint64_t mftOffset;
    uint32_t mftSize;
    uint32_t flags;

    // A change began after the last commit that reached the disk.
    bool IsModificationInProgress() const { return flags & ARCHIVE_FLAG_MODIFYING; }
};

// One file-table entry: the space and checksum of one stream.
struct MftEntry {
    uint64_t offset;
    uint32_t size;
    uint16_t extraBytes;  // leading header-record bytes of the stored data
    uint8_t flags;
    uint8_t stream;
    uint32_t nextStream;  // next entry of the file's chain; 0 ends it
    uint32_t crc;         // CRC-32C of the stored bytes
};

// Entry 0 of the table.
struct MftDescriptor {
    uint32_t signature;
    uint32_t generation;
    uint32_t zero;
    uint32_t entryCount;
};

struct ArchiveDirPair {
    uint32_t fileId;  // 0: a free slot
    uint32_t mftIndex;
};

// Field writers in either byte order (the store writes big-endian archives
// too); fields are read with the little-endian loads of Core/Basics/Bytes.h.
void ArchivePutU16(uint8_t* p, uint16_t value, bool bigEndian);
void ArchivePutU32(uint8_t* p, uint32_t value, bool bigEndian);
void ArchivePutU64(uint8_t* p, uint64_t value, bool bigEndian);

// The 40 bytes of a version-1 header. The checksum field is written as given.
void ArchiveHeaderEncode(const ArchiveHeader& header, uint8_t* out, bool bigEndian);
void ArchiveHeaderDecode(const uint8_t* in, ArchiveHeader* header);
// A version-0 header (32 bytes) in the version-1 form of memory: header size
// 40, version word 512, block size 512 and a fresh CRC-32C.
void ArchiveHeaderDecodeV0(const uint8_t* in, ArchiveHeader* header);
// CRC-32C of the encoded header's checked bytes.
uint32_t ArchiveHeaderComputeCrc(const ArchiveHeader& header, bool bigEndian);
// The 16-byte tail: MFT offset, MFT size, flags.
void ArchiveHeaderTailEncode(const ArchiveHeader& header, uint8_t* out, bool bigEndian);
uint32_t ArchiveHeaderTailOffset(const ArchiveHeader& header);

void MftEntryEncode(const MftEntry& entry, uint8_t* out, bool bigEndian);
void MftEntryDecode(const uint8_t* in, MftEntry* entry);
void MftDescriptorEncode(const MftDescriptor& descriptor, uint8_t* out, bool bigEndian);
void MftDescriptorDecode(const uint8_t* in, MftDescriptor* descriptor);

void ArchiveDirPairEncode(const ArchiveDirPair& pair, uint8_t* out, bool bigEndian);
void ArchiveDirPairDecode(const uint8_t* in, ArchiveDirPair* pair);

// Whether the byte-order selector of an open asks for a big-endian writer.
inline bool ArchiveSelectorIsBigEndian(unsigned selector) { return selector == 5 || selector == 6; }

inline bool ArchiveIsPowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

// Whether [offset, offset + size) lies within bytes of a file, without any
// sum that could wrap.
inline bool ArchiveRangeWithin(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}
