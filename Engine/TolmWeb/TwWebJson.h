#pragma once
// The page messages' text form. Pages send JSON texts; the game answers with
// one call of the shim's receiver whose only argument is the JSON text as a
// string literal, so what the game sends is data to the page, never script.

#include <cstddef>

#include "Engine/TolmWeb/TwWebObjects.h"

// A page message is outside input: larger texts and deeper trees are refused.
constexpr size_t TW_WEB_MESSAGE_MAX_BYTES = 1u << 20;
constexpr unsigned TW_WEB_MESSAGE_MAX_DEPTH = 64;

// Strict JSON (one value, UTF-8, nothing after it but white space) into a
// value tree; false (out empty) for anything else.
bool TwWebDecodeMessage(const char* text, size_t length, TRef<TwWebValue>* out);

// The value as JSON, appended to *out. Numbers that JSON cannot hold
// (NaN, infinities) are written as null; the decoder refuses numbers past
// the double's range.
void TwWebWriteJson(const TwWebValue* value, TString<char>* out);
// The text as a script string literal with its quotes, appended to *out.
void TwWebWriteLiteral(const char* text, TString<char>* out);
// The script that hands the message to the page: vl2Receive("...").
void TwWebWriteReceive(const TwWebValue* message, TString<char>* script);
