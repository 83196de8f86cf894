#pragma once
// The environment's light on the ground: the map's lighting hands over its
// light rig every frame (the sun first, then the sky's other lights), and
// the terrain's material reads the sun's direction and colour and the
// sky's ambient light from device constants by these tokens. Until a rig
// arrives (a map without an environment) the ground has a sun high in the
// south-west and a pale blue sky.

#include <cstdint>

struct MapHooks;

// (x, y, z, 0): the unit direction from the ground toward the sun, in the
// map's frame (z grows downward): the opposite of the direction its
// shadows are cast along.
inline constexpr uint32_t MAIN_LIGHT_SUN_DIRECTION_TOKEN = 0x4C5D0A01;
// (r, g, b, 0): the sun's colour times its intensity.
inline constexpr uint32_t MAIN_LIGHT_SUN_COLOUR_TOKEN = 0x4C5D0A02;
// (r, g, b, 0): the light every side of the ground gets.
inline constexpr uint32_t MAIN_LIGHT_AMBIENT_TOKEN = 0x4C5D0A03;

// Installs the light rig's hooks (chaining any there were) and sets the
// constants to the defaults.
void MainWorldLightFill(MapHooks* hooks);

// What the ground is lit with now (three floats each).
struct MainWorldLightRig {
    float toSun[3];
    float sunColour[3];
    float ambient[3];
};
MainWorldLightRig MainWorldLightCurrent();
