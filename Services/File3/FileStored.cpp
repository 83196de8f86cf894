/*
 * Turns content into checksummed stored blocks, computes the sizes of both forms, and reads header
 * records back. FileCompressAndEncode puts either compressed or plain bytes at the start of the
 * caller's buffer, then FileEncodeStored adds the header and checksum words in that same buffer.
 * Both rely on the buffer having the reserve FileGetStoredCapacity computes, because the data
 * grows where it lies.
 */
#include "Services/File3/FileStored.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Crc/Crc.h"

uint32_t FileExpandedSize(uint32_t n) {
    ASSERT(n <= FILE_STORED_CONTENT_MAX);
    // One checksum word per started piece: 65532 bytes give 65536, while 65533 need a second piece
    // and give 65541.
    if (!n)
        return 4;
    return n + 4 * ((n + FILE_STORED_PIECE - 1) / FILE_STORED_PIECE);
}

uint32_t FileGetStoredCapacity(uint32_t n) { return FileExpandedSize(n) + FILE_STORED_SLACK; }

// The inverse of FileExpandedSize: 65541 stored bytes span two blocks, so 8 bytes come off and
// 65533 remain. The sum is 64-bit because rounding up a size near the 32-bit limit would wrap.
// Sizes too small for their checksum word give 0.
uint32_t FileStoredContentSize(uint32_t storedSize) {
    const uint64_t words = 4 * ((uint64_t{storedSize} + FILE_STORED_BLOCK - 1) / FILE_STORED_BLOCK);
    return storedSize >= words ? static_cast<uint32_t>(storedSize - words) : 0;
}

uint32_t FileEncodeStored(uint32_t uncompressedSize, uint32_t dataLength, uint32_t bufferCapacity, void* buffer,
                          uint32_t* storedSize, uint32_t* headerLength, uint32_t flags) {
    ASSERTMSG(dataLength <= uncompressedSize, "compressedLength <= uncompressedLength");
    // The slack covers the header added below: 8 bytes for it, plus 4 if they push the data into
    // another piece, is 12 of the 16.
    ASSERTMSG(bufferCapacity >= FileGetStoredCapacity(dataLength), "bufferCapacity >= spaceRequired");
    const bool bigEndian = flags & FILE_WRITE_BIG_ENDIAN;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t length = dataLength;
    uint32_t header = 0;
    if (dataLength < uncompressedSize) {
        // Source and target overlap, hence memmove. The header then counts as part of the length,
        // so the first piece's checksum covers it too.
        memmove(bytes + FILE_STORED_HEADER_SIZE, bytes, dataLength);
        ArchivePutU16(bytes, FILE_STORED_HEADER_SIZE, bigEndian);
        ArchivePutU16(bytes + 2, FILE_RECORD_UNCOMPRESSED_SIZE, bigEndian);
        ArchivePutU32(bytes + 4, uncompressedSize, bigEndian);
        header = FILE_STORED_HEADER_SIZE;
        length += header;
    }
    const uint32_t expanded = FileExpandedSize(length);
    ASSERTMSG(bufferCapacity >= expanded, "capacity >= expandedSize");
    // From the last piece back, so that every piece moves up over bytes that
    // were already moved: the buffer grows in place.
    const uint32_t pieces = (length + FILE_STORED_PIECE - 1) / FILE_STORED_PIECE;
    // With length 65540, piece 1 (8 bytes) moves from 65532 to 65536 first; only then may piece
    // 0's checksum overwrite bytes 65532 to 65535.
    for (uint32_t piece = pieces; piece-- > 0;) {
        const uint32_t from = piece * FILE_STORED_PIECE;
        const uint32_t size = length - from < FILE_STORED_PIECE ? length - from : FILE_STORED_PIECE;
        uint8_t* to = bytes + size_t{piece} * FILE_STORED_BLOCK;
        memmove(to, bytes + from, size);
        ArchivePutU32(to + size, CrcComputeC(0, to, size), bigEndian);
    }
    if (!length)
        ArchivePutU32(bytes, 0, bigEndian);
    *storedSize = expanded;
    *headerLength = header;
    return header;
}

void FileCompressAndEncode(uint32_t contentSize, const void* content, uint32_t* capacityInOut, void* buffer,
                           uint32_t* headerLength, uint32_t flags) {
    // Read up front, since the same pointer later receives the stored size.
    const uint32_t capacity = *capacityInOut;
    ASSERT(capacity >= FileGetStoredCapacity(contentSize));
    ASSERT(content || !contentSize);
    uint32_t dataLength = contentSize;
    bool compressed = false;
    if (!(flags & FILE_WRITE_NO_COMPRESS) && contentSize) {
        uint32_t length = 0;
        CmpCompress(buffer, &length, content, contentSize, nullptr, 0, 0);
        // Compression pays when its framed form is smaller than the content.
        if (FileGetStoredCapacity(length) < contentSize) {
            // For 100 content bytes, 79 compressed bytes need 99 and are kept; 80 need 100 and are
            // dropped.
            dataLength = length;
            compressed = true;
        }
    }
    if (!compressed && contentSize)
        memcpy(buffer, content, contentSize);
    FileEncodeStored(contentSize, dataLength, capacity, buffer, capacityInOut, headerLength, flags);
}

bool FileParseHeaderRecords(const uint8_t* data, uint32_t length, uint32_t* uncompressedSize) {
    *uncompressedSize = 0;
    for (uint32_t at = 0; at < length;) {
        DATA_CHECK(length - at >= FILE_RECORD_HEAD, false, "stored header: %u bytes left at %u", length - at, at);
        const uint16_t size = BytesLoadLe16(data + at);
        const uint16_t type = BytesLoadLe16(data + at + 2);
        // A record smaller than its own head would not advance the parse.
        DATA_CHECK(size >= FILE_RECORD_HEAD && size <= length - at, false,
                   "stored header: record of %u bytes at %u of %u", size, at, length);
        // Types with bit 15 clear are skipped by their size; the others must be known and hold at
        // least a 32-bit value. If the uncompressed size occurs twice, the later one counts.
        if (type & 0x8000) {
            DATA_CHECK(type == FILE_RECORD_UNCOMPRESSED_SIZE || type == FILE_RECORD_VALUE, false,
                       "stored header: record type %04x", type);
            DATA_CHECK(size >= FILE_RECORD_HEAD + 4, false, "stored header: record %04x of %u bytes", type, size);
            if (type == FILE_RECORD_UNCOMPRESSED_SIZE)
                *uncompressedSize = BytesLoadLe32(data + at + FILE_RECORD_HEAD);
        }
        // The size check above keeps this at or below length, so length - at cannot wrap.
        at += size;
    }
    return true;
}
