#pragma once
// Pieces of the crash report shared by its own files.

#include <cstdint>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"

// The system sections: host, processors, system version, system and process
// memory and the two memory-category tables. The table is scratch room.
void CrashReportWriteSystem(IErrorReportWriter* report, MemCategoryUsageTable* usage,
                            const CrashReportIdentity& identity);
// Seconds since the process started.
uint64_t CrashReportProcessUptimeSeconds();
// Writes one memory-category table, sorted by the table's byte count.
void CrashReportWriteMemoryTable(IErrorReportWriter* report, const MemCategoryUsageTable* usage, bool inclusive);
