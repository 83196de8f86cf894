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
