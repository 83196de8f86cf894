#pragma once
// The guild invitation notice: dialog 24, naming the guild that invited the
// player, with a button that dismisses it and one that opens the guild
// panel on that guild (where the invitation is answered) and dismisses it.
// It follows the guild: a new name or tag is shown at once, and the guild
// going away takes the notice with it. The dialog manager's slot 41 opens
// it with the guild as its record.
//
// Invitations come from the server, so more than one may arrive while a
// notice is up: the first stays, the others wait (by guild id) and each is
// shown once the one before it is dismissed (one that came before play
// waits for the gameplay scene's dialogs); an invitation of a guild
// already shown or waiting is not repeated. The offers follow the guild
// context's invitations between DlgGuildInviteStartUp and ShutDown. Client
// context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace GuildClient {
class CGuild;
}

constexpr uint32_t DLG_GUILD_INVITE_SLOT = 41;
constexpr uint32_t DLG_GUILD_INVITE_DIALOG = 24;
constexpr uint32_t DLG_GUILD_INVITE_CHILD_DISMISS = 0;
constexpr uint32_t DLG_GUILD_INVITE_CHILD_OPEN = 1;
constexpr uint32_t DLG_GUILD_INVITE_CHILD_TEXT = 2;
// The notice's text (the guild's name and tag), the two buttons.
constexpr uint32_t DLG_GUILD_INVITE_TEXT = 48761;
constexpr uint32_t DLG_GUILD_INVITE_TEXT_DISMISS = 47127;
constexpr uint32_t DLG_GUILD_INVITE_TEXT_OPEN = 47604;
// The guild panel the open button asks for.
constexpr uint32_t DLG_GUILD_INVITE_GUILD_PANEL_SLOT = 42;

void DlgGuildInviteProc(const FrameMsgHeader* hdr, void* in, void* out);

// Shows the guild's invitation now, or after the notices before it.
void DlgGuildInviteOffer(GuildClient::CGuild* guild);
// The waiting invitations' turn: the gameplay scene's dialogs are up (an
// invitation that came before play waits for it).
void DlgGuildInviteShowWaiting();
// The invitations waiting behind the shown one.
uint32_t DlgGuildInviteWaiting();
void DlgGuildInviteStartUp();
void DlgGuildInviteShutDown();
