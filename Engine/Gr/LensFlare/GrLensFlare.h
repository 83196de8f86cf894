#pragma once
// Lens flares: the chain of glows a bright light throws across the view
// when the camera looks toward it. Each element sits on the line from the
// light's apparent point toward the view centre, turned and scaled, and may
// play a sprite sheet. The quads are rebuilt from the camera at every draw
// (a dynaset of kind 7, world space, format 0x711: position, colour, this
// frame's and the next frame's cell coordinates, the cross-fade).
//
// Sheet frames are counted from the accumulated time wrapped by each
// element's sheet period, so a flare that has run for days still plays.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrLensFlare;
class GrDynaset;

constexpr uint32_t GR_LENS_FLARE_FVF = 0x711;
// Elements grow as the light leaves the view centre, to 3 times at 90°.
constexpr uint32_t GR_LENS_FLARE_GROW = 0x1;

struct LensFlareElement {
    uint32_t rows = 1, columns = 1;  // 0 counts as 1
    uint32_t firstFrame = 0;
    float fps = 0;
    uint8_t color[4] = {255, 255, 255, 255};  // blue, green, red, alpha
    float position = 0;  // 0 at the light's apparent point, 1 at the view centre
    float offset = 0;    // sideways
    float width = 1, height = 1;  // half sizes; 0 becomes 1
    float rotation = 0;  // turns
    float spin = 0;      // radians per radian of the flare line's turn about the view centre
};

// One reference.
GrLensFlare* GrLensFlareCreate(const LensFlareElement* elements, uint32_t count, uint32_t flags);
GrDynaset* GrLensFlareAsDynaset(GrLensFlare* flare);
void GrLensFlareAddTime(GrLensFlare* flare, float seconds);
void GrLensFlareSetIntensity(GrLensFlare* flare, float intensity);
void GrLensFlareSetLightPosition(GrLensFlare* flare, const Coord3f& position);
// Writes 4 vertices and 6 indices per element for the camera at eye
// looking along the unit direction dir.
void GrLensFlareBuild(GrLensFlare* flare, void* vertices, uint16_t* indices, const Coord3f& eye, const Coord3f& dir);
