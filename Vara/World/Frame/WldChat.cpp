// The world contexts' chat sink.

#include "Vara/World/Frame/WldChat.h"

#include "Engine/Text/TextApi.h"

namespace {

IWldChat* s_chat = nullptr;

}  // namespace

void WldSetChat(IWldChat* chat) { s_chat = chat; }

void WldChatAddLiteral(uint32_t chatKind, uint32_t flags, const char16_t* text) {
    if (!s_chat)
        return;
    s_chat->AddCoded(chatKind, flags,
                     TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(text ? text : u""))}));
}
