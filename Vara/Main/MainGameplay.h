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
// Lets go of the models the game keeps between aims (the area decal), before
// the model runtime stops; they load again when next needed.
void MainGameplayReleaseModels();
// The game is left: the mailbox drops what it held (its listeners leave)
// and the installed game listens again for the next game's mail.
void MainGameplayGameLeft();
// The installed game, or null.
IGameplayGame* MainGameplayGame();

// The game's agent selection: the agent the player selected, 0 for none.
uint64_t MainGameplaySelected();

// Prints which hosted part each slot of the live gameplay scene holds, one
// line per slot ("part <slot>: present" or "part <slot>: left out").
void MainGameplayDumpParts(void (*line)(const char* text));

// The dialog manager's slot of the game menu (dialog 0).
constexpr uint32_t MAIN_GAMEPLAY_MENU_SLOT = 14;
// The dialog manager's slot of the death breakdown (dialog 13).
constexpr uint32_t MAIN_GAMEPLAY_DEATH_BREAKDOWN_SLOT = 32;
// The open slots of the hero dialog and the inventory, which show stand-in
// pages until their panels come.
constexpr uint32_t MAIN_GAMEPLAY_HERO_SLOT = 45;
constexpr uint32_t MAIN_GAMEPLAY_INVENTORY_SLOT = 55;
constexpr uint32_t MAIN_GAMEPLAY_HERO_DIALOG = 30;
constexpr uint32_t MAIN_GAMEPLAY_INVENTORY_DIALOG = 42;
constexpr uint32_t MAIN_GAMEPLAY_MENU_DIALOG = 0;
// The web page the game menu's account button opens (the account support
// page, Services/Url).
constexpr unsigned MAIN_GAMEPLAY_ACCOUNT_URL = 1;
// The loot window and the vendor, opened by the game's loot and vendor
// through the dialog manager; stand-in pages too.
constexpr uint32_t MAIN_GAMEPLAY_LOOT_SLOT = 71;
constexpr uint32_t MAIN_GAMEPLAY_VENDOR_SLOT = 106;
// The pet kennel (dialog 49): the pet menu and the pet bar's kennel button open it.
constexpr uint32_t MAIN_GAMEPLAY_KENNEL_SLOT = 63;
constexpr uint32_t MAIN_GAMEPLAY_LOOT_DIALOG = 55;
constexpr uint32_t MAIN_GAMEPLAY_VENDOR_DIALOG = 85;
// The contacts dialog, which the game server's group-finding offer opens on
// its group-finding page (a stand-in page).
constexpr uint32_t MAIN_GAMEPLAY_CONTACTS_DIALOG = 9;

// The game pad (the frame system's pad codes, Engine/Input/InputPadSdl.h):
// the left stick moves, the right stick turns the camera; A jumps, B
// interacts, X, Y, the shoulders and the right trigger use the skills of
// slots 5 to 9 (as keys 1 to 5 do), Start opens or closes the game menu,
// Back the world map, the direction pad's right and left pick the next and
// the previous target. The gameplay scene's own codes (129 to 146) and the
// game's (150 to 153) are the targets of the scene's button map.
constexpr uint32_t MAIN_GAMEPLAY_PAD_MENU = 150;
constexpr uint32_t MAIN_GAMEPLAY_PAD_JUMP = 151;
constexpr uint32_t MAIN_GAMEPLAY_PAD_NEXT_TARGET = 152;
constexpr uint32_t MAIN_GAMEPLAY_PAD_PREVIOUS_TARGET = 153;

// Players and characters share the scene's id space: a player's id is
// tagged with this bit.
constexpr uint64_t MAIN_GAMEPLAY_PLAYER_TAG = uint64_t{1} << 32;
