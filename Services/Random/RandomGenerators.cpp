// The seedable generators, the per-thread generator and the flicker signal.

#include "Services/Random/RandomGenerators.h"

#include <bit>
#include <cmath>
#include <new>

#include "Core/Basics/Assert.h"

namespace {

constexpr uint32_t MINSTD_ZERO_REPLACEMENT = 123459876;
constexpr uint32_t THREAD_SEED_OFFSET = 897932384;

const float SCALE_2_31 = std::bit_cast<float>(0x30000000u);  // 2^-31
const float SCALE_2_32 = std::bit_cast<float>(0x2F800000u);  // 2^-32
const float SCALE_2_30 = std::bit_cast<float>(0x30800000u);  // 2^-30
// The largest float below 1: draws near the top of the range round up to
// 1.0f when converted, which a [0, 1) result may not be.
const float BELOW_ONE = std::bit_cast<float>(0x3F7FFFFFu);

float BelowOne(float value) { return value < 1.0f ? value : BELOW_ONE; }

uint32_t RangeOf(uint32_t draw, uint32_t min, uint32_t max) {
    // The full range 0 to 0xFFFFFFFF wraps span to 0, which must not reach the modulo. Otherwise,
    // with min 5, max 7 and a draw of 10, span is 3 and the result is 5 + 10 % 3 = 6.
    const uint32_t span = max - min + 1;
    return span ? min + draw % span : min + draw;
}

// Draws scaled to [-1, 1) until a point falls in the unit disc.
template <class Generator>
Coord2f DrawInDisc(Generator& generator, float scale) {
    // About 79% of the tries land in the disc (pi / 4). Each try takes two draws, x first, so the
    // number of draws used varies; changing their order changes the points a seed gives.
    for (;;) {
        const float x = static_cast<float>(generator.Next()) * scale - 1.0f;
        const float y = static_cast<float>(generator.Next()) * scale - 1.0f;
        if (x * x + y * y <= 1.0f)
            return {x, y};
    }
}

// Null until ThreadRandomSeed builds the generator in the storage below. That storage belongs to
// the thread, so nothing is allocated and nothing must be deleted.
thread_local constinit CRandom* t_random = nullptr;
alignas(CRandom) thread_local constinit unsigned char t_randomStorage[sizeof(CRandom)];

CRandom& ThreadRandom() {
    // Each thread must call ThreadRandomSeed before its first draw; a seed set on one thread does
    // not serve another.
    ASSERT(t_random);
    return *t_random;
}

}  // namespace


uint32_t CRandom::Range(uint32_t min, uint32_t max) { return RangeOf(Next(), min, max); }


float CRandom::FloatRange(float a, float b) {
    if (a >= b)
        return a;
    // The sum can round up to b although the scaled draw is below 1; such a value is drawn again
    // to keep b excluded.
    for (;;) {
        const float value = a + static_cast<float>(Next()) * SCALE_2_31 * (b - a);
        if (value < b)
            return value;
    }
}

// Next() stays below 2^31 here, so 2^-30 maps it to [0, 2) before the shift by -1. The 32-bit
// draws of CRandomMwc need 2^-31 for the same range.
Coord2f CRandom::PointInDisc() { return DrawInDisc(*this, SCALE_2_30); }

Coord3f CRandom::PointInBall() {
    // About 52% of the tries are kept (pi / 6), so a point costs nearly six draws on average.
    for (;;) {
        const float x = static_cast<float>(Next()) * SCALE_2_30 - 1.0f;
        const float y = static_cast<float>(Next()) * SCALE_2_30 - 1.0f;
        const float z = static_cast<float>(Next()) * SCALE_2_30 - 1.0f;
        if (x * x + y * y + z * z <= 1.0f)
            return {x, y, z};
    }
}

Coord2f CRandom::PointInTriangle(const Coord2f& p0, const Coord2f& p1, const Coord2f& p2) {
    // Twice the signed area. Corners (0,0), (0,1), (1,0) turn clockwise and give -1. The fold test
    // below relies on this sign: with the other turn it would fold the wrong half.
    const float det = (p2.y - p0.y) * (p1.x - p0.x) - (p2.x - p0.x) * (p1.y - p0.y);
    ASSERT(det <= 0);
    // u and v pick a point of the parallelogram on e1 and e2. With the corners above, u = 0.75 and
    // v = 0.5 give (0.5, 0.75), which lies outside and folds to (0.5, 0.25). The fold keeps the
    // spread uniform with exactly two draws and no retry.
    const float u = NextFloat();
    const float v = NextFloat();
    const Coord2f e1{p1.x - p0.x, p1.y - p0.y};
    const Coord2f e2{p2.x - p0.x, p2.y - p0.y};
    const Coord2f q{p0.x + u * e1.x + v * e2.x, p0.y + u * e1.y + v * e2.y};
    // Beyond the edge p1 -> p2 the point is folded back into the triangle.
    if ((q.y - p1.y) * (p2.x - p1.x) - (q.x - p1.x) * (p2.y - p1.y) > 0)
        return {p0.x + (1 - u) * e1.x + (1 - v) * e2.x, p0.y + (1 - u) * e1.y + (1 - v) * e2.y};
    return q;
}

uint32_t CRandomMwc::Range(uint32_t min, uint32_t max) { return RangeOf(Next(), min, max); }

float CRandomMwc::NextFloat() { return BelowOne(static_cast<float>(Next()) * SCALE_2_32); }

float CRandomMwc::FloatRange(float a, float b) {
    if (a >= b)
        return a;
    return a + NextFloat() * (b - a);
}

float CRandomMwc::FloatRangeOpen(float a, float b) {
    // With no float strictly between the ends no draw could be accepted.
    if (!(a < b) || std::nextafter(a, b) >= b)
        return a;
    // A draw of 0 lands on a itself and a high one may round to b; both are drawn again.
    for (;;) {
        const float value = a + static_cast<float>(Next()) * SCALE_2_32 * (b - a);
        if (value > a && value < b)
            return value;
    }
}

Coord2f CRandomMwc::PointInDisc() { return DrawInDisc(*this, SCALE_2_31); }

void ThreadRandomSeed(uint32_t seed) {
    if (!t_random)
        t_random = new (t_randomStorage) CRandom(seed + THREAD_SEED_OFFSET);
}

float ThreadRandomRange(float base, float spread) {
    // Returns before touching the generator: a zero spread uses up no draw and works on an
    // unseeded thread. ThreadRandomVector fetches the generator first and so needs the seed in
    // every case.
    if (spread == 0.0f)
        return base;
    return base + ThreadRandom().NextFloat() * spread;
}

Coord3f ThreadRandomVector(float base, float spread) {
    CRandom& random = ThreadRandom();
    // Spreads come from effect files: one that is not a number or infinite
    // would keep the ball's rejection loop below from ever ending.
    if (!std::isfinite(spread))
        spread = 0.0f;
    if (base != 0.0f) {
        Coord3f v;
        float lengthSquared;
        // Keeping only points inside the unit ball makes directions uniform, where the whole cube
        // would favour its corners. A zero vector has no direction and is drawn again.
        do {
            v.x = 2.0f * random.NextFloat() - 1.0f;
            v.y = 2.0f * random.NextFloat() - 1.0f;
            v.z = 2.0f * random.NextFloat() - 1.0f;
            lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        } while (!(lengthSquared > 0.0f && lengthSquared <= 1.0f));
        v.Normalize(0.0f);
        const float length = spread == 0.0f ? base : base + random.NextFloat() * spread;
        return {v.x * length, v.y * length, v.z * length};
    }
    if (spread != 0.0f) {
        // Scaled to the cube around the ball and rejected outside it. The squared comparison lets
        // a negative spread work like its absolute value.
        for (;;) {
            const float x = random.NextFloat() * 2.0f * spread - spread;
            const float y = random.NextFloat() * 2.0f * spread - spread;
            const float z = random.NextFloat() * 2.0f * spread - spread;
            if (x * x + y * y + z * z <= spread * spread)
                return {x, y, z};
        }
    }
    return {0.0f, 0.0f, 0.0f};
}

namespace {

float SmoothStep01(float t) { return t * t * (3.0f - 2.0f * t); }

// A triangle wave of frequency f at time t, smoothed at its turns.
float Oscillator(float frequency, float time) {
    const float phase = frequency * time;
    // Falls from 1 at the start of a period to 0 at its middle and rises back: a phase of 2.25 has
    // fraction 0.25 and gives 0.5.
    const float t = std::fabs(2.0f * (phase - std::trunc(phase)) - 1.0f);
    return SmoothStep01(t);
}

}  // namespace

// The seed is fixed, so every flicker draws the same sequence; two of them differ only through
// their rates and time steps.
CRandomFlicker::CRandomFlicker() : m_random(MINSTD_ZERO_REPLACEMENT) {
    m_frequencyA = m_random.NextFloat();
    m_frequencyB = m_random.NextFloat();
}

void CRandomFlicker::SetRate(float rate) { m_rate = rate < 0.0f ? 0.0f : rate > 1.0f ? 1.0f : rate; }

void CRandomFlicker::Update(float dt) {
    if (dt < 0.000001f)
        return;
    // The 0.01 keeps time moving at value 0 and rate 0. At rate 0 and value 0.5, k is 0.51 and a
    // dt of 0.1 advances 0.051; at rate 1 the step is dt itself.
    const float k = std::fabs(m_value) + 0.01f;
    const float step = ((1.0f - k) * m_rate + k) * dt;
    m_time += step;
    m_phaseTime += step;
    // m_frequencyA is also the length of the blend. At its end the signal has reached oscillator
    // A, so A becomes B and the blend restarts at 0 from the same curve, without a jump. m_time
    // must run on for that, as a reset would shift the phase.
    if (m_phaseTime > m_frequencyA) {
        m_frequencyB = m_frequencyA;
        m_frequencyA = m_random.NextFloat() + 0.2f;
        m_phaseTime = 0.0f;
    }
    const float a = Oscillator(m_frequencyA, m_time);
    const float b = Oscillator(m_frequencyB, m_time);
    float blend;
    if (m_phaseTime <= 0.0f)
        blend = 0.0f;
    else if (m_phaseTime >= m_frequencyA)
        blend = 1.0f;
    else
        blend = SmoothStep01(m_phaseTime / m_frequencyA);
    // Blends from b to a. Both lie in [0, 1], and so does the result.
    m_value = blend * (a - b) + b;
}
