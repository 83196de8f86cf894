#pragma once
// The names of the portal's replies and events, per protocol; a name that
// is not in a protocol's table reads as 0. Case is ignored.

#include <cstdint>

enum PhChannelMessage : uint32_t { PH_CHANNEL_MSG_CHANNEL_INFO = 1, PH_CHANNEL_MSG_TALK = 2 };
enum PhGroupMessage : uint32_t { PH_GROUP_MSG_GROUP_INFO = 1, PH_GROUP_MSG_GET_GROUP_INFO = 2 };
enum PhLadderMessage : uint32_t { PH_LADDER_MSG_LEADER_INFO = 1 };
enum PhPresenceMessage : uint32_t {
    PH_PRESENCE_MSG_BROADCAST = 1,
    PH_PRESENCE_MSG_USER_INFO = 2,
    PH_PRESENCE_MSG_WHISPER = 3,
};
enum PhWalletMessage : uint32_t { PH_WALLET_MSG_WALLET_INFO = 1 };

uint32_t PhChannelGetMessageId(const char* name);
uint32_t PhGroupGetMessageId(const char* name);
uint32_t PhLadderGetMessageId(const char* name);
uint32_t PhPresenceGetMessageId(const char* name);
uint32_t PhWalletGetMessageId(const char* name);
