#pragma once
// Drives the decoding front over fuzz input: the first byte picks the piece
// size, the rest is the file. Any result is fine; a crash, a leak or a write
// outside the image is not.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgDecodeInt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

inline void ImgFuzzDecode(const uint8_t* data, size_t size, size_t piece) {
    if (!size || size > (1u << 24))
        return;
    ImgDecoder d;
    d.in = nullptr;
    d.inAvail = 0;
    d.fileSize = static_cast<uint32_t>(size);
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    void* image = nullptr;
    size_t given = 0;
    for (int step = 0; step < 1 << 22; ++step) {
        const uint32_t r = ImgDecode(&d);
        if (r == IMG_DECODE_NEED_DATA) {
            if (given == size)
                break;
            const size_t n = piece && piece < size - given ? piece : size - given;
            d.in = data + given;
            d.inAvail = static_cast<uint32_t>(n);
            given += n;
        } else if (r == IMG_DECODE_HEADER) {
            if (d.type == IMG_TYPE_CUBE)
                image = ImgMemAllocCube(d.format, {d.width, d.height}, d.levels);
            else if (d.type == IMG_TYPE_VOLUME)
                image = ImgMemAllocVolume(d.format, {d.width, d.height, d.depth}, d.levels, 0);
            else
                image = ImgMemAlloc(d.format, {d.width, d.height}, d.levels, 0);
            d.bits = image;
        } else if (r != IMG_DECODE_PROGRESS) {
            break;
        }
    }
    ImgDecodeFree(&d);
    ImgMemFree(image);
}

// One common-format reader pair over the bytes, as the decoding front uses
// it: recognise, check the size, allocate, decode. front (optional) is laid
// over the input's first bytes, so that magic numbers and length fields the
// fuzzer would rarely guess hold.
inline void ImgFuzzReader(const ImgFileReader& reader, const uint8_t* data, size_t size, const uint8_t* front,
                          size_t frontBytes) {
    if (!size || size > (1u << 24))
        return;
    uint8_t* file = static_cast<uint8_t*>(ImgDecodeAlloc(size));
    std::memcpy(file, data, size);
    if (frontBytes)
        std::memcpy(file, front, frontBytes < size ? frontBytes : size);
    uint32_t format = GR_FORMATS, width = 0, height = 0, levels = 0;
    const uint32_t bytes = static_cast<uint32_t>(size);
    ImgDecoder bound;
    ImgDecodeInit(&bound);
    if (reader.recognise(file, bytes, &format, &width, &height, &levels) &&
        !ImgDecodeCheckSize(&bound, format, width, height, 1, 1)) {
        ImgBits image = ImgMemAlloc(format, {width, height}, levels, 0);
        reader.decode(file, bytes, format, width, height, levels, TARGET_PLATFORM_WIN32, image);
        ImgMemFree(image);
    }
    ImgDecodeRelease(file);
}

inline void ImgFuzzStart() {
    static bool started = false;
    if (!started) {
        ImgStartup();
        started = true;
    }
}
