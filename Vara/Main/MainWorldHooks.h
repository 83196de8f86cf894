#pragma once
// The map's render hooks of the world's other object kinds over the
// graphics layer, each kind's models in its scene (MainWorldArt.h): the
// sky's textures, materials and models, the water's and the rivers', the
// ground cover's instanced cards, and the props' models from their files.

struct MapHooks;
class IModel;

// Fills the kinds' slots of the table (the others as they are).
void MainWorldHooksFill(MapHooks* hooks);
// The count of the kinds' models still made (for the removal's check).
unsigned MainWorldHooksLiveModels();
// Lets go of what the hooks lend the map's modules (after the map has gone,
// before the graphics layer stops).
void MainWorldHooksRelease();
// Whether the ground cover's fading batches send only the cards their fade
// can show from the map's camera (on at start); off, every card is sent, as
// the shader alone fades them (for measurements and tests).
void MainWorldCoverSetCulling(bool on);
// Whether the near shadow stage holds a texture lit wherever it is read
// (the shadow hooks tell it as they bind the stage). While it does, the
// cards' pixel shader leaves out the shadow read and takes the lit value
// in its place: the same pixels, one texture read fewer.
void MainWorldCoverSetShadowLit(bool lit);
// Whether the cards leave out the read while the stage is lit (on at
// start); off, they always read it (for measurements and tests).
void MainWorldCoverSetShadowSkip(bool on);
// Whether the cards' shader reads the near shadow map now.
bool MainWorldCoverReadsShadow();
// A prop's model handle (what PrProp::GetModel holds): its model instance
// `copy` (one per copy of an instance prop), null past the last or for a
// handle of another kind.
IModel* MainWorldPropModel(void* handle, unsigned copy);
