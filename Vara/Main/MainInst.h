#pragma once
// The install strings: the texts the installer needs, in the user's language.

constexpr unsigned MAIN_INST_STRINGS = 31;
constexpr unsigned MAIN_INST_KEY_SETUP_NAME = 21;      // "Vl2Setup"
constexpr unsigned MAIN_INST_KEY_LANGUAGE_FILE = 22;   // "language_%d.ini"

// Fills every key in the language `lang` names, or the language module's
// default when it names none.
void MainInstInitStrings();
// Stores the embedded text textId in the language under the key; a key that
// already holds a text is an internal error.
void MainInstSetString(unsigned key, unsigned textId, int language);
// Frees the texts and empties every key.
void MainInstFreeStrings();
// The text under a key, or null.
const char16_t* MainInstGetString(unsigned key);
