#pragma once
// A collision chunk for tests and the test map: one mesh geometry (a closed
// box of two parts with surface codes, and a second state with one part)
// placed as an obstacle, a turned and scaled prop and a zone.

#include <cstdint>

#include "Engine/Map/Format/MapFormatCollide.h"

namespace cotest {

inline constexpr uint64_t PROP_TOKEN = 0x1234567890ull;

// Physics units: a box of half size 2 split into two parts, the four sides
// (8 triangles) and top and bottom (4).
struct CollideChunkFixture {
    float vertices[8][3] = {{-2, -2, -2}, {2, -2, -2}, {2, 2, -2}, {-2, 2, -2},
                            {-2, -2, 2},  {2, -2, 2},  {2, 2, 2},  {-2, 2, 2}};
    uint16_t sides[24] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    uint16_t caps[12] = {4, 5, 6, 4, 6, 7, 0, 2, 1, 0, 3, 2};
    uint32_t sideSurfaces[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    uint32_t capSurface[1] = {7};
    uint8_t code[4] = {1, 2, 3, 4};
    PackMapCollisionV14 collisions[2] = {};
    uint32_t bothParts[2] = {0, 1};
    uint32_t sidesOnly[1] = {0};
    PackMapCollideAnimationV13 animations[2] = {};
    uint32_t geometryAnimations[2] = {0, 1};
    PackMapCollideGeometryV13 geometries[1] = {};
    PackMapCollideModelObsV14 obstacles[1] = {{{-3000, 3000, -150}, 0}};
    PackMapCollideModelPropV14 props[1] = {{PROP_TOKEN, 0, 1.5f, {-1500, 1500, -100}, {0.3f, 0.2f, 0.9f}, 0}};
    PackMapCollideModelZoneV14 zones[1] = {{0.5f, {-4500, 4500, -120}, {0, 0, 0.5f}, 0}};
    PackMapCollideV14 chunk = {};
    PackMapCollideBlockerV14 blocker = {8, vertices};
    uint32_t blockerIndex[1] = {0};

    // Gives state 77 a blocker of the box's eight corners.
    void AddBlocker() {
        chunk.blockerCount = 1;
        chunk.blockers = &blocker;
        animations[1].blockerIndexCount = 1;
        animations[1].blockerIndices = blockerIndex;
    }

    CollideChunkFixture() {
        collisions[0] = {24, sides, 8, vertices, 8, sideSurfaces, {4, code}};
        collisions[1] = {12, caps, 8, vertices, 1, capSurface, {4, code}};
        animations[0] = {0, 2, bothParts, 0, nullptr};
        animations[1] = {77, 1, sidesOnly, 0, nullptr};
        geometries[0] = {{0.5f, 0.5f, 0.5f}, 2, geometryAnimations};
        chunk.boundsMin[0] = -200, chunk.boundsMin[1] = -200, chunk.boundsMin[2] = -100;
        chunk.boundsMax[0] = 200, chunk.boundsMax[1] = 200, chunk.boundsMax[2] = 100;
        chunk.collisionCount = 2, chunk.collisions = collisions;
        chunk.geometryCount = 1, chunk.geometries = geometries;
        chunk.animationCount = 2, chunk.animations = animations;
        chunk.obsModelCount = 1, chunk.obsModels = obstacles;
        chunk.propModelCount = 1, chunk.propModels = props;
        chunk.zoneModelCount = 1, chunk.zoneModels = zones;
    }
};

}  // namespace cotest
