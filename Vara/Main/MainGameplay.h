#pragma once
// The gameplay scene on the client's contexts: the scene's game answers from
// the character context (the controlled character and player, their life)
// and the world's map query, and hears the contexts' notifications for the
// scene and its parts (the input bindings' actions among them); the downed-state part watches characters through the
// same contexts. A context that is not there answers as the scene's neutral
// game does. Client context thread only.

#include <cstdint>

class IGameplayGame;

// Installs the game for the gameplay scene and its hosted parts, once the
// character context exists; again is harmless. Uninstall takes both back.
// With VL_RUN_GAMEPLAY_SCRIPT=1 the game also plays the scripted input of
// a run once gameplay begins (MainGameplayScriptStep), printing its lines.
void MainGameplayInstall();
void MainGameplayUninstall();
// The installed game, or null.
IGameplayGame* MainGameplayGame();

// The game's agent selection: the agent the player selected, 0 for none.
uint64_t MainGameplaySelected();

// Prints which hosted part each slot of the live gameplay scene holds, one
// line per slot ("part <slot>: present" or "part <slot>: left out").
void MainGameplayDumpParts(void (*line)(const char* text));

// The run's scripted input, one gameplay frame at a time; true once the
// script has played to its end (or there is none).
bool MainGameplayScriptStep();

// The skill definition the run's script aims: a ground-targeted skill, since
// no skill definitions reach the client yet.
constexpr uint64_t MAIN_GAMEPLAY_SCRIPT_SKILL = 0x5343524950540001;

// Players and characters share the scene's id space: a player's id is
// tagged with this bit.
constexpr uint64_t MAIN_GAMEPLAY_PLAYER_TAG = uint64_t{1} << 32;
