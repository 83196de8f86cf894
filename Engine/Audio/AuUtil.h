#pragma once
// The audio engine's toolbox: the audio clock, level and pitch conversions,
// random values with distributions, value ramps and stopwatches, the velocity
// tracker and the audible-distance limits of attenuation curves.
//
// Everything here runs on whichever thread calls it. The clock and the random
// generator are the audio thread's: only that thread advances them.

#include <cstdint>

#include "Engine/Audio/AuRecords.h"

// ---- Audio clock ----

// Base = now, delta 0, total 0. Called when the audio thread starts.
void AuTimeReset();
// Once per audio frame: the delta is the milliseconds since the last call in
// seconds, clamped to [0.0001, 0.2]; a wrapped counter still gives a small
// positive delta.
void AuTimeUpdate();
float AuTimeGetDelta();
float AuTimeGetTotal();
// The total as of the audio thread's last update, from any thread.
float AuTimeGetTotalAnyThread();
// The clock the audio engine reads (milliseconds, wraps); tests replace it.
using AuTimeProc = uint32_t (*)();
void AuTimeSetSource(AuTimeProc proc);
uint32_t AuTimeGetMs();

// ---- Conversions ----

float AuDbToLinear(float db);
// -100 below 0.000001.
float AuLinearToDb(float linear);
// -10000 below 0.000001.
float AuLinearToMillibel(float linear);
float AuSemitonesToRatio(float semitones);
float AuRatioToSemitones(float ratio);
// [0, 1] to a low-pass cutoff in Hz: 20000 at 1, -8000·log10(1 - x) below.
float AuUnitToCutoff(float unit);
bool AuNearlyEqual(float a, float b, float epsilon);
// from + t·(to - from), kept between from and to (either order).
float AuLerpClamped(float t, float from, float to);

// ---- Random values ----

// Distributions of AuRandomInRange.
enum AuDistribution : uint8_t {
    AU_DIST_UNIFORM = 0,
    AU_DIST_LOW = 1,     // clustered at from
    AU_DIST_MIDDLE = 2,  // clustered at the middle
    AU_DIST_HIGH = 3,    // clustered at to
    AU_DIST_EDGES = 4,   // clustered at both ends
    AU_DISTRIBUTIONS = 5,
};

// The audio engine's generator (seeded once; tests reseed it).
void AuRandomSeed(uint32_t seed);
float AuRandomNextFloat();
uint32_t AuRandomNext();
// min when max < min.
uint32_t AuRandomRange(uint32_t min, uint32_t max);
// A value of [from, to] drawn with the distribution; 0 for an unknown one.
float AuRandomInRange(unsigned distribution, float from, float to);
float AuRangeRandom(const RangeData& range);
struct AuVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
inline float AuSquaredDistance(const AuVec3& a, const AuVec3& b) {
    const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}
// A point at a random angle (degrees) and distance from the origin, in the
// ground plane; (0, 0, 0) for the empty distance range.
AuVec3 AuRandomOffset2D(const RangeData& angleRange, const RangeData& distanceRange);

// ---- Ramps and stopwatches ----

// A smoothed value ramp: durations and elapsed time in seconds, -1 = none.
struct AuFade {
    float elapsed = -1.0f;
    float duration = -1.0f;
    float start = 1.0f;
    float previous = 1.0f;
    float current = 1.0f;
    float target = 1.0f;

    void Reset() { *this = AuFade(); }
    void SetValue(float value);
    // Duration 0 jumps to the target at once.
    void Start(float targetValue, float seconds);
    void Advance(float dt);
    void AdvanceFrame() { Advance(AuTimeGetDelta()); }
    bool HasChanged() const { return current != previous; }
    bool IsDone() const { return duration != -1.0f && duration <= elapsed; }
};

// A stopwatch: elapsed -1 = stopped, duration -1 = open-ended.
struct AuTimer {
    float elapsed = -1.0f;
    float duration = -1.0f;

    // A negative duration other than -1 counts as 0.
    void Start(float seconds);
    void StartOpen() {
        elapsed = 0.0f;
        duration = -1.0f;
    }
    void Stop() {
        elapsed = -1.0f;
        duration = -1.0f;
    }
    bool IsRunning() const { return elapsed != -1.0f; }
    bool IsDone() const { return duration != -1.0f && duration <= elapsed; }
    void Advance(float dt);
    void AdvanceFrame() { Advance(AuTimeGetDelta()); }
};

// Due when the clock's total reaches the due time.
struct AuDeadline {
    float due = 0.0f;
    bool IsDue() const { return AuTimeGetTotal() >= due; }
};

// ---- Velocity for Doppler ----

struct AuVelocityTracker {
    AuVec3 position;
    AuVec3 previous;
    AuVec3 velocity;
    float previousTime = 0.0f;

    // Samples the position at the clock's total; a jump faster than 500 units
    // per second (a teleport) keeps the old velocity.
    void Update(const AuVec3& now);
};

// ---- Dynamic parameters ----

// What a parameter's owner offers (sounds and music players).
class IAuParamOwner {
public:
    virtual float GetDistanceInput() = 0;                 // offset type 1
    virtual float GetInput5() = 0;                        // offset type 5
    virtual const float* FindVariable(Token64 name) = 0;  // offset type 3
    virtual float GetInput2() = 0;                        // offset type 2
    virtual float GetInput0() = 0;                        // offset type 0

protected:
    ~IAuParamOwner() = default;
};

// The global number property that offset type 4 reads; 0 when absent.
using AuGlobalPropertyProc = float (*)(Token64 name);
void AuSetGlobalPropertyReader(AuGlobalPropertyProc proc);

// Linear interpolation over the points, constant outside them. An envelope
// without points gives its fallback.
float AuEnvelopeEvaluate(const EnvelopeData* envelope, float x, float fallback = 0.0f);
Token64 AuEnvelopeOffsetParameter(const DynamicParamData* data);

class AuDynamicParam {
public:
    void Init(IAuParamOwner* owner, const DynamicParamData* data, float min, float max, float defaultValue);
    void Update();
    // Update of an envelope over distance with the owner's distance already
    // read (one read serves all of an owner's distance envelopes).
    void UpdateAt(float distance) { m_value = Clamp(AuEnvelopeEvaluate(m_data->envelopeData, distance, m_value)); }
    // Whether Update can change the value (random glides and envelopes).
    bool IsDynamic() const { return m_data && m_owner && m_data->type != AU_PARAM_CONSTANT; }
    // 1 when ignoreDistance is set and this is an envelope over distance.
    float GetValue(bool ignoreDistance = false) const;
    bool IsDistanceEnvelope() const {
        return m_data && m_data->type == AU_PARAM_ENVELOPE && m_data->envelopeData &&
               m_data->envelopeData->offsetType == AU_OFFSET_DISTANCE;
    }

private:
    float ReadInput(bool atInit);
    float Clamp(float value) const;

    // What a frame's update reads first, in one half of a cache line.
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_input5 = 0.0f;
    const DynamicParamData* m_data = nullptr;
    IAuParamOwner* m_owner = nullptr;
    AuFade m_glide;
    const float* m_variable = nullptr;
};

// ---- Audible distance ----

constexpr float AU_MAX_AUDIBLE_DISTANCE = 100000.0f;
// 0 for no category; otherwise 100000 lowered by the last point of each
// distance volume envelope that fades to 0.05 or less.
float AuCategoryMaxDistance(const CategoryAttenuation* category);
float AuAttenuationMaxDistance(const MetaSoundAttenuation* metaSound, const CategoryAttenuation* category, float scale);
