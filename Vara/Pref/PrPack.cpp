/*
 * Reads and writes preference packs as plain bytes: a file header followed by chunks, each with
 * its own header, in little-endian order. CPrefPack::Create copies the bytes and builds an index
 * of chunks whose offsets point into that copy, and the lookups search this index by code.
 * CPrefPackWriter collects one record per chunk code and lays them out in the same format with
 * WriteToBuffer. The reader checks sizes before it follows them, so changes to the layout must be
 * made on both sides.
 */
#include "Vara/Pref/PrPack.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Chunk data, and every chunk, starts at a multiple of 8.
constexpr uint32_t PREF_PACK_ALIGN = 8;
// A header this short ends before the descriptor at byte 12, which then counts as 0.
constexpr unsigned PREF_PACK_SHORT_CHUNK_HEADER = 12;

// Rounds up to the next multiple of 8: 13 becomes 16, while 0 and 16 stay as they are.
uint32_t AlignUp(uint32_t value) { return (value + PREF_PACK_ALIGN - 1) & ~(PREF_PACK_ALIGN - 1); }

// A chunk code for messages.
struct CodeText {
    explicit CodeText(uint32_t code) {
        // The first character is in the lowest byte of the code.
        for (unsigned i = 0; i < 4; ++i)
            text[i] = static_cast<char>(code >> (8 * i));
        text[4] = 0;
    }
    char text[5];
};

}  // namespace

// Returns 0 when the header is not acceptable, so 0 cannot serve as a pack type.
uint32_t PrefPackGetType(uint32_t bytes, const void* data) {
    if (!data || bytes < PREF_PACK_HEADER_BYTES)
        return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    // The header length at byte 6 may not exceed the bytes known to be present; Create relies on
    // this when it starts its offset there.
    if (BytesLoadLe16(p) != PREF_PACK_SIGNATURE || BytesLoadLe16(p + 4) != 0 ||
        BytesLoadLe16(p + 6) > PREF_PACK_HEADER_BYTES)
        return 0;
    return BytesLoadLe32(p + 8);
}

CPrefPack* CPrefPack::Create(uint32_t bytes, const void* data) {
    const uint32_t type = PrefPackGetType(bytes, data);
    DATA_CHECK(type, nullptr, "preference pack: no pack-file header in %u bytes", bytes);
    // The owner frees the half-built pack when one of the checks below returns early.
    TMemOwner<CPrefPack> pack(MemNew<CPrefPack>(MemCategoryGetPackfile()));
    pack->m_type = type;
    pack->m_image.Assign(static_cast<const uint8_t*>(data), bytes);
    const uint8_t* image = pack->m_image.Data();
    uint32_t offset = BytesLoadLe16(image + 6);
    // Bytes after the last whole chunk are not part of the pack.
    while (bytes - offset >= 8) {
        const uint32_t code = BytesLoadLe32(image + offset);
        const uint32_t size = BytesLoadLe32(image + offset + 4);
        // The size leaves out the 8 bytes of code and size. A chunk reaching beyond the end
        // finishes the pack without an error, whereas a malformed header in a whole chunk rejects
        // it.
        if (size > bytes - offset - 8)
            break;
        DATA_CHECK(size >= 4, nullptr, "preference pack: chunk %s of %u bytes has no header", CodeText(code).text,
                   size);
        const uint32_t headerBytes = BytesLoadLe16(image + offset + 10);
        // Together with the upper bound this guarantees that the descriptor read below stays
        // inside the chunk.
        DATA_CHECK((headerBytes == PREF_PACK_SHORT_CHUNK_HEADER || headerBytes >= PREF_PACK_CHUNK_HEADER_BYTES) &&
                       headerBytes <= size + 8,
                   nullptr, "preference pack: chunk %s has a header of %u bytes in %u", CodeText(code).text,
                   headerBytes, size + 8);
        // A size of 24 with a header of 16 gives data at offset + 16 and 24 + 8 - 16 = 16 bytes of
        // it.
        Chunk chunk = {code, BytesLoadLe16(image + offset + 8), offset + headerBytes, size + 8 - headerBytes, 0};
        if (headerBytes > PREF_PACK_SHORT_CHUNK_HEADER)
            chunk.descriptor = BytesLoadLe32(image + offset + 12);
        offset += 8 + size;
        // A chunk without data is treated as absent and does not replace an earlier one with the
        // same code.
        if (!chunk.bytes)
            continue;
        bool replaced = false;
        // Of several chunks with the same code the last one wins, at the place of the first.
        for (Chunk& existing : pack->m_chunks) {
            if (existing.code == code) {
                existing = chunk;
                replaced = true;
            }
        }
        if (!replaced)
            pack->m_chunks.Add(chunk);
    }
    return pack.Release();
}

// There is no reference count: the pack and any pointer that GetChunk returned are gone after this
// call.
void CPrefPack::Release() { MemDelete(this); }

const CPrefPack::Chunk* CPrefPack::Find(uint32_t code) const {
    for (const Chunk& chunk : m_chunks) {
        if (chunk.code == code)
            return &chunk;
    }
    return nullptr;
}

// Absence is -1, because 0 is a valid version.
int CPrefPack::GetChunkVersion(uint32_t code) const {
    const Chunk* chunk = Find(code);
    return chunk ? static_cast<int>(chunk->version) : -1;
}

const void* CPrefPack::GetChunk(uint32_t code, unsigned version, uint32_t* outBytes) const {
    *outBytes = 0;
    // The version must match exactly, as nothing is upgraded here. The pointer returned refers to
    // the pack's own image.
    const Chunk* chunk = Find(code);
    // Pointer fields need the pack layer's fix-up before they can be read.
    if (!chunk || chunk->version != version || chunk->descriptor)
        return nullptr;
    *outBytes = chunk->bytes;
    return m_image.Data() + chunk->offset;
}

void CPrefPack::GetChunkIds(TArray<uint32_t>* ids) const {
    // The codes are appended; what the array already holds is kept.
    for (const Chunk& chunk : m_chunks)
        ids->Add(chunk.code);
}

// Writing a code a second time replaces its version and data. The record is copied, so the caller
// may free it.
void CPrefPackWriter::WriteChunk(uint32_t code, unsigned version, const void* record, uint32_t bytes) {
    Chunk* target = nullptr;
    for (Chunk& chunk : m_chunks) {
        if (chunk.code == code)
            target = &chunk;
    }
    if (!target) {
        target = &m_chunks.New();
        target->code = code;
    }
    target->version = version;
    target->data.Assign(static_cast<const uint8_t*>(record), bytes);
}

void CPrefPackWriter::WriteToBuffer(TArray<uint8_t>* buffer) const {
    uint32_t total = PREF_PACK_HEADER_BYTES;
    // This sum must match the steps that p takes below, or the writes would run past the buffer.
    for (const Chunk& chunk : m_chunks)
        total += PREF_PACK_CHUNK_HEADER_BYTES + AlignUp(chunk.data.Count());
    // The pack is appended after whatever the buffer already contains.
    const unsigned start = buffer->Count();
    buffer->SetCount(start + total);
    uint8_t* p = buffer->Data() + start;
    // Zeroing supplies the padding, the descriptors and the word at byte 4, which PrefPackGetType
    // requires to be 0.
    memset(p, 0, total);
    BytesStoreLe16(p, PREF_PACK_SIGNATURE);
    BytesStoreLe16(p + 2, PREF_PACK_FLAG_STRIPPED);
    BytesStoreLe16(p + 6, PREF_PACK_HEADER_BYTES);
    BytesStoreLe32(p + 8, m_type);
    p += PREF_PACK_HEADER_BYTES;
    for (const Chunk& chunk : m_chunks) {
        const uint32_t dataBytes = AlignUp(chunk.data.Count());
        BytesStoreLe32(p, chunk.code);
        // 13 bytes of data are padded to 16 and stored with size 24, so a reader sees 16 bytes and
        // cannot tell the padding from the record.
        BytesStoreLe32(p + 4, dataBytes + 8);
        BytesStoreLe16(p + 8, static_cast<uint16_t>(chunk.version));
        BytesStoreLe16(p + 10, PREF_PACK_CHUNK_HEADER_BYTES);
        if (chunk.data.Count())
            memcpy(p + PREF_PACK_CHUNK_HEADER_BYTES, chunk.data.Data(), chunk.data.Count());
        p += PREF_PACK_CHUNK_HEADER_BYTES + dataBytes;
    }
}
