#pragma once
// Fix-ups: the bracketed grammar markers of string texts, resolved for the
// language of the text as the last step of every decode. Articles agree
// with the gender and number of the noun that follows ("[an] apple", "[le]
// [f]table"), plural endings follow the number before them ("sword[s]"),
// numbers get their digit-group separator ("1[sep]234"), Korean particles
// follow the sound of the word before them ("책[이가]"), and "[lbracket]",
// "[rbracket]" and a backslash write brackets as text.
//
// An unknown fix-up is logged ("Invalid text fixup ...") and left in the
// text as written.

#include <cstdint>

#include "Engine/Text/TextApi.h"

enum TextFixupType : uint8_t {
    FIXUP_TYPE_ATTRIBUTE = 0,  // gender, number or a property of a noun; writes nothing
    FIXUP_TYPE_PLURAL = 1,     // an ending or a replacement that depends on number
    FIXUP_TYPE_PARTICLE = 2,   // a Korean particle
    FIXUP_TYPE_ARTICLE = 3,
    FIXUP_TYPE_ESCAPE = 4,     // an escaped character or control
    FIXUP_TYPE_REPLACE = 5,    // a replacement that depends on gender
    FIXUP_TYPE_BREAK = 6,      // ends every scan for attributes; writes nothing
};

// A row's language 6 and position 2 match any.
constexpr uint8_t FIXUP_LANGUAGE_ANY = 6;
constexpr uint8_t FIXUP_POSITION_AFTER_SEPARATOR = 0;  // or at the start of the text
constexpr uint8_t FIXUP_POSITION_AFTER_WORD = 1;
constexpr uint8_t FIXUP_POSITION_ANY = 2;

struct TextFixupRow {
    uint32_t hash;  // StrHashI of the name between the brackets
    uint8_t language;
    uint8_t type;
    uint8_t position;
    uint8_t fixup;  // TextFixupId (TextFixupInt.h)
};

constexpr unsigned TEXT_FIXUP_ROWS = 56;

// The first row in table order with the hash whose language and position
// match (6 and 2 on either side match anything), or null. Rows are constant
// and live as long as the program; any thread may look them up.
const TextFixupRow* TextFixupFind(uint32_t hash, unsigned language, unsigned position);
// The table, sorted by hash; rows of one hash keep their written order.
const TextFixupRow* TextFixupRows();

// Appends the final text of literal coded words (literal runs only, closed
// by TERM_FINAL) and a terminator to dest. female is the default gender of
// the replacements when no gender marker is found.
void TextFixupApply(TextWordArray* dest, const char16_t* literalWords, unsigned language, bool female);
