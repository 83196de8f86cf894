#pragma once
// The cinema context through the world view's frame: the camera of a
// playing cinematic, its set-up for the frame's depth range, whether its
// cinematic mode hides the world, and its two passes (0 over the world,
// 1 before the interface), drawn through the view's cinema renderer.

#include <cstdint>

#include "Vara/WorldView/WvCameraLink.h"

bool MainWorldCinemaGetCamera(WvCameraPose* pose);
void MainWorldCinemaSetupCamera(float zNear, float zFar);
bool MainWorldCinemaIsModeActive();
void MainWorldCinemaRender(uint32_t pass);
