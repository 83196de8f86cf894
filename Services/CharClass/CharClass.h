#pragma once
// Character classes of 16-bit characters as the interface's controls and the
// name checks see them, a test for control characters, and the decoding of
// a text file's bytes into wide text.

#include "Core/Collections/Array.h"

#include <cstdint>

// Latin, Greek, Cyrillic, kana, Bopomofo, Hangul and CJK letters (fixed ranges).
bool CharIsLetter(char16_t ch);
// ASCII punctuation: '!' to '/', ':' to '@', '[' to '`', '{' to '~'.
bool CharIsPunctuation(char16_t ch);
// ASCII and the Latin-1 letters (not U+00D7/U+00F7 and their neighbours) and the OE ligature.
char16_t CharToLower(char16_t ch);
char16_t CharToUpper(char16_t ch);
// Whether a character 1-31 or 127 comes before a zero within count characters.
bool StrHasControlChars(const char16_t* text, unsigned count);

// The text of a file as wide characters after a leading U+FEFF and with a
// terminator: UTF-16 after a mark in either byte order, UTF-8 after its mark
// or when utf8 is set, else ASCII (bytes of 0x80 and above dropped).
void TextDecodeToWide(unsigned length, const uint8_t* bytes, TArray<char16_t>* outWide, bool utf8);
