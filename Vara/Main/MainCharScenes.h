#pragma once
// The character scenes in the client program: the character-select scene
// lists the login server's characters for the account and plays, deletes
// and creates through the view; the character-create scene sends its
// creation to the game server through the mission client. Both screens
// light the model renderer for the day and drive their cinema sequences
// (the select screen's background, the creation set's base and profession
// sequences) by commands and variables; the select sequence's actor query
// reaches the scene.
//
// Client context thread only, while the interface runs.

#include <cstdint>

#include "Vara/Main/MainCreateStages.h"

// Installs the hosts (and starts the model runtime for the characters'
// models, unless it runs already or no job manager runs for it);
// MainCharScenesStop takes them away again (nothing when not started).
// What the player does on the screens is a line.
void MainCharScenesStart(void (*line)(const char* text));
void MainCharScenesStop();
// The frame's preparation: the model runtime advances by the frame's
// seconds while the world does not drive it.
void MainCharScenesPrepareModels(float seconds);
// The file the character-select background sequence loads from in place of
// the archive's (null or empty: the archive's again), until the stop.
void MainCharScenesSetSelectSequenceFile(const char16_t* path);
// Whether the character-select background sequence is done loading: it
// plays, it failed or ended, or there is none.
bool MainCharScenesSelectSequenceLoaded();

// Each frame's end: a sent creation waits for the account's list to hold
// the new character, then the creation's game is left and character select
// comes back with it; the select screen's background sequence is a line
// once it plays.
void MainCharScenesAdvance(void (*line)(const char* text));
