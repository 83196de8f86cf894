#pragma once
// Inside the settings store: its content in memory and its text form.
//
//   ; Vorlane 2 settings
//   [Software\Tolmerin\Vorlane 2]
//   "Path"="/home/ann/Games/Vorlane 2/Vl2China"
//   "Territory"=dword:00000003
//   @="the key's default value"
//
// UTF-8 lines; ';' starts a comment line; texts are quoted with \\, \",
// \n, \r and \t escapes; numbers are eight hexadecimal digits.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

enum RegValueType : uint32_t {
    REG_TYPE_STRING = 1,
    REG_TYPE_DWORD = 4,
};

struct RegValueData {
    TString<char16_t> name;
    uint32_t type = REG_TYPE_STRING;
    TString<char16_t> text;
    uint32_t number = 0;
};

struct RegKeyData {
    TString<char16_t> path;
    TArray<RegValueData> values;
};

struct RegData {
    TArray<RegKeyData> keys;

    RegKeyData* FindKey(const char16_t* path);
    RegValueData* FindValue(RegKeyData* key, const char16_t* name);
    bool HasSubkeys(const char16_t* path) const;
};

// Longest settings file read.
constexpr size_t REG_FILE_BYTES_MAX = 4u << 20;

// The canonical form of a key path: backslash separators ('/' taken as
// one), no empty parts, at most REG_KEY_CHARS; false for anything else.
bool RegNormaliseKey(const char16_t* key, TString<char16_t>* out);
// Reads the text form; false, with the reason logged, for anything that is
// not settings text (nothing is kept then).
bool RegParse(const char* text, size_t bytes, RegData* out);
void RegFormat(const RegData& data, TString<char>* out);
