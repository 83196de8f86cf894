#pragma once
// Small game services: coded text for a decimal number and for a quoted
// user text, and the colour id of an old armour-dye index.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

// precision 0 to 7 fraction digits (cut, not rounded); precision 0 needs a
// value that is not negative. A scratch result of the calling thread.
TextCoded VaraServicesNumberText(unsigned precision, float value);
// The text quoted for the chat ("<quote=LENGTH>TEXT" as a literal parameter).
TextCoded VaraServicesQuoteText(const char16_t* text);

// The colour id of a legacy armour-dye index; 0 (no colour) for an index in
// no run, which only damaged content holds.
uint32_t ArmorColorFromLegacyIndex(uint16_t index);
