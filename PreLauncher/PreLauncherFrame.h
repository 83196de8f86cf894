#pragma once
// The pre-launcher's window: the skin's controls drawn by the dialog
// framework, the start and close buttons, the page link and the drag area.

#include "Engine/Dialog/Dialog.h"
#include "PreLauncher/PreLauncher.h"

class CPreLauncherFrame : public DialogDialog {
public:
    explicit CPreLauncherFrame(const PreLauncherSkin& skin);

    // A notification of a control by its name: a click on the start button
    // starts the client and ends the loop, on the close button ends it, on
    // the page control opens the publisher's page. Type and names match
    // without regard to case.
    void Notify(const char* type, const char* controlName);
    // Whether a press at the client point drags the window.
    bool IsDragPoint(int32_t x, int32_t y);
    // Shows the window, restored and in front.
    void Raise();
    bool QuitRequested() const { return m_quit; }
    // Whether the start button was pressed and the client did not start.
    bool StartFailed() const { return m_startFailed; }
    const char* PageAddress() const { return m_page.Str(); }
    // The name and class of the control with the id (tests).
    const PreLauncherSkinControl* FindSkinControl(const char* name) const;

    void OnCommand(uint32_t id) override;
    void OnEvent(const OsMsg* msg) override;

private:
    TArray<PreLauncherSkinControl> m_skin;
    TString<char> m_page;
    bool m_quit = false;
    bool m_startFailed = false;
    bool m_dragging = false;
    int32_t m_dragX = 0;
    int32_t m_dragY = 0;
};
