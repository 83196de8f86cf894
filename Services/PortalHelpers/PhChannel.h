#pragma once
// Requests of the portal's Channel protocol (chat and party channels:
// invitations, joining, roles, talk, watches) and the readers of channel
// records. Header "t" is the channel reference whenever it has any part.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"  // the role flag bits

enum PhChannelCommand : uint32_t {
    PH_CHANNEL_GET_CHANNEL_INFO = 1,
    PH_CHANNEL_INVITE = 2,
    PH_CHANNEL_JOIN = 3,
    PH_CHANNEL_JOIN_EXISTING = 4,
    PH_CHANNEL_SET_CHANNEL_DATA = 5,
    PH_CHANNEL_SET_MEMBER_DATA = 6,
    PH_CHANNEL_SET_ROLE = 7,
    PH_CHANNEL_SET_ROLE_DATA = 8,
    PH_CHANNEL_SET_ROSTER_SIZE = 9,
    PH_CHANNEL_SET_WATCH = 10,
    PH_CHANNEL_TALK = 11,
};
constexpr uint32_t NET_PORTAL_CHANNEL_TYPES = 10;  // also "no type"
constexpr uint32_t NET_PORTAL_CHANNEL_ROLES = 8;   // also "unknown role"
constexpr uint32_t PH_CHANNEL_PART_APP_DATA = 1;
constexpr uint32_t PH_CHANNEL_PART_MEMBERS = 2;
constexpr uint32_t PH_CHANNEL_PART_RULES = 4;
// A peer administrator flag element carries this text.
constexpr char PH_CHANNEL_PEER_ADMIN_TEXT[] = "501";

struct PhChannelInvite {
    uint32_t type = 0;
    PhUserRef sender;
    PhUserRef invitee;
    const char* password = nullptr;
    const char* text = nullptr;
    bool force = false;
};

struct PhChannelJoin {
    uint32_t type = 0;
    PhUserRef user;
    uint32_t role = 0;  // Join only
    const char* password = nullptr;
    const char* text = nullptr;
    const IXmlNode* appData = nullptr;
    bool force = false;  // Join only
};

void PhChannelSetRequestPath(CInetMsgOut* msg, uint32_t command);
void PhChannelBuildInvite(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelInvite& invite);
void PhChannelBuildJoinExisting(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelJoin& join);
void PhChannelBuildJoin(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelJoin& join);
// newName null: no "NewName"; rank -1: no "Rank".
void PhChannelBuildSetRoleData(CInetMsgOut* msg, const PhChannelRef& channel, uint32_t role, const char* newName,
                               int32_t rank, uint32_t flags);
void PhChannelBuildSetRole(CInetMsgOut* msg, const PhChannelRef& channel, const Guid& userId, uint32_t role,
                           const char* text);
// type NET_PORTAL_CHANNEL_TYPES writes no "Type"; the channel must be named.
void PhChannelBuildSetWatch(CInetMsgOut* msg, const PhChannelRef& channel, uint32_t type, uint32_t parts);
// subgroup -1: no "Subgroup".
void PhChannelBuildTalk(CInetMsgOut* msg, const PhChannelRef& channel, const PhUserRef& sender, const char* text,
                        int32_t subgroup, bool important);

const char* PhChannelGetTypeName(uint32_t type);  // null when unknown
const char* PhChannelGetRoleName(uint32_t role);  // null when unknown
uint32_t PhChannelGetRoleId(const char* name);    // NET_PORTAL_CHANNEL_ROLES when unknown
const char16_t* PhChannelReadChannel(const IXmlNode* element, TString<char16_t>* pool);
const char16_t* PhChannelReadName(const IXmlNode* element, TString<char16_t>* pool);
bool PhChannelIsImportant(const IXmlNode* element);
int32_t PhChannelReadSubgroup(const IXmlNode* element);
uint32_t PhChannelReadType(const IXmlNode* element);
uint32_t PhChannelReadRole(const IXmlNode* element);
uint32_t PhChannelReadUserRole(const IXmlNode* element);
