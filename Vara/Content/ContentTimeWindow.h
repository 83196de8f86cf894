#pragma once
// Windows of the day: whether a time of day lies between two others, both
// ends included. A window whose start is not before its end runs past
// midnight, so one that starts where it ends holds every time.

#include "Vara/Content/ContentValue.h"

bool TimeOfDayInWindow(const ContentTimeOfDay& time, const ContentTimeOfDay& start, const ContentTimeOfDay& end);
