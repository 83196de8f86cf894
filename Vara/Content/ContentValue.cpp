// Value cells, times of day, dates, durations and text fields of content records.

#include "Vara/Content/ContentValue.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"

namespace {

// ContentValueGetRecord answers for these types alone. ContentValueInitRecord does not look here,
// so a cell made for type 33 reads back as null although its tag matches.
constexpr uint32_t RECORD_KINDS[] = {8,  9,   12,  22,  25,  30,  38,  43,  47,  48,  50,  51,
                                     60, 115, 116, 131, 150, 205, 207, 241, 313, 314, 317, 320};
// ContentValueGet64 passes the length 4 as a literal, so a kind added here needs that number
// raised with it.
constexpr uint32_t KINDS_64[] = {339, 345, 348, 352};

// Copies the leading bytes without looking at the tag, so each getter tests cell.type first. T
// must be trivially copyable and at most 32 bytes.
template <class T>
T Payload(const ContentValueCell& cell) {
    T value;
    std::memcpy(&value, cell.payload, sizeof value);
    return value;
}

// Starts from a cleared cell, so the bytes behind a short value are 0. ContentValueEquals compares
// all 32 and would tell equal values apart if leftovers stayed there.
template <class T>
ContentValueCell Make(uint32_t type, T value) {
    ContentValueCell cell = ContentValueInit(type);
    std::memcpy(cell.payload, &value, sizeof value);
    return cell;
}

bool IsOneOf(uint32_t value, const uint32_t* list, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (list[i] == value)
            return true;
    }
    return false;
}

// A ContentDateTime keeps no day of the week, so that place gets 0.
TimeDesc ToDesc(const ContentDateTime& date) {
    return TimeDesc{date.year, date.month, date.day, 0, date.hour, date.minute, date.second};
}

}  // namespace

ContentValueCell ContentValueInit(uint32_t type) {
    ContentValueCell cell;
    cell.type = type;
    cell.reserved = 0;
    std::memset(cell.payload, 0, sizeof cell.payload);
    return cell;
}
ContentValueCell ContentValueInitInteger(int32_t value) { return Make(Content::CONTENT_TYPE_INTEGER, value); }
ContentValueCell ContentValueInitNumber(float value) { return Make(Content::CONTENT_TYPE_NUMBER, value); }
// low 1 and high 2 give 0x200000001. The cell has kind 348, so ContentValueGet64 returns the
// number for that kind and 0 for the other three.
ContentValueCell ContentValueInit64(uint32_t low, uint32_t high) {
    return Make(348, uint64_t{high} << 32 | low);
}

// A null record is stored as offset 0; another address must lie in the arena, since the cell has
// room for the 32-bit offset and not for the pointer.
ContentValueCell ContentValueInitRecord(uint32_t recordType, const void* record) {
    return Make(recordType, record ? ContentArenaOffsetOf(record) : 0u);
}

// Compares bits, not numbers: cells holding 0.0f and -0.0f differ, while two NaNs with the same
// bits are equal.
bool ContentValueEquals(const ContentValueCell& a, const ContentValueCell& b) {
    return a.type == b.type && std::memcmp(a.payload, b.payload, sizeof a.payload) == 0;
}

int32_t ContentValueGetInteger(const ContentValueCell& cell) {
    return cell.type == Content::CONTENT_TYPE_INTEGER ? Payload<int32_t>(cell) : 0;
}
float ContentValueGetNumber(const ContentValueCell& cell) {
    return cell.type == Content::CONTENT_TYPE_NUMBER ? Payload<float>(cell) : 0.0f;
}
uint32_t ContentValueGetType324(const ContentValueCell& cell) { return cell.type == 324 ? Payload<uint32_t>(cell) : 0; }
// With all ones as the default, a stored 0 can be told from a cell of another type, which
// ContentValueGetType324 cannot do.
uint32_t ContentValueGetType336(const ContentValueCell& cell) {
    return cell.type == 336 ? Payload<uint32_t>(cell) : 0xFFFFFFFF;
}
uint64_t ContentValueGet64(const ContentValueCell& cell, uint32_t kind) {
    return cell.type == kind && IsOneOf(kind, KINDS_64, 4) ? Payload<uint64_t>(cell) : 0;
}
// The arena is asked for just 4 bytes at the offset, so a non-null result says nothing about the
// record's full length.
const void* ContentValueGetRecord(const ContentValueCell& cell, uint32_t recordType) {
    if (cell.type != recordType || !IsOneOf(recordType, RECORD_KINDS, sizeof RECORD_KINDS / sizeof RECORD_KINDS[0]))
        return nullptr;
    // Cells keep the records' 32-bit slots: an arena offset.
    return ContentArenaRange(Payload<uint32_t>(cell), 4);
}

// Takes the hour first although the struct stores the second first. Values are cut to 8 bits and
// not range checked: hour 25 stays 25, hour 256 becomes 0.
ContentTimeOfDay ContentTimeOfDayInit(unsigned hour, unsigned minute, unsigned second) {
    return ContentTimeOfDay{static_cast<uint8_t>(second), static_cast<uint8_t>(minute), static_cast<uint8_t>(hour)};
}
// 0x0C1E0F gives 12:30:15; bits 24 to 31 are ignored.
ContentTimeOfDay ContentTimeOfDayFromPacked(uint32_t packed) {
    return ContentTimeOfDayInit(packed >> 16 & 0xFF, packed >> 8 & 0xFF, packed & 0xFF);
}
// The hour sits in the highest byte, so comparing two packed numbers orders the times.
uint32_t ContentTimeOfDayPacked(const ContentTimeOfDay& time) {
    return uint32_t{time.hour} << 16 | uint32_t{time.minute} << 8 | time.second;
}
bool ContentTimeOfDayLess(const ContentTimeOfDay& a, const ContentTimeOfDay& b) {
    return ContentTimeOfDayPacked(a) < ContentTimeOfDayPacked(b);
}
bool ContentTimeOfDayGreaterOrEqual(const ContentTimeOfDay& a, const ContentTimeOfDay& b) {
    return !ContentTimeOfDayLess(a, b);
}
float ContentTimeOfDayToHours(const ContentTimeOfDay& time) {
    return time.hour + time.minute / 60.0f + time.second / 3600.0f;
}
// 12:30:15 gives 1800 + 15 + 43200 = 45015.
float ContentTimeOfDayToSeconds(const ContentTimeOfDay& time) {
    return time.minute * 60.0f + time.second + time.hour * 3600.0f;
}

void ContentDateTimeClear(ContentDateTime* date) { std::memset(date, 0, sizeof *date); }

// 32 bits of seconds reach about 136 years past 2001, so the year fits its 16 bits.
void ContentDateTimeAssignSeconds(ContentDateTime* date, uint32_t seconds) {
    TimeDesc desc;
    TimeFileTimeToDesc(&desc, TimeSecondsSince2001ToFileTime(seconds));
    *date = ContentDateTime{static_cast<int16_t>(desc.year), static_cast<uint8_t>(desc.month),
                            static_cast<uint8_t>(desc.day),  static_cast<uint8_t>(desc.hour),
                            static_cast<uint8_t>(desc.minute), static_cast<uint8_t>(desc.second)};
}
ContentDateTime ContentDateTimeFromSeconds(uint32_t seconds) {
    ContentDateTime date;
    ContentDateTimeClear(&date);
    ContentDateTimeAssignSeconds(&date, seconds);
    return date;
}
uint64_t ContentDateTimeToFileTime(const ContentDateTime& date) { return TimeDescToFileTime(ToDesc(date)); }
// A file time of 0 marks an invalid date and is answered before the conversion. The result 0
// therefore also stands for the first minute of 2001.
uint32_t ContentDateTimeToMinutes(const ContentDateTime& date) {
    const FileTime time = ContentDateTimeToFileTime(date);
    return time ? TimeFileTimeToMinutesSince2001(time) : 0;
}
uint32_t ContentDateTimeToSeconds(const ContentDateTime& date) {
    const FileTime time = ContentDateTimeToFileTime(date);
    return time ? TimeFileTimeToSecondsSince2001(time) : 0;
}

int64_t ContentDurationGetMs(int64_t ms) { return ms; }
// Division cuts toward zero, so the half second takes the sign of ms: 1499 gives 1, 1500 gives 2
// and -1500 gives -2.
int64_t ContentDurationGetSeconds(int64_t ms) { return ms >= 0 ? (ms + 500) / 1000 : (ms - 500) / 1000; }
bool ContentDurationIsZero(int64_t ms) { return ms == 0; }
// Hours do not wrap at 24. The parts below cut instead of rounding: 3723500 ms is 1 hour, 2
// minutes, 3 seconds and 500 ms. A negative duration gives negative parts.
int64_t ContentDurationHours(int64_t ms) { return ms / 3600000; }
int64_t ContentDurationMinutePart(int64_t ms) { return ms / 60000 % 60; }
int64_t ContentDurationSecondPart(int64_t ms) { return ms / 1000 % 60; }
int64_t ContentDurationMsPart(int64_t ms) { return ms % 1000; }

TextCoded ContentTextEncode(const uint32_t* textField) {
    // Fields lie unaligned in records. An id past the last text is damage
    // the encoder would refuse: it encodes as no text.
    uint32_t textId;
    std::memcpy(&textId, textField, sizeof textId);
    // With a last id of 0 the test is skipped and the id goes to the encoder unchanged.
    const uint32_t last = TextGetMaxTextId();
    if (last && textId > last) {
        DataCheckFailed(__FILE__, __LINE__, "content: text id %u past the last text %u", textId, last);
        textId = 0;
    }
    return TextEncodeStr(textId);
}
