#pragma once
// Loose files of the platform's file layer behind the file layer's interface.

#include "Services/File3/File.h"

// Opens with the platform's modes: open-always when writing, else
// open-existing. Null with *error set on failure.
IFilePlatform* FilePlatformOpen(const char16_t* path, unsigned flags, unsigned* error);
