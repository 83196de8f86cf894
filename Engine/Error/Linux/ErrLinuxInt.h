#pragma once
// Pieces of the crash handler shared by its own files.

#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Engine/Error/Linux/ErrLinux.h"

// The settings as the crash report reads them.
void CrashGetIdentity(CrashReportIdentity* identity);
CrashHideWindowProc CrashGetHideWindowProc();
