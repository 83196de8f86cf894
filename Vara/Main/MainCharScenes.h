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

// Installs the hosts (and starts the model runtime for the characters'
// models, unless it runs already or no job manager runs for it);
// MainCharScenesStop takes them away again (nothing when not started).
void MainCharScenesStart();
void MainCharScenesStop();
// Whether the character-select screen shows its staged character: none is
// loading, and a loaded one has taken its place.
bool MainCharScenesSelectStaged();
// The frame's preparation: the model runtime advances by the frame's
// seconds while the world does not drive it.
void MainCharScenesPrepareModels(float seconds);
// The file the character-select background sequence loads from in place of
// the archive's (null or empty: the archive's again), until the stop.
void MainCharScenesSetSelectSequenceFile(const char16_t* path);

// The headless choice, made once the character-select screen is drawn:
// the character the parameter table's "defaultcharname" names, else the
// first, selected in the scene's list and played by its Play button as a
// click would. Each outcome is a line: the choice, a name the account does
// not hold, or an empty account (which ends the client). False when no
// character was played.
//
// With VL_RUN_CREATE=NAME the run makes a character first: the first time
// the screen is played from, its Create button is pressed instead; from the
// character-create scene's first frame on, each step is chosen on and its
// Next pressed (MainPlayCreate.h), and the last one sends the creation
// named NAME ("0" asks for none, as an empty NAME); once the account's refreshed
// list holds NAME the creation's game is left, and the character-select
// screen that follows plays NAME.
bool MainCharScenesPlayChosen(void (*line)(const char* text));
// The character-create scene's first frame (the scene's frame).
void MainCharScenesCreateDrawn(uint32_t scene, void (*line)(const char* text));
// Each frame's end: the walk through the steps goes on, and a sent
// creation waits for the account's list.
void MainCharScenesAdvance(void (*line)(const char* text));
