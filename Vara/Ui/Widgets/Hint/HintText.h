#pragma once
// The texts of a hint that name the player's keys: its body text with the
// key of each input action it names, and the plain text of one action's
// key, read from the input-binding context at the time of the call (a
// hint on screen is not redrawn when the player rebinds a key).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Hint/HintContext.h"

namespace Ui {

// What an action without a key binding shows in place of its key.
constexpr uint32_t HINT_TEXT_NO_KEY = 47388;
// Characters of a key text with its terminator.
constexpr unsigned HINT_KEY_TEXT_CHARS = 64;

// The coded body text of the hint: its text with the key texts of its input
// actions as coded parameters, in order (the first action fills "%str1%",
// the further ones the next); an action without a binding gives
// HINT_TEXT_NO_KEY. The text as it stands when the hint names no action;
// empty when it has no text.
void HintBodyText(const HintClient::HintDef* hint, TArray<char16_t>* out);
// The plain text of the action's primary binding ("H", "Ctrl+1"); false,
// with out empty, when the input-binding context has no such action in use
// or its primary binding is not set.
bool HintPrimaryKeyText(uint32_t action, char16_t* out, unsigned chars);

}  // namespace Ui
