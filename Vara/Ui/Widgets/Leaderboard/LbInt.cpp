// The leaderboard definition's parts and the value formats.

#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

namespace CS = ContentSchema;
using CharClient::ProgressContentCount;
using CharClient::ProgressContentElement;
using CharClient::ProgressContentU32;

namespace {

// Copies the coded words into a string of its own, so the result no longer depends on the buffer
// the TextCoded points at. Null words give an empty string, since a u16string must not be built
// from null.
std::u16string LbKept(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }

std::u16string Coded(const TArray<char16_t>& coded) { return coded.Data() ? std::u16string(coded.Data()) : u""; }

// Unix seconds as the interface's file time (100 ns since 1601).
FileTime FromUnixSeconds(int64_t seconds) {
    // The span from 1601 to 1970 is brought down to seconds first, so that the sum below is made
    // in one unit.
    constexpr int64_t UNIX_SECONDS = static_cast<int64_t>(TIME_FILETIME_UNIX / TIME_TICKS_PER_SECOND);
    // A date before 1601 becomes 0 instead of going negative into the cast and the multiplication.
    // Unix second 0 gives just the 1601 to 1970 span in ticks.
    return static_cast<FileTime>(std::max<int64_t>(0, seconds + UNIX_SECONDS)) * TIME_TICKS_PER_SECOND;
}

}  // namespace

uint32_t LbDefU32(const void* def, uint32_t offset) { return def ? ProgressContentU32(def, offset) : 0; }
// A null part reads as 0, so callers can pass the result of LbTier or LbComponent straight in. The
// price is that a missing part and a stored 0 look alike.
uint32_t LbPartU32(const uint8_t* part, uint32_t offset) { return part ? ProgressContentU32(part, offset) : 0; }
uint32_t LbBoardU32(const uint8_t* board, uint32_t offset) { return LbPartU32(board, offset); }

unsigned LbBoardCount(const void* def) {
    return def ? ProgressContentCount(def, CS::LEADERBOARD_DEF_ENTRY_COUNT) : 0;
}

// An index past the end gives null, which the other readers here accept: a definition without
// boards then shows as a board with no tiers.
const uint8_t* LbBoard(const void* def, unsigned index) {
    if (!def || index >= LbBoardCount(def))
        return nullptr;
    return static_cast<const uint8_t*>(
        ProgressContentElement(def, CS::LEADERBOARD_DEF_ENTRIES, index, CS::LEADERBOARD_ENTRY_BYTES));
}

Guid LbBoardId(const uint8_t* board) {
    Guid id = {};
    // The id is the first field of the board's bytes. It is copied rather than read through a cast
    // pointer, because a byte pointer promises no alignment for a Guid. A null board gives the
    // all-zero id.
    if (board)
        std::memcpy(&id, board, sizeof id);
    return id;
}

const uint8_t* LbFindBoard(const void* def, const uint8_t* board) {
    if (!board)
        return nullptr;
    // Boards are matched by the id at their start and not by address, so a board pointer from
    // elsewhere still finds this definition's own element. With duplicate ids the first one wins.
    for (unsigned i = 0, n = LbBoardCount(def); i < n; ++i)
        if (const uint8_t* own = LbBoard(def, i); own && std::memcmp(own, board, sizeof(Guid)) == 0)
            return own;
    return nullptr;
}

unsigned LbTierCount(const uint8_t* board) {
    return board ? ProgressContentCount(board, CS::LEADERBOARD_ENTRY_TIER_COUNT) : 0;
}

const uint8_t* LbTier(const uint8_t* board, unsigned index) {
    if (!board || index >= LbTierCount(board))
        return nullptr;
    return static_cast<const uint8_t*>(
        ProgressContentElement(board, CS::LEADERBOARD_ENTRY_TIERS, index, CS::LEADERBOARD_TIER_BYTES));
}

unsigned LbComponentCount(const void* def) {
    return def ? ProgressContentCount(def, CS::LEADERBOARD_DEF_COMPONENT_COUNT) : 0;
}

const uint8_t* LbComponent(const void* def, unsigned index) {
    if (!def || index >= LbComponentCount(def))
        return nullptr;
    return static_cast<const uint8_t*>(
        ProgressContentElement(def, CS::LEADERBOARD_DEF_COMPONENTS, index, CS::LEADERBOARD_COMPONENT_BYTES));
}

std::u16string LbIntFormatReal(double value) {
    // An infinity or a NaN is shown as 0.0, so the text is a plain number in each case; 12.34
    // gives "12.3".
    if (!std::isfinite(value))
        value = 0;
    char16_t digits[48];
    StrPrintf(digits, 48, u"%.1f", value);
    return digits;
}

// The type decides which argument counts: integer, time and date read value, real and percent read
// real, and millis matters to a time alone.
std::u16string LbIntFormatValue(uint32_t type, int64_t value, double real, bool millis) {
    switch (type) {
        case LB_VALUE_INTEGER: {
            // Only the low 32 bits count, read as signed: 0xFFFFFFFF is shown as minus 1.
            const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(value));
            // The subtraction is unsigned so that the smallest int32 gives 2147483648 without
            // overflowing. The sign itself comes from the text chosen below, which takes the bare
            // magnitude.
            const uint32_t magnitude = low < 0 ? 0u - static_cast<uint32_t>(low) : static_cast<uint32_t>(low);
            return LbKept(TextEncodeStrWithParams(low < 0 ? LB_TEXT_NEGATIVE : LB_TEXT_NUMBER,
                                                {TextParam::Number(1, magnitude)}));
        }
        case LB_VALUE_REAL:
            return Coded(UiLiteral(LbIntFormatReal(real).c_str()));
        case LB_VALUE_PERCENT: {
            // The parameter below holds a pointer into this string, so the string has to live
            // until the encode call returns.
            const std::u16string number = Coded(UiLiteral(LbIntFormatReal(real).c_str()));
            return LbKept(TextEncodeStrWithParams(LB_TEXT_PERCENT,
                                                {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{number.c_str()})}));
        }
        case LB_VALUE_TIME: {
            // A negative time counts as 0, and one too long for 32 bits of milliseconds stops at
            // the largest, about 49.7 days, rather than wrapping round to a short one.
            const uint64_t ms = value < 0 ? 0 : static_cast<uint64_t>(value);
            const uint32_t clamped = ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
            // Milliseconds show when asked for or when there are some: 61500 has a remainder of
            // 500 and shows them, 61000 shows them only with millis set.
            return LbKept(ConstTimeFormatClockMs(clamped, false, millis || clamped % 1000 != 0));
        }
        case LB_VALUE_DATE:
            return LbKept(ConstTimeFormatDateShort(FromUnixSeconds(value)));
        default:
            DATA_CHECK_OK(false, "No valid case for switch variable 'component.type' (%u)", type);
            return u"";
    }
}

const char16_t* LbRecordName(const void* record) {
    // The name lies two steps away in the arena: the record's name field holds the offset of a
    // name record, and that record's first word is the offset of the text. A null record, a zero
    // offset or a range the arena does not give ends in null.
    const uint8_t* slot = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_NAME, 4)
                                 : nullptr;
    const uint8_t* name = slot && BytesLoadLe32(slot) ? ContentArenaRange(BytesLoadLe32(slot), 4) : nullptr;
    return name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
}

}  // namespace Ui
