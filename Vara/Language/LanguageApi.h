#pragma once
// The language module: which of the client's languages texts and voices use.

constexpr unsigned LANGUAGE_USE_TEXT = 0;
constexpr unsigned LANGUAGE_USE_VOICE = 1;

// The language a use falls back to when nothing chose one.
int LanguageGetDefault(unsigned use);
