#pragma once
// String files: the records (TextRecord.h) of a run of text ids of one
// language, back to back in id order. String file i of a language holds the
// ids i * stringsPerFile to (i + 1) * stringsPerFile - 1. The file may begin
// with the signature "strs", which readers skip.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint32_t TEXT_STRING_FILE_SIGNATURE = 0x73727473;  // "strs"

// Called for each record read, in id order; record holds size bytes.
using TextStringFileRecordProc = void (*)(void* user, uint32_t textId, const uint8_t* record, uint32_t size);

// Reads the records of the ids firstId to endId - 1. At the first record
// whose header does not fit the data, whose size is below 6 or runs past the
// data, or whose bits per character are not 1 to 16, logs "Invalid text
// string file data at language %u string %u" and returns false; the records
// before it have been handed to the callback.
bool TextReadStringFile(const uint8_t* data, uint32_t bytes, unsigned language, uint32_t firstId, uint64_t endId,
                        TextStringFileRecordProc recordProc, void* user);

// Writes a string file: the signature (when asked) and the records in order.
// records holds count records back to back (each sized by its header).
void TextWriteStringFile(bool signature, const uint8_t* records, uint32_t recordBytes, TArray<uint8_t>* out);
