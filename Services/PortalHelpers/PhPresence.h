#pragma once
// Requests of the portal's Presence protocol (user information, contacts
// with relations and nicknames, the own status, watches) and the readers of
// presence records. Header "t" is the user reference.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/PortalHelpers/PhCommon.h"

enum PhPresenceCommand : uint32_t {
    PH_PRESENCE_GET_USER_INFO = 1,
    PH_PRESENCE_SET_CONTACT_DATA = 2,
    PH_PRESENCE_SET_CONTACT_RELATION = 3,
    PH_PRESENCE_SET_STATUS = 4,
    PH_PRESENCE_SET_USER_DATA = 5,
    PH_PRESENCE_SET_WATCH = 6,
    PH_PRESENCE_WHISPER = 7,
};
constexpr uint32_t NET_PORTAL_STATUSES = 3;  // also "unknown"
// User part bits (inside "Parts"); bit 64 has no element.
constexpr uint32_t PH_USER_PART_STATUS = 1;
constexpr uint32_t PH_USER_PART_ALIASES = 2;
constexpr uint32_t PH_USER_PART_APP_DATA = 4;
constexpr uint32_t PH_USER_PART_CONTACTS = 8;
constexpr uint32_t PH_USER_PART_CHANNELS = 16;
constexpr uint32_t PH_USER_PART_GROUPS = 32;
constexpr uint32_t PH_USER_PART_TALK = 128;
constexpr uint32_t PH_USER_PART_WHISPER = 256;
// Relation bits (inside "Relation").
constexpr uint32_t PH_RELATION_KEEP = 1;
constexpr uint32_t PH_RELATION_IGNORE = 2;
constexpr uint32_t PH_RELATION_BLOCK = 4;
constexpr uint32_t PH_RELATION_FOLLOW = 8;
constexpr uint32_t PH_RELATION_INVITE = 16;
constexpr uint32_t PH_RELATION_FOLLOWER = 32;
constexpr uint32_t PH_RELATION_INVITER = 64;

void PhPresenceSetRequestPath(CInetMsgOut* msg, uint32_t command);
void PhPresenceBuildGetUserInfo(CInetMsgOut* msg, const PhUserRef& user, uint32_t parts);
void PhPresenceBuildSetContactData(CInetMsgOut* msg, const PhUserRef& user, const PhUserRef& contact,
                                   uint32_t dataCenter, const char* nickname);
void PhPresenceBuildSetContactRelation(CInetMsgOut* msg, const PhUserRef& user, const PhUserRef& contact,
                                       uint32_t dataCenter, uint32_t relation, const char* text);
// text may be null.
void PhPresenceBuildSetStatus(CInetMsgOut* msg, const PhUserRef& user, uint32_t status, const char* text);
void PhPresenceBuildSetWatch(CInetMsgOut* msg, const Guid& userId, uint32_t parts);

// The first "Alias" (inside "Aliases", or directly under the element), ≤ 72
// characters; null when there is none (or no pool).
const char16_t* PhPresenceReadAlias(const IXmlNode* element, TString<char16_t>* pool);
// Its "center" attribute, or null.
const char* PhPresenceReadAliasCenter(const IXmlNode* element);
const char16_t* PhPresenceReadNickname(const IXmlNode* element, TString<char16_t>* pool);
uint32_t PhPresenceReadRelation(const IXmlNode* element);
uint32_t PhPresenceReadStatus(const IXmlNode* element);
// Seconds since the "Online" entry of this game's scope said the user was
// online (its "age" is seconds since 2001 UTC); 0 without a usable entry.
uint32_t PhPresenceReadOnlineTime(const IXmlNode* element);
