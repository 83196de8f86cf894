#include "Services/Archive3/ArchiveFormat.h"

#include "Services/Crc/Crc.h"

void ArchivePutU16(uint8_t* p, uint16_t value, bool bigEndian) {
    for (unsigned i = 0; i < 2; ++i)
        p[bigEndian ? 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

void ArchivePutU32(uint8_t* p, uint32_t value, bool bigEndian) {
    for (unsigned i = 0; i < 4; ++i)
        p[bigEndian ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

void ArchivePutU64(uint8_t* p, uint64_t value, bool bigEndian) {
    for (unsigned i = 0; i < 8; ++i)
        p[bigEndian ? 7 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t ArchiveGetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t ArchiveGetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t ArchiveGetU64(const uint8_t* p) {
    return static_cast<uint64_t>(ArchiveGetU32(p)) | static_cast<uint64_t>(ArchiveGetU32(p + 4)) << 32;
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
    header->magic = ArchiveGetU32(in + 0);
    header->headerSize = ArchiveGetU32(in + 4);
    header->version = ArchiveGetU32(in + 8);
    header->blockSize = ArchiveGetU32(in + 12);
    header->crc = ArchiveGetU32(in + 16);
    header->reserved = ArchiveGetU32(in + 20);
    header->mftOffset = ArchiveGetU64(in + 24);
    header->mftSize = ArchiveGetU32(in + 32);
    header->flags = ArchiveGetU32(in + 36);
}

void ArchiveHeaderDecodeV0(const uint8_t* in, ArchiveHeader* header) {
    header->magic = ArchiveGetU32(in + 0);
    header->headerSize = ARCHIVE_HEADER_SIZE;
    header->version = ARCHIVE_VERSION_0_WORD;
    header->blockSize = ARCHIVE_BLOCK_SIZE_DEFAULT;
    header->reserved = 0;
    header->mftOffset = ArchiveGetU64(in + 16);
    header->mftSize = ArchiveGetU32(in + 24);
    header->flags = ArchiveGetU32(in + 28);
    header->crc = ArchiveHeaderComputeCrc(*header, false);
}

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
    out[14] = entry.flags;
    out[15] = entry.stream;
    ArchivePutU32(out + 16, entry.nextStream, bigEndian);
    ArchivePutU32(out + 20, entry.crc, bigEndian);
}

void MftEntryDecode(const uint8_t* in, MftEntry* entry) {
    entry->offset = ArchiveGetU64(in + 0);
    entry->size = ArchiveGetU32(in + 8);
    entry->extraBytes = ArchiveGetU16(in + 12);
    entry->flags = in[14];
    entry->stream = in[15];
    entry->nextStream = ArchiveGetU32(in + 16);
    entry->crc = ArchiveGetU32(in + 20);
}

void MftDescriptorEncode(const MftDescriptor& descriptor, uint8_t* out, bool bigEndian) {
    ArchivePutU32(out + 0, descriptor.signature, bigEndian);
    ArchivePutU32(out + 4, descriptor.generation, bigEndian);
    ArchivePutU32(out + 8, descriptor.zero, bigEndian);
    ArchivePutU32(out + 12, descriptor.entryCount, bigEndian);
    ArchivePutU64(out + 16, 0, bigEndian);
}

void MftDescriptorDecode(const uint8_t* in, MftDescriptor* descriptor) {
    descriptor->signature = ArchiveGetU32(in + 0);
    descriptor->generation = ArchiveGetU32(in + 4);
    descriptor->zero = ArchiveGetU32(in + 8);
    descriptor->entryCount = ArchiveGetU32(in + 12);
}

void ArchiveDirPairEncode(const ArchiveDirPair& pair, uint8_t* out, bool bigEndian) {
    ArchivePutU32(out + 0, pair.fileId, bigEndian);
    ArchivePutU32(out + 4, pair.mftIndex, bigEndian);
}

void ArchiveDirPairDecode(const uint8_t* in, ArchiveDirPair* pair) {
    pair->fileId = ArchiveGetU32(in + 0);
    pair->mftIndex = ArchiveGetU32(in + 4);
}
