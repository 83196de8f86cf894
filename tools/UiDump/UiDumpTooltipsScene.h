#pragma once
// The game's tooltips, one page each, over the generated content's items
// (ContentSetFillItems: the Wolf Pelt, the sword, the spear, the Vigour
// Infusion and the hall's schematic that makes it): a stack of five pelts;
// the sword held against the spear in the main hand; the schematic's item
// with its build time, as a web page asks for it; a waypoint's shrine the
// player cannot afford; a marker on the map; an outfit of the wardrobe not
// yet unlocked; the VIP skill's badge; a guild's card; a back skin the
// controlled character has not unlocked; a PvP hero (as the controlled
// player's collection has it, where there is one); the trait tooltip of
// a trait not yet unlocked and the trait's unlock and preview dialogs, over
// the ranger's trait lines (ContentSetFillTraits) for the controlled
// character where there is one. vl2-ui-dump --tooltips prints each page;
// the interface's GL goldens draw them.

#include <cstdint>

class CContentPackBuilder;

enum UiTooltipsState : uint32_t {
    UI_TOOLTIPS_ITEM,
    UI_TOOLTIPS_COMPARISON,
    UI_TOOLTIPS_SCHEMATIC,
    UI_TOOLTIPS_WAYPOINT,
    UI_TOOLTIPS_MARKER,
    UI_TOOLTIPS_OUTFIT,
    UI_TOOLTIPS_VIP_SKILL,
    UI_TOOLTIPS_GUILD,
    UI_TOOLTIPS_SKIN,
    UI_TOOLTIPS_PVP_HERO,
    UI_TOOLTIPS_TRAIT,
    UI_TOOLTIPS_TRAIT_UNLOCK,
    UI_TOOLTIPS_TRAIT_PREVIEW,
    UI_TOOLTIPS_STATES,
};

struct UiTooltipsScene {
    UiTooltipsState state = UI_TOOLTIPS_STATES;
    uint32_t tooltip = 0;  // the page's tooltip frame (the dialog of a dialog's page)
};

const char* UiTooltipsStateName(UiTooltipsState state);
const char* UiTooltipsStateCaption(UiTooltipsState state);

// The content the pages read, and the texts they show.
void UiTooltipsSceneFillContent(CContentPackBuilder* pack, uint32_t global);
struct UiTooltipsText {
    uint32_t id;
    const char16_t* text;
};
const UiTooltipsText* UiTooltipsSceneTexts(unsigned* count);

// The page's tooltip under the root, in the tooltip control as the game
// shows it (once the content is loaded); the frame system places it by the
// pointer once it has laid out.
UiTooltipsScene UiTooltipsSceneBuild(UiTooltipsState state);
// Once a frame while the page settles: what a page's frames follow.
void UiTooltipsSceneSettle(const UiTooltipsScene& scene);
void UiTooltipsSceneDestroy(UiTooltipsScene* scene);
