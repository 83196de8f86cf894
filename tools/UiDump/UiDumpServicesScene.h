#pragma once
// The shared panel helpers laid out on one page (480 x 320 UI units): the
// framed backdrop, a nine-slice, the tiled border, a framed well, a dialog
// wipe at 0, 0.5 and 1 of its way in, a grid of seven cells with its last
// row centred and a row of three children under size rules. vl2-ui-dump
// --services prints it; the interface's GL golden draws it.

#include <cstdint>

struct UiServicesScene {
    uint32_t page = 0;
    uint32_t backdrop = 0, nineSlice = 0, border = 0, well = 0;
    uint32_t wipes[3] = {};
    uint32_t grid = 0, row = 0;
    uint32_t gridCells[7] = {};
    uint32_t rowChildren[3] = {};
};

// Makes the page under the root with its wipes at their three places.
UiServicesScene UiServicesSceneBuild();
void UiServicesSceneDestroy(UiServicesScene* scene);
// The wipe's tweens and its shader parameters, one line per wipe.
void UiServicesScenePrintWipes(const UiServicesScene& scene);
