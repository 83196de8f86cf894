// The services form of vl2-ui-dump: the page of the shared panel helpers
// (UiDumpServicesScene.h) at 480 x 320 in the corner of the screen. After
// each step it prints the frame tree, the draw list, the pieces of art each
// frame drew and the wipes' tweens: the page as built; the page grown by
// 40 units (the grid and the row arranged again in more room); the grid's
// second cell hidden (the grid closes up).

#include "tools/UiDump/UiDumpServices.h"

#include <cstdio>

#include "Engine/Frame/Frame.h"
#include "tools/UiDump/UiDumpServicesPop.h"
#include "tools/UiDump/UiDumpServicesScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

void ServicesStep(const UiServicesScene& scene, const char* what) {
    Step(what);
    PrintArt(scene.page);
    UiServicesScenePrintWipes(scene);
}

}  // namespace

void UiDumpServicesRun() {
    UiServicesScene scene = UiServicesSceneBuild();
    FrameUpdate(0.05f, 0, 0);
    ServicesStep(scene, "the helpers' page: backdrop, nine-slice, tiled border, framed well, wipes, grid, row");
    FrameSetRect(scene.grid, Rect2f{10, 10, 190, 90});
    FrameSetRect(scene.row, Rect2f{210, 10, 470, 100});
    ServicesStep(scene, "the grid 40 wider, the row narrower and higher");
    FrameShow(scene.gridCells[1], false);
    FrameInvalidateArrange(scene.grid);
    ServicesStep(scene, "the grid's second cell hidden");
    UiServicesSceneDestroy(&scene);
    // The frame animation helper's pop, at its start, its peak and settled.
    UiDumpServicesPopSection();
}
