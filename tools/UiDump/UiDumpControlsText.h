#pragma once
// The text controls of vl2-ui-dump's controls form: edit boxes (limited,
// numeric, password, input-method, auto-complete and multi-line) and a text
// control with markup and a link, with the steps of the form's script that
// type under the boxes' limits, paste, compose, complete, walk the
// candidates and click the link. Each step also prints the boxes' texts
// and the input method's requests.

#include <cstdint>

struct UiDumpTextForm {
    uint32_t name, money, password, chat, text, search, notes;
};

// Makes the text controls on the form (the frame system is started).
UiDumpTextForm UiDumpTextControlsMake(uint32_t form);
// Plays their steps; the form stays.
void UiDumpTextControlsPlay(const UiDumpTextForm& controls);
// Lets go of the input method's request hook.
void UiDumpTextControlsEnd();
