/*
 * Encodes the colour half of a DXT block by a fit followed by a greedy search. The opaque texels
 * are converted to luma and chroma, a line is fitted through them along the channel with the
 * widest range, and its two ends become 565 endpoints. The search then nudges one endpoint channel
 * at a time and keeps a change only if PlainEvaluate gives a lower error. The order of the
 * endpoints selects three or four colours, so it is restored after each step that could upset it.
 */
#include "tests/Engine/Gr/Img/ImgDxtPlainEncoder.h"

#include <cmath>
#include <cstdlib>

#include "Engine/Gr/Img/Dxt/ImgDxt.h"

namespace {

// Entry q is the least 8-bit value that quantises to q. The entries must ascend, as PlainQuantise
// stops at the first one above its input.
constexpr unsigned PLAIN_QUANT5[32] = {0,   4,   12,  20,  28,  37,  45,  53,  61,  70,  78,
                                       86,  94,  103, 111, 119, 127, 136, 144, 152, 161, 169,
                                       177, 185, 194, 202, 210, 218, 227, 235, 243, 251};
constexpr unsigned PLAIN_QUANT6[64] = {0,   2,   6,   10,  14,  18,  22,  26,  30,  34,  38,  42,  46,
                                       50,  54,  58,  62,  67,  71,  75,  79,  83,  87,  91,  95,  99,
                                       103, 107, 111, 115, 119, 123, 127, 132, 136, 140, 144, 148, 152,
                                       156, 160, 164, 168, 172, 176, 180, 184, 188, 193, 197, 201, 205,
                                       209, 213, 217, 221, 225, 229, 233, 237, 241, 245, 249, 253};

// Climbs while the next entry is not above v, and stops at n - 1 at the latest. With PLAIN_QUANT5,
// 100 lies between entry 12 (94) and entry 13 (103) and gives 12.
unsigned PlainQuantise(unsigned v, const unsigned* from, unsigned n) {
    unsigned q = 0;
    while (q + 1 < n && v >= from[q + 1])
        ++q;
    return q;
}

// Y, Cb, Cr of an ARGB colour in 16.16 fixed point.
void PlainYcc(uint32_t argb, int64_t out[3]) {
    const int64_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    // The weights add up to 65793, so white gives 65793 * 255 = 0xffffff.
    out[0] = 13992 * r + 47053 * g + 4748 * b;
    // The offset is 32896 * 255, the largest amount the negative terms can reach in this sum and
    // in the next, so neither chroma value falls below zero.
    out[1] = 32897 * b - 25356 * g - 7540 * r + 0x7fff80;
    out[2] = 32897 * r - 29881 * g - 3015 * b + 0x7fff80;
}

int64_t PlainClamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The result of trying one endpoint pair. The channel sums are signed, source minus palette, so a
// positive one means the block came out too dark there; the search takes its direction from them.
// Indices use two bits a texel, texel 0 lowest.
struct PlainScore {
    int64_t error = 0;
    int64_t channel[3] = {0, 0, 0};  // B, G, R
    uint32_t indices = 0;
};

PlainScore PlainEvaluate(const uint32_t* texels, const bool* selected, bool transparent, uint16_t c0,
                         uint16_t c1) {
    uint32_t palette[4];
    ImgDxtDecodeColorPalette(palette, c0, c1);
    // Entry 3 is transparent black in a three-colour block, so opaque texels may not choose it.
    const unsigned entries = transparent ? 3 : 4;
    PlainScore s;
    for (unsigned i = 0; i < 16; ++i) {
        if (!selected[i]) {
            // A transparent texel takes index 3 and adds nothing to the error or the channel sums.
            s.indices |= 3u << (2 * i);
            continue;
        }
        int64_t t[3];
        PlainYcc(texels[i], t);
        unsigned best = 0;
        int64_t bestDistance = 0;
        for (unsigned e = 0; e < entries; ++e) {
            int64_t p[3];
            PlainYcc(palette[e], p);
            // Luma counts double, as it does when the principal channel is chosen.
            const int64_t d = std::llabs(t[2] - p[2]) + 2 * std::llabs(t[0] - p[0]) + std::llabs(t[1] - p[1]);
            // The strict comparison leaves a tie with the lowest index. The byte-for-byte
            // comparison with the library depends on such choices.
            if (e == 0 || d < bestDistance) {
                bestDistance = d;
                best = e;
            }
        }
        s.error += bestDistance;
        s.indices |= best << (2 * i);
        for (unsigned c = 0; c < 3; ++c)
            s.channel[c] += static_cast<int64_t>((texels[i] >> (8 * c)) & 0xff) -
                            static_cast<int64_t>((palette[best] >> (8 * c)) & 0xff);
    }
    return s;
}

void PlainStore(uint8_t* half, uint16_t c0, uint16_t c1, uint32_t indices) {
    ImgDxtStore16(half, c0);
    ImgDxtStore16(half + 2, c1);
    ImgDxtStore32(half + 4, indices);
}

}  // namespace

void ImgDxtPlainEncodeColor(uint8_t* half, const uint32_t* texels, unsigned threshold, uint64_t* evaluations) {
    bool selected[16];
    unsigned n = 0;
    for (unsigned i = 0; i < 16; ++i) {
        // A threshold of 0 selects each texel whatever its alpha, which gives an opaque block.
        selected[i] = threshold == 0 || (texels[i] >> 24) >= threshold;
        n += selected[i];
    }
    const bool transparent = n < 16;
    if (n == 0) {
        // With no opaque texel there is nothing to fit. Texel 0's colour becomes colour 1 and the
        // value below it colour 0, which keeps the three-colour order; black has nothing below it
        // and uses 0 and 1.
        const uint32_t t = texels[0];
        const auto c = static_cast<uint16_t>(PlainQuantise((t >> 16) & 0xff, PLAIN_QUANT5, 32) << 11 |
                                             PlainQuantise((t >> 8) & 0xff, PLAIN_QUANT6, 64) << 5 |
                                             PlainQuantise(t & 0xff, PLAIN_QUANT5, 32));
        PlainStore(half, c ? static_cast<uint16_t>(c - 1) : 0, c ? c : 1, 0xffffffffu);
        return;
    }

    // Ranges of Y (counting double), Cb and Cr; the principal channel.
    int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    for (unsigned i = 0; i < 16; ++i) {
        if (!selected[i])
            continue;
        int64_t v[3];
        PlainYcc(texels[i], v);
        for (unsigned c = 0; c < 3; ++c) {
            lo[c] = v[c] < lo[c] ? v[c] : lo[c];
            hi[c] = v[c] > hi[c] ? v[c] : hi[c];
        }
    }
    const int64_t rangeY = 2 * (hi[0] - lo[0]), rangeCb = hi[1] - lo[1], rangeCr = hi[2] - lo[2];
    unsigned principal = 0;
    // On equal ranges luma wins, then Cb.
    if (rangeCr > rangeY && rangeCr > rangeCb)
        principal = 2;
    else if (rangeCb > rangeY)
        principal = 1;

    // Least squares of the other two channels against the principal one.
    double sumX = 0;
    for (unsigned i = 0; i < 16; ++i) {
        int64_t v[3];
        PlainYcc(texels[i], v);
        if (selected[i])
            sumX += static_cast<double>(v[principal]);
    }
    // n is at least 1 here, since the empty case has returned.
    const double meanX = sumX / n;
    int64_t a[3], b[3];
    a[principal] = lo[principal];
    b[principal] = hi[principal];
    for (unsigned ch = 0; ch < 3; ++ch) {
        if (ch == principal)
            continue;
        double sxx = 0, sxy = 0, sumY = 0;
        for (unsigned i = 0; i < 16; ++i) {
            if (!selected[i])
                continue;
            int64_t v[3];
            PlainYcc(texels[i], v);
            const double dx = static_cast<double>(v[principal]) - meanX;
            sxx += dx * dx;
            // The mean of the other channel need not be subtracted, because the dx add up to zero.
            sxy += static_cast<double>(v[ch]) * dx;
            sumY += static_cast<double>(v[ch]);
        }
        double slope = 0, intercept = sumY / n;
        // Without spread along the principal channel the slope is undefined, so the mean stands in
        // for the line. A slope steeper than 100 is dropped in the same way.
        if (sxx >= 1) {
            slope = sxy / sxx;
            if (std::fabs(slope) > 100)
                slope = 0;
            else
                intercept = (sumY - slope * sumX) / n;
        }
        a[ch] = static_cast<int64_t>(std::fmin(std::fmax(slope * static_cast<double>(lo[principal]) + intercept, 0.0),
                                               4294967295.0));
        b[ch] = static_cast<int64_t>(std::fmin(std::fmax(slope * static_cast<double>(hi[principal]) + intercept, 0.0),
                                               4294967295.0));
    }

    // Back to RGB, A quantised down and B up.
    uint16_t q[2];
    for (unsigned e = 0; e < 2; ++e) {
        const int64_t* c = e == 0 ? a : b;
        // Adding half of 2^32 before the shift by 32 rounds to the nearest integer.
        const int64_t cb = c[1] - 0x7fff80, cr = c[2] - 0x7fff80, half31 = int64_t{1} << 31;
        const int64_t rgb[3] = {PlainClamp((c[0] * 65536 + 103197 * cr + half31) >> 32, 0, 255),
                                PlainClamp((c[0] * 65536 - 12272 * cb - 30688 * cr + half31) >> 32, 0, 255),
                                PlainClamp((c[0] * 65536 + 121613 * cb + half31) >> 32, 0, 255)};
        // Rounding A down and B up widens the range around the texels: a red of 100 gives 3100 /
        // 255 = 12 for A and 3354 / 255 = 13 for B.
        const int64_t up = e == 0 ? 0 : 254;
        q[e] = static_cast<uint16_t>((rgb[0] * 31 + up) / 255 << 11 | (rgb[1] * 63 + up) / 255 << 5 |
                                     (rgb[2] * 31 + up) / 255);
    }
    // Equal endpoints would select three colours and leave no range. The blue field is moved by
    // one, downwards when it is 31 so that no carry runs into green.
    if (q[0] == q[1]) {
        if ((q[1] & 0x1f) == 31)
            --q[0];
        else
            ++q[1];
    }
    uint16_t c0 = q[0], c1 = q[1];
    // Transparent blocks need colour 0 below colour 1, opaque ones the reverse.
    if ((q[0] < q[1]) != transparent) {
        c0 = q[1];
        c1 = q[0];
    }

    // The search, one 565 unit at a time.
    PlainScore best = PlainEvaluate(texels, selected, transparent, c0, c1);
    uint64_t count = 1;
    const uint16_t step[3] = {0x1, 0x20, 0x800}, mask[3] = {0x1f, 0x7e0, 0xf800};
    // Six moves: three channels, each for both endpoints. A move that helps is tried again, one
    // that fails gives way to the next for good. The search also ends once the error is under 2^19
    // a texel, which is 8388608 for a full block.
    for (unsigned move = 0; move < 6 && best.error >= static_cast<int64_t>(n) << 19;) {
        const unsigned ch = move / 2;
        uint16_t n0 = c0, n1 = c1;
        uint16_t& moved = move % 2 == 0 ? n0 : n1;
        const auto field = static_cast<uint16_t>(best.channel[ch] > 0 ? (moved & mask[ch]) + step[ch]
                                                                      : (moved & mask[ch]) - step[ch]);
        // The mask keeps a carry or borrow out of the neighbouring fields, so blue 31 plus one
        // becomes 0 and is scored like any other candidate.
        moved = static_cast<uint16_t>((moved & ~mask[ch]) | (field & mask[ch]));
        // A step may carry one endpoint past the other; swapping them back keeps the block's mode.
        if (n0 != n1 && (n0 > n1) == transparent) {
            const uint16_t t = n0;
            n0 = n1;
            n1 = t;
        }
        const PlainScore candidate = PlainEvaluate(texels, selected, transparent, n0, n1);
        ++count;
        if (candidate.error < best.error) {
            best = candidate;
            c0 = n0;
            c1 = n1;
        } else {
            ++move;
        }
    }
    // Adds to the caller's total, so one counter can run over many blocks; the starting pair is
    // included.
    if (evaluations)
        *evaluations += count;
    PlainStore(half, c0, c1, best.indices);
}
