#pragma once
// What the world draws, by object kind: each kind's render models in a
// render scene of its own (the characters in the world view's scene), drawn
// through the map's camera in a fixed order (the sky, then the solid kinds,
// then the ground cover and the water over them, the sky's glare last),
// with the draws and triangles each kind cost in the frame; and the world's
// art files watched until they load, each one that fails logged once with
// its file id (it is drawn with the graphics layer's fallback) and counted
// for the run's end.

#include <cstdint>

struct GrCamera;
class GrMaterial;
class GrScene;
class GrTexture;

enum MainWorldKind : uint32_t {
    MAIN_KIND_TERRAIN,
    MAIN_KIND_GROUND_COVER,
    MAIN_KIND_WATER,
    MAIN_KIND_PROPS,
    MAIN_KIND_CHARACTERS,
    MAIN_KIND_SKY,
    // The casters drawn into the sun's shadow map.
    MAIN_KIND_SHADOWS,
    MAIN_KIND_INTERFACE,
    MAIN_KINDS,
};
// "terrain", "ground cover", ...
const char* MainWorldKindName(MainWorldKind kind);

// Makes the kinds' scenes (the characters' is the given one); their
// removal lets them go. Idempotent.
void MainWorldArtStart(GrScene* characters);
void MainWorldArtStop();
// The scene a kind's models join (null before the start; the interface has none).
GrScene* MainWorldArtScene(MainWorldKind kind);
// The sky's lens flares and their occlusion tests, drawn after every kind
// (their draws count as the sky's).
GrScene* MainWorldArtGlareScene();

// Draws every kind's scene through the camera, its view and projection
// set, and keeps each kind's draws and triangles of this frame; `onSolid`
// (when given) draws after the solid kinds, before the blended ones (the
// decals on the ground, under the ground cover).
void MainWorldArtDraw(GrCamera* camera, void (*onSolid)(GrCamera* camera) = nullptr);
// The sky lies as far as the terrain is drawn, which may be past the
// camera's far plane: `project(true)` sets a projection that reaches it,
// `project(false)` the world's again; the sky and its glare draw through
// the first (null: through the world's).
void MainWorldArtSetSkyProjection(void (*project)(bool sky));

struct MainKindCounts {
    uint32_t draws;
    uint32_t triangles;
};
// Draws the shadow casters (the props and the characters) through the
// camera, its transforms captured, with the render flags; the draws and
// triangles count as the shadows' of the next frame drawn (the pass runs
// in the map's update, before the kinds draw). The draws made.
uint32_t MainWorldArtDrawShadowCasters(GrCamera* camera, uint32_t flags);
// A kind's counts in the last frame the world drew; the interface's are
// the rest of that frame's (MainWorldArtEndFrame).
MainKindCounts MainWorldArtLastFrame(MainWorldKind kind);
// At the end of a frame, with the device's totals for it: the interface's
// share is what the world did not draw; the frame joins the run's sums.
void MainWorldArtEndFrame(uint32_t frameDraws, uint32_t frameTriangles);
// The average per frame over the frames ended so far.
MainKindCounts MainWorldArtAverage(MainWorldKind kind);
// "Vl2: per frame: terrain D draws, T triangles; ground cover ...".
void MainWorldArtSummary(char* out, unsigned size);

// Files the world loads, watched until they are ready or fail: the name is
// the file's (a file id's path; copied).
void MainWorldArtWatchTexture(GrTexture* texture, const char16_t* fileName);
void MainWorldArtWatchMaterial(GrMaterial* material, const char16_t* fileName);
// A file that failed another way (a model, a sized image): logged once and counted.
void MainWorldArtFileFailed(const char16_t* fileName, const char* why);
// Checks the watched files (each frame).
void MainWorldArtPoll();
// The distinct files that failed to load so far.
uint32_t MainWorldArtFailedFiles();
// The watched files still loading.
uint32_t MainWorldArtPendingFiles();
// Where the failure lines go (the play's terminal); null: the product log only.
void MainWorldArtSetLine(void (*line)(const char* text));
