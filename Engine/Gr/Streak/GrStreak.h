#pragma once
// Streak geometry: ribbons of quads left behind by moving emitters (weapon
// and missile trails). The streak module records one point per emitter and
// time step into a ring of point records (a row per step) and keeps each
// emitter's current point as its head; the builder turns the live rows and
// the heads into vertices and 16-bit indices straight into the device's
// buffers. Neighbouring quads share vertices.
//
// The build never writes past the counts the module published: a quad
// needs the previous row of the same build, rows stop at the quad and
// vertex counts, and slots the build could not fill are written as
// degenerate triangles on vertex 0 (zeroed vertices), so the device never
// reads memory nobody wrote. GrStreakPlatformCount gives the counts a
// build of the current rows writes, for the module to publish.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/MathTypes.h"

// Point flags.
constexpr uint32_t GR_STREAK_POINT_NO_JOIN = 0x1;        // no quad to this point's right in its row
constexpr uint32_t GR_STREAK_POINT_FACE_CAMERA = 0x2;    // the quad whose previous-row left corner this is
constexpr uint32_t GR_STREAK_POINT_BLEND = 0x4;          // colour A blends towards colour B
constexpr uint32_t GR_STREAK_POINT_GAP = 0x40000000;     // invisible, ends no quad

// Streak flags.
constexpr uint32_t GR_STREAK_NO_LENGTH_FADE = 0x2;
constexpr uint32_t GR_STREAK_OWN_VERTICES = 0x20;  // every quad its own four vertices

// Build flags asking for depth-sorted quads (bits 23 to 25).
constexpr uint32_t GR_STREAK_BUILD_SORT_BITS = 0x3800000;

// Vertices are numbered in 16 bits, 0xFFFF meaning none.
constexpr uint32_t GR_STREAK_MAX_VERTICES = 0xFFFF;

struct GrStreakPoint {
    uint8_t moduleWords[12];
    Coord3f position;
    uint8_t moduleWords2[12];
    float u;  // also the length coordinate of the length fade
    float v;
    uint32_t colorA;  // bytes blue, green, red, alpha from the low byte up
    uint32_t colorB;
    float age;
    float fadeExponent;
    float lifetime;
    uint32_t flags;
    uint8_t moduleWords3[8];
};
static_assert(sizeof(GrStreakPoint) == 76 && offsetof(GrStreakPoint, position) == 12 &&
              offsetof(GrStreakPoint, u) == 36 && offsetof(GrStreakPoint, flags) == 64);

// The emitters' records lie this far apart, each beginning with its head point.
constexpr uint32_t GR_STREAK_HEAD_STRIDE = 140;

struct GrStreakCommon {
    const uint8_t* heads;  // emitterCount records GR_STREAK_HEAD_STRIDE apart
    GrStreakPoint* points;  // the ring
    float fadeA, fadeB, fadeC;
    uint32_t streakFlags;
    uint32_t fvf;  // must hold GR_FVF_POSITION and GR_FVF_DIFFUSE
    uint32_t indexCount, quadCount, reserved, vertexCount;  // published by the module
    uint32_t id;
    uint16_t emitterCount;  // points per row
    uint16_t ringCapacity, liveCount, ringStart;
    uint32_t stop;  // the build ends at the live points: the heads are not added
};

// The streak module's own per-streak record.
struct GrStreakAdvanceRecord {
    uint8_t moduleWords[64];
};

// Allocates both records (the common one with a fresh id).
void GrStreakPlatformCreate(GrStreakCommon** common, GrStreakAdvanceRecord** advance);
// Frees the common record's points and heads arrays, releases the id and
// frees both records.
void GrStreakPlatformDestroy(GrStreakCommon* common, GrStreakAdvanceRecord* advance);
// matrix: streak to view, rows applied to column vectors (row 2 · p is the
// depth). Writes exactly the published counts; false (logged) when the
// rows made a different amount, the rest then padded as the header says.
bool GrStreakPlatformBuild(const GrStreakCommon* common, const float matrix[4][4], uint32_t buildFlags,
                           void* vertices, uint16_t* indices);
// What a build of the current rows writes.
void GrStreakPlatformCount(const GrStreakCommon* common, uint32_t* quadCount, uint32_t* vertexCount);
