#pragma once
// Colour animation tracks read in place from content: key frames of easing
// curves between colours over a duration.
//
// Track (24 bytes): key frames (slot, count), duration (u64 ms), initial
// colour reference. Key frame (20 bytes): easing curve id, end (float,
// fraction of the duration), flags (bit 0 inverts the curve's output, bit 1
// its input), colour reference. A colour reference is a type word and a
// slot; only references of type 0 name a colour (4 bytes blue, green, red,
// alpha).

#include <cstdint>

namespace AnimTrackSchema {
constexpr uint32_t TRACK_KEY_FRAMES = 0;
constexpr uint32_t TRACK_KEY_FRAME_COUNT = 4;
constexpr uint32_t TRACK_DURATION = 8;
constexpr uint32_t TRACK_INITIAL_COLOR = 16;
constexpr uint32_t TRACK_BYTES = 24;
constexpr uint32_t KEY_CURVE = 0;
constexpr uint32_t KEY_END = 4;
constexpr uint32_t KEY_FLAGS = 8;
constexpr uint32_t KEY_COLOR = 12;
constexpr uint32_t KEY_BYTES = 20;
}  // namespace AnimTrackSchema

constexpr uint16_t ANIM_TRACK_NO_KEY_FRAMES = 0xFFFF;

// The eased progress within the current key frame at the time; the cursor
// (0 to start) follows the key frames. 1 for a track without key frames.
float AnimTrackProgress(const void* track, uint64_t timeMs, uint16_t* cursor);
// The colour (red, green, blue, alpha in 0..1) at the time; true when the
// track has finished.
bool AnimTrackEvaluateFrom(const void* track, uint64_t timeMs, float color[4], uint16_t* cursor);
bool AnimTrackEvaluate(const void* track, uint64_t timeMs, float color[4]);
