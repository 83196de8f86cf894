#pragma once
// The map's placed lights (lamps and spots) as render lights: the light
// module makes one render light per map light and sets its colour,
// strength, place, reach and cone every frame; each becomes a render light
// in every lit kind's scene (terrain, ground cover, water, props,
// characters), so that each kind's camera gathers it and the draws whose
// materials take lights are lit by it. Light volumes and portals have no
// render object here (nothing draws them), nor do spots their projected or
// shadow textures.

#include <cstdint>

struct MapHooks;

// Fills the light module's render hooks (after MainWorldArtStart: the
// lights join the kinds' scenes).
void MainWorldLocalLightsFill(MapHooks* hooks);

// Once a frame: lets go of the render lights of released map lights once
// no camera can still be fading them out.
void MainWorldLocalLightsAdvance();
// With the world's scenes: lets go of every released map light's render
// lights (the map, and its lights, have gone).
void MainWorldLocalLightsStop();

// The map lights made and not yet released, and how many of them are on.
struct MainWorldLocalLightCounts {
    uint32_t made;
    uint32_t enabled;
};
MainWorldLocalLightCounts MainWorldLocalLightsLive();
