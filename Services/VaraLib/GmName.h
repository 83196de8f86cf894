#pragma once
// Client-side checks of the names a player types (characters, guilds, guild
// teams, ranks and tags, custom PvP servers): per script mode and per kind of
// name, its length limits and rules, the modes a region offers, and the
// validation that marks every rejected character. Nothing here asks a server.

#include <cstdint>

// Name modes, one per script family.
enum : uint32_t {
    NAME_MODE_CHS,
    NAME_MODE_CHT,
    NAME_MODE_ENGLISH,
    NAME_MODE_JPN,
    NAME_MODE_KOR,
    NAME_MODES
};

// Kinds of name: 1 characters, 2 custom PvP servers, 3 guilds and guild teams,
// 4 guild ranks, 5 guild tags; 0 and 6 have no fixed use.
constexpr uint32_t NAME_CREATOR_TYPES = 7;

// Rule flags; a failure bit has its rule's position.
constexpr uint32_t NAME_RULE_FLAG_MAXIMUM_CHARS = 0x001;
constexpr uint32_t NAME_RULE_FLAG_MINIMUM_CHARS = 0x002;
constexpr uint32_t NAME_RULE_FLAG_NATIVE_REQUIRED = 0x004;
constexpr uint32_t NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x010;
constexpr uint32_t NAME_RULE_FLAG_NO_DIGITS = 0x020;
constexpr uint32_t NAME_RULE_FLAG_NO_SPACES = 0x040;
constexpr uint32_t NAME_RULE_FLAG_NO_PUNCTUATION = 0x080;
constexpr uint32_t NAME_RULE_FLAG_ANY_CASE = 0x100;
constexpr uint32_t NAME_RULE_FLAG_WIDE_AS_ONE = 0x200;
constexpr uint32_t NAME_RULE_FLAG_STRICT_START = 0x400;
constexpr uint32_t NAME_RULE_FLAGS_ENGLISH_FORCE = 0x013;
constexpr uint32_t NAME_RULE_FLAGS_CHS_FORCE = 0x053;
constexpr uint32_t NAME_RULE_FLAGS_CHT_FORCE = 0x053;
constexpr uint32_t NAME_RULE_FLAGS_JPN_FORCE = 0x053;

// Character classes.
constexpr uint32_t NAME_CHAR_FLAG_START = 0x001;  // before the first character; also a rejected one
constexpr uint32_t NAME_CHAR_FLAG_SPACE = 0x002;
constexpr uint32_t NAME_CHAR_FLAG_LOWER = 0x004;
constexpr uint32_t NAME_CHAR_FLAG_UPPER = 0x008;
constexpr uint32_t NAME_CHAR_FLAG_DIGIT = 0x010;
constexpr uint32_t NAME_CHAR_FLAG_PUNCT = 0x020;
constexpr uint32_t NAME_CHAR_FLAG_HANGUL = 0x040;
constexpr uint32_t NAME_CHAR_FLAG_IDEOGRAPH = 0x080;
constexpr uint32_t NAME_CHAR_FLAG_KANA = 0x100;
constexpr uint32_t NAME_CHAR_FLAG_KANA_DOT = 0x200;
constexpr uint32_t NAME_CHAR_FLAG_KANA_LONG = 0x400;

// What stands in the validated copy in place of a rejected character.
constexpr char16_t NAME_REJECTED_CHAR = u'\u00A7';

// The region's modes offered for a creator type: type 0 and 5 get the single
// list, the others the list that adds English. The first is the default.
// Rows above 8 read as row 1. The result points into constant data.
const uint32_t* GmNameGetModes(uint32_t regionRow, unsigned* nameModeCount);
const uint32_t* GmNameGetModesSingle(uint32_t regionRow, unsigned* nameModeCount);
const uint32_t* GmNameGetModesForType(uint32_t creatorType, uint32_t regionRow, unsigned* nameModeCount);

// Length limits in characters (wide ones counting twice unless the rules say
// otherwise); both 0 for a mode of NAME_MODES or more.
void GmNameGetLimits(uint32_t creatorType, uint32_t nameMode, unsigned* cchMin, unsigned* cchMax);
// The rules the type is checked with in the mode (0 for a bad mode).
uint32_t GmNameGetRuleFlags(uint32_t creatorType, uint32_t nameMode);

// Validates src (zero-terminated, read up to cchMaxDst characters) into dst
// (cchMaxDst characters of room). failedRuleFlags gets 0 for an acceptable
// name, else the failure bits; dst gets the copy with each rejected character
// as NAME_REJECTED_CHAR (cut to cchMaxDst - 1 when too long);
// vacantEnglishCount the characters still free.
void GmNameValidate(uint32_t creatorType, char16_t* dst, const char16_t* src, unsigned cchMaxDst, uint32_t nameMode,
                    uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);

// The validators of each mode, with explicit limits and rules; the rules
// must hold the mode's forced bits.
void GmNameValidateChs(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateCht(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateEnglish(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                           uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateJpn(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);
void GmNameValidateKor(char16_t* dst, const char16_t* src, unsigned cchMaxDst, unsigned cchMin, unsigned cchMax,
                       uint32_t nameRuleFlags, uint32_t* failedRuleFlags, unsigned* vacantEnglishCount);
