#pragma once
// Small helpers that several game modules share: a stable short key for a
// text, the region of a world number, the folding of chat text for the
// filter, and the process-wide collision object.

#include <cstdint>

// A 64-bit key of the text as 12 characters of Base64: SHA-256 over the
// text's UTF-16 bytes (no terminator), its eight little-endian words folded
// into a 64-bit FNV-1a value, whose 8 little-endian bytes are encoded.
void StrHashToKey(const char16_t* text, char16_t* dst, unsigned dstChars);

// worldId / 1000 when that is 1 to 9, else 0.
unsigned WorldGetRegion(unsigned worldId);
// The world-selection group of a region: 1 → 1, 2 → 3, 6 and 7 → 6, 8 → 8,
// 9 → 7, any other → 0.
unsigned WorldGetRegionGroup(unsigned worldId);

// A copy of the same length (dst must hold the text) in which full-width
// ASCII becomes ASCII, 'A' to 'Z' become lower case, punctuation and symbols
// become spaces, and katakana and half-width katakana become hiragana.
void StrFoldForFilter(char16_t* dst, const char16_t* src);

// The object the map collision code reads.
void CollideSetGlobal(void* object);
void* CollideGetGlobal();
