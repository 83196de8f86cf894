#pragma once
// The game server's string keys message (546): a batch of {text string id,
// key} pairs that open enciphered string records, filed in the calling
// thread's key table (TextGetStringKey reads it).

#include <cstdint>

struct MsgFieldDef;

constexpr uint16_t TEXT_MSG_STRING_KEYS = 0x222;
constexpr unsigned TEXT_STRING_KEYS_MAX = 64;
// The module value the message is registered under on the game channel.
constexpr uint32_t TEXT_MSG_MODULE_ID = 2;

#pragma pack(push, 1)
struct TextStringKeyPair {
    uint32_t textId;
    uint64_t key;
};
static_assert(sizeof(TextStringKeyPair) == 12);

// The record the message framework unpacks: the elements follow the count
// through a pointer into the unpacked block.
struct TextMsgStringKeys {
    uint16_t msgId;
    uint8_t count;
    const TextStringKeyPair* keys;
};
static_assert(sizeof(TextMsgStringKeys) == 11);
#pragma pack(pop)

// The message's definition (writable: the framework caches its sizes).
MsgFieldDef* TextGetStringKeysDef();
// Files every pair in message order (a repeated id keeps the last key);
// always accepts the message.
bool TextRecvStringKeys(void* context, const void* record);
// Registers the message on the game channel (before the channel opens).
void TextStringKeysStartup();
