#pragma once
// The floater drawing operations every world-anchored widget of the HUD
// uses to put a piece of art or a meter's fill into its frame, and the
// marker bang over an agent that carries a marker.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

namespace Ui::AgentStatus {

// The plain shader of the interface's material cache.
constexpr uint32_t AS_ART_KIND = 2;

// One quad of an art file: the texture rectangle is normalised (0 to 1, v
// down). The floaters' depth order comes from the floater manager; the
// quads themselves are drawn flat.
void AsDrawArt(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
               uint32_t fileId, Coord2f dims);
void AsDrawArtWhole(uint32_t frameId, uint32_t layer, const Rect2f& model, uint32_t color, uint32_t fileId,
                    Coord2f dims);
// A meter's fill: the art's left part up to the fraction (0 to 1) over the
// same part of the model rectangle. Nothing for a fraction of 0 or less.
void AsDrawMeterFill(uint32_t frameId, uint32_t layer, const Rect2f& model, const Rect2f& texture, uint32_t color,
                     uint32_t fileId, Coord2f dims, float fraction);

// The content rectangle of an artwork (texels of dims) mapped into the
// frame rectangle, with the normalised texture rectangle it covers.
Rect2f AsArtModelRect(const Rect2f& frame, const Rect2f& content, Coord2f dims, Rect2f* texture);

}  // namespace Ui::AgentStatus
