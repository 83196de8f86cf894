// JPEG files: read with libjpeg-turbo, written with stb_image_write's
// encoder at quality 95 (compiled here alone, private to this file,
// allocating through the memory API).
//
// Reading went through stb_image first; fuzzing found its Huffman table
// set-up (v2.27) writing past its tables on crafted files, even in the
// header-only parse, so reading uses libjpeg-turbo behind the same
// recogniser rules.

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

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

void* WriterAlloc(size_t bytes) { return MEM_ALLOC(bytes ? bytes : 1, MemCategoryGetGrImg()); }
void* WriterRealloc(void* block, size_t bytes) { return MEM_REALLOC(block, bytes ? bytes : 1, MemCategoryGetGrImg()); }
void WriterFree(void* block) {
    if (block)
        MEM_FREE(block);
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_MALLOC(bytes) WriterAlloc(bytes)
#define STBIW_REALLOC(block, bytes) WriterRealloc(block, bytes)
#define STBIW_FREE(block) WriterFree(block)
#define STBIW_ASSERT(x) ASSERT(x)
#define STB_IMAGE_WRITE_IMPLEMENTATION

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

constexpr int JPEG_QUALITY = 95;

struct JpegFrame {
    uint32_t width, height;
    unsigned components;
};

// The frame types libjpeg-turbo decodes: baseline, extended and progressive
// Huffman, extended and progressive arithmetic.
bool IsReadableFrame(uint8_t m) { return m == 0xc0 || m == 0xc1 || m == 0xc2 || m == 0xc9 || m == 0xca; }
bool IsFrameMarker(uint8_t m) { return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc; }

// The first frame header, walking the marker segments from the start
// marker; false when none comes before the first scan or it is not a
// readable 8-bit frame.
bool FindFrame(const uint8_t* bytes, uint32_t size, JpegFrame* frame) {
    if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return false;
    uint64_t at = 2;
    while (ImgFileHas(size, at, 2)) {
        if (bytes[at] != 0xff)
            return false;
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
            return false;
        const uint32_t length = BytesLoadBe16(bytes + at + 2);
        if (length < 2 || !ImgFileHas(size, at + 2, length))
            return false;
        if (IsFrameMarker(marker)) {
            const uint8_t* f = bytes + at + 4;
            if (!IsReadableFrame(marker) || length < 8 || f[0] != 8)
                return false;
            *frame = {BytesLoadBe16(f + 3), BytesLoadBe16(f + 1), f[5]};
            return frame->width && frame->height && length >= 8 + 3u * frame->components;
        }
        at += 2 + uint64_t{length};
    }
    return false;
}

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the call that set it up. The frames between hold nothing
// with a destructor.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool dataCut;    // a scan needed bits past its data
    bool fileEnded;  // the file ended before its end marker
};

void ErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings about damaged data (restart markers out of place, extra bytes)
// leave the decode going, as the library means them to. Data that end before
// the image does are noted: the library would fill the rest with grey and
// answer as if the file were whole.
void NoteMessage(j_common_ptr cinfo, int level) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER)
        error->dataCut = true;
    else if (code == JWRN_JPEG_EOF)
        error->fileEnded = true;
    else
        return;
    if (!error->message[0])
        (*cinfo->err->format_message)(cinfo, error->message);
}

// Whether data were missing from the image: a Huffman scan that needed bits
// past its data, or a file that ended before its end marker where more
// scans (progressive) or an arithmetic-coded scan, which pads silently,
// could have followed. A single Huffman scan whose file lacks only its end
// marker has every row.
bool WasCut(const jpeg_decompress_struct& cinfo, const JpegError& error) {
    return error.dataCut || (error.fileEnded && (cinfo.progressive_mode || cinfo.arith_code));
}

void SetUp(jpeg_decompress_struct* cinfo, JpegError* error) {
    cinfo->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = ErrorExit;
    error->manager.emit_message = NoteMessage;
    error->message[0] = 0;
    error->dataCut = false;
    error->fileEnded = false;
}

// What libjpeg may hold for an image of these sides: a progressive frame
// keeps every coefficient (64 of 2 bytes per block and component), plus
// room for its tables and row buffers. A header can claim any frame, so the
// library is held to what the checked sides need, not to what it asks for.
long MemoryLimit(uint32_t width, uint32_t height, unsigned components) {
    const uint64_t blocks = uint64_t{(width + 7) / 8} * ((height + 7) / 8);
    return static_cast<long>(blocks * components * 64 * 2 + (uint64_t{width} * 64 + (uint64_t{8} << 20)));
}

// libjpeg's own header parse agrees with the frame.
bool HeaderAgrees(const uint8_t* bytes, uint32_t size, const JpegFrame& frame) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    SetUp(&cinfo, &error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    const bool agrees = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.image_width == frame.width &&
                        cinfo.image_height == frame.height &&
                        static_cast<unsigned>(cinfo.num_components) == frame.components;
    jpeg_destroy_decompress(&cinfo);
    return agrees;
}

// The whole image into level 0: B, G, R, 255 per pixel, or grey bytes.
bool Decompress(const uint8_t* bytes, uint32_t size, uint32_t width, uint32_t height, bool grey, uint8_t* out,
                JpegError* error) {
    jpeg_decompress_struct cinfo;
    SetUp(&cinfo, error);
    if (setjmp(error->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MemoryLimit(width, height, grey ? 1 : 3);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const unsigned bpp = grey ? 1 : 4;
    bool fits = cinfo.output_width == width && cinfo.output_height == height &&
                static_cast<unsigned>(cinfo.output_components) == bpp;
    if (!fits)
        std::snprintf(error->message, sizeof error->message, "%ux%u of %i components, not %ux%u", cinfo.output_width,
                      cinfo.output_height, cinfo.output_components, width, height);
    // A cut file fails at once: a progressive one has read all its data by
    // now, and the rows after a cut are the library's grey.
    while (fits && !WasCut(cinfo, *error) && cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + size_t{cinfo.output_scanline} * width * bpp;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    const bool whole = fits && !WasCut(cinfo, *error);
    if (whole)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return whole;
}

void AppendOut(void* context, void* data, int size) {
    auto* sink = static_cast<std::pair<TArray<uint8_t>*, bool>*>(context);
    if (sink->second && size > 0)
        sink->second = ImgFileAppend(sink->first, data, static_cast<uint64_t>(size));
}

}  // namespace

bool ImgJpegRecognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                      uint32_t* levels) {
    JpegFrame frame;
    if (!FindFrame(bytes, size, &frame) || (frame.components != 1 && frame.components != 3))
        return false;
    if (!HeaderAgrees(bytes, size, frame))
        return false;
    *format = frame.components == 3 ? GR_FORMAT_XRGB_8888 : GR_FORMAT_L_8;
    *width = frame.width;
    *height = frame.height;
    *levels = 1;
    return true;
}

bool ImgJpegDecode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t levels, uint32_t platform, uint8_t* const* levelBits) {
    ASSERTMSG(format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_L_8,
              "format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_L_8");
    ASSERT(levels == 1);
    ASSERT(platform == TARGET_PLATFORM_WIN32);
    JpegError error;
    const bool decoded = Decompress(bytes, size, width, height, format == GR_FORMAT_L_8, levelBits[0], &error);
    DATA_CHECK(decoded, false, "Error decoding JPEG data! %s", error.message);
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
