#pragma once
// The pack-file format. All fields are little-endian (a file written for a
// big-endian platform swaps every field); offsets are from the file start.
//
// File header (12 bytes):
//   0  u16 signature 0x4650 ("PF")
//   2  u16 flags: bit 0 stripped, bit 2 pointer fields are 8 bytes wide
//   4  u16 reserved, 0
//   6  u16 header size, 12: the first chunk starts here
//   8  u32 file type, a four-character code (0 is not a type)
// Chunks follow one another up to the end of the file; a chunk that runs
// past the end makes the file damaged (it was cut short); fewer trailing
// bytes than a chunk header's first eight are ignored.
//
// Chunk header (16 bytes as written):
//   0  u32 code
//   4  u32 size: the bytes that follow this field; the next chunk starts at 8 + size
//   8  u16 version
//  10  u16 header size: the data starts here (12 to size + 8)
//  12  u32 descriptor offset inside the data, 0 for none (only when the header size is above 12)
//
// Chunk data: the root struct at offset 0; every struct and array block at a
// multiple of 8, strings unaligned; fields packed. A pointer field holds the
// signed 32-bit offset from the field to its target (0: null); in the 64-bit
// layout it is 8 bytes, the offset and its sign extension. The descriptor is
// u32 count, then count ascending u32 positions of pointer fields. Then,
// unless stripped, an embedded schema (u32 0, then 16-byte records {u32
// type, pointer name, pointer child, u32 count} up to a record of type 0)
// and the footer (the last 16 bytes): u32 string-area offset, u32 schema
// offset, u16 0, u16 16, "FOOT". The data is padded with zeros to a multiple
// of 8 before the footer.

#include <cstdint>

constexpr uint16_t PACKFILE_SIGNATURE = 0x4650;
constexpr uint16_t PACKFILE_HEADER_STRIPPED = 0x1;
constexpr uint16_t PACKFILE_HEADER_64BIT = 0x4;
constexpr uint32_t PACKFILE_HEADER_BYTES = 12;

constexpr uint32_t PACK_CHUNK_HEADER_BYTES = 16;   // as written
constexpr uint32_t PACK_CHUNK_HEADER_MIN = 12;     // without a descriptor offset
constexpr uint32_t PACK_FOOTER_BYTES = 16;
constexpr uint32_t PACK_FOOTER_TAG = 0x544F4F46;   // "FOOT"
constexpr uint32_t PACK_ALIGN = 8;

// What a pointer field holds until the writer has placed its target.
constexpr uint32_t MARK_OFFSET = 0x0F5E7ABC;

// Separates file names from file references in the string area.
constexpr uint16_t PACK_STRING_AREA_REFS = 0xFFFF;
