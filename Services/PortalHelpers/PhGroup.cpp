#include "Services/PortalHelpers/PhGroup.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhTables.h"
#include "Services/RapidXml/XParser.h"

#include <cstdlib>

namespace {

constexpr PhFlagName s_groupParts[] = {{PH_GROUP_PART_APP_DATA, "AppData"},
                                       {PH_GROUP_PART_EVENTS, "Events"},
                                       {PH_GROUP_PART_MEMBERS, "Members"},
                                       {PH_GROUP_PART_RULES, "Rules"},
                                       {PH_GROUP_PART_SIZE, "Size"}};
constexpr PhFlagName s_roleFlags[] = {{PH_ROLE_ADMIN, "Admin"},   {PH_ROLE_APPLIED, "Applied"},
                                      {PH_ROLE_DESIGN, "Design"}, {PH_ROLE_INVITED, "Invited"},
                                      {PH_ROLE_JOIN, "Join"},     {PH_ROLE_LISTEN, "Listen"},
                                      {PH_ROLE_PEER_ADMIN, "PeerAdmin"}, {PH_ROLE_TALK, "Talk"}};

PhGroupHistoryConverter s_groupHistoryListConverters[PH_GROUP_TYPES];

void PhGroupBegin(CInetMsgOut* msg, uint32_t command) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_GROUP, PhTable(PH_TABLE_GROUP_COMMANDS), command);
}

void PhGroupParts(CInetMsgOut* msg, uint32_t parts) {
    msg->BeginElement("Parts");
    PhWriteFlags(msg, parts, s_groupParts, sizeof s_groupParts / sizeof s_groupParts[0]);
    msg->EndElement();
}

}  // namespace

void PhGroupBuildGetInfo(CInetMsgOut* msg, const PhGroupRef& group, uint32_t parts) {
    PhGroupBegin(msg, PH_GROUP_GET_GROUP_INFO);
    PhCommonWriteGroupTarget(msg, group);
    PhCommonBeginRequest(msg);
    PhGroupParts(msg, parts);
    PhCommonEndRequest(msg);
}

void PhGroupBuildInvite(CInetMsgOut* msg, const Guid& groupId, const PhGroupInvite& invite) {
    const char* type = PhGroupGetTypeName(invite.type);
    ASSERTMSG(type, "groupType < GROUP_TYPES");
    PhGroupBegin(msg, PH_GROUP_INVITE);
    PhCommonWriteGuidTarget(msg, groupId);
    PhCommonBeginRequest(msg);
    PhWriteGuidOpt(msg, "UserId", invite.user.id);
    PhWriteTextOpt(msg, "UserName", invite.user.name);
    PhWriteText(msg, "Type", type);
    PhWriteTextOpt(msg, "Password", invite.password);
    PhWriteTextOpt(msg, "Text", invite.text);
    PhCommonEndRequest(msg);
}

void PhGroupBuildSetRoleData(CInetMsgOut* msg, const Guid& groupId, const char* roleName, const char* newName,
                             uint32_t rank, uint32_t flags, const IXmlNode* appData) {
    PhGroupBegin(msg, PH_GROUP_SET_ROLE_DATA);
    PhCommonWriteGuidTarget(msg, groupId);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "Name", roleName);
    PhWriteTextIfSet(msg, "NewName", newName);
    PhWriteUIntOpt(msg, "Rank", rank);
    if (!(flags & PH_ROLE_NO_FLAGS)) {
        msg->BeginElement("Flags");
        PhWriteFlags(msg, flags, s_roleFlags, sizeof s_roleFlags / sizeof s_roleFlags[0]);
        msg->EndElement();
    }
    PhWriteAppData(msg, appData);
    PhCommonEndRequest(msg);
}

void PhGroupBuildSetRole(CInetMsgOut* msg, const Guid& groupId, const Guid& userId, const char* roleName) {
    PhGroupBegin(msg, PH_GROUP_SET_ROLE);
    PhCommonWriteGuidTarget(msg, groupId);
    PhCommonBeginRequest(msg);
    PhWriteGuid(msg, "UserId", userId);
    PhWriteText(msg, "UserRole", roleName);
    PhCommonEndRequest(msg);
}

void PhGroupBuildSetWatch(CInetMsgOut* msg, uint32_t groupType, const Guid& groupId, uint32_t parts,
                          const PhGroupWatch* watches, unsigned count) {
    PhGroupBegin(msg, PH_GROUP_SET_WATCH);
    PhCommonWriteGuidTarget(msg, groupId);
    PhCommonBeginRequest(msg);
    msg->BeginElement("Parts");
    PhWriteFlags(msg, parts, s_groupParts, sizeof s_groupParts / sizeof s_groupParts[0]);
    const PhGroupHistoryConverter converter =
        groupType < PH_GROUP_TYPES ? s_groupHistoryListConverters[groupType] : nullptr;
    for (unsigned i = 0; converter && i < count; ++i) {
        for (unsigned bit = 0; bit < 32 && (watches[i].eventMask >> bit); ++bit) {
            if (!(watches[i].eventMask & (1u << bit)))
                continue;
            TString<char> type, scope;
            converter(bit, watches[i].value, &type, &scope);
            msg->BeginElement("Events");
            PhWriteAttr(msg, "type", type.Str());
            PhWriteAttrOpt(msg, "scope", scope.Str());
            msg->EndElement();
        }
    }
    msg->EndElement();
    PhCommonEndRequest(msg);
}

void PhGroupRegisterHistoryConverter(uint32_t groupType, PhGroupHistoryConverter converter) {
    ASSERTMSG(converter, "converter");
    ASSERTMSG(groupType < PH_GROUP_TYPES, "groupType < arrsize(s_groupHistoryListConverters)");
    ASSERTMSG(!s_groupHistoryListConverters[groupType], "!s_groupHistoryListConverters[groupType]");
    s_groupHistoryListConverters[groupType] = converter;
}

void PhGroupClearHistoryConverters() {
    for (PhGroupHistoryConverter& converter : s_groupHistoryListConverters)
        converter = nullptr;
}

const char* PhGroupGetTypeName(uint32_t type) { return PhTableFindName(PH_TABLE_GROUP_TYPES, type, nullptr); }
uint32_t PhGroupGetTypeId(const char* name) { return PhTableFindId(PH_TABLE_GROUP_TYPES, name, PH_GROUP_TYPES); }
Guid PhGroupReadGroupId(const IXmlNode* element) { return PhReadGuidChild(element, "GroupId"); }
const char16_t* PhGroupReadGroupName(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "GroupName", PH_WIDE_GROUP_NAME_CHARS, pool);
}

void PhAuth2fBuildCheck(CInetMsgOut* msg) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_AUTH2F, PhTable(PH_TABLE_AUTH2F_COMMANDS), PH_AUTH2F_CHECK);
    msg->EndHead();
}

void PhAuth2fBuildPhoneRegisterStart(CInetMsgOut* msg, const char16_t* phoneNumber, uint32_t contactType) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_AUTH2F, PhTable(PH_TABLE_AUTH2F_COMMANDS),
                           PH_AUTH2F_PHONE_REGISTER_START);
    PhCommonBeginRequest(msg);
    PhWriteWideText(msg, "PhoneNumber", phoneNumber);
    PhWriteText(msg, "ContactType", PhTableFindName(PH_TABLE_CONTACT_TYPES, contactType, "Invalid"));
    PhCommonEndRequest(msg);
}

void PhAuth2fBuildPhoneRegisterFinish(CInetMsgOut* msg, const char16_t* code) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_AUTH2F, PhTable(PH_TABLE_AUTH2F_COMMANDS),
                           PH_AUTH2F_PHONE_REGISTER_FINISH);
    PhCommonBeginRequest(msg);
    PhWriteWideText(msg, "Otp", code);
    PhCommonEndRequest(msg);
}

uint32_t PhAuth2fGetAuthTypeId(const char* name) {
    return PhTableFindId(PH_TABLE_AUTH_TYPES, name, PH_AUTH_TYPE_UNKNOWN);
}

const char* PhAuth2fGetAuthTypeName(uint32_t type) { return PhTableFindName(PH_TABLE_AUTH_TYPES, type, "Invalid"); }

uint32_t PhAuth2fReadAuthType(const IXmlNode* element) {
    if (const char* name = XmlChildText(element, "AuthTypeName", nullptr))
        return PhAuth2fGetAuthTypeId(name);
    const char* number = XmlChildText(element, "AuthType", nullptr);
    if (!number || !number[0])
        return PH_AUTH_TYPE_UNKNOWN;
    char* end = nullptr;
    const unsigned long value = strtoul(number, &end, 0);
    return (end && *end == 0 && value <= 0xFFFFFFFFul) ? uint32_t(value) : PH_AUTH_TYPE_UNKNOWN;
}
