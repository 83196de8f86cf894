// The crash dialog's way to the screen: the front end the program
// registered (its owner-drawn dialogs over SDL). The reporter is a fresh
// process, so the front end may allocate and start what it needs.

#include <atomic>

#include "Engine/Error/Linux/ErrLinuxDialog.h"

namespace {

std::atomic<const CrashDialogFrontEnd*> s_frontEnd{nullptr};

}  // namespace

void CrashSetDialogFrontEnd(const CrashDialogFrontEnd* frontEnd) {
    s_frontEnd.store(frontEnd, std::memory_order_release);
}

bool CrashDialogRunSdl(CCrashDialog* dialog) {
    const CrashDialogFrontEnd* frontEnd = s_frontEnd.load(std::memory_order_acquire);
    return frontEnd && frontEnd->runDialog && frontEnd->runDialog(dialog);
}

bool CrashMessageBoxSdl(const char* caption, const char* text) {
    const CrashDialogFrontEnd* frontEnd = s_frontEnd.load(std::memory_order_acquire);
    return frontEnd && frontEnd->messageBox && frontEnd->messageBox(caption, text);
}
