#pragma once
// Helpers of the common image file readers and writers. Internal to the
// image library.

#include <cstdint>

#include "Core/Collections/Array.h"

// The largest file a writer makes: the largest the decoding front reads.
constexpr uint64_t IMG_FILE_MAX_BYTES = uint64_t{1} << 30;

// Appends bytes zero-filled to out; null (and out unchanged) when the file
// would pass IMG_FILE_MAX_BYTES.
uint8_t* ImgFileGrow(TArray<uint8_t>* out, uint64_t bytes);
// Appends a copy of bytes; false when too large.
bool ImgFileAppend(TArray<uint8_t>* out, const void* bytes, uint64_t count);

// Whether [offset, offset + count) lies inside size bytes (no overflow).
inline bool ImgFileHas(uint64_t size, uint64_t offset, uint64_t count) {
    return offset <= size && count <= size - offset;
}

// Shared by the writers: one level of packed pixels of the given format.
bool ImgFileIsSingleLevel(unsigned levelCount, uint32_t width, uint32_t height);
