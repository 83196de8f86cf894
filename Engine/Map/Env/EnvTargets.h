#pragma once
// The blend targets of the environment frame: every active environment is
// accumulated with its weight, the global environment fills the missing
// weight, and the result goes to the renderer through MapHooks (light rig,
// device fog, post-processing, the water module's material, the wind).
// "water" arguments of Accumulate are the camera's z (under water when above
// 0, the map's z pointing down); Finish takes the under-water flag.

#include <cstdint>

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Env/EnvAccum.h"

// The unit vector along v; zero below a squared length of 1e-12.
inline Coord3f EnvUnitOrZero(const Coord3f& v) {
    const float sq = MathDot(v, v);
    return sq < 1e-12f ? Coord3f{0, 0, 0} : v * (1.0f / std::sqrt(sq));
}

inline constexpr unsigned ENV_CLUT_ENTRIES = 16 * 16 * 16;

// One look-up image of the frame's blend and its weight.
struct EnvClutWeight {
    const uint32_t* texels;  // ENV_CLUT_ENTRIES, owned by the effect target's table
    float weight;
};

// out[entry] = s x the entry's identity colour + k x the texel's channels
// (blue, green, red in 0..255; the fourth component 0). Entry i's identity
// has red (i & 15), green (i >> 4 & 15) and blue (i >> 8) x 255 / 15.
void EnvClutUnpack(float s, const uint32_t* texels, float k, float (*out)[4]);
// The weighted list blended into a look-up table of XRGB texels, records
// without an image weighing as the identity table. False (out untouched)
// for an empty list.
bool EnvClutBlend(float identityWeight, const TArray<EnvClutWeight>& list, float (*sums)[4], uint32_t* out);

class EnvEffectTarget {
public:
    EnvEffectTarget() = default;
    ~EnvEffectTarget();
    EnvEffectTarget(const EnvEffectTarget&) = delete;
    EnvEffectTarget& operator=(const EnvEffectTarget&) = delete;
    void Prime(const EnvEffect& globalDay, bool reflection);
    void BeginFrame();
    // pair: the first two bind targets reached from env (either may be null).
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float water, float weight,
                    float timeOfDay, const EnvEnvironment* const pair[2] = nullptr);
    // Accumulate's rest once env's record and night scale are in Sums():
    // the weight and the look-ups.
    void AccumulateExtras(const EnvEnvironment& global, const EnvEnvironment& env, float water, float weight,
                          float timeOfDay, const EnvEnvironment* const pair[2]);
    float* Sums() { return m_accum.sums.sum; }
    // The look-up images of env's effect records with their weights.
    void AddEffectLookups(const EnvEnvironment& global, const EnvEnvironment& env, const EnvEnvironment* const pair[2],
                          float weight, bool underWater, float dayWeight);
    void AddLookupTexture(const EnvEffect& record, float weight) {
        if (!record.clutTexture)
            m_identityWeight += weight;
        else
            AddLookupImage(record.clutTexture, weight);
    }
    // Whether a look-up table is in the post-processing's hands.
    bool HasLookupTable() const { return m_lookupUploaded; }
    unsigned LookupBlends() const { return m_lookupBlends; }
    void Finish(const EnvEnvironment& global, const Coord3f& viewDirection, float dt, float raysStrength,
                bool underWater, bool reflection, float timeOfDay);
    void SetEnabled(bool on, bool reflection);
    const EnvEffect& Effect() const { return m_effect; }
    float Clock() const { return m_clock; }

private:
    void Apply(const Coord3f& viewDirection, bool underWater, bool reflection, float raysStrength, float dt);
    void ApplyValues(bool reflection) const;
    void AddRecordLookups(const EnvEnvironment& source, float weight, bool underWater, float dayWeight);
    void AddLookupImage(const char16_t* name, float weight);
    void ApplyLookups();
    struct EnvClutImage {
        uint32_t texels[ENV_CLUT_ENTRIES];
    };
    struct EnvClutSums {
        float sums[ENV_CLUT_ENTRIES][4];
        uint32_t table[ENV_CLUT_ENTRIES];
    };
    struct LookupImage {
        const char16_t* name;
        EnvClutImage* texels;  // null when the file could not be read
    };
    TArray<LookupImage> m_images;
    TArray<EnvClutWeight> m_lookups, m_lastLookups;
    float m_identityWeight = 0, m_lastIdentityWeight = 0;
    bool m_lookupUploaded = false;
    unsigned m_lookupBlends = 0;
    EnvClutSums* m_lookupSums = nullptr;
    EnvAccumEffect m_accum;
    EnvEffect m_effect = {};
    float m_clock = 0;
    float m_scale = 1.0f;
    bool m_enabled = true;
};

class EnvHazeTarget {
public:
    void Prime(const EnvHaze& globalDay);
    void BeginFrame() { m_accum = {}; }
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                    float timeOfDay);
    // Accumulate's rest once env's record and extras (scale, second value,
    // day and night ranges) are in Sums(): the weight.
    void AccumulateExtras(float weight) { m_accum.sums.m_totalWeight += weight; }
    float* Sums() { return m_accum.sums.sum; }
    void Finish(const EnvEnvironment& global, bool underWater, float timeOfDay);
    void SetEnabled(bool on);
    const EnvHaze& Haze() const { return m_haze; }
    float Second() const { return m_second; }
    // The night range blended toward the day range by x.
    void Ranges(float x, float out[2]) const;

private:
    void Apply() const;
    EnvAccumHaze m_accum;
    EnvHaze m_haze = {};
    float m_dayRange[2] = {}, m_nightRange[2] = {};
    float m_scale = 1.0f, m_second = 3.9f;
    bool m_enabled = true;
};

// The shaders' lighting curve constant.
inline constexpr uint32_t ENV_LIGHT_CURVE_TOKEN = 0xBE40D849;
inline constexpr unsigned ENV_PANEL_STATUS_CHARS = 256;
inline constexpr unsigned ENV_PANEL_VALUE_CHARS = 64;

// How much the glow passes its level, weighted toward green, times the glow's
// amplification.
float EnvGlowExcess(const EnvEffect& effect);

class EnvLightingTarget {
public:
    EnvLightingTarget() = default;
    ~EnvLightingTarget();
    EnvLightingTarget(const EnvLightingTarget&) = delete;
    EnvLightingTarget& operator=(const EnvLightingTarget&) = delete;
    void Prime(float timeOfDay, const EnvLighting& globalDay, const EnvCharLighting& charDay,
               const EnvCharLighting& charNight);
    void BeginFrame(float timeOfDay);
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                    float timeOfDay, uint64_t guid);
    // Accumulate's rest once env's record and night scale are in Sums().
    void AccumulateExtras(const EnvEnvironment& env, float weight, float timeOfDay, uint64_t guid);
    float* Sums() { return m_accum.sums.sum; }
    void Finish(const EnvEnvironment& global, bool underWater, float timeOfDay);
    void SetEnabled(bool on);
    void SetBrightness(float brightness) { m_brightness = brightness; }
    void SetCurves(float a, float b, float c) { m_curve[0] = a, m_curve[1] = b, m_curve[2] = c; }
    const float* Curves() const { return m_curve; }
    const EnvLighting& Lighting() const { return m_lighting; }
    const EnvCharLighting& CharLighting() const { return m_char; }
    const Coord3f& SunColor() const { return m_sunColor; }
    const Coord3f& SunDirection() const { return m_sunDirection; }
    const float* BackLight() const { return m_backLight; }
    // The zones that contributed this frame.
    const TArray<uint64_t>& Zones() const { return m_zones[m_current]; }

    // Per-zone character lighting set through the panel: a zone's day or
    // night record replaces its own in the blend.
    struct Override {
        uint64_t guid;
        EnvCharLighting day, night;
    };
    const Override* FindOverride(uint64_t guid) const;
    // The record the panel edits: the single zone's override, else the
    // default of the time of day.
    const EnvCharLighting& CurrentChar() const { return m_currentChar; }
    // The "Character lighting" tool panel: sliders A, B and C over the
    // curve values (once; a second call does nothing).
    void OpenPanel();
    bool PanelOpen() const { return m_panel != nullptr; }
    // A slider moved: the curves go to the shaders and the record in effect
    // becomes the single zone's override (guid 0 without exactly one zone).
    void SliderChanged();
    // The panel's status and the three values; redrawn only when a text
    // changed unless forced.
    void RefreshPanel(bool force);
    const char* PanelStatus() const { return m_texts[0]; }
    const char* PanelValue(unsigned i) const { return m_texts[1 + i]; }
    // The effect target whose glow the panel shows.
    void SetGlowSource(const EnvEffectTarget* effect) { m_glowSource = effect; }
    // A word the context stores for the target (no reader of its own).
    void SetWord(uint32_t word) { m_word = word; }
    uint32_t Word() const { return m_word; }

private:
    void Apply();
    bool ZonesChanged() const;
    Override& OverrideFor(uint64_t guid);
    EnvAccumLighting m_accum;
    EnvAccumCharLighting m_charAccum;
    float m_curve[3] = {0.5f, 0.65f, 1.0f};
    EnvLighting m_lighting = {};
    float m_scale = 1.0f, m_brightness = 1.0f;
    bool m_enabled = true;
    Coord3f m_sunColor = {0, 0, 0};
    Coord3f m_sunDirection = {0.707f, 0.707f, 0};
    float m_backLight[4] = {};
    TArray<uint64_t> m_zones[2];
    float m_zoneTime[2] = {};
    unsigned m_current = 0;
    EnvCharLighting m_char = {}, m_charDay = {}, m_charNight = {};
    EnvCharLighting m_currentChar = {};
    float m_timeOfDay = 1.0f;
    TArray<Override> m_overrides;
    void* m_panel = nullptr;
    char m_texts[4][ENV_PANEL_STATUS_CHARS] = {};
    const EnvEffectTarget* m_glowSource = nullptr;
    uint32_t m_word = 0;
};

class EnvWaterTarget {
public:
    void BeginFrame();
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                    float timeOfDay);
    // dominant: the stored record whose winners env offers.
    void AccumulateExtras(const EnvEnvironment& env, const EnvWater& dominant, float weight);
    float* Sums() { return m_accum.sums.sum; }
    void Finish(const EnvEnvironment& global, bool underWater, float timeOfDay);
    const EnvWater& Water() const { return m_water; }
    const float* Reflection() const { return m_reflection; }

private:
    EnvAccumWater m_accum;
    EnvAccumVec4 m_reflectionAccum;
    EnvWater m_water = {};
    EnvMaterial m_applied[2];
    bool m_appliedSet[2] = {};
    float m_reflection[4] = {};
};

class EnvWindTarget {
public:
    void BeginFrame() { m_accum = {}; }
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                    float timeOfDay);
    void AccumulateExtras(float weight) { m_accum.sums.m_totalWeight += weight; }
    float* Sums() { return m_accum.sums.sum; }
    // seconds is the program clock the gusts follow.
    void Finish(const EnvEnvironment& global, float dt, float seconds, bool underWater, float timeOfDay);
    const EnvWind& Wind() const { return m_wind; }
    const Coord3f& Vector() const { return m_vector; }

private:
    EnvAccumWind m_accum;
    EnvWind m_wind = {};
    // A smooth one-dimensional noise: a phase advanced by rate x step over
    // values hashed at whole phases.
    float m_noiseRate = 0, m_noisePhase = 0;
    Coord3f m_smoothed = {0, 0, 0};
    Coord3f m_vector = {0, 0, 0};
};

// The context's five targets.
struct EnvFrameTargets {
    EnvFrameTargets() { lighting.SetGlowSource(&effect); }
    EnvEffectTarget effect;
    EnvHazeTarget haze;
    EnvLightingTarget lighting;
    EnvWaterTarget water;
    EnvWindTarget wind;
    // A zone's share of the frame in all five targets: its resolved records
    // added at once, with its eye adaptation and sky into the frame's sums
    // of 12 and 16 (the caller counts the weight into their totals), then
    // each target's extras.
    void Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                    float timeOfDay, const EnvEnvironment* const pair[2], uint64_t guid, float* eyeSums,
                    float* skySums);
};
