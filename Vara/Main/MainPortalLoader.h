#pragma once
// The program's map portal loader: the engine's portal manager, made when
// the view starts its contexts and gone at its shutdown, over a description
// of the content's maps (map definitions, content type 30: a map's GUID by
// its id, and its portal manifest, "Map" followed by the definition's
// manifest name). Each map load has it read that map's portal manifest;
// once a frame it follows the controlled character; when made it sets the
// default river art. The generated content names no manifests, so there it
// reads none.
//
// Client context thread only.

#include <cstdint>

#include "Vara/View/ViewSlots.h"

// The view's lifecycle of its map-portal context and its advance step.
void MainPortalLoaderLife(void* self, View::ViewLifecycle op);
void MainPortalLoaderStep(void* self, const View::ViewStepArgs& args);
// The map of the id is loaded: its portal manifest is read.
void MainPortalLoaderMapLoaded(uint32_t mapId);
// Whether the manager exists and what the last map load asked it for (its
// map id, 0 before any).
bool MainPortalLoaderRunning();
uint32_t MainPortalLoaderMapId();
