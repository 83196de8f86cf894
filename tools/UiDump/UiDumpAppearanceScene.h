#pragma once
// The appearance pages, over the hero the game server announces (the game
// peer's Guardian of tests/Peers/VaraGameProfessions.h, controlled) whose
// look the server then changes (149) to a male Grovak with hair style 5:
// the appearance-change dialog with the editor at each top-level group
// (Body with its sliders, Head with its face dolls and skin colours, Hair
// with its styles and colours); the editor in dye mode, as creation hosts
// it, with the outfit's garments and their channel grids; the hair dolls
// scrolled half a column; the paper doll alone, full length and close up;
// the random-appearance dialog (opened by kind: the tool's bags hold no
// ticket it can count); the name-change dialog with a name the
// server said is free. The editor's configuration, dye targets and palette
// are the scene's own (a plain set of three groups). vl2-ui-dump
// --appearance prints each state; the interface's GL goldens draw them.

#include <cstdint>
#include <string>

#include "Vara/Char/Cli/CharCliCharacter.h"

enum UiAppearanceState : uint32_t {
    UI_APPEARANCE_EDITOR_BODY,
    UI_APPEARANCE_EDITOR_HEAD,
    UI_APPEARANCE_EDITOR_HAIR,
    UI_APPEARANCE_EDITOR_DYE,
    UI_APPEARANCE_DOLLS_SCROLLED,
    UI_APPEARANCE_DOLL_FULL,
    UI_APPEARANCE_DOLL_CLOSE_UP,
    UI_APPEARANCE_RANDOM,
    UI_APPEARANCE_NAME_CHANGE,
    UI_APPEARANCE_STATES,
};

struct UiAppearanceScene {
    UiAppearanceState state = UI_APPEARANCE_STATES;
    uint32_t frame = 0;   // the state's dialog or widget frame
    uint32_t editor = 0;  // the appearance editor's frame (0 without one)
    uint32_t doll = 0;    // the paper doll's frame (0 without one)
};

const char* UiAppearanceStateName(UiAppearanceState state);
const char* UiAppearanceStateCaption(UiAppearanceState state);

// The hero's agent (the agent layer makes it first: UiAppearanceSceneAgents)
// and the game server's messages that announce it and give it its look.
void UiAppearanceSceneAgents();
uint32_t UiAppearanceSceneHeroAgent();
std::string UiAppearanceSceneMessages();
// The content the pages read (the kits' items, the figures' dye colours),
// for the caller to load as the game's content before the messages come.
class CContentPackBuilder;
void UiAppearanceSceneFillContent(CContentPackBuilder* pack, uint32_t global);
// The scene's configuration, dye data and palette installed for the editor
// (and taken away again), the dialogs' senders with them (what they would
// send is recorded, not sent).
void UiAppearanceSceneInstall(bool on);
struct UiAppearanceText {
    uint32_t id;
    const char16_t* text;
};
const UiAppearanceText* UiAppearanceSceneTexts(unsigned* count);

// Opens the state's page under the root, centred on a page of the size;
// frames of the frame system run as the page asks (a group chosen, a check
// answered).
UiAppearanceScene UiAppearanceSceneBuild(UiAppearanceState state, CharClient::CCharacter* hero, Coord2f size);
void UiAppearanceSceneDestroy(UiAppearanceScene* scene);

// The composited characters the dolls draw: the game's composite data
// loaded, the files its figures are made of (as the content server serves
// them) handed to `serve` for the caller's asset backend, the model system
// with its job threads started. False when a file could not be made.
using UiAppearanceServe = void (*)(uint32_t fileId, const std::string& bytes);
bool UiAppearanceSceneCharactersStart(UiAppearanceServe serve);
void UiAppearanceSceneCharactersStop();
// Rounds of loading (`deliver` completes the asset backend's waiting
// loads), in the light the characters' art was made in, until the scene's
// doll buttons have drawn their looks and its paper doll's figure has
// loaded, or ms pass; whether they did.
bool UiAppearanceSceneCharactersSettle(const UiAppearanceScene& scene, void (*deliver)(), uint32_t ms);
