#pragma once
// The mixer's effect units: the 16 effect types, their parameters and their
// processing of stereo float blocks at the mixing rate. States are made by
// the audio thread (every buffer an effect needs is allocated then) and run
// on the render path, which neither allocates nor locks.

#include <cstdint>

struct AuDspState;

// Parameters of the system reverb and of SFX_REVERB units.
enum AuReverbParam : unsigned {
    AU_REVERB_DRY_LEVEL,   // mB
    AU_REVERB_ROOM,        // mB
    AU_REVERB_ROOM_HF,     // mB
    AU_REVERB_DECAY_TIME,  // s
    AU_REVERB_DECAY_HF_RATIO,
    AU_REVERB_REFLECTIONS,    // mB
    AU_REVERB_REFLECT_DELAY,  // s
    AU_REVERB_LEVEL,          // mB
    AU_REVERB_DELAY,          // s
    AU_REVERB_DIFFUSION,      // %
    AU_REVERB_DENSITY,        // %
    AU_REVERB_HF_REFERENCE,   // Hz
    AU_REVERB_ROOM_LF,        // mB
    AU_REVERB_LF_REFERENCE,   // Hz
    AU_REVERB_PARAMS,
};

// The parameter count of an effect type and its defaults (params holds at
// least AU_MIX_UNIT_PARAMS values).
int AuDspParamCount(int type);
void AuDspDefaults(int type, float* params);
// A state for the type; null for types without one.
AuDspState* AuDspStateCreate(int type);
void AuDspStateDestroy(AuDspState* state);
// Processes a stereo block; in and out may be the same buffer.
void AuDspProcess(int type, AuDspState* state, const float* params, const float* in, float* out, unsigned frames);
