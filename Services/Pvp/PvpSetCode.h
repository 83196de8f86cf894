#pragma once
// PvP set codes: a 64-bit value and a set of small numbers as one text, in
// three versions. Each is the Base64 text of a binary message (id 0); version
// 0 has no prefix, versions 1 and 2 begin "$1$" and "$2$".
//   v0: value; a 64-bit mask of the members below 50; one byte 1 per such member.
//   v1: value; up to 255 entries {member (16 bits), 1}.
//   v2: value; up to 255 words of the member bit array.

#include "Core/Basics/String.h"
#include "Core/Collections/BitArray.h"

#include <cstdint>

struct PvpSetRecord {
    uint64_t value = 0;
    TBitArray members;
};

// Write the code into the (empty) text. Versions 1 and 2 refuse a set that
// needs more than 255 entries or words (or, in version 1, a member past
// 16 bits): the text stays empty and the result is false.
bool PvpSetCodeEncode0(const PvpSetRecord& record, TString<char>* out);
bool PvpSetCodeEncode1(const PvpSetRecord& record, TString<char>* out);
bool PvpSetCodeEncode2(const PvpSetRecord& record, TString<char>* out);
// Take the Base64 part (without the version prefix); set the value and add
// the members. False, with the record untouched, when the text does not
// decode or unpack.
bool PvpSetCodeDecode0(const char* base64, PvpSetRecord* record);
bool PvpSetCodeDecode1(const char* base64, PvpSetRecord* record);
bool PvpSetCodeDecode2(const char* base64, PvpSetRecord* record);

struct PvpSetCodeOps {
    bool (*encode[3])(const PvpSetRecord&, TString<char>*);
    bool (*decode[3])(const char*, PvpSetRecord*);
};
extern const PvpSetCodeOps g_pvpSetCodeOps;
