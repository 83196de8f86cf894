#pragma once
// Settings kept the way the program once kept them in the system registry:
// keys named by backslash paths ("Software\Tolmerin\Vorlane 2"), each with
// typed values (text or 32-bit number) under names. Two roots: the user's
// (a file under the user's configuration folder) and the machine's (a file
// under /etc, which only an administrator may change). Key paths and value
// names compare without regard to ASCII case; the empty name is the key's
// default value.
//
// Every call reads the root's file; a change rewrites it whole (a private
// temporary file synced and renamed into place) under an exclusive lock, so
// concurrent processes never see half a file nor lose each other's change.
// A file that cannot be read as settings is never overwritten: changes to
// its root fail (and say why in the log) until it is repaired or removed.

#include <cstdint>

enum RegRoot : unsigned {
    REG_ROOT_USER = 0,
    REG_ROOT_MACHINE = 1,
    REG_ROOTS = 2,
};

// Longest key path and value text, in characters without the terminator.
constexpr unsigned REG_KEY_CHARS = 512;
constexpr unsigned REG_TEXT_CHARS = 4096;

// The file that holds a root, into chars characters.
bool RegGetRootFile(RegRoot root, unsigned chars, char16_t* path);

// Whether the key exists.
bool RegKeyExists(RegRoot root, const char16_t* key);
// Creates the key and every missing key above it; true when it exists now.
bool RegCreateKey(RegRoot root, const char16_t* key);
// Deletes the key with its values; refused (false) while it has subkeys.
// A missing key is not an error.
bool RegDeleteKey(RegRoot root, const char16_t* key);

// The value of an existing key with that type; false (and the empty text
// or 0) when the key or value is missing or of the other type. A text is
// cut to chars characters.
bool RegReadString(RegRoot root, const char16_t* key, const char16_t* name, unsigned chars, char16_t* text);
bool RegReadDword(RegRoot root, const char16_t* key, const char16_t* name, uint32_t* value);
// Sets the value of an existing key; false when the key is missing, the
// text is too long or holds a control character other than tab and line
// ends, or the root cannot be written.
bool RegWriteString(RegRoot root, const char16_t* key, const char16_t* name, const char16_t* text);
bool RegWriteDword(RegRoot root, const char16_t* key, const char16_t* name, uint32_t value);
// A missing value is not an error.
bool RegDeleteValue(RegRoot root, const char16_t* key, const char16_t* name);
