#include <cstdio>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Vara/Main/MainCli.h"
#include "Vara/Main/MainClient.h"

int main(int argc, char** argv) {
    // A crashed copy of the program starts it again to show its crash dialog.
    if (argc > 1 && StrCmp(argv[1], CRASH_REPORTER_ARGUMENT) == 0) {
        CrashSetDialogFrontEnd(DialogGetCrashFrontEnd());
        return CrashReporterMain(argc, argv);
    }
    // The start-up's wipe of the secrets moves the arguments: main's
    // vector follows them.
    CrashSetArguments(argc, argv);
    MainCliStartup();
    // "-gfx null|gl" picks the graphics back end; a name that is none of
    // them leaves no back end at all rather than another one.
    if (!D3d9SelectBackEndFromArgs(argc, argv)) {
        std::fprintf(stderr, "Vl2: -gfx takes one of: gl, null\n");
        StartupRunExitList();
        return 2;
    }
    const int result = MainStartup();
    StartupRunExitList();
    return result;
}
