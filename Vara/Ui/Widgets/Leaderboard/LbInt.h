#pragma once
// What the leaderboard panels share: the definition's boards, value columns
// and reward tiers as the content lays them out (ContentSchema), and the
// value formats of the columns and of the tiers' thresholds.
//
// Client context thread only.

#include <cstdint>
#include <string>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {

// The texts of the tables and tiles.
constexpr uint32_t LB_TEXT_NUMBER = 49780, LB_TEXT_NEGATIVE = 49784, LB_TEXT_PERCENT = 556370;
constexpr uint32_t LB_TEXT_RANK = 614586, LB_TEXT_NAME = 614034, LB_TEXT_COINS = 47597;
// A column's value formats.
enum LbValueType : uint32_t {
    LB_VALUE_INTEGER = 0,
    LB_VALUE_REAL = 1,
    LB_VALUE_PERCENT = 2,
    LB_VALUE_TIME = 3,
    LB_VALUE_DATE = 4,
};
// A board's ranking mode that shows ranks as percentiles.
constexpr uint32_t LB_RANKING_PERCENTILE = 1;
// Reward tier threshold kinds.
constexpr uint32_t LB_TIER_PERCENTILE = 0, LB_TIER_RANK = 1, LB_TIER_VALUE = 2;
// The most value columns a row shows.
constexpr uint32_t LB_COLUMNS_MAX = 5;

// The definition's parts; null or 0 where the content has none.
unsigned LbBoardCount(const void* def);
const uint8_t* LbBoard(const void* def, unsigned index);
// The board of the definition with the same id as the given one.
const uint8_t* LbFindBoard(const void* def, const uint8_t* board);
Guid LbBoardId(const uint8_t* board);
uint32_t LbBoardU32(const uint8_t* board, uint32_t offset);
unsigned LbTierCount(const uint8_t* board);
const uint8_t* LbTier(const uint8_t* board, unsigned index);
unsigned LbComponentCount(const void* def);
const uint8_t* LbComponent(const void* def, unsigned index);
uint32_t LbDefU32(const void* def, uint32_t offset);
uint32_t LbPartU32(const uint8_t* part, uint32_t offset);
// A content record's own name (a literal the content keeps in its name
// record), or null.
const char16_t* LbRecordName(const void* record);

// A value in the column format (coded text); millis asks a time for its
// millisecond part even when that is zero. An unknown type reports
// "No valid case for switch variable 'component.type'" and gives "".
std::u16string LbIntFormatValue(uint32_t type, int64_t value, double real, bool millis);
// "12.3": a real number with one decimal (plain characters).
std::u16string LbIntFormatReal(double value);

}  // namespace Ui
