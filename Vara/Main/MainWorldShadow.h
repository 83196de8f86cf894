#pragma once
// The sun's shadow on the device: the shadow module's far window as a
// two-float texture it writes page by page and binds to stage 5, and its
// near shadow map, a depth texture sized by the shadow quality into which
// the module's cameras draw the shadow casters (the props and the
// characters) from the sun, bound to stage 7. The ground reads stage 7
// through the shadow projection of the generated vertex shader.

#include <cstdint>

struct MapHooks;

// Fills the shadow module's slots of the table (and the shader-constant
// and device-caps slots when nothing filled them).
void MainWorldShadowFill(MapHooks* hooks);
// Lets the near shadow map go (the world's end).
void MainWorldShadowRelease();

// What the last near pass did, for tests: the near map's width (0: none),
// the caster renders (one a cascade) and the casters' draws.
struct MainWorldShadowCounts {
    uint32_t nearWidth;
    uint32_t renders;
    uint32_t draws;
};
MainWorldShadowCounts MainWorldShadowLastFrame();
// The texture bound to the near stage last (null: none; the module's white
// texture when no near shadow is drawn). When it turns to or from a texture
// lit wherever it is read (a solid of full red, the module's white), the
// ground cover is told (MainWorldCoverSetShadowLit).
const void* MainWorldShadowNearBound();
