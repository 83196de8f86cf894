#pragma once
// Streaks: ribbon trails left by a set of moving anchors of a model (the
// glow behind a swung weapon). Each frame the model moves the anchors to
// its bones and advances the streak, which emits rows of segments along
// the anchors' paths (one segment per anchor), ages, accelerates and drifts
// them, drops dead rows and publishes bounds and counts. The streak
// builder (GrStreak.h) turns the rows and the anchors' current points into
// the device's vertices; the counts published are the builder's own count
// of the same rows, so a draw writes exactly what was announced.
//
// Definitions come from model files: creation and the anchor calls refuse
// (logged) capacities above 65535, anchors out of range and removals that
// would leave fewer than two. Rows stop while the ring holds 32768
// segments.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrStreak;
class GrDynaset;
class CCriticalSection;

// Streak flags.
constexpr uint32_t GR_STREAK_CLOSED_LOOP = 0x1;
constexpr uint32_t GR_STREAK_NO_SCROLL = 0x2;
constexpr uint32_t GR_STREAK_NORMALS = 0x4;
constexpr uint32_t GR_STREAK_OWN_TEX_V = 0x8;
constexpr uint32_t GR_STREAK_CENTRE_SUBSTREAKS = 0x10;
constexpr uint32_t GR_STREAK_FOUR_PER_POINT = 0x20;
constexpr uint32_t GR_STREAK_LOCAL_SPACE = 0x40;
constexpr uint32_t GR_STREAK_TANGENTS = 0x80;

// Anchor flags.
constexpr uint32_t GR_STREAK_ANCHOR_ENDS_RUN = 0x1;
constexpr uint32_t GR_STREAK_ANCHOR_KEEP_ALPHA = 0x4;

// Segments held while rows are still appended.
constexpr uint32_t GR_STREAK_MAX_SEGMENTS = 32768;

struct GrStreakParams {
    uint32_t texCoordSets;
    Coord3f acceleration;
    float spawnDist;
    float texScale;
    float noise;
    float jitter;
    float wind;
    Coord3f velocity;
    uint32_t flags;
    uint32_t anchorCount;
};

// One reference; null when the anchors (plus a loop's closing one) pass 65535.
GrStreak* GrStreakCreate(const GrStreakParams& params);
GrDynaset* GrStreakAsDynaset(GrStreak* streak);
// The anchor's index; the last call finishes the anchors. 0xFFFFFFFF
// (logged) past the capacity.
uint32_t GrStreakAddAnchor(GrStreak* streak, uint32_t anchorFlags, float lifetime, float falloff, float texV,
                           bool last);
// Colours: bytes blue, green, red, alpha from the low byte up.
void GrStreakSetAnchorColors(GrStreak* streak, uint32_t anchor, uint32_t start, uint32_t end);
// Red, green, blue, alpha of the start colour, then of the end colour; each
// null (kept) or clamped to 0..1.
void GrStreakSetAnchorColorsF(GrStreak* streak, uint32_t anchor, const float* const values[8]);
void GrStreakSetAnchorTransform(GrStreak* streak, uint32_t anchor, const Matrix43& placement, bool flag);
void GrStreakRemoveAnchors(GrStreak* streak, uint32_t count);
// Starts the trail over: the rows made so far are dropped and each anchor
// takes its next placement as its first, so no row bridges its old place
// and its new one (anchors moved onto other bones or another model).
void GrStreakRestart(GrStreak* streak);
void GrStreakSetEmitting(GrStreak* streak, bool emitting);
// seconds: at most 0.1 counts; scale: the model's.
void GrStreakAdvance(GrStreak* streak, const Coord3f& wind, float seconds, float scale);
float GrStreakGetLifetimeLeft(GrStreak* streak);
CCriticalSection* GrStreakGetLock(GrStreak* streak);
void GrStreakDebugDraw(GrStreak* streak);

// Views for tests and tools.
uint32_t GrStreakGetAnchorCount(GrStreak* streak);
uint32_t GrStreakGetSegmentCount(GrStreak* streak);
uint32_t GrStreakGetVertexCount(GrStreak* streak);
uint32_t GrStreakGetIndexCount(GrStreak* streak);
Coord3f GrStreakGetAnchorPosition(GrStreak* streak, uint32_t anchor);
// Segment i of the ring in age order (0 the oldest).
Coord3f GrStreakGetSegmentPosition(GrStreak* streak, uint32_t index);
uint32_t GrStreakGetSegmentFlags(GrStreak* streak, uint32_t index);
