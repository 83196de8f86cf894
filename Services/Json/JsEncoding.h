#pragma once
// Whole values from any reader, and the string helpers the callers share.

#include "Services/Json/JsParse.h"
#include "Services/Json/JsSerialize.h"

// Reads one complete value; on failure the value stays null.
bool JsDecodeValue(JsReader* reader, JsValue* outValue, JsError* error);
// Writes one complete value; object members in the dictionary's order.
bool JsEncodeValue(JsWriter* writer, const JsValue& value, JsError* error);
// Reads an object into the dictionary, which is emptied first; a repeated
// key replaces the earlier value.
bool JsReadObject(JsReader* reader, JsObject* outObject, JsError* error);
// A string, or null as the empty string.
bool JsReadStringOrNull(JsReader* reader, TString<char>* outString, JsError* error);
bool JsReadWideStringOrNull(JsReader* reader, TString<char16_t>* outString, JsError* error);
// Writes wide text as a UTF-8 string; an unset string writes "".
bool JsWriteWideString(JsWriter* writer, const char16_t* text, JsError* error);
bool JsWriteWideString(JsWriter* writer, const TString<char16_t>& text, JsError* error);
