#pragma once
// The options dialog's graphics page (460 x 700 UI units) over graphics
// settings of its own, in a window, on a display with two full-screen
// sizes (1280 x 720 and 1920 x 1080); the page's lines go to the report.
// vl2-ui-dump --options prints it with the timed confirmation of a display
// change.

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
