#pragma once
// The chat log of this program until the chat window is built: every line
// the world contexts, the progression managers, the skill bar and the
// combat log add to the chat reaches the log and the terminal as
//   Vl2: chat (channel C, kind K): TEXT
// with the coded text decoded in the user's language ("text N" stands for
// a text the build's string files lack). Refusals (a skill that cannot be
// used, a ground area that cannot be confirmed, an inventory too full to
// loot) are among them.
//
// The chat context's lines (the game server's chat, the player's own
// lines said back) come the same way, their display type as the kind.
// Link codes in the interface's texts are read back while it runs
// (MainDataLink.h).
//
// The view starts it with its contexts and stops it at its shutdown, on the
// client context thread.

#include <cstdint>

void MainChatStart();
void MainChatStop();
// A line of coded text by its id (the ground targeting's refusals).
void MainChatAddText(uint32_t channel, uint32_t kind, uint32_t textId);
