#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Vara/Main/MainCli.h"
#include "Vara/Main/MainClient.h"

int main(int argc, char** argv) {
    // A crashed copy of the program starts it again to show its crash dialog.
    if (argc > 1 && StrCmp(argv[1], CRASH_REPORTER_ARGUMENT) == 0) {
        CrashSetDialogFrontEnd(DialogGetCrashFrontEnd());
        return CrashReporterMain(argc, argv);
    }
    MainCliStartup();
    const int result = MainStartup();
    StartupRunExitList();
    return result;
}
