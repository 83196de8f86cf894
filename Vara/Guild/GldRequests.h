#pragma once
// The guild's requests to the game server. Each request goes out as one
// record through the sender that the game connection binds; without a sender
// nothing is sent and the request reports false.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

namespace GuildClient {

enum EGuildRequest : uint16_t {
    GUILD_REQUEST_CREATE = 199,
    GUILD_REQUEST_REPRESENT = 201,
    GUILD_REQUEST_MISSION_START = 202,
    GUILD_REQUEST_MISSION_STOP = 203,
    GUILD_REQUEST_MISSION_SELECT = 204,
    GUILD_REQUEST_ROLE = 211,
    GUILD_REQUEST_ROLE_PERMISSION = 212,
    GUILD_REQUEST_MOTD = 213,
    GUILD_REQUEST_TEAM_CREATE = 214,
    GUILD_REQUEST_TEAM_DELETE = 215,
    GUILD_REQUEST_TEAM_ROLE = 216,
    GUILD_REQUEST_ESCROW_CONTRIBUTE = 219,
};

constexpr unsigned GUILD_ROLE_NAME_CHARS = 16;

struct GuildRequest {
    uint16_t id = 0;
    Guid groupId = {};
    uint32_t requestId = 0;
    uint8_t icon = 0;    // 211
    uint8_t enable = 0;  // 212; 214 the team type; 216 the role; 219 the item's location
    uint32_t permissionIndex = 0;  // 212
    uint32_t slot = 0;             // 202 to 204: the mission slot (at most 255); 219 the item's slot
    uint32_t count = 0;            // 219 (at most 65,535)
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
