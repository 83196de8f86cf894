#pragma once
// The light the characters and the world's art are shaded by: their
// materials read the sun's direction and colour and the sky's ambient
// light from device constants by these tokens. The world's environment
// hands over its rig every frame (MainWorldLight.h); scenes outside the
// world (the character screens, the appearance editor's dolls drawn
// without a world) publish the light the art was baked in.

#include <cstdint>

// (x, y, z, 0): the unit direction from the ground toward the sun, in the
// map's frame (z grows downward): the opposite of the direction its
// shadows are cast along.
inline constexpr uint32_t CPS_LIGHT_SUN_DIRECTION_TOKEN = 0x4C5D0A01;
// (r, g, b, 0): the sun's colour times its intensity.
inline constexpr uint32_t CPS_LIGHT_SUN_COLOUR_TOKEN = 0x4C5D0A02;
// (r, g, b, 0): the light every side of the ground gets.
inline constexpr uint32_t CPS_LIGHT_AMBIENT_TOKEN = 0x4C5D0A03;
// (r, g, b, 0): the scale the baked colours take in the light now (1 in
// the baked light).
inline constexpr uint32_t CPS_LIGHT_ART_SCALE_TOKEN = 0x4C5D0A04;

// A light rig (three floats each).
struct CpsLightRig {
    float toSun[3];
    float sunColour[3];
    float ambient[3];
};

// The light the art was baked in (the props' and characters' vertex
// colours, the water's and the ground cover's colours): a high
// south-western sun and a pale blue sky.
inline constexpr CpsLightRig CPS_LIGHT_BAKED = {
    {0.4506f, -0.3505f, -0.8211f}, {0.62f, 0.58f, 0.50f}, {0.40f, 0.44f, 0.50f}};

// Sets the constants to the rig, the baked colours scaled by artScale
// (r, g, b). Nothing without a device.
void CpsLightPublish(const CpsLightRig& rig, const float artScale[3]);
// Sets the constants to the baked light, the art drawn as it was made.
void CpsLightUseBaked();
// The rig and art scale published last (the baked light, unscaled, before
// any), for a scene of its own lit differently to put back.
void CpsLightGetPublished(CpsLightRig* rig, float artScale[3]);
