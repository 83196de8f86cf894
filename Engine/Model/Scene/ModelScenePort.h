#pragma once
// The model runtime over the render scene: the adapter behind the model
// files' render port (textures, materials and geosets of the graphics
// library) and the model runtime's scene port (render models, their
// scenes, transforms, looks and compute objects). Handles the model runtime
// sees are the graphics objects themselves: a ModelTexture is a GrTexture,
// a ModelMaterial a GrMaterial, a ModelGeoset the geometry's id object and
// a GrModel the render model. It sits above both the model runtime and the
// render scene, which know nothing of each other.

class IModelRenderPort;
class IModelScenePort;

// The process's adapters.
IModelRenderPort* ModelSceneRenderPort();
IModelScenePort* ModelSceneScenePort();
// Hands both adapters to the model runtime, and takes them back. Install
// before the model file manager is created.
void ModelSceneInstall();
void ModelSceneUninstall();
// The client's start-up entry: installs the adapters and registers their
// withdrawal at exit.
void ModelSceneStartup();
