#pragma once
// What the chat widgets share: the font of a text size, the labels of the
// channels in menus, the colour template, the text of a chat line (time
// stamp, channel tag, guild tag and body) and the refusal of a send
// without a target.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

namespace ChatClient {
class CChannel;
class CContext;
struct CLine;
}  // namespace ChatClient

namespace Ui {

// Display type the input line asks fonts for: no line's type.
constexpr uint32_t CHAT_DISPLAY_TYPE_INPUT = 22;

// Texts of the line.
constexpr uint32_t CHAT_TEXT_LINE_START = 49789;
constexpr uint32_t CHAT_TEXT_LITERAL = 49787;
constexpr uint32_t CHAT_TEXT_SEPARATOR = 49785;
constexpr uint32_t CHAT_TEXT_BODY = 49804;
constexpr uint32_t CHAT_TEXT_COLORED = 47773;
constexpr uint32_t CHAT_TEXT_GUILD_TAG = 189995;

// Colours of the interface the chat shares.
constexpr uint32_t CHAT_COLOR_TIMESTAMP = 0xFFA0A0A0;
constexpr uint32_t CHAT_COLOR_CHANNEL_TAG = 0xFFD8C890;
constexpr uint32_t CHAT_COLOR_GUILD_LABEL = 0xFF90C8FF;
constexpr uint32_t CHAT_COLOR_LINK_HOVER = 0xFFFFFFFF;
constexpr uint32_t CHAT_COLOR_UNSEEN = 0xFFFFD040;

// Font 11 for display type 17 at any size; else size 0, 1, 2 give fonts
// 6, 3, 5 (another size asserts and gives font 3).
int32_t ChatTextSizeToFont(uint32_t textSize, uint32_t displayType);

// The coded label of a channel for menus; channels 18-22 gain the name of
// the guild mapped there. A channel without a label is logged and gives an
// empty text.
TextCoded ChatChannelLabel(uint32_t channel, TArray<char16_t>* buffer);

// The text coloured by the template: "#RRGGBB" and the text.
TextCoded ChatColorizeText(TextCoded text, uint32_t color, TArray<char16_t>* buffer);

// The clock style of the time stamps: 2 for 24 hours, 1 for 12 hours with
// AM/PM, 0 the default (24 hours); the locale's unless a test set one
// (-1 returns to the locale's).
int ChatClockStyle();
void ChatSetClockStyle(int style);
// The local time of day of a UTC time as the stamps show it: "18:04",
// "6:04 PM" (style 1) or "18:04" (style 0).
void ChatFormatClock(FileTime utc, int style, char16_t* out, unsigned chars);

// The channel tag text of a line (0: none) when tags are shown.
uint32_t ChatChannelTagText(uint32_t displayType, uint32_t channel);

// Whether a line has a text to show: not empty, and coded text. With
// report, a line that has none is said in the log.
bool ChatLineHasText(const ChatClient::CLine& line, bool report);

// Builds the coded text of a line of the channel into buffer: the stamp
// when the context shows them (option 2), the channel tag (with tags off,
// option 3, only guild lines of display type 12 keep theirs, and none when
// the guilds show as one), the guild tag of a guild line, then the body.
// False (buffer empty) for a line whose text is empty or not coded text:
// server lines are checked, never trusted.
bool ChatMessageBuildText(const ChatClient::CContext& chat, const ChatClient::CChannel* channel,
                          const ChatClient::CLine& line, TArray<char16_t>* buffer);

// A solid quad of a frame's content, drawn where a device runs (nothing
// without one, nothing for an empty or inverted rect); the frame starts its content with CtlArtBeginContent and
// forgets it with CtlArtForget when it goes.
void ChatAddSolid(uint32_t frameId, const Rect2f& rect, uint32_t color);

// A small text button of the chat's bars and rows (font 3, the chat's
// button colours).
uint32_t ChatMakeTextButton(uint32_t parent, uint32_t code, const char16_t* label);

// The refusal said on Feedback when the tab has no target object.
uint32_t ChatNoTargetText(uint32_t channel);

}  // namespace Ui
