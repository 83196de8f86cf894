/*
 * Makes the four startup calls in order, then runs the pre-launcher and returns its exit code.
 */
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Common/FileAsync.h"
#include "PreLauncher/PreLauncher.h"

int main() {
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    return PreLauncherRun();
}
