#pragma once
// The map the game server's map layers change in Vl2: the map props of the
// loaded map found by id, shown, hidden, faded and animated on their
// models; the props that answer to a tag from the tag context; the layer
// records from the content.

// Installs the map, the content's layers and the layers' frame step; the
// layers' lines go to the sink.
void MainMapLayersStart(void (*line)(const char* text));
// The map is loaded: the waiting layers apply.
void MainMapLayersMapLoaded();
// The map goes (a new map's load begins, or the play leaves the world):
// every group lets go of its props, and layers wait again.
void MainMapLayersReset();
void MainMapLayersStop();

struct CCollideEntity;
// Whether the scene's prop a part step past a map prop's key is a further
// collision part of that prop.
bool MainMapLayerIsPropPart(const CCollideEntity& prop, const CCollideEntity* part);
