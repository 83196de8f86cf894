#pragma once
// Pieces of the crash handler shared by its own files.

#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Engine/Error/Linux/ErrLinux.h"

// The settings as the crash report reads them.
void CrashGetIdentity(CrashReportIdentity* identity);
CrashHideWindowProc CrashGetHideWindowProc();

// Milliseconds of the monotonic clock, 64-bit so that deadlines never wrap.
inline uint64_t CrashNowMs() { return TimePerfCounterToTicks(TimeGetPerfCounter()) / (TIME_TICKS_PER_SECOND / 1000); }
