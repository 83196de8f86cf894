#pragma once
// UTF-8 as JSON carries it: characters above U+FFFF are four-byte sequences
// in UTF-8 and surrogate pairs in UTF-16 and in \u escapes.

#include "Core/Basics/String.h"
#include "Services/Json/JsUtil.h"

#include <cstdint>

constexpr uint32_t JS_REPLACEMENT_CHAR = 0xFFFD;

// One character at *cursor, which moves past it; an invalid or cut sequence
// gives U+FFFD and moves one byte. The caller makes sure a byte is left.
uint32_t JsUtf8Decode(const char** cursor, const char* end);
// The character as 1 to 4 bytes of UTF-8; surrogates become U+FFFD.
unsigned JsUtf8Encode(uint32_t ch, char bytes[4]);
// Appends the character to a string of any storage.
template <class S>
void JsUtf8Append(S* out, uint32_t ch) {
    char bytes[4];
    out->Append(bytes, 0, JsUtf8Encode(ch, bytes));
}
// Wide text to UTF-8 and back, joining and splitting surrogate pairs; a lone
// surrogate becomes U+FFFD.
void JsWideToUtf8(TString<char>* out, const char16_t* text, unsigned length = STR_ALL);
void JsUtf8ToWide(TString<char16_t>* out, const char* text, unsigned length = STR_ALL);
// The character of a "\u" escape whose four hexadecimal digits start at
// *cursor, with at most `left` characters there (a zero byte ends them too).
// A high surrogate followed by an escaped low one gives the pair's character.
// On success *cursor moves past what was read; a cut escape gives
// JS_ERROR_END_OF_STREAM and a character that is not a digit JS_ERROR_TOKEN.
uint32_t JsReadUnicodeEscape(const char** cursor, unsigned left, uint32_t* outChar);
