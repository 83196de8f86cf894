#pragma once
// Small values that content records carry and many modules read alike:
// typed value cells, times of day, calendar dates, millisecond durations,
// text fields, item names composed with their upgrade components, and the
// float factors of one configuration record.

#include <cstdint>

#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentTypes.h"

// A typed value: a content type (a record type, or a value kind from 335)
// and 32 payload bytes; the second word is neither written nor compared.
// A record in a cell is its 32-bit slot (an arena offset), as in records.
struct ContentValueCell {
    uint32_t type;
    uint32_t reserved;
    uint8_t payload[32];
};
static_assert(sizeof(ContentValueCell) == 40);

ContentValueCell ContentValueInit(uint32_t type);
ContentValueCell ContentValueInitInteger(int32_t value);
ContentValueCell ContentValueInitNumber(float value);
ContentValueCell ContentValueInit64(uint32_t low, uint32_t high);
// A cell of a record type naming the record (an address in the arena).
ContentValueCell ContentValueInitRecord(uint32_t recordType, const void* record);
// Equal types and equal 32 payload bytes.
bool ContentValueEquals(const ContentValueCell& a, const ContentValueCell& b);

// The payload when the cell has the getter's type, else the default.
int32_t ContentValueGetInteger(const ContentValueCell& cell);  // 338, else 0
float ContentValueGetNumber(const ContentValueCell& cell);     // 341, else 0.0
uint32_t ContentValueGetType324(const ContentValueCell& cell);  // else 0
uint32_t ContentValueGetType336(const ContentValueCell& cell);  // else 0xFFFFFFFF
// Kinds 339, 345, 348, 352: the 64-bit value, else 0.
uint64_t ContentValueGet64(const ContentValueCell& cell, uint32_t kind);
// Record types of the cell table (8, 12, 25, 47, ...): the record, else null.
const void* ContentValueGetRecord(const ContentValueCell& cell, uint32_t recordType);
inline const void* ContentValueGetSkillDef(const ContentValueCell& cell) { return ContentValueGetRecord(cell, 47); }
inline const void* ContentValueGetType12Def(const ContentValueCell& cell) { return ContentValueGetRecord(cell, 12); }

#pragma pack(push, 1)
struct ContentTimeOfDay {
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
};
struct ContentDateTime {
    int16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
#pragma pack(pop)
static_assert(sizeof(ContentTimeOfDay) == 3 && sizeof(ContentDateTime) == 7);

ContentTimeOfDay ContentTimeOfDayInit(unsigned hour, unsigned minute, unsigned second);
ContentTimeOfDay ContentTimeOfDayFromPacked(uint32_t packed);
uint32_t ContentTimeOfDayPacked(const ContentTimeOfDay& time);  // hour << 16 | minute << 8 | second
bool ContentTimeOfDayLess(const ContentTimeOfDay& a, const ContentTimeOfDay& b);
bool ContentTimeOfDayGreaterOrEqual(const ContentTimeOfDay& a, const ContentTimeOfDay& b);
float ContentTimeOfDayToHours(const ContentTimeOfDay& time);
float ContentTimeOfDayToSeconds(const ContentTimeOfDay& time);

void ContentDateTimeClear(ContentDateTime* date);
// From seconds since 2001-01-01 UTC (the day of the week is dropped).
ContentDateTime ContentDateTimeFromSeconds(uint32_t seconds);
void ContentDateTimeAssignSeconds(ContentDateTime* date, uint32_t seconds);
// 0 when the date is not a valid one.
uint64_t ContentDateTimeToFileTime(const ContentDateTime& date);
uint32_t ContentDateTimeToMinutes(const ContentDateTime& date);
uint32_t ContentDateTimeToSeconds(const ContentDateTime& date);

// Durations: signed milliseconds as the record stores them.
int64_t ContentDurationGetMs(int64_t ms);
int64_t ContentDurationGetSeconds(int64_t ms);  // rounded half away from zero
bool ContentDurationIsZero(int64_t ms);
int64_t ContentDurationHours(int64_t ms);
int64_t ContentDurationMinutePart(int64_t ms);
int64_t ContentDurationSecondPart(int64_t ms);
int64_t ContentDurationMsPart(int64_t ms);

// The coded text of a text field (a u32 text string id, aligned or not); an
// id past the text table's last is logged and gives the text of id 0.
TextCoded ContentTextEncode(const uint32_t* textField);

// The default skin of an item definition (the world contexts supply it; by
// default there is none).
using ContentDefaultSkinProc = const void* (*)(const void* itemDef);
void ContentSetDefaultSkinProc(ContentDefaultSkinProc proc);
// The item's name before its components, and the record that gave it (the
// skin, or null for the item's own name); null when it has none.
TextCoded ContentItemBaseName(const void* itemDef, const void* skin, const void** nameSource);
// The name joined with the prefix and suffix components' names.
TextCoded ContentItemName(const void* itemDef, const void* skin, const void* prefix, const void* suffix);

// The factor for (word 0, word 1, kind) from the factor configuration
// record of the calling thread's content; 1.0 when none applies.
float ContentFactorGet(uint32_t word0, uint32_t word1, uint32_t kind);
