#pragma once
// The one global reverb of the sound output, worked out once per audio frame
// from two sources: a scan of the listener's surroundings (rays cast by the
// game in 176 directions, their distances and materials turned into room
// statistics and a scanned preset) and reverb zones (running scripts that
// name a reverb preset of the settings and give it a weight). The weighted
// blend is clamped and handed to the device when it changed beyond each
// property's step, at most once every 3 seconds.
//
// Audio thread only. The game casts the rays: requests leave through
// ReverbTakeScanRequest and answers come back through ReverbPutScanResult.

#include <cstdint>

#include "Engine/Audio/AuSettingsData.h"

// A reverb zone: a script's named preset and its weight (kept current by the
// script). The reverb module only links it; its owner keeps it alive while
// linked.
struct ReverbTracker {
    Token64 name;
    float weight = 0.0f;
    bool linked = false;
};

constexpr unsigned REVERB_HORIZONTAL_SLICES = 16;
constexpr unsigned REVERB_VERTICAL_SLICES = 11;
constexpr unsigned REVERB_CELLS = REVERB_HORIZONTAL_SLICES * REVERB_VERTICAL_SLICES;
// Zones blended at once; later ones in the list are ignored.
constexpr unsigned REVERB_ZONES_MAX = 3;
// Rays reach this far (audio units).
constexpr float REVERB_RAY_LENGTH = 200.0f;
// Derived environment values D0 to D9.
constexpr unsigned REVERB_DERIVED = 10;

// A ray to cast (kind 1: the reverb's), from start to end in audio units.
struct ReverbScanRequest {
    uint32_t kind;
    uint32_t id;
    float start[3];
    float end[3];
};

// The game's answer: whether the ray hit, the material it hit, where, and
// the ray itself.
struct ReverbScanResult {
    uint32_t hit;
    Token64 material;
    float point[3];
    float start[3];
    float end[3];
};

void ReverbInitialize(const AudioSettingsData* settings);
// Zeroes the cells, rings and statistics and sets every derived value to 0.
void ReverbReset();
// A new device: as ReverbInitialize with the settings it has.
void ReverbRestart();
void ReverbUpdate();
void ReverbShutdown();
void ReverbAddTracker(ReverbTracker* tracker);
void ReverbRemoveTracker(ReverbTracker* tracker);
bool ReverbTakeScanRequest(ReverbScanRequest* out);
void ReverbPutScanResult(const ReverbScanResult& result);

// The cell a direction falls in, and a cell's own direction (z grows downwards).
unsigned ReverbCellOf(const float direction[3]);
void ReverbCellDirection(unsigned cell, float out[3]);

// What the module holds, for diagnostics and tests.
const ReverbData& ReverbGetScanned();
// The preset last handed to the device; false before the first one.
bool ReverbGetApplied(ReverbData* out);
float ReverbGetDerived(unsigned index);
unsigned ReverbGetValidCellCount();
