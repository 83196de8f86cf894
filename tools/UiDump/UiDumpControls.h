#pragma once
// vl2-ui-dump --controls: a form with the standard controls and a scripted
// run of presses, drags, key strokes and selections.

// Builds the form and plays its script (the frame system is started).
void UiDumpControlsRun();
