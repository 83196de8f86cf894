#pragma once
// CParser: reading coded strings (TextFormat.h). The validator checks the
// grammar; decoding reads ids and keys and substitutes record texts.
//
// Every operation but the quiet Validate walks in asserting mode: a
// malformed string is a failed assertion, logged first with the parser's
// debug data ("Text parser data string:" and the words). Calls must not nest
// on one thread.

#include <cstdint>

#include "Engine/Text/TextInt.h"

class CParser {
public:
    // The position after the closing word of the string that starts at data,
    // or null in quiet mode when it is malformed or names an id above the
    // limit (TextSetMaxTextId); callers compare the result with term.
    static const char16_t* Validate(const char16_t* data, const char16_t* term, bool assertMode);
};

// Appends the id of every ready item (one whose coded parameters hold no
// coded item any more), nested items included, in the order the items end.
void TextParserCollectIds(const char16_t* data, const char16_t* term, TextIdArray* ids);
// Whether any item has this id, and the key of the last item with it in
// walk order (0 when it has none).
bool TextParserFindId(const char16_t* data, const char16_t* term, uint32_t textId, uint64_t* key);
// Writes the string into dest with every ready item of textId replaced by a
// literal run of text with its placeholders filled; appends to ids the items
// that became ready by it.
void TextParserSubstitute(const char16_t* data, const char16_t* term, uint32_t textId, const char16_t* text,
                          TextWordArray* dest, TextIdArray* ids);
// Appends value in decimal with "[sep]" between digit groups and "[plur]"
// or "[sing]" after it.
void TextParserFormatNumber(uint32_t value, TextWordArray* dest);

// Hashes the placeholder names.
void TextParserStartup();
