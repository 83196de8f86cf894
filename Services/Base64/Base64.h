#pragma once
// Base64 (RFC 4648 section 4: "A-Za-z0-9+/", padding '=') for narrow and
// wide text. Encoded text always ends with a terminating zero.
//
// Decoding also takes '-' for '/'. It reads whole groups of 4 characters: a
// character outside 0 to 255 gives the result 0; padding or any other
// invalid character in the third or fourth place of a group ends the decode
// with the bytes so far; a trailing part shorter than 4 is ignored.

#include <cstdint>

#include "Core/Collections/Array.h"

// Characters, the terminating zero included.
constexpr unsigned Base64EncodeSize(unsigned bytes) { return (bytes + 2) / 3 * 4 + 1; }
// Bytes at most produced by decoding that many characters.
constexpr unsigned Base64DecodeSize(unsigned chars) { return chars / 4 * 3; }

// The characters written, the terminating zero included.
unsigned Base64Encode(unsigned srcBytes, const void* srcData, unsigned dstChars, char* dstData);
unsigned Base64Encode(unsigned srcBytes, const void* srcData, unsigned dstChars, char16_t* dstData);
// Sizes the array, encodes, and leaves its count at the characters written
// (the terminating zero included).
void Base64EncodeToArray(TArray<char16_t>* array, const void* bytes, unsigned byteCount);

// The bytes written.
unsigned Base64Decode(unsigned srcChars, const char* srcData, unsigned dstBytes, void* dstData);
unsigned Base64Decode(unsigned srcChars, const char16_t* srcData, unsigned dstBytes, void* dstData);
// chars of STR_ALL decodes up to the terminating zero; the array's count
// becomes the bytes written.
void Base64DecodeToArray(TArray<uint8_t>* array, const char* text, unsigned chars);
void Base64DecodeToArray(TArray<uint8_t>* array, const char16_t* text, unsigned chars);

// True for '=' and for the characters the decoding table knows.
bool Base64IsChar(char16_t ch);
