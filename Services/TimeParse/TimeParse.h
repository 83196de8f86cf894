#pragma once
// ISO 8601 date-time texts ("2015-03-12T10:22:33.1234567Z") as the platform
// service writes them, to the 64-bit file time.

#include "Core/Platform/Common/Time.h"

// The file time of the text, or 0 when the text is not understood. A date
// alone is midnight; a time needs a date. The fraction counts to 100 ns
// (digits past the seventh are dropped); a zone offset is taken away.
// *outEnd (when given) receives the position after what was read.
FileTime TimeParseIso8601(const char* text, const char** outEnd = nullptr);
FileTime TimeParseIso8601(const char16_t* text, const char16_t** outEnd = nullptr);
