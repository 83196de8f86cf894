#pragma once
// A readable notation of coded strings (TextFormat.h), for tools and tests:
//
//   {42}                         the item of text id 42
//   {42#0x1122334455}            with a key
//   {7 n1=3 s1="apples"}         number parameters n1-n6 (kinds 1-6), literal
//                                parameters s1-s6 (kinds 7-12)
//   {9 c1={42}}                  a coded parameter c1-c6 (kinds 13-18) of one
//   {9 c1=({42} "and" {43})}     element, or of several in parentheses
//   {1}{2}                       items joined (CONCAT_CODED between them)
//   "text"                       a literal run
//   {5 k19=1}                    any raw kind (a number payload)
//
// Quoted text stands for its words as they are: brackets keep their
// fix-up meaning. Escapes in quotes: \" \\ \n \t \r and \uXXXX. Numbers are
// decimal or 0x hexadecimal. Spaces between elements are ignored.

#include "Core/Collections/Array.h"

// Appends the words with their TERM_FINAL to words (replacing its content).
// False on malformed notation, with the reason and the character position
// in error (UTF-8); words is then unspecified. The words are not checked
// against the grammar: TextValidateCoded says whether they are a valid
// coded string.
bool TextNotationParse(const char16_t* notation, TArray<char16_t>* words, char* error, unsigned errorChars);

// The notation of coded words up to their TERM_FINAL (at most maxWords):
// words that break the grammar are shown as <0xNNNN>.
void TextNotationFormat(const char16_t* words, unsigned maxWords, TArray<char16_t>* out);
