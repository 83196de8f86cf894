#pragma once
// The guild's requests to the game server. Each request goes out as one
// record through the sender that the game connection binds; without a sender
// nothing is sent and the request reports false.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

namespace GuildClient {

enum EGuildRequest : uint16_t {
    GUILD_REQUEST_ACTIVATE_TECH_ITEM = 194,
    GUILD_REQUEST_195 = 195,
    GUILD_REQUEST_BOOST_UPGRADE = 196,
    GUILD_REQUEST_197 = 197,
    GUILD_REQUEST_CREATE = 199,
    GUILD_REQUEST_REPRESENT = 201,
    GUILD_REQUEST_MISSION_START = 202,
    GUILD_REQUEST_MISSION_STOP = 203,
    GUILD_REQUEST_MISSION_SELECT = 204,
    GUILD_REQUEST_205 = 205,
    GUILD_REQUEST_206 = 206,
    GUILD_REQUEST_EMBLEM = 207,
    GUILD_REQUEST_CRAFT_UPGRADE = 208,
    GUILD_REQUEST_BUY_UPGRADE = 209,
    GUILD_REQUEST_210 = 210,
    GUILD_REQUEST_ROLE = 211,
    GUILD_REQUEST_ROLE_PERMISSION = 212,
    GUILD_REQUEST_MOTD = 213,
    GUILD_REQUEST_TEAM_CREATE = 214,
    GUILD_REQUEST_TEAM_DELETE = 215,
    GUILD_REQUEST_TEAM_ROLE = 216,
    GUILD_REQUEST_UPGRADE_QUEUE = 217,
    GUILD_REQUEST_218 = 218,
    GUILD_REQUEST_ESCROW_CONTRIBUTE = 219,
};

constexpr unsigned GUILD_ROLE_NAME_CHARS = 16;
// Request 217 carries at most this many queue entries.
constexpr unsigned GUILD_QUEUE_ENTRIES_MAX = 33;

// One entry of request 217: the item's place in the queue and its id.
struct GuildQueueEntry {
    uint32_t queueIndex;
    uint32_t queueId;
};

struct GuildRequest {
    uint16_t id = 0;
    Guid groupId = {};
    uint32_t requestId = 0;
    uint8_t icon = 0;    // 211
    uint8_t enable = 0;  // 212; 214 the team type; 216 the role; 219 the item's location
    uint32_t permissionIndex = 0;  // 212
    uint32_t slot = 0;             // 202 to 204: the mission slot (at most 255); 219 the item's slot
    uint32_t count = 0;            // 219 (at most 65,535)
    // 194, 208, 209: the upgrade or schematic; 205, 206: the 16-bit value;
    // 197: the byte; 196: the queue item.
    uint32_t value = 0;
    uint32_t destination = 0;  // 205, 206
    uint32_t small = 0;        // 205, 206: the byte
    // 207: background, foreground, three colours, flags.
    uint32_t emblem[6] = {};
    // 217: the flag and the entries.
    const GuildQueueEntry* entries = nullptr;
    unsigned entryCount = 0;
    uint32_t teamNumber = 0;       // 215, 216
    Guid userId = {};              // 216
    // 199: name, tag, three rank names; 211: role name, key; 212: role name;
    // 213: the text; 214: the team name.
    const char16_t* texts[5] = {};
};

using GuildRequestSender = bool (*)(const GuildRequest& request);
void GldSetRequestSender(GuildRequestSender sender);
bool GldSendRequest(const GuildRequest& request);

}  // namespace GuildClient
