#pragma once
// The chat module's game-server messages (module 8 on channel 0). The
// client sends a guild line (170), a megaphone line (171), a channel line
// (172) and a whisper (173); the server sends the silence (517), fragments
// of a line's coded text (518), the line itself (519) and a whisper's
// result (520). Fields are checked as they come; a line whose text is not
// valid coded text, or for a channel without an object, is logged and
// dropped.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

constexpr uint32_t CHAT_MSG_MODULE = 8;
// Characters of a sent line's text, with the terminator.
constexpr unsigned CHAT_MSG_TEXT_CHARS = 200;

// False without a game connection.
bool ChatCliSendGuild(const char16_t* text, const Guid& guild, uint32_t argument, uint8_t flag);
bool ChatCliSendMegaphone(uint32_t itemId, const char16_t* text);
bool ChatCliSendChannel(const char16_t* text, uint8_t channel, uint32_t argument, uint8_t flag);
bool ChatCliSendWhisper(const char16_t* text, const Guid& user, uint32_t transactionId);

// The whisper results the server sent: an offline recipient (3002) or no
// such user (3007) is said on Feedback; the conversations that a result 0
// continues are not kept yet. The count and the last result code.
uint32_t ChatCliWhisperResults();
int16_t ChatCliLastWhisperResult();
