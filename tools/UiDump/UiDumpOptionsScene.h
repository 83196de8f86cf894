#pragma once
// The options dialog's graphics page (460 x 700 UI units) over graphics
// settings of its own, in a window, on a display with two full-screen
// sizes (1280 x 720 and 1920 x 1080); the page's lines go to the report.
// vl2-ui-dump --options prints it with the timed confirmation of a display
// change, then the dialog's other three pages.

#include <cstdint>

struct UiOptionsScene {
    uint32_t page = 0;
    uint32_t resolution = 0;  // the display mode and resolution list
};

UiOptionsScene UiOptionsSceneBuild(void (*report)(const char* line));
// An entry of the resolution list chosen as a player chooses it (0 window,
// 1 windowed full screen, 2 1280 x 720, 3 1920 x 1080).
void UiOptionsSceneChoose(const UiOptionsScene& scene, int32_t entry);
// The confirmation's box, or 0.
uint32_t UiOptionsSceneConfirmation(const UiOptionsScene& scene);
void UiOptionsSceneDestroy(UiOptionsScene* scene);

// The other pages, each 460 x 700 UI units as its tab builds it: the
// general page over an interface context of its own (its writes mark
// nothing), the controls page with the built-in actions and every group
// open, the sound page over the game's audio options.
enum UiOptionsPage : uint32_t { UI_OPTIONS_GENERAL, UI_OPTIONS_CONTROLS, UI_OPTIONS_SOUND, UI_OPTIONS_PAGES };
const char* UiOptionsPageName(UiOptionsPage page);
uint32_t UiOptionsPageBuild(UiOptionsPage page, void (*report)(const char* line));
void UiOptionsPageDestroy(uint32_t* page);

// The controls page's capture for the first action's primary key, after a
// key press that the recorder answers with the given match (MATCH_NONE:
// nothing pressed yet; a clash in the action's group, with another group's
// action, or a free key). False when the built-in actions hold no such key.
bool UiOptionsCapture(uint32_t match);
