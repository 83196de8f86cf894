// Colour tracks. Tracks come from content: key frames that run out before
// the time, a cursor past them, an unknown curve or a missing colour are
// damaged data and get the neutral answer (the last key frame, a straight
// curve, transparent black) with a log line rather than an assertion.

#include "Vara/Services/AnimTrack.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Vara/Content/ContentArena.h"

namespace {

using namespace AnimTrackSchema;

const uint8_t* At(const void* base, uint32_t offset, uint32_t bytes) {
    return base ? ContentArenaRange(ContentArenaOffsetOf(base) + offset, bytes) : nullptr;
}

uint32_t U32(const uint8_t* p, uint32_t offset) { return BytesLoadLe32(p + offset); }

float F32(const uint8_t* p, uint32_t offset) {
    float value;
    std::memcpy(&value, p + offset, 4);
    return value;
}

struct Track {
    const uint8_t* keys;  // null without key frames
    uint32_t count;
    uint64_t duration;
    const uint8_t* initial;
};

bool ReadTrack(const void* track, Track* out) {
    const uint8_t* head = At(track, 0, TRACK_BYTES);
    DATA_CHECK(head, false, "colour track: not in the content");
    out->count = U32(head, TRACK_KEY_FRAME_COUNT);
    out->duration = BytesLoadLe64(head + TRACK_DURATION);
    out->keys = out->count && out->count < 0x10000
                    ? ContentArenaRange(U32(head, TRACK_KEY_FRAMES), out->count * KEY_BYTES)
                    : nullptr;
    DATA_CHECK(!out->count || out->keys, false, "colour track: %u key frames not in the content", out->count);
    out->initial = head + TRACK_INITIAL_COLOR;
    return true;
}

// The colour of a reference as four floats; transparent black without one.
void ReadColor(const uint8_t* reference, float color[4]) {
    const uint8_t* bytes = U32(reference, 0) == 0 ? ContentArenaRange(U32(reference, 4), 4) : nullptr;
    if (!DATA_CHECK_OK(bytes, "colour track: a colour it needs is not a colour")) {
        color[0] = color[1] = color[2] = color[3] = 0.0f;
        return;
    }
    color[0] = bytes[2] / 255.0f;
    color[1] = bytes[1] / 255.0f;
    color[2] = bytes[0] / 255.0f;
    color[3] = bytes[3] / 255.0f;
}

float Ease(uint32_t curve, float t) {
    if (!DATA_CHECK_OK(curve < MATH_CURVES, "colour track: easing curve %u", curve))
        return t;
    return MathCurveEvaluate(curve, t);
}

}  // namespace

float AnimTrackProgress(const void* track, uint64_t timeMs, uint16_t* cursor) {
    Track data;
    if (!ReadTrack(track, &data) || !data.count) {
        *cursor = ANIM_TRACK_NO_KEY_FRAMES;
        return 1.0f;
    }
    float t = data.duration ? static_cast<float>(static_cast<double>(timeMs) / static_cast<double>(data.duration))
                            : 1.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    if (*cursor == ANIM_TRACK_NO_KEY_FRAMES || *cursor >= data.count)
        *cursor = 0;
    while (*cursor < data.count && F32(data.keys + *cursor * KEY_BYTES, KEY_END) < t)
        ++*cursor;
    // Key frames whose ends stay below 1 run out before the track does.
    if (!DATA_CHECK_OK(*cursor < data.count, "colour track: key frames end before %f", static_cast<double>(t)))
        *cursor = static_cast<uint16_t>(data.count - 1);
    const uint8_t* key = data.keys + *cursor * KEY_BYTES;
    const float start = *cursor ? F32(key - KEY_BYTES, KEY_END) : 0.0f;
    const float end = F32(key, KEY_END);
    // A key frame of no length is complete.
    float local = end > start ? (t - start) / (end - start) : 1.0f;
    local = local < 0.0f ? 0.0f : local > 1.0f ? 1.0f : local;
    const uint32_t flags = U32(key, KEY_FLAGS);
    if (flags & 2)
        local = 1.0f - local;
    float value = Ease(U32(key, KEY_CURVE), local);
    if (flags & 1)
        value = 1.0f - value;
    return value;
}

bool AnimTrackEvaluateFrom(const void* track, uint64_t timeMs, float color[4], uint16_t* cursor) {
    const float v = AnimTrackProgress(track, timeMs, cursor);
    Track data;
    if (!ReadTrack(track, &data)) {
        color[0] = color[1] = color[2] = color[3] = 0.0f;
        return true;
    }
    if (*cursor == ANIM_TRACK_NO_KEY_FRAMES) {
        ReadColor(data.initial, color);
        return true;
    }
    float from[4], to[4];
    ReadColor(*cursor ? data.keys + (*cursor - 1) * KEY_BYTES + KEY_COLOR : data.initial, from);
    ReadColor(data.keys + *cursor * KEY_BYTES + KEY_COLOR, to);
    for (unsigned c = 0; c < 4; ++c)
        color[c] = (to[c] - from[c]) * v + from[c];
    return v >= 1.0f && *cursor + 1u == data.count;
}

bool AnimTrackEvaluate(const void* track, uint64_t timeMs, float color[4]) {
    uint16_t cursor = 0;
    return AnimTrackEvaluateFrom(track, timeMs, color, &cursor);
}
