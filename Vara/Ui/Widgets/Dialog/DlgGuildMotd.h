#pragma once
// The guild's message of the day, edited: a box of up to 1000 bytes preset
// with the guild's current message (when the player may reach it) and a
// save button, usable while there is text. Saving sets the guild's message
// (the guild request) and closes; without a guild it only clears and
// closes. The guild panels make it as a dialog's content, with the guild
// (null: the guild the player represents) as the content parameter. Client
// context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_GUILD_MOTD_CHILD_EDIT = 0;
constexpr uint32_t DLG_GUILD_MOTD_CHILD_SAVE = 1;
constexpr uint32_t DLG_GUILD_MOTD_TEXT_HINT = 48558, DLG_GUILD_MOTD_TEXT_SAVE = 48707;
constexpr uint32_t DLG_GUILD_MOTD_BYTES = 1000;

void DlgGuildMotdProc(const FrameMsgHeader* hdr, void* in, void* out);
