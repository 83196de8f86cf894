#pragma once
// The text engine: coded text (TextFormat.h, TextApi.h), decoding
// (TextDecode.h), the string cache and the text pack files (TextCache.h).

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"

// Registers the per-thread text context (property slot 10), the parser's
// placeholder names, the fix-up table and the text pack-file lock.
void TextStartup();
