// Blit dispatch: the routine registry, pass selection, whole-image and
// rectangle blits across mip levels, and the rebuilding of the parts of lower
// levels that cannot be converted directly.

#include "Engine/Gr/Img/ImgBlt.h"

#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/include/CoreMem.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"

namespace {

// A lookup matches all three fields exactly, so a routine registered for one flag set is not found
// when a further flag is added to the request.
struct ImgBltKey {
    uint32_t dest, source, flags;
};

// The registry's hash: the fields overlap; it only selects the slot.
struct ImgBltKeyTraits {
    static uint32_t Hash(const ImgBltKey& k) { return ((k.source << 3) | k.dest) << 3 | k.flags; }
    static bool Equal(const ImgBltKey& a, const ImgBltKey& b) {
        return a.dest == b.dest && a.source == b.source && a.flags == b.flags;
    }
};

// The registry's hash chains nodes through the link inside them and reads the key from the routine
// entry. The node keeps only a pointer, so a registered table has to outlive the registry.
struct CImgBltNode {
    const ImgBltRoutine* routine;
    THashLink<CImgBltNode> link;
    ImgBltKey GetKey() const { return {routine->destFormat, routine->sourceFormat, routine->flags}; }
};

using CImgBltRegistry = THash<CImgBltNode, ImgBltKey, ImgBltKeyTraits>;

// Null until the first ImgBltRegister and again after ImgBltExit. The object is built in the
// static storage below by placement new, so it is ended by an explicit destructor call and its own
// memory is not freed.
constinit CImgBltRegistry* s_registry = nullptr;
alignas(CImgBltRegistry) unsigned char s_registryStorage[sizeof(CImgBltRegistry)];
// Node blocks, one per registered table, freed at exit.
constexpr unsigned IMG_BLT_TABLES = 16;
constinit CImgBltNode* s_nodeBlocks[IMG_BLT_TABLES] = {};
constinit unsigned s_nodeBlockCount = 0;

void ImgBltExit() {
    if (!s_registry)
        return;
    // The registry goes before the node blocks, because the links it chains through lie inside
    // those blocks.
    s_registry->~CImgBltRegistry();
    s_registry = nullptr;
    for (unsigned i = 0; i < s_nodeBlockCount; ++i)
        MEM_FREE(s_nodeBlocks[i]);
    s_nodeBlockCount = 0;
}

// For lookups, which need the tables in place; ImgBltGetRoutineCount tests the pointer itself and
// gives 0 instead of asserting.
CImgBltRegistry* Registry() {
    ASSERTMSG(s_registry, "ImgStartup");
    return s_registry;
}

struct BlockGeometry {
    Coord2u dims;      // pixels per block
    unsigned logX, logY;
    unsigned bytes;    // bytes per block
};

// Block sides must be powers of two, since callers shift by logX and logY and mask with dims - 1.
// A format without blocks has 1 x 1 geometry, so the same block arithmetic then counts pixels.
BlockGeometry GetGeometry(uint32_t format) {
    BlockGeometry g;
    g.dims = ImgFmtGetBlockSize(format);
    g.logX = MathHighBitPos(g.dims.x);
    g.logY = MathHighBitPos(g.dims.y);
    g.bytes = ImgFmtGetBlockBytes(format);
    return g;
}

// Also true for 0, because 0 & 0xffffffff is 0.
bool IsPow2(uint32_t v) { return !(v & (v - 1)); }

// The caller's pitches, or the tight ones when it gave none.
const uint32_t* DefaultPitches(const uint32_t* given, uint32_t format, uint32_t width, unsigned levels,
                               uint32_t* storage) {
    // Only the first entry decides, so a caller that gives a pitch for level 0 must give one for
    // each level it blits. Otherwise the result points into storage, which must hold levels
    // entries and live as long as the pitches are used.
    if (given && given[0])
        return given;
    ImgCalcPitches(format, width, levels, storage);
    return storage;
}

// One ARGB 8888 scratch image for a two-pass blit; its size checked.
class CImgBltScratch {
public:
    CImgBltScratch(bool needed, uint32_t w, uint32_t h) {
        if (!needed)
            return;
        const size_t pixels = size_t{w} * h;
        ASSERT(pixels <= (MAX_ALLOC - 1) / 4);
        // An empty area still gets 4 bytes, so a scratch that is needed never asks for a
        // zero-sized block.
        m_bits = static_cast<uint8_t*>(MEM_ALLOC(pixels ? pixels * 4 : 4, MemCategoryGetGrImg()));
    }
    ~CImgBltScratch() { MEM_FREE(m_bits); }
    // The destructor frees m_bits, so a copy would free the same block twice.
    CImgBltScratch(const CImgBltScratch&) = delete;
    CImgBltScratch& operator=(const CImgBltScratch&) = delete;
    uint8_t* Bits() const { return m_bits; }

private:
    uint8_t* m_bits = nullptr;
};

// With two routines, the first fills the scratch as tight rows of 4-byte pixels and the second
// reads it back with the same pitch. The scratch must hold dims.x * dims.y pixels; both callers
// size it for level 0, which covers the smaller levels too.
void RunPasses(const ImgBltRoutine* one, const ImgBltRoutine* two, uint8_t* scratch, uint8_t* dest,
               uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    if (!two) {
        one->blt(dest, destPitch, source, sourcePitch, dims);
        return;
    }
    one->blt(scratch, dims.x * 4, source, sourcePitch, dims);
    two->blt(dest, destPitch, scratch, dims.x * 4, dims);
}

// A start coordinate in blocks with the fraction n / d of a block by which the
// true start of the halved rectangle lies beyond it.
struct FracCoord {
    uint32_t v, n, d;

    // The first whole block at or after the true start: 2 + 1/2 gives 3. Remainder is the distance
    // from the true start to that block, in units of 1 / d.
    uint32_t Ceil() const { return v + (n != 0); }
    uint32_t Remainder() const { return n ? d - n : 0; }
    // Halves v + n / d exactly. An odd v passes its lost half block into the fraction, and a zero
    // fraction leaves d alone. Starting from 5: 2 + 1/2, then 1 + 1/4, then 0 + 5/8, which is
    // 0.625 = 5 / 8.
    void Halve() {
        if (v & 1) {
            n += d;
            d *= 2;
        } else if (n) {
            d *= 2;
        }
        v >>= 1;
    }
};

// Moves the start on the coarser grid so that both sides start at one pixel.
void AlignGrids(const FracCoord& dest, unsigned logDest, const FracCoord& source, unsigned logSource,
                uint32_t* destStart, uint32_t* sourceStart) {
    // Rounding up can move the two sides by different numbers of pixels. The difference is taken
    // over the common denominator and added to the start of the side with the smaller blocks, the
    // only one that can express it; equal block sizes need no step. Example: 4-pixel destination
    // blocks at 0 + 1/2 and source pixels at 2. The destination rounds up to block 1 (pixel 4), a
    // = (1 * 1) << 2 = 4, b = 0, denominator 2, so the source start becomes 2 + 2 = 4.
    const uint64_t denominator = uint64_t{source.d} * dest.d;
    if (logDest > logSource) {
        const uint64_t a = (uint64_t{dest.Remainder()} * source.d) << (logDest - logSource);
        const uint64_t b = uint64_t{source.Remainder()} * dest.d;
        *sourceStart += static_cast<uint32_t>((a - b) / denominator);
    } else if (logSource > logDest) {
        const uint64_t a = (uint64_t{source.Remainder()} * dest.d) << (logSource - logDest);
        const uint64_t b = uint64_t{dest.Remainder()} * source.d;
        *destStart += static_cast<uint32_t>((a - b) / denominator);
    }
}

// Whether source and destination still start at the same phase in one axis.
bool SamePhase(const FracCoord& dest, unsigned logDest, const FracCoord& source, unsigned logSource, bool blocky) {
    const uint64_t m = uint64_t{source.d} * dest.d;
    // Compares the fractions of a pixel at which the two starts lie, both brought to the common
    // denominator m.
    if (((uint64_t{source.n} << logSource) * dest.d) % m != ((uint64_t{dest.n} << logDest) * source.d) % m)
        return false;
    if (!blocky)
        return true;
    // Equal pixel fractions are not enough with blocks: the starts must also lie at the same
    // fraction of the smaller block. With 4-pixel blocks on both sides, a destination at 0 + 1/2
    // and a source at 1 + 0 pass the pixel test (4 % 2 = 0), yet are 2 pixels apart within a
    // block; here 0 differs from 1 and the test fails.
    const unsigned shiftS = logSource > logDest ? logSource - logDest : 0;
    const unsigned shiftD = logDest > logSource ? logDest - logSource : 0;
    return ((uint64_t{source.n} * dest.d) << shiftS) % m == ((uint64_t{dest.n} * source.d) << shiftD) % m;
}

// Filters the blocks of rect, counted on this level, from the area twice as large on the level
// above, passed to the mip filter as a chain of two levels. The level above must therefore already
// hold its final pixels, and level 0 has no source.
void RebuildRect(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims, const uint32_t* destPitches,
                 const BlockGeometry& g, const ImgRect& rect, unsigned level) {
    ASSERTMSG(IsPow2(destDims.x), "MathIsPow2(destDims.x)");
    ASSERTMSG(IsPow2(destDims.y), "MathIsPow2(destDims.y)");
    ASSERT(rect.x1 > rect.x0);
    ASSERT(rect.y1 > rect.y0);
    ASSERT(level);
    uint8_t* levels[2] = {
        destBits[level - 1] + 2 * (size_t{rect.y0} * destPitches[level - 1] + size_t{rect.x0} * g.bytes),
        destBits[level] + size_t{rect.y0} * destPitches[level] + size_t{rect.x0} * g.bytes};
    // In pixels of the level above. Blocks can reach past a small level, so the size is cut to
    // that level's own, at least 1. Example: destDims.x 8, level 3, one 4-pixel block: w = 8, but
    // level 2 is only 8 >> 2 = 2 pixels wide, so w becomes 2.
    uint64_t w = 2ull * (rect.x1 - rect.x0) * g.dims.x;
    uint64_t h = 2ull * (rect.y1 - rect.y0) * g.dims.y;
    if (destDims.x < w << (level - 1))
        w = destDims.x >> (level - 1) ? destDims.x >> (level - 1) : 1;
    if (destDims.y < h << (level - 1))
        h = destDims.y >> (level - 1) ? destDims.y >> (level - 1) : 1;
    const uint32_t pitches[2] = {destPitches[level - 1], destPitches[level]};
    ImgMipGenerate(levels, destFormat, {static_cast<uint32_t>(w), static_cast<uint32_t>(h)}, pitches, 1, 2, false);
}

// The strips of the level rectangle R outside the converted rectangle D.
void RebuildBorder(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims, const uint32_t* destPitches,
                   const ImgRect& R, const ImgRect& D, const BlockGeometry& g, unsigned level) {
    // The top and bottom strips take the full width of R; the side strips take only the rows of D,
    // so no corner is built twice. Each test also keeps empty strips from RebuildRect, which
    // asserts on them. On level 0, R equals D and nothing is rebuilt.
    if (R.y0 < D.y0)
        RebuildRect(destBits, destFormat, destDims, destPitches, g, {R.x0, R.y0, R.x1, D.y0}, level);
    if (D.y1 < R.y1)
        RebuildRect(destBits, destFormat, destDims, destPitches, g, {R.x0, D.y1, R.x1, R.y1}, level);
    if (R.x0 < D.x0 && D.y0 < D.y1)
        RebuildRect(destBits, destFormat, destDims, destPitches, g, {R.x0, D.y0, D.x0, D.y1}, level);
    if (D.x1 < R.x1 && D.y0 < D.y1)
        RebuildRect(destBits, destFormat, destDims, destPitches, g, {D.x1, D.y0, R.x1, D.y1}, level);
}

}  // namespace

// The first call creates the registry. Each call uses one of the IMG_BLT_TABLES block slots;
// ImgBltStartup takes six, or seven with SSE2. The nodes point into routines, so the table must
// stay in memory until exit.
void ImgBltRegister(const ImgBltRoutine* routines, unsigned count) {
    ASSERT(!StartupIsSealed());
    ASSERT(s_nodeBlockCount < IMG_BLT_TABLES);
    if (!s_registry) {
        s_registry = new (s_registryStorage) CImgBltRegistry();
        s_registry->Setup(0, static_cast<int>(offsetof(CImgBltNode, link)));
    }
    auto* nodes = static_cast<CImgBltNode*>(MEM_ALLOC(sizeof(CImgBltNode) * count, MemCategoryGetGrImg()));
    s_nodeBlocks[s_nodeBlockCount++] = nodes;
    for (unsigned i = 0; i < count; ++i) {
        CImgBltNode* node = new (&nodes[i]) CImgBltNode{&routines[i], {}};
        s_registry->Add(node);
    }
}

unsigned ImgBltGetRoutineCount() { return s_registry ? s_registry->Count() : 0; }

void ImgBltStartup() {
    // Any existing registry ends the start-up here, so this must run before other code calls
    // ImgBltRegister; otherwise neither the built-in tables nor the exit handler would be
    // registered.
    if (s_registry)
        return;
    const ImgBltTable tables[] = {ImgBltGetCopyRoutines(), ImgBltGetConvertRoutines(), ImgBltGetDecodeRoutines(),
                                  ImgBltGetEncodeRoutines(), ImgBltGetBlendRoutines()};
    for (const ImgBltTable& table : tables)
        ImgBltRegister(table.routines, table.count);
    // The first routine of a key wins: the SSE2 form of the DXT5 blend goes
    // in before the plain one of the same key.
    if (PlatformHasSse2()) {
        const ImgBltTable sse2 = ImgBltGetSse2BlendRoutines();
        ImgBltRegister(sse2.routines, sse2.count);
    }
    const ImgBltTable blocks = ImgBltGetBlockBlendRoutines();
    ImgBltRegister(blocks.routines, blocks.count);
    StartupRegisterExit(ImgBltExit);
}

const ImgBltRoutine* ImgBltFind(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags) {
    const CImgBltNode* node = Registry()->Find({destFormat, sourceFormat, bltFlags});
    return node ? node->routine : nullptr;
}

void ImgBltFindPasses(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags, bool allowDirect,
                      const ImgBltRoutine** passOne, const ImgBltRoutine** passTwo) {
    // Only a plain or preserving blit within one format with allowDirect false skips the direct
    // lookup. Failing a direct routine, the first pass converts to ARGB 8888 without flags,
    // because the scratch has no earlier content to keep, and the flags go to the second pass,
    // which sees the real destination. ARGB 4444 blended onto RGB 565 would become a plain
    // conversion followed by the ARGB 8888 blend onto RGB 565.
    if (destFormat != sourceFormat || allowDirect || (bltFlags & GR_BLT_BLEND)) {
        if (const ImgBltRoutine* direct = ImgBltFind(destFormat, sourceFormat, bltFlags)) {
            *passOne = direct;
            *passTwo = nullptr;
            return;
        }
    }
    *passOne = ImgBltFind(GR_FORMAT_ARGB_8888, sourceFormat, 0);
    *passTwo = ImgBltFind(destFormat, GR_FORMAT_ARGB_8888, bltFlags);
    ASSERT(*passOne);
    ASSERT(*passTwo);
}

void ImgBltCheckArgs(Coord2u destPos, Coord2u destDims, const ImgRect& sourceRect, Coord2u sourceDims,
                     unsigned levels) {
    // A single level is never halved, so any size will do for it.
    if (levels != 1) {
        ASSERTMSG(IsPow2(destDims.x), "MathIsPow2(destDims.x)");
        ASSERTMSG(IsPow2(destDims.y), "MathIsPow2(destDims.y)");
        ASSERTMSG(IsPow2(sourceDims.x), "MathIsPow2(sourceDims.x)");
        ASSERTMSG(IsPow2(sourceDims.y), "MathIsPow2(sourceDims.y)");
    }
    // These bounds keep the unsigned subtractions in ImgBltRect's clipping from wrapping. The end
    // of sourceRect may lie beyond the source image, since it is clipped there.
    ASSERT(destPos.x <= destDims.x);
    ASSERT(destPos.y <= destDims.y);
    ASSERT(sourceRect.x0 <= sourceDims.x);
    ASSERT(sourceRect.y0 <= sourceDims.y);
    ASSERT(sourceRect.x1 >= sourceRect.x0);
    ASSERT(sourceRect.y1 >= sourceRect.y0);
}

void ImgBltImage(uint8_t* const* destBits, uint32_t destFormat, const uint32_t* destPitches,
                 const uint8_t* const* sourceBits, uint32_t sourceFormat, const uint32_t* sourcePitches, Coord2u dims,
                 unsigned levels, uint32_t bltFlags, unsigned* passCount) {
    ASSERT(levels < MAX_MIP_LEVEL_COUNT);
    uint32_t destStorage[MAX_MIP_LEVEL_COUNT], sourceStorage[MAX_MIP_LEVEL_COUNT];
    destPitches = DefaultPitches(destPitches, destFormat, dims.x, levels, destStorage);
    sourcePitches = DefaultPitches(sourcePitches, sourceFormat, dims.x, levels, sourceStorage);
    const ImgBltRoutine *one, *two;
    ImgBltFindPasses(destFormat, sourceFormat, bltFlags, true, &one, &two);
    // One scratch of level 0's size serves the whole chain; with no levels none is allocated.
    CImgBltScratch scratch(two && levels, dims.x, dims.y);
    Coord2u level = dims;
    for (unsigned i = 0; i < levels; ++i) {
        ASSERT(destBits[i]);
        ASSERT(sourceBits[i]);
        RunPasses(one, two, scratch.Bits(), destBits[i], destPitches[i], sourceBits[i], sourcePitches[i], level);
        // Each side halves on its own and stops at 1, so 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
        level = {level.x >> 1 ? level.x >> 1 : 1, level.y >> 1 ? level.y >> 1 : 1};
    }
    if (passCount)
        *passCount = two ? 2 : 1;
}

void ImgBltConvertLevels(uint8_t* const* destBits, uint32_t destFormat, const uint32_t* destPitches,
                         const uint8_t* const* sourceBits, uint32_t sourceFormat, const uint32_t* sourcePitches,
                         Coord2u dims, unsigned levels, uint32_t bltFlags, unsigned* passCount) {
    ImgBltImage(destBits, destFormat, destPitches, sourceBits, sourceFormat, sourcePitches, dims, levels, bltFlags,
                passCount);
}

void ImgBltRect(uint8_t* const* destBits, uint32_t destFormat, Coord2u destPos, Coord2u destDims,
                const uint32_t* destPitches, const uint8_t* const* sourceBits, uint32_t sourceFormat,
                const ImgRect& sourceRect, Coord2u sourceDims, const uint32_t* sourcePitches, unsigned levels,
                uint32_t bltFlags, unsigned* passCount) {
    ImgBltCheckArgs(destPos, destDims, sourceRect, sourceDims, levels);
    // Both flags together would leave nothing to write, and each one needs a destination that has
    // the part to be preserved.
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));

    const BlockGeometry gD = GetGeometry(destFormat);
    const BlockGeometry gS = GetGeometry(sourceFormat);
    const uint32_t destBlockMaskX = gD.dims.x - 1, destBlockMaskY = gD.dims.y - 1;
    const uint32_t sourceBlockMaskX = gS.dims.x - 1, sourceBlockMaskY = gS.dims.y - 1;
    ASSERT(!(destDims.x & destBlockMaskX));
    ASSERT(!(destDims.y & destBlockMaskY));
    ASSERT(!(sourceDims.x & sourceBlockMaskX));
    ASSERT(!(sourceDims.y & sourceBlockMaskY));

    // 1 : 1, clipped by the destination and by the source image.
    auto least = [](uint32_t a, uint32_t b, uint32_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); };
    // Example: a 256-wide destination at x 200 and source columns 0 to 100 of 128 give least(56,
    // 100, 128) = 56, so the destination rectangle runs from 200 to 256.
    const uint32_t width =
        least(destDims.x - destPos.x, sourceRect.x1 - sourceRect.x0, sourceDims.x - sourceRect.x0);
    const uint32_t height =
        least(destDims.y - destPos.y, sourceRect.y1 - sourceRect.y0, sourceDims.y - sourceRect.y0);
    const ImgRect destRect = {destPos.x, destPos.y, destPos.x + width, destPos.y + height};

    ASSERT(levels);
    // Blocks are converted whole, so the clipped destination rectangle must start and end on block
    // edges.
    ASSERT(!(destRect.x0 & destBlockMaskX));
    ASSERT(!(destRect.y0 & destBlockMaskY));
    ASSERT(!(destRect.x1 & destBlockMaskX));
    ASSERT(!(destRect.y1 & destBlockMaskY));
    ASSERT(!(sourceRect.x0 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y0 & sourceBlockMaskY));
    ASSERT(!(sourceRect.x1 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y1 & sourceBlockMaskY));

    const ImgBltRoutine *one, *two;
    ImgBltFindPasses(destFormat, sourceFormat, bltFlags, true, &one, &two);
    CImgBltScratch scratch(two != nullptr, width, height);
    ASSERT(levels < MAX_MIP_LEVEL_COUNT);
    uint32_t destStorage[MAX_MIP_LEVEL_COUNT], sourceStorage[MAX_MIP_LEVEL_COUNT];
    destPitches = DefaultPitches(destPitches, destFormat, destDims.x, levels, destStorage);
    sourcePitches = DefaultPitches(sourcePitches, sourceFormat, sourceDims.x, levels, sourceStorage);

    // From here on, coordinates count blocks of the current level. R is every destination block
    // the blit touches, its start rounded down and its end up; E is the end of the blocks wholly
    // covered, rounded down. The blocks between the two are rebuilt from the level above.
    ImgRect R = {destRect.x0 >> gD.logX, destRect.y0 >> gD.logY, destRect.x1 >> gD.logX, destRect.y1 >> gD.logY};
    Coord2u E = {R.x1, R.y1};
    FracCoord dx{R.x0, 0, 1}, dy{R.y0, 0, 1};
    FracCoord sx{sourceRect.x0 >> gS.logX, 0, 1}, sy{sourceRect.y0 >> gS.logY, 0, 1};
    const bool blockyX = gD.dims.x > 1 || gS.dims.x > 1;
    const bool blockyY = gD.dims.y > 1 || gS.dims.y > 1;

    unsigned level = 0;
    // Example with 1 x 1 blocks and columns 5 to 11 on both sides. Level 1: the start is 2.5, R is
    // 2 to 6 and E is 5, so columns 3 and 4 are converted and 2 and 5 rebuilt. Level 2: the start
    // is 1.25, R is 1 to 3 and E is 2; rounding the start up gives 2, nothing is wholly covered,
    // and the loop ends.
    for (;; ++level) {
        uint32_t cDx = dx.Ceil(), cDy = dy.Ceil(), cSx = sx.Ceil(), cSy = sy.Ceil();
        AlignGrids(dx, gD.logX, sx, gS.logX, &cDx, &cSx);
        AlignGrids(dy, gD.logY, sy, gS.logY, &cDy, &cSy);
        // No block of this level is wholly covered. The level number stays, so the loop at the end
        // rebuilds this level from R. On level 0 this means an empty clipped rectangle, which is
        // an assertion.
        if (cDx >= E.x || cDy >= E.y) {
            ASSERT(level);
            break;
        }
        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        uint8_t* d = destBits[level] + size_t{cDy} * destPitches[level] + size_t{cDx} * gD.bytes;
        const uint8_t* s = sourceBits[level] + size_t{cSy} * sourcePitches[level] + size_t{cSx} * gS.bytes;
        const Coord2u dims = {(E.x - cDx) * gD.dims.x, (E.y - cDy) * gD.dims.y};
        RunPasses(one, two, scratch.Bits(), d, destPitches[level], s, sourcePitches[level], dims);
        // The strips come from the finished level above, so they carry what the blit wrote there,
        // blending included.
        RebuildBorder(destBits, destFormat, destDims, destPitches, R, {cDx, cDy, E.x, E.y}, gD, level);
        if (level + 1 == levels) {
            if (passCount)
                *passCount = two ? 2 : 1;
            return;
        }
        dx.Halve();
        dy.Halve();
        sx.Halve();
        sy.Halve();
        R = {dx.v, dy.v, (R.x1 + 1) >> 1, (R.y1 + 1) >> 1};
        E = {E.x >> 1, E.y >> 1};
        // The next level cannot be converted when no covered block remains or when the two starts
        // no longer line up: destination 5 and source 4 halve to 2.5 and 2, half a pixel apart. R
        // already describes that next level, so level moves on before the break.
        if (E.x <= R.x0 || E.y <= R.y0 || !SamePhase(dx, gD.logX, sx, gS.logX, blockyX) ||
            !SamePhase(dy, gD.logY, sy, gS.logY, blockyY)) {
            ++level;
            break;
        }
    }
    // Goes downward in order, as each level is filtered from the one just completed. R is used
    // first and then halved outward, so it keeps covering every touched block.
    for (; level < levels; ++level) {
        RebuildRect(destBits, destFormat, destDims, destPitches, gD, R, level);
        R = {R.x0 >> 1, R.y0 >> 1, (R.x1 + 1) >> 1, (R.y1 + 1) >> 1};
    }
    if (passCount)
        *passCount = two ? 2 : 1;
}

void ImgBltRegenerateMips(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims,
                          const uint32_t* destPitches, const ImgRect& rect, unsigned levels) {
    ASSERT(levels < MAX_MIP_LEVEL_COUNT);
    const BlockGeometry g = GetGeometry(destFormat);
    uint32_t storage[MAX_MIP_LEVEL_COUNT];
    destPitches = DefaultPitches(destPitches, destFormat, destDims.x, levels, storage);
    // Rounded outward to whole blocks, then halved before each rebuild because the first level
    // built is 1. With 4-pixel blocks, columns 4 to 12 are blocks 1 to 3 on level 0 and 0 to 2 on
    // level 1. With one level or none, nothing is done.
    ImgRect R = {rect.x0 >> g.logX, rect.y0 >> g.logY, (rect.x1 + g.dims.x - 1) >> g.logX,
                 (rect.y1 + g.dims.y - 1) >> g.logY};
    for (unsigned level = 1; level < levels; ++level) {
        R = {R.x0 >> 1, R.y0 >> 1, (R.x1 + 1) >> 1, (R.y1 + 1) >> 1};
        RebuildRect(destBits, destFormat, destDims, destPitches, g, R, level);
    }
}
