// Bicubic scaling: per destination column the four wrapped source columns
// and their weights, per destination row the four source rows (converted
// to floats once and kept in a small cache) and their weights; each pixel
// sums its 16 taps in two SSE vectors, plain (B, G, R, A) and alpha-weighted
// (B * A, G * A, R * A).

#include "Engine/Gr/Img/ImgScale.h"

#include <xmmintrin.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

// The outer weights are proportional to s, so s = 0 blends only the middle two taps. At t = 0 the
// result is 0, 1, 0, 0 and the source pixel passes through. At t = 0.5 and s = 0.5 it is -0.0625,
// 0.5625, 0.5625, -0.0625.
void ImgScaleCubicWeights(float t, float s, float w[4]) {
    const float t2 = t * t, t3 = t2 * t;
    w[0] = s * (2.0f * t2 - t3 - t);
    w[1] = (2.0f - s) * t3 + (s - 3.0f) * t2 + 1.0f;
    w[2] = (s - 2.0f) * t3 + (3.0f - 2.0f * s) * t2 + s * t;
    w[3] = s * (t3 - t2);
}

namespace {

// One axis of the destination: per destination position its four source
// positions and weights.
struct Taps {
    uint32_t index[4];
    float weight[4];
};

// The remainder takes the sign of v, so negative positions need size added: with size 8, -1
// becomes 7.
uint32_t Wrap(int64_t v, uint32_t size) {
    const int64_t m = v % size;
    return static_cast<uint32_t>(m < 0 ? m + size : m);
}

void GeneralTaps(Taps* taps, uint32_t destSize, uint32_t sourceSize, float sharpness) {
    const float ratio = static_cast<float>(sourceSize) * (1.0f / static_cast<float>(destSize));
    for (uint32_t j = 0; j < destSize; ++j) {
        // Maps pixel centres, not corners. From 4 source to 8 destination pixels the ratio is 0.5,
        // so j = 0 lies at -0.25: first is -1, the fraction 0.75, and the taps -2, -1, 0, 1 wrap
        // to 2, 3, 0, 1.
        const float position = (static_cast<float>(j) + 0.5f) * ratio - 0.5f;
        const int first = MathFloorToInt(position);
        ImgScaleCubicWeights(position - static_cast<float>(first), sharpness, taps[j].weight);
        for (int k = 0; k < 4; ++k)
            taps[j].index[k] = Wrap(int64_t{first} - 1 + k, sourceSize);
    }
}

// Every destination pixel lies halfway between two source pixels: the
// weights are fixed, and the symmetric ones are taken from one side.
void HalfTaps(Taps* taps, uint32_t destSize, uint32_t sourceSize, float sharpness) {
    float w[4];
    ImgScaleCubicWeights(0.5f, sharpness, w);
    const float b03 = w[0], b12 = w[1];
    // Masking replaces the remainder, which works only for a power-of-two source size;
    // ImgScaleBicubic checks this before choosing the path.
    const uint32_t mask = sourceSize - 1;
    for (uint32_t j = 0; j < destSize; ++j) {
        const float weights[4] = {b03, b12, b12, b03};
        for (uint32_t k = 0; k < 4; ++k) {
            // For j = 0 the first tap wraps below zero as unsigned, and the mask turns it into the
            // last pixel: size 8 gives 7, 0, 1, 2.
            taps[j].index[k] = (2 * j - 1 + k) & mask;
            taps[j].weight[k] = weights[k];
        }
    }
}

// Source rows as floats: (B, G, R, A) and (B * A, G * A, R * A, 0) per pixel.
class CRowCache {
public:
    CRowCache(const uint8_t* source, Coord2u dims) : m_source(source), m_width(dims.x) {
        // Two vectors per pixel. The rows are used as __m128 and so must be aligned to 16 bytes.
        const size_t bytes = size_t{m_width} * 2 * sizeof(__m128) * SLOTS;
        m_rows = static_cast<__m128*>(MemAlloc(1, bytes, 16, false, __FILE__, __LINE__, MemCategoryGetGrImg()));
        // Marks the slot as empty. Row indices are below the source height, so none can equal this
        // tag.
        for (unsigned i = 0; i < SLOTS; ++i)
            m_tags[i] = UINT32_MAX;
    }
    ~CRowCache() { MEM_FREE(m_rows); }
    CRowCache(const CRowCache&) = delete;
    CRowCache& operator=(const CRowCache&) = delete;

    // Returns row y converted, loading it on a miss. Slots are reused in turn, and a hit does not
    // renew a row's turn. The pointer is good only until its slot is loaded again.
    const __m128* Row(uint32_t y) {
        for (unsigned i = 0; i < SLOTS; ++i) {
            if (m_tags[i] == y)
                return Slot(i);
        }
        const unsigned slot = m_next++ % SLOTS;
        m_tags[slot] = y;
        __m128* out = Slot(slot);
        const uint8_t* p = m_source + size_t{y} * m_width * 4;
        for (uint32_t x = 0; x < m_width; ++x, p += 4) {
            const float a = p[3];
            out[2 * x] = _mm_setr_ps(p[0], p[1], p[2], a);
            // The last lane stays 0 because the alpha sum is taken from the plain vector.
            out[2 * x + 1] = _mm_setr_ps(p[0] * a, p[1] * a, p[2] * a, 0.0f);
        }
        return out;
    }

private:
    static constexpr unsigned SLOTS = 8;  // two destination rows' worth
    __m128* Slot(unsigned i) const { return m_rows + size_t{i} * m_width * 2; }

    const uint8_t* m_source;
    uint32_t m_width;
    __m128* m_rows = nullptr;
    uint32_t m_tags[SLOTS];
    unsigned m_next = 0;
};

// Negative weights can push a sum below 0 or above 255, so it is clamped before the conversion to
// unsigned.
uint8_t Store(float v) {
    v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
    return static_cast<uint8_t>(MathRoundToUnsigned(v));
}

void Resample(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims, const Taps* columns,
              const Taps* rows) {
    CRowCache cache(source, sourceDims);
    for (uint32_t i = 0; i < destDims.y; ++i) {
        const __m128* row[4];
        for (unsigned k = 0; k < 4; ++k)
            row[k] = cache.Row(rows[i].index[k]);
        uint8_t* out = dest + size_t{i} * destDims.x * 4;
        for (uint32_t j = 0; j < destDims.x; ++j, out += 4) {
            const Taps& c = columns[j];
            __m128 plain = _mm_setzero_ps(), weighted = _mm_setzero_ps();
            for (unsigned k = 0; k < 4; ++k) {
                for (unsigned l = 0; l < 4; ++l) {
                    // The kernel is separable: a tap's weight is its row weight times its column
                    // weight.
                    const __m128 w = _mm_set1_ps(rows[i].weight[k] * c.weight[l]);
                    const __m128* p = row[k] + 2 * size_t{c.index[l]};
                    plain = _mm_add_ps(plain, _mm_mul_ps(w, p[0]));
                    weighted = _mm_add_ps(weighted, _mm_mul_ps(w, p[1]));
                }
            }
            alignas(16) float sum[4], sumWeighted[4];
            _mm_store_ps(sum, plain);
            _mm_store_ps(sumWeighted, weighted);
            const float alphaSum = sum[3] < 0.0f ? 0.0f : sum[3] > 255.0f ? 255.0f : sum[3];
            const uint8_t alpha = Store(alphaSum);
            out[3] = alpha;
            // Tested on the rounded alpha. At 0 the plain colour avoids dividing by a sum at or
            // near zero; at 255 no alpha weighting is applied.
            if (alpha == 0 || alpha == 255) {
                for (unsigned ch = 0; ch < 3; ++ch)
                    out[ch] = Store(sum[ch]);
            } else {
                // Dividing by the alpha sum undoes the weighting. Blue 200 at alpha 255 mixed half
                // and half with blue 0 at alpha 0 gives 25500 / 127.5 = 200, where the plain sum
                // would give 100.
                const float inverse = 1.0f / alphaSum;
                for (unsigned ch = 0; ch < 3; ++ch)
                    out[ch] = Store(sumWeighted[ch] * inverse);
            }
        }
    }
}

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, 12 & 11 is 8.
bool IsPow2(uint32_t v) { return v && !(v & (v - 1)); }

void Scale(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims, float sharpness, bool half) {
    ASSERT(dest && source);
    ASSERT(destDims.x && destDims.y && sourceDims.x && sourceDims.y);
    // One block holds both tables, the rows' taps straight after the columns', so freeing columns
    // releases both.
    auto* columns = static_cast<Taps*>(MEM_ALLOC(sizeof(Taps) * (size_t{destDims.x} + destDims.y), MemCategoryGetGrImg()));
    Taps* rows = columns + destDims.x;
    if (half) {
        HalfTaps(columns, destDims.x, sourceDims.x, sharpness);
        HalfTaps(rows, destDims.y, sourceDims.y, sharpness);
    } else {
        GeneralTaps(columns, destDims.x, sourceDims.x, sharpness);
        GeneralTaps(rows, destDims.y, sourceDims.y, sharpness);
    }
    Resample(dest, destDims, source, sourceDims, columns, rows);
    MEM_FREE(columns);
}

}  // namespace

void ImgScaleBicubic(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims, float sharpness) {
    // Both axes must qualify, since Scale uses one kind of taps for the two of them: 128 x 64 to
    // 64 x 32 does, 128 x 64 to 64 x 64 does not.
    const bool half = IsPow2(destDims.x) && IsPow2(destDims.y) && sourceDims.x == 2 * destDims.x &&
                      sourceDims.y == 2 * destDims.y;
    Scale(dest, destDims, source, sourceDims, sharpness, half);
}

void ImgScaleBicubicGeneral(uint8_t* dest, Coord2u destDims, const uint8_t* source, Coord2u sourceDims,
                            float sharpness) {
    Scale(dest, destDims, source, sourceDims, sharpness, false);
}
