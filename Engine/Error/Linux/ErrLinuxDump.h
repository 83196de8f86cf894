#pragma once
// "Crash.dmp": the program's own dump format. Little-endian, field by field:
//   header: "VLDUMP" and two zero bytes, then a 32-bit version (1);
//   records: {32-bit kind, 32-bit length, payload}, the last of kind END.
// Payloads (strings are a 32-bit byte count and the bytes; wide names a
// 32-bit count of 16-bit units and the units):
//   PROCESS:   pid, error type, build id, program id, flags (32-bit each),
//              time (64-bit Unix seconds), text, source file, line (32-bit);
//   EXCEPTION: thread id, code, two parameters, address (64-bit each);
//   THREAD:    thread id (64-bit), flags (32-bit: 1 failing thread,
//              2 registers present), name, register count and registers
//              (64-bit), frame count and program counters (64-bit), stack
//              address (64-bit), stack byte count and the bytes;
//   MODULE:    base, end (64-bit), build id (byte string), path.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

class ErrorRecord;
struct CrashReportIdentity;

constexpr uint32_t CRASH_DUMP_VERSION = 1;
constexpr uint32_t CRASH_DUMP_STACK_BYTES = 64 * 1024;

enum CrashDumpKind : uint32_t {
    CRASH_DUMP_END = 0,
    CRASH_DUMP_PROCESS = 1,
    CRASH_DUMP_EXCEPTION = 2,
    CRASH_DUMP_THREAD = 3,
    CRASH_DUMP_MODULE = 4,
};

constexpr uint32_t CRASH_DUMP_THREAD_CURRENT = 1;
constexpr uint32_t CRASH_DUMP_THREAD_REGISTERS = 2;

// Writes the dump of the record to an open descriptor, with the identity's
// ids and flags, and its secrets masked in every memory range copied;
// nothing allocated.
bool CrashDumpWrite(int fd, const ErrorRecord* record, const CrashReportIdentity& identity);

struct CrashDumpThread {
    uint64_t id = 0;
    uint32_t flags = 0;
    TString<char16_t> name;
    TArray<uint64_t> registers;
    TArray<uint64_t> frames;
    uint64_t stackAddress = 0;
    TArray<uint8_t> stack;
};

struct CrashDumpModule {
    uint64_t base = 0;
    uint64_t end = 0;
    TArray<uint8_t> buildId;
    TString<char> path;
};

struct CrashDump {
    uint32_t version = 0;
    uint32_t pid = 0;
    uint32_t errorType = 0;
    uint32_t buildId = 0;
    uint32_t programId = 0;
    uint32_t flags = 0;
    uint64_t time = 0;
    TString<char> text;
    TString<char> sourceFile;
    uint32_t line = 0;
    bool hasException = false;
    uint64_t exceptionThread = 0;
    uint64_t exceptionCode = 0;
    uint64_t exceptionParams[2] = {};
    uint64_t exceptionAddress = 0;
    TArray<CrashDumpThread> threads;
    TArray<CrashDumpModule> modules;
};

// Reads a dump; false, with the reason in `error`, for anything malformed:
// nothing is read past the bytes given.
bool CrashDumpRead(const uint8_t* data, size_t bytes, CrashDump* out, const char** error);
