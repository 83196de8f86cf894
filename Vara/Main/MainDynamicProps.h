#pragma once
// The world the game server's dynamic props enter in Vl2: a keyframed
// collider from the model's collision on the map's collision scene, the
// model in the world's prop scene, its highlight render flag; the props
// near a point are the colliders of the scene's box search that are props.

// Installs the world and the props' frame step; the props' lines go to the sink.
void MainDynamicPropsStart(void (*line)(const char* text));
// The map is loaded: the waiting props enter it.
void MainDynamicPropsMapLoaded();
// The play leaves the world: every prop goes.
void MainDynamicPropsReset();
void MainDynamicPropsStop();
