#pragma once
// Text ids of the string files that the program names: the number of text
// ids and the ids that interface code finds by name.

#include <cstdint>

// The number of text ids of the string files, also the id of "no text".
uint32_t GetMaxTextStrs();
// The id of a named text ("TEXTSTR_UI_GUILDHALL_MAX", ASCII case ignored),
// or GetMaxTextStrs() when the name is not one of them.
uint32_t ConstTextIdByName(const char16_t* name);

// Builds the table of named ids and raises the text engine's id limit.
void ConstTxtStartup();
