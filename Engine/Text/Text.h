#pragma once
// The text engine: coded text (TextFormat.h, TextApi.h), decoding
// (TextDecode.h), the string cache and the text pack files (TextCache.h).

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"

// Registers the per-thread text context (property slot 10), the parser's
// placeholder names and the fix-up table, and puts the release of the text
// pack files on the exit list.
void TextStartup();
