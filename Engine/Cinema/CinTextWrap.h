#pragma once
// Subtitle lines: a text split into lines that fit a width when drawn with a
// glyph font at a height, breaking by the rules of East Asian typesetting.

#include "Core/Collections/Array.h"

class CGrFont;

// Appends the text's lines, each a separate terminated copy that
// CinTextWrapFree frees. Returns true once the whole text is consumed.
bool CinTextWrap(const char16_t* text, CGrFont* font, float width, float height, TArray<char16_t*>* lines);
// Frees every line and sets the count to 0; the array's allocation stays.
void CinTextWrapFree(TArray<char16_t*>* lines);
// Whether a line may end between the two characters.
bool CinTextCanBreak(char16_t prev, char16_t next);
