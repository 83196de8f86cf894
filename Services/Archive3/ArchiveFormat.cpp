/*
 * Turns the archive's headers, table entries, table descriptor and directory pairs into bytes and
 * back, field by field at fixed offsets, so neither struct padding nor the host's byte order
 * reaches the disk. Encoders go through three field writers that pick the byte order from a flag,
 * while decoders load little-endian only. Nothing is validated and no state is kept: callers
 * supply buffers of the full record size and check magic, checksums and ranges themselves. A
 * version-0 header is widened to the version-1 form on decoding, and its version word then tells
 * which layout the file has.
 */
#include "Services/Archive3/ArchiveFormat.h"

#include "Core/Basics/Bytes.h"

#include "Services/Crc/Crc.h"

void ArchivePutU16(uint8_t* p, uint16_t value, bool bigEndian) {
    bigEndian ? BytesStoreBe16(p, value) : BytesStoreLe16(p, value);
}

void ArchivePutU32(uint8_t* p, uint32_t value, bool bigEndian) {
    bigEndian ? BytesStoreBe32(p, value) : BytesStoreLe32(p, value);
}

void ArchivePutU64(uint8_t* p, uint64_t value, bool bigEndian) {
    bigEndian ? BytesStoreBe64(p, value) : BytesStoreLe64(p, value);
}

void ArchiveHeaderEncode(const ArchiveHeader& header, uint8_t* out, bool bigEndian) {
    ArchivePutU32(out + 0, header.magic, bigEndian);
    ArchivePutU32(out + 4, header.headerSize, bigEndian);
    ArchivePutU32(out + 8, header.version, bigEndian);
    ArchivePutU32(out + 12, header.blockSize, bigEndian);
    ArchivePutU32(out + 16, header.crc, bigEndian);
    ArchivePutU32(out + 20, header.reserved, bigEndian);
    ArchiveHeaderTailEncode(header, out + ARCHIVE_HEADER_TAIL_OFFSET, bigEndian);
}

void ArchiveHeaderDecode(const uint8_t* in, ArchiveHeader* header) {
    header->magic = BytesLoadLe32(in + 0);
    header->headerSize = BytesLoadLe32(in + 4);
    header->version = BytesLoadLe32(in + 8);
    header->blockSize = BytesLoadLe32(in + 12);
    header->crc = BytesLoadLe32(in + 16);
    header->reserved = BytesLoadLe32(in + 20);
    header->mftOffset = BytesLoadLe64(in + 24);
    header->mftSize = BytesLoadLe32(in + 32);
    header->flags = BytesLoadLe32(in + 36);
}

// The tail fields lie 8 bytes earlier than in version 1: the table offset is at 16 instead of 24.
// The file's own checksum is not returned, so a caller that wants to verify it must read it from
// the raw bytes.
void ArchiveHeaderDecodeV0(const uint8_t* in, ArchiveHeader* header) {
    header->magic = BytesLoadLe32(in + 0);
    header->headerSize = ARCHIVE_HEADER_SIZE;
    header->version = ARCHIVE_VERSION_0_WORD;
    header->blockSize = ARCHIVE_BLOCK_SIZE_DEFAULT;
    header->reserved = 0;
    header->mftOffset = BytesLoadLe64(in + 16);
    header->mftSize = BytesLoadLe32(in + 24);
    header->flags = BytesLoadLe32(in + 28);
    // Has to come after the magic, header size, version and block size are set, as those four
    // words are the 16 bytes it covers.
    header->crc = ArchiveHeaderComputeCrc(*header, false);
}

// The checksum field starts at byte 16, just past the checked bytes, so its present value does not
// affect the result. Neither does the tail, which can change without a new checksum.
uint32_t ArchiveHeaderComputeCrc(const ArchiveHeader& header, bool bigEndian) {
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ArchiveHeaderEncode(header, bytes, bigEndian);
    return CrcComputeC(0, bytes, ARCHIVE_HEADER_CHECKED_BYTES);
}

void ArchiveHeaderTailEncode(const ArchiveHeader& header, uint8_t* out, bool bigEndian) {
    ArchivePutU64(out + 0, header.mftOffset, bigEndian);
    ArchivePutU32(out + 8, header.mftSize, bigEndian);
    ArchivePutU32(out + 12, header.flags, bigEndian);
}

uint32_t ArchiveHeaderTailOffset(const ArchiveHeader& header) {
    return header.version == ARCHIVE_VERSION_0_WORD ? ARCHIVE_HEADER_V0_TAIL_OFFSET : ARCHIVE_HEADER_TAIL_OFFSET;
}

void MftEntryEncode(const MftEntry& entry, uint8_t* out, bool bigEndian) {
    ArchivePutU64(out + 0, entry.offset, bigEndian);
    ArchivePutU32(out + 8, entry.size, bigEndian);
    ArchivePutU16(out + 12, entry.extraBytes, bigEndian);
    // Flags and stream are single bytes, so the byte order does not touch them.
    out[14] = entry.flags;
    out[15] = entry.stream;
    ArchivePutU32(out + 16, entry.nextStream, bigEndian);
    ArchivePutU32(out + 20, entry.crc, bigEndian);
}

void MftEntryDecode(const uint8_t* in, MftEntry* entry) {
    entry->offset = BytesLoadLe64(in + 0);
    entry->size = BytesLoadLe32(in + 8);
    entry->extraBytes = BytesLoadLe16(in + 12);
    entry->flags = in[14];
    entry->stream = in[15];
    entry->nextStream = BytesLoadLe32(in + 16);
    entry->crc = BytesLoadLe32(in + 20);
}

void MftDescriptorEncode(const MftDescriptor& descriptor, uint8_t* out, bool bigEndian) {
    ArchivePutU32(out + 0, descriptor.signature, bigEndian);
    ArchivePutU32(out + 4, descriptor.generation, bigEndian);
    ArchivePutU32(out + 8, descriptor.zero, bigEndian);
    ArchivePutU32(out + 12, descriptor.entryCount, bigEndian);
    // The four fields fill 16 bytes; these zeros pad the descriptor to the 24 bytes of a table
    // entry.
    ArchivePutU64(out + 16, 0, bigEndian);
}

void MftDescriptorDecode(const uint8_t* in, MftDescriptor* descriptor) {
    descriptor->signature = BytesLoadLe32(in + 0);
    descriptor->generation = BytesLoadLe32(in + 4);
    descriptor->zero = BytesLoadLe32(in + 8);
    descriptor->entryCount = BytesLoadLe32(in + 12);
}

void ArchiveDirPairEncode(const ArchiveDirPair& pair, uint8_t* out, bool bigEndian) {
    ArchivePutU32(out + 0, pair.fileId, bigEndian);
    ArchivePutU32(out + 4, pair.mftIndex, bigEndian);
}

void ArchiveDirPairDecode(const uint8_t* in, ArchiveDirPair* pair) {
    pair->fileId = BytesLoadLe32(in + 0);
    pair->mftIndex = BytesLoadLe32(in + 4);
}
