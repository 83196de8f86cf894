#pragma once
// Conversions between script values and the game's own types. Each
// WebValueTo* takes over the value reference it is given, and on a value of
// the wrong kind writes the reason into *error and answers false; a page
// handed the wrong kind then gets the reason as its promise's rejection.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Token/Token.h"

using TwWebText = TString<char16_t>;

// The text of a string value as UTF-8; false (out empty) for another kind.
bool TwWebGetStringUtf8(const TwWebValue* value, TString<char>* out);
// The element at index, or false past the end.
bool TwWebTryGet(const TwWebArray* array, unsigned index, TRef<TwWebValue>* out);

// Number or bool: the number truncated toward zero, a bool as 1 or 0.
bool WebValueToIntOrBool(int32_t* out, TwWebText* error, TRef<TwWebValue> value);
bool WebValueToInt(int32_t* out, TwWebText* error, TRef<TwWebValue> value);
bool WebValueToFloat(float* out, TwWebText* error, TRef<TwWebValue> value);
// A GUID text, or null for the zero GUID.
bool WebValueToGuid(Guid* out, TwWebText* error, TRef<TwWebValue> value);
bool WebValueToValue(TRef<TwWebValue>* out, TwWebText* error, TRef<TwWebValue> value);
// Array or null (null leaves *out empty).
bool WebValueToArray(TRef<TwWebArray>* out, TwWebText* error, TRef<TwWebValue> value);
bool WebValueToObject(TRef<TwWebObject>* out, TwWebText* error, TRef<TwWebValue> value);
// String or null (null leaves *out empty).
bool WebValueToString(TwWebText* out, TwWebText* error, TRef<TwWebValue> value);
bool WebValueToToken64(Token64* out, TwWebText* error, TRef<TwWebValue> value);

// An empty text becomes null, never an empty string.
TRef<TwWebValue> WebValueFromString(const TwWebText& text);
TRef<TwWebValue> WebValueFromText(const char16_t* text, unsigned length);
TRef<TwWebValue> WebValueFromChars(const char16_t* text);
TRef<TwWebValue> WebValueFromUtf8(const char* text);
// 36 upper-case digits and hyphens, 8-4-4-4-12.
TRef<TwWebValue> WebValueFromGuid(const Guid& guid);
TRef<TwWebValue> WebValueFromInt(int32_t value);
TRef<TwWebValue> WebValueFromUnsigned(uint32_t value);
TRef<TwWebValue> WebValueFromFloat(float value);
TRef<TwWebValue> WebValueFromDouble(double value);
TRef<TwWebValue> WebValueFromBool(bool flag);
// A null container gives the null value.
TRef<TwWebValue> WebValueFromArray(TwWebArray* array);
TRef<TwWebValue> WebValueFromObject(TwWebObject* object);
TRef<TwWebValue> WebValueFromValue(TwWebValue* value);
