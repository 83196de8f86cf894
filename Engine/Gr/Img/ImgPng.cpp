// PNG files through libpng: 8-bit RGB and RGBA read, RGB and RGBA written.
// Reading goes through libpng's own interface rather than png_image, which
// converts every file to sRGB by its gamma chunk: textures are data, and
// their stored values are what the file means.

#include <png.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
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

// The file in memory, and the last error libpng reported on it.
struct PngSource {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t at;
    char message[128];
};

// A read struct and its info, freed together.
struct CPngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CPngRead() = default;
    ~CPngRead() { png_destroy_read_struct(&png, &info, nullptr); }
    CPngRead(const CPngRead&) = delete;
    CPngRead& operator=(const CPngRead&) = delete;
};

void PngReadBytes(png_structp png, png_bytep out, size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "file is truncated");
    std::memcpy(out, source->bytes + source->at, count);
    source->at += static_cast<uint32_t>(count);
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    StrCopy(source->message, message, sizeof source->message);
    png_longjmp(png, 1);
}

// What libpng only warns about (a damaged ancillary chunk) does not change
// the pixels.
void PngWarn(png_structp, png_const_charp) {}

struct PngTarget {
    uint32_t width;
    uint32_t height;
    unsigned bpp;  // 3 (RGB_888) or 4 (ARGB_8888, XRGB_8888)
    uint8_t* pixels;
};

// Level 0 in the target's layout, blue first. A colour key becomes an alpha
// channel (0 on the key colour, 255 elsewhere); an alpha channel that the
// target has no room for is laid over black. libpng errors longjmp back
// here: nothing in this frame needs destroying.
bool PngReadPixels(png_structp png, png_infop info, const PngTarget& target) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    if (png_get_image_width(png, info) != target.width || png_get_image_height(png, info) != target.height ||
        png_get_bit_depth(png, info) != 8 || (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGBA))
        png_error(png, "header differs from the recognised one");
    const bool key = colorType == PNG_COLOR_TYPE_RGB && png_get_valid(png, info, PNG_INFO_tRNS);
    const bool alpha = colorType == PNG_COLOR_TYPE_RGBA || key;
    if (key)
        png_set_tRNS_to_alpha(png);
    if (target.bpp == 4 && !alpha) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    } else if (target.bpp == 3 && alpha) {
        // Unity gammas on both sides keep the blend on the stored values.
        png_set_gamma_fixed(png, PNG_FP_1, PNG_FP_1);
        png_color_16 black = {};
        png_set_background_fixed(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    }
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t{target.width} * target.bpp;
    if (png_get_rowbytes(png, info) != stride)
        png_error(png, "unexpected row size");
    // The chunks after the image data are not read: a file that lacks only
    // its end chunk has every pixel.
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < target.height; ++y)
            png_read_row(png, target.pixels + y * stride, nullptr);
    return true;
}

}  // namespace

bool ImgPngRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                     uint32_t* levels) {
    if (!ReadHeader(bytes, size, format, width, height))
        return false;
    CPngImage png;
    if (!BeginRead(&png, bytes, size, *width, *height))
        return false;
    // An RGB file with a colour key needs an alpha channel to show the key.
    if (png.image.format & PNG_FORMAT_FLAG_ALPHA)
        *format = GR_FORMAT_ARGB_8888;
    *levels = 1;
    return true;
}

bool ImgPngDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                  uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERTMSG(format == GR_FORMAT_RGB_888 || format == GR_FORMAT_ARGB_8888 || format == GR_FORMAT_XRGB_8888,
              "(format == GR_FORMAT_RGB_888) || (format == GR_FORMAT_ARGB_8888) || (format == GR_FORMAT_XRGB_8888)");
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    PngSource source = {bytes, size, 0, "out of memory"};
    CPngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFail, PngWarn);
    read.info = read.png ? png_create_info_struct(read.png) : nullptr;
    if (!read.info)
        return false;
    png_set_read_fn(read.png, &source, PngReadBytes);
    const PngTarget target = {width, height, format == GR_FORMAT_RGB_888 ? 3u : 4u, levelBits[0]};
    DATA_CHECK(PngReadPixels(read.png, read.info, target), false, "PNG: %s", source.message);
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
