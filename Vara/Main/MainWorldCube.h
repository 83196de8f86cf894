#pragma once
// The map's reflection cube on the device: the cube-map module's textures
// (a solid colour, the probes' blend written face by face) as the graphics
// layer's cube textures, and its binding to texture stage 1, which the
// materials that reflect the sky read as a global sampler (the river's).

struct MapHooks;

// Fills the cube-map module's slots of the table.
void MainWorldCubeFill(MapHooks* hooks);
// The texture the module last bound to stage 1 (null: none), for tests.
const void* MainWorldCubeBound();
