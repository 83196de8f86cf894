#pragma once
// The kennel's pages, over the Ranger the game server announces (the game
// peer's Ranger of tests/Peers/VaraGameProfessions.h, controlled) with Rex
// (a wolf, out beside it) and Fang (a drake) in its two land slots and Moss
// (a shark) locked, and the kennel's companions as the generated content
// has them (their portraits, species and descriptions): the kennel dialog
// with Rex's details; a water slot's companion grid (the drake and the
// locked shark, the slot's own empty tile); the pet rename dialog for
// Rex's slot; the notice of Moss unlocked. vl2-ui-dump --kennel prints
// each state; the interface's GL goldens draw them.

#include <cstdint>
#include <string>

#include "Vara/Char/Cli/CharCliCharacter.h"

enum UiKennelState : uint32_t {
    UI_KENNEL_DIALOG,
    UI_KENNEL_GRID,
    UI_KENNEL_RENAME,
    UI_KENNEL_UNLOCKED,
    UI_KENNEL_STATES,
};

struct UiKennelScene {
    UiKennelState state = UI_KENNEL_STATES;
    uint32_t dialog = 0;  // the state's dialog frame
};

const char* UiKennelStateName(UiKennelState state);
const char* UiKennelStateCaption(UiKennelState state);

// The Ranger's and its pets' agents (the agent layer makes them first:
// UiKennelSceneAgents), and the game server's messages that announce them
// and fill the kennel.
void UiKennelSceneAgents();
uint32_t UiKennelSceneHeroAgent();
std::string UiKennelSceneMessages();
// The server's unlock of Moss (249).
std::string UiKennelSceneUnlock();
// The kennel's companions and their texts, installed for the kennel (and
// taken away again).
void UiKennelSceneInstallContent(bool on);
struct UiKennelText {
    uint32_t id;
    const char16_t* text;
};
const UiKennelText* UiKennelSceneTexts(unsigned* count);

// Opens the state's dialog under the root, centred on a page of the size.
UiKennelScene UiKennelSceneBuild(UiKennelState state, CharClient::CCharacter* hero, Coord2f size);
void UiKennelSceneDestroy(UiKennelScene* scene);
