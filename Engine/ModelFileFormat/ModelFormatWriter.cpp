// The model file writer and the record builder.

#include "Engine/ModelFileFormat/ModelFormatWriter.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/Kit/KitAnimation.h"

namespace {

unsigned ChunkIndex(uint32_t code) {
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i)
        if (MODEL_CHUNKS[i].code == code)
            return i;
    ASSERT(!"not a model chunk");
    return 0;
}

}  // namespace

// Stores only the pointer, so the record must stay alive until ModelFileWrite has run; setting a
// code again replaces the earlier record.
void ModelFileContent::Set(uint32_t code, const void* record) { records[ChunkIndex(code)] = record; }
const void* ModelFileContent::Get(uint32_t code) const { return records[ChunkIndex(code)]; }

void ModelFileWrite(const ModelFileContent& content, unsigned bitness, TArray<uint8_t>* out) {
    ASSERT(bitness == PACK_BITNESS_32 || bitness == PACK_BITNESS_64);
    IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
    // Each present record is written at the newest version its table entry has. Versions count
    // from 0, so a chunk with a versionCount of 66 is written as version 65; a null record leaves
    // the chunk out.
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i)
        if (content.records[i])
            pack->WriteChunk(MODEL_CHUNKS[i].code, MODEL_CHUNKS[i].versionCount - 1, MODEL_CHUNKS[i].schema,
                             content.records[i]);
    const bool written = pack->WriteToBuffer(out, bitness);
    ASSERT(written);
    pack->Release();
}

bool ModelFileRewrite(uint32_t bytes, const void* image, TArray<uint8_t>* out) {
    if (PackFileGetType(bytes, image) != MODEL_FILE_TYPE)
        return false;
    IPackFile* pack = PackFileCreate(0, bytes, image);
    if (!pack)
        return false;
    bool ok = ModelFileApplyChunkFilters(pack);
    ModelFileContent content;
    TArray<uint32_t> locked;
    for (unsigned i = 0; ok && i < MODEL_CHUNK_TYPE_COUNT; ++i) {
        const ModelChunkInfo& info = MODEL_CHUNKS[i];
        // A negative version means the image lacks this chunk, so its record stays null and the
        // rewritten file lacks it too.
        if (pack->GetChunkVersion(info.code) < 0)
            continue;
        uint32_t size = 0;
        content.records[i] = pack->LockChunk(info.code, info.versionCount - 1, &size);
        // Only chunks that gave a record are noted, so the unlock loop below matches the locks
        // that succeeded.
        if (content.records[i])
            locked.Add(info.code);
    }
    if (ok)
        ModelFileWrite(content, pack->Is64Bit() ? PACK_BITNESS_64 : PACK_BITNESS_32, out);
    // The records in content belong to the locked chunks, so unlocking waits until the write has
    // read them.
    for (uint32_t code : locked)
        pack->UnlockChunk(code);
    pack->Release();
    return ok;
}

CModelFileBuilder::CModelFileBuilder(unsigned bitness) : m_heap(16384), m_bitness(bitness) {}

const char* CModelFileBuilder::Text(const char* text) {
    const size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(m_heap.Alloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

const char16_t* CModelFileBuilder::Wide(const char16_t* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    // The length is counted in 16-bit units and the terminator is copied too: a text of 2 units
    // takes 2 * (2 + 1) = 6 bytes.
    auto* copy = static_cast<char16_t*>(m_heap.AllocAligned(2 * (length + 1), 2));
    std::memcpy(copy, text, 2 * (length + 1));
    return copy;
}

void CModelFileBuilder::Blob(const KitAnimation& animation, ModelKitBlob* out) {
    TArray<uint8_t> bytes;
    TArray<uint32_t> pointers;
    KitAnimationWrite(animation, KitPointerSize(), &bytes, &pointers);
    // animationCount is the blob's size in bytes, while pointersCount counts 32-bit entries, hence
    // the factor 4 in the second copy: 3 entries take 12 bytes.
    out->animationCount = bytes.Count();
    out->animation = New<uint8_t>(bytes.Count());
    std::memcpy(out->animation, bytes.Data(), bytes.Count());
    out->pointersCount = pointers.Count();
    out->pointers = New<uint32_t>(pointers.Count());
    std::memcpy(out->pointers, pointers.Data(), 4 * size_t{pointers.Count()});
}
