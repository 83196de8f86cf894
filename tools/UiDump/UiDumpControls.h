#pragma once
// vl2-ui-dump --controls: a form with every standard control and a scripted
// run of presses, drags, key strokes, pastes, compositions and selections.

// Builds the form and plays its script (the frame system is started).
void UiDumpControlsRun();
