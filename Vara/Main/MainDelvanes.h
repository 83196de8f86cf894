#pragma once
// The Delvanes in the play: the gameplay scene's HUD entry (the hub's
// button, the run's status panel), the Delvane dialog, the launcher of an
// entrance's offer, the hub adjuster and the run's score summary, opened by
// the dialog manager; each step of the play tells the scene when the hub,
// the run level, the season or account flag 54 changed, and says so.
// Client thread only.

#include <cstdint>

void MainDelvanesInstall();
void MainDelvanesUninstall();
void MainDelvanesStep();

// What the gameplay scene asks: the map carries the Delvane manager (map
// flag 11), the run level while the season runs (0 otherwise), and whether
// the player stands in the hub.
bool MainDelvanesMap();
int32_t MainDelvanesRunLevel();
bool MainDelvanesInHub();

// The dialog manager's slot of the hub adjuster (dialog 32), the window the
// game server opens in the hub.
uint32_t MainDelvanesHubAdjusterSlot();
