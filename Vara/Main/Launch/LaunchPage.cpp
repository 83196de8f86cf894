#include "Vara/Main/Launch/LaunchPage.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextKeyMsg.h"
#include "Engine/Window/Win.h"
#include "Vara/Launcher/LauncherNative.h"
#include "Vara/Login/Login.h"

namespace {

// The launcher and the window it draws in live as long as a reference does.
struct LaunchPageState {
    CLauncherNativeView* view;
    CLauncher* launcher;
    unsigned references;
};

constinit LaunchPageState s_page = {};
constinit bool s_loginBuilt = false;

}  // namespace

void LaunchPageStartup() {
    LoginClientStartup();
    // The keys message must be known before the game channel opens.
    TextStringKeysStartup();
    // No platform account service exists on this platform: the login
    // context's own connection services drive the login.
    LoginClientSetServices(LoginClientGetClientServices());
    LauncherSetServices(LauncherGetClientServices());
    s_loginBuilt = true;
}

void LaunchPageStartLogin() {
    if (s_loginBuilt)
        LoginClientGet()->Start();
}

void LaunchPageStopLogin() {
    if (s_loginBuilt && LoginClientGet()->IsStarted())
        LoginClientGet()->Stop();
}

void LaunchPageAutoLogin() {
    if (s_loginBuilt && LoginClientGet()->IsStarted())
        LoginClientGet()->AutoLogin();
}

void* LaunchPageCreate() {
    if (!s_page.launcher) {
        if (!WinHasDisplay())
            return nullptr;
        s_page.view = MemNew<CLauncherNativeView>(MemCategoryGetUI());
        s_page.launcher = LauncherCreate(s_page.view);
        s_page.view->SetLauncher(s_page.launcher);
        s_page.references = 1;
        return s_page.launcher;
    }
    ++s_page.references;
    return LauncherCreate(s_page.view);
}

void LaunchPageRelease(void* page) {
    ASSERT(page && page == s_page.launcher && s_page.references);
    if (!page || page != s_page.launcher || !s_page.references)
        return;
    LauncherRelease(s_page.launcher);
    if (--s_page.references)
        return;
    // The launcher is gone with its last reference: its window goes now.
    MemDelete(s_page.view);
    s_page = {};
}

const char* LaunchPageShowReady() {
    if (!s_page.view || !s_page.view->IsReady())
        return nullptr;
    // The page's own events say nothing about the finished download.
    s_page.view->SetStatusLine(u"Ready to play: log in and press Play.");
    return s_page.view->GetStatusText();
}

bool LaunchPageShow() { return s_page.view && s_page.view->Start(); }
