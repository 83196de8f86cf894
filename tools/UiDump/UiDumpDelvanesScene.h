#pragma once
// The Delvane panels and the gem purchase confirmation, one state at a time
// on a page of 480 x 320 UI units (the score summary's: 960 x 400), fed by the panels' sources (a run at
// scale 4 on an island whose best score is 1000, a running season with
// three thresholds, forty scales) and a wallet of its own: the Delvane
// dialog on its scale list; the HUD status panel with its score bar at 600
// past two markers; the HUD button; the launcher of an entrance's offer;
// the hub adjuster; the score summary with its rows revealed and once it
// switched to the season panel (the running season's ladder: Bronze of
// tiers of 3, 4 and 5 points, then the repeatable Silver; the player at 9
// points, best 15);
// the gem confirmation with a price the wallet holds and with one it does
// not. vl2-ui-dump --delvanes prints each state; the interface's GL goldens
// draw them.

#include <cstdint>

enum UiDelvanesState : uint32_t {
    UI_DELVANES_DIALOG_SCALES,
    UI_DELVANES_HUD_STATUS,
    UI_DELVANES_HUD_BUTTON,
    UI_DELVANES_LAUNCHER,
    UI_DELVANES_HUB_ADJUSTER,
    UI_DELVANES_SUMMARY,
    UI_DELVANES_SUMMARY_ROWS,
    UI_DELVANES_GEM,
    UI_DELVANES_GEM_RED,
    UI_DELVANES_STATES,
};

struct UiDelvanesScene {
    UiDelvanesState state = UI_DELVANES_STATES;
    uint32_t frame = 0;
};

const char* UiDelvanesStateName(UiDelvanesState state);
const char* UiDelvanesStateCaption(UiDelvanesState state);
// The page the state's panel is centred on, in UI units.
void UiDelvanesPageSize(UiDelvanesState state, uint32_t* width, uint32_t* height);
// Opens the state's panel under the root; then the caller lets the frames
// run (UiDelvanesSceneRun: 8 s of 50-ms frames, 1.5 s for the summary's
// rows).
UiDelvanesScene UiDelvanesSceneBuild(UiDelvanesState state);
void UiDelvanesSceneRun(void (*frame)());
void UiDelvanesSceneDestroy(UiDelvanesScene* scene);

// The running Delvane season of the summary's season panel: its record in
// the content arena with the ladder above, the season context holding it
// and a character context whose controlled player stands on the ladder
// (best 15, 9 points), both in the property context's slots (the panels'
// sources set too) until UiDelvanesSeasonStop puts back what they held.
// Null when the arena has no room. UiDelvanesSeasonProgress is the
// player's standing as the server's ladder message sets it.
struct UiDelvanesSeason;
UiDelvanesSeason* UiDelvanesSeasonStart();
void UiDelvanesSeasonProgress(UiDelvanesSeason* season, uint32_t best, uint32_t points);
void UiDelvanesSeasonStop(UiDelvanesSeason* season);

// The texts the season panel's ladder shows, for the caller's text table.
struct UiDelvanesText {
    uint32_t id;
    const char16_t* text;
};
uint32_t UiDelvanesTexts(const UiDelvanesText** out);
