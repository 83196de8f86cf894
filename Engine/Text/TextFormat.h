#pragma once
// Coded text: the language-independent form of every text the game shows.
//
// A coded string is an array of 16-bit words closed by TERM_FINAL. It names
// entries of the per-language string files (text ids) and carries the
// parameters that fill the placeholders of those entries:
//
//   0x0000           TERM_FINAL: ends the whole string (only as its last word)
//   0x0001           TERM_INTERMEDIATE: ends a nested coded string or a literal run
//   0x0002           CONCAT_CODED: the next element is a coded item
//   0x0003           CONCAT_LITERAL: a literal run follows
//   0x0004 - 0x0009  never valid
//   0x000A and up    characters, inside literal runs and literal parameters only
//   0x0100 - 0x7FFF  the last digit of a value (digit = word - 0x0100)
//   0x8100 - 0xFFFF  a further digit of a value (WORD_BIT_MORE set)
//
// Values are written in base 0x7F00, most significant digit first. A coded
// item is [CONCAT_CODED] id [key] parameter*; a key is a 64-bit value that
// follows the id and whose first word carries WORD_BIT_MORE. A parameter is
// the marker 0x0100 + kind and its payload:
//   kinds 1-6    one 32-bit number                 fills "%num1%" - "%num6%"
//   kinds 7-12   characters, then TERM_INTERMEDIATE fills "%str1%" - "%str6%"
//   kinds 13-18  a nested coded string, closed by TERM_INTERMEDIATE
//                                                  fills "%str1%" - "%str6%"
// A literal run is CONCAT_LITERAL, characters, TERM_INTERMEDIATE.
//
// Coded words lie in the surrogate range: never pass them through a UTF
// converter. The two strong types below keep coded words and plain text apart
// in every interface of the text engine.

#include <cstdint>

constexpr char16_t TERM_FINAL = 0x0000;
constexpr char16_t TERM_INTERMEDIATE = 0x0001;
constexpr char16_t CONCAT_CODED = 0x0002;
constexpr char16_t CONCAT_LITERAL = 0x0003;
constexpr char16_t STRING_CHAR_FIRST = 0x000A;
constexpr char16_t WORD_VALUE_BASE = 0x0100;
constexpr char16_t WORD_BIT_MORE = 0x8000;
constexpr uint32_t WORD_VALUE_RANGE = 0x7F00;

// Parameter kinds.
constexpr uint32_t TEXT_PARAM_NUMBER_FIRST = 1;
constexpr uint32_t TEXT_PARAM_LITERAL_FIRST = 7;
constexpr uint32_t TEXT_PARAM_CODED_FIRST = 13;
constexpr uint32_t TEXT_PARAM_KIND_LAST = 18;
// Placeholder positions: "%num1%" - "%num6%" are 1-6, "%str1%" - "%str6%" 7-12.
constexpr uint32_t TEXT_PARAM_POSITIONS = 12;

constexpr bool TextIsValueWord(char16_t word) { return (word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE; }
constexpr bool TextIsParamMarker(char16_t word) {
    return word >= WORD_VALUE_BASE + 1 && word <= WORD_VALUE_BASE + TEXT_PARAM_KIND_LAST;
}
constexpr uint32_t TextParamPosition(uint32_t kind) {
    return kind >= TEXT_PARAM_CODED_FIRST ? kind - (TEXT_PARAM_CODED_FIRST - TEXT_PARAM_LITERAL_FIRST) : kind;
}

// Words of a coded string, closed by TERM_FINAL.
struct TextCoded {
    constexpr TextCoded() = default;
    constexpr explicit TextCoded(const char16_t* codedWords) : words(codedWords) {}
    bool IsEmpty() const { return !words || !words[0]; }

    const char16_t* words = nullptr;
};

// Plain text to be shown as it stands: characters from STRING_CHAR_FIRST up
// (line feeds included), closed by 0.
struct TextLiteral {
    constexpr TextLiteral() = default;
    constexpr explicit TextLiteral(const char16_t* literalChars) : chars(literalChars) {}

    const char16_t* chars = nullptr;
};

// One parameter: the kind decides which member is read (the number for
// kinds 1-6 and any kind outside 1-18, the text otherwise).
struct TextParam {
    uint32_t kind = 0;
    uint32_t number = 0;
    const char16_t* text = nullptr;

    static constexpr TextParam Number(uint32_t kind, uint32_t value) { return TextParam{kind, value, nullptr}; }
    static constexpr TextParam Literal(uint32_t kind, TextLiteral literal) {
        return TextParam{kind, 0, literal.chars};
    }
    static constexpr TextParam Coded(uint32_t kind, TextCoded coded) { return TextParam{kind, 0, coded.words}; }
};
