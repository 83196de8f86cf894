#pragma once
// The embedded texts: the texts the client shows before (or without) its
// text data, one column per language family, as UTF-8.

#include <cstdint>

#include "Core/Basics/String.h"

constexpr unsigned TEXTEMBS = 267;

// The entry's text in the column of the user's language; "" when the entry has
// no text in this build.
const char* ConstTxtEmbGet(unsigned textEmb);
// The entry's text for a language (0 to 5) as wide text.
void ConstTxtEmbGetWide(unsigned textEmb, int language, TString<char16_t>* text);
