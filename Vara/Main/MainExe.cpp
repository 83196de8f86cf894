#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Vara/Main/MainCli.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainOptions.h"

#if defined(__SANITIZE_THREAD__)
#define VL_MAIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VL_MAIN_THREAD_SANITIZER 1
#endif
#endif
#ifdef VL_MAIN_THREAD_SANITIZER
// A ThreadSanitizer build of the client draws through Mesa on a display.
// Mesa's shader compiler (LLVM) holds more locks at once than the
// sanitizer's deadlock detector can track: its own check then ends the
// client in the middle of a frame. And Mesa's drivers, not built with the
// sanitizer, synchronise in ways it cannot see. The client runs as the
// OpenGL tests do: without deadlock detection, Mesa's races suppressed.
extern "C" const char* __tsan_default_options() { return "detect_deadlocks=0"; }
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\ncalled_from_lib:swrast_dri.so\n"; }
#endif

int main(int argc, char** argv) {
    // A crashed copy of the program starts it again to show its crash dialog.
    if (argc > 1 && StrCmp(argv[1], CRASH_REPORTER_ARGUMENT) == 0) {
        CrashSetDialogFrontEnd(DialogGetCrashFrontEnd());
        return CrashReporterMain(argc, argv);
    }
    // The start-up's wipe of the secrets moves the arguments: main's
    // vector follows them.
    CrashSetArguments(argc, argv);
    if (MainOptionsWantHelp(argc, argv)) {
        MainOptionsWriteUsage(CONSOLE_OUT);
        return 0;
    }
    // Before any thread starts: every thread inherits the blocked signals.
    PlatformCatchStopSignals(ClientOnStopSignal);
    MainCliStartup();
    char bad[128];
    if (!MainOptionsCheck(argc, argv, bad, sizeof bad)) {
        ConsoleLine(CONSOLE_ERROR, "Vl2: unknown option: %s", bad);
        MainOptionsWriteUsage(CONSOLE_ERROR);
        StartupRunExitList();
        return MAIN_EXIT_USAGE;
    }
    // "-gfx null|gl" picks the graphics back end; a name that is none of
    // them leaves no back end at all rather than another one.
    if (!D3d9SelectBackEndFromArgs(argc, argv)) {
        ConsoleLine(CONSOLE_ERROR, "Vl2: -gfx takes one of: gl, null");
        StartupRunExitList();
        return MAIN_EXIT_USAGE;
    }
    const int result = MainStartup();
    StartupRunExitList();
    return result;
}
