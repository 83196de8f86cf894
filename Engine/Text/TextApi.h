#pragma once
// Writing and checking coded text (format: TextFormat.h).
//
// The encoding functions return their result in a scratch buffer of the
// calling thread's text context: it stays valid until that thread's next
// TextFrameEnd, and the caller may read and copy it but not free it. The
// client context thread's view calls TextFrameEnd once per frame; other
// threads that encode never recycle their buffers.
//
// Every precondition (a null or empty coded string where one is needed, an
// invalid existing string, a result that does not validate) is a failed
// assertion: these functions take only the program's own strings. Text from
// outside (string files, server fields) is checked with the quiet
// TextValidateCoded and TextValidateLiteral first.
//
// The WithParams forms take parameters until one of kind 0; the
// WithParamArray forms write every parameter of the array.

#include <cstdint>
#include <initializer_list>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

int MemCategoryGetText();

// Word and character arrays of the text engine, charged to the "Text" memory
// category; they grow by 128 words.
using TextWordArray = TArray<char16_t, TAllocatorArrayBasic<char16_t, 0, MemCategoryGetText>>;
constexpr unsigned TEXT_WORD_ARRAY_CHUNK = 128;

// The number of text ids of the string files, and the id that stands for "no text".
constexpr uint32_t TEXT_MAX_TEXT_STRS = 710664;

// ---- Scratch results ----

TextCoded TextEncodeStrWithParams(uint32_t textId, std::initializer_list<TextParam> params);
TextCoded TextEncodeStr(uint32_t textId);
// The head of the coded string (its id and key) with the new parameters; the
// string's own parameters and further elements are dropped.
TextCoded TextEncodeCodedWithParams(TextCoded coded, std::initializer_list<TextParam> params);
TextCoded TextEncodeCodedWithParamArray(TextCoded coded, const TextParam* params, unsigned count);
// existing may be empty: the result then begins with CONCAT_CODED.
TextCoded TextAppendStrWithParams(TextCoded existing, uint32_t textId, std::initializer_list<TextParam> params);
TextCoded TextAppendStr(TextCoded existing, uint32_t textId);
TextCoded TextAppendCoded(TextCoded existing, TextCoded coded);
TextCoded TextAppendCodedWithParams(TextCoded existing, TextCoded coded, std::initializer_list<TextParam> params);

// ---- Into a caller's array (the result is the array's data) ----

TextCoded TextSetBufferStrWithParams(TArray<char16_t>* buffer, uint32_t textId,
                                     std::initializer_list<TextParam> params);
TextCoded TextSetBufferStr(TArray<char16_t>* buffer, uint32_t textId);
TextCoded TextSetBufferStrWithParamArray(TArray<char16_t>* buffer, uint32_t textId, const TextParam* params,
                                         unsigned count);
TextCoded TextSetBufferCodedWithParamArray(TArray<char16_t>* buffer, TextCoded coded, const TextParam* params,
                                           unsigned count);
// The buffer is empty or holds a valid coded string; these append to it.
TextCoded TextEncodeStrWithParamsToBuffer(TArray<char16_t>* buffer, uint32_t textId,
                                          std::initializer_list<TextParam> params);
TextCoded TextEncodeStrToBuffer(TArray<char16_t>* buffer, uint32_t textId);
TextCoded TextAppendCodedToBuffer(TArray<char16_t>* buffer, TextCoded coded);

// ---- Checks of outside text (quiet) ----

// False unless the string begins with a value word and is a valid coded
// string whose ids are all within the limit.
bool TextValidateCoded(const char16_t* codedString);
// False when a character before the terminator is below STRING_CHAR_FIRST.
bool TextValidateLiteral(const char16_t* literalString);
// Drops the characters plain text may not hold (those below
// STRING_CHAR_FIRST), so that text from outside can be encoded as a literal.
void TextDropControlChars(TString<char16_t>* text);

// ---- Limits and the scratch pool ----

// Raises the largest valid text id (a lower value is ignored); before the
// first call no id is too large.
void TextSetMaxTextId(uint32_t maxTextId);
uint32_t TextGetMaxTextId();

// An emptied scratch buffer of the calling thread (valid until TextFrameEnd).
TextWordArray* TextGetScratchBuffer();
// Recycles every scratch buffer handed out since the last call; keeps at
// most 16 free buffers.
void TextFrameEnd();
// The buffers handed out since the last frame end, and the free ones kept.
void TextScratchGetCounts(unsigned* used, unsigned* free);
