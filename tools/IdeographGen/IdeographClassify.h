#pragma once
// Derives the class byte of every CJK unified ideograph U+4E00..U+9FA5 from
// the character sets themselves, through glibc's iconv converters. Shared by
// the generator of Services/VaraLib/IdeographTable.cpp and the test that
// regenerates the table and compares.

#include <cstdint>

constexpr unsigned IDEOGRAPH_GEN_FIRST = 0x4E00;
constexpr unsigned IDEOGRAPH_GEN_COUNT = 0x9FA5 - 0x4E00 + 1;

// Fills table[IDEOGRAPH_GEN_COUNT]; false (and a message on stderr) when a
// converter is missing.
bool IdeographGenClassify(uint8_t* table);
