#pragma once
// Choosing and checking the installation folder.

#include <cstdint>

// The default folder: "/opt/<folder name>" for root, else
// "~/Games/<folder name>" (install string 1).
void InFolderGetDefault(unsigned chars, char16_t* folder);
// Asks the player for the folder, starting at path (else the installed
// folder, else the default): with a display in a dialog, without one on
// the terminal. False when the player cancelled.
bool InFolderPick(uint32_t window, unsigned chars, char16_t* path);
// Checks that the folder can take the installation (a folder that can be
// created and written, on a file system that takes large files, with the
// space needed) and makes it a full path; shows why not and answers false.
bool InFolderValidate(uint32_t window, unsigned chars, char16_t* path);
// Whether the folder's file system has the bytes; else the text that says
// how much is needed and free (install strings 13, 27, 28).
bool InFolderCheckSpace(const char16_t* path, char16_t* text, uint64_t required, unsigned chars);
// Copies the running executable into a new private folder in the temporary
// folder; its path. Shows why not and answers false.
bool InFolderCopySelfToTemp(unsigned chars, char16_t* path);
// The system's text for an error code.
void InFolderFormatError(unsigned code, unsigned chars, char16_t* text);
