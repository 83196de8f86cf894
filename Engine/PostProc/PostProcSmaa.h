#pragma once
// The lookup tables of subpixel morphological anti-aliasing, computed the
// way the method's published generators compute them: the area texture
// (for every edge pattern and pair of distances, the area a pixel's
// neighbour covers on each side of the reconstructed line, orthogonal
// patterns at seven subsample offsets and diagonal ones at five) and the
// search texture (how far the last step of an edge search must go back,
// for every bilinear fetch of two rows of edges). Pure; any thread.

#include <cstdint>

constexpr uint32_t SMAA_AREA_WIDTH = 160;
constexpr uint32_t SMAA_AREA_HEIGHT = 560;
constexpr uint32_t SMAA_SEARCH_WIDTH = 66;
constexpr uint32_t SMAA_SEARCH_HEIGHT = 33;

// Area-texture tiles: 5 x 5 orthogonal patterns of 16 x 16 texels on the
// left, 4 x 4 diagonal ones of 20 x 20 on the right, one row of tiles per
// subsample offset.
constexpr uint32_t SMAA_AREA_SIZE_ORTHO = 16;
constexpr uint32_t SMAA_AREA_SIZE_DIAG = 20;
constexpr uint32_t SMAA_AREA_OFFSETS_ORTHO = 7;
constexpr uint32_t SMAA_AREA_OFFSETS_DIAG = 5;

// The two areas (covered below and above the line) of an orthogonal
// pattern 0-15 at the distances to its left and right ends (texels) and a
// subsample offset.
void SmaaAreaOrtho(uint32_t pattern, float left, float right, float offset, float out[2]);
// The same for a diagonal pattern 0-15 with an offset pair.
void SmaaAreaDiag(uint32_t pattern, float left, float right, const float offset[2], float out[2]);

// 160 x 560 texels of two bytes (the areas times 255, rounded): the
// texture's "AL 88" bits, row by row.
void SmaaBuildAreaTexture(uint8_t out[SMAA_AREA_WIDTH * SMAA_AREA_HEIGHT * 2]);
// 66 x 33 bytes: the left searches' deltas in columns 0-32, the right
// ones' in 33-65, each 0, 1 or 2 steps times 127.
void SmaaBuildSearchTexture(uint8_t out[SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT]);
