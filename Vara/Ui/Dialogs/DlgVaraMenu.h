#pragma once
// The game menu: dialog 0 of the dialog manager, a column of buttons from
// which the player returns to the game, opens the options or quits. The
// buttons that would do nothing in this build (support, the account page,
// log out, which have no dialog and no page here) are not made. The labels are the
// menu's own words: the string files of this build hold none of its texts.
//
// The program answers the quit (the client's orderly end); until it does,
// Exit only closes the menu. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The menu's children.
enum DlgVaraMenuButton : uint32_t {
    DLG_VARA_MENU_RETURN = 1,
    DLG_VARA_MENU_OPTIONS = 2,
    DLG_VARA_MENU_QUIT = 6,
};

// The page procedure the dialog manager opens for dialog 0.
void DlgVaraMenuProc(const FrameMsgHeader* hdr, void* in, void* out);
// What Exit asks for.
void DlgVaraMenuSetQuit(void (*quit)());
