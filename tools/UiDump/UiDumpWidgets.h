#pragma once
// vl2-ui-dump --widgets: the shared widget pieces' page, then clicks on a
// slot and a hover.

void UiDumpWidgetsRun();
