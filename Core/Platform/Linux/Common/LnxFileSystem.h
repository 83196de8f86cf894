#pragma once
// What the platform layer's environment and file-system modules share: the
// system form of the program's paths, the creation of folder trees and the
// system's file times.

#include <ctime>

#include "Core/Platform/Common/Time.h"

// The system form of a path: absolute, '/' separators, UTF-8. False when the
// path cannot be made absolute or does not fit.
bool LnxPathToSystem(const char16_t* path, char* out, unsigned outBytes);
// The wide form of a UTF-8 text from the system; false (and the empty string)
// when it does not fit.
bool LnxTextFromSystem(const char* text, unsigned chars, char16_t* buffer);
// Creates every missing folder of an absolute system path with the given
// mode; a FileCreateDirectoryResult.
int LnxCreateDirectoryTree(const char* path, unsigned mode, bool reportExisting);

// The FileTime of a time stamp the system gives (a file's times).
FileTime LnxFileTimeOf(const timespec& time);
