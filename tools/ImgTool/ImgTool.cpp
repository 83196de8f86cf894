// vl-img: the image library by eye and by number.
//   vl-img sheet out.png   the generated test card through every block
//                          format, ours beside stb_dxt and libsquish where
//                          they have the format, RMSE printed, one PNG;
//   vl-img ttex-demo       the card as TTEX DXT5 with mips and as DDS,
//                          each decoded one byte per call and whole, PSNR
//                          printed;
//   vl-img convert IN OUT [--format F] [--mips] [--flip x|y|xy]
//                          [--adjust b,c,h,s,l]
//                          any image file the library reads to the file
//                          type of OUT's extension, optionally with a full
//                          mip chain, flipped, colour-adjusted (brightness,
//                          contrast, hue in radians, saturation, lightness)
//                          and converted to the pixel format F ("DXT5",
//                          "ARGB_8888"); without F a format the writer takes
//                          is chosen.

#include <png.h>
#include <squish.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgTestCard.h"

namespace {

// Has to stay a multiple of 4, because PeerRoundTrip walks the image in whole 4x4 blocks without
// handling a partial one at the edge.
constexpr uint32_t SIDE = 256;
using Image = std::vector<uint32_t>;  // ARGB, SIDE x SIDE

Image Card() {
    Image card(SIDE * SIDE);
    ImgMakeTestCard(card.data(), SIDE, SIDE);
    return card;
}

// Through a block format and back with the library's blits.
Image RoundTrip(const Image& source, uint32_t format) {
    // The blits take an array of level pointers for each side. Only level 0 is used here, so each
    // array has one entry and the level count passed is 1.
    std::vector<uint8_t> blocks(ImgCalcFormatLevelSize(format, {SIDE, SIDE}, 0));
    uint8_t* b[1] = {blocks.data()};
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(source.data())};
    ImgBltImage(b, format, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
    Image out(SIDE * SIDE);
    uint8_t* o[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* bb[1] = {blocks.data()};
    ImgBltImage(o, GR_FORMAT_ARGB_8888, nullptr, bb, format, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
    return out;
}

// A peer codec over the image: kind 1 DXT1, 5 DXT5 (stb or squish), 0 none.
Image PeerRoundTrip(const Image& source, int kind, bool stb) {
    // Both peers are decoded by squish, as stb_dxt only compresses. A difference between their
    // figures therefore comes from the encoders alone.
    Image out(SIDE * SIDE);
    for (uint32_t by = 0; by < SIDE; by += 4) {
        for (uint32_t bx = 0; bx < SIDE; bx += 4) {
            // Sixteen bytes hold a block of either kind; a DXT1 block fills just the first eight.
            uint8_t rgba[64], block[16];
            for (unsigned t = 0; t < 16; ++t) {
                // Texel t sits at row t / 4 and column t % 4 of the block, so t = 6 is row 1,
                // column 2. The peers want bytes in R, G, B, A order, hence the shifts out of the
                // ARGB word.
                const uint32_t p = source[(by + t / 4) * SIDE + bx + t % 4];
                rgba[4 * t] = static_cast<uint8_t>(p >> 16);
                rgba[4 * t + 1] = static_cast<uint8_t>(p >> 8);
                rgba[4 * t + 2] = static_cast<uint8_t>(p);
                rgba[4 * t + 3] = static_cast<uint8_t>(p >> 24);
            }
            const int flags = kind == 1 ? squish::kDxt1 : squish::kDxt5;
            if (stb)
                stb_compress_dxt_block(block, rgba, kind == 5, STB_DXT_HIGHQUAL);
            else
                squish::Compress(rgba, block, flags | squish::kColourClusterFit);
            // Decodes over the input texels, which are no longer needed once the block is made.
            // The flags must name the same format as the compression did, or the block would be
            // read with the wrong layout.
            squish::Decompress(rgba, block, flags);
            for (unsigned t = 0; t < 16; ++t)
                out[(by + t / 4) * SIDE + bx + t % 4] = static_cast<uint32_t>(rgba[4 * t + 3]) << 24 |
                                                        static_cast<uint32_t>(rgba[4 * t]) << 16 |
                                                        static_cast<uint32_t>(rgba[4 * t + 1]) << 8 | rgba[4 * t + 2];
        }
    }
    return out;
}

// Over the channels of the mask (bit c: byte c, blue first).
double Rmse(const Image& a, const Image& b, unsigned mask) {
    // Squared differences are pooled over all chosen channels and divided by pixels times
    // channels, so one bad channel is diluted by the good ones. The mask needs at least one of its
    // low four bits set and both images must have the same size.
    double sum = 0;
    unsigned channels = 0;
    for (unsigned c = 0; c < 4; ++c) {
        if (!(mask & (1u << c)))
            continue;
        ++channels;
        for (size_t i = 0; i < a.size(); ++i) {
            // The cast makes the subtraction happen in double. In unsigned arithmetic 3 - 5 would
            // wrap to a huge value instead of giving -2.
            const double d = static_cast<double>((a[i] >> (8 * c)) & 0xff) - ((b[i] >> (8 * c)) & 0xff);
            sum += d * d;
        }
    }
    return std::sqrt(sum / (a.size() * channels));
}

// The type of the third argument picks the overload: an unsigned is taken as a channel mask, a
// bool as the choice between all four channels and colour alone.
double Rmse(const Image& a, const Image& b, bool alpha) { return Rmse(a, b, alpha ? 0xfu : 0x7u); }

// Identical images have an RMSE of 0 and get infinity rather than a division by zero. An RMSE of
// 2.55 gives 20 * log10(100) = 40 dB.
double Psnr(double rmse) { return rmse > 0 ? 20 * std::log10(255.0 / rmse) : INFINITY; }

bool WritePng(const char* path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back to this point, where
    // setjmp then returns nonzero. The branch releases the PNG structures and the file before
    // reporting the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(width * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t{y} * width + x];
            // PNG wants the bytes as R, G, B, A whatever the byte order of the machine, so each
            // one is shifted out of the ARGB word.
            row[4 * x] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p);
            row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a full disk can show up here first and
    // counts as a failed write.
    return std::fclose(file) == 0;
}

// Alpha shown over a checkerboard so that it can be seen.
uint32_t OverChecker(uint32_t p, uint32_t x, uint32_t y) {
    // Squares of 8 by 8 pixels alternate between two greys, so that transparency is told apart
    // from a flat grey in the image.
    const uint32_t bg = ((x / 8 + y / 8) & 1) ? 0xc0 : 0x80;
    const uint32_t a = p >> 24;
    uint32_t out = 0xff000000u;
    // Each colour channel is weighted by alpha against the grey. With alpha 128, a channel of 255
    // over 0x80 gives (255 * 128 + 128 * 127) / 255 = 191. The division binds before the shift, so
    // the result is a whole byte when it moves into place.
    for (unsigned c = 0; c < 24; c += 8)
        out |= (((p >> c) & 0xff) * a + bg * (255 - a)) / 255 << c;
    return out;
}

int Sheet(const char* path) {
    const Image card = Card();
    struct Row {
        uint32_t format;
        int peer;  // 1 DXT1, 5 DXT5, 0 none
        bool alpha;
        // Differs from alpha where a format stores only some channels: 0x8 measures alpha alone
        // and 0x6 green and red. Counting channels that the format drops would swamp its real
        // coding error.
        unsigned channels;  // the channels the format keeps, for the RMSE
    };
    const Row rows[] = {{GR_FORMAT_DXT1, 1, false, 0x7}, {GR_FORMAT_DXT2, 0, true, 0xf}, {GR_FORMAT_DXT3, 0, true, 0xf},
                        {GR_FORMAT_DXT4, 0, true, 0xf},  {GR_FORMAT_DXT5, 5, true, 0xf}, {GR_FORMAT_DXTA, 0, true, 0x8},
                        {GR_FORMAT_DXTL, 0, false, 0x7}, {GR_FORMAT_DXTN, 0, false, 0x6}, {GR_FORMAT_3DC, 0, false, 0x6}};
    const unsigned columns = 4, count = sizeof rows / sizeof rows[0];
    // The dark grey fill stays visible in the two right-hand tiles of a row whose format has no
    // peer.
    std::vector<uint32_t> sheet(size_t{SIDE} * columns * SIDE * count, 0xff202020u);
    auto place = [&](const Image& image, unsigned column, unsigned row) {
        for (uint32_t y = 0; y < SIDE; ++y)
            for (uint32_t x = 0; x < SIDE; ++x)
                sheet[(size_t{row} * SIDE + y) * SIDE * columns + column * SIDE + x] = OverChecker(image[y * SIDE + x], x, y);
    };
    std::printf("%-6s %10s %10s %10s\n", "format", "ours", "stb_dxt", "libsquish");
    for (unsigned r = 0; r < count; ++r) {
        Image source = card;
        // For these formats the source is made opaque before encoding, so that the source and
        // decoded tiles are compared by colour and not by alpha that the format cannot carry.
        if (!rows[r].alpha)
            for (uint32_t& p : source)
                p |= 0xff000000u;
        const Image ours = RoundTrip(source, rows[r].format);
        place(source, 0, r);
        place(ours, 1, r);
        char name[16];
        const char16_t* wide = ImgFmtGetName(rows[r].format);
        unsigned n = 0;
        // Format names are UTF-16 while printf wants chars. The copy stops at 15 characters to
        // leave room for the terminator.
        for (; wide[n] && n < 15; ++n)
            name[n] = static_cast<char>(wide[n]);
        name[n] = 0;
        std::printf("%-6s %10.3f", name, Rmse(ours, source, rows[r].channels));
        if (rows[r].peer) {
            const Image stb = PeerRoundTrip(source, rows[r].peer, true);
            const Image squish = PeerRoundTrip(source, rows[r].peer, false);
            place(stb, 2, r);
            place(squish, 3, r);
            // The bool overload gives the same masks as the channels field for the rows that have
            // a peer: 0x7 for DXT1 and 0xf for DXT5.
            std::printf(" %10.3f %10.3f", Rmse(stb, source, rows[r].alpha), Rmse(squish, source, rows[r].alpha));
        } else {
            std::printf(" %10s %10s", "-", "-");
        }
        std::printf("\n");
    }
    std::printf("columns: source, ours, stb_dxt, libsquish; RMSE over the channels each format keeps\n");
    if (!WritePng(path, sheet, SIDE * columns, SIDE * count)) {
        std::fprintf(stderr, "vl-img: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// Decodes a file whole or one byte per call; the decoded image's level 0 as ARGB.
bool DecodeFile(const std::vector<uint8_t>& file, bool bytewise, Image* out, unsigned* levels) {
    // The decoder drives the exchange: it returns to ask for input or to announce the header, and
    // this loop answers and calls again until it is done or fails. Feeding single bytes makes it
    // stop and resume at every position in the file.
    ImgDecoder d;
    d.in = nullptr;
    d.inAvail = 0;
    d.fileSize = static_cast<uint32_t>(file.size());
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    size_t given = 0;
    ImgBits bits = nullptr;
    uint32_t r;
    while ((r = ImgDecode(&d)) != IMG_DECODE_DONE && r != IMG_DECODE_ERROR) {
        if (r == IMG_DECODE_NEED_DATA) {
            // The decoder wants more than the file holds. Leaving the loop with r still at
            // NEED_DATA makes ok false, so a truncated file counts as a failure.
            if (given == file.size())
                break;
            const size_t n = bytewise ? 1 : file.size() - given;
            d.in = file.data() + given;
            d.inAvail = static_cast<uint32_t>(n);
            given += n;
        } else if (r == IMG_DECODE_HEADER) {
            // Storage can be allocated only now, as the format and size come from the header. It
            // has to be handed over before the next ImgDecode call, which goes on to the pixels.
            bits = ImgMemAlloc(d.format, {d.width, d.height}, 0, 0);
            d.bits = bits;
        }
    }
    const bool ok = r == IMG_DECODE_DONE;
    if (!ok)
        std::fprintf(stderr, "vl-img: decode failed: %s\n", d.message ? d.message : "input ended");
    if (ok) {
        *levels = d.levels;
        // Only level 0 is converted, and the output is fixed at SIDE by SIDE, so the file must
        // hold an image of that size.
        out->assign(SIDE * SIDE, 0);
        uint8_t* o[1] = {reinterpret_cast<uint8_t*>(out->data())};
        const uint8_t* s[1] = {bits[0]};
        ImgBltImage(o, GR_FORMAT_ARGB_8888, nullptr, s, d.format, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
    }
    ImgDecodeFree(&d);
    ImgMemFree(bits);
    return ok;
}

int TtexDemo() {
    const Image card = Card();
    ImgBits image = ImgMemAlloc(GR_FORMAT_DXT5, {SIDE, SIDE}, 0, 0);
    const unsigned levels = ImgMemCountLevels(image);
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(card.data())};
    // Level 0 has to be filled before the mip call, which derives the smaller levels from it.
    ImgBltImage(image, GR_FORMAT_DXT5, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, {SIDE, SIDE}, 1, 0, nullptr);
    ImgMipGenerate(image, GR_FORMAT_DXT5, {SIDE, SIDE}, nullptr, 1, levels, false);
    // The size of the levels alone, printed beside the file size to show what the container adds.
    const size_t raw = ImgCalcChainSize(GR_FORMAT_DXT5, {SIDE, SIDE}, levels);
    int status = 0;
    for (const bool dds : {false, true}) {
        TArray<uint8_t> out;
        const bool written = dds ? ImgDdsWrite(image, GR_FORMAT_DXT5, SIDE, SIDE, levels, &out, TARGET_PLATFORM_WIN32, 0)
                                 : ImgTtexWrite(image, GR_FORMAT_DXT5, SIDE, SIDE, levels, &out, TARGET_PLATFORM_WIN32, 0);
        if (!written)
            return 1;
        const std::vector<uint8_t> file(out.begin(), out.end());
        std::printf("%s DXT5 %ux%u, %u levels: %zu bytes (levels %zu)\n", dds ? "DDS " : "TTEX", SIDE, SIDE, levels,
                    file.size(), raw);
        for (const bool bytewise : {false, true}) {
            Image decoded;
            unsigned decodedLevels = 0;
            if (!DecodeFile(file, bytewise, &decoded, &decodedLevels)) {
                // A failed decode is remembered but does not stop the demo, so the remaining
                // combinations of container and feeding are still tried.
                status = 1;
                continue;
            }
            // Compared with the original card, not with the encoded blocks, so the figure includes
            // the DXT5 loss. A difference between the two feedings of one file would come from how
            // the input was sliced.
            const double rmse = Rmse(decoded, card, true);
            std::printf("  %-22s levels %2u  RMSE %.3f  PSNR %.2f dB\n",
                        bytewise ? "one byte per call:" : "whole file:", decodedLevels, rmse, Psnr(rmse));
        }
    }
    ImgMemFree(image);
    return status;
}

// --- convert ---------------------------------------------------------------------

std::string FormatName(uint32_t format) {
    std::string name;
    // Spaces become underscores so that a name can be typed as one command-line word, and
    // ParseFormat accepts what is printed here.
    for (const char16_t* w = ImgFmtGetName(format); *w; ++w)
        name += static_cast<char>(*w == u' ' ? u'_' : *w);
    return name;
}

// "DXT5", "argb_8888", "ARGB 8888": GR_FORMATS when none matches.
uint32_t ParseFormat(const char* text) {
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        const std::string name = FormatName(f);
        // Equal lengths are required first, which rules out prefixes such as "DXT" and keeps
        // text[i] inside the argument.
        bool same = name.size() == std::strlen(text);
        for (size_t i = 0; same && i < name.size(); ++i) {
            // Only the typed text is folded: "argb 8888" becomes "ARGB_8888" before the
            // comparison. The cast to unsigned char is needed because toupper is undefined for
            // negative values.
            const char c = text[i] == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            same = c == name[i];
        }
        if (same)
            return f;
    }
    // One past the last format, used throughout the convert code to mean that no format was
    // chosen.
    return GR_FORMATS;
}

// An image of some levels, owned.
struct ConvImage {
    // Freed by the destructor, which is why copying is deleted: two owners would free the same
    // levels twice.
    ImgBits bits = nullptr;
    uint32_t format = GR_FORMATS;
    Coord2u dims = {0, 0};
    unsigned levels = 0;
    ConvImage() = default;
    ConvImage(const ConvImage&) = delete;
    ConvImage& operator=(const ConvImage&) = delete;
    ~ConvImage() { ImgMemFree(bits); }
    // Frees the levels held so far and takes over the other's. Nulling other.bits keeps its
    // destructor from freeing what now belongs here. The argument must be a different object, or
    // the levels would be freed before they are taken.
    void Take(ConvImage& other) {
        ImgMemFree(bits);
        bits = other.bits;
        format = other.format;
        dims = other.dims;
        levels = other.levels;
        other.bits = nullptr;
    }
};

bool Load(const char* path, ConvImage* image) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty, so one test covers both. The upper limit
    // is there because the decoder counts its input in 32 bits.
    if (file.empty() || file.size() > UINT32_MAX) {
        std::fprintf(stderr, "vl-img: cannot read %s\n", path);
        return false;
    }
    ImgDecoder d;
    d.in = file.data();
    d.inAvail = static_cast<uint32_t>(file.size());
    d.fileSize = static_cast<uint32_t>(file.size());
    d.platform = TARGET_PLATFORM_WIN32;
    ImgDecodeInit(&d);
    uint32_t r;
    // The whole file is handed over at the start, so a request for more data means that it ends
    // early and stops the loop too.
    while ((r = ImgDecode(&d)) != IMG_DECODE_DONE && r != IMG_DECODE_ERROR && r != IMG_DECODE_NEED_DATA) {
        if (r == IMG_DECODE_HEADER) {
            if (d.type != IMG_TYPE_2D) {
                std::fprintf(stderr, "vl-img: %s is a cube or volume image; only 2D images convert\n", path);
                // Leaves r at IMG_DECODE_HEADER, which is not DONE, so Load returns false.
                break;
            }
            // Allocates as many levels as the file declares, so an existing mip chain survives the
            // conversion.
            image->bits = ImgMemAlloc(d.format, {d.width, d.height}, d.levels, 0);
            d.bits = image->bits;
        }
    }
    const bool ok = r == IMG_DECODE_DONE;
    if (!ok)
        std::fprintf(stderr, "vl-img: %s: %s\n", path, d.message ? d.message : "the file ends early");
    image->format = d.format;
    image->dims = {d.width, d.height};
    image->levels = ok ? ImgMemCountLevels(image->bits) : 0;
    ImgDecodeFree(&d);
    return ok;
}

// Every level into another format.
void Convert(ConvImage* image, uint32_t format) {
    if (image->format == format)
        return;
    // The new levels are built beside the old ones because the blit reads one set while writing
    // the other. Take then frees the old set, and callers keep using the same ConvImage.
    ConvImage out;
    out.bits = ImgMemAlloc(format, image->dims, image->levels, 0);
    out.format = format;
    out.dims = image->dims;
    out.levels = ImgMemCountLevels(out.bits);
    ImgBltImage(out.bits, format, nullptr, image->bits, image->format, nullptr, image->dims, out.levels, 0, nullptr);
    image->Take(out);
}

// The full chain, filtered in the image's format (or in ARGB 8888 when it
// has no filter).
void MakeMips(ConvImage* image) {
    // The change of format stays after the mips are made; ConvertFile brings the image to the
    // output format at the end.
    if (!ImgMipHasShrinker(image->format))
        Convert(image, GR_FORMAT_ARGB_8888);
    ConvImage out;
    out.bits = ImgMemAlloc(image->format, image->dims, 0, 0);
    out.format = image->format;
    out.dims = image->dims;
    out.levels = ImgMemCountLevels(out.bits);
    // Just level 0 is carried over, so smaller levels that came with the file are dropped and made
    // anew. A plain copy works because both sides have the same format and dimensions.
    std::memcpy(out.bits[0], image->bits[0], ImgCalcFormatLevelSize(image->format, image->dims, 0));
    ImgMipGenerate(out.bits, out.format, out.dims, nullptr, 1, out.levels, false);
    image->Take(out);
}

// Carries out one conversion: parse the options, find the writer, load, edit, settle the format,
// encode, write. Returns 2 for a request that cannot be met and 1 when loading, encoding or
// writing fails. Main has already checked that both paths are present.
int ConvertFile(int argc, char** argv) {
    const char* inPath = argv[2];
    const char* outPath = argv[3];
    uint32_t format = GR_FORMATS;
    bool mips = false, flipX = false, flipY = false, adjust = false;
    float params[5] = {0, 1, 0, 1, 1};
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches none of its branches and ends up
        // reported as unknown.
        const bool hasValue = i + 1 < argc;
        if (arg == "--format" && hasValue) {
            format = ParseFormat(argv[++i]);
            if (format == GR_FORMATS) {
                std::fprintf(stderr, "vl-img: unknown format %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--mips") {
            mips = true;
        } else if (arg == "--flip" && hasValue) {
            const std::string axes = argv[++i];
            // Looks for the letters anywhere in the value, so "xy" and "yx" mean the same. A
            // second --flip replaces the first.
            flipX = axes.find('x') != std::string::npos;
            flipY = axes.find('y') != std::string::npos;
        } else if (arg == "--adjust" && hasValue) {
            // sscanf returns how many numbers it read, so a short list such as "0,1,0" gives 3 and
            // is refused instead of mixing with the defaults.
            adjust = std::sscanf(argv[++i], "%f,%f,%f,%f,%f", &params[0], &params[1], &params[2], &params[3],
                                 &params[4]) == 5;
            if (!adjust) {
                std::fprintf(stderr, "vl-img: --adjust takes b,c,h,s,l\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "vl-img: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    const char* dot = std::strrchr(outPath, '.');
    // The writer is looked up before the input is loaded, so an unusable output name fails without
    // decoding anything. The last dot counts: "a.b.png" asks for "png".
    const ImgFileWriter* writer = dot ? ImgFileFindWriter(dot + 1) : nullptr;
    if (!writer) {
        std::fprintf(stderr, "vl-img: no writer for %s\n", outPath);
        return 2;
    }

    ConvImage image;
    if (!Load(inPath, &image))
        return 1;
    std::printf("%s: %ux%u %s, %u level%s\n", inPath, image.dims.x, image.dims.y, FormatName(image.format).c_str(),
                image.levels, image.levels == 1 ? "" : "s");
    // Mips come before the flip and the adjustment, which then run over every level and keep the
    // chain consistent.
    if (mips)
        MakeMips(&image);
    if (flipX || flipY) {
        // Without a flipper for the format, the image is flipped as ARGB 8888. The original format
        // is not restored afterwards unless --format asks for it.
        if (!ImgFlipHasFlipper(image.format))
            Convert(&image, GR_FORMAT_ARGB_8888);
        ImgFlipLevels(image.bits, image.format, {image.dims, image.levels, flipX, flipY});
    }
    if (adjust) {
        if (!ImgAdjHasAdjuster(image.format))
            Convert(&image, GR_FORMAT_ARGB_8888);
        CImgAdjMatrix matrix;
        matrix.Init(params[0], params[1], params[2], params[3], params[4]);
        ImgAdjust(image.bits, image.format, image.dims, image.levels, &matrix);
    }
    // Without --format the image keeps its format if the writer takes it; otherwise the first
    // accepted entry of this list wins. If none is accepted, format stays GR_FORMATS, no
    // conversion happens and the writer gets the image as it is.
    if (format == GR_FORMATS && !writer->accepts(image.format)) {
        for (const uint32_t f : {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888, GR_FORMAT_L_8,
                                 GR_FORMAT_R_32F, GR_FORMAT_P_8}) {
            if (writer->accepts(f)) {
                format = f;
                break;
            }
        }
    }
    if (format != GR_FORMATS) {
        // A format that no blit can produce from ARGB 8888 is refused here, before Convert
        // allocates and fills its levels.
        if (format != image.format && !ImgBltFind(format, GR_FORMAT_ARGB_8888, 0)) {
            std::fprintf(stderr, "vl-img: cannot convert to %s\n", FormatName(format).c_str());
            return 2;
        }
        // An explicit format is never swapped for another one: if the file type does not take it,
        // the conversion stops.
        if (!writer->accepts(format)) {
            std::fprintf(stderr, "vl-img: .%s files do not take %s\n", writer->extension, FormatName(format).c_str());
            return 2;
        }
        Convert(&image, format);
    }
    // Files of one level get level 0.
    const bool chains = writer->write == ImgTtexWrite || writer->write == ImgDdsWrite || writer->write == ImgDcxWrite;
    // Passing 1 to the other writers means that a chain made by --mips or loaded from the input is
    // left out of the file.
    const unsigned levels = chains ? image.levels : 1;
    TArray<uint8_t> out;
    if (!writer->write(image.bits, image.format, image.dims.x, image.dims.y, levels, &out, TARGET_PLATFORM_WIN32, 0)) {
        std::fprintf(stderr, "vl-img: the %s writer refused the image\n", writer->extension);
        return 1;
    }
    // Opened only once encoding has succeeded, so a failed conversion leaves an existing output
    // file untouched.
    std::ofstream file(outPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.Data()), out.Count());
    // The stream keeps its error state, so this one test covers both a failed open and a failed
    // write.
    if (!file) {
        std::fprintf(stderr, "vl-img: cannot write %s\n", outPath);
        return 1;
    }
    std::printf("%s: %ux%u %s, %u level%s, %u bytes\n", outPath, image.dims.x, image.dims.y,
                FormatName(image.format).c_str(), levels, levels == 1 ? "" : "s", out.Count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before any command, since all three of them use the image library.
    ImgStartup();
    if (argc == 3 && std::strcmp(argv[1], "sheet") == 0)
        return Sheet(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "ttex-demo") == 0)
        return TtexDemo();
    if (argc >= 4 && std::strcmp(argv[1], "convert") == 0)
        return ConvertFile(argc, argv);
    // Reached by an unknown command and also by a known one with the wrong number of arguments,
    // such as convert without an output path.
    std::fprintf(stderr,
                 "usage: vl-img sheet out.png | vl-img ttex-demo |\n"
                 "       vl-img convert IN OUT [--format F] [--mips] [--flip x|y|xy] [--adjust b,c,h,s,l]\n");
    return 2;
}
