#include "Services/PortalHelpers/PhChannel.h"

#include "Core/Basics/Assert.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhTables.h"
#include "Services/RapidXml/XParser.h"

namespace {

constexpr PhFlagName s_channelParts[] = {
    {PH_CHANNEL_PART_APP_DATA, "AppData"}, {PH_CHANNEL_PART_MEMBERS, "Members"}, {PH_CHANNEL_PART_RULES, "Rules"}};
constexpr unsigned PH_CHANNEL_NAME_CHARS = 128;

const char* PhChannelTypeText(uint32_t type) {
    const char* name = PhChannelGetTypeName(type);
    ASSERTMSG(name, "type < NET_PORTAL_CHANNEL_TYPES");
    return name;
}

const char* PhChannelRoleText(uint32_t role) {
    const char* name = PhChannelGetRoleName(role);
    ASSERTMSG(name, "role < NET_PORTAL_CHANNEL_ROLES");
    return name;
}

void PhChannelUser(CInetMsgOut* msg, const PhUserRef& user) {
    PhWriteGuidOpt(msg, "UserId", user.id);
    PhWriteTextOpt(msg, "UserName", user.name);
}

}  // namespace

void PhChannelSetRequestPath(CInetMsgOut* msg, uint32_t command) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_CHANNEL, PhTable(PH_TABLE_CHANNEL_COMMANDS), command);
}

void PhChannelBuildInvite(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelInvite& invite) {
    PhChannelSetRequestPath(msg, PH_CHANNEL_INVITE);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonWriteSender(msg, invite.sender);
    PhCommonBeginRequest(msg);
    PhChannelUser(msg, invite.invitee);
    PhWriteText(msg, "Type", PhChannelTypeText(invite.type));
    PhWriteTextOpt(msg, "Password", invite.password);
    PhWriteTextOpt(msg, "Text", invite.text);
    PhWriteFlag(msg, "Force", invite.force, 1);
    PhCommonEndRequest(msg);
}

void PhChannelBuildJoinExisting(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelJoin& join) {
    ASSERTMSG(join.user.IsValid(), "userRef.IsValid()");
    PhChannelSetRequestPath(msg, PH_CHANNEL_JOIN_EXISTING);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonBeginRequest(msg);
    PhChannelUser(msg, join.user);
    PhWriteText(msg, "Type", PhChannelTypeText(join.type));
    PhWriteTextOpt(msg, "Password", join.password);
    PhWriteTextOpt(msg, "Text", join.text);
    PhWriteAppData(msg, join.appData);
    PhCommonEndRequest(msg);
}

void PhChannelBuildJoin(CInetMsgOut* msg, const PhChannelRef& channel, const PhChannelJoin& join) {
    PhChannelSetRequestPath(msg, PH_CHANNEL_JOIN);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonBeginRequest(msg);
    PhChannelUser(msg, join.user);
    PhWriteText(msg, "UserRole", PhChannelRoleText(join.role));
    PhWriteText(msg, "Type", PhChannelTypeText(join.type));
    PhWriteTextOpt(msg, "Password", join.password);
    PhWriteTextOpt(msg, "Text", join.text);
    PhWriteFlag(msg, "Force", join.force, 1);
    PhWriteAppData(msg, join.appData);
    PhCommonEndRequest(msg);
}

void PhChannelBuildSetRoleData(CInetMsgOut* msg, const PhChannelRef& channel, uint32_t role, const char* newName,
                               int32_t rank, uint32_t flags) {
    PhChannelSetRequestPath(msg, PH_CHANNEL_SET_ROLE_DATA);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "Name", PhChannelRoleText(role));
    PhWriteTextIfSet(msg, "NewName", newName);
    if (rank != -1)
        PhWriteUIntAlways(msg, "Rank", uint32_t(rank));
    if (!(flags & PH_ROLE_NO_FLAGS)) {
        msg->BeginElement("Flags");
        PhWriteFlag(msg, "Admin", flags, PH_ROLE_ADMIN);
        PhWriteFlag(msg, "Applied", flags, PH_ROLE_APPLIED);
        PhWriteFlag(msg, "Design", flags, PH_ROLE_DESIGN);
        PhWriteFlag(msg, "Invited", flags, PH_ROLE_INVITED);
        PhWriteFlag(msg, "Join", flags, PH_ROLE_JOIN);
        PhWriteFlag(msg, "Listen", flags, PH_ROLE_LISTEN);
        if (flags & PH_ROLE_PEER_ADMIN)
            msg->Element("PeerAdmin", PH_CHANNEL_PEER_ADMIN_TEXT);
        PhWriteFlag(msg, "Talk", flags, PH_ROLE_TALK);
        msg->EndElement();
    }
    PhCommonEndRequest(msg);
}

void PhChannelBuildSetRole(CInetMsgOut* msg, const PhChannelRef& channel, const Guid& userId, uint32_t role,
                           const char* text) {
    ASSERTMSG(!GuidIsZero(userId), "!portalUserId.IsZero()");
    PhChannelSetRequestPath(msg, PH_CHANNEL_SET_ROLE);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonBeginRequest(msg);
    PhWriteGuid(msg, "UserId", userId);
    PhWriteText(msg, "UserRole", PhChannelRoleText(role));
    PhWriteTextOpt(msg, "Text", text);
    PhCommonEndRequest(msg);
}

void PhChannelBuildSetWatch(CInetMsgOut* msg, const PhChannelRef& channel, uint32_t type, uint32_t parts) {
    ASSERTMSG(channel.name[0], "channelName");
    PhChannelSetRequestPath(msg, PH_CHANNEL_SET_WATCH);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonBeginRequest(msg);
    if (type != NET_PORTAL_CHANNEL_TYPES)
        PhWriteText(msg, "Type", PhChannelTypeText(type));
    msg->BeginElement("Parts");
    PhWriteFlags(msg, parts, s_channelParts, sizeof s_channelParts / sizeof s_channelParts[0]);
    msg->EndElement();
    PhCommonEndRequest(msg);
}

void PhChannelBuildTalk(CInetMsgOut* msg, const PhChannelRef& channel, const PhUserRef& sender, const char* text,
                        int32_t subgroup, bool important) {
    PhChannelSetRequestPath(msg, PH_CHANNEL_TALK);
    PhCommonWriteChannelTarget(msg, channel);
    PhCommonWriteSender(msg, sender);
    PhCommonBeginRequest(msg);
    PhWriteText(msg, "Text", text);
    if (subgroup != -1)
        PhWriteUIntAlways(msg, "Subgroup", uint32_t(subgroup));
    PhWriteFlag(msg, "Important", important, 1);
    PhCommonEndRequest(msg);
}

const char* PhChannelGetTypeName(uint32_t type) { return PhTableFindName(PH_TABLE_CHANNEL_TYPES, type, nullptr); }
const char* PhChannelGetRoleName(uint32_t role) { return PhTableFindName(PH_TABLE_CHANNEL_ROLES, role, nullptr); }
uint32_t PhChannelGetRoleId(const char* name) {
    return PhTableFindId(PH_TABLE_CHANNEL_ROLES, name, NET_PORTAL_CHANNEL_ROLES);
}

const char16_t* PhChannelReadChannel(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "Channel", PH_CHANNEL_NAME_CHARS, pool);
}
const char16_t* PhChannelReadName(const IXmlNode* element, TString<char16_t>* pool) {
    return PhReadWideChild(element, "Name", PH_CHANNEL_NAME_CHARS, pool);
}
bool PhChannelIsImportant(const IXmlNode* element) { return XmlChild(element, "Important") != nullptr; }
int32_t PhChannelReadSubgroup(const IXmlNode* element) { return XmlChildLong(element, "Subgroup", -1); }
uint32_t PhChannelReadType(const IXmlNode* element) {
    return PhTableFindId(PH_TABLE_CHANNEL_TYPES, XmlChildText(element, "Type", nullptr), NET_PORTAL_CHANNEL_TYPES);
}
uint32_t PhChannelReadRole(const IXmlNode* element) {
    return PhChannelGetRoleId(XmlChildText(element, "Role", nullptr));
}
uint32_t PhChannelReadUserRole(const IXmlNode* element) {
    const char* role = XmlChildText(element, "UserRole", nullptr);
    return PhChannelGetRoleId(role ? role : XmlChildText(element, "Role", nullptr));
}
