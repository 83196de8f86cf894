#pragma once
// The streak builder: a stack value that lives for one build (or one count).

#include <cstdint>

#include "Engine/Gr/Streak/GrStreak.h"

// One point of the last two rows.
struct GrStreakSlot {
    Coord3f position;
    uint32_t color;
    uint32_t flags;
    uint16_t vertex;  // 0xFFFF: not written yet
    float u, v;
};

// Corners: previous row left, previous row right, this row left, this row right.
struct GrStreakQuad {
    uint16_t corner[4];
    float key;
};

struct GrStreakBuilder {
    float matrix[3][3];
    float inverse[3][3];
    float depthRow[3];
    const GrStreakCommon* common;
    GrStreakQuad* quads;  // null while counting
    GrStreakSlot* slots;  // 2 × emitterCount
    uint32_t buildFlags;
    uint32_t running;
    uint32_t quadsWritten;
    uint32_t verticesWritten;
    uint32_t quadLimit, vertexLimit;
    uint32_t stride;
    bool counting;
    bool full;  // a limit was reached: no further quads
};

// The quads a build may write: the published quad count within the index
// count and the vertex numbering.
uint32_t GrStreakQuadLimit(const GrStreakCommon* common);
void GrStreakBuilderInit(GrStreakBuilder* builder, const float matrix[4][4], const GrStreakCommon* common,
                         GrStreakQuad* quads, GrStreakSlot* slots, uint32_t buildFlags, bool counting);
// count point records stride bytes apart; returns the advanced vertex output.
uint8_t* GrStreakBuilderAddPoints(GrStreakBuilder* builder, uint32_t count, const uint8_t* points, uint32_t stride,
                                  uint8_t* vertices);
// Sorts when asked and writes six indices per quad.
void GrStreakBuilderFinish(GrStreakBuilder* builder, uint16_t* indices);
