#pragma once
// The client's start-up parameters by number: flags (0 to 105), strings of
// 256 characters (106 to 149) and unsigned values (150 to 163). Everything
// reads 0 or the empty text until it is set.

#include <cstdint>

constexpr uint32_t PARAM_FLAG_FIRST = 0;
constexpr uint32_t PARAM_FLAG_TERM = 106;
constexpr uint32_t PARAM_STRING_FIRST = 106;
constexpr uint32_t PARAM_STRING_TERM = 150;
constexpr uint32_t PARAM_VALUE_FIRST = 150;
constexpr uint32_t PARAM_VALUE_TERM = 164;
constexpr unsigned PARAM_STRING_CHARS = 256;

constexpr uint32_t PARAM_STRING_LANG = 115;

uint32_t ParamGetFlag(uint32_t paramFlag);
void ParamSetFlag(uint32_t paramFlag, uint32_t value);
// The slot itself, writable by the caller.
char16_t* ParamGetString(uint32_t paramString);
bool ParamIsStringEmpty(uint32_t paramString);
// Cut to 255 characters.
void ParamSetString(uint32_t paramString, const char16_t* text);
uint32_t ParamGetValue(uint32_t paramValue);
void ParamSetValue(uint32_t paramValue, uint32_t value);

// The language the `lang` string names ("english" 0, "korean" 1, "french" 2,
// "german" 3, "spanish" 4, "chinesesimplified" 5, ASCII case ignored), or -1;
// the first answer is kept.
int ParamGetLanguage();
