#pragma once
// The game-controls form of vl2-ui-dump: a tabbed gallery dialog of the
// game's controls and a script of clicks over it (UiDumpGallery.cpp).

void UiDumpGalleryRun();
