#pragma once
// Ready-to-draw resources made from a few numbers: small solid-colour
// textures, which the device uses for its default white texture and the
// materials for a texture they were not given. Solid white and solid zero
// are made once and shared until the device lets the caches go.

#include <cstdint>

class GrTexture;

// A 4 x 4 texture of one colour, one block: transparent DXT1 for alpha 0,
// solid DXT1 for alpha 255, otherwise DXT5 with a solid alpha half. One
// reference for the caller.
GrTexture* GrBuildColorTexture(uint32_t argb, uint32_t textureFlags, int category, uint8_t tag);
// The same with texture flags 0, the texture category and tag 1.
GrTexture* GrBuildColorTextureDefault(uint32_t argb);
// The one block of such a texture and its format; the block's size in
// bytes (8 or 16).
unsigned GrBuildColorBlock(uint32_t argb, uint8_t block[16], uint32_t* format);
// Drops the cached white and zero textures (the device's close calls it).
void GrBuildReleaseCache();
