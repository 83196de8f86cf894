/*
 * Validates the header of a collision byte code block and, for two platforms, reverses its words
 * in place. The check reads the words as little-endian, so the callback runs it before the swap.
 */
#include "Services/MoppCode/MoppCode.h"

#include <bit>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"

bool MoppCodeCheckBlock(const uint8_t* block, uint32_t bytes) {
    DATA_CHECK(block && bytes >= sizeof(MoppHeader), false, "mopp: block of %u bytes", bytes);
    for (unsigned k = 0; k < 3; ++k) {
        const float offset = std::bit_cast<float>(BytesLoadLe32(block + 4 * k));
        // NaN fails both comparisons, so it is refused like an infinity.
        DATA_CHECK(offset > -MOPP_OFFSET_LIMIT && offset < MOPP_OFFSET_LIMIT, false, "mopp: offset %u out of range",
                   k);
    }
    const int32_t size = static_cast<int32_t>(BytesLoadLe32(block + 16));
    DATA_CHECK(size >= 0 && size < MOPP_BYTE_CODE_MAX, false, "mopp: byte code of %i bytes", size);
    // A length of 100 needs exactly 20 + 100 + 1 = 121 bytes; the range check above keeps this sum
    // from wrapping.
    DATA_CHECK(sizeof(MoppHeader) + static_cast<uint32_t>(size) + 1 == bytes, false,
               "mopp: %i bytes of byte code in a block of %u bytes", size, bytes);
    return true;
}

bool MoppCodeTypeCallback(unsigned platform, PackMoppType* field) {
    if ((platform != 5 && platform != 6) || !field || !field->moppCodeBytes)
        return true;
    if (!MoppCodeCheckBlock(field->moppData, field->moppCodeBytes))
        return false;
    for (unsigned word = 0; word < sizeof(MoppHeader) / 4; ++word)
        BytesStoreLe32(field->moppData + 4 * word, BytesLoadBe32(field->moppData + 4 * word));
    return true;
}
