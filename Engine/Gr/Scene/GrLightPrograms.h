#pragma once
// The light accumulator's material files: one per pass material (point,
// portal, sun, spot, volume, combined shadow) for a depth texture that
// samples as (d, d, d, d), the same six for a RAWZ depth texture, and the
// pickup that copies a spot's static shadow texture into its shadow map:
// thirteen TMAT images, written at start-up from the shaders assembled at
// build time. Each file has one effect per render state its pass can ask
// for; the effect picks the vertex shader that places the pass's shape
// (full-screen triangle, unit quad, sphere, cone or box) and the pixel
// shader, and blends additively (a point light without positive colour
// darkens instead).

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint32_t GR_LIGHT_PROGRAMS = 13;
// The image of a material (GR_LIGHT_ACCUM_POINT .. GR_LIGHT_ACCUM_PICKUP);
// rawz chooses the pass set that decodes a RAWZ depth texture (the pickup
// has one file).
uint32_t GrLightProgramIndex(uint32_t material, bool rawz);
const TArray<uint8_t>& GrLightProgramImage(uint32_t program);
// The number of textures a program's material takes.
uint32_t GrLightProgramTextureCount(uint32_t program);

// Writes the images; the teardown frees them.
void GrLightProgramsStartup();
