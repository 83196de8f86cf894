#pragma once
// The preference packs' file form: a pack file (header "PF", a file type,
// then chunks named by four-character codes, each with a 16-bit version).
// The preference context writes records without pointer fields and without
// embedded schemas (stripped packs), which every pack-file reader takes;
// reading gives each chunk's bytes as stored. Damaged images are refused
// with a logged reason, never an assertion.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint16_t PREF_PACK_SIGNATURE = 0x4650;  // "PF"
constexpr uint16_t PREF_PACK_FLAG_STRIPPED = 0x1;
constexpr unsigned PREF_PACK_HEADER_BYTES = 12;
constexpr unsigned PREF_PACK_CHUNK_HEADER_BYTES = 16;

// A four-character code as stored: the bytes in text order, little-endian.
constexpr uint32_t PrefFourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

// The file type, or 0 when the bytes do not start with a pack-file header
// (at least 12 bytes, the signature, a zero word, header size at most 12).
uint32_t PrefPackGetType(uint32_t bytes, const void* data);

// A pack image opened for reading.
class CPrefPack {
public:
    // A copy of the image; null (logged) when a chunk header is damaged.
    // Chunks of 0 data bytes are dropped; of two chunks with one code the
    // later one counts.
    static CPrefPack* Create(uint32_t bytes, const void* data);
    void Release();

    uint32_t GetType() const { return m_type; }
    // The stored version, or -1 when the chunk is absent.
    int GetChunkVersion(uint32_t code) const;
    // The chunk's data bytes at that version, or null (and 0 bytes) when the
    // chunk is absent, stored at another version, or holds pointer fields.
    const void* GetChunk(uint32_t code, unsigned version, uint32_t* outBytes) const;
    // The codes in the order of the image.
    void GetChunkIds(TArray<uint32_t>* ids) const;

private:
    struct Chunk {
        uint32_t code;
        uint32_t version;
        uint32_t offset;  // of the data in the image
        uint32_t bytes;
        uint32_t descriptor;
    };
    CPrefPack() = default;
    ~CPrefPack() = default;
    const Chunk* Find(uint32_t code) const;
    friend struct MemAccess;

    uint32_t m_type = 0;
    TArray<uint8_t> m_image;
    TArray<Chunk> m_chunks;
};

// Builds a stripped pack of flat records.
class CPrefPackWriter {
public:
    explicit CPrefPackWriter(uint32_t fileType) : m_type(fileType) {}
    // Adds a chunk (replacing one with that code) holding a copy of the record.
    void WriteChunk(uint32_t code, unsigned version, const void* record, uint32_t bytes);
    // Appends the pack file to the buffer.
    void WriteToBuffer(TArray<uint8_t>* buffer) const;
    unsigned GetChunkCount() const { return m_chunks.Count(); }

private:
    struct Chunk {
        uint32_t code;
        uint32_t version;
        TArray<uint8_t> data;
    };
    uint32_t m_type;
    TArray<Chunk> m_chunks;
};
