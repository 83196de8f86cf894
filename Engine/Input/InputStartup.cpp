/*
 * Installs the OS input events, then gives the watchdog its key-chord test.
 */
#include "Core/Platform/Common/Thread.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"

void InputStartup() {
    EvtOsInstall();
    WatchdogSetKeyChordProc(&InputIsWatchdogChordHeld);
}
