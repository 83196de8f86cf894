// PNG files through libpng's simplified (png_image) interface: 8-bit RGB and
// RGBA read, RGB and RGBA written.

#include <png.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
// Signature, then the IHDR chunk: length, type, 13 bytes of fields, CRC.
constexpr uint32_t PNG_HEADER_BYTES = 8 + 8 + 13 + 4;

// A png_image that frees what libpng still holds.
struct CPngImage {
    png_image image;
    CPngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~CPngImage() { png_image_free(&image); }
    CPngImage(const CPngImage&) = delete;
    CPngImage& operator=(const CPngImage&) = delete;
};

// The header must be the first chunk; libpng's own reading of it must agree.
bool ReadHeader(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height) {
    if (size < PNG_HEADER_BYTES || std::memcmp(bytes, PNG_SIGNATURE, 8) != 0)
        return false;
    if (BytesLoadBe32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t depth = bytes[24], colorType = bytes[25];
    if (depth != 8 || (colorType != 2 && colorType != 6))
        return false;
    *format = colorType == 2 ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888;
    *width = BytesLoadBe32(bytes + 16);
    *height = BytesLoadBe32(bytes + 20);
    return true;
}

bool BeginRead(CPngImage* png, const uint8_t* bytes, uint32_t size, uint32_t width, uint32_t height) {
    if (!png_image_begin_read_from_memory(&png->image, bytes, size))
        return false;
    return png->image.width == width && png->image.height == height;
}

}  // namespace

bool ImgPngRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    if (!ReadHeader(bytes, size, format, width, height))
        return false;
    CPngImage png;
    if (!BeginRead(&png, bytes, size, *width, *height))
        return false;
    *levels = 1;
    return true;
}

bool ImgPngDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERTMSG(format == GR_FORMAT_RGB_888 || format == GR_FORMAT_ARGB_8888 || format == GR_FORMAT_XRGB_8888,
              "(format == GR_FORMAT_RGB_888) || (format == GR_FORMAT_ARGB_8888) || (format == GR_FORMAT_XRGB_8888)");
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    CPngImage png;
    DATA_CHECK(BeginRead(&png, bytes, size, width, height), false, "PNG: header unreadable: %s", png.image.message);
    const unsigned bpp = format == GR_FORMAT_RGB_888 ? 3 : 4;
    png.image.format = bpp == 3 ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
    // An alpha channel (or transparent colour) dropped from RGB output is
    // laid over black, not over whatever the image held.
    const png_color black = {0, 0, 0};
    const bool read = png_image_finish_read(&png.image, &black, levelBits[0],
                                            static_cast<png_int_32>(width * bpp), nullptr);
    DATA_CHECK(read, false, "PNG: %s", png.image.message);
    return true;
}

bool ImgPngWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, unsigned levelCount,
                 TArray<uint8_t>* out, uint32_t platform, uint32_t) {
    if (platform != TARGET_PLATFORM_WIN32 || !ImgFileIsSingleLevel(levelCount, width, height))
        return false;
    if (format != GR_FORMAT_ARGB_8888 && format != GR_FORMAT_XRGB_8888 && format != GR_FORMAT_RGB_888)
        return false;
    // XRGB's fourth byte is not alpha: the file is always RGB.
    ImgBits rgb = nullptr;
    const uint8_t* pixels = levels[0];
    if (format == GR_FORMAT_XRGB_8888) {
        rgb = ImgMemAlloc(GR_FORMAT_RGB_888, {width, height}, 1, 0);
        const uint8_t* source[1] = {levels[0]};
        ImgBltImage(rgb, GR_FORMAT_RGB_888, nullptr, source, GR_FORMAT_XRGB_8888, nullptr, {width, height}, 1, 0,
                    nullptr);
        pixels = rgb[0];
    }
    CPngImage png;
    png.image.width = width;
    png.image.height = height;
    png.image.format = format == GR_FORMAT_ARGB_8888 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const png_int_32 stride = static_cast<png_int_32>(width * (format == GR_FORMAT_ARGB_8888 ? 4 : 3));
    const unsigned at = out->Count();
    png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(png.image);
    uint8_t* file = ImgFileGrow(out, bytes);
    bool written = file && png_image_write_to_memory(&png.image, file, &bytes, 0, pixels, stride, nullptr);
    out->SetCount(written ? at + static_cast<unsigned>(bytes) : at);
    ImgMemFree(rgb);
    return written;
}
