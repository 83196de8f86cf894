// The colour half encoders: the quality encoder (least-squares endpoints in
// luma and chroma, then a refinement search one 565 unit at a time), the
// principal-axis encoder and the solid colour half.

#include <array>
#include <cmath>
#include <cstdlib>

#include <emmintrin.h>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"

namespace {

// The lowest 8-bit value that quantises to each 5- and 6-bit value: the
// midpoints between neighbouring expansions.
constexpr uint8_t QUANT5_FROM[32] = {0,   4,   12,  20,  28,  37,  45,  53,  61,  70,  78,
                                     86,  94,  103, 111, 119, 127, 136, 144, 152, 161, 169,
                                     177, 185, 194, 202, 210, 218, 227, 235, 243, 251};
constexpr uint8_t QUANT6_FROM[64] = {0,   2,   6,   10,  14,  18,  22,  26,  30,  34,  38,  42,  46,
                                     50,  54,  58,  62,  67,  71,  75,  79,  83,  87,  91,  95,  99,
                                     103, 107, 111, 115, 119, 123, 127, 132, 136, 140, 144, 148, 152,
                                     156, 160, 164, 168, 172, 176, 180, 184, 188, 193, 197, 201, 205,
                                     209, 213, 217, 221, 225, 229, 233, 237, 241, 245, 249, 253};

// Turns a list of bucket starts into a direct lookup. The starts must ascend from 0; q only moves
// forward and stops at the last bucket. With the 5-bit list, 3 stays in bucket 0 and 4 opens
// bucket 1.
template <size_t N>
constexpr std::array<uint8_t, 256> BuildQuant(const uint8_t (&from)[N]) {
    std::array<uint8_t, 256> table{};
    unsigned q = 0;
    for (unsigned v = 0; v < 256; ++v) {
        while (q + 1 < N && v >= from[q + 1])
            ++q;
        table[v] = static_cast<uint8_t>(q);
    }
    return table;
}
constexpr std::array<uint8_t, 256> s_quant5 = BuildQuant(QUANT5_FROM);
constexpr std::array<uint8_t, 256> s_quant6 = BuildQuant(QUANT6_FROM);
static_assert(s_quant5[3] == 0 && s_quant5[4] == 1 && s_quant5[255] == 31 && s_quant6[253] == 63);

// Rounds each channel to its nearest 565 level and ignores alpha.
uint16_t Quantise(uint32_t argb) {
    return static_cast<uint16_t>(s_quant5[(argb >> 16) & 0xff] << 11 | s_quant6[(argb >> 8) & 0xff] << 5 |
                                 s_quant5[argb & 0xff]);
}

// Luma and chroma in 16.16 fixed point (BT.709 weights).
struct Ycc {
    int64_t y, cb, cr;
};
// The largest negative chroma sum is (25356 + 7540) * 255 = 8388480, which is this offset, so both
// chroma values start at 0. Each positive weight sum also keeps the three channels at or below
// 0xffffff.
constexpr int64_t YCC_CHROMA_OFFSET = 0x7fff80;

[[gnu::always_inline]] inline Ycc ToYcc(int64_t r, int64_t g, int64_t b) {
    return {13992 * r + 47053 * g + 4748 * b, 32897 * b - 25356 * g - 7540 * r + YCC_CHROMA_OFFSET,
            32897 * r - 29881 * g - 3015 * b + YCC_CHROMA_OFFSET};
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Back to 8-bit RGB with the inverse BT.709 multipliers (units of 2^-16).
void FromYcc(const Ycc& c, int64_t rgb[3]) {
    // Luma times 2^16 and chroma times its multiplier both carry 32 fraction bits, so adding half
    // and shifting by 32 rounds to the nearest integer. The clamp is needed even for plain white,
    // whose luma of 0xffffff rounds to 256.
    const int64_t cb = c.cb - YCC_CHROMA_OFFSET;
    const int64_t cr = c.cr - YCC_CHROMA_OFFSET;
    const int64_t half = int64_t{1} << 31;
    rgb[0] = Clamp((c.y * 65536 + 103197 * cr + half) >> 32, 0, 255);
    rgb[1] = Clamp((c.y * 65536 - 12272 * cb - 30688 * cr + half) >> 32, 0, 255);
    rgb[2] = Clamp((c.y * 65536 + 121613 * cb + half) >> 32, 0, 255);
}

// The result of trying one endpoint pair. The error is the selected texels' summed distance, and
// the indices are already packed for the block. A positive channel error means the chosen entries
// are too dark in that channel, which is what gives Refine its direction.
struct PairScore {
    int64_t error;
    int64_t channelError[3];  // B, G, R: sum of texel - chosen entry
    uint32_t indices;
};

// The texels in luma and chroma, one array per channel so that four texels
// are compared with a palette entry at once. Values fit 25 bits.
struct ColorInput {
    alignas(16) int32_t y[DXT_TEXELS];
    alignas(16) int32_t cb[DXT_TEXELS];
    alignas(16) int32_t cr[DXT_TEXELS];
    unsigned position[DXT_TEXELS];  // the selected texels, in order
    // The position list, the mask and the bit set describe one selection in three forms: for
    // ordered scalar sums, for masking lanes and for counting. They have to be filled together,
    // and only the first count positions are set.
    unsigned count;
    alignas(16) int32_t selectedMask[DXT_TEXELS];  // -1 for a selected texel, else 0
    unsigned selectedBits;    // bit i: texel i is selected
    int64_t channelSum[3];    // B, G, R over the selected texels
    // Set when fewer than 16 texels are selected. The endpoints must then satisfy c0 <= c1, so
    // that index 3 is free for the others.
    bool transparent;
};

// Horizontal sum of four 32-bit lanes.
[[gnu::always_inline]] inline int32_t SumLanes(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// SSE2 has no 32-bit absolute value: XOR with the sign mask and subtracting it negates the
// negative lanes and leaves the others alone.
[[gnu::always_inline]] inline __m128i Abs4(__m128i v) {
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

unsigned Popcount16(unsigned v) {
    v = v - ((v >> 1) & 0x5555);
    v = (v & 0x3333) + ((v >> 2) & 0x3333);
    v = (v + (v >> 4)) & 0x0f0f;
    // The mask keeps five bits because a full block counts 16.
    return (v + (v >> 8)) & 0x1f;
}

// Bits 0-15 moved to the even bits 0-30.
uint32_t SpreadBits(uint32_t v) {
    // Each step halves the group size and opens a gap of equal width, so binary 11 ends as 101.
    v = (v | v << 8) & 0x00ff00ffu;
    v = (v | v << 4) & 0x0f0f0f0fu;
    v = (v | v << 2) & 0x33333333u;
    return (v | v << 1) & 0x55555555u;
}

// Distances fit 32 bits: a texel's distance is below 2^26 and a block sums
// 16 texels. Four texels are compared with each entry at once; a lane takes
// an entry only when it is strictly nearer, so ties keep the first entry.
// The channel errors come from the texels' sums less each entry times the
// number of texels that chose it.
PairScore Evaluate(const ColorInput& in, uint16_t c0, uint16_t c1) {
    // Equal endpoints pass in either mode, although they give the three-entry palette; Refine can
    // produce such a pair.
    ASSERT(c0 == c1 || (c0 > c1) == !in.transparent);
    // The palette's channels (as the decoder builds them), then luma and chroma.
    const unsigned entries = c0 > c1 ? 4 : 3;
    int32_t pr[4], pg[4], pb[4];
    pr[0] = static_cast<int32_t>(ImgExpand5(c0 >> 11));
    pg[0] = static_cast<int32_t>(ImgExpand6((c0 >> 5) & 0x3f));
    pb[0] = static_cast<int32_t>(ImgExpand5(c0 & 0x1f));
    pr[1] = static_cast<int32_t>(ImgExpand5(c1 >> 11));
    pg[1] = static_cast<int32_t>(ImgExpand6((c1 >> 5) & 0x3f));
    pb[1] = static_cast<int32_t>(ImgExpand5(c1 & 0x1f));
    if (entries == 4) {
        // These roundings have to stay equal to those of ImgDxtDecodeColorPalette, or the indices
        // would be chosen against colours that the decoder does not produce.
        pr[2] = ((2 * pr[0] + pr[1] + 1) * 21846) >> 16;
        pg[2] = ((2 * pg[0] + pg[1] + 1) * 21846) >> 16;
        pb[2] = ((2 * pb[0] + pb[1] + 1) * 21846) >> 16;
        pr[3] = ((pr[0] + 2 * pr[1] + 1) * 21846) >> 16;
        pg[3] = ((pg[0] + 2 * pg[1] + 1) * 21846) >> 16;
        pb[3] = ((pb[0] + 2 * pb[1] + 1) * 21846) >> 16;
    } else {
        pr[2] = (pr[0] + pr[1] + 1) >> 1;
        pg[2] = (pg[0] + pg[1] + 1) >> 1;
        pb[2] = (pb[0] + pb[1] + 1) >> 1;
    }
    __m128i py[4], pcb[4], pcr[4];
    for (unsigned e = 0; e < entries; ++e) {
        const Ycc c = ToYcc(pr[e], pg[e], pb[e]);
        py[e] = _mm_set1_epi32(static_cast<int32_t>(c.y));
        pcb[e] = _mm_set1_epi32(static_cast<int32_t>(c.cb));
        pcr[e] = _mm_set1_epi32(static_cast<int32_t>(c.cr));
    }
    __m128i errorSum = _mm_setzero_si128();
    unsigned lowBits = 0, highBits = 0;
    for (unsigned k = 0; k < DXT_TEXELS; k += 4) {
        const __m128i ty = _mm_load_si128(reinterpret_cast<const __m128i*>(in.y + k));
        const __m128i tcb = _mm_load_si128(reinterpret_cast<const __m128i*>(in.cb + k));
        const __m128i tcr = _mm_load_si128(reinterpret_cast<const __m128i*>(in.cr + k));
        const auto distance = [&](unsigned e) {
            // Luma counts twice, chroma once each; InitialPair doubles its luma range to match.
            const __m128i dy = Abs4(_mm_sub_epi32(ty, py[e]));
            return _mm_add_epi32(_mm_add_epi32(Abs4(_mm_sub_epi32(tcr, pcr[e])), _mm_add_epi32(dy, dy)),
                                 Abs4(_mm_sub_epi32(tcb, pcb[e])));
        };
        __m128i best = distance(0);
        __m128i index = _mm_setzero_si128();
        for (unsigned e = 1; e < entries; ++e) {
            const __m128i d = distance(e);
            // The comparison yields all ones or all zeros per lane, so the AND and ANDNOT pairs
            // below act as a per-lane choice of distance and index.
            const __m128i nearer = _mm_cmpgt_epi32(best, d);
            best = _mm_or_si128(_mm_and_si128(nearer, d), _mm_andnot_si128(nearer, best));
            index = _mm_or_si128(_mm_and_si128(nearer, _mm_set1_epi32(static_cast<int32_t>(e))),
                                 _mm_andnot_si128(nearer, index));
        }
        const __m128i selected = _mm_load_si128(reinterpret_cast<const __m128i*>(in.selectedMask + k));
        // Unselected texels are compared as well, but the mask keeps their distance out of the
        // sum.
        errorSum = _mm_add_epi32(errorSum, _mm_and_si128(best, selected));
        // The shifts bring bit 0 and bit 1 of each index into the sign position, where movemask
        // collects four lanes at a time. Index 2 thus sets a bit in highBits only.
        lowBits |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(index, 31)))) << k;
        highBits |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(index, 30)))) << k;
    }
    const unsigned sel = in.selectedBits;
    // The complements also have bits above 15 set; the AND with sel clears them before Popcount16,
    // which handles 16 bits only.
    const unsigned count[4] = {Popcount16(~lowBits & ~highBits & sel), Popcount16(lowBits & ~highBits & sel),
                               Popcount16(~lowBits & highBits & sel), Popcount16(lowBits & highBits & sel)};
    PairScore score{SumLanes(errorSum), {in.channelSum[0], in.channelSum[1], in.channelSum[2]}, 0};
    for (unsigned e = 0; e < entries; ++e) {
        score.channelError[0] -= static_cast<int64_t>(count[e]) * pb[e];
        score.channelError[1] -= static_cast<int64_t>(count[e]) * pg[e];
        score.channelError[2] -= static_cast<int64_t>(count[e]) * pr[e];
    }
    // Unselected texels take index 3.
    lowBits |= ~sel & 0xffff;
    highBits |= ~sel & 0xffff;
    // Texel i's low bit lands at bit 2i and its high bit at 2i + 1, the layout of the block's
    // index word.
    score.indices = SpreadBits(lowBits) | SpreadBits(highBits) << 1;
    return score;
}

// The fitted line can run outside the channel's range. The bounds keep the conversion to an
// integer defined and the products in FromYcc within 64 bits.
[[gnu::always_inline]] inline double ClampFitted(double v) {
    return v < 0.0 ? 0.0 : v > 4294967295.0 ? 4294967295.0 : v;
}

// The other two channels fitted against the principal one by least squares;
// the fitted values at the principal channel's minimum and maximum. Every
// sum adds the selected texels in order, as the search's definition does.
void FitEndpoints(const ColorInput& in, int principal, const int32_t lo[3], const int32_t hi[3], Ycc* a, Ycc* b) {
    const int32_t* channel[3] = {in.y, in.cb, in.cr};
    const int32_t* x = channel[principal];
    // The two channels left over in ascending order: 1 and 2 for principal 0, 0 and 2 for
    // principal 1, 0 and 1 for principal 2.
    const int other0 = principal == 0 ? 1 : 0;
    const int other1 = principal == 2 ? 1 : 2;
    const int32_t* y0 = channel[other0];
    const int32_t* y1 = channel[other1];
    double sumX = 0;
    for (unsigned j = 0; j < in.count; ++j)
        sumX += static_cast<double>(x[in.position[j]]);
    const double n = in.count;
    const double meanX = sumX / n;
    double sxx = 0, sxy0 = 0, sxy1 = 0, sumY0 = 0, sumY1 = 0;
    for (unsigned j = 0; j < in.count; ++j) {
        const unsigned i = in.position[j];
        const double dx = static_cast<double>(x[i]) - meanX;
        const double v0 = static_cast<double>(y0[i]);
        const double v1 = static_cast<double>(y1[i]);
        sxx += dx * dx;
        // The raw value can stand in for its deviation from the mean, because the deviations in x
        // sum to zero apart from rounding.
        sxy0 += v0 * dx;
        sxy1 += v1 * dx;
        sumY0 += v0;
        sumY1 += v1;
    }
    int64_t va[3], vb[3];
    // Along the principal channel the ends are the true extremes; only the other two come from the
    // fitted line.
    va[principal] = lo[principal];
    vb[principal] = hi[principal];
    const double xMin = static_cast<double>(lo[principal]);
    const double xMax = static_cast<double>(hi[principal]);
    const int others[2] = {other0, other1};
    const double sxy[2] = {sxy0, sxy1}, sumY[2] = {sumY0, sumY1};
    for (int o = 0; o < 2; ++o) {
        double slope = 0;
        double intercept = sumY[o] / n;
        // If the principal channel hardly varies, sxx is near 0 and a division would fail or
        // explode, so both ends take the other channel's mean. A slope steeper than 100 falls back
        // to the mean in the same way.
        if (sxx >= 1) {
            slope = sxy[o] / sxx;
            if (std::fabs(slope) > 100)
                slope = 0;
            else
                intercept = (sumY[o] - slope * sumX) / n;
        }
        va[others[o]] = static_cast<int64_t>(ClampFitted(slope * xMin + intercept));
        vb[others[o]] = static_cast<int64_t>(ClampFitted(slope * xMax + intercept));
    }
    *a = {va[0], va[1], va[2]};
    *b = {vb[0], vb[1], vb[2]};
}

uint16_t Pack565(const int64_t rgb[3], bool up) {
    // Rounds down, or up by adding 254 before the division: 100 in five bits is 3100 / 255 = 12
    // downwards and 3354 / 255 = 13 upwards.
    const auto q = [up](int64_t x, int64_t max) { return up ? (x * max + 254) / 255 : x * max / 255; };
    return static_cast<uint16_t>(q(rgb[0], 31) << 11 | q(rgb[1], 63) << 5 | q(rgb[2], 31));
}

// Finds the starting pair for the search. The channel with the widest weighted range becomes the
// principal one, a line is fitted along it, and its two ends are converted to RGB and packed to
// 565 in the order the palette mode needs. At least one texel must be selected, since FitEndpoints
// divides by the count.
void InitialPair(const ColorInput& in, uint16_t* c0, uint16_t* c1) {
    // Minimum and maximum of each channel over the selected texels, four
    // texels at a time; an unselected texel counts as the neutral value.
    const int32_t* channel[3] = {in.y, in.cb, in.cr};
    int32_t lo[3], hi[3];
    for (int ch = 0; ch < 3; ++ch) {
        const __m128i neutralLo = _mm_set1_epi32(INT32_MAX), neutralHi = _mm_set1_epi32(INT32_MIN);
        __m128i l = neutralLo, h = neutralHi;
        for (unsigned k = 0; k < DXT_TEXELS; k += 4) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[ch] + k));
            const __m128i sel = _mm_load_si128(reinterpret_cast<const __m128i*>(in.selectedMask + k));
            const __m128i vl = _mm_or_si128(_mm_and_si128(sel, v), _mm_andnot_si128(sel, neutralLo));
            const __m128i vh = _mm_or_si128(_mm_and_si128(sel, v), _mm_andnot_si128(sel, neutralHi));
            const __m128i lower = _mm_cmpgt_epi32(l, vl);
            l = _mm_or_si128(_mm_and_si128(lower, vl), _mm_andnot_si128(lower, l));
            const __m128i higher = _mm_cmpgt_epi32(vh, h);
            h = _mm_or_si128(_mm_and_si128(higher, vh), _mm_andnot_si128(higher, h));
        }
        // The vector loop leaves four partial extremes per channel, which are folded into one
        // here.
        alignas(16) int32_t ls[4], hs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ls), l);
        _mm_store_si128(reinterpret_cast<__m128i*>(hs), h);
        lo[ch] = ls[0];
        hi[ch] = hs[0];
        for (int j = 1; j < 4; ++j) {
            lo[ch] = ls[j] < lo[ch] ? ls[j] : lo[ch];
            hi[ch] = hs[j] > hi[ch] ? hs[j] : hi[ch];
        }
    }
    // Doubled because the distance in Evaluate weighs luma twice. Ties go to luma, and a tie
    // between the two chroma ranges goes to Cb.
    const int64_t rangeY = 2 * (int64_t{hi[0]} - lo[0]);
    const int64_t rangeCb = int64_t{hi[1]} - lo[1];
    const int64_t rangeCr = int64_t{hi[2]} - lo[2];
    int principal = 0;
    if (rangeCr > rangeY && rangeCr > rangeCb)
        principal = 2;
    else if (rangeCb > rangeY)
        principal = 1;

    Ycc a{}, b{};
    FitEndpoints(in, principal, lo, hi, &a, &b);
    int64_t rgbA[3], rgbB[3];
    FromYcc(a, rgbA);
    FromYcc(b, rgbB);
    // Rounding one end down and the other up tends to keep close ends apart: a grey of 100 packs
    // to 12, 24, 12 and 13, 25, 13.
    uint16_t qa = Pack565(rgbA, false);
    uint16_t qb = Pack565(rgbB, true);
    // Equal ends would force the three-entry palette even on an opaque block. Blue is moved by one
    // unit in the direction that cannot carry into green: two whites become 0xfffe and 0xffff.
    // Either branch leaves qa below qb.
    if (qa == qb) {
        if ((qb & 0x1f) == 31)
            --qa;
        else
            ++qb;
    }
    // Puts the smaller word first for a block with transparent texels and the larger first for an
    // opaque one; the words differ by now.
    if ((qa < qb) == in.transparent) {
        *c0 = qa;
        *c1 = qb;
    } else {
        *c0 = qb;
        *c1 = qa;
    }
}

// In the order blue, green, red, as in channelError, so that one channel number serves both.
constexpr uint16_t MOVE_STEP[3] = {0x1, 0x20, 0x800};
constexpr uint16_t MOVE_MASK[3] = {0x1f, 0x7e0, 0xf800};

uint16_t MoveChannel(uint16_t color, unsigned channel, bool up) {
    const uint16_t mask = MOVE_MASK[channel];
    // A step past the end of a field wraps inside it, so blue 31 moved up becomes 0 and green is
    // untouched. Refine keeps such a candidate only if its error is lower.
    const uint16_t field = static_cast<uint16_t>(up ? (color & mask) + MOVE_STEP[channel]
                                                    : (color & mask) - MOVE_STEP[channel]);
    return static_cast<uint16_t>((color & ~mask) | (field & mask));
}

// Greedy descent over six moves: c0 then c1, for blue, green and red. A move that lowers the error
// is tried again from the new pair; one that does not gives way to the next and is not revisited.
// Each accepted step strictly lowers the error, so the loop ends.
void Refine(const ColorInput& in, uint16_t* c0, uint16_t* c1, PairScore* best) {
    // Stops early below 2^19 per selected texel. One grey level costs about 2 * 65793, so this is
    // an average of roughly four grey levels.
    const int64_t goodEnough = static_cast<int64_t>(in.count) << 19;
    for (unsigned move = 0; move < 6 && best->error >= goodEnough;) {
        const unsigned channel = move / 2;
        const bool first = !(move & 1);
        // Read again after each accepted step, so the direction can turn around within one move.
        const bool up = best->channelError[channel] > 0;
        uint16_t n0 = *c0, n1 = *c1;
        if (first)
            n0 = MoveChannel(n0, channel, up);
        else
            n1 = MoveChannel(n1, channel, up);
        // A step can carry one endpoint past the other and so flip the palette mode; swapping
        // restores the order. It has to happen before Evaluate, so that the indices belong to the
        // pair that is stored.
        if (n0 != n1 && (n0 > n1) != !in.transparent) {
            const uint16_t t = n0;
            n0 = n1;
            n1 = t;
        }
        const PairScore candidate = Evaluate(in, n0, n1);
        if (candidate.error < best->error) {
            *best = candidate;
            *c0 = n0;
            *c1 = n1;
        } else {
            ++move;
        }
    }
}

// Luma and chroma of the 16 texels, four at a time: each weight below 2^15
// multiplies a pair of 16-bit channels at once; the weights of 2^15 and more
// are split into a shift by 15 and the rest.
void ToYcc16(const uint32_t* texels, ColorInput* in) {
    // The results must equal those of ToYcc, because Evaluate subtracts palette values made by
    // that function from these.
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m128i offset = _mm_set1_epi32(static_cast<int32_t>(YCC_CHROMA_OFFSET));
    // The low weight is masked to 16 bits, since a negative one would otherwise spread its sign
    // over the high weight.
    const auto pair = [](int lo, int hi) { return _mm_set1_epi32(static_cast<int32_t>((hi << 16) | (lo & 0xffff))); };
    // 47053 does not fit a signed 16-bit lane, so 14285 is multiplied here and g << 15 supplies
    // the other 32768. The weight 32897 is split into 129 and a shift in the same way.
    const __m128i yRg = pair(13992, 47053 - 32768), yB = pair(4748, 0);
    const __m128i cbRg = pair(-7540, -25356), cbB = pair(32897 - 32768, 0);
    const __m128i crRg = pair(32897 - 32768, -29881), crB = pair(-3015, 0);
    for (unsigned k = 0; k < DXT_TEXELS; k += 4) {
        // The caller's texels carry no alignment promise, hence the unaligned load; the stores go
        // to the aligned arrays of ColorInput.
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + k));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(t, 16), byteMask);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(t, 8), byteMask);
        const __m128i b = _mm_and_si128(t, byteMask);
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi32(g, 16));
        const __m128i y = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, yRg), _mm_madd_epi16(b, yB)),
                                        _mm_slli_epi32(g, 15));
        const __m128i cb = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, cbRg), _mm_madd_epi16(b, cbB)),
                                         _mm_add_epi32(_mm_slli_epi32(b, 15), offset));
        const __m128i cr = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg, crRg), _mm_madd_epi16(b, crB)),
                                         _mm_add_epi32(_mm_slli_epi32(r, 15), offset));
        _mm_store_si128(reinterpret_cast<__m128i*>(in->y + k), y);
        _mm_store_si128(reinterpret_cast<__m128i*>(in->cb + k), cb);
        _mm_store_si128(reinterpret_cast<__m128i*>(in->cr + k), cr);
    }
}

void StoreHalf(uint8_t* half, uint16_t c0, uint16_t c1, uint32_t indices) {
    ImgDxtStore16(half, c0);
    ImgDxtStore16(half + 2, c1);
    ImgDxtStore32(half + 4, indices);
}

}  // namespace

void ImgDxtEncodeColorBlock(void* halfOut, const uint32_t* texels, unsigned threshold) {
    auto* half = static_cast<uint8_t*>(halfOut);
    // The structure starts uninitialised, so the counters are cleared here and the loop below
    // writes a mask for each texel, selected or not.
    ColorInput in;
    in.count = 0;
    in.selectedBits = 0;
    in.channelSum[0] = in.channelSum[1] = in.channelSum[2] = 0;
    ToYcc16(texels, &in);
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const uint32_t t = texels[i];
        in.selectedMask[i] = 0;
        if (threshold == 0 || (t >> 24) >= threshold) {
            in.selectedMask[i] = -1;
            in.position[in.count++] = i;
            in.selectedBits |= 1u << i;
            in.channelSum[0] += t & 0xff;
            in.channelSum[1] += (t >> 8) & 0xff;
            in.channelSum[2] += (t >> 16) & 0xff;
        }
    }
    in.transparent = in.count < DXT_TEXELS;
    // With nothing selected the fit would divide by zero, so the block is written directly: c0 <
    // c1 selects three colours and index 3 everywhere is transparent. The endpoints stay near
    // texel 0's colour, and a colour of 0 uses 0 and 1 because 0 - 1 would wrap.
    if (!in.count) {
        const uint16_t c = Quantise(texels[0]);
        if (!c)
            StoreHalf(half, 0, 1, 0xffffffffu);
        else
            StoreHalf(half, static_cast<uint16_t>(c - 1), c, 0xffffffffu);
        return;
    }
    uint16_t c0, c1;
    InitialPair(in, &c0, &c1);
    PairScore best = Evaluate(in, c0, c1);
    Refine(in, &c0, &c1, &best);
    StoreHalf(half, c0, c1, best.indices);
}

// Estimates the main direction of the colours by power iteration on their covariance, takes the
// two texels lying furthest apart along it as endpoints and assigns indices by projection. There
// is no search afterwards, and alpha is not looked at.
void ImgDxtEncodeColorBlockFast(void* halfOut, const uint32_t* texels) {
    auto* half = static_cast<uint8_t*>(halfOut);
    int mean[3] = {0, 0, 0}, mins[3] = {255, 255, 255}, maxs[3] = {0, 0, 0};
    int ch[DXT_TEXELS][3];
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        for (int c = 0; c < 3; ++c) {
            ch[i][c] = static_cast<int>((texels[i] >> (16 - 8 * c)) & 0xff);  // R, G, B
            mean[c] += ch[i][c];
            mins[c] = ch[i][c] < mins[c] ? ch[i][c] : mins[c];
            maxs[c] = ch[i][c] > maxs[c] ? ch[i][c] : maxs[c];
        }
    }
    // The sum of 16 values plus 8, shifted by 4, is the mean rounded to nearest.
    for (int c = 0; c < 3; ++c)
        mean[c] = (mean[c] + 8) >> 4;
    float cov[6] = {0, 0, 0, 0, 0, 0};  // rr, rg, rb, gg, gb, bb
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const float r = static_cast<float>(ch[i][0] - mean[0]);
        const float g = static_cast<float>(ch[i][1] - mean[1]);
        const float b = static_cast<float>(ch[i][2] - mean[2]);
        cov[0] += r * r;
        cov[1] += r * g;
        cov[2] += r * b;
        cov[3] += g * g;
        cov[4] += g * b;
        cov[5] += b * b;
    }
    // Scaling the covariance slows the growth of the vector, which is not normalised between the
    // iterations below.
    for (float& c : cov)
        c /= 255.0f;
    // The extents of the colour box serve as the first guess at the direction.
    float v[3] = {static_cast<float>(maxs[0] - mins[0]), static_cast<float>(maxs[1] - mins[1]),
                  static_cast<float>(maxs[2] - mins[2])};
    for (int iter = 0; iter < 4; ++iter) {
        const float r = v[0] * cov[0] + v[1] * cov[1] + v[2] * cov[2];
        const float g = v[0] * cov[1] + v[1] * cov[3] + v[2] * cov[4];
        const float b = v[0] * cov[2] + v[1] * cov[4] + v[2] * cov[5];
        v[0] = r;
        v[1] = g;
        v[2] = b;
    }
    float magnitude = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
    int axis[3];
    // A nearly flat block gives no usable direction, so fixed weights with green heaviest order
    // the texels instead. For a solid block the covariance is 0 and this branch is taken.
    if (magnitude <= 4.0f) {
        axis[0] = 148;
        axis[1] = 300;
        axis[2] = 58;
    } else {
        // The largest component becomes 512, so a dot product stays within 3 * 255 * 512 = 391680
        // and fits an int.
        const float scale = 512.0f / magnitude;
        for (int c = 0; c < 3; ++c)
            axis[c] = static_cast<int>(std::lround(v[c] * scale));
    }
    int minDot = INT32_MAX, maxDot = INT32_MIN;
    unsigned minIndex = 0, maxIndex = 0;
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        const int dot = ch[i][0] * axis[0] + ch[i][1] * axis[1] + ch[i][2] * axis[2];
        // Strict comparisons keep the first texel on a tie; in a solid block both indices stay 0.
        if (dot < minDot) {
            minDot = dot;
            minIndex = i;
        }
        if (dot > maxDot) {
            maxDot = dot;
            maxIndex = i;
        }
    }
    uint16_t c0 = Quantise(texels[maxIndex]);
    uint16_t c1 = Quantise(texels[minIndex]);
    // Equal endpoints select the three-colour form, but index 0 still reads c0, so the block stays
    // opaque.
    if (c0 == c1) {
        StoreHalf(half, c0, c1, 0);
        return;
    }
    // The larger word must come first to select the four-colour palette that the projection below
    // relies on.
    if (c0 < c1) {
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
    }
    uint32_t palette[4];
    ImgDxtDecodeColorPalette(palette, c0, c1);
    int dir[3];
    // The direction is taken between the decoded endpoints, so texels and palette entries are
    // projected onto the same line.
    for (int c = 0; c < 3; ++c)
        dir[c] = static_cast<int>((palette[0] >> (16 - 8 * c)) & 0xff) -
                 static_cast<int>((palette[1] >> (16 - 8 * c)) & 0xff);
    auto project = [&dir](uint32_t argb) {
        return static_cast<int>((argb >> 16) & 0xff) * dir[0] + static_cast<int>((argb >> 8) & 0xff) * dir[1] +
               static_cast<int>(argb & 0xff) * dir[2];
    };
    // Along the line the entries lie in the order c1, c3, c2, c0.
    const int p1 = project(palette[1]), p3 = project(palette[3]), p2 = project(palette[2]), p0 = project(palette[0]);
    const int cut13 = p1 + p3, cut32 = p3 + p2, cut20 = p2 + p0;  // twice the midpoints
    uint32_t indices = 0;
    for (unsigned i = 0; i < DXT_TEXELS; ++i) {
        // Doubling the projection avoids halving the cuts. Between black and white the cuts fall
        // at greys 42.5, 127.5 and 212.5, so 42 takes index 1 and 43 takes index 3.
        const int p = 2 * project(texels[i]);
        const unsigned index = p < cut13 ? 1 : p < cut32 ? 3 : p < cut20 ? 2 : 0;
        indices |= index << (2 * i);
    }
    StoreHalf(half, c0, c1, indices);
}

// Brackets each channel between two neighbouring 565 levels and measures where the wanted value
// lies between them. One index has to serve all three channels, so the endpoints are arranged to
// want a similar weight and the weights are averaged.
void ImgDxtEncodeSolidColorBlock(void* halfOut, uint32_t argb, bool dxt1) {
    auto* half = static_cast<uint8_t*>(halfOut);
    // Channels in the order R, G, B with their widths and field shifts.
    constexpr unsigned SHIFT_8[3] = {16, 8, 0};
    constexpr unsigned FIELD[3] = {11, 5, 0};
    constexpr unsigned BITS[3] = {5, 6, 5};
    unsigned v0[3], v1[3], pos[3];
    unsigned sum = 0, differing = 0;
    for (int c = 0; c < 3; ++c) {
        const unsigned x = (argb >> SHIFT_8[c]) & 0xff;
        const unsigned max = (1u << BITS[c]) - 1;
        const unsigned lo = BITS[c] == 5 ? (x - (x >> 5)) >> 3 : (x - (x >> 6)) >> 2;
        auto expand = [&](unsigned q) { return BITS[c] == 5 ? ImgExpand5(q) : ImgExpand6(q); };
        // The position between the two levels in twelfths, a unit in which thirds and halves are
        // whole numbers. If levels 12 and 13 expand to 99 and 107, the value 102 gives 3 * 12 / 8
        // = 4, exactly one third. At the top level there is no next one, so the position is 0.
        pos[c] = lo >= max ? 0 : (x - expand(lo)) * 12 / (expand(lo + 1) - expand(lo));
        // Values close to a level use it at both ends and do not vote on the weight. The others
        // put their nearer level in v0, with an exact half going to the upper one, so each weight
        // is a distance from v0 between 2 and 6.
        if (pos[c] <= 1) {
            v0[c] = v1[c] = lo;
        } else if (pos[c] <= 5) {
            v0[c] = lo;
            v1[c] = lo + 1;
            sum += pos[c];
            ++differing;
        } else if (pos[c] <= 9) {
            v0[c] = lo + 1;
            v1[c] = lo;
            sum += 12 - pos[c];
            ++differing;
        } else {
            v0[c] = v1[c] = lo + 1;
        }
    }
    // The rounded mean of the weights, still in twelfths from c0 towards c1.
    unsigned w = differing ? (sum + differing / 2) / differing : 0;
    uint16_t c0 = 0, c1 = 0;
    for (int c = 0; c < 3; ++c) {
        c0 = static_cast<uint16_t>(c0 | v0[c] << FIELD[c]);
        c1 = static_cast<uint16_t>(c1 | v1[c] << FIELD[c]);
    }
    // The middle entry of the three-colour form suits a weight near 6. It also suits equal
    // endpoints, whose mean is the colour itself.
    const bool threeColor = dxt1 && (w == 5 || w == 6 || !differing);
    if (!threeColor && !differing) {
        // The four-colour form needs two different words. The wanted colour stays in one of them
        // and w points to it: 0 for c0, or 12 for c1 when c1 is already the largest word and c0
        // has to give way.
        if (c1 == 0xffff) {
            --c0;
            w = 12;
        } else {
            ++c1;
        }
    }
    // The order of the words selects the form, so they may have to trade places; the weight is
    // measured from c0 and is mirrored with them.
    const bool swap = threeColor ? c0 > c1 : c0 < c1;
    if (swap) {
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
        w = 12 - w;
    }
    unsigned index;
    if (threeColor)
        index = 2;
    else
        index = w <= 1 ? 0 : w <= 5 ? 2 : w <= 9 ? 3 : 1;
    // The multiplication copies the two-bit index to all 16 texels: 2 becomes 0xaaaaaaaa.
    StoreHalf(half, c0, c1, index * 0x55555555u);
}
