#pragma once
// The engine's deterministic pseudo-random generators: the same seed always
// gives the same sequence.
//
// CRandom: the Park-Miller minimal standard generator (multiplier 48271).
// CRandomMwc: Marsaglia's pair of 16-bit multiply-with-carry sequences.
// ThreadRandom...: one CRandom per thread, seeded by the thread itself.
// CRandomFlicker: a smooth random signal in [0, 1] for flickering lights.
//
// The generator words and their arithmetic are the core random module's.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Common/Random.h"

class CRandom {
public:
    // A seed of 0 is replaced by 123459876.
    explicit CRandom(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed) { RandomMinStdInit(&m_words, seed); }
    // Back to the seed's sequence start.
    void Reset() { m_words.state = m_words.seed; }

    // The next state, 1 to 2^31 - 2. Inline, as particle and star builds
    // draw it hundreds of thousands of times in a row.
    uint32_t Next() {
        const uint32_t next = static_cast<uint32_t>(uint64_t{m_words.state} * MULTIPLIER % MODULUS);
        m_words.state = next ? next : ZERO_REPLACEMENT;
        return m_words.state;
    }
    // min + Next() mod (max - min + 1); max >= min. The whole 32-bit range
    // has no such modulus: it gives min + Next().
    uint32_t Range(uint32_t min, uint32_t max);
    // [0, 1): the state times 2^-31, draws that round up to 1 held below it.
    float NextFloat() {
        const float value = static_cast<float>(Next()) * 0x1p-31f;
        return value < 1.0f ? value : 0x1.fffffep-1f;
    }
    // a when a >= b, else a value in [a, b).
    float FloatRange(float a, float b);
    Coord2f PointInDisc();
    Coord3f PointInBall();
    // A uniform point of the triangle, whose corners turn clockwise (or are
    // collinear) in a y-up frame.
    Coord2f PointInTriangle(const Coord2f& p0, const Coord2f& p1, const Coord2f& p2);

    uint32_t GetSeed() const { return m_words.seed; }
    uint32_t GetState() const { return m_words.state; }

private:
    static constexpr uint32_t MODULUS = 0x7FFFFFFF;
    static constexpr uint32_t MULTIPLIER = 48271;
    static constexpr uint32_t ZERO_REPLACEMENT = 123459876;
    RandomMinStd m_words;
};

class CRandomMwc {
public:
    // Seeds of 0 take the generator's defaults.
    explicit CRandomMwc(uint32_t seedW = 0, uint32_t seedZ = 0) { Seed(seedW, seedZ); }
    void Seed(uint32_t seedW, uint32_t seedZ) { RandomMwcInit(&m_words, seedW, seedZ); }

    // (z << 16) + w of the stepped pair.
    uint32_t Next() { return RandomMwcNext(&m_words); }
    uint32_t Range(uint32_t min, uint32_t max);
    // [0, 1).
    float NextFloat();
    // a when a >= b, else a value in [a, b).
    float FloatRange(float a, float b);
    // A value strictly between a and b; a when there is none.
    float FloatRangeOpen(float a, float b);
    Coord2f PointInDisc();

private:
    RandomMwc m_words;  // A: the w sequence, B: the z sequence
};

// Seeds the calling thread's generator with seed + 897932384, unless the
// thread has seeded it before.
void ThreadRandomSeed(uint32_t seed);
// base when spread is 0, else a value in [base, base + spread).
float ThreadRandomRange(float base, float spread);
// base != 0: a random direction of length base (spread 0) or of a length in
// [base, base + spread); base 0: a point of the ball of radius spread. A
// spread that is not finite counts as 0.
Coord3f ThreadRandomVector(float base, float spread);

class CRandomFlicker {
public:
    CRandomFlicker();
    // Clamped to [0, 1]. At 1 the signal runs in real time; lower rates slow
    // it down while its value is low.
    void SetRate(float rate);
    float GetValue() const { return m_value; }
    // Advances by dt seconds; below a microsecond nothing happens.
    void Update(float dt);

private:
    float m_time = 0.0f;
    CRandom m_random;
    float m_frequencyA;
    float m_frequencyB;
    float m_phaseTime = 0.0f;
    float m_value = 1.0f;
    float m_rate = 1.0f;
};
