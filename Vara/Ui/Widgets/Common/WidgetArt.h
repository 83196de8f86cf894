#pragma once
// How the shared widgets put art on screen: one quad of textures named by
// file name (archive ids or loose files) through the interface's material
// cache, recorded with the frame's pieces (CtlArt.h) so tools and tests can
// name what a widget shows.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/FrameContent.h"

namespace Ui {

// Adds the quad with the material of the named textures (count 1 or 2) and
// the shader; a null or empty first name adds a plain quad of the params'
// colour instead.
void WidgetArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t shader, const char16_t* const* names,
                      uint32_t count);
// A plain quad of one colour over the rectangle.
void WidgetArtAddSolid(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color);

}  // namespace Ui
