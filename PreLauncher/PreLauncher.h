#pragma once
// The pre-launcher VL2PreLauncher: a small program installed beside the
// client. One copy runs at a time; it shows one window drawn from its skin
// file, with a link to the publisher's page, and starts the client from its
// own folder when the player presses the start button, then ends. It tells
// the player nothing when something fails and always ends with 0.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Window/Win.h"

// The names the program and its skin share.
constexpr char16_t PRE_LAUNCHER_INSTANCE_NAME[] = u"VL2PRELAUNCHER";
constexpr char PRE_LAUNCHER_TITLE[] = "VL2PreLauncher";
constexpr char16_t PRE_LAUNCHER_SKIN_FILE[] = u"preskin/vl_prelauncher.xml";
constexpr char PRE_LAUNCHER_PAGE_CONTROL[] = "ie";
constexpr char PRE_LAUNCHER_START_BUTTON[] = "startgame_btn";
constexpr char PRE_LAUNCHER_CLOSE_BUTTON[] = "close_btn";
constexpr char PRE_LAUNCHER_BUTTON_CLASS[] = "Button";
constexpr char PRE_LAUNCHER_NOTIFY_CLICK[] = "click";
// The client, beside the pre-launcher.
constexpr char16_t PRE_LAUNCHER_CLIENT_FILE[] = u"Vl2";
// The longest wait for the started client, in milliseconds.
constexpr uint32_t PRE_LAUNCHER_CLIENT_WAIT_MS = 5000;
// Pressing here (client pixels, right and bottom excluded) drags the window,
// unless a button lies under the pointer.
constexpr WinRect PRE_LAUNCHER_DRAG_AREA = {0, 0, 700, 300};
// The publisher's page when the skin names none.
constexpr char PRE_LAUNCHER_DEFAULT_PAGE[] =
    "https://www.vorlane.example/jump.html?cpaid=10000001&utmSource=&utmCampaign=";
constexpr char PRE_LAUNCHER_CLOSE_TEXT[] = "\n=============CLOSE Process FAILED=======================\n";

// One control of the skin.
struct PreLauncherSkinControl {
    TString<char> className;  // "Button", "Text", "Link", "Fill" or "Frame", as the skin spells it
    TString<char> name;
    TString<char> text;
    WinRect rect;
    uint32_t colour;
    uint32_t textColour;
    uint32_t format;  // DIALOG_TEXT_* flags
};

struct PreLauncherSkin {
    int32_t width;
    int32_t height;
    TString<char> page;
    TArray<PreLauncherSkinControl> controls;
};

// Reads the skin file; false (with the reason logged) when it is missing or
// not a skin, and *skin is then the built-in one.
bool PreLauncherSkinLoad(const char16_t* path, PreLauncherSkin* skin);
void PreLauncherSkinDefault(PreLauncherSkin* skin);

// The single instance: Create answers whether this process now is the one
// (false: another holds it, or the guard could not be made). AskRaise asks
// the running one to bring its window up; TakeRaise answers (at once)
// whether such a request arrived.
class CPreLauncherInstance {
public:
    CPreLauncherInstance() = default;
    ~CPreLauncherInstance();
    CPreLauncherInstance(const CPreLauncherInstance&) = delete;
    CPreLauncherInstance& operator=(const CPreLauncherInstance&) = delete;

    bool Create(bool* heldElsewhere);
    bool TakeRaise(uint32_t waitMs);

private:
    struct Impl;
    Impl* m_impl = nullptr;
};
bool PreLauncherInstanceAskRaise();

// Starts the client from the program's folder with no arguments, with that
// folder as its working folder, and waits for it at most
// PRE_LAUNCHER_CLIENT_WAIT_MS; false when it is missing or did not start.
bool PreLauncherStartClient();
// The program's own folder, without its last separator.
void PreLauncherGetProgramFolder(unsigned chars, char16_t* folder);

// The whole program; its exit code (0). The closing text goes to the error
// output only when the run failed (no display, no instance guard, or a
// client that did not start).
int PreLauncherRun();
