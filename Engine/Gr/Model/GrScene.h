#pragma once
// The render scene's start-up: the model store, and the device's scene
// hooks that the transform stacks and render models answer.

void GrSceneStartup();
