// Windows of the day.

#include "Vara/Content/ContentTimeWindow.h"

bool TimeOfDayInWindow(const ContentTimeOfDay& time, const ContentTimeOfDay& start, const ContentTimeOfDay& end) {
    // Times compare as their packed numbers, hour, minute, second.
    const uint32_t t = ContentTimeOfDayPacked(time);
    const uint32_t a = ContentTimeOfDayPacked(start);
    const uint32_t b = ContentTimeOfDayPacked(end);
    return a < b ? (t >= a && t <= b) : (t >= a || t <= b);
}
