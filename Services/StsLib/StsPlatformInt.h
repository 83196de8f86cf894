#pragma once
// What the STS library asks of the operating system beside the platform
// layer's modules: the process id, and whole files read as they are now
// (a watched file may shrink while it is read, which is no disk error).

#include <cstdint>

#include "Core/Collections/Array.h"

uint32_t StsPlatformGetProcessId();
// Reads at most limit bytes of the file into bytes; 0, or the file error
// code (2 not found, 3 bad path, 4 access denied, 1 any other failure).
unsigned StsPlatformReadFile(const char16_t* path, uint32_t limit, TArray<uint8_t>* bytes);
// Creates the file empty when it does not exist; false when it cannot.
bool StsPlatformCreateEmptyFile(const char16_t* path);
