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

// Players and characters share the scene's id space: a player's id is
// tagged with this bit.
constexpr uint64_t MAIN_GAMEPLAY_PLAYER_TAG = uint64_t{1} << 32;
