#pragma once
// The game menu: dialog 0 of the dialog manager, a column of large menu
// buttons from which the player returns to the game, opens the options, the
// account's web page or the support dialog, logs out (through the exit
// prompt, which also offers character selection) or quits. Which buttons
// exist is decided once, when the menu opens, by the view: the account page
// and log out only in character creation, character selection and play.
// The support button exists while the support dialog has its page (the
// dialog manager's slot), the account button while the program names the
// page. The labels are the menu's own words: the string files of this build
// hold none of its texts.
//
// The program answers the quit (the client's orderly end); until it does,
// Exit only closes the menu. Log out and character selection go through the
// prompt manager. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlPrompt.h"

// The menu's children.
enum DlgVaraMenuButton : uint32_t {
    DLG_VARA_MENU_ACCOUNT = 0,
    DLG_VARA_MENU_RETURN = 1,
    DLG_VARA_MENU_OPTIONS = 2,
    DLG_VARA_MENU_SUPPORT = 4,
    DLG_VARA_MENU_LOG_OUT = 5,
    DLG_VARA_MENU_QUIT = 6,
    // The exit prompt, raised by Log out.
    DLG_VARA_MENU_EXIT_PROMPT = 9,
};

// The exit prompt's buttons.
enum ExitPromptButton : uint32_t {
    EXIT_PROMPT_LOG_OUT = 0,
    EXIT_PROMPT_CANCEL = 2,
    EXIT_PROMPT_CHARACTER_SELECT = 3,
};

// The dialog manager's slot of the support dialog (dialog 76).
constexpr uint32_t DLG_VARA_MENU_SUPPORT_SLOT = 96;
// The buttons' icons, in child-code order 0 to 6 (3 is unused).
constexpr uint32_t DLG_VARA_MENU_ICONS[7] = {197490, 197491, 197492, 0, 197493, 197494, 197495};
// Placed in a column of this width, this far apart.
constexpr float DLG_VARA_MENU_WIDTH = 175;
constexpr float DLG_VARA_MENU_GAP = 1.83732f;

// The page procedure the dialog manager opens for dialog 0.
void DlgVaraMenuProc(const FrameMsgHeader* hdr, void* in, void* out);
// What Exit asks for.
void DlgVaraMenuSetQuit(void (*quit)());
// What the account button opens (null: no account button), and the view the
// menu is opened in (null: the view context's).
struct DlgVaraMenuHooks {
    void (*accountPage)() = nullptr;
    uint32_t (*view)() = nullptr;
};
void DlgVaraMenuSetHooks(const DlgVaraMenuHooks& hooks);

// The exit prompt under the parent at the child code, answering the notify
// target with (child code, ExitPromptButton): log out; character selection
// unless the view is a loading view, character selection or the login; and
// cancel, last.
CtlPrompt* ExitPromptCreate(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify);
// The view the menu and the prompt decide by.
uint32_t DlgVaraMenuView();
