#pragma once
// The stored form of an archive stream. The content, compressed or not, is
// cut into pieces of 65532 bytes, each followed by the CRC-32C of the piece,
// so every stored block is 64 KiB except the last; empty content is the one
// checksum word of the empty piece (0). Compressed content is preceded by
// header records, {u16 record size, u16 type, data}, counted in the entry's
// extraBytes; the writer emits one {8, 0x8001, u32 uncompressed size}.

#include <cstdint>

constexpr uint32_t FILE_STORED_BLOCK = 0x10000;
constexpr uint32_t FILE_STORED_PIECE = FILE_STORED_BLOCK - 4;  // content bytes of a full block
constexpr uint32_t FILE_STORED_HEADER_SIZE = 8;                // what the writer emits
constexpr uint32_t FILE_STORED_SLACK = 16;                     // room for a header in a write buffer
// The largest content a writer frames: its stored form fits 32 bits.
constexpr uint32_t FILE_STORED_CONTENT_MAX = 0xFFF00000;

constexpr uint16_t FILE_RECORD_UNCOMPRESSED_SIZE = 0x8001;
constexpr uint16_t FILE_RECORD_VALUE = 0x8002;  // accepted, not used
constexpr uint16_t FILE_RECORD_HEAD = 4;        // a record's size and type

// Write flags.
constexpr uint32_t FILE_WRITE_NO_COMPRESS = 1;
constexpr uint32_t FILE_WRITE_BIG_ENDIAN = 2;

// Stored bytes of n content bytes (4 for none).
uint32_t FileExpandedSize(uint32_t n);
// The buffer a writer reserves for n content bytes: checksum words and room
// for a header.
uint32_t FileGetStoredCapacity(uint32_t n);
// Content bytes of stored bytes without a header.
uint32_t FileStoredContentSize(uint32_t storedSize);

// Frames dataLength bytes at the start of the buffer in place: the data is
// compressed when dataLength is below uncompressedSize (then the header goes
// in front), else it is the content itself. Returns the header length (8 or 0).
uint32_t FileEncodeStored(uint32_t uncompressedSize, uint32_t dataLength, uint32_t bufferCapacity, void* buffer,
                          uint32_t* storedSize, uint32_t* headerLength, uint32_t flags = 0);
// Compresses the content into the buffer (keeping it as it is when that does
// not pay, or with FILE_WRITE_NO_COMPRESS) and frames it. *capacityInOut
// gives the buffer's size (at least FileGetStoredCapacity(contentSize)) and
// receives the stored size.
void FileCompressAndEncode(uint32_t contentSize, const void* content, uint32_t* capacityInOut, void* buffer,
                           uint32_t* headerLength, uint32_t flags = 0);

// Reads the header records in the first bytes of a stored stream (checksum
// words already removed). False for a damaged header: records that do not
// end exactly at `length`, a record smaller than its own head, or an unknown
// type with bit 15 set. *uncompressedSize receives the 0x8001 value (0
// when absent).
bool FileParseHeaderRecords(const uint8_t* data, uint32_t length, uint32_t* uncompressedSize);
