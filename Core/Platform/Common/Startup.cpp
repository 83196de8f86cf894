#include "Core/Platform/Common/Startup.h"

namespace {

// Fixed storage: the exit list must work before the heap scheme is chosen.
constexpr unsigned EXIT_PROCS_MAX = 1024;
StartupProc s_exitProcs[EXIT_PROCS_MAX];
unsigned s_exitCount;
bool s_sealed;

}  // namespace

void StartupRunList(const StartupModule* modules, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (modules[i].proc)
            modules[i].proc();
    }
}

void StartupRegisterExit(StartupProc teardown) {
    if (teardown && s_exitCount < EXIT_PROCS_MAX)
        s_exitProcs[s_exitCount++] = teardown;
}

void StartupRunExitList() { StartupRunExitListAfter(0); }

unsigned StartupExitMark() { return s_exitCount; }

void StartupRunExitListAfter(unsigned mark) {
    // A teardown may register more; those run too, before the older ones.
    while (s_exitCount > mark) {
        StartupProc proc = s_exitProcs[--s_exitCount];
        proc();
    }
}

void StartupSeal() { s_sealed = true; }
bool StartupIsSealed() { return s_sealed; }
