#pragma once
// Reading fields of content records for the character model's own lookups.

#include <cstdint>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"

namespace CharClient {

// The little-endian word at the record's offset; 0 when it lies outside the
// content arena.
inline uint32_t CharCliContentWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

}  // namespace CharClient
