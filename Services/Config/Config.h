#pragma once
// Configuration files: INI-like UTF-16 text cut into sections, keys and the
// value lists of each "key = value, value, ..." line.
//
//   [Section]
//   Key = a, "b, with a comma", c   ; a comment
//
// Section and key names compare without regard to ASCII case; a section named
// again continues, a key named again in a section adds another line (a
// variable) to it. Every variable keeps its line number (from 1) for the
// caller's messages. Syntax errors are logged with the file name and line
// and the line (or value) is skipped: a text always gives a usable
// configuration. The object keeps its own copy of the text; names and values
// point into it and live as long as the configuration.

#include <cstdint>

#include "Core/Basics/Str.h"

constexpr unsigned CONFIG_FILE_NAME_CHARS = 260;
constexpr char16_t UNICODE_BOM = 0xFEFF;

class Config;
class ConfigSection;
class ConfigKey;
class ConfigVar;

// Copies the file name (cut to 260 characters) and at most chars characters
// of the text (a leading U+FEFF is added when it lacks one), then parses.
Config* ConfigCreate(const char16_t* fileName, const char16_t* text, unsigned chars = STR_ALL);
// Null does nothing.
void ConfigDestroy(Config* config);
// The empty string for a null configuration.
const char16_t* ConfigGetFileName(const Config* config);

// Null when the configuration or the section is missing.
ConfigSection* ConfigGetSection(const Config* config, const char16_t* section);
// The section's first key, its name copied into buffer (cleared first when
// bufferChars is not 0); null when the configuration or section is missing.
ConfigKey* ConfigGetFirstKey(const Config* config, const char16_t* section, unsigned bufferChars, char16_t* buffer);
// The next key of the same section with its name copied; null at the end.
ConfigKey* ConfigGetNextKey(const ConfigKey* key, unsigned bufferChars, char16_t* buffer);
const char16_t* ConfigKeyGetName(const ConfigKey* key);

// The first variable of the key, or null; *outLine (optional) receives its
// line number or 0.
ConfigVar* ConfigGetVar(const Config* config, const char16_t* section, const char16_t* key, unsigned* outLine);
ConfigVar* ConfigSectionGetVar(const ConfigSection* section, const char16_t* key, unsigned* outLine);
ConfigVar* ConfigKeyGetFirstVar(const ConfigKey* key, unsigned* outLine);
// The next variable of the same key, or null.
ConfigVar* ConfigVarGetNext(const ConfigVar* var, unsigned* outLine);
unsigned ConfigVarGetLine(const ConfigVar* var);
unsigned ConfigVarGetCount(const ConfigVar* var);

// Value number index, or the default when the variable is null or has fewer
// values.
const char16_t* ConfigVarGetString(const ConfigVar* var, unsigned index, const char16_t* defaultValue);
// The value as an unsigned 32-bit number with the base taken from its prefix
// (decimal, "0x" hexadecimal, a leading 0 octal); the default when the
// variable is null, the index is out of range or the value is empty.
uint32_t ConfigVarGetUnsigned(const ConfigVar* var, unsigned index, uint32_t defaultValue);
