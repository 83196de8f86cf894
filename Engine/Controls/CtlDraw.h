#pragma once
// Flat colour quads, the drawing of the controls' default looks.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class GrMaterial;

constexpr uint32_t CTL_SOLID_MATERIAL_FLAGS = 0x2F000;

// A material of one colour (0xAARRGGBB); one reference for the caller,
// null when the device cannot make its texture.
GrMaterial* CtlMaterialCreateSolid(uint32_t color);
// A quad of one colour over the rectangle with the whole texture; the
// material's reference is dropped once the quad holds it.
void CtlAddSolidQuad(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer);
