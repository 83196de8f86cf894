#pragma once
// The model effects over the render scene and the render extras: the
// adapter behind the model module's effect port. Scene lights and winds are
// the scene's point lights and winds; soft bodies, cloth, particle clouds,
// streaks, lightning systems and obstacle shapes are the render extras'
// objects, made from the model file's records; morphing geosets are locked
// through the graphics library. It sits above both the model module and the
// render extras, which know nothing of each other.

class IModelEffectPort;

// The process's adapter.
IModelEffectPort* ModelFxPort();
// Hands the adapter to the model module, and takes it back.
void ModelFxInstall();
void ModelFxUninstall();
// The program's start-up entry: installs it, and takes it back at exit.
void ModelFxStartup();
