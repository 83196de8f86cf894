#pragma once
// The world-event messages of the game connection (module 19, server only,
// ids 584-604). Most name an event by its 32-bit key; a message for a key
// without event is dropped with a data-check line, except those the event
// may legitimately have outlived (587, 592, 593, 601, 604), which are
// ignored quietly.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t EVT_MSG_MODULE = 19;
constexpr uint16_t EVT_MSG_FIRST = 584;
constexpr uint16_t EVT_MSG_LAST = 604;
constexpr unsigned EVT_MSG_REWARDS_MAX = 10;
constexpr unsigned EVT_MSG_NAME_CHARS = 128;
constexpr unsigned EVT_MSG_SHORT_CHARS = 8;
// The chat line of a notice: the event's name in its text, chat category 24.
constexpr uint32_t EVT_CHAT_NOTICE_TEXT = 629017;
constexpr uint32_t EVT_CHAT_NOTICE_CATEGORY = 24;

#pragma pack(push, 1)
struct EvtMsgKey {  // 585, 589, 590, 592, 593, 595, 600
    uint16_t msgId;
    uint32_t key;
};
struct EvtMsgKeyValue {  // 584 (effect id), 586 (value)
    uint16_t msgId;
    uint32_t key;
    uint32_t value;
};
struct EvtMsgKeyByte {  // 594 (remove), 596 (server byte), 601 (notice), 604 (flag byte)
    uint16_t msgId;
    uint32_t key;
    uint8_t value;
};
struct EvtMsgCurrency {
    uint8_t currencyId;
    uint32_t amount;
};
struct EvtMsgItem {
    uint32_t itemId;
    uint8_t count;
};
struct EvtMsgSrv587 {
    uint16_t msgId;
    uint32_t key;
    uint32_t value;
    uint8_t currencyCount;
    const EvtMsgCurrency* currencies;
    uint8_t itemCount;
    const EvtMsgItem* items;
    uint8_t byteA;
    uint8_t byteB;
};
struct EvtMsgSrv588 {
    uint16_t msgId;
    uint32_t key;
    uint8_t result;
    uint8_t remove;
};
struct EvtMsgSrv591 {
    uint16_t msgId;
    uint32_t key;
    const char16_t* nameTemplate;
    const char16_t* secondText;
    uint8_t serverByte;
    uint16_t creationFlags;
    uint32_t iconFileId;
};
struct EvtMsgSrv597 {
    uint16_t msgId;
    uint32_t key;
    const char16_t* text;
};
struct EvtMsgSrv598 {
    uint16_t msgId;
    uint32_t key;
    uint8_t index;
    const char16_t* text;
};
struct EvtMsgSrv602 {
    uint16_t msgId;
    const char16_t* text;
};
struct EvtMsgSrv603 {
    uint16_t msgId;
    uint8_t serverByte;
};
#pragma pack(pop)
static_assert(sizeof(EvtMsgKey) == 6 && sizeof(EvtMsgKeyValue) == 10 && sizeof(EvtMsgKeyByte) == 7);
static_assert(sizeof(EvtMsgSrv587) == 30 && sizeof(EvtMsgSrv591) == 29 && sizeof(EvtMsgSrv598) == 15);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void EvtCliMsgStartup();
