#pragma once
// The interface in the client program: the frame layer on the play's
// graphics device and the game's UI root over it. It starts once the
// device exists and stops before the device goes; every frame the frame
// layer updates in the view's frame-update step and draws into the device
// after the world, in the view's frame render. The UI root follows the
// view: the scene of the current view is its child 10.
//
// The first frame that a new scene has been placed and drawn in is the
// scene's first frame: the program hears of it (the character select waits
// for its screen to be there), and with VL_RUN_DUMP=1 the scene's frame
// tree and that frame's draw list are printed.

#include <cstdint>

class CGrDevice;
namespace View {
struct ViewStepArgs;
}

// The UI context's part of the launch (its preference listener), beside
// the view's.
void MainUiContextStart();
void MainUiContextStop();

// Starts the frame layer on the device, whose client area is its back
// buffer's (MainFramesBackBufferSize), and the interface over it; false
// (and nothing started) without a device. `sceneDrawn` hears each scene's
// first frame.
bool MainUiStart(CGrDevice* device, void (*sceneDrawn)(uint32_t scene));
// Stops the interface and the frame layer; nothing when not started.
void MainUiStop();
bool MainUiIsRunning();
// The player enters and leaves the game world (the gameplay view): the
// interface's services hear that play starts and ends.
void MainUiPlayChanged(bool playing);

// The view's entries: the frame layer's update (seconds, unscaled seconds,
// real seconds), the interface's advance, and the draw into the device.
void MainUiFrameUpdate(void* self, const View::ViewStepArgs& args);
void MainUiAdvance(void* self, const View::ViewStepArgs& args);
void MainUiFrameRender();

// The scene of the current view once it is on the screen as the player
// sees it: drawn for two frames with none of its texts on their way (or for
// a second of frames, whatever its texts do); 0 before and without one.
uint32_t MainUiSettledScene();
// Whether the current scene's last frames were drawn with none of its texts
// or art on their way (as MainUiSettledScene asks, without its second of
// frames).
bool MainUiSceneQuiet();
// The frames the current scene has been drawn in.
uint32_t MainUiSceneFrames();

// Whether VL_RUN_DUMP asks for the scene dumps.
// The scene the interface shows (0 when none, or before the start).
uint32_t MainUiCurrentScene();
bool MainUiDumpWanted();
// The scene's frame tree and the last render's draw list, as lines.
void MainUiDumpScene(uint32_t scene, void (*line)(const char* text));
