// The guild's constant tables.
#include "Vara/Guild/GldConst.h"

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"

namespace GuildClient {

namespace {

constexpr uint32_t s_resultTexts[GUILD_RESULT_CODES] = {400179, GUILD_TEXT_RESULT_DONE, 524766, 87973,  546283,
                                                        488264, 629859, 630803, 629407, 629485};
constexpr uint32_t s_missionTypeNames[GUILD_MISSION_TYPES] = {623737, 623979, 624495, 623346, 622012, 625443,
                                                              621966, 630987, 632740, 626025, 628092, 627326,
                                                              632570, 621362, 632678, 632373, 621761};

// Splits b into two 16-bit fields, low half first, and writes c and d lowest byte first: b
// 0x11223344 gives 0x3344 then 0x1122, and c 0x11223344 gives 44 33 22 11.
constexpr Guid MakeGuid(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return Guid{a,
                static_cast<uint16_t>(b & 0xFFFF),
                static_cast<uint16_t>(b >> 16),
                {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                 static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8),
                 static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 24)}};
}

constexpr Guid s_settings = MakeGuid(0x8C1B89D8, 0x4EC875E3, 0xAD3CAFB0, 0xF5886D72);
constexpr Guid s_missionCollection = MakeGuid(0x5B4989C1, 0x4D4FD2C0, 0x68422F94, 0x4DE30709);
// The position in this table is the index that ConstGuildIndexedRecordGuid takes, so reordering
// the entries changes which record an index names.
constexpr Guid s_indexed[GUILD_INDEXED_RECORDS] = {
    MakeGuid(0x68C6FD67, 0x426D3ADB, 0xD301CB9D, 0xC2C1C84D), MakeGuid(0x46837EB4, 0x48F79B2B, 0xA7958FAB, 0x9AB49BBD),
    MakeGuid(0xBD4A538E, 0x4DC6322F, 0xF9B1B2B1, 0x0CF4B247), MakeGuid(0x19718070, 0x4FDEDEB0, 0x5F97B9BA, 0xD1EDD79C),
    MakeGuid(0xACFA1606, 0x4447C0E3, 0xDAD5319D, 0xDA2300D5), MakeGuid(0xDCE6CF94, 0x4B01DB1F, 0x9ED69EA1, 0xD771F50E),
    MakeGuid(0xD728D768, 0x4EEADDDF, 0x3FF23CAB, 0xA3B32552),
};

// Milliseconds to whole seconds, halves away from zero.
int64_t RoundedSeconds(int64_t ms) { return ms >= 0 ? (ms + 500) / 1000 : (ms - 500) / 1000; }

}  // namespace

uint32_t ConstGuildResultText(uint32_t code, bool* outNeedsNumber) {
    // Written before the range check, so the caller's flag is set even for an unknown code.
    if (outNeedsNumber)
        *outNeedsNumber = code == 4 || code == 5;
    DATA_CHECK(code < GUILD_RESULT_CODES, 0, "guild result code %u has no text", code);
    return s_resultTexts[code];
}

uint32_t ConstGuildMissionType(uint32_t n) {
    // The table size doubles as the answer for an unknown type: 16 stays 16, while 17 and 40 both
    // give 17. Callers can test for it, and ConstGuildMissionTypeName turns it into 0.
    DATA_CHECK(n < GUILD_MISSION_TYPES, GUILD_MISSION_TYPES, "guild mission type %u", n);
    return n;
}

uint32_t ConstGuildUpgradeType(uint32_t n) {
    DATA_CHECK(n < GUILD_UPGRADE_TYPES, GUILD_UPGRADE_TYPES, "guild upgrade type %u", n);
    return n;
}

uint32_t ConstGuildMissionTypeName(uint32_t type) { return type < GUILD_MISSION_TYPES ? s_missionTypeNames[type] : 0; }

// The icon files have consecutive ids, so the index is simply added to the first. outFileId must
// not be null, and it is left untouched on false.
bool GetRankIcon(uint32_t index, uint32_t* outFileId) {
    if (index >= GUILD_RANK_ICONS)
        return false;
    *outFileId = GUILD_RANK_ICON_FIRST_FILE + index;
    return true;
}

const Guid& ConstGuildSettingsGuid() { return s_settings; }
const Guid& ConstGuildMissionCollectionGuid() { return s_missionCollection; }
const Guid* ConstGuildIndexedRecordGuid(uint32_t index) {
    return index < GUILD_INDEXED_RECORDS ? &s_indexed[index] : nullptr;
}

bool ConstGuildPermissionAllowed(uint32_t permission, bool flag) { return permission == 28 ? !flag : true; }

bool ConstGuildIsSetRoleCommand(const char* text) { return text && StrCmp(text, "setRole") == 0; }

uint64_t ConstGuildBoostCost(int64_t durationMs, uint64_t price, uint32_t secondCurrencyFactor, uint64_t seconds) {
    const int64_t d = RoundedSeconds(durationMs);
    // The share of the duration being bought. A duration under 500 ms rounds to 0 seconds, and the
    // test then makes the cost 0 instead of dividing by zero.
    const float x = d ? static_cast<float>(seconds) / static_cast<float>(d) : 0.0f;
    // The price is rounded up: 900 of 3600 seconds is a share of 0.25, so a price of 10 costs 2.5,
    // charged as 3.
    if (!secondCurrencyFactor)
        return static_cast<uint64_t>(std::ceil(static_cast<double>(price) * x));
    // Here the price is ignored and the result goes to the nearest whole, halves up: factor 3 at a
    // share of 0.25 gives 7.5, charged as 8.
    return static_cast<uint64_t>(std::llround(static_cast<double>(secondCurrencyFactor) * 10.0 * x));
}

uint64_t ConstGuildBoostableSeconds(int64_t durationMs, uint32_t secondCurrencyFactor, uint64_t seconds) {
    if (!secondCurrencyFactor)
        return seconds;
    // The division drops the remainder, so 10 seconds allow 2 and 3600 allow 900. A negative
    // duration ends up with a limit of 0.
    const int64_t quarter = RoundedSeconds(durationMs) / 4;
    const uint64_t limit = quarter > 0 ? static_cast<uint64_t>(quarter) : 0;
    return seconds < limit ? seconds : limit;
}

}  // namespace GuildClient
