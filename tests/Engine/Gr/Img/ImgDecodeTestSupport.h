/*
 * Plays the caller's side of the decoder's protocol for the tests. ImgDecodeBytes calls ImgDecode
 * in a loop and answers each code: it supplies more input, allocates the image once the header is
 * known, or counts progress, until some other code ends the loop. What the decoder reported and
 * the image itself come back in an ImgDecoded, which outlives the decoder and owns the memory.
 */
#pragma once
// Drives the decoding front over a file in pieces of a given size and keeps
// the image it allocates on HEADER.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgMem.h"

struct ImgDecoded {
    // Remains as it is if the loop guard runs out before the decoder finishes.
    uint32_t result = IMG_DECODE_NEED_DATA;
    std::string message;
    uint32_t type = IMG_TYPE_UNKNOWN;
    uint32_t format = 0;
    uint32_t width = 0, height = 0, depth = 0;
    uint32_t levels = 0;
    uint32_t flags = 0;
    unsigned progress = 0;
    // Owned by this object and released in the destructor. It stays null when decoding ends before
    // the header is reported, so check result before using Bits or Face.
    void* image = nullptr;

    ImgDecoded() = default;
    ImgDecoded(const ImgDecoded&) = delete;
    ImgDecoded& operator=(const ImgDecoded&) = delete;
    // The default member values are in place before the assignment runs, so the source is left
    // holding a null image.
    ImgDecoded(ImgDecoded&& o) noexcept { *this = std::move(o); }
    ImgDecoded& operator=(ImgDecoded&& o) noexcept {
        result = o.result;
        message = o.message;
        type = o.type;
        format = o.format;
        width = o.width;
        height = o.height;
        depth = o.depth;
        levels = o.levels;
        flags = o.flags;
        progress = o.progress;
        // Swapping gives this object's old image to the source, whose destructor frees it; copying
        // the pointer would free one image twice.
        std::swap(image, o.image);
        return *this;
    }
    ~ImgDecoded() { ImgMemFree(image); }

    ImgBits Bits() const { return static_cast<ImgBits>(image); }
    // Valid for cube maps alone, whose allocation starts with a table of faces; the other types go
    // through Bits.
    ImgBits Face(unsigned i) const { return static_cast<ImgBits*>(image)[i]; }
};

// piece 0: the whole file in one call. wantLevels is the decoder's levels;
// maxPixels its pixel bound (0: the default).
inline ImgDecoded ImgDecodeBytes(const std::vector<uint8_t>& file, size_t piece = 0, uint32_t wantLevels = 0,
                                 uint32_t platform = TARGET_PLATFORM_WIN32, uint64_t maxPixels = 0) {
    ImgDecoded out;
    ImgDecoder d;
    d.in = nullptr;
    d.inAvail = 0;
    d.fileSize = static_cast<uint32_t>(file.size());
    d.platform = platform;
    ImgDecodeInit(&d);
    // Set after ImgDecodeInit, as is the pixel bound, while the input, file size and platform are
    // set before it. Keep this order.
    d.levels = wantLevels;
    if (maxPixels)
        d.maxPixels = maxPixels;
    size_t given = 0;
    for (int guard = 0; guard < 10000000; ++guard) {
        const uint32_t r = ImgDecode(&d);
        if (r == IMG_DECODE_NEED_DATA) {
            // The decoder wants more than the file has, so a truncated file ends with the result
            // IMG_DECODE_NEED_DATA.
            if (given == file.size()) {
                out.result = r;
                break;
            }
            // The last piece is whatever remains: 10 bytes in pieces of 7 go in as 7 and 3.
            const size_t n = piece && piece < file.size() - given ? piece : file.size() - given;
            d.in = file.data() + given;
            d.inAvail = static_cast<uint32_t>(n);
            given += n;
            continue;
        }
        if (r == IMG_DECODE_HEADER) {
            out.type = d.type;
            out.format = d.format;
            out.width = d.width;
            out.height = d.height;
            out.depth = d.depth;
            if (d.type == IMG_TYPE_CUBE)
                out.image = ImgMemAllocCube(d.format, {d.width, d.height}, d.levels);
            else if (d.type == IMG_TYPE_VOLUME)
                out.image = ImgMemAllocVolume(d.format, {d.width, d.height, d.depth}, d.levels, 0);
            else
                out.image = ImgMemAllocEx(d.format, {d.width, d.height}, d.levels, 0, 1, true);
            // The decoder needs its destination before the next call, which may already write
            // pixels.
            d.bits = out.image;
            continue;
        }
        if (r == IMG_DECODE_PROGRESS) {
            ++out.progress;
            continue;
        }
        out.result = r;
        break;
    }
    out.levels = d.levels;
    out.flags = d.flags;
    // Copied into a string while the decoder is still alive, ahead of ImgDecodeFree.
    if (d.message)
        out.message = d.message;
    ImgDecodeFree(&d);
    return out;
}
