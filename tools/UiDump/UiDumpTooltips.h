#pragma once
// vl2-ui-dump --tooltips: the game's tooltips, one page each, over the
// generated content (UiDumpTooltipsScene.h).

void UiDumpTooltipsRun();
