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
void MainGameplayInstall();
void MainGameplayUninstall();
// The installed game, or null.
IGameplayGame* MainGameplayGame();

// The game's agent selection: the agent the player selected, 0 for none.
uint64_t MainGameplaySelected();

// Prints which hosted part each slot of the live gameplay scene holds, one
// line per slot ("part <slot>: present" or "part <slot>: left out").
void MainGameplayDumpParts(void (*line)(const char* text));

// The ground skill that stands in for the skill definitions no content of
// this build has: an area of radius 120 within 1200, in the skill bar's
// slot 7 (the third weapon slot, key 3) while the bar holds no skill there.
constexpr uint64_t MAIN_GAMEPLAY_GROUND_SKILL = 0x5343524950540001;
constexpr uint32_t MAIN_GAMEPLAY_GROUND_SLOT = 7;
// The dialog manager's slot of the game menu (dialog 0).
constexpr uint32_t MAIN_GAMEPLAY_MENU_SLOT = 14;

// Players and characters share the scene's id space: a player's id is
// tagged with this bit.
constexpr uint64_t MAIN_GAMEPLAY_PLAYER_TAG = uint64_t{1} << 32;
