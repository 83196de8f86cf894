#pragma once
// String operations whose results go into character arrays.

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"

// StrTokenize with no length limit: the token and a terminator are appended to
// an array that must be empty.
bool StrTokenizeToArray(const char** cursor, TArray<char>* destArray, const char* separators);
bool StrTokenizeToArray(const char16_t** cursor, TArray<char16_t>* destArray, const char16_t* separators);
