#pragma once
// The world clock's arithmetic. A world day lasts two real hours: a game
// hour is 300000 ms (five real minutes), a game minute 5000 ms, and a game
// second 83 ms, so that the second of a minute runs 0 to 60.

#include <cstdint>

#include "Vara/Content/ContentTimeWindow.h"
#include "Vara/Content/ContentValue.h"

constexpr uint32_t TIME_OF_DAY_DAY_MS = 7200000;
constexpr uint32_t TIME_OF_DAY_HOUR_MS = 300000;
constexpr uint32_t TIME_OF_DAY_MINUTE_MS = 5000;
constexpr uint32_t TIME_OF_DAY_SECOND_MS = 83;

// The time of day of a clock in milliseconds (taken modulo a day).
ContentTimeOfDay TimeOfDayFromMs(uint32_t ms);
// from <= time < to; a range with from >= to wraps past midnight. The
// closed window, both ends included, is TimeOfDayInWindow.
bool TimeOfDayInRange(const ContentTimeOfDay& time, const ContentTimeOfDay& from, const ContentTimeOfDay& to);
// 1 by day (06:00 to 20:00), 0 by night (21:00 to 05:00), rising through
// dawn and falling through dusk in between.
float TimeOfDayGetDaylight(const ContentTimeOfDay& time);
