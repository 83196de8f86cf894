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

constexpr TrackTypeInfo TRACK_TYPE_TABLE[TRACK_TYPES] = {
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

float DefaultOf(const CinTrackData& track) {
    const TrackTypeInfo* info = TrackTypeGet(track.type);
    return info ? info->defaultValue : 0.0f;
}

}  // namespace

const TrackTypeInfo* TrackTypeGet(unsigned type) {
    return type < TRACK_TYPES ? &TRACK_TYPE_TABLE[type] : nullptr;
}

namespace {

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
        return DefaultOf(track);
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

}  // namespace

float TrackApplyMode(const TrackTypeInfo& info, float value) { return ApplyMode(info, value); }

float EvaluateCurveRaw(const CinTrackData& track, float t) { return CurveRaw(track, t); }

float EvaluateCurve(const CinTrackData& track, float t) {
    const float value = CurveRaw(track, t);
    return track.type < TRACK_TYPES ? ApplyMode(TRACK_TYPE_TABLE[track.type], value) : value;
}

float EvaluateFlag(const CinTrackData& track, float t) {
    const uint32_t count = track.flagKeyCount;
    const CinFlagKeyData* keys = track.flagKey;
    if (!count || !keys)
        return DefaultOf(track);
    float value = keys[0].value;
    for (uint32_t i = 1; i < count && keys[i].time <= t; ++i)
        value = keys[i].value;
    return value;
}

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
    if (m_elapsed >= m_duration) {
        m_elapsed = m_duration;
        m_current = m_target;
    } else {
        m_current = m_start + (m_target - m_start) * m_elapsed / m_duration;
    }
}

void CClock::Tick() {
    const FileTime now = TimeGetFileTimeUtc();
    const int64_t ticks = static_cast<int64_t>(now - m_last);
    double step = static_cast<double>(ticks) / 10000000.0 * m_rate * m_scale;
    if (step > MAX_STEP)
        step = MAX_STEP;
    m_last = now;
    m_step = step;
    m_time += step;
}

}  // namespace Cinema
