#pragma once
// The text controls' part of vl2-ui-dump (--controls-text): a form of edit
// boxes (limited, numeric, password, input-method, auto-complete and
// multi-line) and a text control with markup and a link, a script that
// types under the boxes' limits, pastes, composes, completes, walks the
// candidates and clicks the link, and after each step the notifications,
// the boxes' texts and the form's tree.

// Runs on the started frame system with the dump's fonts; returns the exit
// code.
int UiDumpControlsText();
