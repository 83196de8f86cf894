/*
 * Simulates a patch of open sea as a sum of waves and turns it into vertices. WaterSpectrum draws
 * the random starting amplitudes h0; for a given time WaterEvolveRows derives the height and the
 * two sideways displacement fields from them, WaterInverseTransform takes each field from wave
 * space to grid space, and WaterSignRows corrects its signs. WaterVertexRows then places the grid
 * vertices and WaterNormalRows computes their normals, which needs finished positions. The
 * functions keep no state between calls and work on the caller's buffers; those that take a row
 * range can be split over several jobs.
 */
#include "Engine/Map/Water/WaterWaves.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"

namespace {

constexpr float WAVE_PI = 3.14159265f;
// As a float this is exactly WAVE_PI / 32, so index 32 gives a wave number of exactly 0, which the
// tests for zero further down rely on.
constexpr float WAVE_STEP = 0.09817477f;  // 2 pi / 64
constexpr float GRAVITY = 9.81f;

// The C runtime's generator, reseeded with 0 for each spectrum.
struct WaveRandom {
    // From state 0 the first values are 38, 7719 and 21238, so equal wind and amplitude give the
    // same sea in each run.
    uint32_t state = 0;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// The estimate refined by one Newton step, as the vector unit gives it.
float RsqrtRefined(float x) {
    // x must be positive: for 0 the estimate is infinite and the Newton step yields NaN, so the
    // callers test the squared length first.
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return 0.5f * r * (3.0f - x * r * r);
}

// Mirrors the six bits of a row index, for example 1 (000001) becomes 32 (100000) and 3 becomes
// 48. The butterflies need their input rows in this order to leave the output in natural order.
constexpr uint8_t BitReverse6(unsigned i) {
    unsigned r = 0;
    for (unsigned b = 0; b < 6; ++b)
        r |= ((i >> b) & 1u) << (5 - b);
    return static_cast<uint8_t>(r);
}

struct ReverseTable {
    uint8_t v[WATER_N];
};
constexpr ReverseTable MakeReverse() {
    ReverseTable t = {};
    for (unsigned i = 0; i < WATER_N; ++i)
        t.v[i] = BitReverse6(i);
    return t;
}
constexpr ReverseTable REVERSE = MakeReverse();

void SwapRows(WaterComplex* a, WaterComplex* b) {
    WaterComplex row[WATER_N];
    std::memcpy(row, a, sizeof(row));
    std::memcpy(a, b, sizeof(row));
    std::memcpy(b, row, sizeof(row));
}

// One-dimensional transforms of all 64 columns at once: the butterflies
// combine whole rows, two complex values to a vector.
void TransformColumns(WaterComplex* buffer, const WaterComplex twiddles[WATER_TWIDDLES]) {
    for (unsigned i = 0; i < WATER_N; ++i) {
        const unsigned j = REVERSE.v[i];
        // The reversal is its own inverse, so each pair is met twice; swapping at i < j alone
        // keeps the second visit from undoing the first.
        if (i < j)
            SwapRows(buffer + i * WATER_N, buffer + j * WATER_N);
    }
    // Each pass joins transforms of half rows into transforms of len rows, from 2 up to 64. Entry
    // j of a block needs the angle 2 pi j / len, which is entry j * step of the 64-part circle:
    // for len 8 and j 1 that is step 8, an eighth of a turn.
    for (unsigned len = 2; len <= WATER_N; len *= 2) {
        const unsigned half = len / 2, step = WATER_N / len;
        for (unsigned block = 0; block < WATER_N; block += len) {
            for (unsigned j = 0; j < half; ++j) {
                auto* a = reinterpret_cast<float*>(buffer + (block + j) * WATER_N);
                auto* b = reinterpret_cast<float*>(buffer + (block + j + half) * WATER_N);
                // The factor for j = 0 is 1 and has no place in the table, where index j * step -
                // 1 would wrap below zero.
                if (j == 0) {
                    for (unsigned k = 0; k < 2 * WATER_N; k += 4) {
                        const __m128 u = _mm_loadu_ps(a + k), v = _mm_loadu_ps(b + k);
                        _mm_storeu_ps(a + k, _mm_add_ps(u, v));
                        _mm_storeu_ps(b + k, _mm_sub_ps(u, v));
                    }
                    continue;
                }
                const WaterComplex w = twiddles[j * step - 1];
                const __m128 wr = _mm_set1_ps(w.re);
                const __m128 wi = _mm_setr_ps(-w.im, w.im, -w.im, w.im);
                for (unsigned k = 0; k < 2 * WATER_N; k += 4) {
                    const __m128 u = _mm_loadu_ps(a + k), q = _mm_loadu_ps(b + k);
                    // Complex product q * w on interleaved values: with real and imaginary parts
                    // swapped, q times (-im, im) supplies the cross terms, so each pair sums to
                    // (q.re w.re - q.im w.im, q.im w.re + q.re w.im).
                    const __m128 swapped = _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 3, 0, 1));
                    const __m128 v = _mm_add_ps(_mm_mul_ps(q, wr), _mm_mul_ps(swapped, wi));
                    _mm_storeu_ps(a + k, _mm_add_ps(u, v));
                    _mm_storeu_ps(b + k, _mm_sub_ps(u, v));
                }
            }
        }
    }
}

// The same pass four complex values to a vector, where the processor has
// the wider registers.
__attribute__((target("avx"))) void TransformColumnsWide(WaterComplex* buffer,
                                                          const WaterComplex twiddles[WATER_TWIDDLES]) {
    // The steps mirror TransformColumns one for one, and a change to either must be made in both
    // to keep their results equal. Adding fma to the target could let the compiler fuse the
    // multiply and the add, which rounds differently from the narrow version.
    for (unsigned i = 0; i < WATER_N; ++i) {
        const unsigned j = REVERSE.v[i];
        if (i < j) {
            auto* a = reinterpret_cast<float*>(buffer + i * WATER_N);
            auto* b = reinterpret_cast<float*>(buffer + j * WATER_N);
            for (unsigned k = 0; k < 2 * WATER_N; k += 8) {
                const __m256 t = _mm256_loadu_ps(a + k);
                _mm256_storeu_ps(a + k, _mm256_loadu_ps(b + k));
                _mm256_storeu_ps(b + k, t);
            }
        }
    }
    for (unsigned len = 2; len <= WATER_N; len *= 2) {
        const unsigned half = len / 2, step = WATER_N / len;
        for (unsigned block = 0; block < WATER_N; block += len) {
            for (unsigned j = 0; j < half; ++j) {
                auto* a = reinterpret_cast<float*>(buffer + (block + j) * WATER_N);
                auto* b = reinterpret_cast<float*>(buffer + (block + j + half) * WATER_N);
                if (j == 0) {
                    for (unsigned k = 0; k < 2 * WATER_N; k += 8) {
                        const __m256 u = _mm256_loadu_ps(a + k), v = _mm256_loadu_ps(b + k);
                        _mm256_storeu_ps(a + k, _mm256_add_ps(u, v));
                        _mm256_storeu_ps(b + k, _mm256_sub_ps(u, v));
                    }
                    continue;
                }
                const WaterComplex w = twiddles[j * step - 1];
                const __m256 wr = _mm256_set1_ps(w.re);
                const __m256 wi = _mm256_setr_ps(-w.im, w.im, -w.im, w.im, -w.im, w.im, -w.im, w.im);
                for (unsigned k = 0; k < 2 * WATER_N; k += 8) {
                    const __m256 u = _mm256_loadu_ps(a + k), q = _mm256_loadu_ps(b + k);
                    // This permute works inside each 128-bit half, so the mask of the narrow
                    // version swaps the parts of all four complex values.
                    const __m256 swapped = _mm256_permute_ps(q, _MM_SHUFFLE(2, 3, 0, 1));
                    const __m256 v = _mm256_add_ps(_mm256_mul_ps(q, wr), _mm256_mul_ps(swapped, wi));
                    _mm256_storeu_ps(a + k, _mm256_add_ps(u, v));
                    _mm256_storeu_ps(b + k, _mm256_sub_ps(u, v));
                }
            }
        }
    }
}

// The products and sums are the same in either width: results do not
// depend on the processor.
void TransformAllColumns(WaterComplex* buffer, const WaterComplex twiddles[WATER_TWIDDLES]) {
    // The language makes the first initialisation of a local static thread-safe, so several jobs
    // may arrive here at once. The wide version must run only behind this test, as its
    // instructions fault on a processor without AVX.
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        TransformColumnsWide(buffer, twiddles);
    else
        TransformColumns(buffer, twiddles);
}

// In-place transpose by 2 x 2 blocks of complex values, a block a vector pair.
void Transpose(WaterComplex* buffer) {
    auto* f = reinterpret_cast<float*>(buffer);
    auto at = [f](unsigned r, unsigned c) { return f + 2 * (r * WATER_N + c); };
    for (unsigned r = 0; r < WATER_N; r += 2)
        for (unsigned c = r; c < WATER_N; c += 2) {
            const __m128 a0 = _mm_loadu_ps(at(r, c)), a1 = _mm_loadu_ps(at(r + 1, c));
            const __m128 t0 = _mm_movelh_ps(a0, a1), t1 = _mm_movehl_ps(a1, a0);
            // A block on the diagonal is its own mirror and is transposed in place; the exchange
            // below is for the pairs off the diagonal.
            if (c == r) {
                _mm_storeu_ps(at(r, c), t0);
                _mm_storeu_ps(at(r + 1, c), t1);
                continue;
            }
            // Both mirror rows must be loaded before t0 and t1 are stored, because those stores
            // overwrite the same cells.
            const __m128 b0 = _mm_loadu_ps(at(c, r)), b1 = _mm_loadu_ps(at(c + 1, r));
            _mm_storeu_ps(at(c, r), t0);
            _mm_storeu_ps(at(c + 1, r), t1);
            _mm_storeu_ps(at(r, c), _mm_movelh_ps(b0, b1));
            _mm_storeu_ps(at(r + 1, c), _mm_movehl_ps(b1, b0));
        }
}

WaterComplex Mul(WaterComplex a, WaterComplex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
WaterComplex Conj(WaterComplex a) { return {a.re, -a.im}; }

}  // namespace

// Entry m - 1 holds the cosine and sine of 2 pi m / 64, each got from the one before by the
// angle-addition formulas, so entry 15 is close to (0, 1). The positive sine makes the transform
// an inverse one.
void WaterFillTwiddles(WaterComplex table[WATER_TWIDDLES]) {
    const float s = std::sin(WAVE_PI / 64.0f);
    // 1 - 2 sin^2(x) equals cos(2x), here the cosine of pi / 32, one step of the circle.
    const float cStep = 1.0f - 2.0f * s * s;
    const float sStep = std::sin(WAVE_PI / 32.0f);
    float c = 1.0f, sn = 0.0f;
    for (unsigned m = 1; m <= WATER_TWIDDLES; ++m) {
        const float nc = c * cStep - sn * sStep;
        const float ns = sn * cStep + c * sStep;
        c = nc, sn = ns;
        table[m - 1] = {c, sn};
    }
}

// Weights that fade the waves out towards the border of the grid. The two outermost entries at
// each end are 0, so the grid's edge lies flat at the height of the surrounding ring. The fourth
// root makes the rise steep: entry 2 is already about 0.47 and entry 31 about 0.999.
void WaterFillEdgeWindow(float window[WATER_N]) {
    window[0] = window[1] = window[WATER_N - 2] = window[WATER_N - 1] = 0.0f;
    for (unsigned k = 2; k < WATER_N / 2; ++k) {
        const float v = std::pow(std::sin(static_cast<float>(k - 1) * WAVE_PI / 63.0f), 0.25f);
        window[k] = window[WATER_N - 1 - k] = v;
    }
}

// Fills h0 with Gaussian random amplitudes scaled by a wind-driven spectrum. The amplitude must
// not be negative, or the square root gives NaN. Without wind l is 0, the exponential becomes
// exp(-infinity) = 0 and the sea is flat.
void WaterSpectrum(WaterComplex* h0, float amplitude, const float wind[2]) {
    WaveRandom random;
    const float v2 = wind[0] * wind[0] + wind[1] * wind[1];
    const float l = v2 / GRAVITY;
    float wx = 0, wy = 0;
    if (v2 >= 1e-12f) {
        const float inv = RsqrtRefined(v2);
        wx = wind[0] * inv, wy = wind[1] * inv;
    }
    for (unsigned r = 0; r < WATER_N; ++r) {
        for (unsigned c = 0; c < WATER_N; ++c) {
            const float kx = static_cast<float>(c) * WAVE_STEP - WAVE_PI;
            const float ky = static_cast<float>(r) * WAVE_STEP - WAVE_PI;
            const float k2 = kx * kx + ky * ky;
            float p = 0;
            // The wave vector is zero at r = c = 32, the mean height; it keeps p = 0, which avoids
            // the division by k2 and leaves the sea without an offset.
            if (k2 != 0) {
                float nx = 0, ny = 0;
                if (k2 >= 1e-12f) {
                    const float inv = RsqrtRefined(k2);
                    nx = kx * inv, ny = ky * inv;
                }
                // Maps the cosine between wave and wind from -1..1 to 0..1. As the fourth power is
                // used below, a wave along the wind counts fully, one across it (d = 0.5) a
                // sixteenth, and one against it not at all.
                const float d = 0.5f * (nx * wx + ny * wy) + 0.5f;
                const float d2 = d * d;
                p = d2 * d2 * std::exp(-1.0f / (l * k2 * l)) / (k2 * k2) * amplitude;
            }
            const float m = std::sqrt(p) * 0.70710677f;
            float u, v, s;
            // Polar method: points outside the unit circle are drawn again. The first pair, 38 and
            // 7719, gives about (-0.998, -0.529) with s near 1.28 and is rejected. s cannot be 0,
            // since 2n never equals the odd 32767, so the logarithm stays finite. The draws happen
            // even where p is 0, so the random sequence does not depend on wind or amplitude.
            do {
                u = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
                v = 2.0f * static_cast<float>(random.Next()) / 32767.0f - 1.0f;
                s = u * u + v * v;
            } while (s >= 1.0f);
            const float g = std::sqrt(-2.0f * std::log(s) / s);
            h0[r * WATER_N + c] = {g * u * m, g * v * m};
        }
    }
}

// Computes rows 0 to 32 at most and fills the rest by symmetry: the value at the opposite wave
// vector is the conjugate, which makes the transformed field real. A row r writes itself and row
// 64 - r, so jobs with separate ranges touch separate rows. h0 is only read, and time is absolute,
// so steps don't accumulate error.
void WaterEvolveRows(const WaterComplex* h0, WaterComplex* h, WaterComplex* dx, WaterComplex* dy, float time,
                     unsigned first, unsigned count) {
    ASSERT(first + count <= WATER_N / 2 + 1);
    for (unsigned r = first; r < first + count; ++r) {
        // Index of the opposite wave vector: row 1 pairs with 63, while rows 0 and 32 pair with
        // themselves. The outer modulo keeps row 0 from giving 64.
        const unsigned m = (WATER_N - r) % WATER_N;
        const float ky = static_cast<float>(r) * WAVE_STEP - WAVE_PI;
        for (unsigned c = 0; c < WATER_N; ++c) {
            const unsigned n = (WATER_N - c) % WATER_N;
            const float kx = static_cast<float>(c) * WAVE_STEP - WAVE_PI;
            const float k = std::sqrt(kx * kx + ky * ky);
            // Deep-water waves turn at sqrt(g k), so long waves travel faster than short ones. The
            // longest wave here, one WAVE_STEP, turns about 0.98 radians per unit of time.
            const float phase = std::sqrt(GRAVITY * k) * time;
            const float cs = std::cos(phase), sn = std::sin(phase);
            const WaterComplex a = Mul(h0[r * WATER_N + c], {cs, sn});
            const WaterComplex b = Mul(Conj(h0[m * WATER_N + n]), {cs, -sn});
            // The sum of a wave and its opposite partner, turning in opposite senses; this pairing
            // is what gives the field its conjugate symmetry.
            const WaterComplex value = {a.re + b.re, a.im + b.im};
            WaterComplex x = {0, 0}, y = {0, 0};
            if (k != 0) {
                // -i (k / |k|) H
                const float fx = kx / k, fy = ky / k;
                x = {fx * value.im, -fx * value.re};
                y = {fy * value.im, -fy * value.re};
            }
            h[r * WATER_N + c] = value;
            dx[r * WATER_N + c] = x;
            dy[r * WATER_N + c] = y;
            // Row 32 is its own mirror and its loop already reaches each column, so nothing is
            // left to copy.
            if (r != WATER_N / 2) {
                h[m * WATER_N + n] = Conj(value);
                dx[m * WATER_N + n] = Conj(x);
                dy[m * WATER_N + n] = Conj(y);
            }
        }
    }
}

// The two-dimensional transform in place. The second transpose both restores the orientation and
// prepares the pass over the other axis. Nothing divides by the number of cells, so any scale has
// to come from elsewhere, such as the factor of WaterSignRows.
void WaterInverseTransform(WaterComplex* buffer, const WaterComplex twiddles[WATER_TWIDDLES]) {
    // Rows first, as columns of the transposed field.
    Transpose(buffer);
    TransformAllColumns(buffer, twiddles);
    Transpose(buffer);
    TransformAllColumns(buffer, twiddles);
}

// The wave numbers start at -pi rather than 0, so the transform's output at row r and column c
// carries an extra factor of (-1)^(r + c). Multiplying by the alternating sign removes it, and
// must happen once per transformed field. With factor 2, row 0 is scaled by 2, -2, 2 and row 1 by
// -2, 2, -2.
void WaterSignRows(WaterComplex* buffer, float factor, unsigned first, unsigned count) {
    ASSERT(first + count <= WATER_N);
    for (unsigned r = first; r < first + count; ++r) {
        WaterComplex* row = buffer + r * WATER_N;
        const float start = (r & 1) ? -factor : factor;
        for (unsigned c = 0; c < WATER_N; c += 2) {
            row[c].re *= start, row[c].im *= start;
            row[c + 1].re *= -start, row[c + 1].im *= -start;
        }
    }
}

// Mixes two whole fields linearly: weight 0 gives previous, weight 1 gives next, and 0.25 between
// 8 and 4 gives 7.
void WaterBlend(WaterComplex* out, const WaterComplex* previous, const WaterComplex* next, float weight) {
    const float keep = 1.0f - weight;
    const auto* p = reinterpret_cast<const float*>(previous);
    const auto* q = reinterpret_cast<const float*>(next);
    auto* o = reinterpret_cast<float*>(out);
    for (unsigned i = 0; i < 2 * WATER_CELLS; ++i)
        o[i] = q[i] * weight + p[i] * keep;
}

// Places the grid vertices of a row range from the three transformed and sign-corrected fields. It
// writes positions and colours but leaves the normals to WaterNormalRows.
void WaterVertexRows(WaterVertex* vertices, const WaterComplex* h, const WaterComplex* dx, const WaterComplex* dy,
                     const float* attenuation, const float* window, const WaterGridPlacement& placement,
                     unsigned first, unsigned count) {
    ASSERT(first + count <= WATER_N);
    for (unsigned r = first; r < first + count; ++r) {
        // The field repeats every 64 cells, so the offset scrolls through it. A negative offset
        // works too: as unsigned it wraps by 2^32, a multiple of 64, so -1 at row 0 reads row 63.
        const unsigned sr = (r + static_cast<unsigned>(placement.oy)) % WATER_N;
        for (unsigned c = 0; c < WATER_N; ++c) {
            const unsigned s = sr * WATER_N + (c + static_cast<unsigned>(placement.ox)) % WATER_N;
            const float e = window[r] * window[c];
            // One factor damps height and sideways displacement alike, so a vertex with a = 0
            // stays at its rest position.
            const float a = WaterSaturate(attenuation[r * WATER_N + c]) * e;
            WaterVertex& v = vertices[r * WATER_N + c];
            v.position[0] = static_cast<float>(c) * WATER_CELL - WATER_HALF_GRID + a * dx[s].re + placement.centre[0];
            v.position[1] =
                static_cast<float>(r + 1) * WATER_CELL - WATER_HALF_GRID + a * dy[s].re + placement.centre[1];
            v.position[2] = -a * h[s].re;
            // 1 - e + a lies in 0..1 for a finite field.
            const float alpha = WaterSaturate(1.0f - e + a) * 255.0f;
            v.colour = static_cast<uint32_t>(alpha) << 24;
        }
    }
}

// Rewrites the flat outer ring around the viewer: two full rows of 64 and two vertices for each of
// the 62 rows between, 252 in all. The order must match WaterBuildMesh, whose indices refer to it.
// The colour is left untouched.
void WaterRingVertices(WaterVertex* vertices, float viewX, float viewY) {
    constexpr float STEP = 2.0f * WATER_HALF_RING / static_cast<float>(WATER_N - 1);
    WaterVertex* v = vertices + WATER_RING_FIRST;
    auto put = [&v](float x, float y) {
        v->position[0] = x, v->position[1] = y, v->position[2] = 0;
        v->normal[0] = 0, v->normal[1] = 0, v->normal[2] = -3.0f;
        ++v;
    };
    for (unsigned i = 0; i < WATER_N; ++i) {
        const float y = static_cast<float>(i) * STEP - WATER_HALF_RING + viewY;
        if (i == 0 || i == WATER_N - 1) {
            for (unsigned j = 0; j < WATER_N; ++j)
                put(static_cast<float>(j) * STEP + viewX - WATER_HALF_RING, y);
        } else {
            put(viewX - WATER_HALF_RING, y);
            put(viewX + WATER_HALF_RING, y);
        }
    }
    ASSERT(v == vertices + WATER_VERTEX_COUNT);
}

// Lists, for each grid vertex, the other two corners of the triangles that use it, so normals can
// be computed vertex by vertex without jobs writing to a shared sum. Ring vertices get no list, as
// their normal is constant, but they do appear as neighbours.
void WaterBuildAdjacency(const uint16_t* indices, WaterAdjacency* adjacency) {
    std::memset(adjacency->count, 0, sizeof(adjacency->count));
    for (unsigned t = 0; t < WATER_INDEX_COUNT; t += 3) {
        for (unsigned k = 0; k < 3; ++k) {
            const uint16_t corner = indices[t + k];
            if (corner >= WATER_CELLS)
                continue;
            uint8_t& n = adjacency->count[corner];
            ASSERT(n < WaterAdjacency::MAX);
            // The two corners keep the triangle's cyclic order, so the cross product points to the
            // same side whichever corner it is taken from.
            adjacency->other[corner][n][0] = indices[t + (k + 1) % 3];
            adjacency->other[corner][n][1] = indices[t + (k + 2) % 3];
            ++n;
        }
    }
}

// Sums the unit normals of the adjoining triangles. Neighbours lie in other rows and in the ring,
// so all positions must be final before any range starts; ranges can then run side by side, since
// they write normals alone. The sum is not normalised: an inner vertex of a flat sea has six
// triangles and gets (0, 0, -6).
void WaterNormalRows(WaterVertex* vertices, const WaterAdjacency& adjacency, unsigned first, unsigned count) {
    ASSERT(first + count <= WATER_N);
    for (unsigned i = first * WATER_N; i < (first + count) * WATER_N; ++i) {
        const float* p = vertices[i].position;
        float sum[3] = {0, 0, 0};
        for (unsigned t = 0; t < adjacency.count[i]; ++t) {
            const float* a = vertices[adjacency.other[i][t][0]].position;
            const float* b = vertices[adjacency.other[i][t][1]].position;
            const float ax = a[0] - p[0], ay = a[1] - p[1], az = a[2] - p[2];
            const float bx = b[0] - p[0], by = b[1] - p[1], bz = b[2] - p[2];
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const float len2 = nx * nx + ny * ny + nz * nz;
            // Skips collapsed triangles, and written this way also skips a NaN length.
            if (!(len2 > 0))
                continue;
            const float inv = 1.0f / std::sqrt(len2);
            sum[0] += nx * inv, sum[1] += ny * inv, sum[2] += nz * inv;
        }
        std::memcpy(vertices[i].normal, sum, sizeof(sum));
    }
}

// Builds the rest positions and the fixed triangle list: the 64 x 64 grid, then four strips that
// join its edges to the outer ring. Positions are centred on the origin at height 0. The 4348
// vertices fit 16-bit indices.
void WaterBuildMesh(float (*positions)[3], uint16_t* indices) {
    constexpr unsigned N = WATER_N;
    constexpr float S = 2.0f * WATER_HALF_GRID / static_cast<float>(N - 1);
    constexpr float T = 2.0f * WATER_HALF_RING / static_cast<float>(N - 1);
    float (*pv)[3] = positions;
    auto put = [&pv](float x, float y) {
        (*pv)[0] = x, (*pv)[1] = y, (*pv)[2] = 0;
        ++pv;
    };
    for (unsigned i = 0; i < N; ++i)
        for (unsigned j = 0; j < N; ++j)
            put(static_cast<float>(j) * S - WATER_HALF_GRID, static_cast<float>(i) * S - WATER_HALF_GRID);
    for (unsigned j = 0; j < N; ++j) {
        const float y = static_cast<float>(j) * T - WATER_HALF_RING;
        if (j == 0 || j == N - 1) {
            for (unsigned k = 0; k < N; ++k)
                put(static_cast<float>(k) * T - WATER_HALF_RING, y);
        } else {
            put(-WATER_HALF_RING, y);
            put(WATER_HALF_RING, y);
        }
    }
    ASSERTMSG(pv == positions + WATER_VERTEX_COUNT, "pv == vertexBuffer->Term()");

    uint16_t* pi = indices;
    auto tri = [&pi](unsigned a, unsigned b, unsigned c) {
        *pi++ = static_cast<uint16_t>(a);
        *pi++ = static_cast<uint16_t>(b);
        *pi++ = static_cast<uint16_t>(c);
    };
    constexpr unsigned F = N * N;
    for (unsigned row = 0; row < N - 1; ++row)
        for (unsigned column = 0; column < N - 1; ++column) {
            const unsigned k = row * N + column;
            // This winding gives a flat cell a normal towards negative z, which is up; the strips
            // below keep the same sense.
            tri(k, k + N + 1, k + 1);
            tri(k, k + N, k + N + 1);
        }
    for (unsigned j = 0; j < N - 1; ++j) {
        tri(F + j, j, F + j + 1);
        tri(j, j + 1, F + j + 1);
    }
    for (unsigned j = 0; j < N - 1; ++j) {
        // g runs along the grid's last row and l along the ring's last row, which starts after the
        // first row and the 62 pairs: 4096 + 64 + 124 = 4284.
        const unsigned g = N * (N - 1) + j, l = N * (N + 3) - 4 + j;
        tri(g, l, g + 1);
        tri(l, l + 1, g + 1);
    }
    // The left and right ring vertices of ring row j (0 and N - 1 are the
    // ends of the full first and last rows).
    auto left = [](unsigned j) { return j == 0 ? F : F + N + 2 * (j - 1); };
    // The last row holds 64 vertices instead of a pair, so its right end is 4347, where the pair
    // formula would give 4285. The left side needs no such case, since its formula gives 4284, the
    // start of that row.
    auto right = [](unsigned j) { return j == 0 ? F + N - 1 : (j == N - 1 ? F + 4 * N - 5 : F + N + 1 + 2 * (j - 1)); };
    for (unsigned j = 0; j < N - 1; ++j) {
        tri(left(j), left(j + 1), N * j);
        tri(left(j + 1), N * (j + 1), N * j);
    }
    for (unsigned j = 0; j < N - 1; ++j) {
        const unsigned m = N * (j + 1) - 1;
        tri(m, m + N, right(j));
        tri(m + N, right(j + 1), right(j));
    }
    ASSERTMSG(pi == indices + WATER_INDEX_COUNT, "pi == indexBuffer->Term()");
}

// The height of one grid vertex without building it: the same product as position[2] in
// WaterVertexRows, and the two must stay equal for queries to agree with the drawn surface.
// Sideways displacement is not considered.
float WaterGridHeight(const WaterComplex* h, const float* attenuation, const float* window, int32_t ox, int32_t oy,
                      unsigned c, unsigned r) {
    const unsigned s = ((r + static_cast<unsigned>(oy)) % WATER_N) * WATER_N + (c + static_cast<unsigned>(ox)) % WATER_N;
    return -h[s].re * WaterSaturate(attenuation[r * WATER_N + c]) * window[r] * window[c];
}

void WaterHeightBytes(const WaterComplex* h, uint8_t* bytes) {
    float lo = INFINITY, hi = -INFINITY;
    for (unsigned i = 0; i < WATER_CELLS; ++i) {
        lo = h[i].re < lo ? h[i].re : lo;
        hi = h[i].re > hi ? h[i].re : hi;
    }
    // A range below 1 is treated as 1, which avoids a division by zero on a flat field and keeps
    // small ripples small: a range of 0.5 reaches byte 127, not 255.
    const float d = hi - lo < 1.0f ? 1.0f : hi - lo;
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        bytes[i] = static_cast<uint8_t>(WaterSaturate((h[i].re - lo) / d) * 255.0f);
}
