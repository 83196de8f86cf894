// The world clock's arithmetic: clock to time of day, ranges and daylight.

#include "Vara/World/TimeOfDay/TimeOfDayConst.h"

#include <algorithm>

#include "Core/Basics/Assert.h"

ContentTimeOfDay TimeOfDayFromMs(uint32_t ms) {
    const uint32_t t = ms % TIME_OF_DAY_DAY_MS;
    // Each unit is the truncated quotient of the rest below the next larger
    // unit; the clock's days are short enough for a float to hold t exactly.
    const auto hour = static_cast<unsigned>(static_cast<double>(static_cast<float>(t)) / 300000.0);
    const uint32_t inHour = t - t / TIME_OF_DAY_HOUR_MS * TIME_OF_DAY_HOUR_MS;
    const auto minute = static_cast<unsigned>(static_cast<double>(static_cast<float>(inHour)) / 5000.0);
    const uint32_t inMinute = t - t / TIME_OF_DAY_MINUTE_MS * TIME_OF_DAY_MINUTE_MS;
    const auto second = static_cast<unsigned>(static_cast<double>(static_cast<float>(inMinute)) / 83.0);
    ASSERTMSG(hour <= 24, "hour <= 24");
    ASSERTMSG(minute <= 60, "minute <= 60");
    ASSERTMSG(second <= 60, "second <= 60");
    return ContentTimeOfDayInit(hour, minute, second);
}

bool TimeOfDayInRange(const ContentTimeOfDay& time, const ContentTimeOfDay& from, const ContentTimeOfDay& to) {
    const float t = ContentTimeOfDayToSeconds(time);
    const float a = ContentTimeOfDayToSeconds(from);
    const float b = ContentTimeOfDayToSeconds(to);
    return a < b ? (t >= a && t < b) : (t >= a || t < b);
}

float TimeOfDayGetDaylight(const ContentTimeOfDay& time) {
    const ContentTimeOfDay dawn = ContentTimeOfDayInit(5, 0, 0);
    const ContentTimeOfDay day = ContentTimeOfDayInit(6, 0, 0);
    const ContentTimeOfDay dusk = ContentTimeOfDayInit(20, 0, 0);
    const ContentTimeOfDay night = ContentTimeOfDayInit(21, 0, 0);
    const float t = ContentTimeOfDayToSeconds(time);
    // The tests run in this order: the ends of the ramps are day or night.
    float daylight;
    if (TimeOfDayInWindow(time, day, dusk))
        daylight = 1.0f;
    else if (TimeOfDayInWindow(time, night, dawn))
        daylight = 0.0f;
    else if (TimeOfDayInWindow(time, dawn, day))
        daylight = 1.0f - (ContentTimeOfDayToSeconds(day) - t) /
                              (ContentTimeOfDayToSeconds(day) - ContentTimeOfDayToSeconds(dawn));
    else
        daylight = (ContentTimeOfDayToSeconds(night) - t) /
                   (ContentTimeOfDayToSeconds(night) - ContentTimeOfDayToSeconds(dusk));
    return std::clamp(daylight, 0.0f, 1.0f);
}
