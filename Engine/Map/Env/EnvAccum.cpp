/*
 * Blends environment records by weight: a record is flattened into a row of floats, the rows are
 * summed with their weights, and the sums divided by the total weight are written back into a
 * record. Callers use Add for the contributions, then Resolve, or ResolveWithFill to let a fill
 * record supply the weight still lacking. A float is known just by its place in the row, so
 * packing and unpacking must follow the same order. The record accumulators assert that the total
 * is whole, while the four-float one answers zeros for a short total.
 */
#include "Engine/Map/Env/EnvAccum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "Core/Basics/Assert.h"

// The loop works in steps of four, so the padded length must be a multiple of four and sum must be
// that long. Just the first N quotients reach out.
template <unsigned N>
void TEnvAccumSums<N>::Average(float (&out)[N]) const {
    // Four quotients at a time over the padded sums, each the same as the
    // division one by one.
    float padded[EnvPackPadded(N)];
    // A total of zero would turn the quotients into infinities or not-a-number, which is why the
    // resolving methods look at the total before calling this.
    const __m128 total = _mm_set1_ps(m_totalWeight);
    for (unsigned i = 0; i < EnvPackPadded(N); i += 4)
        _mm_storeu_ps(padded + i, _mm_div_ps(_mm_loadu_ps(sum + i), total));
    std::memcpy(out, padded, sizeof(out));
}

namespace {

// Record <-> the floats an accumulator blends, in record order.
struct Floats {
    // Moves on by one for each float put or got and knows no end, so the array must be long enough
    // for the whole sequence. A colour takes four places.
    float* at;
    void Put(float v) { *at++ = v; }
    void Put(const EnvColor& c) {
        Put(c.r);
        Put(c.g);
        Put(c.b);
        Put(c.a);
    }
    template <unsigned K>
    void Put(const float (&v)[K]) {
        for (float x : v)
            Put(x);
    }
    float Get() { return *at++; }
    void Get(EnvColor* c) {
        c->r = Get();
        c->g = Get();
        c->b = Get();
        c->a = Get();
    }
    template <unsigned K>
    void Get(float (&v)[K]) {
        for (float& x : v)
            x = Get();
    }
};

// ResolveWithFill meets this condition by adding the fill first; a plain Resolve relies on the
// weights its caller gave.
void RequireWhole(float total) {
    // Weights come from the program's own blends; a total a rounding short of
    // 1 is whole.
    ASSERTMSG(total >= ENV_ACCUM_WHOLE, "m_totalWeight >= 1.0f");
}

}  // namespace

// Writes the record's own floats alone. The extra scalar is left to EffectFloats, which puts it in
// the place right behind them.
void EnvAccumPack(const EnvEffect& e, float* v) {
    Floats f{v};
    f.Put(e.glow);
    f.Put(e.tint);
    f.Put(e.tintTarget);
    f.Put(e.glowLevel);
    for (float x : {e.saturation, e.tintAmount, e.tintFocus, e.glowAmplify, e.focalDepth, e.focalRange,
                    e.ssaoAmount, e.ssaoBrighten, e.ssaoContrast, e.ssaoSunScale})
        f.Put(x);
}

namespace {

void EffectFloats(const EnvEffect& e, float scalar, float (&v)[26]) {
    EnvAccumPack(e, v);
    v[ENV_PACK_EFFECT] = scalar;
}
// Mirrors the packing order above, with the scalar as the last of the 26. A field added to one
// side must go into the other at the same place, or all later fields shift.
void EffectBack(float (&v)[26], EnvEffect* e, float* scalar) {
    Floats f{v};
    f.Get(&e->glow);
    f.Get(&e->tint);
    f.Get(e->tintTarget);
    f.Get(&e->glowLevel);
    for (float* x : {&e->saturation, &e->tintAmount, &e->tintFocus, &e->glowAmplify, &e->focalDepth,
                     &e->focalRange, &e->ssaoAmount, &e->ssaoBrighten, &e->ssaoContrast, &e->ssaoSunScale, scalar})
        *x = f.Get();
}

}  // namespace

void EnvAccumPack(const EnvHaze& h, float* v) {
    Floats f{v};
    f.Put(h.nearColor);
    f.Put(h.farColor);
    f.Put(h.heightColor);
    f.Put(h.distRange);
    f.Put(h.heightRange);
    f.Put(h.sunDirRange);
    f.Put(h.depthCue);
}

namespace {

void HazeFloats(const EnvHaze& h, float a, float b, const float vec[4], float (&v)[25]) {
    EnvAccumPack(h, v);
    v[ENV_PACK_HAZE] = a;
    v[ENV_PACK_HAZE + 1] = b;
    for (int i = 0; i < 4; ++i)
        v[ENV_PACK_HAZE + 2 + i] = vec ? vec[i] : 0.0f;
}
// Reads the record, then a, b and the vector, just as HazeFloats laid them out. The outputs are
// written unconditionally, so none may be null.
void HazeBack(float (&v)[25], EnvHaze* h, float* a, float* b, float vec[4]) {
    Floats f{v};
    f.Get(&h->nearColor);
    f.Get(&h->farColor);
    f.Get(&h->heightColor);
    f.Get(h->distRange);
    f.Get(h->heightRange);
    f.Get(h->sunDirRange);
    h->depthCue = f.Get();
    *a = f.Get();
    *b = f.Get();
    for (int i = 0; i < 4; ++i)
        vec[i] = f.Get();
}

}  // namespace

void EnvAccumPack(const EnvLighting& l, float* v) {
    Floats f{v};
    f.Put(l.backlightColor);
    f.Put(l.backlightIntensity);
    for (const EnvColor& c : l.colors)
        f.Put(c);
    f.Put(l.intensities);
    f.Put(l.azimuths);
    f.Put(l.elevations);
    f.Put(l.shadowInfluence);
}

// Here the extra scale belongs to the packed row itself, as the last of 14 floats, so SkyFloats
// has nothing to append.
void EnvAccumPack(const EnvSky& s, float scale, float* v) {
    const float values[14] = {s.dayBrightness,     s.dayHazeBottom,       s.dayHazeDensity,   s.dayHazeFalloff,
                              s.dayLightIntensity, s.dayStarDensity,      s.nightBrightness,  s.nightHazeBottom,
                              s.nightHazeDensity,  s.nightHazeFalloff,    s.nightLightIntensity,
                              s.nightStarDensity,  s.verticalOffset,      scale};
    std::memcpy(v, values, sizeof(values));
}

// Writes ten floats, for which v must have room; a reader depends on this order.
void EnvAccumPack(const EnvEyeAdaptation& e, float* v) {
    const float values[10] = {e.brightTime, e.darkCoeff, e.darkExp,   e.dimTime,     e.darkMin,
                              e.darkMax,    e.brightMin, e.brightMax, e.brightScale, e.darkScale};
    std::memcpy(v, values, sizeof(values));
}

namespace {

void LightingFloats(const EnvLighting& l, float scalar, float (&v)[63]) {
    EnvAccumPack(l, v);
    v[ENV_PACK_LIGHTING] = scalar;
}
// The colours are read back by reference one after another, so their number in the record fixes
// where the intensities begin.
void LightingBack(float (&v)[63], EnvLighting* l, float* scalar) {
    Floats f{v};
    f.Get(&l->backlightColor);
    l->backlightIntensity = f.Get();
    for (EnvColor& c : l->colors)
        f.Get(&c);
    f.Get(l->intensities);
    f.Get(l->azimuths);
    f.Get(l->elevations);
    l->shadowInfluence = f.Get();
    *scalar = f.Get();
}

void SkyFloats(const EnvSky& s, float scale, float (&v)[14]) { EnvAccumPack(s, scale, v); }
// The pointer list repeats the order of the values in the sky's EnvAccumPack, with scale last.
void SkyBack(float (&v)[14], EnvSky* s, float* scale) {
    Floats f{v};
    for (float* x : {&s->dayBrightness, &s->dayHazeBottom, &s->dayHazeDensity, &s->dayHazeFalloff,
                     &s->dayLightIntensity, &s->dayStarDensity, &s->nightBrightness, &s->nightHazeBottom,
                     &s->nightHazeDensity, &s->nightHazeFalloff, &s->nightLightIntensity, &s->nightStarDensity,
                     &s->verticalOffset, scale})
        *x = f.Get();
}

// A stored 0xAARRGGBB colour as red, green, blue, alpha in 0..1.
void ColorFloats(uint32_t argb, Floats* f) {
    // For example 0xFF804000 gives red 128/255, green 64/255, blue 0 and alpha 1. The alpha shift
    // needs no mask because the word is unsigned.
    f->Put(static_cast<float>((argb >> 16) & 0xFF) / 255.0f);
    f->Put(static_cast<float>((argb >> 8) & 0xFF) / 255.0f);
    f->Put(static_cast<float>(argb & 0xFF) / 255.0f);
    f->Put(static_cast<float>(argb >> 24) / 255.0f);
}

}  // namespace

// Colours are unpacked to separate channels, since averaging the packed words would carry between
// bytes. The 14 plain floats and four channels for each of five colours make up the 34.
void EnvAccumPack(const EnvWater& w, float* v) {
    Floats f{v};
    for (float x : {w.bumpAmount, w.bumpAngle0, w.bumpAngle1, w.bumpScale0, w.bumpScale1, w.bumpSpeed0,
                    w.bumpSpeed1, w.bumpTile0, w.bumpTile1, w.surfaceFresnel, w.foamSpawn, w.foamDissolve,
                    w.foamDepthAttenuation, w.distortAmount})
        f.Put(x);
    for (uint32_t c : w.colors)
        ColorFloats(c, &f);
}

namespace {

void WaterFloats(const EnvWater& w, float (&v)[34]) { EnvAccumPack(w, v); }
void WaterBack(float (&v)[34], EnvWater* w) {
    Floats f{v};
    for (float* x : {&w->bumpAmount, &w->bumpAngle0, &w->bumpAngle1, &w->bumpScale0, &w->bumpScale1,
                     &w->bumpSpeed0, &w->bumpSpeed1, &w->bumpTile0, &w->bumpTile1, &w->surfaceFresnel,
                     &w->foamSpawn, &w->foamDissolve, &w->foamDepthAttenuation, &w->distortAmount})
        *x = f.Get();
    for (uint32_t& c : w->colors) {
        float rgba[4];
        for (float& x : rgba)
            x = f.Get();
        // The channels come back in the red, green, blue, alpha order of ColorFloats, which is the
        // order this conversion takes.
        c = EnvColorToBgra8(rgba);
    }
}

// These fields are not averaged. They are taken together from the record with the greatest weight,
// so the result keeps a set that belonged to one water.
void WaterWinners(const EnvWater& w, float (&v)[EnvAccumWater::WINNERS]) {
    const float values[] = {w.animAmplitude, w.depthAttenuation, w.animChoppiness, w.wind[0],    w.wind[1],
                            w.patternAngle,  w.patternTile,      w.patternSpeed,   w.patternEdge};
    std::memcpy(v, values, sizeof(values));
}
// The pointers must stand in the same order as the values in WaterWinners.
void WaterWinnersBack(const float (&v)[EnvAccumWater::WINNERS], EnvWater* w) {
    float* fields[] = {&w->animAmplitude, &w->depthAttenuation, &w->animChoppiness, &w->wind[0],   &w->wind[1],
                       &w->patternAngle,  &w->patternTile,      &w->patternSpeed,   &w->patternEdge};
    for (unsigned i = 0; i < EnvAccumWater::WINNERS; ++i)
        *fields[i] = v[i];
}

}  // namespace

void EnvAccumPack(const EnvWind& w, float* v) {
    const float values[ENV_PACK_WIND] = {w.azimuth, w.elevation, w.gust, w.gustFreq, w.gustSpeed, w.noise, w.speed};
    std::memcpy(v, values, sizeof(values));
}

namespace {

void WindFloats(const EnvWind& w, float (&v)[7]) { EnvAccumPack(w, v); }
// Fills the record by position, so this depends on EnvWind declaring its members in the packing
// order; swapping two members there would still compile but exchange their values.
void WindBack(const float (&v)[7], EnvWind* w) { *w = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}; }

}  // namespace

uint32_t EnvColorToBgra8(const float rgba[4]) {
    // Blends of colours read from maps may pass 1 by a rounding or by a
    // colour the map gave too bright: clamp rather than wrap; not a number
    // is 0 (the maximum answers its second operand for it). The four
    // channels at once, in the word's byte order blue, green, red, alpha.
    const __m128 v = _mm_loadu_ps(rgba);
    const __m128 bgra = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128 c = _mm_min_ps(_mm_max_ps(bgra, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    // Adding a half before truncating rounds to the nearest step. For red 1, green 0.5, blue 0,
    // alpha 1 the lanes become 0, 128, 255 and 255, which form the word 0xFFFF8000.
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    // Two narrowing steps, from 32 to 16 to 8 bits. Both saturate, but after the clamp no lane
    // exceeds 255, so the values pass unchanged.
    const __m128i words = _mm_packs_epi32(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

void EnvAccumEffect::Add(const EnvEffect& effect, float scalar, float w) {
    float v[26];
    EffectFloats(effect, scalar, v);
    sums.AddValues(v, w);
}
// The fill goes into the sums themselves, so this changes the accumulator, unlike Resolve. With
// weights 0.5 and 0.25 both carrying a scalar of 2, the fill adds 1 at 0.25 and the scalar comes
// out as 1.75.
void EnvAccumEffect::ResolveWithFill(const EnvEffect& fill, EnvEffect* out, float* outScalar) {
    if (const float f = sums.Missing())
        Add(fill, 1.0f, f);
    Resolve(out, outScalar);
}
// Divides by the actual total, so weights adding up to more than 1 still give an average: 2 and 4,
// each at weight 1, give 3.
void EnvAccumEffect::Resolve(EnvEffect* out, float* outScalar) const {
    RequireWhole(sums.m_totalWeight);
    float v[26];
    sums.Average(v);
    EffectBack(v, out, outScalar);
}

void EnvAccumHaze::Add(const EnvHaze& haze, float a, float b, const float vec[4], float w) {
    float v[25];
    HazeFloats(haze, a, b, vec, v);
    sums.AddValues(v, w);
}
void EnvAccumHaze::ResolveWithFill(const EnvHaze& fill, EnvHaze* out, float* outA, float* outB, float outV[4]) {
    // The fill carries a = 1 and b = 3.9 and no vector.
    if (const float f = sums.Missing())
        Add(fill, 1.0f, 3.9f, nullptr, f);
    Resolve(out, outA, outB, outV);
}
// The sums are left as they were, so the same blend can be resolved again.
void EnvAccumHaze::Resolve(EnvHaze* out, float* outA, float* outB, float outV[4]) const {
    RequireWhole(sums.m_totalWeight);
    float v[25];
    sums.Average(v);
    HazeBack(v, out, outA, outB, outV);
}

void EnvAccumLighting::Add(const EnvLighting& lighting, float scalar, float w) {
    float v[63];
    LightingFloats(lighting, scalar, v);
    sums.AddValues(v, w);
}
void EnvAccumLighting::ResolveWithFill(const EnvLighting& fill, EnvLighting* out, float* outScalar) {
    if (const float f = sums.Missing())
        Add(fill, 1.0f, f);
    Resolve(out, outScalar);
}
void EnvAccumLighting::Resolve(EnvLighting* out, float* outScalar) const {
    RequireWhole(sums.m_totalWeight);
    float v[63];
    sums.Average(v);
    LightingBack(v, out, outScalar);
}

// A record that is off adds its weight but no values, which pulls the average towards zero:
// saturation 0.8 at weight 0.5 beside an off record at 0.5 gives 0.4. A single record that is on
// marks the whole blend as on.
void EnvAccumCharLighting::Add(const EnvCharLighting& record, float w) {
    if (!record.on) {
        sums.m_totalWeight += w;
        return;
    }
    on = 1;
    const float v[5] = {record.saturation, record.sunScale, record.sunFill, record.ambScale, record.ambFill};
    sums.AddValues(v, w);
}
void EnvAccumCharLighting::Resolve(EnvCharLighting* out) const {
    RequireWhole(sums.m_totalWeight);
    float v[5];
    sums.Average(v);
    *out = {on, v[0], v[1], v[2], v[3], v[4]};
}

void EnvAccumSky::Add(const EnvSky& sky, float scale, float w) {
    float v[14];
    SkyFloats(sky, scale, v);
    sums.AddValues(v, w);
}
// The scale for the missing share comes from the caller, where the effect and lighting fills use a
// fixed 1.
void EnvAccumSky::ResolveWithFill(const EnvSky& fill, float fillScale, EnvSky* out, float* outScale) {
    if (const float f = sums.Missing())
        Add(fill, fillScale, f);
    Resolve(out, outScale);
}
void EnvAccumSky::Resolve(EnvSky* out, float* outScale) const {
    RequireWhole(sums.m_totalWeight);
    float v[14];
    sums.Average(v);
    SkyBack(v, out, outScale);
}

void EnvAccumWater::Add(const EnvWater& water, float w) {
    float v[34];
    WaterFloats(water, v);
    sums.AddValues(v, w);
    AddWinners(water, w);
}
// Keeps a pointer, not a copy, so the record must stay alive and unchanged until Resolve. The
// comparison is strict: of two records at equal weight the earlier one stays the winner.
void EnvAccumWater::AddWinners(const EnvWater& water, float w) {
    if (w > winnerWeight) {
        winnerWeight = w;
        winner = &water;
    }
}
// The fill also competes for the winner's fields. If the records bring 0.3 in all and the fill
// 0.7, the unaveraged fields come from the fill.
void EnvAccumWater::ResolveWithFill(const EnvWater& fill, EnvWater* out) {
    if (const float f = sums.Missing())
        Add(fill, f);
    Resolve(out);
}
void EnvAccumWater::Resolve(EnvWater* out) const {
    RequireWhole(sums.m_totalWeight);
    // Read before the averages land: the winner may be the out record.
    float values[WINNERS] = {};
    uint32_t on = 0;
    if (winner) {
        WaterWinners(*winner, values);
        on = winner->on;
    }
    float v[34];
    sums.Average(v);
    WaterBack(v, out);
    WaterWinnersBack(values, out);
    // The writes above do not touch material, so it is still intact when the winner is the out
    // record. Without a winner, out keeps its own material while its other winner fields and on
    // become 0.
    if (winner && winner != out)
        out->material = winner->material;
    out->on = on;
}

void EnvAccumWind::Add(const EnvWind& wind, float w) {
    float v[7];
    WindFloats(wind, v);
    sums.AddValues(v, w);
}
void EnvAccumWind::ResolveWithFill(const EnvWind& fill, EnvWind* out) {
    if (const float f = sums.Missing())
        Add(fill, f);
    Resolve(out);
}
void EnvAccumWind::Resolve(EnvWind* out) const {
    RequireWhole(sums.m_totalWeight);
    float v[7];
    sums.Average(v);
    WindBack(v, out);
}

void EnvAccumVec4::Add(const float v[4], float w) {
    // The parameter is really a pointer; the copy makes an array whose size the compiler knows.
    float values[4];
    std::memcpy(values, v, sizeof(values));
    sums.AddValues(values, w);
}
void EnvAccumVec4::ResolveWithFill(const float fill[4], float* out) {
    if (const float f = sums.Missing())
        Add(fill, f);
    Resolve(out);
}
// A null out is accepted and skipped. A total of 0.5 gives four zeros here, not half the value and
// not an assertion.
void EnvAccumVec4::Resolve(float* out) const {
    if (!out)
        return;
    if (sums.m_totalWeight < ENV_ACCUM_WHOLE) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    float v[4];
    sums.Average(v);
    std::memcpy(out, v, sizeof(v));
}
