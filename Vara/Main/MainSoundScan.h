#pragma once
// The rays the audio engine asks the game to cast, for the occlusion of
// its emitters and for its reverb: each goes through the loaded map's
// collision layer (its props, terrain, zones and obstacles). The answer
// carries whether it hit, the surface it hit and where, and the terrain
// surface at its end point, which the engine compares with the one under
// the listener (the listener query) to tell whether a hit stands in
// another place than the listener. Without a map nothing is hit and the
// listener stands nowhere (all bits set). Client thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// The scanner handed to the engine at the sound's start, taken back at its stop.
void MainSoundScanStart();
void MainSoundScanStop();

// What a ray from start to end (game units) hits, as the engine reads the
// ten answer words.
struct MainSoundRay {
    bool hit;
    uint64_t surface;  // of the hit, 0 without one
    Coord3f point;     // of the hit
    uint64_t area;     // the terrain surface at the end point
};
MainSoundRay MainSoundCastRay(const Coord3f& start, const Coord3f& end);
// The terrain surface at the listener's position.
uint64_t MainSoundListenerArea(const Coord3f& position);
