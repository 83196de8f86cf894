#pragma once
// A generated test card for checking codecs by eye and by number: four
// quadrants of ARGB 8888 pixels (colour gradients; noise; an alpha ramp over
// a colour wheel; a field of unit normals packed as x, y, z bytes).
// Deterministic: the same size always gives the same pixels.

#include <cstdint>

// Fills width * height pixels, rows packed.
void ImgMakeTestCard(uint32_t* pixels, uint32_t width, uint32_t height);
