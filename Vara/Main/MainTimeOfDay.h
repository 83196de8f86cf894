#pragma once
// The world clock in the play. The time-of-day context (Vara/World/TimeOfDay)
// reaches the world through this: the view's state, the map's environment
// (its daylight, MapThunkSetEnvironmentTime) and the flags of the map's
// definition in the game content. The clock runs with the map's collision
// scene, one 40 ms step at a time; a map without one runs it by the
// frame's agent ticks (MainTimeOfDayStep). A map that is in gets the
// clock's daylight at once and may freeze it (MainTimeOfDayMapLoaded).
// Everything here runs on the client thread.

#include <cstdint>

class CCollideScene;

// Installed with the play, before the view starts; removed once it stops.
void MainTimeOfDayInstall();
void MainTimeOfDayRemove();

// The map is in: the clock freezes on maps whose definition says so, its
// daylight reaches the new environment, and the clock steps with the map's
// collision scene (none: the caller steps it).
void MainTimeOfDayMapLoaded(uint32_t mapId, CCollideScene* scene);
// The map's collision scene is about to go.
void MainTimeOfDayMapLeft();
// Frames without a collision scene run the clock by their milliseconds.
void MainTimeOfDayStep(uint32_t elapsedMs);

// The daylight last handed to the map's environment (1 before any).
float MainTimeOfDayLastDaylight();
