#pragma once
// String records: the text of one id in a string file. Little-endian:
//   u16 size in bytes (this 6-byte header included)
//   u16 base character
//   u8  bits per character
//   u8  reserved
//   size - 6 bytes of character data
// The data is one of:
//   plain    base 0, 16 bits, an even byte count: UTF-16 characters;
//   packed   any other combination: a bit stream read from the least
//            significant bit of the first byte up, each character an index
//            of the given width: 0 ends the text, 1-31 pick a character of
//            TEXT_PACK_CHARS, 32 and up stand for base + index - 32;
//   and either of them enciphered with RC4 under a key derived from the
//   id's 64-bit key. A record whose base is not 0 decodes only with a key.
// A record of exactly 6 bytes is the empty text.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Text/TextApi.h"

class ITextDecipherer;

constexpr unsigned TEXT_RECORD_HEADER_BYTES = 6;
constexpr unsigned TEXT_RECORD_MAX_BYTES = 0xFFFF;
constexpr unsigned TEXT_RECORD_MAX_BITS = 16;

// The characters of indices 1 to 31 of packed records (index 0 is unused).
extern const char16_t TEXT_PACK_CHARS[32];

struct TextRecordHeader {
    uint16_t size;
    uint16_t base;
    uint8_t bits;
    uint8_t reserved;
};

// The header of a record of at least TEXT_RECORD_HEADER_BYTES.
TextRecordHeader TextRecordReadHeader(const uint8_t* record);

// The record's text, terminated, into text (replacing what it held); bytes
// is working space. No record, a size below 6, a base without a key or bits
// outside 1-16 give the empty text. A record with a base and no key is
// opened by the decipherer, when given, under textId (the empty text when
// it cannot).
void TextDecodeRecord(const uint8_t* record, uint64_t key, TArray<uint8_t>* bytes, TextWordArray* text,
                      ITextDecipherer* decipherer = nullptr, uint32_t textId = 0);

// Appends the record of length characters of text: packed when that is
// smaller, enciphered under key unless it is 0 (then always packed with a
// base, so that it decodes only under its key). False (nothing appended)
// when the record would not fit 65535 bytes, a character is 0, or a keyed
// text spans more characters than 16-bit indices reach.
bool TextWriteRecord(const char16_t* text, unsigned length, uint64_t key, TArray<uint8_t>* out);
