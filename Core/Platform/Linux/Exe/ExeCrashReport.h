#pragma once
// The crash report: one ErrorRecord turned into plain text in a block of pages
// of its own (never the heap, so that it works after heap damage and out of
// memory): the headline, the application and system sections, the failing
// context's own section, one section per thread (trace, registers, memory
// around them, code and stack), the recent error log lines, the description
// and the modules' extra information. Lines end with CR LF.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"

// What the crash handler's settings give the report.
struct CrashReportIdentity {
    uint32_t buildId = 0;
    uint32_t programId = 0;
    uint32_t flags = 0;
    const char* appName = nullptr;    // shown instead of the executable's name when set
    const char* extraInfo = nullptr;  // appended at the end when set
    uint32_t hostMajor = 0;           // the host system's version under flag 0x10
    uint32_t hostMinor = 0;
    uint32_t hostBits = 0;
    // Texts that must not appear in the report; each is replaced by asterisks.
    const char* const* secrets = nullptr;
    unsigned secretCount = 0;
};

constexpr uint32_t CRASH_FLAG_MAC_WRAPPER = 0x10;
constexpr unsigned CRASH_REPORT_NAME_CHARS = 64;
constexpr unsigned CRASH_REPORT_MEMORY_ROWS = 24;

class CrashReport;

// Null when no pages can be had (down to 4 KiB of text).
CrashReport* CrashReportCreate(const ErrorRecord* record, const char* errorLogText, const char16_t* dumpFileName,
                               const CrashReportIdentity* identity);
const char* CrashReportGetText(const CrashReport* report);
size_t CrashReportGetLength(const CrashReport* report);
size_t CrashReportGetCapacity(const CrashReport* report);
// The executable's file name, as the report compares it with a fault's module.
const char* CrashReportGetModuleName(const CrashReport* report);
uint32_t CrashReportGetBuildId(const CrashReport* report);
// The writer a module's section receives.
IErrorReportWriter* CrashReportGetWriter(CrashReport* report);
// Appends the text to the file; a relative name is joined to the user-data
// folder. The file is created private (0600). False when it cannot be written.
bool CrashReportAppendToFile(const CrashReport* report, const char* fileName);
void CrashReportFree(CrashReport* report);

// Replaces every occurrence of each secret (of at least 4 characters) in the
// text with asterisks, in place.
void CrashReportMaskSecrets(char* text, size_t length, const char* const* secrets, unsigned count);
// The command line without the program path, with the values of the secret
// switches (ArgSecret.h) masked; from the arguments as the process got them.
void CrashReportFormatCommandLine(const char* const* args, unsigned count, char* out, unsigned outBytes);
