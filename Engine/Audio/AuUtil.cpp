// The audio clock, conversions, random values, ramps and distance limits.

#include "Engine/Audio/AuUtil.h"

#include <atomic>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Random/RandomGenerators.h"

namespace {

struct AuClock {
    // The millisecond reading of the last update; delta and total are in seconds.
    uint32_t base = 0;
    float delta = 0.0f;
    float total = 0.0f;
};

constinit AuClock s_clock;
// The total as other threads may read it (the clock itself is the audio
// thread's).
constinit std::atomic<float> s_publishedTotal{0.0f};
// While null, AuTimeGetMs reads the platform clock.
constinit AuTimeProc s_timeProc = nullptr;
constinit AuGlobalPropertyProc s_globalProperty = nullptr;

// The audio engine's own generator: only the audio thread draws from it.
CRandom& AuRandom() {
    static CRandom s_random;
    return s_random;
}

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// Levels below this are not passed to the logarithm, which has no finite value at 0.
constexpr float LEVEL_FLOOR = 0.000001f;

}  // namespace

// The clock's base still holds a reading of the former source, so call AuTimeReset after a change
// to keep the next delta meaningful.
void AuTimeSetSource(AuTimeProc proc) { s_timeProc = proc; }
uint32_t AuTimeGetMs() { return s_timeProc ? s_timeProc() : TimeGetMs(); }

void AuTimeReset() {
    s_clock.base = AuTimeGetMs();
    s_clock.delta = 0.0f;
    s_clock.total = 0.0f;
    s_publishedTotal.store(0.0f, std::memory_order_relaxed);
}

// Turns the time since the last update into a step held between 0.0001 and 0.2 seconds. A gap of
// 16 ms gives 0.016, two calls within one millisecond give 0.0001, and a stall of 3 seconds gives
// 0.2. The total adds up these limited steps, so it can drift from real time.
void AuTimeUpdate() {
    const uint32_t now = AuTimeGetMs();
    uint32_t elapsed = now - s_clock.base;
    if (now < s_clock.base)
        elapsed -= 1;
    float delta = static_cast<float>(elapsed) / 1000.0f;
    if (delta < 0.0001f)
        delta = 0.0001f;
    if (delta > 0.2f)
        delta = 0.2f;
    s_clock.delta = delta;
    // The base moves to now even when the step was cut, so time lost in a stall is not made up
    // later.
    s_clock.base = now;
    s_clock.total += delta;
    // Relaxed order is enough, because readers take this one number and rely on no other data with
    // it.
    s_publishedTotal.store(s_clock.total, std::memory_order_relaxed);
}

float AuTimeGetDelta() { return s_clock.delta; }
float AuTimeGetTotal() { return s_clock.total; }
float AuTimeGetTotalAnyThread() { return s_publishedTotal.load(std::memory_order_relaxed); }

// 20 dB is a factor of 10, so -20 gives 0.1 and 6 gives about 1.995.
float AuDbToLinear(float db) { return std::pow(10.0f, db / 20.0f); }

float AuLinearToDb(float linear) { return linear < LEVEL_FLOOR ? -100.0f : 20.0f * std::log10(linear); }

// A millibel is a hundredth of a decibel: 0.5 gives about -602.
float AuLinearToMillibel(float linear) { return linear < LEVEL_FLOOR ? -10000.0f : 2000.0f * std::log10(linear); }

// Twelve semitones double the ratio: 12 gives 2 and -12 gives 0.5.
float AuSemitonesToRatio(float semitones) { return std::pow(2.0f, semitones / 12.0f); }

// The inverse of AuSemitonesToRatio; the ratio must be above 0 for a finite result.
float AuRatioToSemitones(float ratio) { return 12.0f * std::log(ratio) / std::log(2.0f); }

// Maps 0..1 onto a logarithmic curve: 0 gives 0, 0.5 about 2408 and 0.9 gives 8000. At 1 the
// logarithm would be infinite, so a fixed 20000 is returned there.
float AuUnitToCutoff(float unit) {
    if (unit < 0.0f)
        unit = 0.0f;
    if (unit > 1.0f)
        unit = 1.0f;
    if (1.0f - unit < LEVEL_FLOOR)
        return 20000.0f;
    return -8000.0f * std::log10(1.0f - unit);
}

bool AuNearlyEqual(float a, float b, float epsilon) { return std::fabs(a - b) <= epsilon; }

// Works for falling ranges too: from 10 to 0 with t 1.5 computes -5 and returns 0.
float AuLerpClamped(float t, float from, float to) {
    const float v = from + t * (to - from);
    const float lo = from < to ? from : to;
    const float hi = from < to ? to : from;
    return v < lo ? lo : (v > hi ? hi : v);
}

void AuRandomSeed(uint32_t seed) { AuRandom().Seed(seed); }
float AuRandomNextFloat() { return AuRandom().NextFloat(); }
uint32_t AuRandomNext() { return AuRandom().Next(); }
// Ranges come from settings data: an inverted one answers its minimum.
uint32_t AuRandomRange(uint32_t min, uint32_t max) { return max < min ? min : AuRandom().Range(min, max); }

// Cubing r pulls it towards 0, which gives the shaped distributions their bias. With r 0.5, c is
// 0.125, so over 0..8 uniform gives 4, low gives 1 and high gives 7.
float AuRandomInRange(unsigned distribution, float from, float to) {
    const float r = AuRandomNextFloat();
    const float c = r * r * r;
    const float span = to - from;
    switch (distribution) {
    case AU_DIST_UNIFORM:
        return from + r * span;
    case AU_DIST_LOW:
        return from + c * span;
    case AU_DIST_MIDDLE: {
        // A second draw picks the side of the centre, so this case uses up two random numbers.
        // Over 0..8 with c 0.125 the result is 3.5 or 4.5.
        const float sign = (AuRandomNext() & 1) ? 1.0f : -1.0f;
        return from + span / 2.0f + sign * (span / 2.0f) * c;
    }
    case AU_DIST_HIGH:
        return from + (1.0f - c) * span;
    case AU_DIST_EDGES: {
        constexpr float EDGE = 0.021952f;  // 0.28 cubed
        if (c > EDGE)
            return from + (1.0f - c) * span;
        if (c < EDGE)
            return from + c * span;
        return from;
    }
    // An unknown distribution answers 0 even if that lies outside from..to, and has still used one
    // draw.
    default:
        return 0.0f;
    }
}

float AuRangeRandom(const RangeData& range) { return AuRandomInRange(range.distribution, range.min, range.max); }

AuVec3 AuRandomOffset2D(const RangeData& angleRange, const RangeData& distanceRange) {
    // A distance range of 0 to 0 means no offset, and returns before any random number is drawn.
    if (distanceRange.min == 0.0f && distanceRange.max == 0.0f)
        return {};
    float angle;
    // Angles of 0 to 0 stand for the full circle, not for a fixed direction of 0.
    if (angleRange.min == 0.0f && angleRange.max == 0.0f)
        angle = AuRandomNextFloat() * 360.0f;
    else if (angleRange.min > angleRange.max)
        angle = AuRandomInRange(angleRange.distribution, angleRange.max, angleRange.min + 360.0f);
    else
        angle = AuRandomInRange(angleRange.distribution, angleRange.min, angleRange.max);
    const float d = AuRangeRandom(distanceRange);
    const float radians = angle * DEGREES_TO_RADIANS;
    // Angle 0 points along +y and 90 along -x; z stays 0.
    return {-d * std::sin(radians), d * std::cos(radians), 0.0f};
}

// Sets a value without a ramp. Since previous becomes 1, any value other than 1 lets the next
// Advance run once more, which brings previous level with current.
void AuFade::SetValue(float value) {
    elapsed = 0.0f;
    duration = 0.0f;
    start = 1.0f;
    previous = 1.0f;
    current = value;
    target = value;
}

void AuFade::Start(float targetValue, float seconds) {
    // Durations come from settings data: a negative one (other than the
    // open-ended -1) counts as 0 instead of failing the ramp's check.
    if (seconds < 0.0f && seconds != -1.0f)
        seconds = 0.0f;
    // Starting from the present value lets a fade be redirected midway without a jump.
    start = current;
    target = targetValue;
    elapsed = 0.0f;
    duration = seconds;
    // A zero-length fade lands at once, but previous keeps the old value, so the change can still
    // be seen until the next Advance.
    if (seconds == 0.0f) {
        previous = current;
        current = target;
    }
}

// Stops working when the time is used up and the last step changed nothing. A fade from 0 to 1
// over 1 second with dt 0.25 reaches 1 on the fourth call; the fifth makes previous equal to 1,
// and the sixth returns early.
void AuFade::Advance(float dt) {
    if (duration != -1.0f && duration <= elapsed && current == previous)
        return;
    previous = current;
    float t = 0.0f;
    if (elapsed != -1.0f) {
        if (elapsed < duration || duration == -1.0f) {
            elapsed += dt;
            if (duration != -1.0f && elapsed > duration)
                elapsed = duration;
        }
        // An open-ended fade (duration -1) keeps t at 0 and so holds its start value. A duration
        // of 0 takes t as 1, which avoids the division.
        t = duration == -1.0f ? 0.0f : (duration <= 0.0f ? 1.0f : elapsed / duration);
        ASSERT(t >= 0.0f);
    }
    current = start + (target - start) * t;
    // Rounding could leave the value slightly past the target, so it is set to the target exactly,
    // whichever way the fade runs.
    const bool rising = target >= start;
    if ((rising && current >= target) || (!rising && current <= target))
        current = target;
}

void AuTimer::Start(float seconds) {
    elapsed = 0.0f;
    duration = seconds < 0.0f && seconds != -1.0f ? 0.0f : seconds;
}

// Elapsed time stops at the duration, but keeps growing for an open-ended timer of -1.
void AuTimer::Advance(float dt) {
    if (!IsRunning())
        return;
    if (elapsed < duration || duration == -1.0f) {
        elapsed += dt;
        if (duration != -1.0f && elapsed > duration)
            elapsed = duration;
    }
}

// Derives velocity from two positions and the audio clock, so a second call between clock updates
// sees dt 0 and keeps the old velocity. A previous position of exactly 0, 0, 0 counts as none.
void AuVelocityTracker::Update(const AuVec3& now) {
    position = now;
    const float total = AuTimeGetTotal();
    const float dt = total - previousTime;
    const bool hadPrevious = previous.x != 0.0f || previous.y != 0.0f || previous.z != 0.0f;
    if (hadPrevious && previousTime != 0.0f && dt > 0.0f) {
        const AuVec3 d{now.x - previous.x, now.y - previous.y, now.z - previous.z};
        const float speed = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / dt;
        // A jump is not taken as movement: 1 unit in 0.1 seconds gives speed 10, but 100 units
        // give 1000 and leave the velocity as it was. The position is still stored, so the next
        // update measures from the new place.
        if (speed < 500.0f)
            velocity = {d.x / dt, d.y / dt, d.z / dt};
    }
    previous = now;
    previousTime = total;
}

void AuSetGlobalPropertyReader(AuGlobalPropertyProc proc) { s_globalProperty = proc; }

// Points must be sorted by rising offset. Outside them the first or last value holds; between them
// the result is linear: points (0, 1) and (10, 0) give 0.75 at x 2.5. Two points at one offset
// form a step, and x exactly on it takes the later value.
float AuEnvelopeEvaluate(const EnvelopeData* envelope, float x, float fallback) {
    // Envelopes come from the settings file: one without points is a data
    // fault, answered with the caller's default rather than a fatal check.
    if (!envelope || !envelope->envelopePoint || envelope->envelopePointCount == 0)
        return fallback;
    const EnvelopePointData* p = envelope->envelopePoint;
    const uint32_t n = envelope->envelopePointCount;
    if (n == 1 || x <= p[0].offset)
        return p[0].value;
    if (x >= p[n - 1].offset)
        return p[n - 1].value;
    for (uint32_t i = 1; i < n; ++i) {
        if (x < p[i].offset) {
            const float span = p[i].offset - p[i - 1].offset;
            if (span <= 0.0f)
                return p[i].value;
            return (x - p[i - 1].offset) / span * (p[i].value - p[i - 1].value) + p[i - 1].value;
        }
    }
    return p[n - 1].value;
}

Token64 AuEnvelopeOffsetParameter(const DynamicParamData* data) {
    if (!data || data->type != AU_PARAM_ENVELOPE || !data->envelopeData)
        return TOKEN64_INVALID;
    const uint8_t type = data->envelopeData->offsetType;
    return (type == AU_OFFSET_VARIABLE || type == AU_OFFSET_GLOBAL) ? data->envelopeData->offsetParameter
                                                                    : TOKEN64_INVALID;
}

float AuDynamicParam::Clamp(float value) const { return value < m_min ? m_min : (value > m_max ? m_max : value); }

// The variable's address and input 5 are fetched at Init and kept, while the other inputs are read
// anew each time. A variable therefore has to stay at its address while this parameter is updated,
// and later changes to input 5 go unnoticed.
float AuDynamicParam::ReadInput(bool atInit) {
    const EnvelopeData* env = m_data->envelopeData;
    if (!env)
        return 0.0f;
    switch (env->offsetType) {
    case AU_OFFSET_INPUT0:
        return m_owner->GetInput0();
    case AU_OFFSET_DISTANCE:
        return m_owner->GetDistanceInput();
    case AU_OFFSET_INPUT2:
        return m_owner->GetInput2();
    case AU_OFFSET_VARIABLE:
        if (atInit)
            m_variable = m_owner->FindVariable(env->offsetParameter);
        return m_variable ? *m_variable : 0.0f;
    case AU_OFFSET_GLOBAL:
        return s_globalProperty ? s_globalProperty(env->offsetParameter) : 0.0f;
    case AU_OFFSET_INPUT5:
        if (atInit)
            m_input5 = m_owner->GetInput5();
        return m_input5;
    default:
        return 0.0f;
    }
}

void AuDynamicParam::Init(IAuParamOwner* owner, const DynamicParamData* data, float min, float max,
                          float defaultValue) {
    m_owner = owner;
    m_data = data;
    m_min = min;
    m_max = max;
    m_value = defaultValue;
    // Drops an address found through an earlier owner before any new lookup.
    m_variable = nullptr;
    // Without data or owner the default stands as given, without passing through Clamp.
    if (!data || !owner)
        return;
    switch (data->type) {
    case AU_PARAM_CONSTANT:
        m_value = data->value;
        break;
    case AU_PARAM_RANDOM: {
        const float v = data->randomParamData ? AuRangeRandom(data->randomParamData->value) : defaultValue;
        // Leaves the glide as a finished ramp resting at v, so the first ramp started by Update
        // sets off from there.
        m_glide.start = m_glide.current;
        m_glide.previous = m_glide.current;
        m_glide.current = v;
        m_glide.target = v;
        m_glide.elapsed = 0.0f;
        m_glide.duration = 0.0f;
        m_value = v;
        break;
    }
    case AU_PARAM_ENVELOPE:
        m_value = AuEnvelopeEvaluate(data->envelopeData, ReadInput(true), defaultValue);
        break;
    default:
        break;
    }
    m_value = Clamp(m_value);
}

// A constant keeps its Init value. A random parameter draws a new duration and target when its
// glide is done, unless its time range is 0 to 0, which keeps the first value for good.
void AuDynamicParam::Update() {
    if (!m_data || !m_owner)
        return;
    if (m_data->type == AU_PARAM_RANDOM) {
        m_glide.AdvanceFrame();
        const RandomParamData* random = m_data->randomParamData;
        if (m_glide.IsDone() && random && (random->time.max != 0.0f || random->time.min != 0.0f)) {
            const float seconds = AuRangeRandom(random->time);
            const float target = AuRangeRandom(random->value);
            m_glide.Start(target, seconds < 0.0f ? 0.0f : seconds);
        }
        m_value = m_glide.current;
    } else if (m_data->type == AU_PARAM_ENVELOPE) {
        // The present value is the fallback, so an envelope without points leaves it unchanged.
        m_value = Clamp(AuEnvelopeEvaluate(m_data->envelopeData, ReadInput(false), m_value));
    }
}

// When distance is to be ignored, a distance curve answers a fixed 1, whatever m_value holds.
float AuDynamicParam::GetValue(bool ignoreDistance) const {
    if (ignoreDistance && m_data && m_data->type == AU_PARAM_ENVELOPE && m_data->envelopeData &&
        m_data->envelopeData->offsetType == AU_OFFSET_DISTANCE)
        return 1.0f;
    return m_value;
}

namespace {

// The distance at which a distance volume curve has faded out, or 0 when it
// does not limit the audible distance.
float FadeOutDistance(const DynamicParamData& param) {
    if (param.type != AU_PARAM_ENVELOPE || !param.envelopeData)
        return 0.0f;
    const EnvelopeData& env = *param.envelopeData;
    if (env.offsetType != AU_OFFSET_DISTANCE || env.envelopePointCount == 0 || !env.envelopePoint)
        return 0.0f;
    // The last point alone decides: (40, 0) gives 40, while (40, 0.2) is still audible at its end
    // and gives 0.
    const EnvelopePointData& last = env.envelopePoint[env.envelopePointCount - 1];
    return last.value <= 0.05f ? last.offset : 0.0f;
}

// A candidate of 0 means no limit and is passed over: with limit 100, 40 gives 40, while 0 and 120
// give 100.
float LowerBy(float limit, float candidate) { return candidate > 0.0f && candidate < limit ? candidate : limit; }

}  // namespace

// No category gives 0, whereas a category whose curves do not fade out gives the general maximum.
float AuCategoryMaxDistance(const CategoryAttenuation* category) {
    if (!category)
        return 0.0f;
    float limit = AU_MAX_AUDIBLE_DISTANCE;
    limit = LowerBy(limit, FadeOutDistance(category->volumeA));
    limit = LowerBy(limit, FadeOutDistance(category->volumeB));
    return limit;
}

float AuAttenuationMaxDistance(const MetaSoundAttenuation* metaSound, const CategoryAttenuation* category,
                               float scale) {
    if (!metaSound || !category)
        return 0.0f;
    // Each curve is chosen by its own flag, so a metasound can replace one and take the other from
    // the category.
    const bool own = metaSound->attenuation != nullptr;
    const AttenuationData& a =
        own && (metaSound->flags & AU_METASOUND_OWN_VOLUME_A) ? *metaSound->attenuation : *category;
    const AttenuationData& b =
        own && (metaSound->flags & AU_METASOUND_OWN_VOLUME_B) ? *metaSound->attenuation : *category;
    float factor = 1.0f;
    // The floor keeps the factor above 0, since a product of 0 would read as no limit. A fade-out
    // at 40 becomes 20 with scale 0.5, and 0.04 with scale 0. The general maximum is not scaled.
    if (metaSound->flags & AU_METASOUND_SCALED)
        factor = scale < 0.001f ? 0.001f : scale;
    float limit = AU_MAX_AUDIBLE_DISTANCE;
    limit = LowerBy(limit, FadeOutDistance(a.volumeA) * factor);
    limit = LowerBy(limit, FadeOutDistance(b.volumeB) * factor);
    return limit;
}
