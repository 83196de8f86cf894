#pragma once
// Lightning systems: arcs and crackles of models generated at run time. A
// system (a dynaset of kind 4) holds bolt kinds; each kind has nodes placed
// from the model's bones, some of them roots. At its frequency a kind emits
// live bolts that follow a chain of nodes from a root through randomly
// chosen children to a chain end and live for a random lifetime. The
// renderer's copy turns every live bolt into a camera-facing ribbon
// (GrLightningBuild.cpp).
//
// The model runtime feeds these from model files: creation and the setters
// refuse (logged, null or unchanged) what a damaged file could hold instead
// of asserting. Node graphs may hold cycles: chains and the leaf count stop
// at 32 nodes, and one kind's emissions visit at most 65,536 nodes in an
// update. A bolt that would take the vertex or index totals past
// 65,535 is dropped and logged, as a bolt that finds the table full is.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrLightning;
class GrLightningBolt;
class GrLightningNode;
class GrDynaset;

constexpr uint32_t GR_LIGHTNING_MAX_CHAIN = 32;

// Path flags.
constexpr uint32_t GR_LIGHTNING_REVERSE_VARIANCE = 0x1;
constexpr uint32_t GR_LIGHTNING_INVERT_VARIANCE = 0x2;
constexpr uint32_t GR_LIGHTNING_REVERSE_THICKNESS = 0x4;
constexpr uint32_t GR_LIGHTNING_INVERT_THICKNESS = 0x8;
constexpr uint32_t GR_LIGHTNING_REVERSE_OPACITY = 0x10;
constexpr uint32_t GR_LIGHTNING_INVERT_OPACITY = 0x20;
constexpr uint32_t GR_LIGHTNING_SINGLE_SHOT = 0x40;
constexpr uint32_t GR_LIGHTNING_STOPPED = 0x80;
constexpr uint32_t GR_LIGHTNING_RANDOM_FLIPBOOK_START = 0x100;
constexpr uint32_t GR_LIGHTNING_TEX_ALONG_ARC = 0x200;
constexpr uint32_t GR_LIGHTNING_FLIPBOOK_BLEND = 0x400;

// Node shapes.
enum GrLightningShape : uint32_t {
    GR_LIGHTNING_SHAPE_DISC = 0,
    GR_LIGHTNING_SHAPE_HALF_BALL = 1,
    GR_LIGHTNING_SHAPE_BALL = 2,
};

// One reference; null (logged) for a capacity above 65535 or a format
// outside 0xFF79, without positions, or with only one of tangent and
// bitangent.
GrLightning* GrLightningCreate(uint32_t pathCapacity, uint32_t fvf, uintptr_t debugToken);
GrDynaset* GrLightningAsDynaset(GrLightning* lightning);
// A kind held by the system and one reference for the caller; null when
// the system's path records are used up.
GrLightningBolt* GrLightningAddBolt(GrLightning* lightning);
// One reference for the caller (the kind holds another).
GrLightningNode* GrLightningBoltAddNode(GrLightningBolt* bolt);
// The caller's references.
void GrLightningBoltRelease(GrLightningBolt* bolt);
void GrLightningNodeRelease(GrLightningNode* node);
// Appends unless present; children of another kind are refused.
void GrLightningNodeAddChild(GrLightningNode* node, GrLightningNode* child);

void GrLightningNodeSetEnabled(GrLightningNode* node, bool enabled);
void GrLightningNodeSetFlags(GrLightningNode* node, uint32_t flags);
void GrLightningNodeSetProbability(GrLightningNode* node, float percent);
void GrLightningNodeSetRadius(GrLightningNode* node, float min, float max);
// Shapes other than GrLightningShape are refused.
void GrLightningNodeSetShape(GrLightningNode* node, uint32_t shape);
void GrLightningNodeSetRoot(GrLightningNode* node, bool root);
void GrLightningNodeSetTransform(GrLightningNode* node, const float matrix[12]);
void GrLightningNodeSetUpdatePos(GrLightningNode* node, float weight);

// Colours: three of 4 bytes each (blue, green, red, alpha).
void GrLightningBoltSetColors(GrLightningBolt* bolt, const uint8_t begin[12], const uint8_t end[12]);
void GrLightningBoltSetColorFalloff(GrLightningBolt* bolt, float low, float high);
void GrLightningBoltSetColorPeriod(GrLightningBolt* bolt, float period);
void GrLightningBoltSetFlags(GrLightningBolt* bolt, uint32_t flags);
void GrLightningBoltSetFlipbook(GrLightningBolt* bolt, bool randomStart, uint32_t columns, uint32_t start,
                                uint32_t count, float fps);
void GrLightningBoltSetFps(GrLightningBolt* bolt, float fps);
void GrLightningBoltSetGroup(GrLightningBolt* bolt, float min, float max);
void GrLightningBoltSetLifetime(GrLightningBolt* bolt, float min, float max);
void GrLightningBoltSetNoise(GrLightningBolt* bolt, float noise);
// Refused at 65534 or more; live bolts that no longer fit the totals go.
void GrLightningBoltSetNumSegments(GrLightningBolt* bolt, uint32_t segments);
void GrLightningBoltSetOpacity(GrLightningBolt* bolt, float min, float max);
// 5 bits each; a preset past the curve table reads as curve 0.
void GrLightningBoltSetOpacityPreset(GrLightningBolt* bolt, uint32_t preset);
void GrLightningBoltSetThicknessPreset(GrLightningBolt* bolt, uint32_t preset);
void GrLightningBoltSetVariancePreset(GrLightningBolt* bolt, uint32_t preset);
// 3 bits: 0 straight segments, 1 a curve; others collapse to the origin.
void GrLightningBoltSetType(GrLightningBolt* bolt, uint32_t type);
// Seconds between emissions, at least 0.001.
void GrLightningBoltSetInterval(GrLightningBolt* bolt, float seconds);
void GrLightningBoltSetProbability(GrLightningBolt* bolt, float percent);
void GrLightningBoltSetTexOffset(GrLightningBolt* bolt, float offset);
void GrLightningBoltSetTexRange(GrLightningBolt* bolt, float low, float high);
void GrLightningBoltSetTexScale(GrLightningBolt* bolt, float scale);
void GrLightningBoltSetTexSpeed(GrLightningBolt* bolt, float speed);
void GrLightningBoltSetThicknessRange(GrLightningBolt* bolt, float min, float max);
void GrLightningBoltSetVariance(GrLightningBolt* bolt, float variance);
// Off stops the kind; on resumes it, except a single shot that has fired.
void GrLightningBoltSetEnabled(GrLightningBolt* bolt, bool enabled);
// colors[slot][0 begin, 1 end][r, g, b, a], each null or 0..1; fps: three
// nullable reshape rates, the last present one winning.
void GrLightningBoltSetAnimated(GrLightningBolt* bolt, const float* const colors[3][2][4], const float* const fps[3]);

void GrLightningRecount(GrLightning* lightning);
void GrLightningUpdate(GrLightning* lightning, float seconds);
float GrLightningGetRemainingTime(GrLightning* lightning);
void GrLightningDebugDraw(GrLightning* lightning);

// Views for tests and tools.
uint32_t GrLightningGetBoltCount(GrLightning* lightning);
uint32_t GrLightningGetBoltCapacity(GrLightning* lightning);
uint32_t GrLightningGetLongestChain(GrLightning* lightning);
