// JPEG files: read with stb_image's JPEG decoder, written with
// stb_image_write's encoder at quality 95. Both are compiled here alone,
// private to this file, allocating through the memory API.

#include <climits>
#include <utility>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

// A hostile header may ask the decoder for more than any accepted image
// needs: such a request fails the decode instead of ending the program.
constexpr size_t IMG_JPEG_MAX_ALLOC = size_t{IMG_DECODE_MAX_BYTES};

void* JpegAlloc(size_t bytes) {
    if (bytes > IMG_JPEG_MAX_ALLOC)
        return nullptr;
    return MEM_ALLOC(bytes ? bytes : 1, MemCategoryGetGrImg());
}

void* JpegRealloc(void* block, size_t bytes) {
    if (bytes > IMG_JPEG_MAX_ALLOC)
        return nullptr;
    return MEM_REALLOC(block, bytes ? bytes : 1, MemCategoryGetGrImg());
}

void JpegFree(void* block) {
    if (block)
        MEM_FREE(block);
}

}  // namespace

#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 65535
#define STBI_MALLOC(bytes) JpegAlloc(bytes)
#define STBI_REALLOC(block, bytes) JpegRealloc(block, bytes)
#define STBI_FREE(block) JpegFree(block)
#define STBI_ASSERT(x) ASSERT(x)
#define STB_IMAGE_IMPLEMENTATION

#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_MALLOC(bytes) JpegAlloc(bytes)
#define STBIW_REALLOC(block, bytes) JpegRealloc(block, bytes)
#define STBIW_FREE(block) JpegFree(block)
#define STBIW_ASSERT(x) ASSERT(x)
#define STB_IMAGE_WRITE_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

static_assert(STBI_MAX_DIMENSIONS == IMG_MAX_SIDE);

namespace {

constexpr int JPEG_QUALITY = 95;

bool IsFrameMarker(uint8_t m) { return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc; }

// The component count of the first frame header, walking the marker
// segments from the start marker; 0 when none comes before the first scan.
unsigned FrameComponents(const uint8_t* bytes, uint32_t size) {
    uint64_t at = 2;
    while (ImgFileHas(size, at, 2)) {
        if (bytes[at] != 0xff)
            return 0;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        if (marker == 0xda || marker == 0xd9 || !ImgFileHas(size, at + 2, 2))
            return 0;
        const uint32_t length = BytesLoadBe16(bytes + at + 2);
        if (IsFrameMarker(marker))
            return length >= 8 && ImgFileHas(size, at + 2, length) ? bytes[at + 9] : 0;
        if (length < 2)
            return 0;
        at += 2 + uint64_t{length};
    }
    return 0;
}

void AppendOut(void* context, void* data, int size) {
    auto* sink = static_cast<std::pair<TArray<uint8_t>*, bool>*>(context);
    if (sink->second && size > 0)
        sink->second = ImgFileAppend(sink->first, data, static_cast<uint64_t>(size));
}

}  // namespace

bool ImgJpegRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                      uint32_t* levels) {
    if (size < 4 || size > INT_MAX || bytes[0] != 0xff || bytes[1] != 0xd8)
        return false;
    const unsigned components = FrameComponents(bytes, size);
    if (components != 1 && components != 3)
        return false;
    int x, y, comp;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &x, &y, &comp) || x <= 0 || y <= 0)
        return false;
    *format = components == 3 ? GR_FORMAT_XRGB_8888 : GR_FORMAT_L_8;
    *width = static_cast<uint32_t>(x);
    *height = static_cast<uint32_t>(y);
    *levels = 1;
    return true;
}

bool ImgJpegDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERTMSG(format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_L_8,
              "format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_L_8");
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    DATA_CHECK(size <= INT_MAX, false, "Error decoding JPEG data!");
    const int channels = format == GR_FORMAT_L_8 ? 1 : 3;
    int x = 0, y = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &x, &y, &comp, channels);
    DATA_CHECK(pixels, false, "Error decoding JPEG data!");
    if (!DATA_CHECK_OK(static_cast<uint32_t>(x) == width && static_cast<uint32_t>(y) == height,
                       "Error decoding JPEG data! %ix%i, not %ux%u", x, y, width, height)) {
        stbi_image_free(pixels);
        return false;
    }
    const size_t count = size_t{width} * height;
    uint8_t* out = levelBits[0];
    if (channels == 1) {
        std::memcpy(out, pixels, count);
    } else {
        for (size_t i = 0; i < count; ++i, out += 4) {
            out[0] = pixels[3 * i + 2];
            out[1] = pixels[3 * i + 1];
            out[2] = pixels[3 * i];
            out[3] = 255;
        }
    }
    stbi_image_free(pixels);
    return true;
}

bool ImgJpegWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                  TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height))
        return false;
    if ((format != GR_FORMAT_XRGB_8888 && format != GR_FORMAT_RGB_888) || width > IMG_MAX_SIDE ||
        height > IMG_MAX_SIDE || uint64_t{width} * height * 3 > INT_MAX)
        return false;
    const size_t count = size_t{width} * height;
    auto* rgb = static_cast<uint8_t*>(MEM_ALLOC(count * 3, MemCategoryGetGrImg()));
    const unsigned step = format == GR_FORMAT_XRGB_8888 ? 4 : 3;
    const uint8_t* in = levels[0];
    for (size_t i = 0; i < count; ++i, in += step) {
        rgb[3 * i] = in[2];
        rgb[3 * i + 1] = in[1];
        rgb[3 * i + 2] = in[0];
    }
    const unsigned at = out->Count();
    std::pair<TArray<uint8_t>*, bool> sink(out, true);
    const bool written = stbi_write_jpg_to_func(AppendOut, &sink, static_cast<int>(width), static_cast<int>(height),
                                                3, rgb, JPEG_QUALITY) &&
                         sink.second;
    MEM_FREE(rgb);
    if (!written)
        out->SetCount(at);
    return written;
}
