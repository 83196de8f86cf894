#pragma once
// vl2-ui-dump --delvanes: the Delvane panels and the gem purchase
// confirmation, one state at a time (UiDumpDelvanesScene.h).

#include <cstdint>

void UiDumpDelvanesRun();
// The personal-rank page's ladder: the division on show, its points and
// each tier's filled pips, and the emblem's colour (nothing without a
// ladder).
void UiDumpDelvanesPrintRank(uint32_t rankFrame);
