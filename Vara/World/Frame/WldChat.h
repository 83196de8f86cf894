#pragma once
// The chat log as the world contexts see it: developer and server traces
// add lines to it. The chat context installs the sink; until then lines go
// nowhere.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

// Channel 14 holds system lines (traces, notices, tool reports).
constexpr uint32_t WLD_CHAT_CHANNEL_SYSTEM = 14;
// The coded text that shows its one literal parameter as it stands.
constexpr uint32_t WLD_TEXT_LITERAL = 49787;

class IWldChat {
public:
    // literal: the line's plain text when it is one literal (else null).
    virtual void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t* literal) = 0;

protected:
    ~IWldChat() = default;
};

void WldSetChat(IWldChat* chat);
// Adds a plain line as text 49787 with the line as its literal parameter.
void WldChatAddLiteral(uint32_t channel, uint32_t kind, const char16_t* text);
// Adds a coded text as a line (nothing without a sink).
void WldChatAddCoded(uint32_t channel, uint32_t kind, TextCoded coded);
