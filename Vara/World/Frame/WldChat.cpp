// The world contexts' chat sink.

#include "Vara/World/Frame/WldChat.h"

#include "Engine/Text/TextApi.h"

namespace {

// Passes plain and coded lines on to one sink pointer; both add functions test it at each call, so
// a line sent while it is null is discarded, not queued.
IWldChat* s_chat = nullptr;

}  // namespace

void WldSetChat(IWldChat* chat) { s_chat = chat; }

void WldChatAddLiteral(uint32_t channel, uint32_t kind, const char16_t* text) {
    if (!s_chat)
        return;
    // Replaces a null text so that the sink gets a non-null literal on this path.
    const char16_t* literal = text ? text : u"";
    s_chat->AddCoded(channel, kind, TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(literal))}),
                     literal);
}

void WldChatAddCoded(uint32_t channel, uint32_t kind, TextCoded coded) {
    if (s_chat)
        s_chat->AddCoded(channel, kind, coded, nullptr);
}
