#pragma once
// Wide text to and from the clipboard: the desktop's clipboard when the
// program shows windows on a display, else a clipboard inside the process
// (tests, servers without a display).

#include "Core/Collections/Array.h"

// Appends at most maxChars - 1 characters of the clipboard's text and a
// terminator to an empty array; without text only the terminator.
void ClipboardGetText(unsigned maxChars, TArray<char16_t>* text);
// Replaces the clipboard's content with the text; false when the clipboard
// cannot be written.
bool ClipboardSetText(const char16_t* text);

// Whether the desktop's clipboard is used.
bool ClipboardUsesDisplay();

// Registers the teardown of the in-process clipboard.
void ClipboardStartup();
