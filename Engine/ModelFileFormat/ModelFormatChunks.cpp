// The chunk list of model files and the byte-order routines of their custom
// records.

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Loads and stores through the byte helpers, so p needs no 4-byte alignment.
void SwapDword(uint8_t* p) { BytesStoreLe32(p, __builtin_bswap32(BytesLoadLe32(p))); }

}  // namespace

// The block's own format word tells ModelVertexSwap how to walk its bytes; a block it refuses
// keeps its vertices as they were.
void PackVertexType(void* record, unsigned code) {
    auto* block = static_cast<ModelVertexBlock*>(record);
    (void)ModelVertexSwap(block->fvf, block->vertices, block->verticesCount, code);
}

void PackGrannyAnimationTypeV1(void* record, unsigned code) {
    if (code != 5 && code != 6)
        return;
    auto* blob = static_cast<ModelKitBlob*>(record);
    for (uint32_t i = 0; i < blob->pointersCount; ++i)
        SwapDword(reinterpret_cast<uint8_t*>(blob->pointers + i));
}

void PackGrannyMirrorSpecType(void* record, unsigned code) {
    if (code != 5 && code != 6)
        return;
    auto* mirror = static_cast<ModelMirrorSpec*>(record);
    uint8_t* data = mirror->mirrorSpec;
    const uint32_t size = mirror->mirrorSpecCount;
    if (!data || size < 16)
        return;
    // The word run's count and offset as they were before the swap; a run
    // that leaves the data is left alone.
    const uint32_t count = BytesLoadLe32(data + 4);
    const uint32_t offset = BytesLoadLe32(data + 8);
    for (unsigned i = 0; i < 4; ++i)
        SwapDword(data + 4 * i);
    // Halving the room avoids an overflow in 2 * count: with size 40 and offset 32, a count of 4
    // fits and 5 does not.
    if (offset > size || count > (size - offset) / 2)
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::swap(data[offset + 2 * i], data[offset + 2 * i + 1]);
}

void PackGrannyTrackMaskType(void*, unsigned) {}

bool ModelFileChunksWhole(uint32_t bytes, const void* image) {
    if (!PackFileGetType(bytes, image))
        return false;
    const auto* data = static_cast<const uint8_t*>(image);
    uint32_t at = BytesLoadLe16(data + 6);
    // A chunk is an 8-byte header, with the data size at +4, and then its data. With 40 bytes and
    // the first chunk at 12, a size of 20 ends at 40 and the file is whole; 1 to 7 bytes left over
    // end the loop early and give false.
    while (at <= bytes && bytes - at >= 8) {
        const uint32_t size = BytesLoadLe32(data + at + 4);
        if (size > bytes - at - 8)
            return false;
        at += 8 + size;
    }
    return at == bytes;
}
