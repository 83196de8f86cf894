#pragma once
// Tracks of a cinema sequence: the table of the 57 track types (range,
// default, how a curve value is brought into range, which keys the track
// uses), the evaluation of curve, flag and trigger keys, the sequence clock
// and the linear fades.

#include <cmath>
#include <cstdint>

#include "Core/Platform/Common/Time.h"
#include "Engine/Cinema/CinSceneFormat.h"

namespace Cinema {

constexpr unsigned TRACK_TYPES = 57;

enum TrackMode : uint32_t {
    TRACK_MODE_BOOLEAN = 0,  // any non-zero value becomes 1
    TRACK_MODE_CLAMP = 1,
    TRACK_MODE_RAW = 2,
    TRACK_MODE_WRAP = 3,
};

enum TrackKeys : uint32_t {
    TRACK_KEYS_CURVE = 0,
    TRACK_KEYS_FLAG = 1,
    TRACK_KEYS_TRIGGER = 2,
};

struct TrackTypeInfo {
    float min;
    float max;
    float defaultValue;
    uint32_t mode;
    uint32_t keys;
};

extern const TrackTypeInfo TRACK_TYPE_TABLE[TRACK_TYPES];

// Null for a type outside the table.
inline const TrackTypeInfo* TrackTypeGet(unsigned type) {
    return type < TRACK_TYPES ? &TRACK_TYPE_TABLE[type] : nullptr;
}
// The type's default, 0 for a type outside the table.
inline float TrackDefault(const CinTrackData& track) {
    return track.type < TRACK_TYPES ? TRACK_TYPE_TABLE[track.type].defaultValue : 0.0f;
}

namespace TrackDetail {
// Every curve value of every track goes through these once a frame: they
// stay inline in EvaluateCurve.
[[gnu::always_inline]] inline float ApplyMode(const TrackTypeInfo& info, float value) {
    switch (info.mode) {
        case TRACK_MODE_BOOLEAN:
            return value != 0.0f ? 1.0f : 0.0f;
        case TRACK_MODE_CLAMP:
            if (value <= info.min)
                value = info.min;
            if (value > info.max)
                value = info.max;
            return value;
        case TRACK_MODE_WRAP: {
            const float range = info.max - info.min;
            // A value from a file far out of range wraps in one step (an
            // infinity becomes NaN); the loops finish it.
            if (range > 0 && (value < info.min - 4 * range || value > info.max + 4 * range))
                value = info.min + std::fmod(value - info.min, range);
            if (range > 0) {
                while (value < info.min)
                    value += range;
                while (value > info.max)
                    value -= range;
            }
            return value;
        }
        default:
            return value;
    }
}

[[gnu::always_inline]] inline float CurveRaw(const CinTrackData& track, float t) {
    const uint32_t count = track.curveKeyCount;
    const CinCurveKeyData* keys = track.curveKey;
    if (!count || !keys)
        return TrackDefault(track);
    if (count == 1 || t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[count - 1].time)
        return keys[count - 1].value;
    // The segment with keys[i].time <= t < keys[i + 1].time: a scan for the
    // few keys most tracks have (its branches predict), halving for more.
    uint32_t low = 0;
    if (count <= 16) {
        while (keys[low + 1].time <= t)
            ++low;
    } else {
        uint32_t high = count - 1;
        while (high - low > 1) {
            const uint32_t mid = low + (high - low) / 2;
            if (keys[mid].time <= t)
                low = mid;
            else
                high = mid;
        }
    }
    const CinCurveKeyData& a = keys[low];
    const CinCurveKeyData& b = keys[low + 1];
    // a.time <= t < b.time: the span is positive, also over unsorted keys.
    const float u = (t - a.time) / (b.time - a.time);
    const float p = a.value, q = b.value, s = a.outTangent, e = a.inTangent;
    return (((2 * p - 2 * q + s + e) * u + (3 * q - 3 * p - 2 * s - e)) * u + s) * u + p;
}

}  // namespace TrackDetail

// The curve's Hermite value at t, before its type's mode; the type's default
// without keys. Keys are in time order.
float EvaluateCurveRaw(const CinTrackData& track, float t);
// The curve's value at t brought into its type's range.
inline float EvaluateCurve(const CinTrackData& track, float t) {
    const float value = TrackDetail::CurveRaw(track, t);
    return track.type < TRACK_TYPES ? TrackDetail::ApplyMode(TRACK_TYPE_TABLE[track.type], value) : value;
}
// The value of the last key at or before t (the first before every key).
float EvaluateFlag(const CinTrackData& track, float t);
// The trigger keys with from <= time < to: the index of the first, with
// their count; -1 and 0 when there are none.
int FindTriggers(const CinTrackData& track, float from, float to, uint32_t* triggerCount);
// A value through a type's mode.
float TrackApplyMode(const TrackTypeInfo& info, float value);

// A linear ramp from the value it had to a target over a duration.
class CFade {
public:
    explicit CFade(float value = 1.0f) : m_start(value), m_current(value), m_target(value) {}
    void Set(float target, float duration);
    void Advance(float dt);
    bool IsDone() const { return m_elapsed >= m_duration; }
    float Value() const { return m_current; }
    float Target() const { return m_target; }

private:
    float m_start;
    float m_current;
    float m_target;
    float m_elapsed = 0;
    float m_duration = 0;
};

// A sequence's clock on the UTC file-time clock (which tests override): each
// tick advances by the real time since the last tick times rate and scale,
// at most a quarter second.
class CClock {
public:
    static constexpr double MAX_STEP = 0.25;

    CClock() : m_last(TimeGetFileTimeUtc()) {}
    // The next tick counts from now.
    void Resync() { m_last = TimeGetFileTimeUtc(); }
    void Tick();
    void Jump(double time) {
        m_time = time;
        m_step = 0;
    }
    void SetRate(double rate) { m_rate = rate; }
    void SetScale(double scale) { m_scale = scale; }
    double Rate() const { return m_rate; }
    double Time() const { return m_time; }
    double Step() const { return m_step; }

private:
    double m_rate = 1.0;
    double m_scale = 1.0;
    FileTime m_last;
    double m_time = 0;
    double m_step = 0;
};

}  // namespace Cinema
