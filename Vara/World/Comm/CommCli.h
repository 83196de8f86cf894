#pragma once
// The communication module: the game server's free-form messages to the
// client and the client's chat commands to the server (module 12,
// channel 0). The server's:
//   542 a JSON message's first fragment with its header, 543 a further
//   fragment (flags bit 0 marks the last: the assembled message goes to
//   the JSON dispatcher), 544 clipboard lines (kind 0 starts, 1 appends,
//   2 copies all of them), 545 a developer notice, 561 an audio cue.
// The client's: 176 a chat command, 179 a value the chat code sends.
//
// Both assemblies are outside data of any length: each is held to
// COMM_ASSEMBLY_MAX_CHARS, and one that would pass it is dropped with a
// log line.

#include <cstdint>

#include "Core/Basics/String.h"

constexpr uint32_t COMM_MSG_MODULE = 12;
constexpr unsigned COMM_ASSEMBLY_MAX_CHARS = 64 * 1024 / sizeof(char16_t);
constexpr unsigned COMM_HEADER_CHARS = 200;  // with the terminator
constexpr unsigned COMM_TEXT_CHARS = 256;    // with the terminator
constexpr unsigned COMM_NOTICE_CHARS = 2048;
// The developer notice code relayed to the development context.
constexpr uint16_t COMM_DEV_NOTICE_RELAYED = 25;

struct CommStringPair {
    TString<char16_t> m_header;
    TString<char16_t> m_json;
};

// Where the assembled JSON messages and the audio cues go (the chat code's
// dispatcher, the audio context); without them they are dropped.
class ICommSinks {
public:
    // The message is the header and the JSON text; the buffer is emptied
    // after the call.
    virtual void DispatchJson(const CommStringPair& message) { (void)message; }
    // True when the cue interface took it.
    virtual void AudioCue(uint32_t id, uint32_t value1, uint32_t value2) { (void)id, (void)value1, (void)value2; }

protected:
    ~ICommSinks() = default;
};
void CommSetSinks(ICommSinks* sinks);

// Posts a formatted notice (at most 2048 characters) to the chat: channel
// 14, kind 6.
void CommPrintNotice(const char16_t* text);
// The notice category (0 to 5) of a flags word (bits 0 to 21 tested).
uint32_t CommGetNoticeCategory(uint64_t flags);
// "[&" + text + "]" into the buffer, cut to fit and terminated.
void CommWrapChatLink(const char16_t* text, char16_t* buffer, unsigned chars);
// Client message 176; false without a game connection.
bool CommSendCommand(const char16_t* text, uint32_t value);

// The operations behind the server's messages.
void CommJsonHeader(uint8_t flags, const char16_t* header, const char16_t* text);
void CommJsonAppend(uint8_t flags, const char16_t* text);
void CommClipboardStart(const char16_t* text);
void CommClipboardAppend(const char16_t* text);
void CommClipboardCopy(const char16_t* text);
void CommDevNotice(uint16_t code, const char16_t* text);
void CommAudioCue(uint32_t id, uint32_t value1, uint32_t value2);

// For tests: the JSON assembly so far and the clipboard lines held.
const CommStringPair& CommGetJsonBuffer();
unsigned CommGetClipboardLines();
// Empties both assemblies (the view, between games).
void CommReset();

void CommCliMsgStartup();
