#pragma once
// The thread's time-event context: the pair of a UTC real time and the
// millisecond clock value it was read at. The event context sets it once when
// its creation event runs and renews it at every frame; the thread's clock is
// the millisecond value that this context has accepted.

#include <cstdint>

#include "Core/Platform/Common/Time.h"

constexpr unsigned PROP_SLOT_TIME_EVENT = 4;

// Stores the pair as the calling thread's real time. realTime must not be 0,
// and the pair may be set only once per context.
void TimeEventSetRealTime(FileTime realTime, uint32_t timeMs);
// Once the pair has been set, replaces it and returns timeMs; before that,
// changes nothing and returns the stored millisecond value.
uint32_t TimeEventUpdate(FileTime realTime, uint32_t timeMs);
// The stored pair of the calling thread (0 and 0 before it is set).
FileTime TimeEventGetRealTime();
uint32_t TimeEventGetTimeMs();

// Registers the property slot's creator and destroyer.
void TimeEventStartup();
