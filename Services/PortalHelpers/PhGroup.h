#pragma once
// Requests of the portal's Group protocol (groups: information, invitations,
// roles, watches) and of the two-factor protocol Auth2f, with their readers.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/PortalHelpers/PhCommon.h"

enum PhGroupCommand : uint32_t {
    PH_GROUP_GET_GROUP_INFO = 1,
    PH_GROUP_INVITE = 2,
    PH_GROUP_JOIN = 3,
    PH_GROUP_SET_ROLE = 4,
    PH_GROUP_SET_ROLE_DATA = 5,
    PH_GROUP_SET_WATCH = 6,
};
constexpr uint32_t PH_GROUP_TYPES = 3;  // also the number of an unknown type

// Part bits (inside "Parts").
constexpr uint32_t PH_GROUP_PART_APP_DATA = 1;
constexpr uint32_t PH_GROUP_PART_EVENTS = 2;
constexpr uint32_t PH_GROUP_PART_MEMBERS = 4;
constexpr uint32_t PH_GROUP_PART_RULES = 8;
constexpr uint32_t PH_GROUP_PART_SIZE = 16;
// Role flags (inside "Flags"); PH_ROLE_NO_FLAGS writes no "Flags" element.
constexpr uint32_t PH_ROLE_ADMIN = 1;
constexpr uint32_t PH_ROLE_APPLIED = 2;
constexpr uint32_t PH_ROLE_DESIGN = 4;
constexpr uint32_t PH_ROLE_INVITED = 8;
constexpr uint32_t PH_ROLE_JOIN = 16;
constexpr uint32_t PH_ROLE_LISTEN = 32;
constexpr uint32_t PH_ROLE_PEER_ADMIN = 64;
constexpr uint32_t PH_ROLE_TALK = 128;
constexpr uint32_t PH_ROLE_NO_FLAGS = 0x100;

enum PhAuth2fCommand : uint32_t {
    PH_AUTH2F_CHECK = 1,
    PH_AUTH2F_PHONE_REGISTER_START = 2,
    PH_AUTH2F_PHONE_REGISTER_FINISH = 3,
    PH_AUTH2F_WAIT_FOR_AUTHZ = 4,
    PH_AUTH2F_UPGRADE = 5,
    PH_AUTH2F_UNREGISTER = 6,
};
enum PhAuthType : uint32_t {
    PH_AUTH_TYPE_NONE = 0,
    PH_AUTH_TYPE_SMS = 1,
    PH_AUTH_TYPE_SMARTPHONE = 2,
    PH_AUTH_TYPE_VASCO = 3,
    PH_AUTH_TYPE_EMAIL = 4,
    PH_AUTH_TYPE_EMAIL_CODE = 5,
    PH_AUTH_TYPE_TOTP = 6,
    PH_AUTH_TYPE_MULTI_INPUT = 7,
    PH_AUTH_TYPE_UNKNOWN = 8,
};

struct PhGroupInvite {
    uint32_t type = 0;
    PhUserRef user;
    const char* password = nullptr;
    const char* text = nullptr;
};

// One watched value and its event mask (bit i: event i).
struct PhGroupWatch {
    uint32_t value;
    uint32_t eventMask;
};
// Turns a watched event into the "type" and "scope" texts of an "Events"
// element (scope may be left empty).
using PhGroupHistoryConverter = void (*)(unsigned eventIndex, uint32_t value, TString<char>* type,
                                         TString<char>* scope);

void PhGroupBuildGetInfo(CInetMsgOut* msg, const PhGroupRef& group, uint32_t parts);
void PhGroupBuildInvite(CInetMsgOut* msg, const Guid& groupId, const PhGroupInvite& invite);
// newName null: no "NewName"; rank 0: no "Rank"; appData may be null.
void PhGroupBuildSetRoleData(CInetMsgOut* msg, const Guid& groupId, const char* roleName, const char* newName,
                             uint32_t rank, uint32_t flags, const IXmlNode* appData);
void PhGroupBuildSetRole(CInetMsgOut* msg, const Guid& groupId, const Guid& userId, const char* roleName);
void PhGroupBuildSetWatch(CInetMsgOut* msg, uint32_t groupType, const Guid& groupId, uint32_t parts,
                          const PhGroupWatch* watches, unsigned count);
void PhGroupRegisterHistoryConverter(uint32_t groupType, PhGroupHistoryConverter converter);
// Forgets every converter (tests, shutdown).
void PhGroupClearHistoryConverters();

const char* PhGroupGetTypeName(uint32_t type);  // null when unknown
uint32_t PhGroupGetTypeId(const char* name);    // PH_GROUP_TYPES when unknown or null
Guid PhGroupReadGroupId(const IXmlNode* element);
const char16_t* PhGroupReadGroupName(const IXmlNode* element, TString<char16_t>* pool);

void PhAuth2fBuildCheck(CInetMsgOut* msg);
void PhAuth2fBuildPhoneRegisterStart(CInetMsgOut* msg, const char16_t* phoneNumber, uint32_t contactType);
void PhAuth2fBuildPhoneRegisterFinish(CInetMsgOut* msg, const char16_t* code);
uint32_t PhAuth2fGetAuthTypeId(const char* name);
const char* PhAuth2fGetAuthTypeName(uint32_t type);  // "Invalid" when unknown
// "AuthTypeName" through the table when present, else the number in
// "AuthType" (decimal, 0x hexadecimal or 0 octal), else unknown.
uint32_t PhAuth2fReadAuthType(const IXmlNode* element);
