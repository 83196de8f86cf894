#pragma once
// Drives the decoding front over fuzz input: the first byte picks the piece
// size, the rest is the file. Any result is fine; a crash, a leak or a write
// outside the image is not.

#include <cstddef>
#include <cstdint>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDecode.h"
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

inline void ImgFuzzStart() {
    static bool started = false;
    if (!started) {
        ImgStartup();
        started = true;
    }
}
