// Arbitrary bytes through the readers of the crash road's two formats: the
// dump file and the hand-over to the reporter process.

#include <cstddef>
#include <cstdint>

#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "fuzz/FuzzSeeds.h"

#include <unistd.h>

#include <utility>

namespace {

FuzzBytes Drain(int fd) {
    FuzzBytes bytes;
    uint8_t piece[4096];
    for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    return bytes;
}

}  // namespace

// Seeds: a hand-over from the crashed side's writer, and a dump from the
// dump writer (an exception without thread records, which keeps it small:
// its process and exception records, and a module record per mapping).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CFd ours;
        CFd theirs;
        if (!SocketBlockingCreatePair(&ours, &theirs))
            return;
        {
            CSocketBlocking socket(std::move(ours));
            socket.SetTimeLimit(60000);
            CCrashHandoverWriter writer(&socket);
            writer.Field(CRASH_FIELD_MODE, "dialog");
            writer.Field(CRASH_FIELD_SERVER, "127.0.0.1:25");
            writer.Field(CRASH_FIELD_TITLE, "Vl2");
            for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
                writer.Field(CRASH_FIELD_DIALOG_TEXT, CrashGetDialogText(i));
            writer.Field(CRASH_FIELD_REPORT, "report text");
            writer.End();
        }
        seeds.Add(Drain(theirs.Get()));

        FILE* file = tmpfile();
        if (!file)
            return;
        const ErrorExceptionInfo exception = {11, {1, 16}};
        const ErrorExceptionPointers pointers = {&exception, nullptr};
        ErrorRecord record;
        record.m_type = ERROR_TYPE_EXCEPTION;
        record.m_text = "Exception";
        record.m_file = "x.cpp";
        record.m_line = 9;
        record.m_exception = &pointers;
        CrashReportIdentity identity;
        identity.buildId = 4711;
        identity.programId = 111;
        CrashDumpWrite(fileno(file), &record, identity);
        lseek(fileno(file), 0, SEEK_SET);
        seeds.Add(Drain(fileno(file)));
        fclose(file);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CrashDump dump;
    const char* error = nullptr;
    CrashDumpRead(data, size, &dump, &error);
    CrashHandover handover;
    CrashHandoverParse(data, size, &handover);
    return 0;
}
