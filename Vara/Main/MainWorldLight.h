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

// Installs the light rig's hooks (chaining any there were) and sets the
// constants to the defaults.
void MainWorldLightFill(MapHooks* hooks);

// What the ground is lit with now.
CpsLightRig MainWorldLightCurrent();

// What the rig gives now over the baked light (CPS_LIGHT_BAKED, the
// ground's default) is how much brighter or darker the baked colours are
// drawn. That ratio for a surface facing `normal` (a unit vector, map frame), per
// channel, at most MAIN_WORLD_LIGHT_MAX_RATIO: what the props' and
// characters' pixels take their baked colours times.
inline constexpr float MAIN_WORLD_LIGHT_MAX_RATIO = 2.0f;
void MainWorldLightRatio(const float normal[3], float ratio[3]);

// The art scale it publishes (CPS_LIGHT_ART_SCALE_TOKEN) is that ratio on
// a surface facing up: 1 while the rig is the default, about an eighth at
// night. Scenes outside the world publish the baked light
// (CpsLightUseBaked); the world's rig takes the constants back with the
// next lights its environment hands over.
