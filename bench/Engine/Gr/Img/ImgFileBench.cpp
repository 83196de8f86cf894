// The image files and operations against what a user would otherwise pick,
// each pair in one run: PNG decoding through the decoding front against
// libpng; JPEG decoding against libjpeg-turbo; GIF LZW writing and reading
// against giflib; bicubic halving against stb_image_resize; and the DXT5
// blend that keeps the destination's alpha, SSE2 (Vl) against plain (Peer).

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgScale.h"
#include "Engine/Gr/Img/ImgTestCard.h"

namespace {

// Times engine image code and a peer on the same 512 by 512 test card, with a bool template
// argument picking the side. Pixels converts the card to the format a benchmark needs, and Write
// turns those pixels into file bytes with the engine's own writer, so both decoders of a pair read
// files made the same way. DecodeFront is the engine's side of the three decode benchmarks. Inputs
// sit in function statics, which keeps their making out of the timed loops and spares it when the
// library calls a benchmark again with more iterations.
constexpr uint32_t SIDE = 512;

// Each path that needs the image code started calls this itself, so a run filtered down to one
// benchmark still works; the flag makes later calls do nothing.
void Start() {
    static bool started = false;
    if (!started) {
        ImgStartup();
        started = true;
    }
}

// Built on the first call and then shared by const reference: 262,144 pixels of 32 bits, 1 MiB.
const std::vector<uint32_t>& Card() {
    static std::vector<uint32_t> card = [] {
        std::vector<uint32_t> c(SIDE * SIDE);
        ImgMakeTestCard(c.data(), SIDE, SIDE);
        return c;
    }();
    return card;
}

// The buffer is sized by format rather than by pixel count, because block formats have no whole
// number of bytes per pixel row: DXT5 takes 16 bytes per 4x4 block, 262,144 bytes here.
std::vector<uint8_t> Pixels(uint32_t format) {
    const auto& card = Card();
    std::vector<uint8_t> out(ImgCalcFormatLevelSize(format, {SIDE, SIDE}, 0));
    uint8_t* d[1] = {out.data()};
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(card.data())};
    ImgBltImage(d, format, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
    return out;
}

std::vector<uint8_t> Write(const char* extension, uint32_t format) {
    Start();
    const std::vector<uint8_t> level = Pixels(format);
    const uint8_t* levels[1] = {level.data()};
    TArray<uint8_t> out;
    ImgFileFindWriter(extension)->write(levels, format, SIDE, SIDE, 1, &out, TARGET_PLATFORM_WIN32, 0);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The whole file through the decoding front into a fresh image.
void DecodeFront(const std::vector<uint8_t>& file) {
    ImgDecoder d;
    d.in = file.data();
    // Available input equals the file size, so the decoder has the whole file from its first call
    // and is never fed in pieces.
    d.inAvail = static_cast<uint32_t>(file.size());
    d.fileSize = static_cast<uint32_t>(file.size());
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    ImgBits bits = nullptr;
    uint32_t r;
    // The header result is a pause: format and size are known by then, so the image can be
    // allocated and handed over through d.bits before the next call goes on. That allocation falls
    // inside the timed loop, while the peers reuse one output buffer.
    while ((r = ImgDecode(&d)) == IMG_DECODE_HEADER) {
        bits = ImgMemAlloc(d.format, {d.width, d.height}, 1, 0);
        d.bits = bits;
    }
    // A decode that stops early would otherwise show up as a very fast one.
    if (r != IMG_DECODE_DONE)
        std::abort();
    benchmark::DoNotOptimize(bits[0]);
    // The decoder still holds the pointer to the image, so it is released first; the image was
    // allocated here and is freed here.
    ImgDecodeFree(&d);
    ImgMemFree(bits);
}

// --- PNG ----------------------------------------------------------------------------

template <bool Own>
void PngDecodeBench(benchmark::State& state) {
    static const std::vector<uint8_t> file = Write("png", GR_FORMAT_ARGB_8888);
    std::vector<uint8_t> out(SIDE * SIDE * 4);
    for (auto _ : state) {
        if (Own) {
            DecodeFront(file);
        } else {
            png_image image;
            // libpng's simplified interface wants the struct zeroed and its version set before the
            // first call. The output format is set after the header is read, since that call fills
            // the field with the file's own format.
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, file.data(), file.size());
            image.format = PNG_FORMAT_BGRA;
            // A row stride of 0 means tightly packed rows. This call also frees what the begin
            // call allocated, so no separate cleanup follows.
            png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counts decoded pixels, 1,048,576 bytes an iteration, not the size of the compressed file.
    state.SetBytesProcessed(static_cast<int64_t>(SIDE * SIDE * 4) * state.iterations());
}

// --- JPEG -----------------------------------------------------------------------------

template <bool Own>
void JpegDecodeBench(benchmark::State& state) {
    static const std::vector<uint8_t> file = Write("jpg", GR_FORMAT_XRGB_8888);
    std::vector<uint8_t> out(SIDE * SIDE * 4);
    for (auto _ : state) {
        if (Own) {
            DecodeFront(file);
            continue;
        }
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // The error handler has to be in place before the create call, which may already report
        // through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        // Reading the header sets default output parameters, so the colour space must be chosen
        // after it and before decompression starts.
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGRX;  // the same pixels as ours
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out.data() + size_t{cinfo.output_scanline} * SIDE * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(SIDE * SIDE * 4) * state.iterations());
}

// --- GIF --------------------------------------------------------------------------------

struct GifMemory {
    std::vector<uint8_t> bytes;
    // Read position, used by GifRead alone; it never passes the end of bytes because each read is
    // clamped to what is left.
    size_t at = 0;
};

// Hands giflib the next bytes and returns how many there were: asked for 100 with 30 left, it
// copies 30 and returns 30, which giflib sees as a short read.
int GifRead(GifFileType* gif, GifByteType* out, int count) {
    auto* m = static_cast<GifMemory*>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(count), m->bytes.size() - m->at);
    std::memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return static_cast<int>(n);
}

// giflib compares the result with the count it asked for, so the full count reports success.
int GifWrite(GifFileType* gif, const GifByteType* in, int count) {
    auto* m = static_cast<GifMemory*>(gif->UserData);
    m->bytes.insert(m->bytes.end(), in, in + count);
    return count;
}

// giflib given the same 3-3-2 indices and table as our writer makes.
void PeerGifWrite(const std::vector<uint8_t>& rgb, GifMemory* memory) {
    std::vector<uint8_t> indices(SIDE * SIDE);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = rgb.data() + 3 * i;
        // Bytes lie blue, green, red, and adding 127 before the division rounds to the nearest
        // level. Red 200, green 100, blue 50 give levels 5, 3 and 1, so the index is 160 + 12 + 1
        // = 173.
        indices[i] = static_cast<uint8_t>((p[2] * 7u + 127) / 255 << 5 | (p[1] * 7u + 127) / 255 << 2 |
                                          (p[0] * 3u + 127) / 255);
    }
    GifColorType colours[256];
    // The inverse of the index packing: entry 173 unpacks to levels 5, 3 and 1, giving red 182,
    // green 109 and blue 85. Top levels 7, 7 and 3 come back as 255.
    for (unsigned i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>((i >> 5) * 255 / 7), static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                      static_cast<GifByteType>((i & 3) * 85)};
    int error = 0;
    GifFileType* gif = EGifOpen(memory, GifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, SIDE, SIDE, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, SIDE, SIDE, false, nullptr);
    for (uint32_t y = 0; y < SIDE; ++y)
        EGifPutLine(gif, indices.data() + size_t{y} * SIDE, SIDE);
    // Closing still writes the trailer through GifWrite, so memory must outlive this call. giflib
    // copied the colour map, hence our own is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

template <bool Own>
void GifWriteBench(benchmark::State& state) {
    Start();
    static const std::vector<uint8_t> rgb = Pixels(GR_FORMAT_RGB_888);
    size_t bytes = 0;
    for (auto _ : state) {
        if (Own) {
            const uint8_t* levels[1] = {rgb.data()};
            TArray<uint8_t> out;
            ImgGifWrite(levels, GR_FORMAT_RGB_888, SIDE, SIDE, 1, &out, TARGET_PLATFORM_WIN32, 0);
            bytes = out.Count();
        } else {
            GifMemory memory;
            PeerGifWrite(rgb, &memory);
            bytes = memory.bytes.size();
        }
    }
    // Size from the last iteration, shown so that a speed difference can be weighed against a
    // difference in compression.
    state.counters["fileBytes"] = static_cast<double>(bytes);
    // One byte per pixel, the size of the index data that LZW works on, not of the 24-bit source.
    state.SetBytesProcessed(static_cast<int64_t>(SIDE * SIDE) * state.iterations());
}

template <bool Own>
void GifReadBench(benchmark::State& state) {
    static const std::vector<uint8_t> file = Write("gif", GR_FORMAT_RGB_888);
    std::vector<uint8_t> rgb(SIDE * SIDE * 3);
    for (auto _ : state) {
        if (Own) {
            DecodeFront(file);
            continue;
        }
        // Copies the file and starts at position 0 each time, since reading uses the position up.
        GifMemory memory{file};
        int error = 0;
        GifFileType* gif = DGifOpen(&memory, GifRead, &error);
        DGifSlurp(gif);
        const SavedImage& image = gif->SavedImages[0];
        const GifColorType* colours = gif->SColorMap->Colors;
        // DGifSlurp leaves one index per pixel; looking each up and storing blue first yields
        // 24-bit pixels in the order PeerGifWrite reads.
        for (size_t i = 0; i < rgb.size() / 3; ++i) {
            const GifColorType& c = colours[image.RasterBits[i]];
            rgb[3 * i] = c.Blue;
            rgb[3 * i + 1] = c.Green;
            rgb[3 * i + 2] = c.Red;
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(SIDE * SIDE) * state.iterations());
}

// --- Bicubic halving -------------------------------------------------------------------

template <bool Own>
void BicubicHalfBench(benchmark::State& state) {
    Start();
    const auto& card = Card();
    std::vector<uint32_t> out((SIDE / 2) * (SIDE / 2));
    const auto* in = reinterpret_cast<const uint8_t*>(card.data());
    auto* dest = reinterpret_cast<uint8_t*>(out.data());
    for (auto _ : state) {
        // The peer gets tight strides, four channels with alpha in byte 3, wrapping edges, a
        // Catmull-Rom filter and linear colour, so no sRGB conversion is added to its work.
        if (Own)
            ImgScaleBicubic(dest, {SIDE / 2, SIDE / 2}, in, {SIDE, SIDE}, 0.5f);
        else
            stbir_resize_uint8_generic(in, SIDE, SIDE, 0, dest, SIDE / 2, SIDE / 2, 0, 4, 3, 0, STBIR_EDGE_WRAP,
                                       STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(dest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(out.size()) * state.iterations());
}

// --- DXT5 blend keeping the destination's alpha --------------------------------------

template <bool Sse2>
void Dxt5KeepAlphaBench(benchmark::State& state) {
    Start();
    static const std::vector<uint8_t> source = Pixels(GR_FORMAT_DXT5);
    static const std::vector<uint8_t> pristine = [] {
        // Reversing the whole pixel array turns the card by 180 degrees: the pixel at (0, 0) lands
        // at (511, 511).
        std::vector<uint32_t> flipped(Card().rbegin(), Card().rend());
        std::vector<uint8_t> out(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {SIDE, SIDE}, 0));
        uint8_t* d[1] = {out.data()};
        const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(flipped.data())};
        ImgBltImage(d, GR_FORMAT_DXT5, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
        return out;
    }();
    std::vector<uint8_t> dest(pristine.size());
    const ImgBltProc blend = ImgBltGetDxt5KeepAlphaBlend(Sse2);
    const uint32_t pitch = ImgCalcPitch(GR_FORMAT_DXT5, SIDE, 0);
    for (auto _ : state) {
        // The blend overwrites its destination, so without this copy each iteration would blend
        // onto the last one's result. Both sides pay for the copy.
        std::memcpy(dest.data(), pristine.data(), dest.size());
        blend(dest.data(), pitch, source.data(), pitch, {SIDE, SIDE});
        benchmark::DoNotOptimize(dest.data());
    }
    // Items are 4x4 blocks, 128 * 128 = 16,384 an iteration.
    state.SetItemsProcessed(static_cast<int64_t>(SIDE / 4) * (SIDE / 4) * state.iterations());
}

}  // namespace

BENCHMARK(PngDecodeBench<true>)->Name("Img/PngDecode/Vl");
BENCHMARK(PngDecodeBench<false>)->Name("Img/PngDecode/Peer");
BENCHMARK(JpegDecodeBench<true>)->Name("Img/JpegDecode/Vl");
BENCHMARK(JpegDecodeBench<false>)->Name("Img/JpegDecode/Peer");
BENCHMARK(GifWriteBench<true>)->Name("Img/GifLzwWrite/Vl");
BENCHMARK(GifWriteBench<false>)->Name("Img/GifLzwWrite/Peer");
BENCHMARK(GifReadBench<true>)->Name("Img/GifLzwRead/Vl");
BENCHMARK(GifReadBench<false>)->Name("Img/GifLzwRead/Peer");
BENCHMARK(BicubicHalfBench<true>)->Name("Img/BicubicHalf/Vl");
BENCHMARK(BicubicHalfBench<false>)->Name("Img/BicubicHalf/Peer");
BENCHMARK(Dxt5KeepAlphaBench<true>)->Name("Img/Dxt5KeepAlphaBlendSse2/Vl");
BENCHMARK(Dxt5KeepAlphaBench<false>)->Name("Img/Dxt5KeepAlphaBlendSse2/Peer");
