// The pre-launcher's run: the single-instance probe, the window and its
// loop, the end.

#include <SDL2/SDL.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "PreLauncher/PreLauncherFrame.h"
#include "PreLauncher/PreLauncher.h"

namespace {

// How long the loop waits for the next request between turns of the
// window's messages, in milliseconds.
constexpr uint32_t PRE_LAUNCHER_POLL_MS = 15;

// False when the run failed: no display to show the window on, or a client
// that the player asked for did not start.
bool RunWindow(CPreLauncherInstance* instance) {
    // Without a display nobody could press anything: nothing is shown.
    // The video stays open for the window's life.
    if (!WinOpenDisplay())
        return false;
    char16_t folder[4096], skinPath[4096];
    PreLauncherGetProgramFolder(4096, folder);
    StrPrintf(skinPath, 4096, u"%s/%s", folder, PRE_LAUNCHER_SKIN_FILE);
    PreLauncherSkin skin;
    PreLauncherSkinLoad(skinPath, &skin);
    CPreLauncherFrame* frame = MemNew<CPreLauncherFrame>(MemCategoryGetUIAssets(), skin);
    while (frame->HasWindow() && !frame->QuitRequested()) {
        if (!WinPumpMessage(false))
            break;
        // Requests wait while the window has messages to take.
        SDL_PumpEvents();
        const bool busy = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (instance->TakeRaise(busy ? 0 : PRE_LAUNCHER_POLL_MS))
            frame->Raise();
    }
    const bool started = !frame->StartFailed();
    MemDelete(frame);
    WinCloseDisplay();
    return started;
}

}  // namespace

void CPreLauncherFrame::Raise() {
    SDL_Window* window = SDL_GetWindowFromID(GetWindowId());
    if (!window)
        return;
    // The window's state as the system last told it (hidden by someone
    // else, say) must be known before it is shown.
    SDL_PumpEvents();
    SDL_ShowWindow(window);
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

int PreLauncherRun() {
    CPreLauncherInstance instance;
    bool heldElsewhere = false;
    bool failed = false;
    if (instance.Create(&heldElsewhere)) {
        failed = !RunWindow(&instance);
    } else if (heldElsewhere) {
        // Another copy runs: its window comes up, this one ends.
        PreLauncherInstanceAskRaise();
    } else {
        failed = true;
    }
    // The closing text says the run failed: a normal end stays quiet.
    if (failed)
        ConsoleWrite(CONSOLE_ERROR, PRE_LAUNCHER_CLOSE_TEXT, sizeof PRE_LAUNCHER_CLOSE_TEXT - 1);
    return 0;
}
