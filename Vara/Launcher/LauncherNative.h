#pragma once
// The native launcher window: the launcher's page drawn with the program's
// own owner-drawn dialogs (status line, progress, account and password
// fields, remember boxes, language choice, agreement text, Log in, Play and
// Close). Its controls make the page's calls; the launcher's events update it.

#include "Vara/Launcher/Launcher.h"

class CLauncherWindow;
class DialogDialog;

class CLauncherNativeView final : public ILauncherView {
public:
    CLauncherNativeView() = default;
    ~CLauncherNativeView();

    // The launcher the controls call (set before Start).
    void SetLauncher(CLauncher* launcher) { m_launcher = launcher; }

    bool Start() override;
    bool IsReady() const override { return m_window != nullptr; }
    // Whether the player can see the window (see WinWindow::IsShown).
    bool IsShown() const;
    void RaiseEvent(const char* name, TwWebObject* args) override;
    void CallFunction(const char* name, TwWebArray* args) override;
    bool Pump() override;
    void SetStatusLine(const char16_t* text) override;
    void Show(bool visible) override;
    void Minimise() override;

    // For tests and the screenshot: the window (null before Start), the
    // status line's text and the right panel's (the patch's progress, later
    // the agreement).
    DialogDialog* GetDialog() const;
    const char* GetStatusText() const;
    const char* GetPanelText() const;

private:
    CLauncher* m_launcher = nullptr;
    CLauncherWindow* m_window = nullptr;
    bool m_hidden = false;
};

// Control ids of the window.
enum LauncherControlId : uint32_t {
    LAUNCHER_ID_STATUS = 10,
    LAUNCHER_ID_PROGRESS = 11,
    LAUNCHER_ID_ACCOUNT = 20,
    LAUNCHER_ID_PASSWORD = 21,
    LAUNCHER_ID_REMEMBER_NAME = 30,
    LAUNCHER_ID_REMEMBER_PASSWORD = 31,
    LAUNCHER_ID_LANGUAGE = 40,
    LAUNCHER_ID_LOGIN = 50,
    LAUNCHER_ID_PLAY = 51,
    LAUNCHER_ID_CLOSE = 52,
    LAUNCHER_ID_ACCEPT = 53,
    LAUNCHER_ID_AGREEMENT = 60,
};
constexpr int32_t LAUNCHER_WINDOW_WIDTH = 640;
constexpr int32_t LAUNCHER_WINDOW_HEIGHT = 420;
