// Block compositing of DXT5 textures through DXTA masks, and the job
// wrappers of composites and large blits.

#include "Engine/Gr/Img/ImgComposite.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Services/JobManager/JobManager.h"

namespace {

// Blends a rectangle of DXT5 blocks over a DXT5 destination and wraps that work, or one ImgBltRect
// call, as a job. ImgCompositeBlocks checks and cuts the rectangle, builds a matrix per pass, then
// walks the blocks and hands each to CompositeBlock, which first sorts the passes by mask coverage
// and picks the cheapest route: leave, copy, recolour the endpoints, or decode, blend and encode.
// Colour and alpha halves are handled separately throughout. The job starters copy the arguments
// into the job record before adding it to a group, and a done flag tells the polling thread when
// the pixels are ready.
constexpr uint32_t BLOCK_SIZE_BIT_MASK_X = DXT_BLOCK_CX - 1;
constexpr uint32_t BLOCK_SIZE_BIT_MASK_Y = DXT_BLOCK_CY - 1;
constexpr unsigned DXT5_BYTES = 16, DXTA_BYTES = 8;

// Colours as (blue, green, red) in 0 to 1.
struct Rgb {
    float c[3];
};

// Dividing by each field's own maximum puts 5-bit and 6-bit channels on one scale, so 0xffff gives
// exactly 1, 1, 1.
Rgb Decode565(uint16_t v) {
    return {{static_cast<float>(v & 31) / 31.0f, static_cast<float>((v >> 5) & 63) / 63.0f,
             static_cast<float>(v >> 11) / 31.0f}};
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

Rgb Recolor(const CImgAdjMatrix& m, const Rgb& in) {
    Rgb out;
    m.Apply(in.c, out.c);
    // The matrix can push a channel outside 0 to 1, and Encode565 packs its fields without
    // masking: a blue of 1.1 would round to 34 and set the lowest green bit.
    for (float& v : out.c)
        v = Clamp01(v);
    return out;
}

// Channels must already lie in 0 to 1. Pure red gives 31 << 11, which is 0xf800.
uint16_t Encode565(const Rgb& v) {
    return static_cast<uint16_t>(MathRoundToUnsigned(v.c[2] * 31.0f) << 11 |
                                 MathRoundToUnsigned(v.c[1] * 63.0f) << 5 | MathRoundToUnsigned(v.c[0] * 31.0f));
}

// Always four-colour order, whatever the endpoints' order.
void Palette(const Rgb& c0, const Rgb& c1, Rgb* palette) {
    palette[0] = c0;
    palette[1] = c1;
    for (unsigned ch = 0; ch < 3; ++ch) {
        const float d = c0.c[ch] - c1.c[ch];
        // Index 2 lies nearer c0 and index 3 nearer c1: with c0 at 0.9 and c1 at 0.3 they become
        // 0.7 and 0.5.
        palette[2].c[ch] = c1.c[ch] + d * (2.0f / 3.0f);
        palette[3].c[ch] = c1.c[ch] + d * (1.0f / 3.0f);
    }
}

// The 16 texel colours of a colour half, its endpoints optionally recoloured.
void HalfColors(const uint8_t* half, const CImgAdjMatrix* matrix, Rgb* texels) {
    Rgb c0 = Decode565(ImgDxtLoad16(half)), c1 = Decode565(ImgDxtLoad16(half + 2));
    // Recolouring the two endpoints instead of 16 texels needs only two matrix calls. The results
    // stay floats here, whereas RecolorHalf rounds them back to 5 and 6 bits.
    if (matrix) {
        c0 = Recolor(*matrix, c0);
        c1 = Recolor(*matrix, c1);
    }
    Rgb palette[4];
    Palette(c0, c1, palette);
    const uint32_t indices = ImgDxtLoad32(half + 4);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

// A DXTA block's eight mask values in 0 to 1, per texel.
void MaskValues(const uint8_t* block, float* values) {
    const float a0 = block[0], a1 = block[1];
    float palette[8] = {a0 / 255.0f, a1 / 255.0f};
    // The order of the endpoints selects the palette. With 255 and 0 there are six steps between
    // them, index 2 being 6/7; otherwise there are four steps, and indices 6 and 7 are fixed at 0
    // and 1.
    if (block[0] > block[1]) {
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = ((7 - k) * a0 + k * a1) / 7.0f / 255.0f;
    } else {
        for (int k = 1; k < 5; ++k)
            palette[k + 1] = ((5 - k) * a0 + k * a1) / 5.0f / 255.0f;
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
    // Each texel has a 3-bit index, the first texel in the lowest bits, so 16 texels use 48 bits.
    const uint64_t bits = ImgDxtLoadAlphaBits(block);
    for (unsigned i = 0; i < DXT_TEXELS; ++i)
        values[i] = palette[(bits >> (3 * i)) & 7];
}

// A colour half through a matrix: endpoints recoloured and requantised,
// larger first.
void RecolorHalf(uint8_t* dest, const uint8_t* source, const CImgAdjMatrix& matrix) {
    const uint16_t n0 = Encode565(Recolor(matrix, Decode565(ImgDxtLoad16(source))));
    const uint16_t n1 = Encode565(Recolor(matrix, Decode565(ImgDxtLoad16(source + 2))));
    uint32_t indices = ImgDxtLoad32(source + 4);
    const bool exchange = n0 < n1;
    // Swapping the endpoints must not change any texel, so the low bit of each 2-bit index flips:
    // 0 trades with 1, and 2 with 3.
    if (exchange)
        indices ^= 0x55555555u;
    // Equal endpoints make all palette entries the same, so a flat block gets index 0 everywhere.
    if (n0 == n1)
        indices = 0;
    ImgDxtStore16(dest, exchange ? n1 : n0);
    ImgDxtStore16(dest + 2, exchange ? n0 : n1);
    ImgDxtStore32(dest + 4, indices);
}

// Source alpha merged into the destination's: an opaque-ish source wins,
// a faint one brightens a faint destination.
void MergeAlpha(uint8_t* dest, const uint8_t* source) {
    uint8_t s[DXT_TEXELS], d[DXT_TEXELS], out[DXT_TEXELS];
    ImgDxtDecodeAlphaValues(s, source);
    ImgDxtDecodeAlphaValues(d, dest);
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        // The source is tested first, so a source above 127 replaces even a stronger destination.
        // Below that, a destination of 100 with a source of 51 rises by 155 * 51 / 255 = 31 to
        // 131, while a destination of 128 or more stays.
        if (s[i] > 127)
            out[i] = s[i];
        else if (d[i] < 128)
            out[i] = static_cast<uint8_t>(d[i] + (255 - d[i]) * s[i] / 255);
        else
            out[i] = d[i];
    }
    ImgDxtEncodeAlphaValues(dest, out);
}

// Index 0 everywhere means the second endpoint is never used, so its value does not matter. White
// blocks encoded in another way give false and take the slower path with the same intent.
bool PlainWhite(const uint8_t* colorHalf) {
    return ImgDxtLoad16(colorHalf) == 0xffff && ImgDxtLoad32(colorHalf + 4) == 0;
}

// State shared by all blocks of one composite, so the matrices are built once. Entries from
// passCount on are not set and must not be read.
struct Passes {
    const ImgCompositeArgs* args;
    CImgAdjMatrix matrix[IMG_COMPOSITE_MAX_PASS_COUNT];
    bool recolor[IMG_COMPOSITE_MAX_PASS_COUNT];
};

// Null tells HalfColors to use the source colours as they are.
const CImgAdjMatrix* MatrixOf(const Passes& passes, int pass) {
    return passes.recolor[pass] ? &passes.matrix[pass] : nullptr;
}

// Blends one 16-byte block in place. The first loop only classifies: base is the last pass that
// covers the block completely, or -1 while the destination still shows through, and listed holds,
// in order, the passes to blend on top of it.
void CompositeBlock(const Passes& passes, uint8_t* dest, const uint8_t* source, const uint8_t* const* masks) {
    const ImgCompositeArgs& a = *passes.args;
    int base = -1;
    bool modulate = false, merge = false;
    int listed[IMG_COMPOSITE_MAX_PASS_COUNT];
    unsigned listedCount = 0, first = 0;
    // Pass 0 as base or modulate never looks at its mask. A base pass replaces the alpha half at
    // once, before any later merge reads it.
    if (a.ops[0] == IMG_COMPOSITE_OP_BASE) {
        base = 0;
        std::memcpy(dest, source, DXT_HALF_BYTES);
        first = 1;
    } else if (a.ops[0] == IMG_COMPOSITE_OP_MODULATE) {
        // Multiplying by white changes nothing, so such a block need not be decoded and encoded,
        // which would cost precision.
        if (!PlainWhite(source + DXT_HALF_BYTES)) {
            listed[listedCount++] = 0;
            modulate = true;
        }
        first = 1;
    }
    // A full mask hides everything beneath, so earlier passes are dropped. With a base, a partial
    // and then a full mask, only the last pass remains and the block takes the direct route at the
    // end of the classification.
    for (unsigned p = first; p < a.passCount; ++p) {
        const uint8_t* mask = masks[p];
        if (!mask || ImgDxtAlphaHalfIsFull(mask)) {
            base = static_cast<int>(p);
            listedCount = 0;
            modulate = false;
        } else if (ImgDxtAlphaHalfIsZero(mask)) {
            continue;
        } else {
            listed[listedCount++] = static_cast<int>(p);
        }
        // Reached for full and partial masks but not for zero ones. The flag outlives a later
        // covering pass, and the merge itself is not weighted by the mask: it runs over all 16
        // texels.
        merge = merge || a.ops[p] == IMG_COMPOSITE_OP_MERGE_ALPHA;
    }
    if (merge)
        MergeAlpha(dest, source);
    // Nothing touches the block, so its destination bytes stay exactly as they were.
    if (!listedCount && base < 0)
        return;

    const uint8_t* sourceColor = source + DXT_HALF_BYTES;
    uint8_t* destColor = dest + DXT_HALF_BYTES;
    // One covering pass needs no texel decoding: the colour half is copied, or just its endpoints
    // are recoloured.
    if (!listedCount) {
        if (passes.recolor[base])
            RecolorHalf(destColor, sourceColor, passes.matrix[base]);
        else
            std::memcpy(destColor, sourceColor, DXT_HALF_BYTES);
        return;
    }

    Rgb acc[DXT_TEXELS], layer[DXT_TEXELS];
    // The blend starts from the covering pass if there is one, otherwise from the destination's
    // present colours.
    if (base >= 0)
        HalfColors(sourceColor, MatrixOf(passes, base), acc);
    else
        HalfColors(destColor, nullptr, acc);
    unsigned next = 0;
    // This is set only while no later pass covers the block, so the accumulator holds destination
    // colours here. Modulate is 80, or 0x50, which lacks the recolour bit; hence no matrix.
    if (modulate) {
        HalfColors(sourceColor, nullptr, layer);
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            for (unsigned ch = 0; ch < 3; ++ch)
                acc[i].c[ch] *= layer[i].c[ch];
        next = 1;
    }
    for (; next < listedCount; ++next) {
        const int p = listed[next];
        // The same source colours serve each pass, differing only by matrix and mask. Order
        // matters, since each blend works on the result of the one before.
        HalfColors(sourceColor, MatrixOf(passes, p), layer);
        float m[DXT_TEXELS];
        MaskValues(masks[p], m);
        for (unsigned i = 0; i < DXT_TEXELS; ++i)
            for (unsigned ch = 0; ch < 3; ++ch)
                acc[i].c[ch] = (1.0f - m[i]) * acc[i].c[ch] + m[i] * layer[i].c[ch];
    }
    // Green and red are cut to 8 bits from a finer rounding.
    uint32_t texels[DXT_TEXELS];
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        // Blue is rounded to nearest while green and red drop the fraction: 0.25 is 63.75 in
        // 255ths and gives blue 64 but green and red 63.
        const uint32_t b = MathRoundToUnsigned(Clamp01(acc[i].c[0]) * 255.0f);
        const uint32_t g = MathRoundToUnsignedLarge(Clamp01(acc[i].c[1]) * 32640.0f) >> 7;
        const uint32_t r = MathRoundToUnsignedLarge(Clamp01(acc[i].c[2]) * 16711680.0f) >> 16;
        texels[i] = 0xff000000u | r << 16 | g << 8 | b;
    }
    ImgDxtEncodeColorBlock(destColor, texels, 0);
}

}  // namespace

void ImgCompositeBlocks(const ImgCompositeArgs& a) {
    const Coord2u destDims = {a.destWidth, a.destHeight}, sourceDims = {a.sourceWidth, a.sourceHeight};
    const ImgRect& sourceRect = a.sourceRect;
    ImgBltCheckArgs({a.destX, a.destY}, destDims, sourceRect, sourceDims, 1);
    ASSERT(a.passCount >= 1 && a.passCount <= IMG_COMPOSITE_MAX_PASS_COUNT);
    // Cut to the destination and to the source (masks share the source's size).
    auto least = [](uint32_t x, uint32_t y, uint32_t z) { return x < y ? (x < z ? x : z) : (y < z ? y : z); };
    // The smallest of the three extents wins. A 64 wide rectangle placed at x 240 of a 256 wide
    // destination is cut to 16.
    const uint32_t width =
        least(sourceRect.x1 - sourceRect.x0, destDims.x - a.destX, sourceDims.x - sourceRect.x0);
    const uint32_t height =
        least(sourceRect.y1 - sourceRect.y0, destDims.y - a.destY, sourceDims.y - sourceRect.y0);
    const ImgRect destRect = {a.destX, a.destY, a.destX + width, a.destY + height};
    // Blocks are written whole, so a corner inside a block would change pixels outside the
    // rectangle. The source corners are tested as passed in, before the cut.
    ASSERT(!(destDims.x & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(destDims.y & BLOCK_SIZE_BIT_MASK_Y));
    ASSERT(!(sourceDims.x & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(sourceDims.y & BLOCK_SIZE_BIT_MASK_Y));
    ASSERT(!(destRect.x0 & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(destRect.y0 & BLOCK_SIZE_BIT_MASK_Y));
    ASSERT(!(destRect.x1 & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(destRect.y1 & BLOCK_SIZE_BIT_MASK_Y));
    ASSERT(!(sourceRect.x0 & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(sourceRect.y0 & BLOCK_SIZE_BIT_MASK_Y));
    ASSERT(!(sourceRect.x1 & BLOCK_SIZE_BIT_MASK_X));
    ASSERT(!(sourceRect.y1 & BLOCK_SIZE_BIT_MASK_Y));

    const uint32_t destPitch = ImgCalcPitch(GR_FORMAT_DXT5, destDims.x, 0);
    const uint32_t sourcePitch = ImgCalcPitch(GR_FORMAT_DXT5, sourceDims.x, 0);
    const uint32_t maskPitch = ImgCalcPitch(GR_FORMAT_DXTA, sourceDims.x, 0);

    Passes passes;
    passes.args = &a;
    for (unsigned p = 0; p < a.passCount; ++p) {
        const ImgCompositeParams& q = a.params[p];
        // The test is on the bit, not the named operation: base (200, 0xc8) and merge alpha (130,
        // 0x82) both carry 0x80 and so are recoloured with their parameters.
        passes.recolor[p] = (a.ops[p] & 0xff) & IMG_COMPOSITE_OP_RECOLOR;
        if (passes.recolor[p])
            passes.matrix[p].InitUnit(q.brightness, q.contrast, q.hue, q.saturation, q.lightness);
        else
            passes.matrix[p].InitUnit(0, 1, 0, 1, 1);
    }

    const uint32_t blockCols = width / DXT_BLOCK_CX, blockRows = height / DXT_BLOCK_CY;
    const size_t sx = sourceRect.x0 / DXT_BLOCK_CX, sy = sourceRect.y0 / DXT_BLOCK_CY;
    for (uint32_t row = 0; row < blockRows; ++row) {
        // Pitches count bytes per row of blocks, so pixel positions are divided by the block size
        // first. Widening to size_t keeps the offset from wrapping in 32 bits.
        uint8_t* d = a.destBits + (destRect.y0 / DXT_BLOCK_CY + size_t{row}) * destPitch +
                     size_t{destRect.x0 / DXT_BLOCK_CX} * DXT5_BYTES;
        const uint8_t* s = a.sourceBits + (sy + row) * sourcePitch + sx * DXT5_BYTES;
        const uint8_t* masks[IMG_COMPOSITE_MAX_PASS_COUNT] = {};
        // Masks are addressed with the source position, not the destination's. A null mask must
        // stay null through all the stepping, because CompositeBlock reads it as full coverage.
        for (unsigned p = 0; p < a.passCount; ++p)
            masks[p] = a.masks[p] ? a.masks[p] + (sy + row) * maskPitch + sx * DXTA_BYTES : nullptr;
        for (uint32_t col = 0; col < blockCols; ++col) {
            CompositeBlock(passes, d, s, masks);
            d += DXT5_BYTES;
            s += DXT5_BYTES;
            for (unsigned p = 0; p < a.passCount; ++p)
                masks[p] = masks[p] ? masks[p] + DXTA_BYTES : nullptr;
        }
    }
}

// --- Jobs -----------------------------------------------------------------------------

namespace {

// The composite as the job record holds it: positions and sizes in 16 bits.
struct ImgCompositeJobData {
    uint8_t* destBits;
    uint16_t destX, destY, destWidth, destHeight;
    const uint8_t* sourceBits;
    uint32_t sourceRect[4];
    uint16_t sourceWidth, sourceHeight;
    uint32_t passCount;
    const uint8_t* masks[IMG_COMPOSITE_MAX_PASS_COUNT];
    float params[IMG_COMPOSITE_MAX_PASS_COUNT][5];
    uint32_t ops[IMG_COMPOSITE_MAX_PASS_COUNT];
    // Written by the worker and polled by another thread; the other fields are fixed before the
    // job is added.
    std::atomic<uint32_t> done;
};

// Larger values would lose their high bits in the record, so they assert.
uint16_t Narrow16(uint32_t v) {
    ASSERT(v <= 0xffff);
    return static_cast<uint16_t>(v);
}

void ImgCompositeJobProc(JmJob* job) {
    ImgCompositeJobData* data = job->Data<ImgCompositeJobData>();
    ImgCompositeArgs a;
    a.destBits = data->destBits;
    a.destX = data->destX;
    a.destY = data->destY;
    a.destWidth = data->destWidth;
    a.destHeight = data->destHeight;
    a.sourceBits = data->sourceBits;
    a.sourceRect = {data->sourceRect[0], data->sourceRect[1], data->sourceRect[2], data->sourceRect[3]};
    a.sourceWidth = data->sourceWidth;
    a.sourceHeight = data->sourceHeight;
    a.passCount = data->passCount;
    // All slots are copied, including unused ones, which the starter filled with null masks and
    // operation 0.
    for (unsigned p = 0; p < IMG_COMPOSITE_MAX_PASS_COUNT; ++p) {
        a.masks[p] = data->masks[p];
        a.params[p] = {data->params[p][0], data->params[p][1], data->params[p][2], data->params[p][3],
                       data->params[p][4]};
        a.ops[p] = data->ops[p];
    }
    ImgCompositeBlocks(a);
    // Release order pairs with the acquire load in ImgCompositeJobIsDone: whoever reads 1 also
    // sees the finished destination blocks.
    data->done.store(1, std::memory_order_release);
}

struct ImgBltJobData {
    ImgBltRectArgs args;
    std::atomic<uint32_t> done;
};

void ImgBltJobProc(JmJob* job) {
    ImgBltJobData* data = job->Data<ImgBltJobData>();
    const ImgBltRectArgs& a = data->args;
    ImgBltRect(a.destBits, a.destFormat, a.destPos, a.destDims, a.destPitches, a.sourceBits, a.sourceFormat,
               a.sourceRect, a.sourceDims, a.sourcePitches, a.levels, a.bltFlags, a.passCount);
    data->done.store(1, std::memory_order_release);
}

}  // namespace

void ImgCompositeJobStart(JmGroup* group, JmJob* job, const ImgCompositeArgs& a) {
    ASSERT(group && job);
    ASSERT(a.passCount >= 1 && a.passCount <= IMG_COMPOSITE_MAX_PASS_COUNT);
    JmJobReset(job, ImgCompositeJobProc, 0);
    // The record's data area is raw storage, so the object, including its atomic, is constructed
    // in place.
    auto* data = new (job->Data<ImgCompositeJobData>()) ImgCompositeJobData{};
    data->destBits = a.destBits;
    data->destX = Narrow16(a.destX);
    data->destY = Narrow16(a.destY);
    data->destWidth = Narrow16(a.destWidth);
    data->destHeight = Narrow16(a.destHeight);
    data->sourceBits = a.sourceBits;
    data->sourceRect[0] = a.sourceRect.x0;
    data->sourceRect[1] = a.sourceRect.y0;
    data->sourceRect[2] = a.sourceRect.x1;
    data->sourceRect[3] = a.sourceRect.y1;
    data->sourceWidth = Narrow16(a.sourceWidth);
    data->sourceHeight = Narrow16(a.sourceHeight);
    data->passCount = a.passCount;
    for (unsigned p = 0; p < IMG_COMPOSITE_MAX_PASS_COUNT; ++p) {
        const bool used = p < a.passCount;
        const ImgCompositeParams& q = a.params[p];
        data->masks[p] = used ? a.masks[p] : nullptr;
        const float values[5] = {q.brightness, q.contrast, q.hue, q.saturation, q.lightness};
        std::memcpy(data->params[p], values, sizeof values);
        data->ops[p] = used ? a.ops[p] : 0;
    }
    data->done.store(0, std::memory_order_relaxed);
    // Must come last: a worker may start the job as soon as it is in the group, so the record and
    // the cleared flag have to be complete.
    JmGroupAddJob(group, job);
}

bool ImgCompositeJobIsDone(JmJob* job) {
    return job->Data<ImgCompositeJobData>()->done.load(std::memory_order_acquire) != 0;
}

bool ImgBltWantsJob(uint32_t immediate, const ImgRect& rect) {
    // The product is taken in 64 bits so that large rectangles cannot wrap. A 64 by 64 blit is
    // exactly 4096 pixels and stays on the calling thread; 68 by 64 becomes a job.
    return !immediate && uint64_t{rect.x1 - rect.x0} * (rect.y1 - rect.y0) > 4096;
}

void ImgBltJobStart(const ImgBltRectArgs& args, JmGroup** groupOut, JmJob** jobOut) {
    ASSERT(groupOut && jobOut);
    JmGroup* group = JmGroupCreate();
    JmJob* job = JmJobAlloc();
    JmJobReset(job, ImgBltJobProc, 0);
    // The copy is shallow: the level pointer arrays, pitches and passCount target must outlive the
    // job, not just this call.
    auto* data = new (job->Data<ImgBltJobData>()) ImgBltJobData{args, {}};
    data->done.store(0, std::memory_order_relaxed);
    JmGroupAddJob(group, job);
    *groupOut = group;
    *jobOut = job;
}

bool ImgBltJobIsDone(JmJob* job) { return job->Data<ImgBltJobData>()->done.load(std::memory_order_acquire) != 0; }
