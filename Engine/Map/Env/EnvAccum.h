#pragma once
// Weighted accumulators that blend environment records: the day and night
// records of one environment, an environment and its bind target, or every
// zone around the camera. Each sums weight x value per blended field and the
// total weight; resolving divides by the total. ResolveWithFill first tops
// a total below 1 up with a fill record (the global environment's); Resolve
// needs the whole weight. Fields an accumulator does not blend keep what the
// caller's out record held. Owners zero an accumulator ({}) before a blend;
// nothing allocates.

#include <cstdint>

#include "Engine/Map/Env/EnvData.h"

// A total this little short of 1 is rounding, and counts as whole.
inline constexpr float ENV_ACCUM_WHOLE = 1.0f - 1e-5f;

template <unsigned N>
struct TEnvAccumSums {
    float m_totalWeight = 0;
    float sum[EnvPackPadded(N)] = {};  // the padding stays 0

    void AddValues(const float (&v)[N], float w) {
        m_totalWeight += w;
        for (unsigned i = 0; i < N; ++i)
            sum[i] += v[i] * w;
    }
    // Adds w x the first n values without counting w: the pieces of one
    // contributor, whose whole weight its owner counts once.
    void AddScaled(const float* v, unsigned n, float w, unsigned first = 0) {
        for (unsigned i = 0; i < n; ++i)
            sum[first + i] += v[i] * w;
    }
    // The share a fill must add to make the total whole (0 when it is).
    float Missing() const { return m_totalWeight < 1 ? 1 - m_totalWeight : 0; }
    void Average(float (&out)[N]) const;
};

// A record's blended fields in the order its accumulator sums them (the
// first ENV_PACK_* sums; the extra values follow them). Water colours are
// unpacked into four floats each.
void EnvAccumPack(const EnvEffect& effect, float* out);
void EnvAccumPack(const EnvHaze& haze, float* out);
void EnvAccumPack(const EnvLighting& lighting, float* out);
void EnvAccumPack(const EnvWater& water, float* out);
void EnvAccumPack(const EnvWind& wind, float* out);
// The sky's 13 floats and its scale; the eye adaptation's ten values.
void EnvAccumPack(const EnvSky& sky, float scale, float* out);
void EnvAccumPack(const EnvEyeAdaptation& eye, float* out);

struct EnvAccumEffect {
    TEnvAccumSums<26> sums;  // the look-up texture is blended by the effect target
    void Add(const EnvEffect& effect, float scalar, float w);
    void ResolveWithFill(const EnvEffect& fill, EnvEffect* out, float* outScalar);
    void Resolve(EnvEffect* out, float* outScalar) const;
};

struct EnvAccumHaze {
    TEnvAccumSums<25> sums;  // 19 values, a, b, v
    void Add(const EnvHaze& haze, float a, float b, const float v[4], float w);
    void ResolveWithFill(const EnvHaze& fill, EnvHaze* out, float* outA, float* outB, float outV[4]);
    void Resolve(EnvHaze* out, float* outA, float* outB, float outV[4]) const;
};

struct EnvAccumLighting {
    TEnvAccumSums<63> sums;
    void Add(const EnvLighting& lighting, float scalar, float w);
    void ResolveWithFill(const EnvLighting& fill, EnvLighting* out, float* outScalar);
    void Resolve(EnvLighting* out, float* outScalar) const;
};

// Records that are off add their weight only, pulling the values toward 0.
struct EnvAccumCharLighting {
    TEnvAccumSums<5> sums;
    uint32_t on = 0;
    void Add(const EnvCharLighting& record, float w);
    void Resolve(EnvCharLighting* out) const;
};

struct EnvAccumSky {
    TEnvAccumSums<14> sums;  // the 13 floats and the scale; flags are not blended
    void Add(const EnvSky& sky, float scale, float w);
    void ResolveWithFill(const EnvSky& fill, float fillScale, EnvSky* out, float* outScale);
    void Resolve(EnvSky* out, float* outScale) const;
};

// Colours and the bump, foam and distortion values are averaged; the wave
// and pattern values, the material and the on word follow the heaviest
// contributor (a later one wins only with a strictly larger weight).
struct EnvAccumWater {
    static constexpr unsigned WINNERS = 9;
    TEnvAccumSums<34> sums;
    // Every winning field follows the same weight, so the heaviest record
    // carries them all; without one they resolve to 0.
    const EnvWater* winner = nullptr;
    float winnerWeight = -1;
    void Add(const EnvWater& water, float w);
    // The wave and pattern values, the material and the on word of a
    // contributor whose sums were added apart (the record must outlive the
    // accumulator: it is kept by address).
    void AddWinners(const EnvWater& water, float w);
    void ResolveWithFill(const EnvWater& fill, EnvWater* out);
    void Resolve(EnvWater* out) const;
};

struct EnvAccumWind {
    TEnvAccumSums<7> sums;
    void Add(const EnvWind& wind, float w);
    void ResolveWithFill(const EnvWind& fill, EnvWind* out);
    void Resolve(EnvWind* out) const;
};

// Resolves to zeros below the whole weight, and into a null out as nothing.
struct EnvAccumVec4 {
    TEnvAccumSums<4> sums;
    void Add(const float v[4], float w);
    void ResolveWithFill(const float fill[4], float* out);
    void Resolve(float* out) const;
};

// A colour of four floats as the 0xAARRGGBB word; channels clamp to 0..1.
uint32_t EnvColorToBgra8(const float rgba[4]);
