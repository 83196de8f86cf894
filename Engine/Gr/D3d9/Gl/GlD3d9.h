#pragma once
// The OpenGL back end's Direct3D 9 object: the null device's front end
// (validation, state, host shadows, call log) with a GL rasteriser per
// device. D3d9GlStartup registers it with the factory as "gl".

#include <cstdint>

class IDirect3D9;

// A new GL Direct3D object with one reference, or null for another SDK version.
IDirect3D9* D3d9GlCreate(uint32_t sdkVersion);
// Registers the creator with the factory (D3D9_BACKEND_GL).
void D3d9GlStartup();
// Whether devices made from now on use ARB_clip_control where the driver
// has it (the default); without, they take the path of drivers that lack it
// (a y-flip and depth remap in the vertex epilogues). For tests.
void GlRasterUseClipControl(bool use);

// The shader programs the GL devices made, process-wide (a device does it
// at the first draw of each pair of shaders, and for its built-in overlay),
// and the performance-counter ticks that took: how many were compiled and
// linked from their texts, how many were made from a stored binary, and
// how many stored binaries the driver refused (those were then linked).
struct GlProgramStats {
    uint64_t programs;
    int64_t ticks;
    uint64_t linked;
    uint64_t fromBinaries;
    uint64_t refusedBinaries;
};
GlProgramStats GlRasterGetProgramStats();
