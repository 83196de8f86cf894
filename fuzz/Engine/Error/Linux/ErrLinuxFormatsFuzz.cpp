// Arbitrary bytes through the readers of the crash road's two formats: the
// dump file and the hand-over to the reporter process.

#include <cstddef>
#include <cstdint>

#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CrashDump dump;
    const char* error = nullptr;
    CrashDumpRead(data, size, &dump, &error);
    CrashHandover handover;
    CrashHandoverParse(data, size, &handover);
    return 0;
}
