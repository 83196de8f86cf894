#pragma once
// The world drawn in the client program: a render scene for the world view,
// the map's render hooks over the graphics layer (its cameras, its view and
// projection, the scene render and the terrain's geometry, materials and
// models) and the world view's frame link over the map thunk, so that the
// game renderer updates and draws the loaded map through the world camera
// every frame.
//
// Installed on the client thread once the play has a graphics device and a
// world view; removed after the map has gone (the map's terrain hands its
// render handles back through the hooks while it is destroyed) and before
// the device goes.

#include <cstdint>

class CMap;
struct GrCamera;
class GrScene;

// The colour the world's frame is cleared to before the map draws (a pale
// sky blue): where no terrain is, this is what the player sees.
constexpr uint32_t MAIN_WORLD_CLEAR_COLOUR = 0xFF8CB4DC;

// Makes the scene, gives it to the world view, fills the map's render hooks
// (leaving every other hook as it was) and installs the frame link. Nothing
// when installed already.
void MainWorldRenderInstall();
// Takes the frame link and the hooks back and lets go of the scene.
void MainWorldRenderRemove();
bool MainWorldRenderIsInstalled();
// A newly made map draws into the world's scene: its graphics context and
// cameras. Nothing without an installed render.
void MainWorldRenderAttachMap(CMap* map);
GrScene* MainWorldRenderScene();
// The near plane's distance of the map's last projection (1 before the map
// has drawn): what the world camera keeps clear of walls.
float MainWorldRenderNearPlane();

// The references the map's code holds on what the hooks made: terrain
// geometry, materials and models.
struct MainWorldRenderCounts {
    uint32_t geometries;
    uint32_t materials;
    uint32_t models;
};
MainWorldRenderCounts MainWorldRenderLive();

// Called after the map's scene is drawn, with the camera it was drawn
// through while the frame's view and projection are still set: the play's
// decals are drawn there. Null: nothing more is drawn.
using MainWorldDecalDraw = void (*)(GrCamera* camera);
void MainWorldRenderSetDecalDraw(MainWorldDecalDraw draw);
