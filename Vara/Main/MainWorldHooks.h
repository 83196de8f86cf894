#pragma once
// The map's render hooks of the world's other object kinds over the
// graphics layer, each kind's models in its scene (MainWorldArt.h): the
// sky's textures, materials and models, the water's and the rivers', the
// ground cover's instanced cards, and the props' models from their files.

struct Coord3f;
struct MapHooks;
class IModel;

// Fills the kinds' slots of the table (the others as they are).
void MainWorldHooksFill(MapHooks* hooks);
// The count of the kinds' models still made (for the removal's check).
unsigned MainWorldHooksLiveModels();
// Lets go of what the hooks lend the map's modules (after the map has gone,
// before the graphics layer stops).
void MainWorldHooksRelease();
// The ground cover's batches take the level of detail of their distance
// from the camera at `eye` (in the scene's frame; the map's x and y).
void MainWorldHooksCoverView(const Coord3f& eye);
// The level of detail for a cell of ground cover `distance` away that has
// level `now` (0: every card; a cell steps back a little inside a level's
// distance), and the first level that leaves card `card` of a batch out
// (levels deeper than the last: none does).
unsigned MainCoverLevel(float distance, unsigned now);
unsigned MainCoverCardDepth(unsigned card);
// A prop's model handle (what PrProp::GetModel holds): its model instance
// `copy` (one per copy of an instance prop), null past the last or for a
// handle of another kind.
IModel* MainWorldPropModel(void* handle, unsigned copy);
