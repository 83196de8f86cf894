#pragma once
// The environment's light on the ground: the map's lighting hands over its
// light rig every frame (the sun first, then the sky's other lights), and
// the terrain's material reads the sun's direction and colour and the
// sky's ambient light from device constants by these tokens. Until a rig
// arrives (a map without an environment) the ground has a sun high in the
// south-west and a pale blue sky.

#include <cstdint>

#include "Vara/Composite/CpsLight.h"

struct MapHooks;

// The constants' tokens (CpsLight.h).
inline constexpr uint32_t MAIN_LIGHT_SUN_DIRECTION_TOKEN = CPS_LIGHT_SUN_DIRECTION_TOKEN;
inline constexpr uint32_t MAIN_LIGHT_SUN_COLOUR_TOKEN = CPS_LIGHT_SUN_COLOUR_TOKEN;
inline constexpr uint32_t MAIN_LIGHT_AMBIENT_TOKEN = CPS_LIGHT_AMBIENT_TOKEN;

// Installs the light rig's hooks (chaining any there were) and sets the
// constants to the defaults.
void MainWorldLightFill(MapHooks* hooks);

// What the ground is lit with now (three floats each).
using MainWorldLightRig = CpsLightRig;
MainWorldLightRig MainWorldLightCurrent();

// The light the world's art was baked in (the props' and characters'
// vertex colours, the water's and the ground cover's colours): the
// ground's default, a high south-western sun and a pale blue sky. What the
// rig gives now over what this gave is how much brighter or darker the
// baked colours are drawn.
inline constexpr MainWorldLightRig MAIN_WORLD_LIGHT_BAKED = CPS_LIGHT_BAKED;

// That ratio for a surface facing `normal` (a unit vector, map frame), per
// channel, at most MAIN_WORLD_LIGHT_MAX_RATIO: what the props' and
// characters' pixels take their baked colours times.
inline constexpr float MAIN_WORLD_LIGHT_MAX_RATIO = 2.0f;
void MainWorldLightRatio(const float normal[3], float ratio[3]);

// (r, g, b, 0): that ratio on a surface facing up, the scale the baked
// colours take in the environment's light (1 while the rig is the
// default, about an eighth at night).
inline constexpr uint32_t MAIN_LIGHT_ART_SCALE_TOKEN = CPS_LIGHT_ART_SCALE_TOKEN;

// Sets the constants to the baked light, for scenes outside the world (the
// character screens' stage) whose art is drawn as it was made; the world's
// rig takes them back with the next lights its environment hands over.
void MainWorldLightUseBaked();
