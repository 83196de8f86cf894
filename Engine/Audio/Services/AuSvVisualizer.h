#pragma once
// The audio visualizer: a debugging aid that, while started, listens to every
// sub-emitter and keeps a marker per sub-emitter in the world, green when it
// is not occluded and red when it is, fading it out when the sub-emitter
// stops reporting. Callers may add timed lines. Markers are drawn each tick
// through the draw hooks, which the shipped program leaves empty.

#include <cstdint>

#include "Engine/Audio/AuUtil.h"

namespace Audio {

// The debug drawing: a segment in a colour (0xAARRGGBB), and the large
// marker's own primitive (its size, 16 segments, its draw-mode word).
struct AuVisualizerHooks {
    void (*segment)(const AuVec3& from, const AuVec3& to, uint32_t colour) = nullptr;
    void (*marker)(const AuVec3& at, float size, unsigned segments, uint32_t drawMode) = nullptr;
};
void AuVisualizerSetHooks(const AuVisualizerHooks& hooks);

constexpr uint32_t AU_VISUALIZER_CLEAR = 0xFF00FF00;
constexpr uint32_t AU_VISUALIZER_OCCLUDED = 0xFFFF0000;
constexpr uint32_t AU_VISUALIZER_FALLBACK = 0xFF606060;
// Flags: bit 1 hides sub-emitters that are not in use; bit 2 is the markers'
// draw-mode word.
constexpr uint32_t AU_VISUALIZER_HIDE_UNUSED = 0x2;
constexpr uint32_t AU_VISUALIZER_DRAW_MODE = 0x4;

enum AuVisualizerMode : uint32_t { AU_VISUALIZER_LARGE = 0, AU_VISUALIZER_SMALL = 1 };

struct AuVisualizerShapeInfo {
    uint32_t key;
    bool line;
    AuVec3 position;
    uint32_t colour;
    float alpha;
    float lifetime;
    float size;
    bool inUse;
};

// The service; any thread (one lock serialises the markers).
void AuSvVisualizerStart(uint32_t word);
void AuSvVisualizerStop();
void AuSvVisualizerReset(uint32_t word);
void AuSvVisualizerTick(float seconds);
void AuSvVisualizerSetEnabled(bool enabled);
void AuSvVisualizerSetMode(uint32_t mode);
// The markers' size (world units): every marker goes, and the following
// sound updates make them again with the new size.
void AuSvVisualizerSetMarkerSize(float size);
void AuSvVisualizerSetFlags(uint32_t flags);
void AuSvVisualizerAddLine(const AuVec3& from, const AuVec3& to, uint32_t colour, float lifetime);
// Red above 0.01, green otherwise (what is not a number counts as clear).
uint32_t AuSvVisualizerColourForOcclusion(float occlusion);
unsigned AuSvVisualizerShapeCount();
// False when no shape has that key.
bool AuSvVisualizerFindShape(uint32_t key, AuVisualizerShapeInfo* out);

}  // namespace Audio
