/*
 * Holds the ranges and defaults of the track types, and evaluates what changes over time in a
 * sequence. A track's type selects its table row, which supplies the default when keys are missing
 * and the mode that brings curve values into range. Flag and trigger lookups scan forward and stop
 * at the first later key, so keys must be in time order. Fades and the clock keep their own state
 * and move only when Advance or Tick is called.
 */
#include "Engine/Cinema/CinTracks.h"

#include "Core/Basics/Assert.h"

#include <cmath>

namespace Cinema {

namespace {

constexpr TrackTypeInfo Curve(float min, float max, float value, uint32_t mode) {
    return {min, max, value, mode, TRACK_KEYS_CURVE};
}
constexpr TrackTypeInfo Flag(float value) { return {0, 1, value, TRACK_MODE_BOOLEAN, TRACK_KEYS_FLAG}; }
constexpr TrackTypeInfo TRIGGER = {0, 0, 0, TRACK_MODE_BOOLEAN, TRACK_KEYS_TRIGGER};

}  // namespace

// Indexed directly by the type stored in the track, so a row's position is its meaning and rows
// cannot be reordered. The range of a raw row is not applied, which is why some have 0 for both
// ends. A wrapping row turns 190 into -170, where a clamping one would stop at its limit.
constinit const TrackTypeInfo TRACK_TYPE_TABLE[TRACK_TYPES] = {
    Flag(1),                                   // 0
    Curve(-180, 180, 0, TRACK_MODE_RAW),       // 1
    Curve(0, 10, 1, TRACK_MODE_CLAMP),         // 2
    TRIGGER,                                   // 3
    TRIGGER,                                   // 4
    Curve(0, 10, 0.25f, TRACK_MODE_CLAMP),     // 5
    TRIGGER,                                   // 6
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 7
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 8
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 9
    Flag(0),                                   // 10
    Curve(0, 1, 0, TRACK_MODE_CLAMP),          // 11
    Curve(0, 10, 1, TRACK_MODE_CLAMP),         // 12
    Curve(10, 120, 75, TRACK_MODE_CLAMP),      // 13: field of view
    Curve(0, 1, 1, TRACK_MODE_CLAMP),          // 14
    Curve(0, 100, 50, TRACK_MODE_CLAMP),       // 15
    Curve(0, 100, 100, TRACK_MODE_CLAMP),      // 16
    Curve(0, 255, 127, TRACK_MODE_CLAMP),      // 17
    Curve(0, 255, 127, TRACK_MODE_CLAMP),      // 18
    Curve(0, 255, 127, TRACK_MODE_CLAMP),      // 19
    Curve(0, 1, 0, TRACK_MODE_CLAMP),          // 20
    Curve(0.9f, 1.1f, 1, TRACK_MODE_CLAMP),    // 21
    Curve(0, 100, 100, TRACK_MODE_CLAMP),      // 22
    Flag(0),                                   // 23
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 24: position
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 25
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 26
    Curve(-85, 85, 0, TRACK_MODE_CLAMP),       // 27: pitch
    Curve(-180, 180, 0, TRACK_MODE_WRAP),      // 28: roll
    Curve(-180, 180, 0, TRACK_MODE_WRAP),      // 29: yaw
    Curve(0.001f, 100, 1, TRACK_MODE_CLAMP),   // 30
    Curve(0.001f, 100, 1, TRACK_MODE_CLAMP),   // 31
    Curve(0.001f, 100, 1, TRACK_MODE_CLAMP),   // 32
    Curve(0.001f, 100, 1, TRACK_MODE_CLAMP),   // 33
    TRIGGER,                                   // 34
    Curve(0, 1, 1, TRACK_MODE_CLAMP),          // 35
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 36
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 37
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 38
    Curve(0, 255, 255, TRACK_MODE_CLAMP),      // 39
    TRIGGER,                                   // 40
    Curve(-10, 10, 0, TRACK_MODE_CLAMP),       // 41
    Curve(-10, 10, 0, TRACK_MODE_CLAMP),       // 42
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 43
    Curve(0.01f, 100, 1, TRACK_MODE_CLAMP),    // 44
    Curve(0.01f, 100, 1, TRACK_MODE_CLAMP),    // 45
    Curve(0, 1, 0, TRACK_MODE_CLAMP),          // 46
    Curve(0, 1, 0, TRACK_MODE_CLAMP),          // 47
    Curve(0, 1, 1, TRACK_MODE_CLAMP),          // 48
    Flag(0),                                   // 49
    Curve(0, 1, 1, TRACK_MODE_CLAMP),          // 50
    Curve(0, 10000, 1000, TRACK_MODE_CLAMP),   // 51
    Curve(0, 10000, 500, TRACK_MODE_CLAMP),    // 52
    Curve(0, 20, 0, TRACK_MODE_CLAMP),         // 53
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 54
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 55
    Curve(0, 0, 0, TRACK_MODE_RAW),            // 56
};

float TrackApplyMode(const TrackTypeInfo& info, float value) { return TrackDetail::ApplyMode(info, value); }

float EvaluateCurveRaw(const CinTrackData& track, float t) { return TrackDetail::CurveRaw(track, t); }

// Steps from key to key without blending. With keys at times 1 and 3, t = 0.5 gives the first
// value and t = 3 already the second; of several keys at the same time, the last wins. The stored
// value is returned without applying the type's mode.
float EvaluateFlag(const CinTrackData& track, float t) {
    const uint32_t count = track.flagKeyCount;
    const CinFlagKeyData* keys = track.flagKey;
    if (!count || !keys)
        return TrackDefault(track);
    float value = keys[0].value;
    for (uint32_t i = 1; i < count && keys[i].time <= t; ++i)
        value = keys[i].value;
    return value;
}

// The window excludes its end, so consecutive windows that share a boundary report each key once:
// a key at 0.5 belongs to 0.5 to 1, not to 0 to 0.5. Matching keys are adjacent because of the
// time order, so an index and a count describe them all.
int FindTriggers(const CinTrackData& track, float from, float to, uint32_t* triggerCount) {
    ASSERTMSG(triggerCount, "triggerCount");
    *triggerCount = 0;
    const CinTriggerKeyData* keys = track.triggerKey;
    if (!keys)
        return -1;
    for (uint32_t i = 0; i < track.triggerKeyCount; ++i) {
        if (keys[i].time >= to)
            return -1;
        if (keys[i].time >= from) {
            uint32_t end = i + 1;
            while (end < track.triggerKeyCount && keys[end].time < to)
                ++end;
            *triggerCount = end - i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A fade starts from the current value, so a new target in mid-fade causes no jump. From 1 towards
// 0 over 2 seconds, 0.5 seconds gives 0.75, and a following Set starts there. A zero duration
// takes the target at once and is done without any Advance.
void CFade::Set(float target, float duration) {
    m_elapsed = 0;
    m_target = target;
    if (duration == 0) {
        m_start = m_current = target;
        m_duration = 0;
    } else {
        m_start = m_current;
        m_duration = duration;
    }
}

void CFade::Advance(float dt) {
    if (m_elapsed >= m_duration)
        return;
    m_elapsed += dt;
    // Assigning the target itself makes the fade end on the exact value, free of overshoot and
    // rounding.
    if (m_elapsed >= m_duration) {
        m_elapsed = m_duration;
        m_current = m_target;
    } else {
        m_current = m_start + (m_target - m_start) * m_elapsed / m_duration;
    }
}

// File time counts units of 100 nanoseconds, hence the division by 10000000. The cap applies after
// rate and scale: 0.2 real seconds at rate 2 would be 0.4 and becomes 0.25.
void CClock::Tick() {
    const FileTime now = TimeGetFileTimeUtc();
    const int64_t ticks = static_cast<int64_t>(now - m_last);
    double step = static_cast<double>(ticks) / 10000000.0 * m_rate * m_scale;
    if (step > MAX_STEP)
        step = MAX_STEP;
    // The reference moves to now even when the step was capped, so time lost in a long stall is
    // dropped rather than caught up on later ticks.
    m_last = now;
    m_step = step;
    m_time += step;
}

}  // namespace Cinema
