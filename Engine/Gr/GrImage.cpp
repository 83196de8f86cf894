/*
 * Allocates, measures, converts and copies mip-mapped images, and moves them between memory and
 * encoded files, by checking and clamping arguments before calling the Img library. Encoded bytes
 * pass through one decode loop, which pauses at the header so that a callback can check the image
 * kind and supply the output memory. The 2D path may then complete the mip chain and drop the top
 * level before it hands the image over. Saving runs the other way: the file is built in an array
 * first and written afterwards. No state is kept here between calls, and image memory that is
 * returned belongs to the caller.
 */
#include "Engine/Gr/GrImage.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgNormalMap.h"

namespace {

// Any negative value counts as unset, not just -1. A category the caller did choose passes through
// unchanged.
int ImageCategory(int category) {
    if (category < 0 || category == MemCategoryGetUncategorized())
        return MemCategoryGetGrImg();
    return category;
}

// The range is checked before the format is classified, so an out-of-range number is reported as
// such. The format is unsigned, which is why only the upper bound is tested.
void CheckNotPaletted(uint32_t format) {
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
}

// Zero and too-large requests both end at the full chain. With a chain of 9, a request for 0 gives
// 9, 4 gives 4 and 20 gives 9.
unsigned CutLevels(uint32_t format, Coord2u dims, unsigned levels) {
    const unsigned chain = ImgCalcFormatLevelCount(format, dims);
    return levels && levels < chain ? levels : chain;
}

// Runs the decoder over a whole file; allocate is called at the header and
// returns the output memory (null: stop after the header).
template <class Allocate>
bool RunDecoder(ImgDecoder* d, uint32_t size, const void* data, Allocate allocate, bool* headerOnly) {
    // The whole file is offered at once, so the available input and the file size are the same
    // number. The decoder reads the caller's bytes in place, and they must stay valid until the
    // loop ends.
    d->in = static_cast<const uint8_t*>(data);
    d->inAvail = size;
    d->fileSize = size;
    d->platform = TARGET_PLATFORM_WIN32;
    for (;;) {
        switch (ImgDecode(d)) {
        // All the input was handed over before the loop, so a request for more can only mean that
        // the data stops too early.
        case IMG_DECODE_NEED_DATA:
            LogPrintfA(LOG_ERROR, "EOF while trying to read an image.");
            return false;
        case IMG_DECODE_DONE:
            return true;
        case IMG_DECODE_HEADER:
            // A refusal by the callback ends the decode with false and without a log line. This is
            // how a file of the wrong kind fails quietly.
            if (!allocate(d))
                return false;
            // The callback agreed but set no output memory: the caller wants just the header. That
            // counts as success, with the flag telling it apart from a full decode.
            if (!d->bits) {
                *headerOnly = true;
                return true;
            }
            // Leaves the switch, not the loop: the next ImgDecode call goes on from the header
            // with the output memory in place.
            break;
        case IMG_DECODE_PROGRESS:
            break;
        case IMG_DECODE_ERROR:
            // The message may be null, and %s needs a string, hence the empty one.
            LogPrintfA(LOG_ERROR, "Image is corrupt: %s.", d->message ? d->message : "");
            return false;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'result'");
            return false;
        }
    }
}

}  // namespace

ImgBits GrImageAlloc(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag) {
    return GrImageAllocEx(format, dims, levels, category, tag, false);
}

ImgBits GrImageAllocEx(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag, bool zeroFill) {
    return ImgMemAllocEx(format, dims, levels, ImageCategory(category), tag, zeroFill);
}

ImgBits* GrImageAllocCube(uint32_t format, Coord2u dims, unsigned levels) {
    return ImgMemAllocCube(format, dims, levels, MemCategoryGetGrImg());
}

void GrImageFree(void* bits) { ImgMemFree(bits); }

unsigned GrImageCalcLevels(uint32_t format, Coord2u dims) { return ImgCalcFormatLevelCount(format, dims); }

// The count is cut before measuring, so 0 measures the whole chain and an excessive count gives
// the same size as the chain.
uint64_t GrImageCalcSize(uint32_t format, Coord2u dims, unsigned levels) {
    return ImgCalcChainSize(format, dims, CutLevels(format, dims, levels));
}

// The count is cut by the destination format's chain alone. The source must therefore have a
// pointer for each level up to that count.
void GrImageBlt(ImgBits dest, uint32_t destFormat, const uint8_t* const* source, uint32_t sourceFormat, Coord2u dims,
                unsigned levels, uint32_t bltFlags) {
    ASSERTMSG(!(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED), "!(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
    ASSERTMSG(!(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED),
              "!(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)");
    ImgBltConvertLevels(dest, destFormat, nullptr, source, sourceFormat, nullptr, dims,
                        CutLevels(destFormat, dims, levels), bltFlags, nullptr);
}

// Works on level 0 only. With one byte per pixel the row pitch equals the image width, and the
// offsets below rely on that.
void GrImageCopyBytes(ImgBits dest, Coord2u destDims, const ImgRect& destRect, const uint8_t* const* source,
                      Coord2u sourceDims, const ImgRect& sourceRect) {
    ASSERT(dest);
    ASSERT(dest[0]);
    ASSERT(source);
    ASSERT(source[0]);
    ASSERTMSG(destDims.x && destDims.y && sourceDims.x && sourceDims.y,
              "destDims.x && destDims.y && sourceDims.x && sourceDims.y");
    // One past the last byte of each whole image. The width is widened to size_t before the
    // multiplication, so large images do not wrap at 32 bits.
    const uint8_t* destEnd = dest[0] + size_t{destDims.x} * destDims.y;
    const uint8_t* sourceEnd = source[0] + size_t{sourceDims.x} * sourceDims.y;
    // memcpy must not be given overlapping memory. The test covers whole images rather than the
    // rectangles, so copying between two separate areas of the same image is refused as well.
    ASSERTMSG(destEnd <= source[0] || sourceEnd <= dest[0], "destEnd < *sourceBits || sourceEnd < *destBits");
    ImgRect d = destRect;
    ImgRect s = sourceRect;
    // Only the ends are clipped. A start at or beyond the edge then leaves x1 <= x0 or y1 <= y0,
    // which the assertions below catch before the unsigned subtractions could wrap.
    d.x1 = d.x1 < destDims.x ? d.x1 : destDims.x;
    d.y1 = d.y1 < destDims.y ? d.y1 : destDims.y;
    s.x1 = s.x1 < sourceDims.x ? s.x1 : sourceDims.x;
    s.y1 = s.y1 < sourceDims.y ? s.y1 : sourceDims.y;
    ASSERTMSG(d.x1 > d.x0 && d.y1 > d.y0, "dstRect.x1 - dstRect.x0 > 0 && dstRect.y1 - dstRect.y0 > 0");
    ASSERTMSG(s.x1 > s.x0 && s.y1 > s.y0, "srcRect.x1 - srcRect.x0 > 0 && srcRect.y1 - srcRect.y0 > 0");
    // The smaller extent wins in each direction. A destination 10 wide with x0 = 6 has 4 columns
    // left, so a source rectangle 8 wide still copies 4 bytes per row.
    const uint32_t rows = d.y1 - d.y0 < s.y1 - s.y0 ? d.y1 - d.y0 : s.y1 - s.y0;
    const uint32_t bytes = d.x1 - d.x0 < s.x1 - s.x0 ? d.x1 - d.x0 : s.x1 - s.x0;
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(dest[0] + size_t{d.y0 + row} * destDims.x + d.x0,
                    source[0] + size_t{s.y0 + row} * sourceDims.x + s.x0, bytes);
}

void GrImageFlip(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags) {
    // Flag bits above the lowest two are ignored. The level count goes into the request already
    // cut to the chain.
    ImgFlipRequest request{dims, CutLevels(format, dims, levels), (flags & 1) != 0, (flags & 2) != 0};
    ImgFlipLevels(bits, format, request);
}

void GrImageAdjustColors(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, float brightness,
                         float contrast, float hue, float saturation, float lightness) {
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    // The five settings are folded into one matrix first, and that matrix is then used for the
    // whole level chain.
    CImgAdjMatrix matrix;
    matrix.Init(brightness, contrast, hue, saturation, lightness);
    ImgAdjust(bits, format, dims, CutLevels(format, dims, levels), &matrix);
}

namespace {

// The levels of a format that neither filters itself nor converts both ways
// through ARGB 8888 (a file may name one such as ARGB 2101010): each pixel is
// the top-left one of its 2 x 2 above; a block format without conversions
// gets its levels cleared.
void PointSampleLevels(ImgBits bits, uint32_t format, Coord2u dims, unsigned from, unsigned to) {
    // Point sampling needs pixels of whole bytes. A 16-bit format gives 2 bytes and qualifies; a
    // 4-bit one gives 0 bytes and a 12-bit one leaves a remainder, so both take the clearing path,
    // as do compressed formats.
    const unsigned bytes = ImgFmtGetBitCount(format) / 8;
    const bool pixels = !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) && bytes && ImgFmtGetBitCount(format) % 8 == 0;
    // Levels are built in rising order because each reads the one above it, which may have been
    // made in the previous pass. For the same reason from must be at least 1.
    for (unsigned level = from; level < to; ++level) {
        // A side that shifts down to 0 is held at 1: an 8 x 2 image has sides 2 x 1 at level 2,
        // not 2 x 0.
        const Coord2u above{dims.x >> (level - 1) ? dims.x >> (level - 1) : 1,
                            dims.y >> (level - 1) ? dims.y >> (level - 1) : 1};
        const Coord2u here{dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
        if (!pixels) {
            // The pitch spans one row of blocks, so the height is turned into block rows, rounded
            // up: 5 pixel rows need 2 block rows.
            std::memset(bits[level], 0, size_t{ImgCalcPitch(format, dims.x, level)} * ((here.y + 3) / 4));
            continue;
        }
        const uint32_t abovePitch = ImgCalcPitch(format, dims.x, level - 1);
        const uint32_t pitch = ImgCalcPitch(format, dims.x, level);
        for (uint32_t y = 0; y < here.y; ++y) {
            // Doubles the coordinates to find the source: pixel (3, 1) here copies pixel (6, 2)
            // above. The clamp to the last row or column keeps the read inside the level above.
            const uint8_t* row = bits[level - 1] + size_t{abovePitch} * (y * 2 < above.y ? y * 2 : above.y - 1);
            uint8_t* out = bits[level] + size_t{pitch} * y;
            for (uint32_t x = 0; x < here.x; ++x)
                std::memcpy(out + size_t{x} * bytes, row + size_t{x * 2 < above.x ? x * 2 : above.x - 1} * bytes,
                            bytes);
        }
    }
}

}  // namespace

// Tries three ways in turn: the format's own filter, point sampling when a conversion to or from
// ARGB 8888 is lacking, and otherwise a detour through an ARGB 8888 copy. The levels counted as
// present must hold pixels already. The block must have room up to the target level, since it is
// never enlarged here.
void GrImageGenerateMips(ImgBits bits, uint32_t format, Coord2u dims, unsigned levelsPresent, unsigned levelsWanted) {
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERT(levelsPresent);
    const unsigned target = CutLevels(format, dims, levelsWanted);
    if (levelsPresent >= target)
        return;
    if (ImgMipHasShrinker(format)) {
        ImgMipGenerate(bits, format, dims, nullptr, levelsPresent, target, false);
        return;
    }
    // Both directions are needed, as the pixels go out to ARGB 8888 for filtering and the results
    // come back.
    if (!ImgBltFind(GR_FORMAT_ARGB_8888, format, 0) || !ImgBltFind(format, GR_FORMAT_ARGB_8888, 0)) {
        PointSampleLevels(bits, format, dims, levelsPresent, target);
        return;
    }
    // Formats without a filter of their own go through ARGB 8888.
    ImgBits wide = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, target, MemCategoryGetGrImg(), 1);
    // The temporary image has room for all target levels, but only those present are converted.
    // The filter then derives the rest from them.
    ImgBltConvertLevels(wide, GR_FORMAT_ARGB_8888, nullptr, bits, format, nullptr, dims, levelsPresent, 0, nullptr);
    ImgMipGenerate(wide, GR_FORMAT_ARGB_8888, dims, nullptr, levelsPresent, target, false);
    // Only the new levels are written back, so the existing ones keep their exact bits. Each level
    // is passed as if it were level 0 of its own image and so needs its own size: level 3 of 64 x
    // 16 goes in as 8 x 2.
    for (unsigned level = levelsPresent; level < target; ++level) {
        const Coord2u levelDims{dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
        ImgBltConvertLevels(&bits[level], format, nullptr, &wide[level], GR_FORMAT_ARGB_8888, nullptr, levelDims, 1,
                            0, nullptr);
    }
    GrImageFree(wide);
}

ImgBits GrImageDropTopLevels(ImgBits bits, uint32_t format, Coord2u reduced, unsigned drop) {
    const unsigned held = ImgMemCountLevels(bits);
    ASSERT(drop < held);
    const unsigned chain = ImgCalcFormatLevelCount(format, reduced);
    // Keeps what lies under the dropped levels, as far as the reduced chain has room. With 9
    // levels held, 1 dropped and a reduced chain of 8, 8 stay and the block is cut in place. With
    // 3 held, 1 dropped and a reduced chain of 1, 1 stays; 3 - 1 = 2 is not the drop of 1, so the
    // level is copied.
    const unsigned below = held - drop < chain ? held - drop : chain;
    // Cutting the level count takes levels off the top only when exactly the
    // dropped ones go; a side of three (3, 1, 1) halves to a chain of one.
    if (held - below == drop)
        return ImgMemSetLevels(bits, format, reduced, below);
    // The new block is charged to the default image category, whatever category the old one had.
    ImgBits fresh = ImgMemAllocEx(format, reduced, below, MemCategoryGetGrImg(), 1, false);
    for (unsigned level = 0; level < below; ++level)
        std::memcpy(fresh[level], bits[level + drop],
                    static_cast<size_t>(ImgCalcFormatLevelSize(format, reduced, level)));
    // The old block can go only now that its levels are copied. From here on the caller must use
    // the returned pointer.
    ImgMemFree(bits);
    return fresh;
}

// The bits, category and options of args are inputs; the other fields are results. They are reset
// before anything can fail, so a failed decode leaves GR_FORMATS and zeros.
bool GrImageDecode(uint32_t size, const void* data, GrImageDecodeArgs* args) {
    ImgBits* out = args->bits;
    const bool intoCaller = (args->options & GR_IMAGE_DECODE_INTO_CALLER) != 0;
    if (intoCaller)
        ASSERTMSG(out && *out, "bitsInOut && *bitsInOut");
    else if (out)
        *out = nullptr;
    args->format = GR_FORMATS;
    args->dims = {0, 0};
    args->levels = 0;
    args->extra = 0;
    if (!data || !size)
        return false;
    ImgDecoder d;
    ImgDecodeInit(&d);
    ImgBits allocated = nullptr;
    bool headerOnly = false;
    // Zero asks for the full chain. With DROP_TOP the limit is two, because the second level is
    // the one that becomes the result.
    const unsigned limit = (args->options & GR_IMAGE_DECODE_LIMIT_LEVELS)
                               ? ((args->options & GR_IMAGE_DECODE_DROP_TOP) ? 2u : 1u)
                               : 0u;
    const bool ok = RunDecoder(
        &d, size, data,
        [&](ImgDecoder* dec) {
            if (dec->type != IMG_TYPE_2D)
                return false;
            ASSERTMSG((ImgFmtClassify(dec->format) & IMG_FMT_PALETTED) == 0,
                      "(ImgFmtClassify(decoder.format) & IMG_FMT_PALETTED) == 0");
            // Agreeing without setting dec->bits makes RunDecoder stop after the header, still as
            // a success.
            if (!out)
                return true;
            if (intoCaller) {
                dec->bits = *out;
            } else {
                // The pointer is also kept outside the callback, so the failure path can free the
                // block if the pixel data turns out to be bad.
                allocated = GrImageAllocEx(dec->format, {dec->width, dec->height}, limit, args->category, 1,
                                           (args->options & GR_IMAGE_DECODE_ZERO_FILL) != 0);
                dec->bits = allocated;
            }
            dec->levels = limit;
            return dec->bits != nullptr;
        },
        &headerOnly);
    // Frees just the block allocated here. In INTO_CALLER mode allocated is still null, and the
    // caller's memory stays the caller's.
    if (!ok) {
        GrImageFree(allocated);
        ImgDecodeFree(&d);
        return false;
    }
    uint32_t format = d.format;
    Coord2u dims{d.width, d.height};
    ImgBits bits = intoCaller ? *out : allocated;
    unsigned levels = d.levels ? d.levels : d.level;
    if (bits) {
        // The count is held to what the block has room for, and 0 stands for all of it: with a
        // block of 9 levels, both 0 and 12 become 9.
        const unsigned held = ImgMemCountLevels(bits);
        levels = levels && levels < held ? levels : held;
    }
    if (bits && (args->options & GR_IMAGE_DECODE_COMPLETE_MIPS)) {
        const unsigned chain = ImgCalcFormatLevelCount(format, dims);
        // Completion needs a block that holds the whole chain. One allocated under LIMIT_LEVELS
        // has a level or two, so it is left alone unless the chain is that short.
        if (levels < chain && ImgMemCountLevels(bits) >= chain) {
            GrImageGenerateMips(bits, format, dims, levels, chain);
            levels = chain;
        }
    }
    // Dropping may replace the block, which cannot be done to memory the caller supplied.
    if (bits && (args->options & GR_IMAGE_DECODE_DROP_TOP) && !intoCaller) {
        const Coord2u half{dims.x > 1 ? dims.x / 2 : 1, dims.y > 1 ? dims.y / 2 : 1};
        // The second level is about to become the top and must hold pixels. For an image whose
        // chain is a single level, the target is cut to 1 and the call changes nothing.
        if (levels < 2)
            GrImageGenerateMips(bits, format, dims, levels, 2);
        // The levels below the top that hold the image, as far as the
        // halved chain goes.
        const unsigned below = (levels > 2 ? levels : 2) - 1;
        const unsigned chain = ImgCalcFormatLevelCount(format, half);
        // With 9 levels, below is 8; a halved chain of 8 keeps all 8, while LIMIT_LEVELS keeps 1.
        const unsigned keep = (args->options & GR_IMAGE_DECODE_LIMIT_LEVELS) ? 1u : below < chain ? below : chain;
        // A single texel (or block) has no level below it: it stays.
        if (ImgMemCountLevels(bits) > 1)
            bits = GrImageDropTopLevels(bits, format, half, 1);
        dims = half;
        levels = keep;
    }
    if (out)
        *out = bits;
    args->format = format;
    args->dims = dims;
    args->levels = levels;
    args->extra = d.flags;
    ImgDecodeFree(&d);
    (void)headerOnly;
    return true;
}

namespace {

template <class Dims>
bool DecodeKind(uint32_t kind, uint32_t size, const void* data, ImgBits** bits, uint32_t* format, Dims* dims,
                unsigned* levels, int category) {
    *bits = nullptr;
    *format = GR_FORMATS;
    *levels = 0;
    if (!data || !size)
        return false;
    ImgDecoder d;
    ImgDecodeInit(&d);
    ImgBits* allocated = nullptr;
    bool headerOnly = false;
    const bool ok = RunDecoder(
        &d, size, data,
        [&](ImgDecoder* dec) {
            // A mismatch fails before any memory is allocated.
            if (dec->type != kind)
                return false;
            // Returned as an ordinary failure here, whereas the 2D path asserts on such a file.
            if (ImgFmtClassify(dec->format) & IMG_FMT_PALETTED)
                return false;
            // The level count comes straight from the file's header. A volume also needs a depth
            // and an uncompressed format; the cube branch makes no such demands.
            if (kind == IMG_TYPE_CUBE)
                allocated = ImgMemAllocCube(dec->format, {dec->width, dec->height}, dec->levels,
                                            ImageCategory(category));
            else if (!dec->depth || (ImgFmtClassify(dec->format) & IMG_FMT_COMPRESSED))
                return false;
            else
                allocated = ImgMemAllocVolume(dec->format, {dec->width, dec->height, dec->depth}, dec->levels,
                                              ImageCategory(category));
            dec->bits = allocated;
            return allocated != nullptr;
        },
        &headerOnly);
    if (!ok || headerOnly) {
        ImgMemFree(allocated);
        ImgDecodeFree(&d);
        return false;
    }
    *bits = allocated;
    *format = d.format;
    // The choice is made at compile time from the size of Dims. The branch not taken is not
    // instantiated, which lets one template fill both two-field and three-field sizes.
    if constexpr (sizeof(Dims) == sizeof(ImgDims3))
        *dims = {d.width, d.height, d.depth};
    else
        *dims = {d.width, d.height};
    *levels = d.levels ? d.levels : d.level;
    ImgDecodeFree(&d);
    return true;
}

}  // namespace

bool GrImageDecodeCube(uint32_t size, const void* data, ImgBits** bits, uint32_t* format, Coord2u* dims,
                       unsigned* levels, int category) {
    *dims = {0, 0};
    // DecodeKind resets the other results but not dims, which is why dims is zeroed before this
    // call.
    return DecodeKind(IMG_TYPE_CUBE, size, data, bits, format, dims, levels, category);
}

bool GrImageDecodeVolume(uint32_t size, const void* data, ImgBits** bits, uint32_t* format, ImgDims3* dims,
                         unsigned* levels, int category) {
    *dims = {0, 0, 0};
    return DecodeKind(IMG_TYPE_VOLUME, size, data, bits, format, dims, levels, category);
}

void GrImageNormalMap(const uint8_t* const* source, ImgBits dest, uint32_t sourceFormat, uint32_t kind, Coord2u dims,
                      unsigned levels, float scale) {
    ImgNormalMapFromHeight(source, dest, sourceFormat, kind, dims, CutLevels(sourceFormat, dims, levels), scale);
}

// If the file cannot be opened or locked, only *bits is set; format, dims and levels keep the
// caller's values.
bool GrImageLoadCube(const char16_t* path, ImgBits** bits, uint32_t* format, Coord2u* dims, unsigned* levels) {
    *bits = nullptr;
    CPlatformFile* opened = nullptr;
    if (!FileOpen(path, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &opened, nullptr))
        return false;
    // Takes over the reference that FileOpen handed out, so each return below lets go of the file.
    const TRef<CPlatformFile> file = TRef<CPlatformFile>::Adopt(opened);
    uint32_t size = 0;
    const uint8_t* data = file->Lock(&size);
    const bool ok = data && GrImageDecodeCube(size, data, bits, format, dims, levels, MemCategoryGetGrImg());
    // The decoder reads directly from the locked bytes, so the lock has to last until decoding is
    // finished.
    file->Unlock(data);
    return ok;
}

bool GrImageEncode(TArray<uint8_t>* fileData, const char16_t* name, const uint8_t* const* bits, uint32_t format,
                   Coord2u dims, unsigned levels, uint32_t option1, uint32_t option2) {
    ASSERT(fileData);
    CheckNotPaletted(format);
    // The extension: after the last '.' of the file part, else the whole part
    // (a leading '.' skipped).
    const char16_t* part = name;
    // Finds the last path separator first, so that a dot in a folder name is not taken for the
    // extension: "a.b/stone" has the part "stone".
    for (const char16_t* c = name; *c; ++c) {
        if (*c == u'/' || *c == u'\\')
            part = c + 1;
    }
    // "stone.png" gives "png", ".dds" gives "dds", and a bare "png" gives "png".
    const char16_t* extension = part[0] == u'.' ? part + 1 : part;
    for (const char16_t* c = part; *c; ++c) {
        if (*c == u'.' && c != part)
            extension = c + 1;
    }
    char ascii[8] = {};
    for (unsigned i = 0; extension[i]; ++i) {
        // At most 7 characters fit, since the eighth stays zero as the terminator. A longer or
        // non-ASCII extension is refused before fileData is touched.
        if (i + 1 >= sizeof(ascii) || extension[i] >= 0x80)
            return false;
        ascii[i] = static_cast<char>(extension[i]);
    }
    fileData->SetChunk(65536);
    // Cleared before the writer is looked up, so an unknown extension or a refused format leaves
    // an empty array instead of old bytes.
    fileData->Clear();
    const ImgFileWriter* writer = ImgFileFindWriter(ascii);
    // A writer without an accepts function takes any format.
    if (!writer || (writer->accepts && !writer->accepts(format)))
        return false;
    (void)option2;
    return writer->write(bits, format, dims.x, dims.y, CutLevels(format, dims, levels), fileData,
                         TARGET_PLATFORM_WIN32, option1);
}

bool GrImageSave(const char16_t* name, const uint8_t* const* bits, uint32_t format, Coord2u dims, unsigned levels,
                 uint32_t option1, uint32_t option2) {
    CheckNotPaletted(format);
    TArray<uint8_t> bytes;
    // The whole file is built in memory before anything is created on disk, so a refused name or
    // format leaves no empty file behind.
    if (!GrImageEncode(&bytes, name, bits, format, dims, levels, option1, option2))
        return false;
    // Written straight through, so that a failed write (a full disk, a
    // folder gone) is the answer rather than lost behind a buffer.
    CFd file = FileCreatePrivate(name);
    if (!file.IsValid()) {
        LogPrintfA(LOG_ERROR, "Image file could not be created.");
        return false;
    }
    // Closing counts as part of the write, because some errors are only reported at that point.
    if (!FdWriteAll(file.Get(), bytes.Data(), bytes.Count()) || !file.Close()) {
        LogPrintfA(LOG_ERROR, "Image file could not be written.");
        return false;
    }
    return true;
}

// The order of the arguments matters: a must be one of the two 16-bit formats, b merely
// uncompressed. ARGB 4444 with ARGB 1555 passes, while ARGB 8888 as a fails whatever b is.
bool GrImageCheckFormatPair(uint32_t a, uint32_t b) {
    return (a == GR_FORMAT_ARGB_4444 || a == GR_FORMAT_ARGB_1555) && !(ImgFmtClassify(b) & IMG_FMT_COMPRESSED);
}
