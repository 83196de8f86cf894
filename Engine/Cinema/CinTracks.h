#pragma once
// Tracks of a cinema sequence: the table of the 57 track types (range,
// default, how a curve value is brought into range, which keys the track
// uses), the evaluation of curve, flag and trigger keys, the sequence clock
// and the linear fades.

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

// Null for a type outside the table.
const TrackTypeInfo* TrackTypeGet(unsigned type);

// The curve's Hermite value at t, before its type's mode; the type's default
// without keys. Keys are in time order.
float EvaluateCurveRaw(const CinTrackData& track, float t);
// The curve's value at t brought into its type's range.
float EvaluateCurve(const CinTrackData& track, float t);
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
