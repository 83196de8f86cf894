// Image flips: the flipper registry keyed by (kind, flipX, flipY) and the
// level walk that picks whole-block, in-block and buffered mirroring.

#include "Engine/Gr/Img/ImgFlip.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

using FlipProc = void (*)(uint8_t* level, Coord2u dims, uint32_t pitch);

// Kind: bits per pixel for uncompressed formats, else the block layout.
struct CImgFlipper {
    // Shares one number space with FlipBlockKind: the block kinds are 0 to 3 and the registered
    // pixel kinds 8, 16, 24 and 32, so the two cannot collide in a key.
    uint32_t kind;
    bool flipX, flipY;
    FlipProc flip;
};

// The values are template arguments of FlipBlocks and the high part of the registry keys. Formats
// with the same block layout share one kind, as KindOf maps them.
enum FlipBlockKind : uint32_t {
    FLIP_KIND_DXT1 = 0,    // colour half
    FLIP_KIND_DXT3 = 1,    // explicit alpha, colour
    FLIP_KIND_DXT5 = 2,    // interpolated alpha, colour
    FLIP_KIND_DXTA = 3,    // interpolated alpha
};

// The flags take the low two bits, so each kind has four keys of its own: 24-bit pixels flipped in
// X give 24 << 2 | 2 = 98, a DXT5 layout flipped both ways 2 << 2 | 3 = 11.
uint32_t FlipKey(uint32_t kind, bool flipX, bool flipY) { return kind << 2 | (flipX ? 2u : 0u) | (flipY ? 1u : 0u); }
uint32_t FlipperKey(const CImgFlipper& f) { return FlipKey(f.kind, f.flipX, f.flipY); }

// Filled by ImgFlipStartup from s_table and cleared by ImgFlipExit; the flips look their
// procedures up here.
constinit TImgRegistry<CImgFlipper, FlipperKey> s_flippers;

// Size of the next level: each side halves, rounding down, but stays at least 1, so 5 x 1 becomes
// 2 x 1.
Coord2u Half(Coord2u d) { return {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1}; }

// --- Whole pixels -------------------------------------------------------------

template <unsigned Bytes>
void SwapPixels(uint8_t* a, uint8_t* b) {
    // memcpy needs a and b to be different pixels. The loops in FlipPixels ensure this by stopping
    // before a pixel that is its own mirror.
    uint8_t t[Bytes];
    std::memcpy(t, a, Bytes);
    std::memcpy(a, b, Bytes);
    std::memcpy(b, t, Bytes);
}

// Mirrors in place by swapping each pixel with its mirror exactly once; visiting a pair a second
// time would undo it. pitch is the byte distance between rows.
template <unsigned Bytes, bool X, bool Y>
void FlipPixels(uint8_t* level, Coord2u dims, uint32_t pitch) {
    const uint32_t w = dims.x, h = dims.y;
    auto at = [&](uint32_t x, uint32_t y) { return level + size_t{y} * pitch + size_t{x} * Bytes; };
    if constexpr (X && !Y) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w / 2; ++x)
                SwapPixels<Bytes>(at(x, y), at(w - 1 - x, y));
    } else if constexpr (Y && !X) {
        // Whole rows swap at once. With an odd height the middle row is left out, which is right
        // as it stays where it is.
        for (uint32_t y = 0; y < h / 2; ++y)
            std::swap_ranges(at(0, y), at(0, y) + size_t{w} * Bytes, at(0, h - 1 - y));
    } else {
        // The middle row of an odd height pairs with itself: half of it swaps.
        for (uint32_t y = 0; y < (h + 1) / 2; ++y) {
            // For 5 x 3, row 1 is its own mirror row, so end is 2: pixels 0 and 1 swap with 4 and
            // 3, and pixel 2 stays. Running over the full width would swap each pair back.
            const uint32_t end = y == h - 1 - y ? w / 2 : w;
            for (uint32_t x = 0; x < end; ++x)
                SwapPixels<Bytes>(at(x, y), at(w - 1 - x, h - 1 - y));
        }
    }
}

// --- Indices inside a block -----------------------------------------------------

enum HalfKind { HALF_COLOR, HALF_EXPLICIT, HALF_INTERP };

// Spreads the packed indices to one byte per texel, texel i lying at column i % 4 and row i / 4,
// so that MirrorHalf can permute them without regard to their width.
void UnpackIndices(const uint8_t* half, HalfKind kind, uint8_t* index) {
    switch (kind) {
        case HALF_COLOR: {
            // The first four bytes hold the two endpoint colours; the 2-bit indices follow, with
            // texel 0 in the lowest bits.
            const uint32_t bits = ImgDxtLoad32(half + 4);
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                index[i] = static_cast<uint8_t>((bits >> (2 * i)) & 3);
            break;
        }
        case HALF_EXPLICIT:
            // Two texels share a byte, the even one in the low four bits: texel 5 is the high half
            // of byte 2.
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                index[i] = static_cast<uint8_t>((half[i / 2] >> (4 * (i & 1))) & 15);
            break;
        case HALF_INTERP: {
            const uint64_t bits = ImgDxtLoadAlphaBits(half);
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                index[i] = static_cast<uint8_t>((bits >> (3 * i)) & 7);
            break;
        }
    }
}

// The inverse of UnpackIndices. It writes the index bits alone, so endpoints stay as they are and
// each index still selects the same value.
void PackIndices(uint8_t* half, HalfKind kind, const uint8_t* index) {
    switch (kind) {
        case HALF_COLOR: {
            uint32_t bits = 0;
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                bits |= static_cast<uint32_t>(index[i]) << (2 * i);
            ImgDxtStore32(half + 4, bits);
            break;
        }
        // Explicit alpha has no endpoints, so all eight bytes are rewritten.
        case HALF_EXPLICIT:
            for (unsigned i = 0; i < DXT_HALF_BYTES; ++i)
                half[i] = static_cast<uint8_t>(index[2 * i] | index[2 * i + 1] << 4);
            break;
        case HALF_INTERP: {
            uint64_t bits = 0;
            for (unsigned i = 0; i < DXT_TEXELS; ++i)
                bits |= static_cast<uint64_t>(index[i]) << (3 * i);
            // 16 indices of 3 bits fill 48 bits, which go to bytes 2 to 7; bytes 0 and 1 are the
            // alpha endpoints.
            for (unsigned b = 0; b < 6; ++b)
                half[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
            break;
        }
    }
}

// Mirrors the texels of the area at the block's top left within that area;
// the others keep their indices.
void MirrorHalf(uint8_t* half, HalfKind kind, Coord2u area, bool flipX, bool flipY) {
    // The mirror reads from index and writes to mirrored, since working in one array would
    // overwrite texels still to be read.
    uint8_t index[DXT_TEXELS] = {}, mirrored[DXT_TEXELS];
    UnpackIndices(half, kind, index);
    std::memcpy(mirrored, index, sizeof index);
    for (uint32_t y = 0; y < area.y; ++y) {
        for (uint32_t x = 0; x < area.x; ++x) {
            // With an area 2 wide and flipX, column 0 takes from column 1 and column 1 from column
            // 0; columns 2 and 3 are not visited.
            const uint32_t sx = flipX ? area.x - 1 - x : x, sy = flipY ? area.y - 1 - y : y;
            mirrored[y * DXT_BLOCK_CX + x] = index[sy * DXT_BLOCK_CX + sx];
        }
    }
    PackIndices(half, kind, mirrored);
}

constexpr unsigned BlockBytes(uint32_t kind) { return kind == FLIP_KIND_DXT1 || kind == FLIP_KIND_DXTA ? 8 : 16; }

// Each half of a block is mirrored by its own index width. The colour endpoints also keep their
// order, which in DXT1 selects between the four-colour and the three-colour mode.
void MirrorBlock(uint32_t kind, uint8_t* block, Coord2u area, bool flipX, bool flipY) {
    switch (kind) {
        case FLIP_KIND_DXT1:
            MirrorHalf(block, HALF_COLOR, area, flipX, flipY);
            break;
        case FLIP_KIND_DXT3:
            MirrorHalf(block, HALF_EXPLICIT, area, flipX, flipY);
            MirrorHalf(block + DXT_HALF_BYTES, HALF_COLOR, area, flipX, flipY);
            break;
        case FLIP_KIND_DXT5:
            MirrorHalf(block, HALF_INTERP, area, flipX, flipY);
            MirrorHalf(block + DXT_HALF_BYTES, HALF_COLOR, area, flipX, flipY);
            break;
        case FLIP_KIND_DXTA:
            MirrorHalf(block, HALF_INTERP, area, flipX, flipY);
            break;
        default:
            ASSERT_NO_VALID_CASE(kind);
    }
}

// Whole blocks: each block moves to its mirrored place and mirrors its
// indices; a block that is its own mirror (the middle column or row) only
// mirrors. Flipping only X also serves a last block row of fewer texel rows.
template <uint32_t Kind, bool X, bool Y>
void FlipBlocks(uint8_t* level, Coord2u dims, uint32_t pitch) {
    // A vertical flip of a partial last block row would bring its unused texel rows to the top of
    // the image: at height 6, two rows of padding would come first. ImgFlipLevels sends such
    // levels another way.
    if constexpr (Y) {
        ASSERT(!(dims.x % DXT_BLOCK_CX));
        ASSERT(!(dims.y % DXT_BLOCK_CY));
    }
    constexpr unsigned BYTES = BlockBytes(Kind);
    const uint32_t cols = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const uint32_t rows = (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    const Coord2u whole = {DXT_BLOCK_CX, DXT_BLOCK_CY};
    for (uint32_t by = 0; by < rows; ++by) {
        for (uint32_t bx = 0; bx < cols; ++bx) {
            // Each pair is handled when its earlier block, in row order, is reached. With three
            // columns and X, block 0 swaps with 2, block 1 is its own mirror and block 2 is
            // skipped.
            const uint32_t mx = X ? cols - 1 - bx : bx, my = Y ? rows - 1 - by : by;
            if (uint64_t{my} * cols + mx < uint64_t{by} * cols + bx)
                continue;
            uint8_t* a = level + size_t{by} * pitch + size_t{bx} * BYTES;
            uint8_t* b = level + size_t{my} * pitch + size_t{mx} * BYTES;
            // A block that is its own mirror is neither swapped nor mirrored twice; a second
            // mirroring would restore its old indices.
            if (a != b)
                std::swap_ranges(a, a + BYTES, b);
            MirrorBlock(Kind, a, whole, X, Y);
            if (a != b)
                MirrorBlock(Kind, b, whole, X, Y);
        }
    }
}

// Both macros register all three flag combinations of a kind. ImgFlipHasFlipper relies on this
// when it looks up the X flip alone.
#define PIXELS(bytes) \
    {bytes * 8, true, false, FlipPixels<bytes, true, false>}, {bytes * 8, false, true, FlipPixels<bytes, false, true>}, \
    {bytes * 8, true, true, FlipPixels<bytes, true, true>}
#define BLOCKS(kind) \
    {kind, true, false, FlipBlocks<kind, true, false>}, {kind, false, true, FlipBlocks<kind, false, true>}, \
    {kind, true, true, FlipBlocks<kind, true, true>}

constexpr CImgFlipper s_table[] = {
    PIXELS(1), PIXELS(2), PIXELS(3), PIXELS(4),
    BLOCKS(FLIP_KIND_DXT1), BLOCKS(FLIP_KIND_DXT3), BLOCKS(FLIP_KIND_DXT5), BLOCKS(FLIP_KIND_DXTA),
};

#undef PIXELS
#undef BLOCKS

// Uncompressed formats of 64 and 128 bits get a kind that has no table entry, so the lookup in
// ImgFlipLevels finds nothing and its assertion fires. DXTN and 3DC already assert here.
uint32_t KindOf(uint32_t format) {
    if (!(ImgFmtClassify(format) & IMG_FMT_COMPRESSED))
        return ImgFmtGetBitCount(format);
    switch (format) {
        case GR_FORMAT_DXT1: return FLIP_KIND_DXT1;
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3: return FLIP_KIND_DXT3;
        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTL: return FLIP_KIND_DXT5;
        case GR_FORMAT_DXTA: return FLIP_KIND_DXTA;
        default: ASSERT_NO_VALID_CASE(format); return FLIP_KIND_DXT1;
    }
}

void ImgFlipExit() { s_flippers.Clear(); }

}  // namespace

void ImgFlipStartup() {
    // Repeated calls leave the registry alone and register the exit procedure once.
    if (s_flippers.IsFilled())
        return;
    s_flippers.Fill(s_table, sizeof s_table / sizeof s_table[0]);
    StartupRegisterExit(ImgFlipExit);
}

bool ImgFlipHasFlipper(uint32_t format) {
    // This exclusion must agree with the cases of KindOf, which asserts on the same two formats.
    if (ImgFmtClassify(format) & IMG_FMT_COMPRESSED)
        return format != GR_FORMAT_DXTN && format != GR_FORMAT_3DC;
    return s_flippers.Find(FlipKey(ImgFmtGetBitCount(format), true, false)) != nullptr;
}

// Runs up to three loops over one shared i and dims, each taking over at the level where the one
// before stopped. A DXT1 image of 8 x 8 flipped both ways moves blocks at 8 x 8 and 4 x 4, then
// mirrors inside the block at 2 x 2 and 1 x 1.
void ImgFlipLevels(uint8_t* const* levels, uint32_t format, const ImgFlipRequest& request) {
    const bool flipX = request.flipX, flipY = request.flipY;
    if (!flipX && !flipY)
        return;
    const uint32_t kind = KindOf(format);
    const CImgFlipper* fullFlip = s_flippers.Find(FlipKey(kind, flipX, flipY));
    ASSERT(fullFlip);
    const bool compressed = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
    const uint32_t bits = ImgFmtGetBitCount(format);
    const Coord2u block = ImgFmtGetBlockSize(format);
    // Uncompressed formats have 1 x 1 blocks, so this holds for all their levels and the first
    // loop does all the work. A flip in X alone ignores the height, as block rows stay in place.
    auto wholeBlocks = [&](Coord2u d) {
        if (flipX && d.x % block.x)
            return false;
        return !flipY || (!(d.x % block.x) && !(d.y % block.y));
    };

    unsigned i = 0;
    Coord2u dims = request.dims;
    for (; i < request.levels && wholeBlocks(dims); ++i, dims = Half(dims)) {
        // Bytes of one row of blocks: DXT1 at width 16 gives 16 * 4 * 4 / 8 = 32, four blocks of 8
        // bytes; RGB 888 at width 5 gives 15.
        const uint32_t pitch = (dims.x + block.x - 1) / block.x * block.x * bits * block.y / 8;
        fullFlip->flip(levels[i], dims, pitch);
    }
    if (compressed) {
        // Such a level is a single block, so only its used texels need to move. A 12 x 12 chain
        // does not get here: its 6 x 6 level stops this loop at once, and that level and all after
        // it are buffered.
        for (; i < request.levels && dims.x <= DXT_BLOCK_CX && dims.y <= DXT_BLOCK_CY; ++i, dims = Half(dims)) {
            ASSERT(dims.x);
            ASSERT(dims.y);
            MirrorBlock(kind, levels[i], dims, flipX, flipY);
        }
    }
    if (i == request.levels)
        return;

    // Blocks that a mirror would split: through ARGB 8888 and back.
    const CImgFlipper* bufferedFlip = s_flippers.Find(FlipKey(32, flipX, flipY));
    ASSERT(bufferedFlip);
    // Sized for the first level left over. The later ones are no larger, so one buffer serves them
    // all.
    auto* buffer = static_cast<uint8_t*>(MEM_ALLOC(size_t{dims.x} * dims.y * 4, MemCategoryGetGrImg()));
    for (; i < request.levels; ++i, dims = Half(dims)) {
        uint8_t* argb[1] = {buffer};
        const uint8_t* level[1] = {levels[i]};
        ImgBltConvertLevels(argb, GR_FORMAT_ARGB_8888, nullptr, level, format, nullptr, dims, 1, 0, nullptr);
        bufferedFlip->flip(buffer, dims, dims.x * 4);
        uint8_t* back[1] = {levels[i]};
        const uint8_t* flipped[1] = {buffer};
        // Encodes over the level that was just decoded. Unlike the block moves this chooses new
        // endpoints, so colours may change slightly.
        ImgBltConvertLevels(back, format, nullptr, flipped, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
    }
    MEM_FREE(buffer);
}
